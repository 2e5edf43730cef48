// The desktop the X11 tests paint: every pixel differs from its neighbours and none is
// black, so a screenshot tells desktop pixels, black and anything drawn over them apart.
#pragma once

#include <cstdint>

namespace morravix::test {

constexpr std::uint32_t patternPixel(int x, int y) {
    const auto r = static_cast<std::uint32_t>(x & 0xFF);
    const auto g = static_cast<std::uint32_t>(y & 0xFF);
    const auto b = static_cast<std::uint32_t>(0x80 | ((x >> 8) & 0x7) << 3 | ((y >> 8) & 0x7));
    return (r << 16) | (g << 8) | b;
}

} // namespace morravix::test
