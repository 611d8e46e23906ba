#include "chart/geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tokiro::Sunburst {

namespace {

double radians(double degrees) {
    return degrees * std::numbers::pi / 180;
}

// Enough points that a full circle at a 0.1° step is still drawn, few enough that a silly
// step (0, negative, not a number) cannot make a view allocate without bound.
constexpr int maxSteps = 3600;

int stepsFor(double a0, double a1, double maxStep) {
    const double sweep = std::abs(a1 - a0);
    if (!std::isfinite(sweep) || !(maxStep > 0)) return maxSteps;
    const double steps = std::ceil(sweep / maxStep);
    return static_cast<int>(std::clamp(steps, 1.0, static_cast<double>(maxSteps)));
}

void appendArc(std::vector<Point>& out, Point c, double r, double from, double to, int steps) {
    for (int i = 0; i <= steps; ++i)
        out.push_back(pointAt(c, r, from + (to - from) * i / steps));
}

} // namespace

Point pointAt(Point c, double r, double degrees) {
    const double t = radians(degrees);
    return {c.x + r * std::sin(t), c.y - r * std::cos(t)};
}

std::vector<Point> RingPath::polyline(double maxStepDegrees) const {
    const int steps = stepsFor(a0, a1, maxStepDegrees);
    std::vector<Point> out;
    out.reserve(2 * steps + 2);
    appendArc(out, center, outer, a0, a1, steps);
    if (inner > 0)
        appendArc(out, center, inner, a1, a0, steps);
    else
        out.push_back(center);
    return out;
}

RingPath path(Point center, double inner, double outer, double a0, double a1) {
    return {center, inner, outer, a0, a1};
}

double stepForFlatness(double r, double flatness) {
    // The sagitta of a chord spanning δ is r·(1 − cos(δ/2)).
    if (!(r > 0) || !(flatness > 0) || flatness >= r) return 90;
    return std::min(90.0, 2 * std::acos(1 - flatness / r) * 180 / std::numbers::pi);
}

Hit hit(const std::vector<Arc>& arcs, double dx, double dy, double radius, double hole, int levels) {
    if (!std::isfinite(dx) || !std::isfinite(dy) || !std::isfinite(radius) || !std::isfinite(hole))
        return Hit::none();
    if (!(radius > hole) || levels < 1) return Hit::none();
    const double r = std::sqrt(dx * dx + dy * dy);
    if (r < hole) return Hit::center();
    // The outer edge would be ring levels + 1; said outright so rounding cannot pull it onto the
    // last ring.
    if (r >= radius) return Hit::none();
    const double width = (radius - hole) / levels;
    const double t = (r - hole) / width;
    // Rings so thin that their width rounds to 0 leave no ring to find.
    if (!std::isfinite(t)) return Hit::none();
    // 0 <= t < levels up to rounding; clamped before the conversion so that it always fits.
    const int ring = static_cast<int>(std::clamp(std::floor(t), 0.0, levels - 1.0)) + 1;
    double theta = std::atan2(dx, -dy) * 180 / std::numbers::pi;
    if (theta < 0) theta += 360;
    for (const Arc& a : arcs)
        if (a.level == ring && a.a0 <= theta && theta < a.a1) return Hit::onArc(a);
    return Hit::none();
}

} // namespace tokiro::Sunburst
