/*
 * Decides whether the next frame may be read and decoded, and words the refusal when it may not.
 * Two totals only grow, file bytes through spendFile and decoded pixels through spendDecoding,
 * while memory is worked out afresh from the strip at each call. The note functions repeat the
 * comparisons of the checks, so they need the same arguments, and no spending in between, to name
 * the limit that refused.
 */
#include "content/StripBudget.h"

#include <algorithm>

#include "content/ScriptNotes.h"
#include "runtime/Bitmap.h"

namespace morravix {

namespace {

// Widened before multiplying, since the product of two 32-bit sides can pass 32 bits.
std::int64_t cellPixels(const ImageList& strip) { return std::int64_t{strip.width()} * strip.height(); }
std::int64_t pixels(const ImageHeader& header) { return std::int64_t{header.size.width} * header.size.height; }

std::string number(std::uint64_t value) { return std::to_string(value); }

// The strip once the next frame is in it, with the frame copy beside it; for the first
// frame that depends on its header and is counted there.
std::uint64_t stripBytesWithNext(const ImageList& strip) {
    if (strip.count() == 0) return 0;
    // The 2 stands for the next frame and the frame copy: with 10 frames loaded, 12 cells are
    // counted.
    return static_cast<std::uint64_t>((std::int64_t{strip.count()} + 2) * cellPixels(strip)) * sizeof(Pixel);
}

} // namespace

bool StripBudget::stripHasRoom(const ImageList& strip) {
    // At 1024 x 1024, 99 loaded frames leave room for exactly one more; 100 leave none.
    return (std::int64_t{strip.count()} + 1) * cellPixels(strip) <= kStripPixels;
}

std::int32_t StripBudget::stripFrames(const ImageList& strip) {
    // Needs a strip whose cell size is not zero. At 2048 x 2048 this gives 25; a cell larger than
    // the whole limit would give 0, which is raised to 1.
    return static_cast<std::int32_t>(std::max<std::int64_t>(kStripPixels / cellPixels(strip), 1));
}

Message StripBudget::stripFullNote(const ImageList& strip) {
    return {strip.count() == 1 ? &Texts::stripFullOneFrame : &Texts::stripFullFrames,
            {std::to_string(strip.count()), std::to_string(strip.width()), std::to_string(strip.height())}};
}

std::uint64_t StripBudget::fileRoom(const ImageList& strip) const { return std::min(fileBytesLeft(), memoryLeft(strip)); }

Message StripBudget::fileNote(const std::string& line, const ImageList& strip) const {
    // Picks the smaller limit as fileRoom does, so the number shown is the one that refused the
    // file. A tie, as for the first frame before any file bytes are spent, goes to the work limit.
    if (fileBytesLeft() <= memoryLeft(strip)) {
        return {&Texts::noteFileOverWorkLimit, {echoed(line), number(fileBytesLeft())}};
    }
    return {&Texts::noteFileOverMemoryLimit, {echoed(line), number(memoryLeft(strip))}};
}

bool StripBudget::allows(const ImageHeader& header, std::uint64_t fileBytes, const ImageList& strip) const {
    // The pixel test comes first and bounds the size before decodingRoom turns it into bytes. Room
    // of exactly 0 is still enough.
    return pixels(header) <= kDecodedPixels - decodedPixels_ && decodingRoom(header, fileBytes, strip) >= 0;
}

Message StripBudget::headerNote(const std::string& line, const ImageHeader& header, std::uint64_t fileBytes,
                                const ImageList& strip) const {
    const std::string width = number(static_cast<std::uint64_t>(header.size.width));
    const std::string height = number(static_cast<std::uint64_t>(header.size.height));
    if (pixels(header) > kDecodedPixels - decodedPixels_) {
        return {&Texts::notePixelsOverWorkLimit,
                {echoed(line), width, height, number(static_cast<std::uint64_t>(kDecodedPixels - decodedPixels_))}};
    }
    // Adding decodingBytes back gives what was free for decoding: a room of -10 with 30 needed
    // shows 20. It stays negative when strip and file alone are over, hence the floor of 0.
    const std::int64_t room = decodingRoom(header, fileBytes, strip) + static_cast<std::int64_t>(header.decodingBytes);
    return {&Texts::notePixelsOverMemoryLimit,
            {echoed(line), width, height, number(header.decodingBytes),
             number(static_cast<std::uint64_t>(std::max<std::int64_t>(room, 0)))}};
}

void StripBudget::spendDecoding(const ImageHeader& header) { decodedPixels_ += pixels(header); }

std::uint64_t StripBudget::memoryLeft(const ImageList& strip) const {
    const std::uint64_t bytes = stripBytesWithNext(strip);
    // The subtraction is unsigned and would wrap to a huge allowance without this test.
    return bytes >= kLoadingBytes ? 0 : kLoadingBytes - bytes;
}

std::int64_t StripBudget::decodingRoom(const ImageHeader& header, std::uint64_t fileBytes, const ImageList& strip) const {
    // An empty strip has no frame to take a size from, so the first frame is counted from its
    // header, without a frame copy.
    const std::uint64_t bytes =
        strip.count() == 0 ? static_cast<std::uint64_t>(pixels(header)) * sizeof(Pixel) : stripBytesWithNext(strip);
    // Subtracted as signed values so that going over the limit comes out below 0.
    return static_cast<std::int64_t>(kLoadingBytes) - static_cast<std::int64_t>(bytes + fileBytes + header.decodingBytes);
}

} // namespace morravix
