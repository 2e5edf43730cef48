// The desktop before the saver shows: every output by wlr-screencopy, composed in the
// outputs' layout; where the compositor has no screencopy, the desktop portal's screenshot;
// else black. Leaves out the cursor (never captured) and outputs that do not answer.
#pragma once

#include "runtime/Bitmap.h"
#include "platform/wayland/WaylandDisplay.h"

namespace morravix::wayland {

// layoutBounds() large; pixel (0, 0) is the layout's top-left corner.
Bitmap takeSnapshot(WaylandDisplay& display);

// The outputs' captures placed at their logical rectangles less `origin` (scaled to those
// rectangles where a capture has another size) into a bitmap of `size`, black elsewhere.
struct OutputImage {
    Rect logical;
    Bitmap pixels;
};
Bitmap composeLayout(Size size, std::int32_t originX, std::int32_t originY, const std::vector<OutputImage>& images);

} // namespace morravix::wayland
