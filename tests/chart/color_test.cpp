/*
 * Checks how a segment gets its colour: the middle angle, the ring and the dark setting give a
 * hue, saturation and brightness, which are converted to RGB, and the luminance of that RGB
 * decides whether the colour counts as light. The steps are tested together on worked examples and
 * then one by one at their limits. The separate hues of the file categories are checked last.
 */
#include "chart/color.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <set>

namespace tokiro {
namespace {

using Sunburst::Hsb;
using Sunburst::Rgb;

// The hue starts at 0.38 and moves on by 0.75 over the full circle: 180° gives 0.38 + 0.375 =
// 0.755, and 360° gives 1.13, which is brought back to 0.13. The luminance of the first case is
// 0.2126 × 0.260 + 0.7152 × 0.930 + 0.0722 × 0.448, about 0.753.
TEST(Rainbow, Examples) {
    struct Case {
        double mid;
        int level;
        bool dark;
        Hsb hsb;
        Rgb rgb;
        double luminance;
        bool light;
    };
    const Case cases[] = {
        {0, 1, false, {0.38, 0.72, 0.93}, {0.260, 0.930, 0.448}, 0.753, true},
        {180, 2, true, {0.755, 0.58, 0.97}, {0.706, 0.407, 0.970}, 0.511, false},
        {270, 1, false, {0.9425, 0.72, 0.93}, {0.930, 0.260, 0.491}, 0.419, false},
        // The end of the circle does not wrap around to the colour of its start.
        {360, 1, false, {0.13, 0.72, 0.93}, {0.930, 0.783, 0.260}, 0.776, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mid " + std::to_string(c.mid));
        const Hsb hsb = Sunburst::rainbow(c.mid, c.level, c.dark);
        EXPECT_NEAR(hsb.h, c.hsb.h, 1e-12);
        EXPECT_NEAR(hsb.s, c.hsb.s, 1e-12);
        EXPECT_NEAR(hsb.b, c.hsb.b, 1e-12);
        const auto paint = Sunburst::color(hsb);
        // The expected RGB and luminance values are rounded to three decimals, hence the wider
        // tolerance.
        EXPECT_NEAR(paint.rgb.r, c.rgb.r, 1e-3);
        EXPECT_NEAR(paint.rgb.g, c.rgb.g, 1e-3);
        EXPECT_NEAR(paint.rgb.b, c.rgb.b, 1e-3);
        EXPECT_NEAR(Sunburst::luminance(paint.rgb), c.luminance, 1e-3);
        EXPECT_EQ(paint.light, c.light);
    }
}

// In dark mode the saturation drops by 0.06 per ring, and ring 5 would reach 0.40 but stops at
// 0.42. In light mode it drops by 0.07, and ring 6 would reach 0.37 but stops at 0.40.
TEST(Rainbow, SaturationFallsPerRingToAFloor) {
    const double dark[] = {0.64, 0.58, 0.52, 0.46, 0.42, 0.42};
    const double light[] = {0.72, 0.65, 0.58, 0.51, 0.44, 0.40};
    for (int ring = 1; ring <= 6; ++ring) {
        EXPECT_NEAR(Sunburst::rainbow(90, ring, true).s, dark[ring - 1], 1e-12) << ring;
        EXPECT_NEAR(Sunburst::rainbow(90, ring, false).s, light[ring - 1], 1e-12) << ring;
    }
    EXPECT_DOUBLE_EQ(Sunburst::rainbow(90, 3, true).b, 0.97);
    EXPECT_DOUBLE_EQ(Sunburst::rainbow(90, 3, false).b, 0.93);
}

TEST(Color, LightIsStrictlyAboveSixTenths) {
    EXPECT_FALSE(Sunburst::isLight(0.6));
    // nextafter gives the smallest double above 0.6, so the two checks pin the border to strictly
    // greater.
    EXPECT_TRUE(Sunburst::isLight(std::nextafter(0.6, 1.0)));
    EXPECT_FALSE(Sunburst::color({0, 0, 0.5}).light); // the remainder grey
    EXPECT_TRUE(Sunburst::color({0, 0, 1}).light);
}

TEST(Color, StandardConversion) {
    struct Case {
        Hsb hsb;
        Rgb rgb;
    };
    const Case cases[] = {
        {{0, 1, 1}, {1, 0, 0}}, {{1.0 / 3, 1, 1}, {0, 1, 0}},         {{2.0 / 3, 1, 1}, {0, 0, 1}},
        {{1, 1, 1}, {1, 0, 0}}, {{0.5, 0, 0.25}, {0.25, 0.25, 0.25}}, {{5.5 / 6, 1, 1}, {1, 0, 0.5}},
    };
    // Hue 1 is accepted and gives the same red as hue 0. Hue 5.5/6 lies halfway between magenta
    // and red, so blue is at 0.5.
    for (const Case& c : cases) {
        const Rgb rgb = Sunburst::toRgb(c.hsb);
        EXPECT_NEAR(rgb.r, c.rgb.r, 1e-12) << c.hsb.h;
        EXPECT_NEAR(rgb.g, c.rgb.g, 1e-12) << c.hsb.h;
        EXPECT_NEAR(rgb.b, c.rgb.b, 1e-12) << c.hsb.h;
    }
    // What cannot be converted falls back to the plain grey rather than to garbage.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // One input is not a number and the others each have one component out of range. The fallback
    // is a constant, so it is compared exactly.
    for (const Hsb bad : {Hsb{nan, 0.5, 0.5}, Hsb{0.2, 1.5, 0.5}, Hsb{-0.1, 0.5, 0.5}, Hsb{0.2, 0.5, 2}})
        EXPECT_EQ(Sunburst::toRgb(bad), Sunburst::grey);
}

TEST(Hue, OnlySystemAndOtherAreColourless) {
    std::set<double> hues;
    for (Category c : allCategories) {
        const auto h = Sunburst::hue(c);
        if (c == Category::system || c == Category::other) {
            EXPECT_FALSE(h.has_value()) << id(c);
            continue;
        }
        ASSERT_TRUE(h.has_value()) << id(c);
        EXPECT_GE(*h, 0);
        EXPECT_LT(*h, 1);
        // Equal hues collapse in the set, so its size counts the distinct ones.
        hues.insert(*h);
    }
    EXPECT_EQ(hues.size(), 10u) << "every colour-bearing category has a hue of its own";
}

} // namespace
} // namespace tokiro
