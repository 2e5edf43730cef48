// Small value types shared by every layer.
#pragma once

#include <algorithm>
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

    // The part both cover; the empty rectangle at 0 when they do not meet.
    Rect intersection(const Rect& other) const {
        const Rect r{std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                     std::min(bottom, other.bottom)};
        if (r.right <= r.left || r.bottom <= r.top) return {};
        return r;
    }
    // The smallest rectangle that holds both.
    Rect around(const Rect& other) const {
        return {std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
                std::max(bottom, other.bottom)};
    }
    // True when every pixel of this one lies in `outer`.
    bool inside(const Rect& outer) const {
        return left >= outer.left && top >= outer.top && right <= outer.right && bottom <= outer.bottom;
    }
    // True when the two share a pixel; rectangles that only touch do not.
    bool meets(const Rect& other) const {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
};

// A native window handle: an HWND on Windows, an X window id on X11, a counter in tests.
using NativeHandle = std::uint64_t;

} // namespace morravix
