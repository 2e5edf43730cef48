// What both Linux backends share may not lean on either of them.
#include "platform/posix/PosixSystem.h"
#include "platform/wayland/WaylandDisplay.h"
