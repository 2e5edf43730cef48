// The trace of a run: a line per tick with every figure's exact place, direction and step,
// and a digest of it that is small enough to keep as a test's fixture.
#pragma once

#include <cstdint>
#include <string>

#include "engine/SaverState.h"
#include "tools/render/RenderRun.h"

namespace morravix::render {

// One tick as a JSON object on one line; every single is written as the shortest decimal
// that reads back to it, so two traces are equal exactly when the figures are.
std::string traceLine(std::int64_t tick, const SaverState& state);

// Folds a run into one line per block of ticks,
//   ticks 1-100 trace 0123456789abcdef picture 0123456789abcdef
// (64-bit FNV-1a of the block's trace lines, each with its line end, and of the window's
// pixels after the block's last tick, row by row, each pixel as 0x00RRGGBB in 4 bytes
// from the low one), and ends with the trace line of the run's last tick.
class TraceDigest {
public:
    // Blocks of blockTicks ticks; the last one ends at lastTick, however long it is.
    TraceDigest(std::int64_t blockTicks, std::int64_t lastTick) : blockTicks_(blockTicks), lastTick_(lastTick) {}

    void add(const TickView& view);
    const std::string& text() const { return text_; }

private:
    std::int64_t blockTicks_;
    std::int64_t lastTick_;
    std::int64_t blockStart_ = 1;
    std::uint64_t traceHash_ = 0;
    std::string text_;
};

} // namespace morravix::render
