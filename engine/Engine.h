// The animation's operations on one saver window's state.
#pragma once

#include <cstdint>

#include "engine/SaverState.h"
#include "platform/Application.h"
#include "platform/System.h"

namespace morravix {

// What the engine needs of the window and the system: the clock, the client size (asked
// afresh at each use) and the canvas.
struct EngineIo {
    System& system;
    SaverForm& window;
};

// Tries once to add a figure at a random free place.
void SpawnSprite(SaverState& state, EngineIo io);
// Moves figure `index`'s Step on when its duration is over; true when it advanced.
bool AdvanceStep(SaverState& state, std::int32_t index, EngineIo io);
// Steers figure `index` away from the edges and the others, and moves it one pixel.
void MoveSprite(SaverState& state, std::int32_t index, EngineIo io);
// MoveSprite's steps worked out in double instead of extended precision: not the figures'
// motion (their paths differ), only the benchmark's measure of what the precision costs.
void MoveSpriteInDouble(SaverState& state, std::int32_t index, EngineIo io);
Single MaxSingle(Single a, Single b);
Single MinSingle(Single a, Single b);
// Steps, moves and draws figure `index` onto the window; without paint, only the first two.
void DrawSprite(SaverState& state, std::int32_t index, EngineIo io, bool paint = true);
// The drawing part of DrawSprite: figure `index`'s square, built where it stands now in a
// square the canvas hands out, then put on the window; in Type-A only the parts of it that
// differ from what the window shows, when that is known (see ShownSquares).
void PaintSprite(SaverState& state, std::int32_t index, EngineIo io);
// The tick: runs when more than Speed ms have passed since the last one. Sets
// call.done = false, and call.wakeAfterMs to the time until the next tick is due, 1 ms at
// least. In Type-A a tick whose next one call.presentAfter says runs before the window
// shows leaves its squares to that one, one tick at a time.
void AppIdle(SaverState& state, EngineIo io, IdleCall& call);
// The window's background: black (Type-A) or the snapshot (Type-B), black beyond it where the
// window grew with the screen after it was taken.
void FormPaint(SaverState& state, Canvas& canvas, Size clientSize);

} // namespace morravix
