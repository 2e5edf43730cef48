// A saver's state filled by hand, a window whose client area is a bitmap, and a clock.
#pragma once

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "platform/headless/HeadlessSaverForm.h"
#include "platform/headless/HeadlessSystem.h"

namespace morravix::testing {

// Marks pixels of the window that nothing has drawn yet.
inline constexpr Pixel kUntouched = 0x00ABCDEF;

class TestWindow final : public SaverForm {
public:
    TestWindow(std::int32_t width, std::int32_t height) : client_(width, height, kUntouched) {}
    NativeHandle handle() const override { return 7; }
    Size clientSize() const override { return {client_.width(), client_.height()}; }
    Canvas& canvas() override { return canvas_; }
    void setBounds(std::int32_t, std::int32_t, std::int32_t width, std::int32_t height) override {
        client_ = Bitmap(width, height, kUntouched);
    }
    void close() override {}
    const Bitmap& client() const { return client_; }

private:
    Bitmap client_;
    headless::HeadlessCanvas canvas_{client_};
};

// A desktop whose every pixel tells where it is: red the column, green the row.
inline Bitmap positionedDesktop(std::int32_t width, std::int32_t height) {
    Bitmap desktop(width, height);
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            desktop.setPixel(x, y, (static_cast<Pixel>(x & 0xFF) << 16) | (static_cast<Pixel>(y & 0xFF) << 8) | 0x5A);
        }
    }
    return desktop;
}

inline constexpr Pixel kFrameKey = 0xFF00FF;
inline constexpr Pixel kFrameColour = 0x123456;

// A frame that is opaque except for its first column and its last row, which show what
// lies below.
inline Bitmap framePicture(std::int32_t width, std::int32_t height) {
    Bitmap frame(width, height, kFrameColour);
    for (std::int32_t y = 0; y < height; ++y) frame.setPixel(0, y, kFrameKey);
    for (std::int32_t x = 0; x < width; ++x) frame.setPixel(x, height - 1, kFrameKey);
    return frame;
}

inline bool frameOpaque(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    return x >= 1 && x < width && y >= 0 && y < height - 1;
}

// Frames of width x height, one frame, and `steps` script entries of `duration` ms.
inline void giveFrames(SaverState& state, std::int32_t width, std::int32_t height, std::int32_t steps = 1,
                       std::int32_t duration = 1000) {
    state.script.ImageList1.reset(width, height);
    state.script.ImageList1.addMasked(framePicture(width, height), kFrameKey);
    state.script.PatternCount = 1;
    state.script.ScriptCount = steps;
    for (std::int32_t i = 1; i <= steps; ++i) state.script.Script[i] = {0, duration};
}

inline Sprite& addSprite(SaverState& state, Single x, Single y, Single dx = 0, Single dy = 0) {
    state.SpriteCount += 1;
    Sprite& sprite = state.Sprites[state.SpriteCount];
    sprite = Sprite{x, y, dx, dy, 1, 0};
    return sprite;
}

} // namespace morravix::testing
