// The script reader: the frame section into the strip, the script section into the table.
#include "content/ScriptLoader.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "content/StripBudget.h"
#include "runtime/Bitmap.h"
#include "runtime/CommandLine.h"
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
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The duration text is at most this many characters after the "-".
constexpr std::size_t kDurationTextLength = 10;
// The strip cannot be sized by a first frame taller than this.
constexpr std::int32_t kMaxFrameHeight = 32768;

// A frame line read as a path from the root or a drive: frames are looked up in the
// script's folder, which goes before it.
bool isFullPath(std::string_view line) {
    return line.starts_with('/') || line.starts_with('\\') || (line.size() >= 2 && line[1] == ':');
}

// What a frame file may hold beside its pixels (headers, a palette) and still have its
// buffer kept for the next frame.
constexpr std::size_t kFileHeaderRoom = 64 * 1024;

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

// One reading of a script: the file, where its frames come from, what it fills, and the
// notes it leaves.
class ScriptReader {
public:
    ScriptReader(TextFile& file, const FrameSource& frames, ScriptData& data, const NoteSink& sink)
        : file_(file), frames_(frames), data_(data), sink_(sink) {}

    // Reads the open file to its end, or to where a section or the frame source stopped it.
    // On an error the file is closed by its owner; what was added so far stays.
    void read() {
        if (findMarker(kFrameSectionBegin)) {
            if (!readFrames()) return;
        } else {
            noteEnd(&Texts::noFrameSection);
        }
        if (findMarker(kScriptSectionBegin)) {
            readSteps();
        } else if (!scriptMarkerInFrames_) {
            noteEnd(&Texts::noScriptSection);
        }
    }

private:
    // Why the file ended where a section wanted more: its end, or the size limit, said once.
    void noteEnd(TextRef atEnd) {
        if (!file_.endsAtLimit()) {
            sink_.add(0, atEnd);
        } else if (!limitNoted_) {
            limitNoted_ = true;
            sink_.add(0, &Texts::scriptOverLimit);
        }
    }

    // Reads lines until `marker` (true) or the end of the file (false).
    bool findMarker(std::string_view marker) {
        while (pendingLine_ || !file_.seekEof()) {
            const std::string line = pendingLine_ ? *std::exchange(pendingLine_, std::nullopt) : file_.readLine();
            if (line == marker) return true;
            noteLookalike(line, marker);
        }
        return false;
    }

    // True when the full section's closing marker is the next line; else that line is
    // left for the next section to read, and the note says the section ended early.
    bool closesWhenFull(std::string_view end, TextRef note) {
        const std::int32_t lineNumber = file_.lineNumber();
        std::string line = file_.readLine();
        if (line == end) return true;
        sink_.add(lineNumber, note);
        pendingLine_ = std::move(line);
        return false;
    }

    // Why a line an author meant as the marker is none.
    void noteLookalike(const std::string& line, std::string_view marker) const {
        if (line != marker && sameLetters(line, marker)) {
            sink_.addWorded(file_.lineNumber(), [&] { return markerCaseNote(line, marker); });
        }
        if (line.starts_with(kByteOrderMark) && std::string_view(line).substr(kByteOrderMark.size()) == marker) {
            sink_.addWorded(file_.lineNumber(), [&] { return Message(&Texts::noteByteOrderMark, {std::string(marker)}); });
        }
    }

    // False when the frame source asked to stop.
    bool readFrames() {
        for (;;) {
            if (file_.seekEof()) {
                noteEnd(&Texts::endInFrameSection);
                return true;
            }
            if (data_.PatternCount >= kMaxPatterns) {
                closesWhenFull(kFrameSectionEnd, &Texts::framesFull);
                return true;
            }
            if (data_.PatternCount > 0 && !StripBudget::stripHasRoom(data_.ImageList1)) {
                sink_.addWorded(file_.lineNumber(), [&] { return StripBudget::stripFullNote(data_.ImageList1); });
                return true;
            }
            const std::string line = file_.readLine();
            if (line == kFrameSectionEnd) return true;
            bool goOn = false;
            try {
                goOn = readFrame(line);
            } catch (const Error&) {
                sink_.add(file_.lineNumber(), &Texts::noteFrameError, line);
                throw;
            }
            if (!goOn) return !stopped_;
        }
    }

    // Loads the frame that `line` names; false when the frame section ends there.
    bool readFrame(const std::string& line) {
        const std::int32_t lineNumber = file_.lineNumber();
        switch (frames_(line, budget_.fileRoom(data_.ImageList1), fileBytes_)) {
        case FrameFile::Read: break;
        case FrameFile::ReadConverted: sink_.add(lineNumber, &Texts::noteFoundConverted, line); break;
        case FrameFile::Missing: noteMissingFrame(lineNumber, line); return false;
        case FrameFile::TooLarge: sink_.addWorded(lineNumber, [&] { return budget_.fileNote(line, data_.ImageList1); }); return false;
        case FrameFile::Stop: stopped_ = true; return false;
        }
        budget_.spendFile(fileBytes_.size());
        const ImageHeader header = readImageHeader(fileBytes_);
        if (!budget_.allows(header, fileBytes_.size(), data_.ImageList1)) {
            sink_.addWorded(lineNumber, [&] { return budget_.headerNote(line, header, fileBytes_.size(), data_.ImageList1); });
            return false;
        }
        decodeImage(fileBytes_, frame_);
        budget_.spendDecoding(header);
        ImageList& strip = data_.ImageList1;
        if (data_.PatternCount == 0) {
            // The first frame sizes the strip.
            if (frame_.width() < 1 || frame_.height() < 1 || frame_.height() > kMaxFrameHeight) {
                throw Error(&Texts::invalidImageSize);
            }
            strip.reset(frame_.width(), frame_.height());
            strip.reserve(std::min(StripBudget::stripFrames(strip), kMaxPatterns));
        }
        if (!frame_.empty() && (frame_.width() != strip.width() || frame_.height() != strip.height())) {
            sink_.addWorded(lineNumber, [&] { return frameStretchedNote(line, {frame_.width(), frame_.height()}, {strip.width(), strip.height()}); });
        }
        addFrame(strip, frame_, scaled_);
        ++data_.PatternCount;
        // Working storage larger than a frame of the strip's size goes, so that it is not
        // held beside the growing strip.
        const auto cellPixels = static_cast<std::size_t>(strip.width()) * static_cast<std::size_t>(strip.height());
        if (frame_.capacity() > cellPixels) frame_ = Bitmap();
        if (fileBytes_.capacity() > cellPixels * sizeof(Pixel) + kFileHeaderRoom) fileBytes_ = {};
        return true;
    }

    // Why a frame line that names no file ends the frame section.
    void noteMissingFrame(std::int32_t lineNumber, const std::string& line) {
        if (line == kScriptSectionBegin) {
            // The script marker is taken for a frame: its section is never found.
            scriptMarkerInFrames_ = true;
            sink_.add(lineNumber, &Texts::scriptMarkerInFrames);
        } else if (sameLetters(line, kFrameSectionEnd)) {
            sink_.addWorded(lineNumber, [&] { return markerCaseNote(line, kFrameSectionEnd); });
        } else if (isFullPath(line)) {
            sink_.add(lineNumber, &Texts::frameLineFullPath, line);
        } else {
            sink_.add(lineNumber, &Texts::frameNotFound, line);
        }
    }

    void readSteps() {
        for (;;) {
            if (file_.seekEof()) {
                noteEnd(&Texts::endInScriptSection);
                return;
            }
            if (data_.ScriptCount >= kMaxScriptSteps) {
                closesWhenFull(kScriptSectionEnd, &Texts::stepsFull);
                return;
            }
            const std::string line = file_.readLine();
            if (line == kScriptSectionEnd) return;
            const std::size_t dash = line.find('-');
            if (dash == std::string::npos) {
                sink_.add(file_.lineNumber(), &Texts::stepWithoutDash, line);
                return;
            }
            const std::string_view text(line);
            const std::int32_t pattern = integerOr(text.substr(0, dash), 0);
            const std::int32_t duration = integerOr(text.substr(dash + 1, kDurationTextLength), 0);
            if (pattern < 0 || pattern >= data_.PatternCount) {
                sink_.addWorded(file_.lineNumber(), [&] { return framePatternNote(line, pattern, data_.PatternCount); });
                return;
            }
            if (duration <= 0) {
                sink_.add(file_.lineNumber(), &Texts::badDuration, line);
                return;
            }
            ++data_.ScriptCount;
            data_.Script[data_.ScriptCount] = ScriptStep{pattern, duration};
        }
    }

    TextFile& file_;
    const FrameSource& frames_;
    ScriptData& data_;
    const NoteSink& sink_;
    StripBudget budget_;
    bool stopped_ = false;
    // A line read to see whether a full section closed, which the next section reads.
    std::optional<std::string> pendingLine_;
    bool limitNoted_ = false;
    bool scriptMarkerInFrames_ = false;
    // Working storage that serves every frame of the script.
    std::vector<std::uint8_t> fileBytes_;
    Bitmap frame_;
    Bitmap scaled_;
};

void reset(ScriptData& data) {
    data.PatternCount = 0;
    data.ScriptCount = 0;
    data.ImageList1.reset(64, 64);
}

// The file that `name` names in `locate`'s spelling of it, as written or else in its other
// encoding.
template <class Locate>
std::optional<FoundFile> findInEitherEncoding(std::string_view name, Locate locate) {
    std::string path = locate(name);
    if (fileExists(path)) return FoundFile{std::move(path), false};
    const std::optional<std::string> other = otherEncodingOf(name);
    if (!other) return std::nullopt;
    path = locate(*other);
    if (fileExists(path)) return FoundFile{std::move(path), true};
    return std::nullopt;
}

} // namespace

std::optional<FoundFile> findScriptFile(const std::string& scriptPath) {
    return findInEitherEncoding(scriptPath, [](std::string_view spelling) { return std::string(spelling); });
}

FrameSource frameFilesIn(std::string folder, std::function<bool()> stop) {
    return [folder = std::move(folder), stop = std::move(stop)](const std::string& line, std::uint64_t maxBytes,
                                                                 std::vector<std::uint8_t>& bytes) {
        if (stop && stop()) return FrameFile::Stop;
        const std::optional<FoundFile> found = findInEitherEncoding(
            line, [&](std::string_view spelling) { return findFileLikeWindows(folder + nativeScriptName(spelling)); });
        if (!found) return FrameFile::Missing;
        if (!readImageFile(found->path, bytes, maxBytes)) return FrameFile::TooLarge;
        return found->converted ? FrameFile::ReadConverted : FrameFile::Read;
    };
}

void LoadScript(std::string_view text, const FrameSource& frames, ScriptData& data, std::vector<ScriptNote>* notes) {
    reset(data);
    TextFile file;
    file.openBytes(text);
    const NoteSink sink(notes);
    ScriptReader(file, frames, data, sink).read();
    file.close();
}

void LoadScript(const std::string& scriptPath, ScriptData& data, std::vector<ScriptNote>* notes,
                const std::function<bool()>& stop) {
    reset(data);
    const std::optional<FoundFile> script = findScriptFile(scriptPath);
    if (!script) return;
    TextFile file;
    file.open(script->path, kMaxScriptFileSize);
    const NoteSink sink(notes);
    ScriptReader(file, frameFilesIn(extractFilePath(script->path), stop), data, sink).read();
    file.close();
}

} // namespace morravix
