// How often the displays under a window refresh, so that the loop wakes no more often.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>

namespace morravix::x11 {

// The shortest refresh period in microseconds of the outputs `window` covers, from their
// RandR modes; where the modes give no rate (a virtual server), two of the Present
// extension's frame notices on the window, which must be mapped; 0 when neither tells.
std::uint32_t displayRefreshPeriodUs(Display* display, Window window);

} // namespace morravix::x11
