#include "chart/geometry.h"
#include "example_tree.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace tokiro {
namespace {

using Sunburst::Hit;
using Sunburst::Point;

TEST(Hit, PointsOnTheExampleLayout) {
    const auto arcs = Sunburst::layout(*test::exampleTree());
    struct Case {
        double dx;
        double dy;
        const char* expected; // "center", "none", or the segment's id
    };
    const Case cases[] = {
        {0, 0, "center"},  {-1, 0, "center"}, {10, -35, "1-0"}, // a
        {-10, 35, "1-4"},                                       // b
        {10, -55, "2-1"},                                       // a's 30-byte file
        {0, -99, "none"},                                       // ring 4 holds nothing
        {0, -150, "none"},                                      // beyond the rings
        {27, 0, "1-0"},                                         // the edge of the centre belongs to ring 1
        {0, 100, "none"},                                       // the outer edge is outside
        {0, -35, "1-0"},                                        // 0° starts a
        {0, 35, "1-4"},    // 180°: the border belongs to the segment that starts there
        {-1, -35, "1-5"},  // just short of 360°: the remainder, found like any segment
        {-45, 20, "none"}, // ring 2 outside every folder
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + ", " + std::to_string(c.dy));
        const Hit h = Sunburst::hit(arcs, c.dx, c.dy, 100, 27);
        const std::string got = h.kind == Hit::Kind::center ? "center"
                                : h.kind == Hit::Kind::none ? "none"
                                                            : h.arc->id;
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(h.arc.has_value(), h.kind == Hit::Kind::arc);
    }
    EXPECT_EQ(Sunburst::hit({}, 10, -35, 100, 27), Hit::none());
}

TEST(Hit, NeverFailsOnDegenerateInput) {
    const auto arcs = Sunburst::layout(*test::exampleTree());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double dx, dy, radius, hole;
        int levels;
    };
    // An outer radius so close to the hole that the ring width rounds to 0.
    const double thin = std::numeric_limits<double>::denorm_min();
    const Case cases[] = {
        {10, -35, 27, 27, 4},  {0, 0, 27, 27, 4},     {10, -35, 20, 27, 4},   {nan, 0, 100, 27, 4},
        {0, nan, 100, 27, 4},  {10, -35, nan, 27, 4}, {10, -35, 100, nan, 4}, {inf, 0, 100, 27, 4},
        {10, -35, inf, 27, 4}, {10, -35, 100, 27, 0}, {10, -35, 100, 27, -3}, {0, 0, thin, 0, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Sunburst::hit(arcs, c.dx, c.dy, c.radius, c.hole, c.levels), Hit::none())
            << c.dx << " " << c.dy << " " << c.radius << " " << c.hole << " " << c.levels;
}

void expectPoint(Point p, double x, double y) {
    EXPECT_NEAR(p.x, x, 1e-9);
    EXPECT_NEAR(p.y, y, 1e-9);
}

TEST(Path, QuarterRingInTheTopRight) {
    const auto ring = Sunburst::path({0, 0}, 10, 20, 0, 90);
    expectPoint(ring.outerStart(), 0, -20);
    expectPoint(ring.outerEnd(), 20, 0);
    expectPoint(ring.innerEnd(), 10, 0);
    expectPoint(ring.innerStart(), 0, -10);

    const auto points = ring.polyline(10);
    ASSERT_EQ(points.size(), 20u); // 10 + 10 steps, each arc with both ends
    expectPoint(points.front(), 0, -20);
    expectPoint(points[9], 20, 0);
    expectPoint(points[10], 10, 0);
    expectPoint(points.back(), 0, -10);
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_NEAR(std::hypot(points[i].x, points[i].y), i < 10 ? 20 : 10, 1e-9) << i;
        EXPECT_GE(points[i].x, -1e-9);
        EXPECT_LE(points[i].y, 1e-9);
    }
}

TEST(Path, WedgeAndOddSteps) {
    const auto wedge = Sunburst::path({5, 5}, 0, 10, 90, 180).polyline(45);
    ASSERT_EQ(wedge.size(), 4u);
    expectPoint(wedge[0], 15, 5);
    expectPoint(wedge[2], 5, 15);
    expectPoint(wedge[3], 5, 5);

    // A step that makes no sense yields a bounded outline, not an endless one.
    const auto ring = Sunburst::path({0, 0}, 10, 20, 0, 360);
    for (double step : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), 1e-300}) {
        const auto points = ring.polyline(step);
        EXPECT_GE(points.size(), 4u);
        EXPECT_LE(points.size(), 2u * 3601u);
    }
}

TEST(Path, FlatnessBoundsTheChordError) {
    for (double r : {5.0, 100.0, 1000.0}) {
        const double flatness = 0.25;
        const double step = Sunburst::stepForFlatness(r, flatness);
        const auto points = Sunburst::path({0, 0}, 0, r, 0, 360).polyline(step);
        for (std::size_t i = 0; i + 2 < points.size(); ++i) {
            const Point mid{(points[i].x + points[i + 1].x) / 2, (points[i].y + points[i + 1].y) / 2};
            EXPECT_LE(r - std::hypot(mid.x, mid.y), flatness + 1e-9) << r << " " << i;
        }
    }
    EXPECT_EQ(Sunburst::stepForFlatness(0, 0.25), 90);
}

} // namespace
} // namespace tokiro
