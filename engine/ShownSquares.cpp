#include "engine/ShownSquares.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace morravix {

namespace {

// Runs of unchanged pixels this short between two changed ones are put all the same, and
// the rows go in bands of this many, each the union of its rows' runs: a few more pixels
// cost the X server less than more rectangles in its clip.
constexpr std::int32_t kJoinGap = 16;
constexpr std::int32_t kBandRows = 8;

struct Run {
    std::int32_t begin = 0, end = 0;
    bool empty() const { return end <= begin; }
};

// The runs of a band of rows, sorted, joined where they meet or nearly do.
class BandRuns {
public:
    void add(Run run, std::int32_t side) {
        run.begin = std::max(run.begin, 0);
        run.end = std::min(run.end, side);
        if (!run.empty()) runs_[count_++] = run;
    }
    void join() {
        // Eight at most: sorted by insertion.
        for (std::size_t i = 1; i < count_; ++i) {
            for (std::size_t j = i; j > 0 && runs_[j].begin < runs_[j - 1].begin; --j) std::swap(runs_[j], runs_[j - 1]);
        }
        std::size_t joined = 0;
        for (std::size_t i = 0; i < count_; ++i) {
            if (joined > 0 && runs_[i].begin <= runs_[joined - 1].end + kJoinGap) {
                runs_[joined - 1].end = std::max(runs_[joined - 1].end, runs_[i].end);
            } else {
                runs_[joined++] = runs_[i];
            }
        }
        count_ = joined;
    }
    std::size_t count() const { return count_; }
    const Run& operator[](std::size_t i) const { return runs_[i]; }
    void clear() { count_ = 0; }

private:
    // Joined, the band has four at most (the disc's change on either side, the frame's two
    // boxes); a row adds four more.
    std::array<Run, 8> runs_{};
    std::size_t count_ = 0;
};

Run discRun(const SpotShape& spot, std::int32_t row) {
    if (row < 0 || row >= static_cast<std::int32_t>(spot.rows.size())) return {};
    const SpotShape::RowSpan span = spot.rows[static_cast<std::size_t>(row)];
    return {span.begin, span.end};
}

} // namespace

SquareMargins spotMargins(const SpotShape& spot, std::optional<Rect> frame) {
    const std::int32_t side = spot.square.width();
    Rect ink{side, side, 0, 0};
    const auto take = [&ink](const Rect& box) {
        if (box.width() <= 0 || box.height() <= 0) return;
        ink = ink.around(box);
    };
    for (std::int32_t row = 0; row < side; ++row) {
        const Run run = discRun(spot, row);
        if (!run.empty()) take({run.begin, row, run.end, row + 1});
    }
    if (frame) take(*frame);
    if (ink.right <= ink.left) return {side, side, side, side}; // all black
    return {std::max(ink.left, 0), std::max(ink.top, 0), std::max(side - ink.right, 0), std::max(side - ink.bottom, 0)};
}

void ShownSquares::paintedBlack() {
    painted_ = true;
    for (std::int32_t index = 1; index <= kMaxSprites; ++index) shown_[index].usable = false;
}

void ShownSquares::shape(const SpotShape& spot, std::optional<Rect> frame) {
    spot_ = &spot; // a copied state brings a pointer to its original's
    if (spot.d == shapeOf_ && frame == frame_) return;
    shapeOf_ = spot.d;
    frame_ = frame;
    margins_ = spotMargins(spot, frame);
    steps_.clear();
}

const std::vector<Rect>* ShownSquares::changedParts(std::int32_t index, const Rect& square, const Rect& snapshot) {
    const Shown& was = shown_[index];
    const std::int32_t side = spot_->square.width();
    if (!painted_ || !stepsSafe_ || !was.usable || square.width() != side || square.height() != side ||
        was.square.width() != side || was.square.height() != side || !square.inside(snapshot) ||
        !was.square.inside(snapshot)) {
        return nullptr;
    }
    for (std::int32_t other = 1; other <= kMaxSprites; ++other) {
        if (other != index && shown_[other].known && shown_[other].square.meets(square)) return nullptr;
    }
    // A figure steps a pixel or none on each axis: the few steps there are are worked out once.
    const std::int32_t dx = square.left - was.square.left;
    const std::int32_t dy = square.top - was.square.top;
    for (const StepParts& step : steps_) {
        if (step.dx == dx && step.dy == dy) return &step.parts;
    }
    constexpr std::size_t kKeptSteps = 9;
    if (steps_.size() == kKeptSteps) steps_.erase(steps_.begin());
    StepParts& step = steps_.emplace_back(StepParts{dx, dy, {}});
    stepParts(dx, dy, step.parts);
    return &step.parts;
}

void ShownSquares::stepParts(std::int32_t dx, std::int32_t dy, std::vector<Rect>& parts) const {
    // The old square in the new one's coordinates is shifted by (-dx, -dy).
    const SpotShape& spot = *spot_;
    const std::int32_t side = spot.square.width();
    BandRuns runs;
    std::int32_t bandTop = 0;
    for (std::int32_t row = 0; row < side; ++row) {
        // Where the disc's edge moved: the runs between the old and the new ends.
        const Run now = discRun(spot, row);
        Run before = discRun(spot, row + dy);
        if (!before.empty()) before = {before.begin - dx, before.end - dx};
        if (now.empty() || before.empty()) {
            runs.add(now, side);
            runs.add(before, side);
        } else {
            if (now.begin != before.begin) runs.add({std::min(now.begin, before.begin), std::max(now.begin, before.begin)}, side);
            if (now.end != before.end) runs.add({std::min(now.end, before.end), std::max(now.end, before.end)}, side);
        }
        // The frame's old and new boxes, whole.
        if (frame_) {
            if (row >= frame_->top && row < frame_->bottom) runs.add({frame_->left, frame_->right}, side);
            if (row + dy >= frame_->top && row + dy < frame_->bottom) runs.add({frame_->left - dx, frame_->right - dx}, side);
        }
        runs.join();
        if (row + 1 - bandTop < kBandRows && row + 1 < side) continue;
        for (std::size_t i = 0; i < runs.count(); ++i) parts.push_back({runs[i].begin, bandTop, runs[i].end, row + 1});
        runs.clear();
        bandTop = row + 1;
    }
}

void ShownSquares::put(std::int32_t index, const Rect& square) {
    Shown& shown = shown_[index];
    if (shown.known) {
        // The old square's pixels that may be other than black must all lie in the new one.
        const Rect ink{shown.square.left + shown.margins.left, shown.square.top + shown.margins.top,
                       shown.square.right - shown.margins.right, shown.square.bottom - shown.margins.bottom};
        if (ink.width() > 0 && ink.height() > 0 && !ink.inside(square)) stepsSafe_ = false;
    }
    shown = {true, true, square, margins_};
}

} // namespace morravix
