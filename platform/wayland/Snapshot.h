// The desktop before the saver shows: every output by wlr-screencopy, composed in the
// outputs' layout; where the compositor has no screencopy, every output by KWin's own
// screenshot, else the desktop portal's screenshot; else black, said on stderr. Leaves out
// the cursor (never asked for) and outputs that do not answer.
#pragma once

#include "runtime/Bitmap.h"
#include "platform/wayland/WaylandDisplay.h"

namespace morravix::wayland {

// As large as the canvas of canvasLayout(); each output's capture at its place there.
Bitmap takeSnapshot(WaylandDisplay& display);

// The captures placed at their rectangles of a bitmap of `size` (1:1 where a capture has
// its rectangle's size, stretched to it elsewhere), black elsewhere.
struct OutputImage {
    Rect place;
    Bitmap pixels;
};
Bitmap composeLayout(Size size, const std::vector<OutputImage>& images);

} // namespace morravix::wayland
