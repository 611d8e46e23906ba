#include "chart/sunburst.h"

#include "tree/paths.h"
#include "tree/sizes.h"

#include <algorithm>
#include <limits>

namespace tokiro::Sunburst {

namespace {

struct Builder {
    bool dark;
    int levels;
    std::vector<Arc> arcs;
    // Reused across folders: a redraw should not allocate once per folder.
    std::vector<std::vector<const Node*>> pickedByRing;

    std::string nextId(int ring) const { return std::to_string(ring) + "-" + std::to_string(arcs.size()); }

    void add(const Node& folder, int ring, double from, double to) {
        if (folder.size <= 0) return;
        const double span = to - from;
        const double total = static_cast<double>(folder.size);
        // A child counts at most as its folder: one that a record claims larger fills the folder's
        // span instead of running round the circle up to 10^19 times (views turn angles into
        // arc segments).
        const auto angleOf = [&](const Node& c) {
            return static_cast<double>(std::min(c.size, folder.size)) * span / total;
        };

        // The angle grows with the size, so the children a full stable sort would place before
        // the first thin one are exactly those wide enough: pick them in one pass and sort only
        // those. A folder of 100,000 files then costs one pass, not a sort.
        if (pickedByRing.size() < static_cast<std::size_t>(ring)) pickedByRing.resize(ring);
        auto& picked = pickedByRing[ring - 1];
        picked.clear();
        for (const auto& child : folder.children)
            if (angleOf(*child) >= minDegrees) picked.push_back(child);
        std::stable_sort(picked.begin(), picked.end(),
                         [](const Node* a, const Node* b) { return a->size > b->size; });

        double start = from;
        std::int64_t placed = 0;
        // Index loop: the recursion below may grow pickedByRing and move this vector's storage.
        for (std::size_t i = 0; i < pickedByRing[ring - 1].size(); ++i) {
            const Node& child = *pickedByRing[ring - 1][i];
            const double angle = angleOf(child);
            const Paint paint = color(rainbow(start + angle * 0.5, ring, dark));
            arcs.push_back({nextId(ring), &child, Paths::lastPathComponent(child.name), child.size, start,
                            start + angle, ring, paint.rgb, paint.light, 1});
            if (ring < levels && child.isDirectory && !child.children.empty())
                add(child, ring + 1, start, start + angle);
            placed = addSizes(placed, child.size);
            start += angle;
        }

        const std::int64_t rest = subtractSizes(folder.size, placed);
        if (rest <= 0) return;
        const double restAngle = span * static_cast<double>(rest) / total;
        if (restAngle < remainderDegrees) return;
        arcs.push_back({nextId(ring), nullptr, std::string(remainderName), rest, start,
                        std::min(to, start + restAngle), ring, grey, false, remainderAlpha});
    }
};

} // namespace

std::vector<Arc> layout(const Node& focus, bool dark, int levels) {
    Builder builder{dark, levels, {}, {}};
    if (levels >= 1) builder.add(focus, 1, 0, 360);
    return std::move(builder.arcs);
}

bool related(const Arc& a, const Arc& b) {
    constexpr double tolerance = 0.001;
    if (a.id == b.id) return true;
    if (a.level < b.level) return a.a0 <= b.a0 + tolerance && a.a1 >= b.a1 - tolerance;
    if (a.level > b.level) return a.a0 >= b.a0 - tolerance && a.a1 <= b.a1 + tolerance;
    return false;
}

} // namespace tokiro::Sunburst
