// The tick, the drawing of one figure, and the background.
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include "engine/Diagonal.h"
#include "engine/Engine.h"

namespace morravix {

namespace {

// How far ahead of the copy the snapshot's rows are fetched.
constexpr std::int32_t kRowsAhead = 16;

bool inside(const Bitmap& bitmap, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    return x >= 0 && y >= 0 && std::int64_t{x} + width <= bitmap.width() && std::int64_t{y} + height <= bitmap.height();
}

// B (width x height) := the area of the snapshot at (x, y), black where the snapshot ends.
void copyPatch(Bitmap& b, const Bitmap& desktop, std::int32_t x, std::int32_t y) {
    const std::int32_t width = b.width();
    const std::int32_t height = b.height();
    if (!inside(desktop, x, y, width, height)) {
        b.fillRect({0, 0, width, height}, kBlack);
        b.blockTransfer(0, 0, width, height, desktop, x, y, RasterOp::SrcCopy);
        return;
    }
    // Every pixel is copied over: the old contents need no clearing.
    for (std::int32_t row = 0; row < height; ++row) {
        const Pixel* from = desktop.row(y + row) + x;
        std::copy(from, from + width, b.row(row));
    }
}

// B := the spot's square AND the snapshot's square at (x, y). Where the snapshot covers
// the whole square, that is its disc rows copied between black: white keeps every screen
// pixel as it is (their top byte is 0). Elsewhere the platform's clipped SRCAND does it.
void combineSpot(Bitmap& b, const SpotShape& spot, const Bitmap& desktop, std::int32_t x, std::int32_t y) {
    const std::int32_t side = spot.square.width();
    if (!inside(desktop, x, y, side, side)) {
        b.draw(0, 0, spot.square);
        b.blockTransfer(0, 0, side, side, desktop, x, y, RasterOp::SrcAnd);
        return;
    }
    for (std::int32_t row = 0; row < side; ++row) {
        const SpotShape::RowSpan span = spot.rows[static_cast<std::size_t>(row)];
        Pixel* out = b.row(row);
        const Pixel* from = desktop.row(y + row) + x;
        if (row + kRowsAhead < side) {
            // Each snapshot row sits on its own page and is rarely still cached from the
            // last tick: asking for later rows now lets their misses overlap.
            const SpotShape::RowSpan later = spot.rows[static_cast<std::size_t>(row + kRowsAhead)];
            if (later.end > later.begin) {
                const Pixel* ahead = desktop.row(y + row + kRowsAhead) + x;
                __builtin_prefetch(ahead + later.begin);
                __builtin_prefetch(ahead + later.end - 1);
            }
        }
        std::fill(out, out + span.begin, kBlack);
        std::copy(from + span.begin, from + span.end, out + span.begin);
        std::fill(out + span.end, out + side, kBlack);
    }
}

// The columns of the disc's row `row` that lie within `part`: [begin, end).
struct Columns {
    std::int32_t begin, end;
};
Columns discWithin(const SpotShape& spot, std::int32_t row, const Rect& part) {
    const SpotShape::RowSpan span = spot.rows[static_cast<std::size_t>(row)];
    const std::int32_t begin = std::clamp(span.begin, part.left, part.right);
    return {begin, std::clamp(span.end, begin, part.right)};
}

// combineSpot's pixels within `parts` only; the square lies inside the snapshot.
void combineSpotParts(Bitmap& b, const SpotShape& spot, const Bitmap& desktop, std::int32_t x, std::int32_t y,
                      const std::vector<Rect>& parts) {
    // Every line the copy reads or writes is asked for first: after the wait between ticks
    // none of them is cached, and asked for together their misses overlap instead of
    // coming one row after the other.
    constexpr std::int32_t kLinePixels = 64 / sizeof(Pixel);
    for (const Rect& part : parts) {
        for (std::int32_t row = part.top; row < part.bottom; ++row) {
            const Columns disc = discWithin(spot, row, part);
            const Pixel* from = desktop.row(y + row) + x;
            for (std::int32_t at = disc.begin; at < disc.end; at += kLinePixels) __builtin_prefetch(from + at);
            if (disc.end > disc.begin) __builtin_prefetch(from + disc.end - 1);
            const Pixel* out = b.row(row);
            for (std::int32_t at = part.left; at < part.right; at += kLinePixels) __builtin_prefetch(out + at, 1);
            __builtin_prefetch(out + part.right - 1, 1);
        }
    }
    for (const Rect& part : parts) {
        for (std::int32_t row = part.top; row < part.bottom; ++row) {
            const Columns disc = discWithin(spot, row, part);
            Pixel* out = b.row(row);
            const Pixel* from = desktop.row(y + row) + x;
            std::fill(out + part.left, out + disc.begin, kBlack);
            std::copy(from + disc.begin, from + disc.end, out + disc.begin);
            std::fill(out + disc.end, out + part.right, kBlack);
        }
    }
}

} // namespace

void DrawSprite(SaverState& state, std::int32_t index, EngineIo io, bool paint) {
    const FrameDiagonal& diagonal = state.diagonal.of(state.script.ImageList1);
    if (!diagonal.fitsHeight(io.window.clientSize().height)) return;

    AdvanceStep(state, index, io);
    MoveSprite(state, index, io);
    if (paint) PaintSprite(state, index, io);
}

void PaintSprite(SaverState& state, std::int32_t index, EngineIo io) {
    const FrameDiagonal& diagonal = state.diagonal.of(state.script.ImageList1);
    const Sprite& sprite = state.Sprites[index];
    const std::int32_t x = roundToInt32(static_cast<Extended>(sprite.X));
    const std::int32_t y = roundToInt32(static_cast<Extended>(sprite.Y));
    const ScriptData& script = state.script;
    const ImageList& frames = script.ImageList1;
    Canvas& canvas = io.window.canvas();

    if (state.settings.DspMode == 0) {
        const std::int32_t side = diagonal.rounded + 4;
        state.spot.prepare(diagonal.rounded);
        const std::int32_t frameX = (side - frames.width()) / 2;
        const std::int32_t frameY = (side - frames.height()) / 2;
        std::optional<Rect> frame;
        if (script.ScriptCount > 0) frame = Rect{frameX, frameY, frameX + frames.width(), frameY + frames.height()};
        const Rect square{x, y, x + side, y + side};
        state.shown.shape(state.spot, frame);
        const std::vector<Rect>* parts =
            state.shown.changedParts(index, square, {0, 0, state.DesktopImage.width(), state.DesktopImage.height()});
        if (parts == nullptr || !parts->empty()) {
            Bitmap& b = canvas.squareTarget(side, side);
            if (parts == nullptr) {
                combineSpot(b, state.spot, state.DesktopImage, x, y);
            } else {
                combineSpotParts(b, state.spot, state.DesktopImage, x, y, *parts);
            }
            if (frame) frames.draw(b, script.Script[sprite.Step].Pattern, frameX, frameY);
            if (parts == nullptr) {
                canvas.presentSquare(x, y);
            } else {
                canvas.presentSquareParts(x, y, *parts);
            }
        }
        state.shown.put(index, square);
        return;
    }
    Bitmap& b = canvas.squareTarget(frames.width(), frames.height());
    copyPatch(b, state.DesktopImage, x, y);
    if (script.ScriptCount > 0) frames.draw(b, script.Script[sprite.Step].Pattern, 0, 0);
    canvas.presentSquare(x, y);
}

void AppIdle(SaverState& state, EngineIo io, IdleCall& call) {
    const std::uint32_t now = io.system.clockMs();
    // The 32-bit two's-complement difference, so a clock that jumped back ticks too.
    auto sinceLastTick = static_cast<std::int32_t>(now - state.LastTickTime);
    // The next tick is due when the difference first exceeds Speed going forward, that is
    // Speed + 1 - difference ms from now. The loop waits 1 ms at least: a Speed of 0 or below
    // (a hand-edited file) then ticks about once a millisecond instead of spinning a core.
    const auto untilDue = [&] {
        const std::int64_t due = std::int64_t{state.settings.Speed} + 1 - sinceLastTick;
        return static_cast<std::uint32_t>(std::max<std::int64_t>(due, 1));
    };
    if (std::llabs(std::int64_t{sinceLastTick}) > state.settings.Speed) {
        state.LastTickTime = now;
        sinceLastTick = 0;
        // When the next tick runs before anything shows, a Type-A tick may leave its squares
        // to it: each square then goes once with two ticks' steps, exact while its black
        // margin is as wide as those two steps (a pixel each at most), so never twice running.
        const bool nextRunsFirst =
            call.presentAfter && static_cast<std::int32_t>(*call.presentAfter - (now + untilDue())) >= 0;
        const bool paint =
            !(state.settings.DspMode == 0 && nextRunsFirst && !state.squaresLeft && state.shown.marginsCover(2));
        state.squaresLeft = !paint;
        for (std::int32_t i = 1; i <= state.SpriteCount; ++i) DrawSprite(state, i, io, paint);
        if (state.SpriteCount < state.settings.MorravixCnt) SpawnSprite(state, io);
    }
    call.done = false;
    call.wakeAfterMs = untilDue();
}

void FormPaint(SaverState& state, Canvas& canvas, Size clientSize) {
    if (state.settings.DspMode == 0) {
        canvas.fillRect({0, 0, clientSize.width, clientSize.height}, kBlack);
        state.shown.paintedBlack();
    } else {
        canvas.drawBitmap(0, 0, state.DesktopImage);
        // A screen that grew after the snapshot: black where it has nothing.
        const std::int32_t shotWidth = std::min(state.DesktopImage.width(), clientSize.width);
        const std::int32_t shotHeight = std::min(state.DesktopImage.height(), clientSize.height);
        if (shotWidth < clientSize.width) canvas.fillRect({shotWidth, 0, clientSize.width, clientSize.height}, kBlack);
        if (shotHeight < clientSize.height) canvas.fillRect({0, shotHeight, shotWidth, clientSize.height}, kBlack);
    }
}

} // namespace morravix
