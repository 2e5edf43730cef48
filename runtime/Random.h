// The program's random generator: one 32-bit linear congruential state that stands at 0
// until it is seeded from the clock, so every run draws the same numbers until then.
#pragma once

#include <cstdint>

#include "runtime/Real.h"

namespace morravix {

class Random {
public:
    // A uniform integer in 0..n-1; 0 when n <= 0.
    std::int32_t nextInt(std::int32_t n);
    // A uniform real in [0, 1).
    Extended nextReal();

    void seed(std::uint32_t value) { state_ = value; }
    std::uint32_t state() const { return state_; }

private:
    std::uint32_t advance();

    std::uint32_t state_ = 0;
};

} // namespace morravix
