// The frame diagonal that every figure's box is measured by.
#pragma once

#include <cstdint>

#include "content/Script.h"
#include "platform/Real.h"

namespace morravix {

struct FrameDiagonal {
    // W * W + H * H. Held in 64 bits: frames wider than 46340 pixels would wrap a 32-bit
    // sum into a negative one, whose root is no length at all.
    std::int64_t squared = 0;
    Extended root = 0; // the diagonal, in extended precision

    // The rounded diagonal d.
    std::int32_t rounded() const { return roundToInt32(root); }
    bool fitsHeight(std::int32_t clientHeight) const { return root <= static_cast<Extended>(clientHeight); }
};

FrameDiagonal frameDiagonal(const ImageList& frames);

} // namespace morravix
