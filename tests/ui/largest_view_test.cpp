/*
 * Checks how files at any depth of a folder tree are gathered into a largest-first list, and the
 * figures that go with it. The fixture builds the same small tree for its tests; `below` is asked
 * for rows, narrowed by a time or a row limit, and `unlisted` for how many counted files have no
 * node. `cutoff` needs no tree and is checked on plain times.
 */
#include "chart/example_tree.h"
#include "support/fixture.h"
#include "ui/largest_view.h"

#include <gtest/gtest.h>
#include <string>

namespace tokiro::test {
namespace {

using ui::LargestFiles::below;
using ui::LargestFiles::cutoff;
using ui::LargestFiles::unlisted;

std::vector<std::string> names(const std::vector<const Node*>& nodes) {
    std::vector<std::string> out;
    for (const Node* n : nodes)
        out.push_back(n->name);
    return out;
}

// /r
//   big     9, time 100
//   a/      (4 files counted)
//     x     5, time 300
//     b/
//       y   9, time 50
//       z   7, unknown time
//   w       5, time 200
class Below : public ::testing::Test {
protected:
    void SetUp() override {
        auto file = [](Node& in, const char* name, std::int64_t size, Stamp t) {
            addFile(in, name, size)->mtime = t;
        };
        // Nine counted less the five file nodes added here gives the 4 that `unlisted` must
        // return.
        root.files = 9;
        file(root, "big", 9, 100);
        Node* a = addFolder(root, "a", 0);
        file(*a, "x", 5, 300);
        Node* b = addFolder(*a, "b", 0);
        file(*b, "y", 9, 50);
        file(*b, "z", 7, noStamp);
        file(root, "w", 5, 200);
    }
    Node root{"/r", true, std::nullopt, nullptr};
};

TEST_F(Below, FilesAtAnyDepthLargestFirstTiesInTheTreesOrder) {
    // Both big and y have 9, both x and w have 5. In root, big comes before a, and a (which holds
    // x) before w, so big and x lead their ties.
    EXPECT_EQ(names(below(root)), (std::vector<std::string>{"big", "y", "z", "x", "w"}));
    EXPECT_EQ(names(below(root, 0, 2)), (std::vector<std::string>{"big", "y"}));
    EXPECT_EQ(names(below(*root.children[1])), (std::vector<std::string>{"y", "z", "x"}));
}

TEST_F(Below, NarrowedToFilesChangedBeforeATimeWhichLeavesOutUnknownTimes) {
    struct Case {
        std::int64_t before;
        std::vector<std::string> rows;
    };
    // The bound is strict: 200 drops w, whose time is exactly 200, and 100 drops big.
    const Case cases[] = {
        {1000, {"big", "y", "x", "w"}},
        {200, {"big", "y"}},
        {100, {"y"}},
        {50, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(names(below(root, c.before)), c.rows) << c.before;
}

TEST_F(Below, TheFilesLeftOutAreTheCountLessTheFileNodes) {
    EXPECT_EQ(unlisted(root), 4);
    root.files = 2; // a count below the nodes (a damaged record) says none
    EXPECT_EQ(unlisted(root), 0);
    root.files = noCount;
    EXPECT_EQ(unlisted(root), std::nullopt);
}

TEST(LargestFiles, AnAgeStartsOnTheDayThatManyCalendarMonthsBefore) {
    const TimeZone tokyo("Asia/Tokyo");
    // 2026-03-31 15:00 in Tokyo.
    const std::int64_t now = 1'774'936'800;
    struct Case {
        int months;
        std::int64_t expected;
    };
    // Zero months gives now itself with its time of day; the other cases give midnight in Tokyo.
    const Case cases[] = {
        {0, now},
        {1, 1'772'204'400},  // 2026-02-28 00:00: February has no 31st
        {6, 1'759'158'000},  // 2025-09-30 00:00
        {12, 1'743'346'800}, // 2025-03-31 00:00
        {25, 1'709'132'400}, // 2024-02-29 00:00, a leap year
    };
    for (const Case& c : cases)
        EXPECT_EQ(cutoff(c.months, now), c.expected) << c.months;
}

} // namespace
} // namespace tokiro::test
