// Opening files for reading on Linux: the name is opened first, without waiting on a pipe,
// and then what it is told by the descriptor, so that nothing can be swapped in between.
#include "runtime/native/NativeFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace morravix::native {

std::FILE* openRegularFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info {};
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    // Reads of a regular file wait for the disk as they should.
    std::FILE* file = regular && ::fcntl(fd, F_SETFL, 0) == 0 ? ::fdopen(fd, "rb") : nullptr;
    if (file == nullptr) {
        const int error = regular ? errno : EACCES;
        ::close(fd);
        errno = error;
    }
    return file;
}

} // namespace morravix::native
