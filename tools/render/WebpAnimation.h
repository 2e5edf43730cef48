// An animated, lossless WebP of equal-sized pictures at a fixed pace, which browsers and
// README viewers play in a loop.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "runtime/Bitmap.h"
#include "runtime/Geometry.h"

namespace morravix::render {

class WebpAnimation {
public:
    // Each picture stays frameDelayMs on screen. Sides above what WebP holds and delays it
    // cannot store raise an Error that says so.
    WebpAnimation(Size size, std::int64_t frameDelayMs);
    ~WebpAnimation();
    WebpAnimation(const WebpAnimation&) = delete;
    WebpAnimation& operator=(const WebpAnimation&) = delete;

    // The next picture, of the animation's size.
    void add(const Bitmap& picture);
    std::int64_t frameCount() const { return frames_; }
    // Writes the file; an animation needs at least one picture.
    void save(const std::string& path);

private:
    struct Encoder;
    std::unique_ptr<Encoder> encoder_;
    Size size_;
    std::int64_t delayMs_;
    std::int64_t frames_ = 0;
};

} // namespace morravix::render
