// Small value types shared by every layer.
#pragma once

#include <cstdint>

namespace morravix {

struct Size {
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// Right and bottom are exclusive, as everywhere on the platform.
struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    std::int32_t width() const { return right - left; }
    std::int32_t height() const { return bottom - top; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// A native window handle: an HWND on Windows, an X window id on X11, a counter in tests.
using NativeHandle = std::uint64_t;

} // namespace morravix
