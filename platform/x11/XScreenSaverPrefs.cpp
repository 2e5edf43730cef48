// The resource-file reading of xscreensaver's preferences.
#include "platform/x11/XScreenSaverPrefs.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "runtime/TextFile.h"

namespace morravix::x11 {

namespace {

// The result is a view into the caller's text, so it lasts only as long as that text does;
// blank-only input gives an empty view.
std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// Xt's boolean words; anything else leaves the value as it was.
std::optional<bool> booleanOf(std::string_view text) {
    std::string word(text);
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
    // plain char above 127 can be.
    std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::tolower(c); });
    if (word == "true" || word == "yes" || word == "on" || word == "1") return true;
    if (word == "false" || word == "no" || word == "off" || word == "0") return false;
    return std::nullopt;
}

// Far more than any preferences file holds; a larger file is none.
constexpr std::size_t kMaxPreferencesSize = 1 << 20;

std::optional<std::string> readPreferencesFile(const std::string& path) {
    FileBytes file = readFileAtMost(path, kMaxPreferencesSize);
    // A file that opens but is empty still comes back as an empty string, not nullopt, so it
    // counts as found in loadImagePreferences.
    if (!file.opened || file.overLimit) return std::nullopt;
    return std::move(file.bytes);
}

} // namespace

// Gathers physical lines into `logical` until one does not end in a backslash, then parses that as
// one entry. A name set twice keeps its last valid value, and unknown names are skipped.
ImagePreferences readImagePreferences(std::string_view text, ImagePreferences base) {
    std::string logical;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // Has to come before the backslash test: with CRLF endings the '\r' would otherwise hide
        // the continuation.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.empty() && line.back() == '\\') {
            logical.append(line.substr(0, line.size() - 1));
            continue;
        }
        logical.append(line);
        // `entry`, `name` and `value` all point into `logical`, so it may be cleared only after
        // they have been used.
        std::string_view entry = trimmed(logical);
        // Splitting at the first colon leaves later ones in the value: "imageDirectory: /a:b"
        // gives "/a:b".
        const std::size_t colon = entry.find(':');
        if (!entry.empty() && entry.front() != '!' && entry.front() != '#' && colon != std::string_view::npos) {
            std::string_view name = trimmed(entry.substr(0, colon));
            // "*name", "XScreenSaver.name" and "xscreensaver.name" all name the same value.
            if (const std::size_t dot = name.find_last_of("*."); dot != std::string_view::npos) name.remove_prefix(dot + 1);
            const std::string_view value = trimmed(entry.substr(colon + 1));
            if (name == "grabDesktopImages") {
                base.grabDesktopImages = booleanOf(value).value_or(base.grabDesktopImages);
            } else if (name == "chooseRandomImages") {
                base.chooseRandomImages = booleanOf(value).value_or(base.chooseRandomImages);
            } else if (name == "imageDirectory") {
                // An empty value is stored too, and clears a folder set by the defaults.
                base.imageDirectory = std::string(value);
            }
        }
        logical.clear();
    }
    return base;
}

ImagePreferences loadImagePreferences(const std::optional<std::string>& userFile,
                                      std::initializer_list<const char*> systemDefaults) {
    ImagePreferences preferences;
    for (const char* path : systemDefaults) {
        const std::optional<std::string> text = readPreferencesFile(path);
        // A file that cannot be opened or is too large passes the search on to the next path.
        if (!text) continue;
        preferences = readImagePreferences(*text, preferences);
        break;
    }
    if (const std::optional<std::string> text = userFile ? readPreferencesFile(*userFile) : std::nullopt) {
        // The defaults go in as the base, so a grabDesktopImages of false there survives a user
        // file that does not mention it.
        preferences = readImagePreferences(*text, preferences);
    }
    return preferences;
}

} // namespace morravix::x11
