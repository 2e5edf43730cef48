// Steering and moving one figure. Every value is stored as a single; each right-hand side
// is worked out in extended precision from operands converted first, so the figures take
// the same paths on every platform.
#include <cmath>

#include "engine/Diagonal.h"
#include "engine/Engine.h"

namespace morravix {

namespace {

// The steps below, worked out in Real: Extended for the figures, double only to measure
// what the extended precision costs.
template <typename Real>
struct Motion {
    static Real ext(Single value) { return static_cast<Real>(value); }
    static Real ext(std::int32_t value) { return static_cast<Real>(value); }
    static Single single(Real value) { return static_cast<Single>(value); }

    // The push of an edge at gap g: 5 / (g * g + 1).
    static Real edgePush(Single gap) { return ext(5.0f) / (ext(gap) * ext(gap) + ext(1.0f)); }

    // The gap between two boxes of side d along one axis, signed towards the other figure
    // and at least 1 in size.
    static Single boxGap(Single difference, Single d) {
        if (difference > 0.0f) return MaxSingle(1.0f, single(ext(difference) - ext(d)));
        return MinSingle(-1.0f, single(ext(difference) + ext(d)));
    }

    static void move(SaverState& state, std::int32_t index, Size client) {
        Sprite& sprite = state.Sprites[index];
        // The rounded diagonal of W and H taken as singles, which hold the strip's sides exactly.
        const Single d = single(ext(state.diagonal.of(state.script.ImageList1).rounded));

        const Single x = sprite.X;
        const Single y = sprite.Y;
        Single fx = sprite.DX;
        Single fy = sprite.DY;

        fx = single(edgePush(x) + ext(fx));
        const Single rx = single((ext(client.width) - ext(d)) - ext(x));
        fx = single(ext(fx) - edgePush(rx));

        fy = single(edgePush(y) + ext(fy));
        const Single ry = single((ext(client.height) - ext(d)) - ext(y));
        fy = single(ext(fy) - edgePush(ry));

        for (std::int32_t j = 1; j <= state.SpriteCount; ++j) {
            if (j == index) continue;
            const Sprite& other = state.Sprites[j];
            const Single gx = boxGap(single(ext(other.X) - ext(x)), d);
            const Single gy = boxGap(single(ext(other.Y) - ext(y)), d);
            const Single r = single(std::sqrt(ext(gx) * ext(gx) + ext(gy) * ext(gy)) + ext(1.0f));
            const Single k = single(ext(-50.0f) / (ext(r) * ext(r)));
            fx = single(ext(k) * ext(gx) / ext(r) + ext(fx));
            fy = single(ext(k) * ext(gy) / ext(r) + ext(fy));
        }

        const Single length = single(std::sqrt(ext(fx) * ext(fx) + ext(fy) * ext(fy)));
        if (length != 0.0f) {
            fx = single(ext(fx) / ext(length));
            fy = single(ext(fy) / ext(length));
        } else {
            // No way out stands out: a short step in a random direction.
            fx = single(state.random.nextReal() - ext(0.5f));
            fy = single(state.random.nextReal() - ext(0.5f));
        }

        const Single nx = single(ext(x) + ext(fx));
        const Single ny = single(ext(y) + ext(fy));
        sprite.DX = fx;
        sprite.DY = fy;
        if (takes(nx, x, ext(client.width) - ext(d))) sprite.X = nx;
        if (takes(ny, y, ext(client.height) - ext(d))) sprite.Y = ny;
    }

    // Whether the figure at `from` goes to `to` on an axis with `room` places: a place in
    // [0, room), or, for a figure that the window shrank past (the screen changed), a step
    // back towards it. Figures start inside, so only a shrink puts one outside.
    static bool takes(Single to, Single from, Real room) {
        if (to < 0.0f) return false;
        return ext(to) < room || (ext(from) >= room && to < from);
    }
};

} // namespace

Single MaxSingle(Single a, Single b) { return b >= a ? b : a; }

Single MinSingle(Single a, Single b) { return b > a ? a : b; }

void MoveSprite(SaverState& state, std::int32_t index, EngineIo io) {
    Motion<Extended>::move(state, index, io.window.clientSize());
}

void MoveSpriteInDouble(SaverState& state, std::int32_t index, EngineIo io) {
    Motion<double>::move(state, index, io.window.clientSize());
}

} // namespace morravix
