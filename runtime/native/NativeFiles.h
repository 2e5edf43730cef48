// File replacement and opening for the platform core: the part of reading and writing files
// that the operating system decides.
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
// (hard links), or its owner cannot be given (Linux). On Linux a link at the name is
// followed only when it is the user's own, and the folder is used only when no one but the
// user and the system can change its names (TrustedFolder.h). False when the system or
// those rules refuse; the old file is then as it was.
bool replaceFileContents(const std::string& path, std::string_view bytes);

// Writes `bytes` as a new file in the place of whatever the name held: a temporary file in
// the same folder, made without following a link, then renamed over the name, so that a
// link there is replaced and the file it named stays as it was. False when the system refuses.
bool writeNewFile(const std::string& path, std::string_view bytes);

// Opens the file at `path` for reading when it is a regular file, which the open descriptor
// tells: a pipe or a device at the name is neither waited on nor read. Null with errno set
// otherwise (EACCES for a file of another kind).
std::FILE* openRegularFile(const std::string& path);

// The line end of new text files: CRLF on Windows, LF elsewhere.
std::string_view lineEnd();

} // namespace morravix::native
