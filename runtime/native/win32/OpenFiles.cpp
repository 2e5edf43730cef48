// Opening files for reading on Windows, where the C library opens what CreateFile opens.
#include "runtime/native/NativeFiles.h"

#include <sys/stat.h>

#include <cerrno>

namespace morravix::native {

std::FILE* openRegularFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return nullptr;
    struct stat info {};
    if (::fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode)) return file;
    std::fclose(file);
    errno = EACCES;
    return nullptr;
}

} // namespace morravix::native
