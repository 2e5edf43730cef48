#include <algorithm>
#include <cstdio>
#include <optional>
#include <string_view>
#include <utility>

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
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The duration text is at most this many characters after the "-".
constexpr std::size_t kDurationTextLength = 10;
// The strip cannot be sized by a first frame taller than this.
constexpr std::int32_t kMaxFrameHeight = 32768;

// What a frame file may hold beside its pixels (headers, a palette) and still have its
// buffer kept for the next frame.
constexpr std::size_t kFileHeaderRoom = 64 * 1024;

// A note shows at most this many characters of a line of the script.
constexpr std::size_t kEchoLength = 200;

// A line of the script as a note shows it: UTF-8, cut at kEchoLength characters with "…",
// control characters escaped and trailing blanks spelled out, so that what ended a section
// can be seen.
std::string echoed(std::string_view line) {
    const std::string text = pathForDisplay(std::string(line));
    std::size_t blanksFrom = text.size();
    while (blanksFrom > 0 && text[blanksFrom - 1] == ' ') --blanksFrom;
    std::string out;
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto c = static_cast<unsigned char>(text[at]);
        const bool continuation = (c & 0xC0) == 0x80;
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

Message framePatternNote(const std::string& line, std::int32_t pattern, std::int32_t patternCount) {
    std::vector<std::string> args{echoed(line), std::to_string(pattern)};
    if (pattern < 0) return {&Texts::frameBelowZero, args};
    if (patternCount == 0) return {&Texts::frameWithNoneLoaded, args};
    if (patternCount == 1) return {&Texts::frameWithOneLoaded, args};
    args.push_back(std::to_string(patternCount));
    return {&Texts::frameWithFewLoaded, args};
}

std::string number(std::uint64_t value) {
    return std::to_string(value);
}

// The strip budget: what loading may cost whatever the frame files claim. Each frame is
// checked before its file is read and again, from its header, before it is decoded; a frame
// over the budget ends the frame section with a note, as the 100th frame does.
class StripBudget {
public:
    static constexpr std::int64_t kStripPixels = kMaxStripPixels;
    // Pixels all frames together may decode: as many as the strip can keep, so one small
    // picture that claims a huge size, named again and again, is decoded once at most.
    static constexpr std::int64_t kDecodedPixels = kStripPixels;
    // Bytes all frame files together may hold: the strip's pixels at 32 bits, with room for
    // headers and palettes.
    static constexpr std::uint64_t kFileBytes = std::uint64_t{512} << 20;
    // Memory while a frame loads: the strip with the frame in it (and the frame copy), the
    // frame's file, and what decoding it takes.
    static constexpr std::uint64_t kLoadingBytes = std::uint64_t{512} << 20;

    // Whether the strip can keep one frame more at its size (the first frame always fits).
    static bool stripHasRoom(const ImageList& strip) {
        return (std::int64_t{strip.count()} + 1) * cellPixels(strip) <= kStripPixels;
    }
    // Frames the strip can take at its size: the first one always, more within the limit.
    static std::int32_t stripFrames(const ImageList& strip) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(kStripPixels / cellPixels(strip), 1, kMaxPatterns));
    }

    // The largest file the next frame may have; past the bytes left, or past what loading
    // can still hold beside the strip it will make.
    std::uint64_t fileRoom(const ScriptData& data) const { return std::min(fileBytesLeft(), memoryLeft(data)); }

    // Why the next frame's file, larger than fileRoom, is not read.
    Message fileNote(const std::string& line, const ScriptData& data) const {
        if (fileBytesLeft() <= memoryLeft(data)) {
            return {&Texts::noteFileOverWorkLimit, {echoed(line), number(fileBytesLeft())}};
        }
        return {&Texts::noteFileOverMemoryLimit, {echoed(line), number(memoryLeft(data))}};
    }

    // True when the frame, as its header claims it, may be decoded.
    bool allows(const ImageHeader& header, std::uint64_t fileBytes, const ScriptData& data) const {
        return pixels(header) <= kDecodedPixels - decodedPixels_ && decodingRoom(header, fileBytes, data) >= 0;
    }

    // Why the frame is not decoded, when `allows` refused it.
    Message headerNote(const std::string& line, const ImageHeader& header, std::uint64_t fileBytes,
                           const ScriptData& data) const {
        const std::string width = number(static_cast<std::uint64_t>(header.size.width));
        const std::string height = number(static_cast<std::uint64_t>(header.size.height));
        if (pixels(header) > kDecodedPixels - decodedPixels_) {
            return {&Texts::notePixelsOverWorkLimit,
                    {echoed(line), width, height, number(static_cast<std::uint64_t>(kDecodedPixels - decodedPixels_))}};
        }
        const std::int64_t room = decodingRoom(header, fileBytes, data) + static_cast<std::int64_t>(header.decodingBytes);
        return {&Texts::notePixelsOverMemoryLimit,
                {echoed(line), width, height, number(header.decodingBytes),
                 number(static_cast<std::uint64_t>(std::max<std::int64_t>(room, 0)))}};
    }

    void spendFile(std::uint64_t bytes) { fileBytes_ += bytes; }
    void spendDecoding(const ImageHeader& header) { decodedPixels_ += pixels(header); }

private:
    static std::int64_t cellPixels(const ImageList& strip) { return std::int64_t{strip.width()} * strip.height(); }
    static std::int64_t pixels(const ImageHeader& header) { return std::int64_t{header.size.width} * header.size.height; }

    std::uint64_t fileBytesLeft() const { return kFileBytes - fileBytes_; }

    // The strip once the next frame is in it, with the frame copy beside it; for the first
    // frame that depends on its header and is counted there.
    static std::uint64_t stripBytesWithNext(const ScriptData& data) {
        if (data.PatternCount == 0) return 0;
        return static_cast<std::uint64_t>((std::int64_t{data.PatternCount} + 2) * cellPixels(data.ImageList1)) * sizeof(Pixel);
    }
    std::uint64_t memoryLeft(const ScriptData& data) const {
        const std::uint64_t strip = stripBytesWithNext(data);
        return strip >= kLoadingBytes ? 0 : kLoadingBytes - strip;
    }
    // What loading can still hold once the frame is decoded; below 0 when it cannot.
    std::int64_t decodingRoom(const ImageHeader& header, std::uint64_t fileBytes, const ScriptData& data) const {
        const std::uint64_t strip = data.PatternCount == 0 ? static_cast<std::uint64_t>(pixels(header)) * sizeof(Pixel)
                                                           : stripBytesWithNext(data);
        return static_cast<std::int64_t>(kLoadingBytes) - static_cast<std::int64_t>(strip + fileBytes + header.decodingBytes);
    }

    std::uint64_t fileBytes_ = 0;
    std::int64_t decodedPixels_ = 0;
};

Message stripFullNote(const ImageList& strip) {
    return {strip.count() == 1 ? &Texts::stripFullOneFrame : &Texts::stripFullFrames,
            {std::to_string(strip.count()), std::to_string(strip.width()), std::to_string(strip.height())}};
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
            sink_.add(0, &Texts::noFrameSection);
        }
        if (findMarker(kScriptSectionBegin)) {
            readSteps();
        } else {
            sink_.add(0, &Texts::noScriptSection);
        }
    }

private:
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
        // No CR so far, and the line holds line feeds: the whole file was one line.
        if (!file_.sawCarriageReturn() && line.find('\n') != std::string::npos) {
            sink_.add(file_.lineNumber(), &Texts::noteLineFeedsOnly);
        }
        if (line.starts_with(kByteOrderMark) && std::string_view(line).substr(kByteOrderMark.size()) == marker) {
            sink_.addWorded(file_.lineNumber(), [&] { return Message(&Texts::noteByteOrderMark, {std::string(marker)}); });
        }
    }

    // False when the frame source asked to stop.
    bool readFrames() {
        for (;;) {
            if (file_.seekEof()) {
                sink_.add(0, &Texts::endInFrameSection);
                return true;
            }
            if (data_.PatternCount >= kMaxPatterns) {
                closesWhenFull(kFrameSectionEnd, &Texts::framesFull);
                return true;
            }
            if (data_.PatternCount > 0 && !StripBudget::stripHasRoom(data_.ImageList1)) {
                sink_.addWorded(file_.lineNumber(), [&] { return stripFullNote(data_.ImageList1); });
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
        switch (frames_(line, budget_.fileRoom(data_), fileBytes_)) {
        case FrameFile::Read: break;
        case FrameFile::Missing: sink_.add(lineNumber, &Texts::frameNotFound, line); return false;
        case FrameFile::TooLarge: sink_.addWorded(lineNumber, [&] { return budget_.fileNote(line, data_); }); return false;
        case FrameFile::Stop: stopped_ = true; return false;
        }
        budget_.spendFile(fileBytes_.size());
        const ImageHeader header = readImageHeader(fileBytes_);
        if (!budget_.allows(header, fileBytes_.size(), data_)) {
            sink_.addWorded(lineNumber, [&] { return budget_.headerNote(line, header, fileBytes_.size(), data_); });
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
            strip.reserve(StripBudget::stripFrames(strip));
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

    void readSteps() {
        for (;;) {
            if (file_.seekEof()) {
                sink_.add(0, &Texts::endInScriptSection);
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

} // namespace

FrameSource frameFilesIn(std::string folder, std::function<bool()> stop) {
    return [folder = std::move(folder), stop = std::move(stop)](const std::string& line, std::uint64_t maxBytes,
                                                                 std::vector<std::uint8_t>& bytes) {
        if (stop && stop()) return FrameFile::Stop;
        const std::string path = findFileLikeWindows(folder + nativeScriptName(line));
        if (!fileExists(path)) return FrameFile::Missing;
        return readImageFile(path, bytes, maxBytes) ? FrameFile::Read : FrameFile::TooLarge;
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
    if (!fileExists(scriptPath)) return;
    TextFile file;
    file.open(scriptPath);
    const NoteSink sink(notes);
    ScriptReader(file, frameFilesIn(extractFilePath(scriptPath), stop), data, sink).read();
    file.close();
}

} // namespace morravix
