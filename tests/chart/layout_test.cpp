/*
 * Checks how a tree of sized nodes becomes a flat list of ring segments. Each folder's angle is
 * shared out among its children from largest to smallest, children that are too thin are left out,
 * and what remains may become one grey segment without a node. Hand-computed trees cover the
 * thresholds, order, depth and corrupt sizes; at the end, random trees are compared with a plain
 * recursive version of the same rules. Segments come in pre-order, and their ids and the indexes
 * used in the tests depend on that order.
 */
#include "chart/sunburst.h"
#include "example_tree.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>

namespace tokiro {
namespace {

using Sunburst::Arc;
using test::addFile;
using test::addFolder;

// Holds what can be worked out by hand. Node, bytes and colours are checked separately where they
// matter.
struct Seg {
    std::string id;
    std::string name;
    int level;
    double a0;
    double a1;
};

void expectSegments(const std::vector<Arc>& arcs, const std::vector<Seg>& expected) {
    // The sizes must agree before the loop indexes both vectors. A mismatch leaves this helper
    // only, and the calling test goes on.
    ASSERT_EQ(arcs.size(), expected.size());
    for (std::size_t i = 0; i < arcs.size(); ++i) {
        SCOPED_TRACE("segment " + std::to_string(i));
        EXPECT_EQ(arcs[i].id, expected[i].id);
        EXPECT_EQ(arcs[i].name, expected[i].name);
        EXPECT_EQ(arcs[i].level, expected[i].level);
        EXPECT_NEAR(arcs[i].a0, expected[i].a0, 1e-9);
        EXPECT_NEAR(arcs[i].a1, expected[i].a1, 1e-9);
    }
}

// "a" has 50 of 100 bytes and so 180°. Inside it "f" gets 30/50 of 180° = 108°, "g" 36°, and the
// 10 bytes not accounted for the last 36°. An id is the ring followed by the segment's position in
// the whole list, which is why "b" is 1-4.
TEST(Layout, WorkedExampleInPreOrderWithRemainders) {
    auto root = test::exampleTree();
    const auto arcs = Sunburst::layout(*root);
    expectSegments(arcs, {
                             {"1-0", "a", 1, 0, 180},
                             {"2-1", "f", 2, 0, 108},
                             {"2-2", "g", 2, 108, 144},
                             {"2-3", "小さい分", 2, 144, 180},
                             {"1-4", "b", 1, 180, 324},
                             {"1-5", "小さい分", 1, 324, 360},
                         });
    const Node* a = root->children[0];
    EXPECT_EQ(arcs[0].node, a);
    EXPECT_EQ(arcs[1].node, a->children[0]);
    EXPECT_EQ(arcs[4].node, root->children[1]);
    // The two remainders: 50 − 40 bytes in "a" and 100 − 90 in the root.
    for (int i : {3, 5}) {
        EXPECT_TRUE(arcs[i].isSmall());
        EXPECT_EQ(arcs[i].bytes, 10);
        EXPECT_EQ(arcs[i].color, Sunburst::grey);
        EXPECT_FALSE(arcs[i].light);
        EXPECT_DOUBLE_EQ(arcs[i].alpha, 0.45);
    }
    for (int i : {0, 1, 2, 4}) {
        EXPECT_FALSE(arcs[i].isSmall());
        EXPECT_DOUBLE_EQ(arcs[i].alpha, 1);
        EXPECT_EQ(arcs[i].bytes, arcs[i].node->size);
    }
    // The colour follows the middle of the segment and the ring.
    const auto b = Sunburst::color(Sunburst::rainbow(252, 1, true));
    // 252° is the middle of 180° and 324°. The layout was called without a dark argument, so this
    // also fixes dark as the default.
    EXPECT_EQ(arcs[4].color, b.rgb);
    EXPECT_EQ(arcs[4].light, b.light);
}

TEST(Layout, DegenerateFocus) {
    Node zero("/z", true, Category::other, nullptr);
    addFile(zero, "x", 10); // a child does not count when the folder says it holds nothing
    EXPECT_TRUE(Sunburst::layout(zero).empty());
    zero.size = -5;
    EXPECT_TRUE(Sunburst::layout(zero).empty());

    Node lonely("/l", true, Category::other, nullptr);
    lonely.size = 7;
    // A focus that has a size but no children is all remainder. With no rings allowed, even that
    // is not drawn.
    expectSegments(Sunburst::layout(lonely), {{"1-0", "小さい分", 1, 0, 360}});
    EXPECT_TRUE(Sunburst::layout(lonely, true, 0).empty());
}

// One byte of a 36,000-byte focus is 0.01°, so every threshold below is met exactly.
struct ThresholdCase {
    const char* what;
    std::vector<std::int64_t> children;
    std::vector<Seg> expected;
};

// gtest finds this function through the namespace of its argument, so it has to stay in the same
// namespace as ThresholdCase.
void PrintTo(const ThresholdCase& c, std::ostream* os) {
    *os << c.what;
}

// Each case is a list of child sizes below one root, with the segments they should give.
class Thresholds : public ::testing::TestWithParam<ThresholdCase> {};

TEST_P(Thresholds, CutAndRemainder) {
    const auto& c = GetParam();
    Node root("/r", true, Category::other, nullptr);
    root.size = 36000;
    for (std::size_t i = 0; i < c.children.size(); ++i) {
        // Thin folders must not leak their contents onto ring 2 either.
        Node* child = addFolder(root, "c" + std::to_string(i), c.children[i]);
        addFile(*child, "inner", c.children[i]);
    }
    const auto arcs = Sunburst::layout(root, true, 1);
    expectSegments(arcs, c.expected);
}

// 350 bytes are 3.5° and just get drawn, leaving 150 bytes or 1.5° for the remainder. With 349
// bytes, drawing stops at 3.49° and all 500 bytes left over form one remainder of 5°. In the last
// case 100 bytes are 1°, too thin for a child and for a remainder, so the circle stays open there.
// The test names use the index because the descriptions contain characters gtest does not allow in
// names.
INSTANTIATE_TEST_SUITE_P(
    Layout, Thresholds,
    ::testing::Values(
        ThresholdCase{
            "exactly 3.5 degrees is drawn, and a remainder of exactly 1.5",
            {35500, 350},
            {{"1-0", "c0", 1, 0, 355}, {"1-1", "c1", 1, 355, 358.5}, {"1-2", "小さい分", 1, 358.5, 360}}},
        ThresholdCase{"3.49 degrees is not drawn, nor anything smaller after it",
                      {35500, 349, 1},
                      {{"1-0", "c0", 1, 0, 355}, {"1-1", "小さい分", 1, 355, 360}}},
        ThresholdCase{"a remainder of 1.49 degrees is dropped", {35851}, {{"1-0", "c0", 1, 0, 358.51}}},
        ThresholdCase{"a thin child before a wide one is still sorted behind it",
                      {100, 35900},
                      {{"1-0", "c1", 1, 0, 359}}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// Angles are measured against the folder's own size, not the sum of its children. "big" gets 288°,
// and "x" and "y" each 60/80 of that, 216°, so "y" ends at 432°. "more" starts where "big" ends,
// not where "y" does. The children exceed their folder, so there is no remainder.
TEST(Layout, ChildrenOverTheirFolderRunPastItsEnd) {
    Node root("/r", true, Category::other, nullptr);
    root.size = 100;
    Node* big = addFolder(root, "big", 80);
    addFile(*big, "x", 60);
    addFile(*big, "y", 60);
    addFile(root, "more", 60);
    expectSegments(Sunburst::layout(root), {
                                               {"1-0", "big", 1, 0, 288},
                                               {"2-1", "x", 2, 0, 216},
                                               {"2-2", "y", 2, 216, 432},
                                               {"1-3", "more", 1, 288, 504},
                                           });
}

// Two children of the largest 64-bit size cannot be added up in 64 bits. A wrapped sum could look
// like bytes left over and yield a false remainder, so exactly two real segments are expected.
TEST(Layout, SaturatesCorruptSizesInsteadOfOverflowing) {
    constexpr auto huge = std::numeric_limits<std::int64_t>::max();
    Node root("/r", true, Category::other, nullptr);
    root.size = huge;
    addFile(root, "x", huge);
    addFile(root, "y", huge);
    const auto arcs = Sunburst::layout(root);
    ASSERT_EQ(arcs.size(), 2u);
    EXPECT_FALSE(arcs[1].isSmall());
}

// Any 64-bit sizes, as a crafted record may hold: every angle is a number, no segment runs
// backwards and none is wider than the circle.
TEST(Layout, ExtremeSizesGiveFiniteOrderedAngles) {
    constexpr auto top = std::numeric_limits<std::int64_t>::max();
    constexpr auto bottom = std::numeric_limits<std::int64_t>::min();
    struct Case {
        const char* what;
        std::vector<std::int64_t> chain;    // sizes from the focus down, one folder per ring
        std::vector<std::int64_t> siblings; // more children of the focus
        std::size_t arcs;
    } cases[] = {
        {"full sizes", {top, top, top}, {top, top}, 4},
        {"negative children", {top, bottom, top}, {-1, 0, top / 2}, 2},
        {"children larger than their folder", {1, top, top, 1, top}, {top}, 4},
        {"each folder ten times its parent",
         {1, 10, 100, 1'000, 10'000, 100'000, 1'000'000, 10'000'000, 100'000'000},
         {},
         8},
        {"the smallest focus", {bottom, top}, {top}, 0},
    };
    // The counts follow from a child's angle being capped at its folder's. In the third case the
    // folders of size top below a focus of 1 still get 360° each, the folder of size 1 is too thin
    // and turns into a remainder, and the sibling makes four. Without the cap, the fourth case
    // would grow tenfold with every ring.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Node root("/r", true, Category::other, nullptr);
        root.size = c.chain[0];
        Node* at = &root;
        for (std::size_t i = 1; i < c.chain.size(); ++i)
            at = addFolder(*at, "d" + std::to_string(i), c.chain[i]);
        for (auto size : c.siblings)
            addFile(root, "s", size);
        // The chain includes the focus, which has no ring, so there is one ring more than its
        // folders need.
        const int levels = static_cast<int>(c.chain.size());
        const auto arcs = Sunburst::layout(root, true, levels);
        EXPECT_EQ(arcs.size(), c.arcs);
        for (const Arc& a : arcs) {
            EXPECT_TRUE(std::isfinite(a.a0) && std::isfinite(a.a1)) << a.id;
            // The upper limit is on the width, not on the end: a segment may end beyond 360° when
            // siblings exceed their folder.
            EXPECT_TRUE(0 <= a.a0 && a.a0 <= a.a1 && a.a1 - a.a0 <= 360)
                << a.id << " " << a.a0 << "–" << a.a1;
            EXPECT_GT(a.bytes, 0) << a.id;
            EXPECT_TRUE(a.level >= 1 && a.level <= levels) << a.id;
        }
    }
}

// "y" moves to the front for its size, while "x" and "z" tie and stay in the order they were
// added.
TEST(Layout, EqualSizesKeepTheirOrder) {
    Node root("/r", true, Category::other, nullptr);
    root.size = 40;
    addFile(root, "x", 10);
    addFile(root, "y", 20);
    addFile(root, "z", 10);
    const auto arcs = Sunburst::layout(root);
    ASSERT_EQ(arcs.size(), 3u);
    EXPECT_EQ(arcs[0].name, "y");
    EXPECT_EQ(arcs[1].name, "x");
    EXPECT_EQ(arcs[2].name, "z");
}

TEST(Layout, RingCountLimitsTheDepth) {
    auto root = test::exampleTree();
    expectSegments(Sunburst::layout(*root, true, 1), {
                                                         {"1-0", "a", 1, 0, 180},
                                                         {"1-1", "b", 1, 180, 324},
                                                         {"1-2", "小さい分", 1, 324, 360},
                                                     });

    // A chain of six folders is cut at the fourth ring.
    Node chain("/c", true, Category::other, nullptr);
    chain.size = 10;
    Node* at = &chain;
    // Every folder is as large as its parent and fills the circle, so none is too thin and only
    // the ring limit can end the chain.
    for (int i = 0; i < 6; ++i)
        at = addFolder(*at, "d" + std::to_string(i), 10);
    const auto arcs = Sunburst::layout(chain);
    ASSERT_EQ(arcs.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(arcs[i].level, i + 1);

    // A file never gets an inner ring, whatever hangs below it.
    Node holder("/h", true, Category::other, nullptr);
    holder.size = 10;
    Node* file = addFile(holder, "file", 10);
    // Gives a file a child on purpose: being a directory decides whether there is an inner ring,
    // not having children.
    file->addChild("bogus", false, Category::other)->size = 10;
    expectSegments(Sunburst::layout(holder), {{"1-0", "file", 1, 0, 360}});
}

TEST(Layout, NamesAreLastComponentsAndKeepTheirBytes) {
    Node root("/some/where", true, Category::other, nullptr);
    root.size = 20;
    addFile(root, "caf\xC3\xA9", 10);
    // A hex escape takes in every hex digit that follows. It ends here because "n" is not one; a
    // name going on with a to f would be swallowed.
    addFile(root, "bad\xFF\xFEname", 10); // not UTF-8; shown as the bytes the file system gave
    const auto arcs = Sunburst::layout(root);
    ASSERT_EQ(arcs.size(), 2u);
    EXPECT_EQ(arcs[0].name, "caf\xC3\xA9");
    EXPECT_EQ(arcs[1].name, "bad\xFF\xFEname");
}

TEST(Layout, DarkChangesOnlyColours) {
    auto root = test::exampleTree();
    const auto dark = Sunburst::layout(*root, true);
    const auto light = Sunburst::layout(*root, false);
    ASSERT_EQ(dark.size(), light.size());
    bool anyColourDiffers = false;
    for (std::size_t i = 0; i < dark.size(); ++i) {
        Arc recoloured = light[i];
        // Only the two colour fields are taken over, so the comparison below covers the rest of
        // the segment, including alpha and node.
        recoloured.color = dark[i].color;
        recoloured.light = dark[i].light;
        EXPECT_EQ(recoloured, dark[i]);
        anyColourDiffers |= !(light[i].color == dark[i].color);
    }
    EXPECT_TRUE(anyColourDiffers);
}

// Two segments are related when one lies within the angles of the other on a different ring, or
// when they are the same. Touching at a border is not enough: "g" ends at 144°, where the inner
// remainder starts. The answer must not depend on the order of the arguments.
TEST(Related, LineOfDescentBothWays) {
    const auto arcs = Sunburst::layout(*test::exampleTree());
    const Arc& a = arcs[0];         // ring 1, 0–180
    const Arc& g = arcs[2];         // ring 2, 108–144
    const Arc& b = arcs[4];         // ring 1, 180–324
    const Arc& innerRest = arcs[3]; // ring 2, 144–180
    struct Case {
        const Arc& x;
        const Arc& y;
        bool related;
    };
    for (const Case& c : {Case{a, g, true}, Case{a, innerRest, true}, Case{g, b, false}, Case{a, b, false},
                          Case{g, innerRest, false}, Case{b, b, true}}) {
        SCOPED_TRACE(c.x.id + " / " + c.y.id);
        EXPECT_EQ(Sunburst::related(c.x, c.y), c.related);
        EXPECT_EQ(Sunburst::related(c.y, c.x), c.related);
    }
    // Within the tolerance a segment that overhangs by rounding is still inside.
    Arc nudged = g;
    // "a" ends at 180°, so 180.0005° still counts as inside it and 180.01° does not. The tolerance
    // lies between the two.
    nudged.a1 = a.a1 + 0.0005;
    EXPECT_TRUE(Sunburst::related(a, nudged));
    nudged.a1 = a.a1 + 0.01;
    EXPECT_FALSE(Sunburst::related(nudged, a));
}

// The plain algorithm: sort every child (stably), stop at the first thin one.
void referenceAdd(std::vector<Arc>& out, const Node& n, int ring, double from, double to, bool dark,
                  int levels) {
    // Also keeps the divisions by n.size below from dividing by zero.
    if (n.size <= 0) return;
    std::vector<const Node*> sorted;
    for (const auto& c : n.children)
        sorted.push_back(c);
    // The sort must be stable, or children of equal size could change places and get other ids and
    // colours.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Node* x, const Node* y) { return x->size > y->size; });
    const double span = to - from;
    double s = from;
    std::int64_t placed = 0;
    for (const Node* c : sorted) {
        const double angle =
            static_cast<double>(std::min(c->size, n.size)) * span / static_cast<double>(n.size);
        // The children are in falling order, so none after this one can be wide enough. Their
        // bytes stay out of placed and end up in the remainder.
        if (angle < 3.5) break;
        const auto paint = Sunburst::color(Sunburst::rainbow(s + angle * 0.5, ring, dark));
        // The size of the list before the insertion is the running number in the id. The children
        // have to be added right after their folder to keep the numbers in pre-order.
        out.push_back({std::to_string(ring) + "-" + std::to_string(out.size()), c, c->name.str(), c->size, s,
                       s + angle, ring, paint.rgb, paint.light, 1});
        // A folder without children gets no inner ring, not even a remainder, unlike an empty
        // focus, which is drawn as all remainder.
        if (ring < levels && c->isDirectory && !c->children.empty())
            referenceAdd(out, *c, ring + 1, s, s + angle, dark, levels);
        // Adds the real size, not the capped one used for the angle, so children larger than their
        // folder make the rest negative and no remainder is drawn.
        placed += c->size;
        s += angle;
    }
    const std::int64_t rest = n.size - placed;
    if (rest <= 0) return;
    const double restAngle = span * static_cast<double>(rest) / static_cast<double>(n.size);
    if (restAngle >= 1.5)
        out.push_back({std::to_string(ring) + "-" + std::to_string(out.size()), nullptr, "小さい分", rest, s,
                       std::min(to, s + restAngle), ring, Sunburst::grey, false, 0.45});
}

// The root gets up to 400 children so that many are too thin; deeper folders get at most 12, and
// below depth 5 there are no more folders, which keeps the tree finite.
void randomChildren(std::mt19937_64& rng, Node& n, int depth) {
    // Few distinct sizes, so that ties (and their order) are common.
    const std::vector<std::int64_t> sizes = {0, 1, 5, 40, 40, 40, 300, 1000, 1000, 5000};
    const int count = std::uniform_int_distribution<int>(0, depth == 0 ? 400 : 12)(rng);
    std::int64_t sum = 0;
    for (int i = 0; i < count; ++i) {
        const auto size = sizes[rng() % sizes.size()];
        const bool folder = depth < 5 && rng() % (depth == 0 ? 8 : 3) == 0;
        Node* c =
            folder ? addFolder(n, "n" + std::to_string(i), size) : addFile(n, "n" + std::to_string(i), size);
        sum += size;
        // The call replaces the folder's size with one derived from its own children. The sum here
        // keeps the size drawn first, so the parent's size may not match its children's.
        if (folder) randomChildren(rng, *c, depth + 1);
    }
    // Mostly folders larger than their children, sometimes smaller (corrupt or stale sizes).
    n.size = rng() % 8 == 0 ? sum / 2 : sum + static_cast<std::int64_t>(rng() % 2000);
}

TEST(Layout, SameAsSortingEveryChild) {
    // The fixed seed makes a failing round repeatable.
    std::mt19937_64 rng(20261220);
    for (int round = 0; round < 200; ++round) {
        Node root("/r", true, Category::other, nullptr);
        randomChildren(rng, root, 0);
        const bool dark = round % 2 == 0;
        // Goes through 1 to 6 rings, so the depth limit cuts some trees and not others.
        const int levels = 1 + round % 6;
        std::vector<Arc> expected;
        referenceAdd(expected, root, 1, 0, 360, dark, levels);
        const auto actual = Sunburst::layout(root, dark, levels);
        // Compares whole segments, so nodes, bytes and colours count too, not just the fields
        // expectSegments looks at. A change to the cutoffs, the order or the ids must be made in
        // referenceAdd as well.
        ASSERT_EQ(actual, expected) << "round " << round;
    }
}

} // namespace
} // namespace tokiro
