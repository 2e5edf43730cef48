// GIF sources from outside: any bytes give frames or an ImportError, never a crash, and
// never more work than the import's bounds allow.
#include "tools/import/FrameCollector.h"
#include "tools/import/ImportTexts.h"
#include "tools/import/Sources.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    morravix::FrameCollector frames(morravix::ImportOptions{});
    try {
        morravix::readGif({data, size}, "fuzz.gif", frames);
    } catch (const morravix::ImportError&) {
    }
    return 0;
}
