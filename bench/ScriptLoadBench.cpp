// Loading a full script (100 frames of 256 x 256, 24-bit, and 500 steps) against reading
// the same bytes from a warm cache: the loader's own work is what lies between the two.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchRatio.h"
#include "content/ScriptLoader.h"
#include "tests/support/BmpWriter.h"

namespace {

namespace fs = std::filesystem;

// Writes the script and its frames to a temporary folder when made and removes them when
// destroyed, so it must outlive every benchmark that reads its files.
class FullScript {
public:
    FullScript() {
        // A random folder name keeps runs started at the same time from writing into each other's
        // files.
        std::random_device random;
        folder_ = fs::temp_directory_path() / ("morravix-bench-script-" + std::to_string(random()));
        fs::create_directories(folder_);
        std::string text = "[PtnDef]\r\n";
        for (int frame = 0; frame < morravix::kMaxPatterns; ++frame) {
            morravix::testing::RgbImage image = morravix::testing::solidImage(256, 256, 0);
            for (std::int32_t y = 0; y < 256; ++y) {
                for (std::int32_t x = 0; x < 256; ++x) {
                    // The frame number shifts the pattern, so no two frames are alike: pixel (0,
                    // 0) is 0 in frame 0 and 31, or 0x1F3E5D, in frame 1.
                    image.set(x, y, static_cast<std::uint32_t>((x * 7 + y * 13 + frame * 31) & 0xFF) * 0x010203u);
                }
            }
            const std::string name = "frame" + std::to_string(frame) + ".bmp";
            morravix::testing::writeBmpFile((folder_ / name).string(), image);
            files_.push_back((folder_ / name).string());
            text += name + "\r\n";
        }
        text += "[/PtnDef]\r\n[ScriptDef]\r\n";
        for (int step = 0; step < morravix::kMaxScriptSteps; ++step) {
            // Frame numbers start at 0 and wrap, so each step names a listed frame: step 0 gives
            // "0-100", and with 100 frames step 100 gives "0-200" and step 499 "99-599".
            text += std::to_string(step % morravix::kMaxPatterns) + "-" + std::to_string(100 + step) + "\r\n";
        }
        text += "[/ScriptDef]\r\n";
        script_ = (folder_ / "full.mvs").string();
        // Binary mode writes the "\r\n" ends unchanged on every platform.
        std::FILE* file = std::fopen(script_.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
        files_.push_back(script_);
        // Summed after the script is closed, since buffered text would not yet show in its size.
        for (const std::string& path : files_) bytes_ += static_cast<std::int64_t>(fs::file_size(path));
    }
    // The error code form does not throw when the folder cannot be removed, as a destructor must
    // not.
    ~FullScript() {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    // A copy's destructor would remove the folder while the other object still names its files.
    FullScript(const FullScript&) = delete;
    FullScript& operator=(const FullScript&) = delete;

    const std::string& script() const { return script_; }
    const std::vector<std::string>& files() const { return files_; }
    std::int64_t bytes() const { return bytes_; }

private:
    fs::path folder_;
    std::string script_;
    std::vector<std::string> files_;
    std::int64_t bytes_ = 0;
};

// Shared by both benchmarks and written only at the first call, before either loop starts its
// timing; the folder goes at the program's normal exit.
const FullScript& fullScript() {
    static const FullScript script;
    return script;
}

void BM_ScriptLoad(benchmark::State& state) {
    const FullScript& full = fullScript();
    // One object takes every load, so its allocation is not timed and each load after the first
    // meets the data of the one before.
    const auto data = std::make_unique<morravix::ScriptData>();
    for (auto _ : state) {
        morravix::LoadScript(full.script(), *data);
        benchmark::DoNotOptimize(data->ImageList1.count());
    }
    // A load that stopped early would look fast. An errored run is left out of the recorded times,
    // so no ratio comes from it.
    if (data->PatternCount != morravix::kMaxPatterns || data->ScriptCount != morravix::kMaxScriptSteps) {
        state.SkipWithError("the script did not load in full");
    }
    state.SetBytesProcessed(state.iterations() * full.bytes());
}
BENCHMARK(BM_ScriptLoad)->Unit(benchmark::kMillisecond);

// The floor: every byte of the script and its frames read once into memory.
void BM_ScriptReadSameBytes(benchmark::State& state) {
    const FullScript& full = fullScript();
    // Kept across files and iterations: once it has grown to the largest file it needs no new
    // memory.
    std::vector<char> buffer;
    for (auto _ : state) {
        for (const std::string& path : full.files()) {
            std::FILE* file = std::fopen(path.c_str(), "rb");
            buffer.resize(static_cast<std::size_t>(fs::file_size(path)));
            const std::size_t read = std::fread(buffer.data(), 1, buffer.size(), file);
            std::fclose(file);
            benchmark::DoNotOptimize(read);
            benchmark::DoNotOptimize(buffer.data());
        }
    }
    state.SetBytesProcessed(state.iterations() * full.bytes());
}
BENCHMARK(BM_ScriptReadSameBytes)->Unit(benchmark::kMillisecond);

// Target: at most 3.
MORRAVIX_BENCH_RATIO(script_load, "BM_ScriptLoad", "BM_ScriptReadSameBytes");

// A 4 x 4 first frame, then 99 lines naming one 64 KB run-length bitmap that claims
// 8192 x 8192, all from memory: the strip budget decodes it once. Target: well under 3 s.
void BM_ScriptLoadClaimingHugeFrames(benchmark::State& state) {
    const std::vector<std::uint8_t> first = morravix::testing::bmpBytes(morravix::testing::solidImage(4, 4, 0x00FF00));
    const std::vector<std::uint8_t> huge = morravix::testing::uniformRleBmpBytes(8192, 8192, 0xFF0000);
    // Stands in for the disk: "first.bmp" gives the small frame, any other name the huge one. The
    // size is tested before the copy, so a file over the loader's limit leaves the output bytes
    // untouched.
    const morravix::FrameSource frames = [&](const std::string& line, std::uint64_t maxBytes, std::vector<std::uint8_t>& bytes) {
        const std::vector<std::uint8_t>& file = line == "first.bmp" ? first : huge;
        if (file.size() > maxBytes) return morravix::FrameFile::TooLarge;
        bytes = file;
        return morravix::FrameFile::Read;
    };
    std::string text = "[PtnDef]\r\nfirst.bmp\r\n";
    for (int line = 0; line < 99; ++line) text += "huge.bmp\r\n";
    // The single step shows frame 1, the first of the huge ones, for which the frame list must
    // hold at least two.
    text += "[/PtnDef]\r\n[ScriptDef]\r\n1-100\r\n";
    const auto data = std::make_unique<morravix::ScriptData>();
    for (auto _ : state) {
        morravix::LoadScript(text, frames, *data);
        benchmark::DoNotOptimize(data->ImageList1.count());
    }
    // Of the 100 lines just two may become frames, first.bmp and one huge.bmp; a higher count
    // would mean that the claimed size was decoded again.
    if (data->PatternCount != 2 || data->ScriptCount != 1) state.SkipWithError("the budget did not end the frames at 2");
}
BENCHMARK(BM_ScriptLoadClaimingHugeFrames)->Unit(benchmark::kMillisecond);

} // namespace
