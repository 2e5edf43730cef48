/*
 * Bounds an import before its frames are taken in, then thins them evenly to what one strip can
 * hold. begin() checks the canvas, the frame count and the work and fixes how many frames are
 * kept; add() must follow it, once per source frame and in order. A composed frame either starts a
 * new kept frame or only lends its time to the last one, so the running time survives the
 * thinning.
 */
#include "tools/import/FrameCollector.h"

#include <algorithm>

#include "content/ScriptLoader.h"
#include "content/StripBudget.h"
#include "tools/import/ImportTexts.h"

namespace morravix {

namespace {

// The strip cannot be sized by a first frame taller than this.
constexpr std::int64_t kMaxFrameHeight = 32768;

} // namespace

FrameCollector::Sides FrameCollector::writtenSides(Size canvas) const {
    // With the border the frames may need.
    return {std::int64_t{canvas.width} * options_.scale + 2, std::int64_t{canvas.height} * options_.scale + 2};
}

void FrameCollector::checkCanvas(Size canvas) const {
    const auto [width, height] = writtenSides(canvas);
    const std::int64_t cell = width * height;
    if (cell > Bitmap::kMaxPixels || height > kMaxFrameHeight || cell > StripBudget::kStripPixels) {
        throw ImportError(&ImportTexts::canvasTooLarge,
                          {std::to_string(width), std::to_string(height), std::to_string(Bitmap::kMaxPixels)});
    }
}

void FrameCollector::begin(Size canvas, std::int64_t frameCount, std::int64_t workPixels) {
    checkCanvas(canvas);
    canvas_ = canvas;
    sourceFrames_ = frameCount;
    if (frameCount > kMaxSourceFrames || workPixels > kWorkPixels) {
        // A side of 0 still passes checkCanvas(), which adds the border, so the floor of 1 keeps
        // the division below from dividing by zero.
        const std::int64_t canvasPixels = std::max<std::int64_t>(std::int64_t{canvas.width} * canvas.height, 1);
        throw ImportError(&ImportTexts::tooManySourceFrames,
                          {std::to_string(canvas.width), std::to_string(canvas.height),
                           std::to_string(std::min(kMaxSourceFrames, kWorkPixels / canvasPixels))});
    }
    // As many as the strip keeps at this size.
    const auto [width, height] = writtenSides(canvas);
    const std::int64_t cell = width * height;
    // checkCanvas() has held cell to kStripPixels at most, so the last quotient is at least 1.
    keptFrames_ = std::min({frameCount, std::int64_t{kMaxPatterns}, StripBudget::kStripPixels / cell});
    frames_.reserve(static_cast<std::size_t>(keptFrames_));
}

std::int64_t FrameCollector::firstOf(std::int64_t k) const {
    // Rounds down: 10 source frames thinned to 4 begin at 0, 2, 5 and 7.
    return k * sourceFrames_ / keptFrames_;
}

void FrameCollector::add(const Bitmap& composed, std::int64_t delayMs) {
    const std::int64_t index = added_++;
    if (index >= sourceFrames_) return;
    const std::int64_t shown = delayMs > 0 ? delayMs : options_.frameMs;
    const auto kept = static_cast<std::int64_t>(frames_.size());
    if (kept < keptFrames_ && firstOf(kept) == index) {
        frames_.push_back(composed);
        showMs_.push_back(shown);
    } else {
        // firstOf(0) is 0, so the first frame has already filled showMs_ when this runs.
        showMs_.back() += shown;
    }
}

} // namespace morravix
