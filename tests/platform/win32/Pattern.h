// The desktop pattern of the test host; e2e_wine.py computes the same colours.
#pragma once

inline constexpr int kPatternCell = 40;

// 0x00RRGGBB; never black, so a black pixel on the screen is the saver's own.
inline unsigned patternColour(int x, int y) {
    constexpr unsigned palette[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};
    return palette[(x / kPatternCell + y / kPatternCell) % 4];
}
