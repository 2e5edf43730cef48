// The frame diagonal that every figure's box is measured by.
#pragma once

#include <cstdint>

#include "runtime/ImageList.h"
#include "runtime/Real.h"

namespace morravix {

struct FrameDiagonal {
    std::int32_t width = -1; // the frame size it was worked out for
    std::int32_t height = -1;
    // W * W + H * H. Held in 64 bits: frames wider than 46340 pixels would wrap a 32-bit
    // sum into a negative one, whose root is no length at all.
    std::int64_t squared = 0;
    Extended root = 0;        // the diagonal, in extended precision
    std::int32_t rounded = 0; // d

    bool fitsHeight(std::int32_t clientHeight) const { return root <= static_cast<Extended>(clientHeight); }

    // Works the values out again when the frame size has changed since the last call.
    const FrameDiagonal& of(const ImageList& frames);
};

} // namespace morravix
