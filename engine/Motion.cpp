#include "engine/Engine.h"

namespace morravix {

Single MaxSingle(Single a, Single b) { return b >= a ? b : a; }

Single MinSingle(Single a, Single b) { return b > a ? a : b; }

} // namespace morravix
