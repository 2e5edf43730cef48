// One moving figure.
#pragma once

#include <cstdint>

#include "runtime/Real.h"

namespace morravix {

struct Sprite {
    Single X = 0;  // top-left corner of the figure's box, client pixels
    Single Y = 0;
    Single DX = 0; // direction of travel
    Single DY = 0;
    std::int32_t Step = 0;      // 1-based entry of the Script table now shown
    std::uint32_t LastTick = 0; // clock at which that entry began (compared signed)
};

inline constexpr std::int32_t kMaxSprites = 50;

} // namespace morravix
