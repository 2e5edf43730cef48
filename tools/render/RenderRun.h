// The run that morravix-render makes: the saver itself, creation included, on the headless
// backend over a given desktop image, one tick per idle call on a virtual clock.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/SaverState.h"
#include "runtime/Bitmap.h"
#include "tools/render/RenderOptions.h"

namespace morravix::render {

// What the run shows after one tick.
struct TickView {
    std::int64_t tick;        // 1 to the options' ticks
    std::uint32_t intervalMs; // the virtual clock's step from one tick to the next
    const SaverState& state;
    const Bitmap& window;     // what the window shows
};

struct RunOutcome {
    std::string error; // the message the saver showed in its error box; empty when none
    Bitmap window;     // what the window shows at the end
};

// Runs the saver as the options say (desktop, size, settings, script, ticks, seed) and calls
// afterTick after every tick. An unreadable desktop image raises its Error; a failure of
// the saver's own (a frame that is no bitmap) ends the run with the message it showed.
RunOutcome runSaver(const RenderOptions& options, const std::function<void(const TickView&)>& afterTick);

} // namespace morravix::render
