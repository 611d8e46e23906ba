#pragma once

#include "chart/color.h"
#include "tree/node.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The folder tab's other view of a folder: nested rectangles whose areas follow the sizes,
// laid out by the squarified method (rows along the shorter side, each grown while it makes
// its worst aspect ratio better). Pure, like the ring's layout beside it.
namespace tokiro::Treemap {

// In the view's coordinates, y down; half-open: a point on the right or bottom edge belongs to
// the neighbour.
struct Rect {
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;

    double area() const { return w * h; }
    bool contains(double px, double py) const { return px >= x && px < x + w && py >= y && py < y + h; }
    // Shrunk by `by` on every side; never below an empty rectangle at its centre.
    Rect inset(double by) const;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// A folder's children lie this far inside its tile, so its colour shows as a frame.
inline constexpr double frame = 2;
// A child whose area would be below this (square pixels) gets no tile: it joins its folder's
// small-files tile, as the ring folds thin children into its grey remainder.
inline constexpr double minArea = 9;
// A folder's inside narrower or lower than this is not laid out: its tile stays whole.
inline constexpr double minInside = 3;
// A folder tile at least this wide and high keeps a band this high along its top for its
// name, above its children.
inline constexpr double titleBand = 15;
inline constexpr double titledFrom = 60;

struct Tile {
    const Node* node = nullptr; // none for a folder's small-files tile
    std::int64_t bytes = 0;
    Rect rect;
    int depth = 1;   // 1 for the focus's children
    int parent = -1; // index of the folder tile around this one; -1 directly in the focus
    int end = 0;     // one past the last tile inside this one: its subtree is [index, end)
    Sunburst::Rgb color = Sunburst::grey;
    bool light = false;
    double alpha = 1;
    bool titled = false; // the folder's name band runs along its top

    bool isSmall() const { return node == nullptr; }
};

// The rectangle a folder tile's children share: its inside within the frame, below the name
// band when it has one.
Rect inside(const Tile& tile);

// The tiles of `focus` within `bounds`, in pre-order: a tile, the tiles inside it, then its
// next sibling; a folder's small-files tile follows its children. Children are placed largest
// first (equal sizes keep their order in `children`). Each tile's area is its share of its
// folder's inside (the bounds for the focus), where a child larger than its folder counts as
// the folder's size and children adding up to more than the folder share out its inside. The
// colours are the ring's: the rainbow at the angle the ring would give the item, by depth.
// Reads the tree only; empty when focus.size <= 0 or the bounds hold no tile.
std::vector<Tile> layout(const Node& focus, Rect bounds, bool dark = true);

// The tile's name as the views show it: the node's last path component, or the remainder's.
std::string name(const Tile& tile);

// The deepest tile under the point, or none.
std::optional<std::size_t> hit(const std::vector<Tile>& tiles, double x, double y);

// Whether one of the two tiles lies inside the other, or they are the same.
bool related(const std::vector<Tile>& tiles, std::size_t a, std::size_t b);

// The sibling tile beside `from` in a direction (never a small-files tile): among those whose
// rectangle starts past `from`'s edge that way, the nearest, then the one best lined up with
// it. None at the edge.
enum class Direction { left, right, up, down };
std::optional<std::size_t> neighbour(const std::vector<Tile>& tiles, std::size_t from, Direction direction);

} // namespace tokiro::Treemap
