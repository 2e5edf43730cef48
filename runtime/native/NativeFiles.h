// File replacement for the platform core: the part of writing a settings file that the
// operating system decides.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace morravix::native {

// Makes `bytes` the whole contents of the file at `path`, creating it when missing. The
// bytes go to a new file in the same folder that is then renamed over the old one, so a
// failure (a full disk) never leaves a truncated file; when the folder refuses a new file
// but the file itself is writable, it is rewritten in place. False when the system refuses.
bool replaceFileContents(const std::string& path, std::string_view bytes);

// True when the open file is a folder (which some C libraries open for reading).
bool isOpenFolder(std::FILE* file);

// The line end of new text files: CRLF on Windows, LF elsewhere.
std::string_view lineEnd();

} // namespace morravix::native
