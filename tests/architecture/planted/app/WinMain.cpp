// An entry picks its backend.
#include <windows.h>
#include "platform/win32/Win32System.h"
