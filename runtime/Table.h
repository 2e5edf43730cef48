// The program's fixed tables are indexed from 1, each with a separate signed count.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>

namespace morravix {

template <class T, std::int32_t N>
class FixedTable {
public:
    static constexpr std::int32_t kCapacity = N;

    T& operator[](std::int32_t index) {
        assert(index >= 1 && index <= N);
        return items_[static_cast<std::size_t>(index - 1)];
    }
    const T& operator[](std::int32_t index) const {
        assert(index >= 1 && index <= N);
        return items_[static_cast<std::size_t>(index - 1)];
    }

private:
    std::array<T, N> items_{};
};

} // namespace morravix
