#pragma once

#include <cstdint>
#include <limits>

namespace tokiro {

// Sizes read back from a record are taken as stored, so a crafted or damaged one may hold any
// 64-bit value: arithmetic on sizes saturates at the limits instead of overflowing.
inline std::int64_t addSizes(std::int64_t a, std::int64_t b) {
    std::int64_t sum;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return sum;
}

inline std::int64_t subtractSizes(std::int64_t a, std::int64_t b) {
    std::int64_t difference;
    if (__builtin_sub_overflow(a, b, &difference))
        return b < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return difference;
}

} // namespace tokiro
