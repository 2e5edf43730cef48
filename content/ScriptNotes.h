// The notes loading a script leaves for authors: where a section ended and why, and how a
// line of the script is shown in them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/Geometry.h"
#include "runtime/Texts.h"

namespace morravix {

// Where a section ended and why, for authors (morravix-check); the saver passes nothing.
struct ScriptNote {
    std::int32_t line = 0; // 1-based line of the script file; 0 when at the end of the file
    Message text;
};

// A line of the script as a note shows it: UTF-8, cut at 200 characters with "…",
// control characters escaped and trailing blanks spelled out, so that what ended a section
// can be seen.
std::string echoed(std::string_view line);

// Collects notes only when the caller asked for them; the saver does not.
class NoteSink {
public:
    explicit NoteSink(std::vector<ScriptNote>* notes) : notes_(notes) {}
    void add(std::int32_t lineNumber, TextRef text) const {
        if (notes_ != nullptr) notes_->push_back(ScriptNote{lineNumber, Message(text)});
    }
    // A note about a line of the script file, shown as echoed() makes it.
    void add(std::int32_t lineNumber, TextRef text, std::string_view line) const {
        if (notes_ != nullptr) notes_->push_back(ScriptNote{lineNumber, Message(text, {echoed(line)})});
    }
    // A note that is costly to word: `text()` is only called when notes are wanted.
    template <typename Text>
    void addWorded(std::int32_t lineNumber, Text text) const {
        if (notes_ != nullptr) notes_->push_back(ScriptNote{lineNumber, text()});
    }

private:
    std::vector<ScriptNote>* notes_;
};

// Why a step naming frame `pattern` ends the script section, with `patternCount` frames loaded.
Message framePatternNote(const std::string& line, std::int32_t pattern, std::int32_t patternCount);

// A line that would be `marker` but for the letter case of some letters.
Message markerCaseNote(const std::string& line, std::string_view marker);

// A frame of `size` stretched to the strip's size, which the first frame set.
Message frameStretchedNote(const std::string& line, Size size, Size strip);

// Why nothing is read from `path`: no file, a folder, not a regular file; nothing when
// findScriptFile finds a regular file there (its name in either encoding). The saver loads nothing from such a path, and says nothing.
std::optional<Message> scriptPathNote(const std::string& path);

// The line the Linux saver logs when the script at `path` loaded no frame: why, from the
// path's note or the first note loading it left.
Message noFrameLoadedLine(const std::string& path, const std::vector<ScriptNote>& notes);

} // namespace morravix
