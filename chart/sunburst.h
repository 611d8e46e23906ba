#pragma once

#include "chart/color.h"
#include "tree/node.h"
#include "words/wording.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tokiro::Sunburst {

inline constexpr int levels = 4;
// A child narrower than this share of its folder's span gets no segment of its own.
inline constexpr double minDegrees = 3.5;
// A folder's grey remainder is drawn only from this width on.
inline constexpr double remainderDegrees = 1.5;
inline constexpr std::string_view remainderName = Wording::remainderName;
inline constexpr double remainderAlpha = 0.45;

// One ring segment. Angles in degrees, 0 at twelve o'clock, clockwise. `node` does not own:
// the scan tree outlives every layout made from it (removed subtrees are kept alive until the
// result is replaced).
struct Arc {
    std::string id; // "<level>-<index in the list>", unique within one list
    const Node* node = nullptr;
    std::string name;
    std::int64_t bytes = 0;
    double a0 = 0;
    double a1 = 0;
    int level = 1;
    Rgb color = grey;
    bool light = false;
    double alpha = 1;

    // The grey remainder of a folder: everything in it that has no segment of its own.
    bool isSmall() const { return node == nullptr; }

    friend bool operator==(const Arc&, const Arc&) = default;
};

// The rings of `focus` over the full circle, in pre-order: a segment, the segments inside it,
// its remainder, then its next sibling. Children are placed largest first (equal sizes keep
// their order in `children`). A child larger than its folder counts as the folder's size, so no
// segment is wider than its folder. Reads the tree only; an empty list when focus.size <= 0.
std::vector<Arc> layout(const Node& focus, bool dark = true, int levels = Sunburst::levels);

// Whether a and b lie on one line of descent (either contains the other's range on a deeper
// ring), or are the same segment. Symmetric.
bool related(const Arc& a, const Arc& b);

} // namespace tokiro::Sunburst
