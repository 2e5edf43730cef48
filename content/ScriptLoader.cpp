#include <algorithm>
#include <string_view>

#include "content/Script.h"
#include "runtime/Bitmap.h"
#include "runtime/Errors.h"
#include "runtime/FileLookup.h"
#include "runtime/ImageFile.h"
#include "runtime/IntegerText.h"
#include "runtime/Paths.h"
#include "runtime/TextFile.h"
#include "runtime/Texts.h"

namespace morravix {

namespace {

constexpr std::string_view kFrameSectionBegin = "[PtnDef]";
constexpr std::string_view kFrameSectionEnd = "[/PtnDef]";
constexpr std::string_view kScriptSectionBegin = "[ScriptDef]";
constexpr std::string_view kScriptSectionEnd = "[/ScriptDef]";

// The duration text is at most this many characters after the "-".
constexpr std::size_t kDurationTextLength = 10;
// The strip cannot be sized by a first frame taller than this.
constexpr std::int32_t kMaxFrameHeight = 32768;

// The notes for authors: where a section ended and why.
namespace notes {
constexpr std::string_view kNoFrameSection = "no [PtnDef] line";
constexpr std::string_view kNoScriptSection = "no [ScriptDef] line";
constexpr std::string_view kEndInFrameSection = "file ends inside the frame section";
constexpr std::string_view kEndInScriptSection = "file ends inside the script section";
constexpr std::string_view kFramesFull = "100 frames reached";
constexpr std::string_view kStepsFull = "500 steps reached";
constexpr std::string_view kStripFull = "frame memory limit reached: ";
constexpr std::string_view kFrameNotFound = "frame file not found: ";
constexpr std::string_view kNoDash = "step line has no \"-\": ";
constexpr std::string_view kBadDuration = "duration is not a positive number: ";
} // namespace notes

// Collects notes only when the caller asked for them; the saver does not.
class NoteSink {
public:
    explicit NoteSink(std::vector<ScriptNote>* notes) : notes_(notes) {}
    // `detail` is a text of the script file, shown as UTF-8.
    void add(std::int32_t line, std::string_view text, std::string_view detail = {}) const {
        if (notes_ != nullptr) notes_->push_back(ScriptNote{line, std::string(text) + pathForDisplay(std::string(detail))});
    }
    bool wanted() const { return notes_ != nullptr; }

private:
    std::vector<ScriptNote>* notes_;
};

// Reads lines until `marker` (true) or the end of the file (false).
bool findMarker(TextFile& file, std::string_view marker) {
    while (!file.seekEof()) {
        if (file.readLine() == marker) return true;
    }
    return false;
}

std::string framePatternNote(const std::string& line, std::int32_t pattern, std::int32_t patternCount) {
    std::string text = "step " + pathForDisplay(line) + " names frame " + std::to_string(pattern);
    if (pattern < 0) return text + ", but frames are numbered from 0";
    if (patternCount == 0) return text + ", but no frames are loaded";
    if (patternCount == 1) return text + ", but only 1 frame is loaded";
    return text + ", but only " + std::to_string(patternCount) + " frames are loaded";
}

// Every frame is scaled to the first one's size, so one small compressed bitmap of huge
// size followed by 99 lines naming a tiny file would ask for gigabytes. After the first
// frame, frames are added while the strip stays within this many pixels (64 MB of colour:
// 100 frames of 409 x 409).
constexpr std::int64_t kMaxStripPixels = std::int64_t{1} << 24;

bool stripHasRoom(const ImageList& strip) {
    const std::int64_t cell = std::int64_t{strip.width()} * strip.height();
    return (std::int64_t{strip.count()} + 1) * cell <= kMaxStripPixels;
}

std::string stripFullNote(const ImageList& strip) {
    return std::string(notes::kStripFull) + std::to_string(strip.count()) + (strip.count() == 1 ? " frame of " : " frames of ") +
           std::to_string(strip.width()) + " x " + std::to_string(strip.height());
}

// Frames the strip can take at its size: the first one always, more within the limit.
std::int32_t stripFrames(const ImageList& strip) {
    const std::int64_t cell = std::int64_t{strip.width()} * strip.height();
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(kMaxStripPixels / cell, 1, kMaxPatterns));
}

// Adds a frame at the strip's size: scaled into `scaled`, whose top-left pixel is then the
// frame's transparent colour. The scaled copy is only made where the sizes differ; an empty
// frame makes the previous image come again.
void addFrame(ImageList& strip, const Bitmap& frame, Bitmap& scaled) {
    if (frame.empty()) {
        strip.addMasked(strip.imageWithMask(strip.count() - 1), kTransparentMark);
        return;
    }
    if (frame.width() == strip.width() && frame.height() == strip.height()) {
        strip.addMasked(frame, frame.pixel(0, 0));
        return;
    }
    scaled.resizeForOverwrite(strip.width(), strip.height());
    scaled.stretchFrom(frame);
    strip.addMasked(scaled, scaled.pixel(0, 0));
}

void readFrames(TextFile& file, const std::string& folder, ScriptData& data, const NoteSink& sink,
                const StopPredicate& stop) {
    // Working storage that serves every frame of the script.
    std::vector<std::uint8_t> fileBytes;
    Bitmap frame;
    Bitmap scaled;
    for (;;) {
        if (stop && stop()) return;
        if (file.seekEof()) {
            sink.add(0, notes::kEndInFrameSection);
            return;
        }
        if (data.PatternCount >= kMaxPatterns) {
            sink.add(file.lineNumber(), notes::kFramesFull);
            return;
        }
        if (data.PatternCount > 0 && !stripHasRoom(data.ImageList1)) {
            if (sink.wanted()) sink.add(file.lineNumber(), stripFullNote(data.ImageList1));
            return;
        }
        const std::string line = file.readLine();
        if (line == kFrameSectionEnd) return;
        const std::string path = findFileLikeWindows(folder + nativeScriptName(line));
        if (!fileExists(path)) {
            sink.add(file.lineNumber(), notes::kFrameNotFound, line);
            return;
        }
        loadImageFile(path, fileBytes, frame);
        if (data.PatternCount == 0) {
            // The first frame sizes the strip.
            if (frame.width() < 1 || frame.height() < 1 || frame.height() > kMaxFrameHeight) {
                throw Error(texts::kInvalidImageSize);
            }
            data.ImageList1.reset(frame.width(), frame.height());
            data.ImageList1.reserve(stripFrames(data.ImageList1));
        }
        addFrame(data.ImageList1, frame, scaled);
        ++data.PatternCount;
    }
}

void readSteps(TextFile& file, ScriptData& data, const NoteSink& sink) {
    for (;;) {
        if (file.seekEof()) {
            sink.add(0, notes::kEndInScriptSection);
            return;
        }
        if (data.ScriptCount >= kMaxScriptSteps) {
            sink.add(file.lineNumber(), notes::kStepsFull);
            return;
        }
        const std::string line = file.readLine();
        if (line == kScriptSectionEnd) return;
        const std::size_t dash = line.find('-');
        if (dash == std::string::npos) {
            sink.add(file.lineNumber(), notes::kNoDash, line);
            return;
        }
        const std::string_view text(line);
        const std::int32_t pattern = integerOr(text.substr(0, dash), 0);
        const std::int32_t duration = integerOr(text.substr(dash + 1, kDurationTextLength), 0);
        if (pattern < 0 || pattern >= data.PatternCount) {
            if (sink.wanted()) sink.add(file.lineNumber(), framePatternNote(line, pattern, data.PatternCount));
            return;
        }
        if (duration <= 0) {
            sink.add(file.lineNumber(), notes::kBadDuration, line);
            return;
        }
        ++data.ScriptCount;
        data.Script[data.ScriptCount] = ScriptStep{pattern, duration};
    }
}

} // namespace

void LoadScript(const std::string& scriptPath, ScriptData& data, std::vector<ScriptNote>* notes,
                const StopPredicate& stop) {
    data.PatternCount = 0;
    data.ScriptCount = 0;
    data.ImageList1.reset(64, 64);
    if (!fileExists(scriptPath)) return;

    const NoteSink sink(notes);
    TextFile file;
    file.open(scriptPath);
    // On an error the file is closed by its destructor; what was added so far stays.
    if (findMarker(file, kFrameSectionBegin)) {
        readFrames(file, extractFilePath(scriptPath), data, sink, stop);
    } else {
        sink.add(0, notes::kNoFrameSection);
    }
    if (stop && stop()) return;
    if (findMarker(file, kScriptSectionBegin)) {
        readSteps(file, data, sink);
    } else {
        sink.add(0, notes::kNoScriptSection);
    }
    file.close();
}

} // namespace morravix
