#include "chart/treemap.h"

#include "chart/sunburst.h"
#include "tree/paths.h"
#include "tree/sizes.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>

namespace tokiro::Treemap {

Rect Rect::inset(double by) const {
    const double dx = std::min(by, w / 2), dy = std::min(by, h / 2);
    return {x + dx, y + dy, w - 2 * dx, h - 2 * dy};
}

Rect inside(const Tile& tile) {
    const Rect in = tile.rect.inset(frame);
    if (!tile.titled) return in;
    const double band = std::min(titleBand - frame, in.h);
    return {in.x, in.y + band, in.w, in.h - band};
}

namespace {

struct Item {
    const Node* node;    // none for the small-files tile
    std::uint32_t order; // in the folder's children, for a stable order of equal sizes
    std::int64_t bytes;
    double area;
    double a0; // the ring's start angle and width, for the colour and the folder's children
    double angle;
    Rect rect;
};

// The worse of the longest and the flattest item of a row of `sum` laid along `side`.
double worstRatio(double sum, double smallest, double largest, double side) {
    const double side2 = side * side, sum2 = sum * sum;
    return std::max(side2 * largest / sum2, sum2 / (side2 * smallest));
}

// Rows along the shorter side of what is left, each grown while its worst aspect ratio gets
// better; the items keep their order.
void squarify(std::vector<Item>& items, Rect r) {
    std::size_t i = 0;
    const std::size_t n = items.size();
    while (i < n) {
        const bool wide = r.w >= r.h;
        const double side = wide ? r.h : r.w;
        const double extent = wide ? r.w : r.h;
        if (side <= 0 || extent <= 0) {
            for (; i < n; ++i)
                items[i].rect = {r.x, r.y, 0, 0};
            return;
        }
        double sum = 0, smallest = std::numeric_limits<double>::infinity(), largest = 0;
        double worst = std::numeric_limits<double>::infinity();
        std::size_t j = i;
        for (; j < n; ++j) {
            const double a = items[j].area;
            const double s = sum + a, lo = std::min(smallest, a), hi = std::max(largest, a);
            const double w = worstRatio(s, lo, hi, side);
            if (j > i && w > worst) break;
            sum = s;
            smallest = lo;
            largest = hi;
            worst = w;
        }
        // Rounding must not push the last row past the rectangle.
        const double thick = std::min(sum / side, extent);
        double before = 0;
        for (std::size_t k = i; k < j; ++k) {
            // From the running sum, so the row ends exactly at the side's end.
            const double start = side * before / sum;
            before += items[k].area;
            const double stop = k + 1 == j ? side : side * before / sum;
            items[k].rect = wide ? Rect{r.x, r.y + start, thick, stop - start}
                                 : Rect{r.x + start, r.y, stop - start, thick};
        }
        if (wide) {
            r.x += thick;
            r.w = std::max(0.0, r.w - thick);
        } else {
            r.y += thick;
            r.h = std::max(0.0, r.h - thick);
        }
        i = j;
    }
}

struct Builder {
    bool dark;
    std::vector<Tile> tiles;
    // One list per depth, reused across folders; a deque so that going deeper keeps the lists
    // of the folders above in place.
    std::deque<std::vector<Item>> byDepth;

    void add(const Node& folder, Rect room, int depth, int parent, double from, double to) {
        if (folder.size <= 0 || room.area() <= 0) return;
        if (byDepth.size() < static_cast<std::size_t>(depth)) byDepth.resize(depth);
        std::vector<Item>& items = byDepth[depth - 1];
        items.clear();

        // A child counts at most as its folder, as on the ring; children that add up to more
        // than the folder share its inside instead of spilling out of it.
        const auto counted = [&](const Node& c) { return std::clamp<std::int64_t>(c.size, 0, folder.size); };
        std::int64_t childSum = 0;
        for (const auto& c : folder.children)
            childSum = addSizes(childSum, counted(*c));
        const std::int64_t whole = std::max(folder.size, childSum);
        const double perByte = room.area() / static_cast<double>(whole);

        // The area grows with the size, so the children a stable sort would place before the
        // first too small are exactly the large enough: a folder of 100,000 small files costs
        // one pass, not a sort.
        std::uint32_t order = 0;
        for (const auto& c : folder.children) {
            if (const std::int64_t b = counted(*c); b > 0 && static_cast<double>(b) * perByte >= minArea)
                items.push_back({c, order, b, static_cast<double>(b) * perByte, 0, 0, {}});
            ++order;
        }
        // Stable by the children's order, without the buffer a stable sort takes per folder.
        std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
            return a.node->size != b.node->size ? a.node->size > b.node->size : a.order < b.order;
        });

        const double span = to - from;
        double start = from;
        std::int64_t placed = 0;
        for (Item& item : items) {
            const double angle = static_cast<double>(item.bytes) * span / static_cast<double>(folder.size);
            item.a0 = start;
            item.angle = angle;
            start += angle;
            placed = addSizes(placed, item.bytes);
        }
        if (const std::int64_t rest = subtractSizes(whole, placed);
            rest > 0 && static_cast<double>(rest) * perByte >= minArea)
            items.push_back(
                {nullptr, order, rest, static_cast<double>(rest) * perByte, start, to - start, {}});
        squarify(items, room);

        // Indexed: deeper folders reuse other lists, but this one's elements must be read
        // afresh after each of them.
        for (std::size_t i = 0; i < byDepth[depth - 1].size(); ++i) {
            const Item item = byDepth[depth - 1][i];
            const int index = static_cast<int>(tiles.size());
            Tile tile{item.node, item.bytes,     item.rect, depth, parent,
                      index + 1, Sunburst::grey, false,     1,     false};
            if (item.node) {
                const Sunburst::Paint paint =
                    Sunburst::color(Sunburst::rainbow(item.a0 + item.angle * 0.5, depth, dark));
                tile.color = paint.rgb;
                tile.light = paint.light;
            } else {
                tile.alpha = Sunburst::remainderAlpha;
            }
            const bool nests = item.node && item.node->isDirectory && !item.node->children.empty();
            tile.titled = nests && item.rect.w >= titledFrom && item.rect.h >= titledFrom;
            tiles.push_back(tile);
            if (nests) {
                const Rect in = inside(tile);
                if (in.w >= minInside && in.h >= minInside)
                    add(*item.node, in, depth + 1, index, item.a0, item.a0 + item.angle);
            }
            tiles[index].end = static_cast<int>(tiles.size());
        }
    }
};

} // namespace

std::vector<Tile> layout(const Node& focus, Rect bounds, bool dark) {
    Builder builder{dark, {}, {}};
    if (!std::isfinite(bounds.area()) || bounds.w <= 0 || bounds.h <= 0) return {};
    // No more tiles than the area holds; past a screenful the list grows as it needs.
    builder.tiles.reserve(static_cast<std::size_t>(std::min(bounds.area() / minArea, 1e5)));
    builder.add(focus, bounds, 1, -1, 0, 360);
    return std::move(builder.tiles);
}

std::string name(const Tile& tile) {
    return tile.node ? Paths::lastPathComponent(tile.node->name) : std::string(Sunburst::remainderName);
}

std::optional<std::size_t> hit(const std::vector<Tile>& tiles, double x, double y) {
    std::optional<std::size_t> found;
    // Siblings do not overlap: once a tile holds the point, only its subtree can hold it deeper.
    std::size_t i = 0, limit = tiles.size();
    while (i < limit) {
        const Tile& t = tiles[i];
        if (t.rect.contains(x, y)) {
            found = i;
            limit = static_cast<std::size_t>(t.end);
            ++i;
        } else {
            i = static_cast<std::size_t>(std::max<int>(t.end, static_cast<int>(i) + 1));
        }
    }
    return found;
}

bool related(const std::vector<Tile>& tiles, std::size_t a, std::size_t b) {
    if (a >= tiles.size() || b >= tiles.size()) return false;
    if (a > b) std::swap(a, b);
    return a == b || b < static_cast<std::size_t>(tiles[a].end);
}

std::optional<std::size_t> neighbour(const std::vector<Tile>& tiles, std::size_t from, Direction direction) {
    if (from >= tiles.size()) return std::nullopt;
    const Tile& f = tiles[from];
    const std::size_t first = f.parent < 0 ? 0 : static_cast<std::size_t>(f.parent) + 1;
    const std::size_t last = f.parent < 0 ? tiles.size() : static_cast<std::size_t>(tiles[f.parent].end);
    // Edges that touch may differ by rounding.
    constexpr double slack = 1e-6;
    const bool across = direction == Direction::left || direction == Direction::right;

    std::optional<std::size_t> best;
    bool bestOverlaps = false;
    double bestGap = 0, bestOff = 0;
    for (std::size_t i = first; i < last; i = std::max(i + 1, static_cast<std::size_t>(tiles[i].end))) {
        const Tile& c = tiles[i];
        if (i == from || c.isSmall()) continue;
        double gap;
        switch (direction) {
        case Direction::right:
            gap = c.rect.x - (f.rect.x + f.rect.w);
            break;
        case Direction::left:
            gap = f.rect.x - (c.rect.x + c.rect.w);
            break;
        case Direction::down:
            gap = c.rect.y - (f.rect.y + f.rect.h);
            break;
        default:
            gap = f.rect.y - (c.rect.y + c.rect.h);
            break;
        }
        if (gap < -slack) continue;
        gap = std::max(gap, 0.0);
        const double fLo = across ? f.rect.y : f.rect.x, fHi = fLo + (across ? f.rect.h : f.rect.w);
        const double cLo = across ? c.rect.y : c.rect.x, cHi = cLo + (across ? c.rect.h : c.rect.w);
        const bool overlaps = std::min(fHi, cHi) - std::max(fLo, cLo) > slack;
        const double off = std::abs((cLo + cHi) / 2 - (fLo + fHi) / 2);
        // Lined up beats beside; then the nearer, then the better centred.
        const bool better =
            !best || (overlaps != bestOverlaps ? overlaps
                      : overlaps ? (gap < bestGap - slack || (gap <= bestGap + slack && off < bestOff))
                                 : gap + off < bestGap + bestOff);
        if (better) {
            best = i;
            bestOverlaps = overlaps;
            bestGap = gap;
            bestOff = off;
        }
    }
    return best;
}

} // namespace tokiro::Treemap
