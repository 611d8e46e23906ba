#pragma once

#include "tree/category.h"

#include <optional>

namespace tokiro::Sunburst {

// Every component lies in 0…1; hue is a fraction of a full turn.
struct Hsb {
    double h = 0;
    double s = 0;
    double b = 0;
    friend bool operator==(const Hsb&, const Hsb&) = default;
};

// Non-linear sRGB components, 0…1, opacity 1.
struct Rgb {
    double r = 0;
    double g = 0;
    double b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The platform's plain grey: the remainder segments and the colourless categories.
inline constexpr Rgb grey{0.5, 0.5, 0.5};

// The fill colour and whether it counts as light (dark text reads better on it).
struct Paint {
    Rgb rgb;
    bool light = false;
    friend bool operator==(const Paint&, const Paint&) = default;
};

// The hue follows the angle `mid` (degrees) over three quarters of the wheel, so the first and
// the last segment of the circle never share a colour; saturation falls ring by ring.
Hsb rainbow(double mid, int level, bool dark);

// The standard HSB-to-RGB conversion. Components outside 0…1 (or not numbers) give `grey`.
Rgb toRgb(Hsb hsb);

// Relative luminance of the non-linear components, as the light test uses it.
double luminance(Rgb rgb);
// Strictly above 0.6.
bool isLight(double luminance);

Paint color(Hsb hsb);

// Nothing for the colourless categories `system` and `other`; otherwise a hue that tells the
// colour-bearing categories apart (the charts colour them by rank, not by this value).
std::optional<double> hue(Category c);

} // namespace tokiro::Sunburst
