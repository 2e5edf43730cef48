// A portable file that reaches past the port contract: the layering check must refuse it.
#include "engine/Engine.h"
#include <X11/Xlib.h>
#include "platform/win32/Win32System.h"
