#include "engine/ShownSquares.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace morravix {

namespace {

// Runs of unchanged pixels this short between two changed ones are put all the same. The
// rows go in bands, each the union of its rows' runs, cut where that costs least: a
// rectangle of the X server's clip costs about as much as kRectanglePixels pixels.
constexpr std::int32_t kJoinGap = 16;
constexpr std::int64_t kRectanglePixels = 64;

struct Run {
    std::int32_t begin = 0, end = 0;
    bool empty() const { return end <= begin; }
};

// Runs, sorted and joined where they meet or nearly do.
class Runs {
public:
    void add(Run run, std::int32_t side) {
        run.begin = std::max(run.begin, 0);
        run.end = std::min(run.end, side);
        if (run.empty()) return;
        const auto at = std::lower_bound(runs_.begin(), runs_.end(), run.begin,
                                         [](const Run& kept, std::int32_t begin) { return kept.begin < begin; });
        runs_.insert(at, run);
        std::size_t joined = 0;
        for (std::size_t i = 0; i < runs_.size(); ++i) {
            if (joined > 0 && runs_[i].begin <= runs_[joined - 1].end + kJoinGap) {
                runs_[joined - 1].end = std::max(runs_[joined - 1].end, runs_[i].end);
            } else {
                runs_[joined++] = runs_[i];
            }
        }
        runs_.resize(joined);
    }
    void add(const Runs& other, std::int32_t side) {
        for (const Run& run : other.runs_) add(run, side);
    }
    const std::vector<Run>& runs() const { return runs_; }
    // What putting them over `rows` rows costs, in pixels.
    std::int64_t cost(std::int32_t rows) const {
        std::int64_t pixels = 0;
        for (const Run& run : runs_) pixels += run.end - run.begin;
        return pixels * rows + kRectanglePixels * static_cast<std::int64_t>(runs_.size());
    }

private:
    std::vector<Run> runs_;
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
    // A figure steps a pixel or none on each axis a tick, and a square goes after two ticks
    // at most: the 25 steps there are are worked out once.
    const std::int32_t dx = square.left - was.square.left;
    const std::int32_t dy = square.top - was.square.top;
    for (const StepParts& step : steps_) {
        if (step.dx == dx && step.dy == dy) return &step.parts;
    }
    constexpr std::size_t kKeptSteps = 25;
    if (steps_.size() == kKeptSteps) steps_.erase(steps_.begin());
    StepParts& step = steps_.emplace_back(StepParts{dx, dy, {}});
    stepParts(dx, dy, step.parts);
    return &step.parts;
}

void ShownSquares::stepParts(std::int32_t dx, std::int32_t dy, std::vector<Rect>& parts) const {
    // The old square in the new one's coordinates is shifted by (-dx, -dy).
    const SpotShape& spot = *spot_;
    const std::int32_t side = spot.square.width();
    std::vector<Runs> lines(static_cast<std::size_t>(side));
    for (std::int32_t row = 0; row < side; ++row) {
        Runs& line = lines[static_cast<std::size_t>(row)];
        // Where the disc's edge moved: the runs between the old and the new ends.
        const Run now = discRun(spot, row);
        Run before = discRun(spot, row + dy);
        if (!before.empty()) before = {before.begin - dx, before.end - dx};
        if (now.empty() || before.empty()) {
            line.add(now, side);
            line.add(before, side);
        } else {
            if (now.begin != before.begin) line.add({std::min(now.begin, before.begin), std::max(now.begin, before.begin)}, side);
            if (now.end != before.end) line.add({std::min(now.end, before.end), std::max(now.end, before.end)}, side);
        }
        // The frame's old and new boxes, whole.
        if (frame_) {
            if (row >= frame_->top && row < frame_->bottom) line.add({frame_->left, frame_->right}, side);
            if (row + dy >= frame_->top && row + dy < frame_->bottom) line.add({frame_->left - dx, frame_->right - dx}, side);
        }
    }
    // least[j]: the cheapest bands for rows 0 up to j; cut[j]: where its last band starts.
    std::vector<std::int64_t> least(static_cast<std::size_t>(side) + 1, 0);
    std::vector<std::int32_t> cut(static_cast<std::size_t>(side) + 1, 0);
    for (std::int32_t end = 1; end <= side; ++end) {
        Runs band;
        least[static_cast<std::size_t>(end)] = -1;
        for (std::int32_t top = end - 1; top >= 0; --top) {
            band.add(lines[static_cast<std::size_t>(top)], side);
            const std::int64_t total = least[static_cast<std::size_t>(top)] + band.cost(end - top);
            if (least[static_cast<std::size_t>(end)] < 0 || total < least[static_cast<std::size_t>(end)]) {
                least[static_cast<std::size_t>(end)] = total;
                cut[static_cast<std::size_t>(end)] = top;
            }
        }
    }
    std::vector<std::int32_t> cuts;
    for (std::int32_t end = side; end > 0; end = cut[static_cast<std::size_t>(end)]) cuts.push_back(end);
    std::int32_t top = 0;
    for (auto end = cuts.rbegin(); end != cuts.rend(); ++end) {
        Runs band;
        for (std::int32_t row = top; row < *end; ++row) band.add(lines[static_cast<std::size_t>(row)], side);
        for (const Run& run : band.runs()) parts.push_back({run.begin, top, run.end, *end});
        top = *end;
    }
}

bool ShownSquares::marginsCover(std::int32_t pixels) const {
    return spot_ != nullptr && std::min({margins_.left, margins_.top, margins_.right, margins_.bottom}) >= pixels;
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
