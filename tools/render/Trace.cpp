/*
 * Writes a run as text by which two runs can be compared: a JSON line per tick, or a digest that
 * folds those lines and the window's pixels into hashes. TraceDigest carries its hash from one add
 * to the next, so the ticks must come in order from 1, one call each.
 */
#include "tools/render/Trace.h"

#include <charconv>
#include <cstdio>

namespace morravix::render {

namespace {

constexpr std::uint64_t kFnvStart = 0xcbf29ce484222325u;
constexpr std::uint64_t kFnvPrime = 0x100000001b3u;

std::uint64_t fnv(std::uint64_t hash, std::uint8_t byte) { return (hash ^ byte) * kFnvPrime; }

std::uint64_t fnv(std::uint64_t hash, const std::string& text) {
    for (const char c : text) hash = fnv(hash, static_cast<std::uint8_t>(c));
    return hash;
}

// Takes each pixel's bytes by shifting, not from memory, so the machine's byte order does not
// change the hash.
std::uint64_t pictureHash(const Bitmap& picture) {
    std::uint64_t hash = kFnvStart;
    for (std::int32_t y = 0; y < picture.height(); ++y) {
        for (std::int32_t x = 0; x < picture.width(); ++x) {
            const Pixel p = picture.pixel(x, y);
            for (int shift = 0; shift < 32; shift += 8) hash = fnv(hash, static_cast<std::uint8_t>(p >> shift));
        }
    }
    return hash;
}

std::string hex(std::uint64_t value) {
    char buffer[20];
    std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(value));
    return buffer;
}

// The shortest decimal that reads back to the same single.
std::string shortest(float value) {
    char buffer[32];
    // to_chars writes no terminating zero; the end it returns gives the length.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

} // namespace

std::string traceLine(std::int64_t tick, const SaverState& state) {
    std::string line = "{\"tick\": " + std::to_string(tick) + ", \"time\": " + std::to_string(state.LastTickTime) +
                       ", \"sprites\": [";
    for (std::int32_t i = 1; i <= state.SpriteCount; ++i) {
        const Sprite& s = state.Sprites[i];
        if (i > 1) line += ", ";
        line += "{\"X\": " + shortest(s.X) + ", \"Y\": " + shortest(s.Y) + ", \"DX\": " + shortest(s.DX) +
                ", \"DY\": " + shortest(s.DY) + ", \"Step\": " + std::to_string(s.Step) + "}";
    }
    line += "]}";
    return line;
}

void TraceDigest::add(const TickView& view) {
    // Each block's hash starts afresh, so a difference in one block does not carry into the lines
    // of later ones.
    if (view.tick == blockStart_) traceHash_ = kFnvStart;
    const std::string line = traceLine(view.tick, view.state);
    traceHash_ = fnv(traceHash_, line + "\n");
    // With blocks of 100 and a last tick of 250, lines are written at ticks 100, 200 and 250, the
    // last covering 50 ticks. The picture is hashed only on those ticks.
    if (view.tick - blockStart_ + 1 < blockTicks_ && view.tick < lastTick_) return;
    text_ += "ticks " + std::to_string(blockStart_) + "-" + std::to_string(view.tick) + " trace " + hex(traceHash_) +
             " picture " + hex(pictureHash(view.window)) + "\n";
    blockStart_ = view.tick + 1;
    if (view.tick == lastTick_) text_ += "last " + line + "\n";
}

} // namespace morravix::render
