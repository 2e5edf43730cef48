// morravix-long-run: millions of ticks of the long-run scene on the virtual clock, checked
// after every tick; prints the figures of the run and fails on the first broken rule.
//   morravix-long-run --ticks N --start-clock MS [--step-ms MS] [--mode 0|1]
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "bench/long-run/LongRun.h"

namespace {

// Every allocation of the process, so the run can show that ticks allocate nothing.
std::uint64_t allocations = 0;

// The kB of one "Name:" line of /proc/self/status (VmRSS now, VmHWM the peak), read
// without allocating so that the reading does not count as growth.
long statusKb(const char* name) {
    static char text[8192];
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) return -1;
    std::setvbuf(status, nullptr, _IONBF, 0);
    const std::size_t size = std::fread(text, 1, sizeof text - 1, status);
    std::fclose(status);
    text[size] = '\0';
    const std::size_t length = std::strlen(name);
    for (const char* line = text; *line != '\0';) {
        if (std::strncmp(line, name, length) == 0 && line[length] == ':') return std::strtol(line + length + 1, nullptr, 10);
        const char* end = std::strchr(line, '\n');
        if (end == nullptr) break;
        line = end + 1;
    }
    return -1;
}

[[noreturn]] void usage() {
    std::fputs("usage: morravix-long-run --ticks N --start-clock MS [--step-ms MS] [--mode 0|1]\n", stderr);
    std::exit(2);
}

} // namespace

void* operator new(std::size_t size) {
    ++allocations;
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

int main(int argc, char** argv) {
    std::int64_t ticks = -1;
    morravix::longrun::Settings settings;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const std::uint64_t value = std::strtoull(argv[i + 1], nullptr, 0);
        if (option == "--ticks") ticks = static_cast<std::int64_t>(value);
        else if (option == "--start-clock") settings.startClock = static_cast<std::uint32_t>(value);
        else if (option == "--step-ms") settings.stepMs = static_cast<std::uint32_t>(value);
        else if (option == "--mode") settings.dspMode = static_cast<std::int32_t>(value);
        else usage();
    }
    if (ticks < 0 || argc % 2 == 0) usage();

    morravix::longrun::Scene scene(settings);
    const std::uint32_t clockFirst = scene.clock();
    std::uint64_t wraps31 = 0;
    std::uint64_t wraps32 = 0;
    // One checked tick, counting the clock's wraps; false on a broken rule.
    const auto tick = [&] {
        const std::uint32_t before = scene.clock();
        if (const std::string fault = scene.tick(); !fault.empty()) {
            std::fprintf(stderr, "long run: %s\n", fault.c_str());
            return false;
        }
        const std::uint32_t after = scene.clock();
        if (before < 0x80000000u && after >= 0x80000000u) ++wraps31;
        if (after < before) ++wraps32;
        return true;
    };
    // Warm-up: the figures come in, and the canvas's square bitmap takes its sizes.
    const std::int64_t warmUp = ticks < 10000 ? ticks : 10000;
    for (std::int64_t i = 0; i < warmUp; ++i) {
        if (!tick()) return 1;
    }
    const long rssStart = statusKb("VmRSS");
    const long peakStart = statusKb("VmHWM");
    const std::uint64_t allocationsStart = allocations;
    const auto started = std::chrono::steady_clock::now();
    for (std::int64_t i = warmUp; i < ticks; ++i) {
        if (!tick()) return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const long rssEnd = statusKb("VmRSS");
    const long peakEnd = statusKb("VmHWM");
    const std::uint64_t tickAllocations = allocations - allocationsStart;

    std::printf("mode %d, ticks %lld (warm-up %lld), clock %u .. %u, passed 2^31: %llu, wrapped at 2^32: %llu\n",
                settings.dspMode, static_cast<long long>(ticks), static_cast<long long>(warmUp), clockFirst,
                scene.clock(), static_cast<unsigned long long>(wraps31), static_cast<unsigned long long>(wraps32));
    std::printf("figures %d, seconds %.1f (%.1f us per tick)\n", scene.state().SpriteCount, seconds,
                ticks > warmUp ? seconds * 1e6 / static_cast<double>(ticks - warmUp) : 0.0);
    std::printf("RSS kB after warm-up %ld, at end %ld; peak after warm-up %ld, at end %ld; allocations in the ticks %llu\n",
                rssStart, rssEnd, peakStart, peakEnd, static_cast<unsigned long long>(tickAllocations));
    // The kernel's resident counts are kept in batches and run some pages behind, so the
    // peak may show a little noise; a leak of the ticks shows in the allocations.
    constexpr long kResidentNoiseKb = 1024;
    if (tickAllocations != 0 || peakEnd - peakStart > kResidentNoiseKb) {
        std::fputs("long run: memory grew during the ticks\n", stderr);
        return 1;
    }
    return 0;
}
