// Type-A squares put in parts leave the window exactly as whole squares would.
#include <cstdint>
#include <vector>

#include "tests/engine/EngineFixture.h"

namespace morravix::testing {
namespace {

// A window whose canvas counts the squares put in parts and the pixels they carry.
class CountingWindow final : public SaverForm {
public:
    CountingWindow(std::int32_t width, std::int32_t height) : client_(width, height, kUntouched) {}
    NativeHandle handle() const override { return 8; }
    Size clientSize() const override { return {client_.width(), client_.height()}; }
    Canvas& canvas() override { return canvas_; }
    void setBounds(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {}
    void close() override {}
    const Bitmap& client() const { return client_; }
    std::int64_t wholeSquares() const { return canvas_.whole; }
    std::int64_t squaresInParts() const { return canvas_.inParts; }
    std::int64_t partPixels() const { return canvas_.partPixels; }

private:
    class Counting final : public Canvas {
    public:
        explicit Counting(Bitmap& client) : inner(client) {}
        void fillRect(const Rect& rect, Pixel colour) override { inner.fillRect(rect, colour); }
        void drawBitmap(std::int32_t x, std::int32_t y, const Bitmap& bitmap) override { inner.drawBitmap(x, y, bitmap); }
        Bitmap& squareTarget(std::int32_t width, std::int32_t height) override {
            Bitmap& square = inner.squareTarget(width, height);
            // Stale pixels that no part may show.
            square.fillRect({0, 0, width, height}, 0x00C0FFEE);
            return square;
        }
        void presentSquare(std::int32_t x, std::int32_t y) override {
            ++whole;
            inner.presentSquare(x, y);
        }
        void presentSquareParts(std::int32_t x, std::int32_t y, const std::vector<Rect>& parts) override {
            ++inParts;
            for (const Rect& part : parts) partPixels += std::int64_t{part.width()} * part.height();
            inner.presentSquareParts(x, y, parts);
        }
        headless::HeadlessCanvas inner;
        std::int64_t whole = 0, inParts = 0, partPixels = 0;
    };
    Bitmap client_;
    Counting canvas_{client_};
};

// A snapshot with a different value at every pixel, so that a pixel from the wrong place shows.
Bitmap busyDesktop(std::int32_t width, std::int32_t height) {
    Bitmap desktop(width, height);
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            desktop.setPixel(x, y, (static_cast<Pixel>(x) * 2654435761u ^ static_cast<Pixel>(y) * 40503u) & 0xFFFFFF);
        }
    }
    return desktop;
}

struct RunCase {
    const char* name;
    bool script;        // frames drawn in the middle of each disc
    std::int32_t count; // figures
    bool apart;         // they seldom meet, so most squares go in parts
};

class PartsRun : public ::testing::TestWithParam<RunCase> {};

// The same figures run twice from the same start: once as the saver runs (the window painted
// black, then squares in parts wherever that is known to be exact), once with every square
// put whole (the window blackened without the engine knowing). Every tick, both windows
// must be equal pixel for pixel: through figures that meet, squares past the snapshot's
// edge (the snapshot is smaller than the window), a repaint in the middle and a figure
// that jumps.
TEST_P(PartsRun, LeavesTheWindowAsWholeSquaresWould) {
    const RunCase& c = GetParam();
    constexpr std::int32_t kWidth = 420, kHeight = 300;
    SaverState parts, whole;
    for (SaverState* state : {&parts, &whole}) {
        if (c.script) {
            giveFrames(*state, 24, 17, 3, 40);
        } else {
            state->script.ImageList1.reset(24, 17);
        }
        state->DesktopImage = busyDesktop(kWidth - 30, kHeight - 20);
        state->settings.DspMode = 0;
        state->settings.MorravixCnt = c.count;
        std::uint32_t seed = 12345;
        for (std::int32_t i = 0; i < c.count; ++i) {
            seed = seed * 1103515245u + 12345u;
            const auto x = static_cast<Single>(seed % (kWidth - 40));
            seed = seed * 1103515245u + 12345u;
            const auto y = static_cast<Single>(seed % (kHeight - 40));
            addSprite(*state, x, y, (i % 3) - 1.0f, (i % 2) ? 0.6f : -0.8f);
        }
    }
    headless::HeadlessSystem system;
    CountingWindow partsWindow(kWidth, kHeight), wholeWindow(kWidth, kHeight);
    const auto paintBlack = [&] {
        FormPaint(parts, partsWindow.canvas(), partsWindow.clientSize());
        wholeWindow.canvas().fillRect({0, 0, kWidth, kHeight}, kBlack);
    };
    paintBlack();

    for (std::int32_t tick = 1; tick <= 600; ++tick) {
        system.advanceClock(11);
        if (tick == 200) paintBlack();
        if (tick == 400) {
            // A jump of 40 pixels: its old square's disc stays on the window where the new
            // one does not cover it, in both runs.
            parts.Sprites[1].X += 40;
            whole.Sprites[1].X += 40;
        }
        for (std::int32_t i = 1; i <= c.count; ++i) {
            DrawSprite(parts, i, {system, partsWindow});
            DrawSprite(whole, i, {system, wholeWindow});
        }
        ASSERT_EQ(parts.Sprites[1].X, whole.Sprites[1].X) << "the two runs moved apart at tick " << tick;
        ASSERT_TRUE(partsWindow.client() == wholeWindow.client()) << "windows differ after tick " << tick;
    }
    EXPECT_EQ(wholeWindow.squaresInParts(), 0);
    EXPECT_GT(partsWindow.squaresInParts(), 0);
    if (c.apart) {
        EXPECT_GT(partsWindow.squaresInParts(), partsWindow.wholeSquares());
    }
    if (!c.script) {
        // Without frames, only the disc's edge changes: a small share of the square's pixels.
        const std::int64_t side = parts.diagonal.rounded + 4;
        EXPECT_LT(partsWindow.partPixels(), partsWindow.squaresInParts() * side * side / 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Figures, PartsRun,
                         ::testing::Values(RunCase{"DiscsOnly", false, 12, true}, RunCase{"WithFrames", true, 12, true},
                                           RunCase{"Crowded", true, 50, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ShownSquares, NothingGoesInPartsBeforeTheFirstPaint) {
    SaverState state;
    state.script.ImageList1.reset(20, 20);
    state.DesktopImage = busyDesktop(300, 200);
    state.settings.DspMode = 0;
    addSprite(state, 100, 80, 1, 0);
    headless::HeadlessSystem system;
    CountingWindow window(300, 200);
    for (int tick = 0; tick < 5; ++tick) DrawSprite(state, 1, {system, window});
    EXPECT_EQ(window.squaresInParts(), 0);
    EXPECT_EQ(window.wholeSquares(), 5);
    // After the paint, the first square goes whole (what it stood on is painted over), then parts.
    FormPaint(state, window.canvas(), window.clientSize());
    for (int tick = 0; tick < 5; ++tick) DrawSprite(state, 1, {system, window});
    EXPECT_EQ(window.wholeSquares(), 6);
    EXPECT_EQ(window.squaresInParts(), 4);
}

TEST(ShownSquares, MarginsAreTheDiscsAndTheFramesDistanceFromTheEdges) {
    SpotShape spot;
    spot.prepare(20); // side 24, the disc in (2, 2)-(20, 20)
    const SquareMargins disc = spotMargins(spot, std::nullopt);
    EXPECT_EQ(disc.left, 2);
    EXPECT_EQ(disc.top, 2);
    EXPECT_EQ(disc.right, 4);
    EXPECT_EQ(disc.bottom, 4);
    // A frame wider than the disc reaches nearer the edges.
    const SquareMargins framed = spotMargins(spot, Rect{1, 3, 23, 21});
    EXPECT_EQ(framed.left, 1);
    EXPECT_EQ(framed.top, 2);
    EXPECT_EQ(framed.right, 1);
    EXPECT_EQ(framed.bottom, 3);
}

} // namespace
} // namespace morravix::testing
