// PNG frames from outside: any bytes give a bitmap or an Error, never a crash.
#include "runtime/Errors.h"
#include "runtime/ImageFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        morravix::decodePng({data, size});
    } catch (const morravix::Error&) {
    }
    return 0;
}
