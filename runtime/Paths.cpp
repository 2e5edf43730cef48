/*
 * Splits paths at their last separator and last dot, both found by one forward scan under the
 * given rules, and looks for the samples folder on disk.
 */
#include "runtime/Paths.h"

#include <filesystem>

#include <cstddef>
#include <optional>

namespace morravix {

namespace {

struct PathScan {
    std::optional<std::size_t> lastSeparator;
    std::optional<std::size_t> lastDot; // only a dot after the last separator
};

// One pass over the bytes; a double-byte character is one unit, so its trail byte is
// never taken for a separator or a dot.
PathScan scanPath(std::string_view path, const PathRules& rules) {
    PathScan scan;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const auto byte = static_cast<unsigned char>(path[i]);
        if (rules.isLeadByte(byte)) {
            // Steps over the trail byte: in Shift-JIS 0x83 0x5C the second byte has the value of a
            // backslash.
            ++i;
            continue;
        }
        if (rules.separators.find(path[i]) != std::string_view::npos) {
            scan.lastSeparator = i;
            // In "/a.b/c" the dot at 2 is forgotten at the slash at 4, so the path has no
            // extension.
            scan.lastDot.reset();
        } else if (path[i] == '.') {
            scan.lastDot = i;
        }
    }
    return scan;
}

} // namespace

bool isShiftJisLeadByte(unsigned char byte) {
    // The gap between the ranges holds the single-byte half-width katakana, 0xA1 to 0xDF.
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

bool neverLeadByte(unsigned char) {
    return false;
}

std::string extractFilePath(std::string_view path, const PathRules& rules) {
    const PathScan scan = scanPath(path, rules);
    if (!scan.lastSeparator) return {};
    return std::string(path.substr(0, *scan.lastSeparator + 1));
}

std::string changeFileExt(std::string_view path, std::string_view extension, const PathRules& rules) {
    const PathScan scan = scanPath(path, rules);
    // A name that starts with its only dot is replaced whole: "/.cfg" with ".txt" gives "/.txt".
    std::string out(path.substr(0, scan.lastDot.value_or(path.size())));
    out += extension;
    return out;
}

std::string installedSamplesFolder(const std::string& executable) {
    const std::filesystem::path folder = std::filesystem::path(executable).parent_path();
    for (const auto& samples : {folder / "samples", folder.parent_path() / "share" / "morravix" / "samples"}) {
        std::error_code error;
        // With the error code a failed lookup counts as false instead of throwing, so the next
        // candidate is still tried; joining "" adds the trailing separator.
        if (std::filesystem::is_directory(samples, error)) return (samples / "").string();
    }
    return {};
}

} // namespace morravix
