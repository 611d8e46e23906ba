/*
 * Turns a scan's category totals and the volume's space into segments, then into the widths,
 * angles, labels and opacities the category charts draw. The list from `segments` can pass through
 * `based`, which fits it to the disk or the place, and then feeds the bar, legend and doughnut
 * functions. Bar pieces and legend entries refer to segments by index, whereas the doughnut builds
 * its own slices, so an index from `pieHit` belongs to the slice list. The functions share no
 * state, but the id "rest" and an empty category both mark the unexplained space and must stay in
 * step.
 */
#include "chart/segments.h"

#include "tree/sizes.h"
#include "words/wording.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tokiro::Charts {

namespace {
std::int64_t totalOf(const Summary& summary, Category c) {
    auto it = summary.totals.find(c);
    return it == summary.totals.end() ? 0 : it->second;
}

std::string_view restTitle(Target::Kind kind) {
    if (kind != Target::Kind::wholeDisk) return Wording::outsidePlace;
    return Wording::systemRest;
}
} // namespace

std::vector<Segment> segments(const Summary* summary, bool scanning, const DiskSpace& space,
                              Target::Kind kind, bool dark) {
    std::vector<Segment> out;
    std::int64_t sum = 0;
    // While a scan runs its partial totals are ignored, so `sum` stays 0 and all used space falls
    // to the rest below.
    if (summary && !scanning) {
        std::vector<Category> sorted;
        for (auto c : allCategories)
            if (totalOf(*summary, c) > 0) sorted.push_back(c);
        std::stable_sort(sorted.begin(), sorted.end(),
                         [&](Category a, Category b) { return totalOf(*summary, a) > totalOf(*summary, b); });
        // Counted before the loop because the hue spacing depends on how many categories bear a
        // colour.
        const auto colored = std::count_if(sorted.begin(), sorted.end(),
                                           [](Category c) { return Sunburst::hue(c).has_value(); });
        int rank = 0;
        for (auto c : sorted) {
            Segment s;
            s.id = "c" + std::to_string(id(c));
            s.title = std::string(title(c));
            s.bytes = totalOf(*summary, c);
            s.category = c;
            if (Sunburst::hue(c)) {
                // The middle of the rank's equal share of the colour circle: with three coloured
                // categories the hues lie at 60, 180 and 300 degrees. Grey ones do not advance the
                // rank, so they leave no gap.
                const double mid =
                    (rank + 0.5) / static_cast<double>(std::max<std::int64_t>(colored, 1)) * 360;
                s.color = Sunburst::color(Sunburst::rainbow(mid, 1, dark)).rgb;
                s.alpha = 1;
                ++rank;
            } else {
                s.color = Sunburst::grey;
                s.alpha = 0.5;
            }
            sum = addSizes(sum, s.bytes);
            out.push_back(std::move(s));
        }
    }
    const std::int64_t rest = subtractSizes(space.used(), sum);
    if (rest > 0) {
        Segment s;
        s.id = "rest";
        // An empty list here means no category was added, so the segment stands for all used
        // space, not a remainder. The category stays unset, which is how `based` recognises it.
        s.title = std::string(out.empty() ? Wording::inUse : restTitle(kind));
        s.bytes = rest;
        s.textColored = true;
        s.alpha = 0.22;
        out.push_back(std::move(s));
    }
    return out;
}

// With categories of 60 and 20, a rest of 120 and a disk of 400, the disk basis gives a whole of
// 400 and a full bar of 60; the place basis gives 80 for both. The row of 60 thus reads 15% or
// 75%.
Based based(const std::vector<Segment>& segments, Basis basis, std::int64_t diskTotal) {
    Based out;
    std::int64_t largest = 0;
    std::int64_t sum = 0;
    for (const auto& s : segments) {
        if (!s.category) {
            if (basis == Basis::disk) out.segments.push_back(s);
            continue;
        }
        out.segments.push_back(s);
        largest = std::max(largest, s.bytes);
        if (s.bytes > 0) sum = addSizes(sum, s.bytes);
    }
    const auto atLeastOne = [](std::int64_t v) { return std::max<std::int64_t>(v, 1); };
    out.whole = atLeastOne(basis == Basis::disk ? diskTotal : sum);
    out.barWhole = atLeastOne(basis == Basis::disk ? largest : sum);
    return out;
}

// The limit is tested before rounding, and 0 bytes also read "<0.1%". A total below 1 counts as 1
// to avoid dividing by zero.
std::string percentText(std::int64_t bytes, std::int64_t total) {
    const double p = static_cast<double>(bytes) / static_cast<double>(std::max<std::int64_t>(total, 1)) * 100;
    if (p < 0.1) return "<0.1%";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f%%", p);
    return buf;
}

// Red must be tested first, since such values also pass the orange test. With a total of 1000, 49
// free is red, 50 to 99 orange and 100 plain text; a total and free space of 0 give plain text.
FreeColor freeColor(const DiskSpace& space) {
    if (space.free < space.total / 20) return FreeColor::red;
    if (space.free < space.total / 10) return FreeColor::orange;
    return FreeColor::text;
}

std::vector<BarPiece> barLayout(const std::vector<Segment>& segments, std::int64_t total, double width) {
    std::vector<BarPiece> pieces;
    pieces.reserve(segments.size());
    // A width that is no length draws nothing; a share larger than the disk (sizes from a record
    // are taken as stored) ends with the bar.
    const double bar = std::isfinite(width) ? std::max(width, 0.0) : 0;
    const double whole = static_cast<double>(std::max<std::int64_t>(total, 1));
    for (const auto& s : segments) {
        // Two points of each share go to the gap. At width 200 and total 1000, 500 bytes give 98,
        // 15 bytes give raw 1 drawn as 2, and 10 bytes give 0. `bar` is never negative, as
        // std::clamp needs its bounds in order.
        const double raw = std::clamp(static_cast<double>(s.bytes) / whole * bar - 2, 0.0, bar);
        // Hidden segments keep their entry, so piece i still belongs to segment i.
        pieces.push_back({raw, raw == 0 ? 0 : std::max(raw, 2.0)});
    }
    return pieces;
}

std::optional<std::size_t> barHover(const std::vector<BarPiece>& pieces, double x) {
    double start = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        // The gap counts with the piece before it: widths 98 and 2 cover 0 to 100 and 100 to 104,
        // each without its end. A hidden piece still takes its 2 points.
        const double end = start + pieces[i].width + 2;
        if (x >= start && x < end) return pieces[i].raw > 0 ? std::optional(i) : std::nullopt;
        start = end;
    }
    return std::nullopt;
}

// On a bar of 300, hovering at 20, 150 and 280 gives 100, 150 and 200. Below a width of 200 the
// two limits would cross, so the centre stays at 100.
double popupCenter(double barWidth, double hoverX) {
    return std::min(std::max(barWidth - 100, 100.0), std::max(hoverX, 100.0));
}

LegendItems legend(const std::vector<Segment>& segments, std::int64_t total) {
    LegendItems items;
    const double whole = static_cast<double>(std::max<std::int64_t>(total, 1));
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (static_cast<double>(segments[i].bytes) / whole >= 0.001)
            items.shown.push_back(i);
        else
            items.tiny = addSizes(items.tiny, segments[i].bytes);
    }
    return items;
}

// Sizes 600, 10, 5 and a rest of 385 give slices ending at 216, 221.4 and 360 degrees: the 10 and
// 5 merge into a "tiny" slice of 15.
std::vector<Slice> pieSlices(const std::vector<Segment>& segments) {
    // Shares of a sum in double: sizes from a record may add up past 64 bits, and a saturated sum
    // would let the slices run round more than once. A size of 0 or less has no share.
    double sum = 0;
    for (const auto& s : segments)
        if (s.bytes > 0) sum += static_cast<double>(s.bytes);
    struct Share {
        Segment segment;
        double share;
    };
    std::vector<Share> large;
    std::int64_t small = 0;
    double smallShare = 0;
    for (const auto& s : segments) {
        // Also keeps the division valid: a positive size here means `sum` is positive.
        if (s.bytes <= 0) continue;
        const double share = static_cast<double>(s.bytes) / sum;
        if (share >= 0.015) {
            large.push_back({s, share});
        } else {
            small = addSizes(small, s.bytes);
            smallShare += share;
        }
    }
    if (small > 0) {
        Segment tiny;
        tiny.id = "tiny";
        tiny.title = std::string(Wording::otherSmallKinds);
        tiny.bytes = small;
        tiny.color = Sunburst::grey;
        tiny.alpha = 0.55;
        // Without a large "rest" this is the end of the list, so the merged slice comes last. A
        // "rest" under the limit has itself been merged.
        auto rest =
            std::find_if(large.begin(), large.end(), [](const Share& p) { return p.segment.id == "rest"; });
        large.insert(rest, {std::move(tiny), smallShare});
    }
    std::vector<Slice> slices;
    slices.reserve(large.size());
    double angle = 0;
    for (auto& p : large) {
        const double end = std::min(angle + p.share * 360, 360.0);
        slices.push_back({std::move(p.segment), angle, end});
        angle = end;
    }
    // Every positive size is in some slice, so together they close the circle; rounding must not
    // leave a sliver before twelve o'clock that no slice owns.
    if (!slices.empty()) slices.back().a1 = 360;
    return slices;
}

std::optional<std::size_t> pieHit(const std::vector<Slice>& slices, double dx, double dy, double inner,
                                  double outer) {
    const double r = std::hypot(dx, dy);
    // Written as a negation so that a NaN radius is rejected too.
    if (!(r >= inner && r <= outer)) return std::nullopt;
    // The swapped arguments put 0 at the top and run clockwise with y downward: (10, 0) gives 90,
    // and (-10, 0) gives -90, which becomes 270.
    double theta = std::atan2(dx, -dy) * 180 / M_PI;
    if (theta < 0) theta += 360;
    for (std::size_t i = 0; i < slices.size(); ++i)
        if (slices[i].a0 <= theta && theta < slices[i].a1) return i;
    return std::nullopt;
}

// Hovering takes precedence over the selection. Merged and rest slices have no category, so any
// selection dims them: "tiny" goes from 0.55 to 0.22.
double pieOpacity(const Slice& slice, const std::optional<std::string>& hovered,
                  std::optional<Category> selected) {
    const double base = slice.segment.id == "rest" ? 0.14 : slice.segment.alpha;
    double f = 1;
    if (hovered)
        f = slice.segment.id == *hovered ? 1 : 0.4;
    else if (selected)
        f = slice.segment.category == selected ? 1 : 0.4;
    return base * f;
}

} // namespace tokiro::Charts
