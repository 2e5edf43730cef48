// One tick of the animation against the least it could cost: copying once the pixels the
// tick puts on the screen (every figure's square). Frames 64 x 64, a 1920 x 1080 window.
// Beside it the tick's two parts: the drawing alone (the squares built in the targets the
// canvas hands out, which X11 and Win32 put on the screen without a copy of ours), and the
// motion, also in double to show what its extended precision costs.
#include <benchmark/benchmark.h>

#include "bench/BenchRatio.h"
#include "engine/Engine.h"
#include "platform/headless/HeadlessSaverForm.h"
#include "platform/headless/HeadlessSystem.h"

namespace {

using namespace morravix;

constexpr std::int32_t kScreenWidth = 1920;
constexpr std::int32_t kScreenHeight = 1080;
constexpr std::int32_t kFrameSide = 64;
constexpr Pixel kKey = 0xFF00FF;

// Hands out one kept bitmap per square, as a backend hands out the memory the screen is
// fed from, and presents it by doing nothing: what is left is the engine's drawing.
class TargetOnlyCanvas final : public Canvas {
public:
    void fillRect(const Rect&, Pixel) override {}
    void drawBitmap(std::int32_t, std::int32_t, const Bitmap&) override {}
    Bitmap& squareTarget(std::int32_t width, std::int32_t height) override {
        square_.resizeForOverwrite(width, height);
        return square_;
    }
    void presentSquare(std::int32_t, std::int32_t) override { benchmark::DoNotOptimize(square_.row(0)); }
    void presentSquareParts(std::int32_t, std::int32_t, const std::vector<Rect>&) override {
        benchmark::DoNotOptimize(square_.row(0));
    }

private:
    Bitmap square_;
};

class BenchWindow final : public SaverForm {
public:
    BenchWindow() : client_(kScreenWidth, kScreenHeight) {}
    NativeHandle handle() const override { return 1; }
    Size clientSize() const override { return {client_.width(), client_.height()}; }
    Canvas& canvas() override { return targetsOnly_ ? static_cast<Canvas&>(targets_) : canvas_; }
    void setBounds(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {}
    void close() override {}
    Bitmap& client() { return client_; }
    void drawIntoTargetsOnly() { targetsOnly_ = true; }

private:
    Bitmap client_;
    headless::HeadlessCanvas canvas_{client_};
    TargetOnlyCanvas targets_;
    bool targetsOnly_ = false;
};

Bitmap texturedDesktop() {
    Bitmap desktop(kScreenWidth, kScreenHeight);
    for (std::int32_t y = 0; y < kScreenHeight; ++y) {
        Pixel* row = desktop.row(y);
        for (std::int32_t x = 0; x < kScreenWidth; ++x) row[x] = static_cast<Pixel>((x * 2654435761u) ^ (y * 40503u)) & 0xFFFFFF;
    }
    return desktop;
}

// A figure of four frames, each a disc of colour on a keyed background.
void giveFigureFrames(SaverState& state) {
    ImageList& frames = state.script.ImageList1;
    frames.reset(kFrameSide, kFrameSide);
    for (std::int32_t f = 0; f < 4; ++f) {
        Bitmap frame(kFrameSide, kFrameSide, kKey);
        frame.ellipse({4 + f, 4, 60 - f, 60}, 0x000000, 0x204080 + static_cast<Pixel>(f) * 0x101010);
        frames.addMasked(frame, kKey);
        state.script.Script[f + 1] = {f, 80};
    }
    state.script.PatternCount = 4;
    state.script.ScriptCount = 4;
}

// `count` figures on a grid, far enough apart to fit the screen.
void placeFigures(SaverState& state, std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i) {
        Sprite& sprite = state.Sprites[i + 1];
        sprite.X = static_cast<Single>(40 + (i % 10) * 180);
        sprite.Y = static_cast<Single>(40 + (i / 10) * 190);
        sprite.DX = 0.6f;
        sprite.DY = 0.8f;
        sprite.Step = 1 + i % 4;
    }
    state.SpriteCount = count;
    state.settings.MorravixCnt = count;
}

struct Scene {
    headless::HeadlessSystem system;
    BenchWindow window;
    SaverState state;

    Scene(std::int32_t figures, std::int32_t dspMode) {
        state.DesktopImage = texturedDesktop();
        state.settings.DspMode = dspMode;
        giveFigureFrames(state);
        placeFigures(state, figures);
    }
};

void tick(benchmark::State& bench, std::int32_t dspMode) {
    Scene scene(static_cast<std::int32_t>(bench.range(0)), dspMode);
    for (auto _ : bench) {
        scene.system.advanceClock(20);
        IdleCall call;
        AppIdle(scene.state, {scene.system, scene.window}, call);
        benchmark::DoNotOptimize(scene.window.client().row(0));
        benchmark::ClobberMemory();
    }
}

// Draws every figure where it stands, step and place unchanged.
void draw(benchmark::State& bench, std::int32_t dspMode) {
    Scene scene(static_cast<std::int32_t>(bench.range(0)), dspMode);
    scene.window.drawIntoTargetsOnly();
    for (auto _ : bench) {
        for (std::int32_t i = 1; i <= scene.state.SpriteCount; ++i) PaintSprite(scene.state, i, {scene.system, scene.window});
        benchmark::ClobberMemory();
    }
}

// Copies each figure's square once from the desktop to the window, as a plain blit would.
void copySquares(benchmark::State& bench, std::int32_t side) {
    Scene scene(static_cast<std::int32_t>(bench.range(0)), 0);
    for (auto _ : bench) {
        for (std::int32_t i = 1; i <= scene.state.SpriteCount; ++i) {
            const Sprite& sprite = scene.state.Sprites[i];
            const auto x = static_cast<std::int32_t>(sprite.X);
            const auto y = static_cast<std::int32_t>(sprite.Y);
            scene.window.client().blockTransfer(x, y, side, side, scene.state.DesktopImage, x, y, RasterOp::SrcCopy);
        }
        benchmark::DoNotOptimize(scene.window.client().row(0));
        benchmark::ClobberMemory();
    }
}

// The Type-A square: the rounded diagonal of 64 x 64 (91) plus 4.
constexpr std::int32_t kTypeASide = 95;

void BM_TickTypeA(benchmark::State& bench) { tick(bench, 0); }
void BM_TickTypeB(benchmark::State& bench) { tick(bench, 1); }
void BM_DrawTypeA(benchmark::State& bench) { draw(bench, 0); }
void BM_DrawTypeB(benchmark::State& bench) { draw(bench, 1); }
void BM_CopySquaresTypeA(benchmark::State& bench) { copySquares(bench, kTypeASide); }
void BM_CopySquaresTypeB(benchmark::State& bench) { copySquares(bench, kFrameSide); }

// Repeated, so that the ratios can take each side's least disturbed run.
constexpr int kRepetitions = 9;
BENCHMARK(BM_TickTypeA)->Arg(5)->Arg(50)->Repetitions(kRepetitions);
BENCHMARK(BM_TickTypeB)->Arg(5)->Arg(50)->Repetitions(kRepetitions);
BENCHMARK(BM_DrawTypeA)->Arg(50)->Repetitions(kRepetitions);
BENCHMARK(BM_DrawTypeB)->Arg(50)->Repetitions(kRepetitions);
BENCHMARK(BM_CopySquaresTypeA)->Arg(5)->Arg(50)->Repetitions(kRepetitions);
BENCHMARK(BM_CopySquaresTypeB)->Arg(5)->Arg(50)->Repetitions(kRepetitions);

// All 50 figures moved once, in the motion's extended precision and in double.
template <void (*Move)(SaverState&, std::int32_t, EngineIo)>
void moveAll(benchmark::State& bench) {
    Scene scene(50, 0);
    for (auto _ : bench) {
        for (std::int32_t i = 1; i <= 50; ++i) Move(scene.state, i, {scene.system, scene.window});
        benchmark::DoNotOptimize(scene.state.Sprites[50].X);
    }
}
void BM_MoveSprite50(benchmark::State& bench) { moveAll<MoveSprite>(bench); }
void BM_MoveSprite50InDouble(benchmark::State& bench) { moveAll<MoveSpriteInDouble>(bench); }
BENCHMARK(BM_MoveSprite50)->Repetitions(kRepetitions);
BENCHMARK(BM_MoveSprite50InDouble)->Repetitions(kRepetitions);

MORRAVIX_BENCH_RATIO(typeA_50, "BM_TickTypeA/50", "BM_CopySquaresTypeA/50");
MORRAVIX_BENCH_RATIO(typeB_50, "BM_TickTypeB/50", "BM_CopySquaresTypeB/50");
MORRAVIX_BENCH_RATIO(draw_typeA_50, "BM_DrawTypeA/50", "BM_CopySquaresTypeA/50");
MORRAVIX_BENCH_RATIO(draw_typeB_50, "BM_DrawTypeB/50", "BM_CopySquaresTypeB/50");
// For information: what the exact precision costs over double.
MORRAVIX_BENCH_RATIO(move_extended_vs_double_50, "BM_MoveSprite50", "BM_MoveSprite50InDouble");

} // namespace
