// Frame names as scripts write them (on Windows, where names ignore letter case and "\"
// separates) mapped onto the file names of the machine the program runs on.
#pragma once

#include <string>
#include <string_view>

namespace morravix {

// A relative name from a script in native spelling: on Linux every "\" reads as "/".
std::string nativeScriptName(std::string_view name);

// The path of the existing file or folder that `path` names, found as Windows finds it.
// On Linux, a component that does not exist under its exact name is matched against its
// folder's entries ignoring ASCII letter case, and the last one also without its trailing
// blanks and dots; when nothing matches, `path` comes back unchanged. On Windows the file
// system does all that itself and `path` comes back unchanged.
std::string findFileLikeWindows(const std::string& path);

} // namespace morravix
