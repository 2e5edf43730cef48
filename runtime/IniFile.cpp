#include "runtime/IniFile.h"

#include <algorithm>

#include "runtime/Errors.h"
#include "runtime/IntegerText.h"
#include "runtime/Paths.h"
#include "runtime/TextFile.h"
#include "runtime/Texts.h"
#include "runtime/native/NativeFiles.h"

namespace morravix {

namespace ini {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

// One line of the bytes: [begin, end) is its text, next is where the following line starts.
struct Line {
    std::size_t begin;
    std::size_t end;
    std::size_t next;
};

// Where the key stands in the first section of that name, as far as the scan got.
struct Location {
    bool sectionFound = false;
    std::optional<Line> keyLine;
    std::optional<std::string_view> value;
    std::size_t insertAt = 0;     // just after the section's last non-blank line
    bool insertAfterEnd = false;  // that line is the last one and has no line end
};

Location locate(std::string_view bytes, std::string_view section, std::string_view key) {
    Location where;
    bool inSection = false;
    // Editors may start a UTF-8 file with a byte-order mark; it is no part of the first line.
    std::size_t begin = bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    while (begin < bytes.size()) {
        // A line ends at CR LF, LF or a CR alone, as files from any system have them.
        const std::size_t end = std::min(bytes.find_first_of("\r\n", begin), bytes.size());
        const std::size_t next = end == bytes.size()                                      ? end
                                 : (bytes[end] == '\r' && bytes.substr(end + 1, 1) == "\n") ? end + 2
                                                                                          : end + 1;
        const Line line{begin, end, next};
        begin = line.next;
        const std::string_view text = trim(bytes.substr(line.begin, line.end - line.begin));
        if (!text.empty() && text.front() == '[') {
            if (inSection) break; // only the first section of the name counts
            const std::size_t close = text.find(']');
            const std::string_view name = trim(text.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
            inSection = equalIgnoringCase(name, section);
            if (inSection) {
                where.sectionFound = true;
                where.insertAt = line.next;
                where.insertAfterEnd = line.next == line.end;
            }
            continue;
        }
        if (!inSection || text.empty()) continue;
        where.insertAt = line.next;
        where.insertAfterEnd = line.next == line.end;
        if (text.front() == ';') continue;
        const std::size_t equals = text.find('=');
        if (equals == std::string_view::npos) continue;
        if (equalIgnoringCase(trim(text.substr(0, equals)), key)) {
            where.keyLine = line;
            where.value = trim(text.substr(equals + 1));
            return where;
        }
    }
    return where;
}

} // namespace

std::optional<std::string_view> findValue(std::string_view bytes, std::string_view section, std::string_view key) {
    return locate(bytes, section, key).value;
}

std::string withValue(std::string_view bytes, std::string_view section, std::string_view key,
                      std::string_view value, std::string_view lineEnd) {
    // A line break in the value would add lines of its own to the file.
    value = value.substr(0, std::min(value.find('\r'), value.find('\n')));
    const std::string keyLine = std::string(key) + "=" + std::string(value);
    const Location where = locate(bytes, section, key);
    std::string out;
    out.reserve(bytes.size() + keyLine.size() + section.size() + 8);
    if (where.keyLine) {
        // The line keeps its own line end.
        out.append(bytes.substr(0, where.keyLine->begin));
        out.append(keyLine);
        out.append(bytes.substr(where.keyLine->end));
    } else if (where.sectionFound) {
        out.append(bytes.substr(0, where.insertAt));
        if (where.insertAfterEnd) out.append(lineEnd);
        out.append(keyLine).append(lineEnd);
        out.append(bytes.substr(where.insertAt));
    } else {
        out.append(bytes);
        if (!out.empty() && out.back() != '\n' && out.back() != '\r') out.append(lineEnd);
        out.append("[").append(section).append("]").append(lineEnd);
        out.append(keyLine).append(lineEnd);
    }
    return out;
}

} // namespace ini

namespace {

// The line end the file already uses, as its first one is, else the system's own.
std::string_view lineEndOf(std::string_view bytes) {
    const std::size_t end = bytes.find_first_of("\r\n");
    if (end == std::string_view::npos) return native::lineEnd();
    if (bytes[end] == '\n') return "\n";
    return bytes.substr(end + 1, 1) == "\n" ? "\r\n" : "\r";
}

} // namespace

std::string IniFile::readString(const std::string& section, const std::string& key, const std::string& fallback) const {
    const FileBytes file = readFileAtMost(path_, kMaxFileSize);
    // What lies past the limit could hold the key: no part is taken for the whole.
    if (file.overLimit) throw Error(&Texts::fileLargerThan16MiB, pathForDisplay(absolutePath(path_)));
    const auto value = ini::findValue(file.bytes, section, key);
    if (!value) return fallback;
    return std::string(value->substr(0, kMaxValueLength));
}

std::size_t IniFile::storedLength(const std::string& section, const std::string& key) const {
    const auto value = ini::findValue(readFileAtMost(path_, kMaxFileSize).bytes, section, key);
    return value ? value->size() : 0;
}

std::int32_t IniFile::readInteger(const std::string& section, const std::string& key, std::int32_t fallback) const {
    std::string text = readString(section, key, "");
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.replace(0, 2, "$");
    return integerOr(text, fallback);
}

bool IniFile::readBool(const std::string& section, const std::string& key, bool fallback) const {
    return readInteger(section, key, fallback ? 1 : 0) != 0;
}

void IniFile::writeString(const std::string& section, const std::string& key, const std::string& value) const {
    const FileBytes file = readFileAtMost(path_, kMaxFileSize);
    // An existing file that cannot be read whole is refused rather than rewritten from
    // what could be read.
    if (file.overLimit) throw Error(&Texts::cannotWriteOver16MiB, pathForDisplay(absolutePath(path_)));
    const bool unreadable = !file.opened && fileExists(path_);
    if (unreadable ||
        !native::replaceFileContents(path_, ini::withValue(file.bytes, section, key, value, lineEndOf(file.bytes)))) {
        throw Error(&Texts::cannotWrite, pathForDisplay(absolutePath(path_)));
    }
}

void IniFile::writeInteger(const std::string& section, const std::string& key, std::int32_t value) const {
    writeString(section, key, std::to_string(value));
}

void IniFile::writeBool(const std::string& section, const std::string& key, bool value) const {
    writeString(section, key, value ? "1" : "0");
}

} // namespace morravix
