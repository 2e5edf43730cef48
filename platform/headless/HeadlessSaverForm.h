// The saver window in memory, and its canvas, which draws into a Bitmap (tests and the
// benchmarks draw through it on bitmaps of their own).
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/Application.h"
#include "runtime/Bitmap.h"

namespace morravix::headless {

class HeadlessApplication;

// Draws into a Bitmap at once.
class HeadlessCanvas final : public Canvas {
public:
    explicit HeadlessCanvas(Bitmap& target) : target_(target) {}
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
    void presentSquareParts(std::int32_t x, std::int32_t y, const std::vector<Rect>& parts) override {
        for (const Rect& part : parts) {
            const std::int32_t left = std::max(part.left, -x);
            const std::int32_t right = std::min<std::int64_t>(part.right, std::int64_t{target_.width()} - x);
            for (std::int32_t row = std::max(part.top, -y); row < part.bottom && y + row < target_.height(); ++row) {
                if (left < right) std::copy(square_.row(row) + left, square_.row(row) + right, target_.row(y + row) + x + left);
            }
        }
    }

private:
    Bitmap& target_;
    Bitmap square_;
};

// The saver window: hidden at the design size until shown; its client area is a Bitmap.
class HeadlessSaverForm final : public SaverForm {
public:
    HeadlessSaverForm(HeadlessApplication& application, SaverFormEvents& events, NativeHandle handle,
                      const CreationParams& params);

    NativeHandle handle() const override { return handle_; }
    Size clientSize() const override { return {client_.width(), client_.height()}; }
    Canvas& canvas() override { return canvas_; }
    void setBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) override;
    void close() override;

    // Runs the close query; true when it granted.
    bool queryClose();
    SaverFormEvents& events() { return events_; }
    const CreationParams& creationParams() const { return params_; }
    bool isChild() const { return (params_.style & kWsChild) != 0; }
    Rect bounds() const { return bounds_; }
    bool visible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }
    // What the window shows.
    const Bitmap& client() const { return client_; }
    Bitmap& client() { return client_; }

private:
    HeadlessApplication& application_;
    SaverFormEvents& events_;
    NativeHandle handle_;
    CreationParams params_;
    Rect bounds_;
    bool visible_ = false;
    Bitmap client_;
    HeadlessCanvas canvas_{client_};
};

} // namespace morravix::headless
