// What both systems' C libraries offer alike for open files.
#include "runtime/native/NativeFiles.h"

#include <sys/stat.h>

namespace morravix::native {

bool isOpenFolder(std::FILE* file) {
    struct stat info {};
    return ::fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace morravix::native
