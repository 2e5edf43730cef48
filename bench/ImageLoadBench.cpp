// Decoding a 256 x 256 frame against copying its bytes: what decoding costs beyond
// touching the memory once.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/BenchRatio.h"
#include "runtime/ImageFile.h"
#include "tests/support/BmpWriter.h"

namespace {

// Neighbouring pixels differ, so the frame is no flat colour. The masked sum is spread over the
// colour's three bytes by the factor: x = 1, y = 0 gives 7 and so 0x070E15.
morravix::testing::RgbImage patternedFrame() {
    morravix::testing::RgbImage image = morravix::testing::solidImage(256, 256, 0);
    for (std::int32_t y = 0; y < 256; ++y) {
        for (std::int32_t x = 0; x < 256; ++x) image.set(x, y, static_cast<std::uint32_t>((x * 7 + y * 13) & 0xFF) * 0x010203u);
    }
    return image;
}

// Built at the first call and kept, so the encoding stays outside the timed loops and the decoder
// and the copy work on the same bytes.
const std::vector<std::uint8_t>& frameBmp() {
    static const std::vector<std::uint8_t> bytes = morravix::testing::bmpBytes(patternedFrame());
    return bytes;
}

void BM_DecodeBmp24bit256(benchmark::State& state) {
    const std::vector<std::uint8_t>& bytes = frameBmp();
    for (auto _ : state) {
        // Made and destroyed in each iteration, so the bitmap's own memory handling counts as
        // decoding time.
        morravix::Bitmap bitmap = morravix::decodeBmp(bytes);
        benchmark::DoNotOptimize(bitmap.pixels().data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_DecodeBmp24bit256);

void BM_CopyBmp24bit256Bytes(benchmark::State& state) {
    const std::vector<std::uint8_t>& bytes = frameBmp();
    // Allocated and zeroed before the loop: the baseline pays for the copy alone.
    std::vector<std::uint8_t> copy(bytes.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.data());
        // Makes the compiler take the copied bytes as read; without it the memcpy could be
        // dropped.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_CopyBmp24bit256Bytes);
// Both names must equal the registered ones, or the ratio is silently not printed.
MORRAVIX_BENCH_RATIO(decode_bmp_256_vs_memcpy, "BM_DecodeBmp24bit256", "BM_CopyBmp24bit256Bytes");

void BM_DecodePng256(benchmark::State& state) {
    morravix::Bitmap frame = morravix::decodeBmp(frameBmp());
    const std::vector<std::uint8_t> bytes = morravix::encodePng(frame);
    for (auto _ : state) {
        morravix::Bitmap bitmap = morravix::decodePng(bytes);
        benchmark::DoNotOptimize(bitmap.pixels().data());
    }
}
BENCHMARK(BM_DecodePng256);

} // namespace
