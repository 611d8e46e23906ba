// What the window computes from a record before it paints: the header bar, its legend, the
// doughnut and the rings. Sizes come from the input, so every result must stay defined (UBSan
// checks) and within the bar or the circle (checked here).
#pragma once

#include "chart/geometry.h"
#include "chart/segments.h"
#include "chart/sunburst.h"

#include <cmath>
#include <cstdlib>

namespace tokiro::fuzz {

inline void require(bool ok) {
    if (!ok) std::abort();
}

inline void checkSegments(const std::vector<Charts::Segment>& list, std::int64_t total) {
    for (const auto& s : list) {
        require(s.bytes > 0);
        require(Charts::percentText(s.bytes, total).size() < 32);
    }
    constexpr double width = 600;
    const auto pieces = Charts::barLayout(list, total, width);
    require(pieces.size() == list.size());
    for (const auto& p : pieces)
        require(p.raw >= 0 && p.raw <= width && (p.width == 0 || (p.width >= 2 && p.width <= width)));
    for (double x : {0.0, 1.0, 299.5, 599.0, 1e9})
        if (auto i = Charts::barHover(pieces, x)) require(*i < pieces.size());

    const auto legend = Charts::legend(list, total);
    for (auto i : legend.shown)
        require(i < list.size());
    require(legend.tiny >= 0);

    const auto slices = Charts::pieSlices(list);
    double end = 0;
    for (const auto& s : slices) {
        require(s.segment.bytes > 0);
        require(s.a0 == end && s.a0 <= s.a1 && s.a1 <= 360);
        end = s.a1;
    }
    require(slices.empty() ? list.empty() : end == 360);
    for (auto [dx, dy] : {std::pair{0.0, -40.0}, {40.0, 0.0}, {-1.0, -40.0}, {0.0, 40.0}})
        if (auto i = Charts::pieHit(slices, dx, dy, 31, 50)) require(*i < slices.size());
}

inline void checkRings(const Node& root) {
    const auto arcs = Sunburst::layout(root);
    for (const auto& a : arcs)
        require(std::isfinite(a.a0) && std::isfinite(a.a1) && 0 <= a.a0 && a.a0 <= a.a1 && a.level >= 1 &&
                a.level <= Sunburst::levels);
    for (auto [dx, dy] : {std::pair{10.0, -35.0}, {-10.0, 35.0}, {10.0, -55.0}, {0.0, -90.0}})
        if (auto h = Sunburst::hit(arcs, dx, dy, 100, 27); h.kind == Sunburst::Hit::Kind::arc)
            require(h.arc.has_value());
}

} // namespace tokiro::fuzz
