/*
 * Joins the system directory and a library name into a full path and loads from that path alone;
 * an empty path ends the attempt before the loader is called.
 */
#include "DeskTop/PasswordProvider.h"

namespace morravix::password {

std::string systemLibraryPath(std::string_view directory, std::string_view libraryName) {
    if (directory.empty()) return {};
    std::string path(directory);
    if (path.back() != '\\') path += '\\';
    path += libraryName;
    return path;
}

std::unique_ptr<Library> loadSystemLibrary(System& system, std::string_view libraryName) {
    const std::string path = systemLibraryPath(system.systemDirectory(), libraryName);
    if (path.empty()) return nullptr;
    return system.loadLibrary(path);
}

} // namespace morravix::password
