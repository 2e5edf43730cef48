// Folders that files are made in by name: opened once and used through the descriptor, so
// that the folder cannot be swapped for another between the check and the write.
#pragma once

#include <string>

namespace morravix::native {

// A path split at its last "/": the folder ("." for a bare name) and the name in it.
struct FolderAndName {
    std::string folder;
    std::string name;
};
FolderAndName splitPath(const std::string& path);

// The folder at `path`, opened (O_DIRECTORY) for openat and renameat, when no one but this
// user and the system can change what its names stand for: it is owned by one of them, and
// others may not write in it unless its sticky bit keeps each to their own names. Else -1,
// with errno EACCES for a folder that is not to be trusted.
int openTrustedFolder(const std::string& path);

} // namespace morravix::native
