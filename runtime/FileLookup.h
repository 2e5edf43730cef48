// Frame names as scripts write them (on Windows, where names ignore letter case and "\"
// separates) mapped onto the file names of the machine the program runs on.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace morravix {

// A relative name from a script in native spelling: on Linux each "\\" that separates reads
// as "/". In a name that is not UTF-8 the double-byte characters of Shift-JIS are stepped
// over, as Japanese Windows does, so that a trail byte 0x5C stays as it is.
std::string nativeScriptName(std::string_view name);

// A name from a script in the other encoding a file system may hold it in: on Linux, a
// name that is not UTF-8 read as Shift-JIS (code page 932) and given in UTF-8, and a UTF-8
// name with characters beyond ASCII given in Shift-JIS; nothing when there is no such
// spelling. On Windows nothing: names are the code page's bytes.
std::optional<std::string> otherEncodingOf(std::string_view name);

// The path of the existing file or folder that `path` names, found as Windows finds it.
// On Linux, a component that does not exist under its exact name is matched against its
// folder's entries ignoring ASCII letter case, and the last one also without its trailing
// blanks and dots; when nothing matches, `path` comes back unchanged. On Windows the file
// system does all that itself and `path` comes back unchanged.
std::string findFileLikeWindows(const std::string& path);

} // namespace morravix
