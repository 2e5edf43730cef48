// What the window shows of the Type-A squares, so that a figure's next square need put only
// the pixels that differ from what it left there.
//
// A Type-A square is a disc of the snapshot at the pixels' own places, black around it, and
// the figure's frame in the middle. When a figure moves a pixel, most of its disc shows the
// same snapshot pixels as before: what changes is a thin crescent at the disc's edge on each
// side, and the frame's old and new places. The window then gets exactly what the whole
// square would have made of it, as long as the pixels around the square are known:
// - what the square stood on is the figure's own last square: no other figure's last square
//   meets the new one (theirs are the only other writes since);
// - every pixel of the new square outside the old one is black: the window was painted
//   black once, and no figure's step has ever been larger than its square's black margin on
//   that side, so every pixel a square moved off was one of its margin's (a later paint,
//   whole or in part, only makes more pixels black);
// - the old and the new square lie inside the snapshot, so their discs hold its pixels.
// When any of this is not known, the figure puts its whole square, as every figure does
// until the window has been painted once.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/SpotShape.h"
#include "engine/Sprite.h"
#include "runtime/Geometry.h"
#include "runtime/Table.h"

namespace morravix {

// How far the square's pixels that may be other than black keep from its edges.
struct SquareMargins {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

class ShownSquares {
public:
    // The window was painted black, all over or in part: the squares on it are not known.
    void paintedBlack();

    // The squares are made of `spot` with the frame's box `frame` in it (nullopt: no frame is
    // drawn) from now on. `spot` must stay as it is while it is used.
    void shape(const SpotShape& spot, std::optional<Rect> frame);
    // The rectangles of figure `index`'s new square `square` (window pixels) that may differ
    // from what the window shows there, in the square's own coordinates: row bands from top
    // to bottom, left to right within a band, none when nothing differs. nullptr when the
    // whole square must go. `snapshot` is the snapshot's box in window pixels. Valid until
    // the next call.
    const std::vector<Rect>* changedParts(std::int32_t index, const Rect& square, const Rect& snapshot);
    // Figure `index` has put `square`, whole or in parts.
    void put(std::int32_t index, const Rect& square);
    // True when the squares' black margins, of the current shape, are `pixels` wide or more
    // on every side: a square then covers what the one `pixels` steps before left.
    bool marginsCover(std::int32_t pixels) const;

private:
    struct Shown {
        bool known = false;  // square is the figure's last one; it may still show, in part
        bool usable = false; // and nothing painted over it since
        Rect square;
        SquareMargins margins;
    };
    struct StepParts {
        std::int32_t dx = 0, dy = 0;
        std::vector<Rect> parts;
    };
    // The parts that differ after a step of (dx, dy), for the current shape.
    void stepParts(std::int32_t dx, std::int32_t dy, std::vector<Rect>& parts) const;

    bool painted_ = false;  // the window was painted black at least once
    bool stepsSafe_ = true; // no square ever moved off a pixel that was not black
    FixedTable<Shown, kMaxSprites> shown_;
    const SpotShape* spot_ = nullptr;
    std::int32_t shapeOf_ = -1; // the spot's rounded diagonal
    std::optional<Rect> frame_;
    SquareMargins margins_;
    std::vector<StepParts> steps_; // worked out for the current shape
};

// The margins of a Type-A square: the disc's and the frame's distance from its edges.
SquareMargins spotMargins(const SpotShape& spot, std::optional<Rect> frame);

} // namespace morravix
