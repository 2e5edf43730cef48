#include "tools/Folders.h"

#include <filesystem>
#include <system_error>

#include "runtime/Errors.h"
#include "runtime/Paths.h"
#include "runtime/Texts.h"

namespace morravix {

void makeFolders(const std::string& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (error) throw Error(Message(&Texts::cannotMakeFolder, {pathForDisplay(path), error.message()}));
}

} // namespace morravix
