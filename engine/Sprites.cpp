// Adding figures and stepping them through the script.
#include <algorithm>
#include <cmath>

#include "engine/Diagonal.h"
#include "engine/Engine.h"

namespace morravix {

namespace {

// 2 pi in extended precision.
constexpr Extended kTwoPi = 6.283185307179586476925286766559005768L;
// The nearest-figure search starts here and accepts only a figure nearer than this.
constexpr std::int64_t kNoFigureNear = 999999;

std::int64_t squaredRoundedGap(std::int32_t candidate, Single position) {
    const std::int64_t gap = roundToInt32(static_cast<Extended>(candidate) - static_cast<Extended>(position));
    return gap * gap;
}

} // namespace

const FrameDiagonal& FrameDiagonal::of(const ImageList& frames) {
    if (frames.width() == width && frames.height() == height) return *this;
    width = frames.width();
    height = frames.height();
    squared = std::int64_t{width} * width + std::int64_t{height} * height;
    root = std::sqrt(static_cast<Extended>(squared));
    rounded = roundToInt32(root);
    return *this;
}

void SpawnSprite(SaverState& state, EngineIo io) {
    // The table has room for kMaxSprites, whatever the settings file asks for.
    if (state.SpriteCount >= std::min(state.settings.MorravixCnt, kMaxSprites)) return;
    const FrameDiagonal& diagonal = state.diagonal.of(state.script.ImageList1);
    const Size client = io.window.clientSize();
    if (static_cast<Extended>(client.height) < diagonal.root) return;
    const std::int32_t d = diagonal.rounded;
    // A window narrower than a box has no place for one.
    if (client.width < d) return;

    const std::int32_t cx = state.random.nextInt(client.width - d);
    const std::int32_t cy = state.random.nextInt(client.height - d);

    if (state.SpriteCount > 0) {
        std::int64_t nearest = kNoFigureNear;
        for (std::int32_t j = 1; j <= state.SpriteCount; ++j) {
            const Sprite& other = state.Sprites[j];
            const std::int64_t e = squaredRoundedGap(cx, other.X) + squaredRoundedGap(cy, other.Y);
            if (e < nearest) nearest = e;
        }
        if (nearest == kNoFigureNear || nearest <= diagonal.squared) return;
    }

    state.SpriteCount += 1;
    Sprite& added = state.Sprites[state.SpriteCount];
    added.X = toSingle(static_cast<Extended>(cx));
    added.Y = toSingle(static_cast<Extended>(cy));
    const Single angle = toSingle(state.random.nextReal() * kTwoPi);
    added.DX = toSingle(std::cos(static_cast<Extended>(angle)));
    added.DY = toSingle(std::sin(static_cast<Extended>(angle)));
    added.Step = state.script.ScriptCount > 0 ? state.random.nextInt(state.script.ScriptCount) + 1 : 1;
    added.LastTick = io.system.clockMs();
}

bool AdvanceStep(SaverState& state, std::int32_t index, EngineIo io) {
    const std::uint32_t now = io.system.clockMs();
    const ScriptData& script = state.script;
    if (script.ScriptCount <= 0) return false;
    Sprite& sprite = state.Sprites[index];
    // The clock is compared as signed 32-bit values, so its wrap at 2^32 still measures
    // right, and passing 2^31 advances a running step once.
    const auto signedNow = static_cast<std::int32_t>(now);
    const auto signedLast = static_cast<std::int32_t>(sprite.LastTick);
    if (signedNow >= signedLast) {
        const auto elapsed = static_cast<std::int32_t>(now - sprite.LastTick);
        if (elapsed <= script.Script[sprite.Step].Duration) return false;
    }
    sprite.LastTick = now;
    sprite.Step += 1;
    if (sprite.Step > script.ScriptCount) sprite.Step = 1;
    return true;
}

} // namespace morravix
