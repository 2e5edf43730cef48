/*
 * Splits a path into folder and name, and opens the folder only when its owner and mode pass. Both
 * are read from the open descriptor, which the caller must close.
 */
#include "runtime/native/posix/TrustedFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace morravix::native {

FolderAndName splitPath(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {".", path};
    // "/a" has its slash at 0, where the text before it would be empty, so the folder is "/".
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

int openTrustedFolder(const std::string& path) {
    const int folder = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return -1;
    struct stat info {};
    if (::fstat(folder, &info) != 0) {
        ::close(folder);
        return -1;
    }
    // The system's own folders are trusted as the user's: root can change any file anyway.
    const bool owned = info.st_uid == ::geteuid() || info.st_uid == 0;
    const bool othersWrite = (info.st_mode & S_IWOTH) != 0 && (info.st_mode & S_ISVTX) == 0;
    if (!owned || othersWrite) {
        ::close(folder);
        // Set after close, which may change errno itself.
        errno = EACCES;
        return -1;
    }
    return folder;
}

} // namespace morravix::native
