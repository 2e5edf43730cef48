#include "runtime/Random.h"

namespace morravix {

std::uint32_t Random::advance() {
    state_ = state_ * 0x08088405u + 1u;
    return state_;
}

std::int32_t Random::nextInt(std::int32_t n) {
    const std::uint32_t r = advance();
    if (n <= 0) return 0;
    // The high part of the 64-bit product maps the state onto 0..n-1 without bias toward
    // the low bits, which are the weak ones of a power-of-two LCG.
    return static_cast<std::int32_t>((static_cast<std::uint64_t>(r) * static_cast<std::uint32_t>(n)) >> 32);
}

Extended Random::nextReal() {
    return static_cast<Extended>(advance()) / 4294967296.0L;
}

} // namespace morravix
