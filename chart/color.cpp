/*
 * Turns an angle in degrees and a level into a paint: rainbow picks hue, saturation and
 * brightness, then color converts them through toRgb and flags light results by luminance. hue
 * sends a category's rank through the same rainbow.
 */
#include "chart/color.h"

#include <algorithm>
#include <cmath>

namespace tokiro::Sunburst {

Hsb rainbow(double mid, int level, bool dark) {
    // A full 360 degrees spans three quarters of the hue circle: 0 gives 0.38, 360 gives 1.13,
    // which wraps to 0.13.
    const double x = mid * 0.75 / 360 + 0.38;
    // trunc, not floor: the fraction keeps the sign of x.
    const double h = x - std::trunc(x);
    const double steps = static_cast<double>(level) - 1;
    if (dark) return {h, std::max(0.42, 0.64 - 0.06 * steps), 0.97};
    // Saturation drops with each level down to a floor: level 6 works out at 0.37 and gets 0.40.
    return {h, std::max(0.40, 0.72 - 0.07 * steps), 0.93};
}

Rgb toRgb(Hsb c) {
    const auto inUnit = [](double v) { return v >= 0 && v <= 1; };
    // NaN fails both comparisons, so it turns grey too, as does a negative hue.
    if (!inUnit(c.h) || !inUnit(c.s) || !inUnit(c.b)) return grey;
    // A hue of exactly 1 is the same turn as 0.
    const double sector = c.h == 1 ? 0 : c.h * 6;
    const int i = static_cast<int>(sector);
    const double f = sector - i;
    const double v = c.b;
    const double p = c.b * (1 - c.s);
    const double q = c.b * (1 - c.s * f);
    const double t = c.b * (1 - c.s * (1 - f));
    switch (i) {
    case 0:
        return {v, t, p};
    case 1:
        return {q, v, p};
    case 2:
        return {p, v, t};
    case 3:
        return {p, q, v};
    case 4:
        return {t, p, v};
    default:
        return {v, p, q};
    }
}

double luminance(Rgb c) {
    return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
}

bool isLight(double l) {
    return l > 0.6;
}

Paint color(Hsb hsb) {
    const Rgb rgb = toRgb(hsb);
    return {rgb, isLight(luminance(rgb))};
}

std::optional<double> hue(Category c) {
    switch (c) {
    case Category::system:
    case Category::other:
        return std::nullopt;
    default:
        break;
    }
    // The ten colour-bearing categories spread evenly over the rainbow in their raw order.
    int rank = 0;
    for (Category each : allCategories) {
        if (each == c) break;
        if (each != Category::system && each != Category::other) ++rank;
    }
    // Rank 0 lands on 18 degrees, hue 0.4175; level and dark don't affect h.
    return rainbow((rank + 0.5) / 10 * 360, 1, true).h;
}

} // namespace tokiro::Sunburst
