#include "tools/Folders.h"

#include <filesystem>
#include <system_error>

#include "runtime/Errors.h"
#include "runtime/Paths.h"
#include "tools/ToolTexts.h"

namespace morravix {

void makeFolders(const std::string& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (error) throw Error(Message(&ToolTexts::cannotMakeFolder, {pathForDisplay(path), error.message()}));
}

} // namespace morravix
