/*
 * Checks the arithmetic that turns a Summary and a DiskSpace into what the charts draw. segments
 * makes the sorted list of categories, plus a rest for used space the categories do not explain;
 * barLayout, legend, pieSlices and based each take such a list and work out widths, shares, angles
 * or a narrower view. Hover and hit tests then run on the laid-out pieces. The extreme cases feed
 * in sizes at the 64-bit limits, zeros, negatives and non-finite widths, where results must
 * saturate or vanish instead of wrapping.
 */
#include "chart/segments.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace tokiro;
using namespace tokiro::Charts;

namespace {

Summary summaryOf(std::initializer_list<std::pair<Category, std::int64_t>> totals) {
    Summary s;
    for (auto [c, bytes] : totals)
        s.totals[c] = bytes;
    return s;
}

std::vector<std::string> ids(const std::vector<Segment>& segments) {
    std::vector<std::string> out;
    for (const auto& s : segments)
        out.push_back(s.id);
    return out;
}

// Expected colours are computed from an angle with Sunburst's own functions, so a test pins where
// on the rainbow a segment sits and not its RGB numbers.
Sunburst::Rgb rainbowAt(double mid, bool dark) {
    return Sunburst::color(Sunburst::rainbow(mid, 1, dark)).rgb;
}

} // namespace

TEST(Segments, RanksColoursAndTheRest) {
    const auto summary = summaryOf({{Category::music, 300},
                                    {Category::system, 500},
                                    {Category::photos, 300},
                                    {Category::videos, 0},
                                    {Category::other, 100}});
    const DiskSpace space{10'000, 8'000}; // 2,000 used, 1,200 explained
    auto list = segments(&summary, false, space, Target::Kind::home, true);
    // Sorted by size; at 300 each, c1 comes before c3 although music was listed first. Videos with
    // 0 bytes get no segment, and the rest stays last though its 800 bytes are the most.
    EXPECT_EQ(ids(list), (std::vector<std::string>{"c9", "c1", "c3", "c11", "rest"}));
    // Grey categories keep half opacity and do not take a rank: photos and music share the rainbow.
    EXPECT_EQ(list[0].color, Sunburst::grey);
    EXPECT_EQ(list[0].alpha, 0.5);
    // Two coloured categories share the circle, half each: the first covers 0 to 180 degrees with
    // its middle at 90, the second has its middle at 270.
    EXPECT_EQ(list[1].color, rainbowAt(90, true));
    EXPECT_EQ(list[2].color, rainbowAt(270, true));
    EXPECT_EQ(list[1].alpha, 1);
    EXPECT_EQ(list[3].color, Sunburst::grey);
    EXPECT_EQ(list[4].title, "調べた場所の外");
    EXPECT_EQ(list[4].bytes, 800);
    EXPECT_TRUE(list[4].textColored);
    EXPECT_EQ(list[4].alpha, 0.22);
    EXPECT_FALSE(list[4].category);
    // The light variant changes colours only.
    auto light = segments(&summary, false, space, Target::Kind::home, false);
    EXPECT_EQ(ids(light), ids(list));
    EXPECT_EQ(light[1].color, rainbowAt(90, false));
}

TEST(Segments, RestTitleAndItsAbsence) {
    const auto summary = summaryOf({{Category::apps, 100}});
    // 500 bytes are used and 100 explained, so back() is a rest of 400 here; its title differs for
    // the whole disk.
    EXPECT_NE(segments(&summary, false, {1000, 500}, Target::Kind::wholeDisk, true).back().title,
              "調べた場所の外");
    EXPECT_EQ(segments(&summary, false, {1000, 500}, Target::Kind::folder, true).back().title,
              "調べた場所の外");
    // Used space equal to the 100 explained leaves a rest of 0; the next case has only 50 used,
    // which would make it −50. Neither may appear as a segment.
    EXPECT_EQ(ids(segments(&summary, false, {1000, 900}, Target::Kind::home, true)),
              std::vector<std::string>{"c0"});
    EXPECT_EQ(ids(segments(&summary, false, {1000, 950}, Target::Kind::home, true)),
              std::vector<std::string>{"c0"});
    // No summary, or a scan under way: only the used space.
    for (auto list : {segments(nullptr, false, {1000, 400}, Target::Kind::home, true),
                      segments(&summary, true, {1000, 400}, Target::Kind::home, true)}) {
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].title, "使用中");
        EXPECT_EQ(list[0].bytes, 600);
    }
    EXPECT_TRUE(segments(nullptr, false, {0, 0}, Target::Kind::home, true).empty());
}

TEST(Segments, PercentText) {
    // 99 of 100,000 is 0.099 %, just under the limit, and 100 is exactly 0.1 %, which is written
    // out. A total of 0 gives 100.0% instead of a division by 0.
    struct Case {
        std::int64_t bytes, total;
        const char* text;
    } cases[] = {{0, 100, "<0.1%"},    {99, 100'000, "<0.1%"}, {100, 100'000, "0.1%"},
                 {125, 1000, "12.5%"}, {1, 0, "100.0%"},       {1000, 1000, "100.0%"}};
    for (const auto& c : cases)
        EXPECT_EQ(percentText(c.bytes, c.total), c.text) << c.bytes << "/" << c.total;
}

TEST(Segments, FreeColour) {
    // DiskSpace is total, then free: 4 % free is red, 7 % orange, and 10 % already the plain text
    // colour. A disk of size 0 has no share to judge and gets the text colour too.
    EXPECT_EQ(freeColor({100, 4}), FreeColor::red);
    EXPECT_EQ(freeColor({100, 7}), FreeColor::orange);
    EXPECT_EQ(freeColor({100, 10}), FreeColor::text);
    EXPECT_EQ(freeColor({100, 50}), FreeColor::text);
    EXPECT_EQ(freeColor({0, 0}), FreeColor::text);
}

TEST(StackedBar, WidthsHoverAndPopup) {
    std::vector<Segment> list(4);
    list[0].bytes = 500; // 300 points
    list[1].bytes = 6;   // 3.6 − 2 = 1.6 raw: drawn 2 wide
    list[2].bytes = 3;   // 1.8 − 2 < 0: gone, its gap stays
    list[3].bytes = 100; // 60 − 2 = 58
    // 600 points for 1,000 bytes make 0.6 points a byte, and 2 points of each share are the gap
    // after it. `raw` keeps the width before it is lifted to the minimum of 2.
    auto pieces = barLayout(list, 1000, 600);
    EXPECT_DOUBLE_EQ(pieces[0].width, 298);
    EXPECT_DOUBLE_EQ(pieces[1].raw, 1.6);
    EXPECT_DOUBLE_EQ(pieces[1].width, 2);
    EXPECT_EQ(pieces[2].width, 0);
    EXPECT_DOUBLE_EQ(pieces[3].width, 58);
    // The pieces begin at 0, 300, 304 and 306, and a piece's gap counts as part of it: 303.9 still
    // hits the second. The third has no width, so 304 to 306 hits nothing, and from 366 on the bar
    // is over.
    struct Case {
        double x;
        std::optional<std::size_t> hit;
    } cases[] = {{0, 0},
                 {299.9, 0},
                 {300, 1},
                 {303.9, 1},
                 {304, std::nullopt},
                 {305.9, std::nullopt},
                 {306, 3},
                 {365.9, 3},
                 {366, std::nullopt},
                 {-1, std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(barHover(pieces, c.x), c.hit) << c.x;
    // The popup's centre stays at least 100 from either end of the bar, so 590 of 600 becomes 500
    // and 20 becomes 100. In a bar of 150 both limits cannot hold, and the left one wins.
    EXPECT_EQ(popupCenter(600, 590), 500);
    EXPECT_EQ(popupCenter(600, 20), 100);
    EXPECT_EQ(popupCenter(600, 250), 250);
    EXPECT_EQ(popupCenter(150, 140), 100);
}

TEST(Legend, TinySharesAreSummed) {
    std::vector<Segment> list(3);
    list[0].bytes = 9'990;
    list[1].bytes = 5; // 0.05 %
    list[2].bytes = 10;
    // 5 of 10,000 goes into `tiny`; 10 is exactly 0.1 % and is still shown. `shown` holds
    // positions in the list, not ids.
    auto items = legend(list, 10'000);
    EXPECT_EQ(items.shown, (std::vector<std::size_t>{0, 2}));
    EXPECT_EQ(items.tiny, 5);
    EXPECT_EQ(percentText(items.tiny, 10'000), "<0.1%");
}

TEST(PieChart, SmallSlicesMergeBeforeTheRest) {
    std::vector<Segment> list(4);
    list[0] = {"c1", "写真・画像", 900, rainbowAt(60, true), false, Category::photos, 1};
    list[1] = {"c3", "音楽・音声", 10, rainbowAt(180, true), false, Category::music, 1};
    list[2] = {"c11", "その他", 5, Sunburst::grey, false, Category::other, 0.5};
    list[3] = {"rest", "調べた場所の外", 85, Sunburst::grey, true, std::nullopt, 0.22};
    // The sizes sum to 1,000: 900 make 324 degrees, the merged 10 + 5 make 5.4, and the rest takes
    // the last 30.6.
    auto slices = pieSlices(list);
    ASSERT_EQ(slices.size(), 3u);
    EXPECT_EQ(slices[0].segment.id, "c1");
    EXPECT_EQ(slices[1].segment.id, "tiny");
    EXPECT_EQ(slices[1].segment.title, "ほかの小さい種類");
    EXPECT_EQ(slices[1].segment.bytes, 15);
    EXPECT_EQ(slices[1].segment.alpha, 0.55);
    EXPECT_EQ(slices[2].segment.id, "rest");
    EXPECT_DOUBLE_EQ(slices[0].a1, 324);
    EXPECT_DOUBLE_EQ(slices[2].a1, 360);

    // Hits inside the ring only; the first slice that starts at or before the angle.
    EXPECT_EQ(pieHit(slices, 0, -50, 31, 50), std::optional<std::size_t>(0));
    // A distance of 30 falls in the hole of radius 31 and 51 lies outside, while 50, the outer
    // edge, still counts.
    EXPECT_EQ(pieHit(slices, 0, -30, 31, 50), std::nullopt);
    EXPECT_EQ(pieHit(slices, 0, -51, 31, 50), std::nullopt);
    EXPECT_EQ(pieHit(slices, -1, -40, 31, 50), std::optional<std::size_t>(2)); // just left of twelve

    // Opacity: hover dims the others to 0.4, then the selection does; "rest" has its own base.
    EXPECT_DOUBLE_EQ(pieOpacity(slices[0], std::nullopt, std::nullopt), 1);
    EXPECT_DOUBLE_EQ(pieOpacity(slices[2], std::nullopt, std::nullopt), 0.14);
    // Slice 0 holds the selected category and is dimmed all the same, because a hover takes
    // precedence over the selection.
    EXPECT_DOUBLE_EQ(pieOpacity(slices[0], std::string("tiny"), Category::photos), 0.4);
    EXPECT_DOUBLE_EQ(pieOpacity(slices[1], std::string("tiny"), Category::photos), 0.55);
    EXPECT_DOUBLE_EQ(pieOpacity(slices[1], std::nullopt, Category::photos), 0.55 * 0.4);
    EXPECT_DOUBLE_EQ(pieOpacity(slices[0], std::nullopt, Category::photos), 1);
}

TEST(PieChart, NoSegmentsNoSlices) {
    EXPECT_TRUE(pieSlices({}).empty());
    std::vector<Segment> zero(1);
    auto slices = pieSlices(zero);
    EXPECT_TRUE(slices.empty());
}

namespace {
constexpr auto maxBytes = std::numeric_limits<std::int64_t>::max();
constexpr auto minBytes = std::numeric_limits<std::int64_t>::min();
} // namespace

// Records are read as stored, so the header must cope with any 64-bit size.
TEST(Segments, ExtremeSizesSaturate) {
    // `rest` is what should stay unexplained after capping. Negative free space on an empty disk
    // means 0 − minBytes, one more than 64 bits hold, so the used space stops at maxBytes; a
    // negative disk has no used space and no rest.
    struct Case {
        const char* what;
        Summary summary;
        DiskSpace space;
        std::int64_t rest; // 0: no "rest" segment
    } cases[] = {
        {"two full categories",
         summaryOf({{Category::apps, maxBytes}, {Category::photos, maxBytes}}),
         {maxBytes, 0},
         0},
        // Wrapping would bring the sum back to 0 and show the whole used space as unexplained.
        {"a sum past the limit by a whole turn",
         summaryOf({{Category::apps, maxBytes}, {Category::photos, maxBytes}, {Category::music, 2}}),
         {1000, 0},
         0},
        {"used space of a negative disk", summaryOf({{Category::apps, 100}}), {minBytes, 0}, 0},
        {"free space below the limit",
         summaryOf({{Category::apps, 100}}),
         {maxBytes, minBytes},
         maxBytes - 100},
        {"negative totals are not shown",
         summaryOf({{Category::apps, minBytes}, {Category::photos, -1}}),
         {1000, 0},
         1000},
        {"zero total", summaryOf({{Category::apps, 0}}), {0, 0}, 0},
        {"negative free space alone", Summary{}, {0, minBytes}, maxBytes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto list = segments(&c.summary, false, c.space, Target::Kind::home, true);
        std::int64_t rest = 0;
        for (const auto& s : list) {
            EXPECT_GT(s.bytes, 0) << s.id;
            if (s.id == "rest") rest = s.bytes;
        }
        EXPECT_EQ(rest, c.rest);
    }
}

// Widths, angles and shares stay finite and within the bar or the circle whatever the sizes.
TEST(StackedBar, ExtremeSizesStayInsideTheBar) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::vector<std::int64_t> bytes;
        std::int64_t total;
        double width;
    } cases[] = {
        {{maxBytes, maxBytes}, 0, 600},
        {{maxBytes, 1}, minBytes, 600},
        {{minBytes, -1, 0}, 100, 600},
        {{maxBytes}, maxBytes, 600},
        {{100}, 100, -600},
        {{-100}, 100, -600},
        {{100}, 100, nan},
        {{100}, 100, inf},
        {{maxBytes}, 1, 1e308},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes) + " of " + std::to_string(c.total) + " over " +
                     std::to_string(c.width));
        std::vector<Segment> list(c.bytes.size());
        for (std::size_t i = 0; i < list.size(); ++i)
            list[i].bytes = c.bytes[i];
        // The bar the pieces have to fit in: a negative, infinite or NaN width counts as no bar at
        // all.
        const double bar = std::isfinite(c.width) ? std::max(c.width, 0.0) : 0;
        for (const auto& p : barLayout(list, c.total, c.width)) {
            EXPECT_TRUE(p.raw >= 0 && p.raw <= bar) << p.raw;
            // A piece is either gone or at least 2 wide, even where the bar itself is narrower
            // than 2.
            EXPECT_TRUE(p.width == 0 || (p.width >= 2 && p.width <= std::max(bar, 2.0))) << p.width;
        }
    }
}

TEST(Legend, TinySumSaturates) {
    // Each under 0.1 % of the total, together twice what 64 bits hold.
    std::vector<Segment> list(2000);
    for (auto& s : list)
        s.bytes = maxBytes / 1000 - 1;
    // Added in 64 bits, 2,000 such sizes would wrap to −3,616; the sum has to stop at maxBytes
    // instead.
    const auto items = legend(list, maxBytes);
    EXPECT_TRUE(items.shown.empty());
    EXPECT_EQ(items.tiny, maxBytes);
}

TEST(PieChart, ExtremeSizesFillTheCircleOnce) {
    struct Case {
        const char* what;
        std::vector<std::int64_t> bytes; // the last one is "rest"
        std::vector<std::string> ids;
    } cases[] = {
        {"two full categories and a full rest", {maxBytes, maxBytes, maxBytes}, {"s0", "s1", "rest"}},
        {"a tiny slice beside a full one", {maxBytes, maxBytes / 1000, 1}, {"s0", "tiny"}},
        {"small slices past the limit together",
         [] {
             // Together these come to twice maxBytes. Measured against a sum capped at maxBytes
             // each would be 2 % and big enough for its own slice; against the true sum it is 1 %
             // and merges.
             std::vector<std::int64_t> many(100, maxBytes / 50); // 1 % each
             many.push_back(0);
             return many;
         }(),
         {"tiny"}},
        {"negative and empty sizes take no share", {minBytes, 100, -1, 0, 300}, {"s1", "rest"}},
        {"nothing positive", {minBytes, 0, -5}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Segment> list(c.bytes.size());
        for (std::size_t i = 0; i < list.size(); ++i) {
            list[i].id = i + 1 == list.size() ? "rest" : "s" + std::to_string(i);
            list[i].bytes = c.bytes[i];
        }
        const auto slices = pieSlices(list);
        std::vector<std::string> got;
        double end = 0;
        for (const auto& s : slices) {
            got.push_back(s.segment.id);
            EXPECT_GT(s.segment.bytes, 0) << s.segment.id;
            // Each slice starts where the one before ended, without gap or overlap: 100 and 300
            // bytes give 0 to 90 and 90 to 360.
            EXPECT_DOUBLE_EQ(s.a0, end) << s.segment.id;
            EXPECT_TRUE(s.a0 <= s.a1 && s.a1 <= 360) << s.segment.id << " " << s.a0 << "–" << s.a1;
            end = s.a1;
        }
        EXPECT_EQ(got, c.ids);
        // Compared exactly, with no rounding allowance, so the last slice cannot leave a hairline
        // open.
        EXPECT_EQ(end, slices.empty() ? 0 : 360);
    }
}

TEST(CategoryBasis, DiskOrPlace) {
    const auto summary = summaryOf({{Category::photos, 600}, {Category::music, 12}, {Category::other, 30}});
    const DiskSpace space{100'000, 80'000}; // 20,000 used, 642 explained
    const auto list = segments(&summary, false, space, Target::Kind::home, true);
    const auto sliceIds = [](const std::vector<Slice>& slices) {
        std::vector<std::string> out;
        for (const auto& s : slices)
            out.push_back(s.segment.id);
        return out;
    };
    struct Case {
        Basis basis;
        std::vector<std::string> segments;
        std::int64_t whole, barWhole;
        std::vector<std::string> slices;
    } cases[] = {
        // The volume: the rest stays, and music and other are too small beside it.
        {Basis::disk, {"c1", "c11", "c3", "rest"}, 100'000, 600, {"c1", "tiny", "rest"}},
        // The place: no rest, and 12 of 642 bytes (1.9 %) is a slice of its own.
        {Basis::place, {"c1", "c11", "c3"}, 642, 642, {"c1", "c11", "c3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.basis == Basis::disk ? "disk" : "place");
        // Disk keeps the rest, takes the volume's 100,000 bytes as the whole and gives the bar
        // 600, the size of the largest category. Place drops the rest, and both wholes become the
        // 600 + 30 + 12 = 642 bytes found.
        const auto view = based(list, c.basis, space.total);
        EXPECT_EQ(ids(view.segments), c.segments);
        EXPECT_EQ(view.whole, c.whole);
        EXPECT_EQ(view.barWhole, c.barWhole);
        EXPECT_EQ(sliceIds(pieSlices(view.segments)), c.slices);
    }
    // Before a result there is only the used space: nothing of a place, and no division by 0.
    const auto none = segments(nullptr, false, space, Target::Kind::home, true);
    // With every segment dropped the sum would be 0, so `whole` is held at 1; a disk of 0 bytes
    // gets the same floor.
    const auto empty = based(none, Basis::place, space.total);
    EXPECT_TRUE(empty.segments.empty());
    EXPECT_EQ(empty.whole, 1);
    EXPECT_EQ(based(none, Basis::disk, 0).whole, 1);
}
