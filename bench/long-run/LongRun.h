// A saver scene on the virtual clock for runs of millions of ticks: a 1920 x 1080 window,
// frames of 64 x 64, up to 50 figures, and after every tick a check of what must hold
// however long the saver runs. The long-run program and its short test share it.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "engine/Engine.h"
#include "platform/headless/HeadlessSaverForm.h"
#include "platform/headless/HeadlessSystem.h"

namespace morravix::longrun {

inline constexpr std::int32_t kScreenWidth = 1920;
inline constexpr std::int32_t kScreenHeight = 1080;
inline constexpr std::int32_t kFrameSide = 64;
inline constexpr std::int32_t kFigures = 50;
inline constexpr std::int32_t kSpeed = 10;
// Frame durations of the script, ms: shorter and longer than a tick, and one of 1.
inline constexpr std::int32_t kDurations[] = {80, 1, 250, 30, 11};

struct Settings {
    std::uint32_t startClock = 0;
    // Clock advance per idle call; more than kSpeed, so every call ticks.
    std::uint32_t stepMs = kSpeed + 1;
    std::int32_t dspMode = 0;
};

class Window final : public SaverForm {
public:
    Window() : client_(kScreenWidth, kScreenHeight) {}
    NativeHandle handle() const override { return 1; }
    Size clientSize() const override { return {client_.width(), client_.height()}; }
    Canvas& canvas() override { return canvas_; }
    void setBounds(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {}
    void close() override {}

private:
    Bitmap client_;
    headless::HeadlessCanvas canvas_{client_};
};

class Scene {
public:
    explicit Scene(const Settings& settings) : stepMs_(settings.stepMs) {
        system_.setClock(settings.startClock);
        state_.settings.DspMode = settings.dspMode;
        state_.settings.Speed = kSpeed;
        state_.settings.MorravixCnt = kFigures;
        state_.DesktopImage = Bitmap(kScreenWidth, kScreenHeight);
        for (std::int32_t y = 0; y < kScreenHeight; ++y) {
            Pixel* row = state_.DesktopImage.row(y);
            for (std::int32_t x = 0; x < kScreenWidth; ++x) row[x] = static_cast<Pixel>((x * 2654435761u) ^ (y * 40503u)) & 0xFFFFFF;
        }
        constexpr Pixel key = 0xFF00FF;
        ImageList& frames = state_.script.ImageList1;
        frames.reset(kFrameSide, kFrameSide);
        constexpr std::int32_t patterns = 3;
        for (std::int32_t f = 0; f < patterns; ++f) {
            Bitmap frame(kFrameSide, kFrameSide, key);
            frame.ellipse({4 + f, 4, 60 - f, 60}, 0x000000, 0x204080 + static_cast<Pixel>(f) * 0x101010);
            frames.addMasked(frame, key);
        }
        state_.script.PatternCount = patterns;
        std::int32_t steps = 0;
        for (std::int32_t duration : kDurations) {
            state_.script.Script[steps + 1] = {steps % patterns, duration};
            ++steps;
        }
        state_.script.ScriptCount = steps;
        // As the saver window does: the first figure from the unseeded generator, then the
        // generator seeded from the clock.
        SpawnSprite(state_, io());
        state_.random.seed(settings.startClock);
        state_.LastTickTime = settings.startClock;
    }

    // Advances the clock and runs one idle call; gives what broke, or an empty text.
    std::string tick() {
        system_.advanceClock(stepMs_);
        IdleCall call;
        AppIdle(state_, io(), call);
        ++ticks_;
        return check();
    }

    const SaverState& state() const { return state_; }
    std::uint32_t clock() const { return system_.clock(); }
    std::int64_t ticks() const { return ticks_; }

private:
    EngineIo io() { return {system_, window_}; }

    std::string check() const {
        const std::uint32_t now = system_.clock();
        // Built only for a fault: a passing tick allocates nothing.
        const auto at = [&] { return " at tick " + std::to_string(ticks_) + ", clock " + std::to_string(now); };
        if (state_.LastTickTime != now) return "the idle call did not tick" + at();
        if (state_.SpriteCount < 1 || state_.SpriteCount > kFigures) {
            return "figure count " + std::to_string(state_.SpriteCount) + at();
        }
        const auto d = static_cast<Extended>(state_.diagonal.rounded);
        const Extended roomX = Extended{kScreenWidth} - d;
        const Extended roomY = Extended{kScreenHeight} - d;
        for (std::int32_t i = 1; i <= state_.SpriteCount; ++i) {
            const Sprite& sprite = state_.Sprites[i];
            const auto which = [&] { return "figure " + std::to_string(i) + at(); };
            if (!std::isfinite(sprite.X) || !std::isfinite(sprite.Y) || !std::isfinite(sprite.DX) ||
                !std::isfinite(sprite.DY)) {
                return "a value that is not finite: " + which();
            }
            if (sprite.X < 0.0f || Extended{sprite.X} >= roomX || sprite.Y < 0.0f || Extended{sprite.Y} >= roomY) {
                return "position (" + std::to_string(sprite.X) + ", " + std::to_string(sprite.Y) +
                       ") outside the room: " + which();
            }
            if (sprite.Step < 1 || sprite.Step > state_.script.ScriptCount) {
                return "Step " + std::to_string(sprite.Step) + ": " + which();
            }
            // A step is left at the first tick after its duration, wrap or no wrap.
            const auto age = static_cast<std::int32_t>(now - sprite.LastTick);
            if (age < 0 || age > state_.script.Script[sprite.Step].Duration) {
                return "a step held " + std::to_string(age) + " ms: " + which();
            }
        }
        return {};
    }

    headless::HeadlessSystem system_;
    Window window_;
    SaverState state_;
    std::uint32_t stepMs_;
    std::int64_t ticks_ = 0;
};

} // namespace morravix::longrun
