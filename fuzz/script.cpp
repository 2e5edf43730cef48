// Script text from the fuzzer, loaded beside a fixed folder of small frames.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "content/Script.h"
#include "runtime/Errors.h"

namespace {

std::filesystem::path folder;
std::string scriptPath;

void removeFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A private copy of the frames, so parallel runs never share the script file.
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "morravix-fuzz-script-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    folder = pattern;
    std::atexit(removeFolder);
    fs::copy(MORRAVIX_FUZZ_DATA "/script-frames", folder, fs::copy_options::recursive);
    scriptPath = (folder / "fuzz.mvs").string();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(scriptPath.c_str(), "wb");
    if (file == nullptr) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
    std::fclose(file);

    morravix::ScriptData script;
    std::vector<morravix::ScriptNote> notes;
    try {
        morravix::LoadScript(scriptPath, script, &notes);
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
