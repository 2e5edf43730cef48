// A Wayland file that reaches into the X11 backend beside it: refused; what both share is not.
#include "platform/posix/SignalPipe.h"
#include "platform/qt/QtUi.h"
#include "platform/x11/X11System.h"
