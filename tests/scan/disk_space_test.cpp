/*
 * Checks how a volume's total and free bytes are derived from its raw block counts.
 */
#include "tree/node.h"

#include <cstdint>
#include <gtest/gtest.h>

using namespace tokiro;

// The total is the used blocks plus the available ones, and not the raw block count. In the first
// row 1000 - 300 = 700 are used, and 250 available make 950. Used never drops below zero, so the
// fourth row gives 0 + 120.
TEST(DiskSpace, CountsAsDfDoes) {
    struct Case {
        std::uint64_t blocks, bfree, bavail, fragment;
        std::int64_t total, free;
        const char* why;
    } cases[] = {
        {1000, 300, 250, 4096, 950 * 4096, 250 * 4096, "root's reserve is neither used nor free"},
        {1000, 300, 300, 512, 1000 * 512, 300 * 512, "no reserve: the whole volume"},
        {1000, 0, 0, 4096, 1000 * 4096, 0, "full"},
        {100, 120, 120, 4096, 120 * 4096, 120 * 4096, "more free than blocks counts nothing as used"},
        {UINT64_MAX, 0, UINT64_MAX, 4096, INT64_MAX, INT64_MAX, "sizes past the limit saturate"},
    };
    for (const auto& c : cases) {
        const DiskSpace space = DiskSpace::fromCounts(c.blocks, c.bfree, c.bavail, c.fragment);
        EXPECT_EQ(space.total, c.total) << c.why;
        EXPECT_EQ(space.free, c.free) << c.why;
    }
}
