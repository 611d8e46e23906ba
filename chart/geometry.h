#pragma once

#include "chart/sunburst.h"

#include <optional>
#include <vector>

namespace tokiro::Sunburst {

// In the view's coordinates: y grows downward.
struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// The point at `degrees` (0 up, clockwise on screen) and distance `r` from `center`.
Point pointAt(Point center, double r, double degrees);

// The outline of one ring segment: the outer arc from a0 to a1 (clockwise), a straight step in,
// the inner arc back from a1 to a0, closed by a straight line. inner == 0 makes a pie wedge.
// Views turn it into their own path type: either the arcs themselves (with a path API whose
// angle 0 points right, pass (θ − 90)·π/180) or the polyline.
struct RingPath {
    Point center;
    double inner = 0;
    double outer = 0;
    double a0 = 0;
    double a1 = 0;

    Point outerStart() const { return pointAt(center, outer, a0); }
    Point outerEnd() const { return pointAt(center, outer, a1); }
    Point innerEnd() const { return pointAt(center, inner, a1); }
    Point innerStart() const { return pointAt(center, inner, a0); }

    // The closed outline as points, no arc step wider than `maxStepDegrees` (the closing point
    // is not repeated). A wedge has the centre once instead of an inner arc.
    std::vector<Point> polyline(double maxStepDegrees = 2) const;
};

RingPath path(Point center, double inner, double outer, double a0, double a1);

// The widest arc step whose chord stays within `flatness` of a circle of radius `r`.
double stepForFlatness(double r, double flatness);

// What lies under a point: a copy of a segment, the centre area, or nothing.
struct Hit {
    enum class Kind { arc, center, none };
    Kind kind = Kind::none;
    std::optional<Arc> arc; // set exactly when kind == arc

    static Hit onArc(Arc a) { return {Kind::arc, std::move(a)}; }
    static Hit center() { return {Kind::center, std::nullopt}; }
    static Hit none() { return {Kind::none, std::nullopt}; }

    friend bool operator==(const Hit&, const Hit&) = default;
};

// (dx, dy) is the point's offset from the centre. The centre area is r < hole; the rings share
// hole…radius equally, each starting where its inner edge lies, so r == radius is outside.
// Never fails: radius <= hole, levels < 1 or a non-finite input give `none`.
Hit hit(const std::vector<Arc>& arcs, double dx, double dy, double radius, double hole,
        int levels = Sunburst::levels);

} // namespace tokiro::Sunburst
