// Frame names as scripts write them (on Windows, where names ignore letter case and "\"
// separates) mapped onto the file names of the machine the program runs on.
#pragma once

#include <string>
#include <string_view>

namespace morravix {

// A relative name from a script in native spelling: on Linux every "\" reads as "/".
std::string nativeScriptName(std::string_view name);

// The path of the existing file or folder that `path` names. On Linux, a component that
// does not exist under its exact name is matched against its folder's entries ignoring
// ASCII letter case; when nothing matches, `path` comes back unchanged. On Windows names
// already ignore case and `path` comes back unchanged.
std::string findFileIgnoringCase(const std::string& path);

} // namespace morravix
