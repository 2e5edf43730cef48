// Frame-name mapping on Windows: names are already native and the file system ignores case.
#include "runtime/FileLookup.h"

namespace morravix {

std::string nativeScriptName(std::string_view name) {
    return std::string(name);
}

std::optional<std::string> otherEncodingOf(std::string_view) {
    return std::nullopt;
}

std::string findFileLikeWindows(const std::string& path) {
    return path;
}

} // namespace morravix
