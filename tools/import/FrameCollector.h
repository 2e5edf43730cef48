// What every source reader hands on: the frames composed on the source's canvas, kept or
// passed over so that at most the frames the saver loads remain, each with how long it is
// shown. A reader tells the canvas and the frame count first, before it decodes anything,
// and the bounds are checked then.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/Bitmap.h"
#include "runtime/Geometry.h"

namespace morravix {

struct ImportOptions {
    std::int32_t scale = 1;       // nearest-neighbour enlargement
    std::int32_t frameMs = 100;   // for sheets, and for frames whose delay is 0
};

class FrameCollector {
public:
    // Canvas pixels, summed over the source's frames (each frame's own rectangle counted
    // as well), that composing may cost: a few seconds.
    static constexpr std::int64_t kWorkPixels = std::int64_t{1} << 31;
    // Frames a source may hold: what its decoder keeps of each frame stays small.
    static constexpr std::int64_t kMaxSourceFrames = 10000;

    explicit FrameCollector(const ImportOptions& options) : options_(options) {}

    // Raises an ImportError when frames of the canvas's size, as written, could not load.
    void checkCanvas(Size canvas) const;
    // The source's canvas, its frame count and what composing them all costs, in pixels.
    // Checks the canvas, and raises an ImportError when the frames or the work are too
    // many; decides which frames are kept.
    void begin(Size canvas, std::int64_t frameCount, std::int64_t workPixels);
    // The next frame composed on the canvas (transparent pixels carry kTransparentMark),
    // shown for `delayMs` (0 when the source gives none).
    void add(const Bitmap& composed, std::int64_t delayMs);

    const ImportOptions& options() const { return options_; }
    Size canvas() const { return canvas_; }
    std::int64_t sourceFrames() const { return sourceFrames_; }
    const std::vector<Bitmap>& frames() const { return frames_; }
    // How long each kept frame is shown, in ms: the delays of the source's frames it
    // stands for, summed.
    const std::vector<std::int64_t>& showMs() const { return showMs_; }

private:
    struct Sides {
        std::int64_t width;
        std::int64_t height;
    };
    // The sides of the frames written from a canvas of this size, at most.
    Sides writtenSides(Size canvas) const;
    // The source index at which kept frame `k` begins.
    std::int64_t firstOf(std::int64_t k) const;

    ImportOptions options_;
    Size canvas_;
    std::int64_t sourceFrames_ = 0;
    std::int64_t keptFrames_ = 0;
    std::int64_t added_ = 0;
    std::vector<Bitmap> frames_;
    std::vector<std::int64_t> showMs_;
};

} // namespace morravix
