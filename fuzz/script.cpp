// Script text from the fuzzer, loaded from memory with its frames from a fixed folder of
// small frames.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "content/ScriptLoader.h"
#include "runtime/Errors.h"

namespace {

const morravix::FrameSource frames = morravix::frameFilesIn(MORRAVIX_FUZZ_DATA "/script-frames/");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    morravix::ScriptData script;
    std::vector<morravix::ScriptNote> notes;
    try {
        morravix::LoadScript(text, frames, script, &notes);
    } catch (const morravix::Error&) {
        // A bad frame is an error with the user's message; anything else escapes and crashes.
    }
    if (script.PatternCount < 0 || script.PatternCount > morravix::kMaxPatterns) std::abort();
    if (script.ScriptCount < 0 || script.ScriptCount > morravix::kMaxScriptSteps) std::abort();
    for (std::int32_t i = 1; i <= script.ScriptCount; ++i) {
        const morravix::ScriptStep& step = script.Script[i];
        if (step.Pattern < 0 || step.Pattern >= script.PatternCount || step.Duration < 1) std::abort();
    }
    if (script.ImageList1.count() != script.PatternCount) std::abort();
    return 0;
}
