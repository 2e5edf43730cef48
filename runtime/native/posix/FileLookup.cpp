// Frame-name mapping on Linux: "\" becomes "/", letter case is matched loosely and a file
// name's trailing blanks and dots are dropped, since scripts are written and tried on
// Windows. Only ASCII letters are folded; other bytes must match.
#include "runtime/FileLookup.h"
#include "runtime/Paths.h"
#include "runtime/Utf8.h"
#include "runtime/native/posix/ShiftJis.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace morravix {

namespace {

bool exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

// The entry of `folder` whose name equals `name` ignoring case; the smallest such name
// when several do, so that the choice does not depend on the directory's order.
std::optional<std::string> matchInFolder(const std::string& folder, std::string_view name) {
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.empty() ? "." : folder.c_str()), &::closedir);
    if (!dir) return std::nullopt;
    std::optional<std::string> best;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view candidate(entry->d_name);
        if (equalIgnoringAsciiCase(candidate, name) && (!best || candidate < *best)) best = std::string(candidate);
    }
    return best;
}

// Windows ignores them at the end of a file name; "." and ".." keep theirs.
std::string_view withoutTrailingBlanksAndDots(std::string_view name) {
    if (name == "." || name == "..") return name;
    const std::size_t last = name.find_last_not_of(" .");
    return last == std::string_view::npos ? name : name.substr(0, last + 1);
}

} // namespace

std::string nativeScriptName(std::string_view name) {
    std::string out(name);
    // UTF-8 never holds 0x5C inside a character, and its bytes would read as lead bytes.
    const bool doubleByte = !isUtf8(name);
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (doubleByte && isShiftJisLeadByte(static_cast<unsigned char>(out[i]))) {
            ++i;
        } else if (out[i] == '\\') {
            out[i] = '/';
        }
    }
    return out;
}

std::optional<std::string> otherEncodingOf(std::string_view name) {
    if (!isUtf8(name)) return native::utf8FromShiftJis(name);
    const bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) return std::nullopt;
    return native::shiftJisFromUtf8(name);
}

std::string findFileLikeWindows(const std::string& path) {
    if (path.empty() || exists(path)) return path;
    // Walk the components: keep each one that exists as written, look the others up.
    std::string resolved;
    std::size_t start = 0;
    if (path.front() == '/') {
        resolved = "/";
        start = 1;
    }
    while (start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::size_t end = slash == std::string::npos ? path.size() : slash;
        std::string_view component(path.data() + start, end - start);
        if (slash == std::string::npos) component = withoutTrailingBlanksAndDots(component);
        const std::string folder = resolved;
        std::string candidate = folder + std::string(component);
        if (!component.empty() && component != "." && component != ".." && !exists(candidate)) {
            const auto match = matchInFolder(folder, component);
            if (!match) return path;
            candidate = folder + *match;
        }
        resolved = std::move(candidate);
        if (slash == std::string::npos) break;
        resolved += '/';
        start = slash + 1;
    }
    return resolved;
}

} // namespace morravix
