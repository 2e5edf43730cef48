// Paths as the platform spells them. On Windows names are bytes of the ANSI code page and
// "\" or ":" separate; the scans step over double-byte characters so that a trail byte is
// never taken for a separator or a dot. On Linux names are UTF-8 and "/" separates.
#pragma once

#include <string>
#include <string_view>

namespace morravix {

struct PathRules {
    std::string_view separators;           // the bytes that end a directory part
    bool (*isLeadByte)(unsigned char byte); // first byte of a double-byte character
};

bool isShiftJisLeadByte(unsigned char byte);
bool neverLeadByte(unsigned char byte);

inline constexpr PathRules kWindowsShiftJisRules{"\\:", &isShiftJisLeadByte};
inline constexpr PathRules kPosixRules{"/", &neverLeadByte};

// The rules of the machine the program runs on (Windows: its ANSI code page).
const PathRules& nativePathRules();

// Everything up to and including the last separator; empty when there is none.
std::string extractFilePath(std::string_view path, const PathRules& rules = nativePathRules());
// The path with its extension (from the last "." after the last separator) replaced by
// `extension`, which includes its dot; appended when there is no such ".".
std::string changeFileExt(std::string_view path, std::string_view extension,
                          const PathRules& rules = nativePathRules());

// True when a file (not a folder) exists at `path`.
bool fileExists(const std::string& path);
// The full path of the running executable, in native bytes.
std::string executablePath();

// Where the running copy keeps its samples, with a trailing separator: samples/ beside the
// executable (the Windows zip), else share/morravix/samples/ beside the executable's folder
// (an install on Linux, bin/); empty when there is neither (a build tree).
std::string installedSamplesFolder(const std::string& executable);

// `path` made absolute against the working folder, for messages that name a full path.
std::string absolutePath(const std::string& path);

// Native bytes of a path as UTF-8, for messages and edits (Windows: from the ANSI code page;
// Linux: UTF-8 as it is, else as Shift-JIS where it reads as such, else with each
// unreadable byte shown as U+FFFD).
std::string pathForDisplay(const std::string& path);

} // namespace morravix
