/*
 * Builds the messages that tell a script's author what loading made of the script. Each builder
 * pairs an entry of Texts with its arguments; script lines pass through echoed() and paths through
 * pathForDisplay() on the way in. noFrameLoadedLine draws on the rest: it asks scriptPathNote
 * about the path first, then turns to the notes loading left.
 */
#include "content/ScriptNotes.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "content/ScriptLoader.h"
#include "runtime/Paths.h"

namespace morravix {

namespace {

// A note shows at most this many characters of a line of the script.
constexpr std::size_t kEchoLength = 200;

} // namespace

std::string echoed(std::string_view line) {
    const std::string text = pathForDisplay(std::string(line));
    // Only spaces count as trailing blanks: "ab" and two spaces shows as ab<blank><blank>, while a
    // final tab ends the search and shows as \t.
    std::size_t blanksFrom = text.size();
    while (blanksFrom > 0 && text[blanksFrom - 1] == ' ') --blanksFrom;
    std::string out;
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto c = static_cast<unsigned char>(text[at]);
        // UTF-8 continuation bytes have 10 as their top bits. They are copied but not counted, so
        // the cut never splits a character.
        const bool continuation = (c & 0xC0) == 0x80;
        // The 201st character triggers the cut; a line of exactly 200 comes out whole. An escape
        // counts as the one character it stands for.
        if (!continuation && characters++ == kEchoLength) return out + "…";
        if (at >= blanksFrom) {
            out += "<blank>";
        } else if (c == 0) {
            out += "\\0";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c < 0x20 || c == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

Message framePatternNote(const std::string& line, std::int32_t pattern, std::int32_t patternCount) {
    std::vector<std::string> args{echoed(line), std::to_string(pattern)};
    // Tested before the counts, so a negative number gets this note even with no frame loaded.
    if (pattern < 0) return {&Texts::frameBelowZero, args};
    if (patternCount == 0) return {&Texts::frameWithNoneLoaded, args};
    if (patternCount == 1) return {&Texts::frameWithOneLoaded, args};
    args.push_back(std::to_string(patternCount));
    return {&Texts::frameWithFewLoaded, args};
}

Message markerCaseNote(const std::string& line, std::string_view marker) {
    return {&Texts::markerInOtherCase, {echoed(line), std::string(marker)}};
}

Message frameStretchedNote(const std::string& line, Size size, Size strip) {
    return {&Texts::frameStretched, {echoed(line), std::to_string(size.width), std::to_string(size.height),
                                     std::to_string(strip.width), std::to_string(strip.height)}};
}

std::optional<Message> scriptPathNote(const std::string& path) {
    if (findScriptFile(path)) return std::nullopt;
    // With an error_code, status() does not throw, so a missing path reaches the noteNoFile
    // branch.
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    const std::string shown = pathForDisplay(path);
    if (!std::filesystem::exists(status)) return Message(&Texts::noteNoFile, {shown});
    if (std::filesystem::is_directory(status)) return Message(&Texts::noteIsFolder, {shown});
    return Message(&Texts::noteNotRegularFile, {shown});
}

Message noFrameLoadedLine(const std::string& path, const std::vector<ScriptNote>& notes) {
    std::string why;
    if (const std::optional<Message> pathNote = scriptPathNote(path)) {
        why = pathNote->text();
    } else if (!notes.empty()) {
        // Only the first note is quoted; later ones are left out.
        why = notes.front().text.text();
    } else {
        why = Message(&Texts::frameSectionEmpty).text();
    }
    return Message(&Texts::noFrameLoaded, {pathForDisplay(path), why});
}

} // namespace morravix
