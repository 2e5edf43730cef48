/*
 * Creates a folder with its missing parents, then on systems other than Windows compares its owner
 * with the process's effective user, because create_directories reports no error for a folder that
 * already exists.
 */
#include "tools/Folders.h"

#include <filesystem>
#include <system_error>

#include "runtime/Errors.h"
#include "runtime/Paths.h"
#include "tools/ToolTexts.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace morravix {

void makeFolders(const std::string& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (error) throw Error(Message(&ToolTexts::cannotMakeFolder, {pathForDisplay(path), error.message()}));
#ifndef _WIN32
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && info.st_uid != ::geteuid()) throw Error(&ToolTexts::folderOfAnotherUser, pathForDisplay(path));
#endif
}

} // namespace morravix
