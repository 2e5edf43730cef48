// Steering and moving one figure. Every value is stored as a single; each right-hand side
// is worked out in extended precision from operands converted first, so the figures take
// the same paths on every platform.
#include <cmath>

#include "engine/Diagonal.h"
#include "engine/Engine.h"

namespace morravix {

namespace {

Extended ext(Single value) { return static_cast<Extended>(value); }
Extended ext(std::int32_t value) { return static_cast<Extended>(value); }

// The push of an edge at gap g: 5 / (g * g + 1).
Extended edgePush(Single gap) { return ext(5.0f) / (ext(gap) * ext(gap) + ext(1.0f)); }

// The gap between two boxes of side d along one axis, signed towards the other figure and
// at least 1 in size.
Single boxGap(Single difference, Single d) {
    if (difference > 0.0f) return MaxSingle(1.0f, toSingle(ext(difference) - ext(d)));
    return MinSingle(-1.0f, toSingle(ext(difference) + ext(d)));
}

} // namespace

Single MaxSingle(Single a, Single b) { return b >= a ? b : a; }

Single MinSingle(Single a, Single b) { return b > a ? a : b; }

void MoveSprite(SaverState& state, std::int32_t index, EngineIo io) {
    Sprite& sprite = state.Sprites[index];
    const Size client = io.window.clientSize();
    // The rounded diagonal of W and H taken as singles, which hold the strip's sides exactly.
    const Single d = toSingle(ext(state.diagonal.of(state.script.ImageList1).rounded));

    const Single x = sprite.X;
    const Single y = sprite.Y;
    Single fx = sprite.DX;
    Single fy = sprite.DY;

    fx = toSingle(edgePush(x) + ext(fx));
    const Single rx = toSingle((ext(client.width) - ext(d)) - ext(x));
    fx = toSingle(ext(fx) - edgePush(rx));

    fy = toSingle(edgePush(y) + ext(fy));
    const Single ry = toSingle((ext(client.height) - ext(d)) - ext(y));
    fy = toSingle(ext(fy) - edgePush(ry));

    for (std::int32_t j = 1; j <= state.SpriteCount; ++j) {
        if (j == index) continue;
        const Sprite& other = state.Sprites[j];
        const Single gx = boxGap(toSingle(ext(other.X) - ext(x)), d);
        const Single gy = boxGap(toSingle(ext(other.Y) - ext(y)), d);
        const Single r = toSingle(std::sqrt(ext(gx) * ext(gx) + ext(gy) * ext(gy)) + ext(1.0f));
        const Single k = toSingle(ext(-50.0f) / (ext(r) * ext(r)));
        fx = toSingle(ext(k) * ext(gx) / ext(r) + ext(fx));
        fy = toSingle(ext(k) * ext(gy) / ext(r) + ext(fy));
    }

    const Single length = toSingle(std::sqrt(ext(fx) * ext(fx) + ext(fy) * ext(fy)));
    if (length != 0.0f) {
        fx = toSingle(ext(fx) / ext(length));
        fy = toSingle(ext(fy) / ext(length));
    } else {
        // No way out stands out: a short step in a random direction.
        fx = toSingle(state.random.nextReal() - ext(0.5f));
        fy = toSingle(state.random.nextReal() - ext(0.5f));
    }

    const Single nx = toSingle(ext(x) + ext(fx));
    const Single ny = toSingle(ext(y) + ext(fy));
    sprite.DX = fx;
    sprite.DY = fy;
    if (nx >= 0.0f && ext(nx) < ext(client.width) - ext(d)) sprite.X = nx;
    if (ny >= 0.0f && ext(ny) < ext(client.height) - ext(d)) sprite.Y = ny;
}

} // namespace morravix
