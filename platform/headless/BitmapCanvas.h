// A canvas that draws into a Bitmap: the headless window's client area, and the surface
// that the other backends present.
#pragma once

#include <algorithm>

#include "platform/Application.h"
#include "runtime/Bitmap.h"

namespace morravix::headless {

class BitmapCanvas final : public Canvas {
public:
    explicit BitmapCanvas(Bitmap& target) : target_(target) {}
    void fillRect(const Rect& rect, Pixel colour) override { target_.fillRect(rect, colour); }
    void drawBitmap(std::int32_t x, std::int32_t y, const Bitmap& bitmap) override {
        // The common case, wholly inside, as plain row copies; the rest clipped by the bitmap.
        if (x >= 0 && y >= 0 && std::int64_t{x} + bitmap.width() <= target_.width() &&
            std::int64_t{y} + bitmap.height() <= target_.height()) {
            for (std::int32_t row = 0; row < bitmap.height(); ++row) {
                const Pixel* from = bitmap.row(row);
                std::copy(from, from + bitmap.width(), target_.row(y + row) + x);
            }
            return;
        }
        target_.draw(x, y, bitmap);
    }
    // One bitmap kept for every square, copied onto the target when presented.
    Bitmap& squareTarget(std::int32_t width, std::int32_t height) override {
        square_.resizeForOverwrite(width, height);
        return square_;
    }
    void presentSquare(std::int32_t x, std::int32_t y) override { drawBitmap(x, y, square_); }

private:
    Bitmap& target_;
    Bitmap square_;
};

} // namespace morravix::headless
