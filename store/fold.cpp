/*
 * Condenses subtrees into byte totals per category. For one node, its own loose buckets are copied
 * and each child too small to stay a node is walked down to its last descendant, so no byte of
 * that child is lost when it disappears from a record.
 */
#include "store/fold.h"

#include <limits>
#include <utility>
#include <vector>

namespace tokiro::Records {

namespace {

__extension__ typedef __int128 Wide; // sums and differences of 64-bit sizes never overflow here

std::int64_t clamp128(Wide v) {
    if (v > std::numeric_limits<std::int64_t>::max()) return std::numeric_limits<std::int64_t>::max();
    if (v < std::numeric_limits<std::int64_t>::min()) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(v);
}

} // namespace

Loose compactedLoose(const Node& node) {
    Loose loose = node.loose;
    for (const auto& child : node.children)
        if (!staysNode(*child)) fold(*child, loose, node.category);
    return loose;
}

void fold(const Node& node, Loose& into, std::optional<Category> fallback) {
    // Explicit stack: a folded folder may hide an arbitrarily deep chain of small folders.
    std::vector<std::pair<const Node*, std::optional<Category>>> pending{{&node, fallback}};
    while (!pending.empty()) {
        auto [n, nFallback] = pending.back();
        pending.pop_back();
        for (const auto& [c, bytes] : n->loose.entries())
            into.add(c, bytes);
        // What neither buckets nor children account for: size 100 with 30 loose and children of 50
        // leaves 20. A rest of zero or less adds nothing.
        Wide rest = static_cast<Wide>(n->size) - n->looseTotal();
        auto childFallback = n->category ? n->category : nFallback;
        // Pushed last to first, so the stack gives them back in tree order.
        for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) {
            rest -= (*it)->size;
            pending.emplace_back(*it, childFallback);
        }
        if (rest > 0) into.add(n->category.value_or(nFallback.value_or(Category::other)), clamp128(rest));
    }
}

} // namespace tokiro::Records
