// A canvas that draws into a Bitmap: the headless window's client area, and the surface
// that the other backends present.
#pragma once

#include "platform/Application.h"
#include "platform/Bitmap.h"

namespace morravix::headless {

class BitmapCanvas final : public Canvas {
public:
    explicit BitmapCanvas(Bitmap& target) : target_(target) {}
    void fillRect(const Rect& rect, Pixel colour) override { target_.fillRect(rect, colour); }
    void drawBitmap(std::int32_t x, std::int32_t y, const Bitmap& bitmap) override { target_.draw(x, y, bitmap); }

private:
    Bitmap& target_;
};

} // namespace morravix::headless
