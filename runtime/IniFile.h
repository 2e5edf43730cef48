// The profile format: [section] headers and key=value lines, ending at CR LF, LF or CR.
// Section and key names match
// without regard to ASCII case; the first occurrence of a key in the first matching
// section wins. The object holds nothing but the path: every read and every write goes to
// the file at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace morravix {

class IniFile {
public:
    // The longest value text a read returns.
    static constexpr std::size_t kMaxValueLength = 1023;
    // A file is read whole up to this size. A read of a larger one raises "… is larger
    // than 16 MiB", and a write to it is refused rather than losing its tail.
    static constexpr std::size_t kMaxFileSize = std::size_t{16} << 20;

    explicit IniFile(std::string path) : path_(std::move(path)) {}
    const std::string& path() const { return path_; }

    std::string readString(const std::string& section, const std::string& key, const std::string& fallback) const;
    // The length of the key's value as the file holds it, before a read cuts it; 0 when
    // the key is missing.
    std::size_t storedLength(const std::string& section, const std::string& key) const;
    // Text with "0x"/"0X" (on texts longer than 2) read as "$", then the integer rule.
    std::int32_t readInteger(const std::string& section, const std::string& key, std::int32_t fallback) const;
    // An integer with default 1 or 0; true when not 0.
    bool readBool(const std::string& section, const std::string& key, bool fallback) const;

    // Replaces the key's line in place, or adds it (and the section, and the file); every
    // other line stays as it was. New lines take the file's own line end, as its first line
    // end is (CR LF, LF or CR), else CRLF on Windows and LF elsewhere. The file is replaced
    // whole, never left half written, and keeps its owner, group, mode and links. A write
    // the system refuses raises "%s に書き込めません" with the file's full path.
    void writeString(const std::string& section, const std::string& key, const std::string& value) const;
    void writeInteger(const std::string& section, const std::string& key, std::int32_t value) const;
    void writeBool(const std::string& section, const std::string& key, bool value) const;

private:
    std::string path_;
};

// The profile format on bytes, with no file behind them (what IniFile reads and writes).
namespace ini {

// The key's value with the blanks around it trimmed (not yet cut), or nothing.
std::optional<std::string_view> findValue(std::string_view bytes, std::string_view section, std::string_view key);

// The bytes with the key's line set to key=value: the line replaced in place, or added at
// the end of the section, or added with the section at the end. Other lines stay as they
// are; new lines end with `lineEnd`. A line break in the value ends it there.
std::string withValue(std::string_view bytes, std::string_view section, std::string_view key,
                      std::string_view value, std::string_view lineEnd);

} // namespace ini

} // namespace morravix
