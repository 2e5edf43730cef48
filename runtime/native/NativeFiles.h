// File replacement for the platform core: the part of writing a settings file that the
// operating system decides.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace morravix::native {

// Makes `bytes` the whole contents of the file at `path`, creating it when missing. The
// bytes go to a new file in the same folder, given the old one's owner, group and mode,
// that is then renamed over the old one, so a failure (a full disk) never leaves a
// truncated file. The file is rewritten in place, its new size claimed first, where a
// rename would lose something: the folder refuses a new file, the file has other names
// (hard links), or its owner cannot be given (Linux). False when the system refuses.
bool replaceFileContents(const std::string& path, std::string_view bytes);

// True when the open file is a folder (which some C libraries open for reading).
bool isOpenFolder(std::FILE* file);

// The line end of new text files: CRLF on Windows, LF elsewhere.
std::string_view lineEnd();

} // namespace morravix::native
