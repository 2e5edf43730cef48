// The runtime's own headers are fine.
#include "runtime/Bitmap.h"
