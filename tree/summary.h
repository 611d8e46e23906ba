#pragma once

#include "tree/category.h"
#include "tree/node.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace tokiro {

// The `limit` largest of the nodes offered one by one, largest first, equal sizes in the order
// they were offered (what a stable sort by size cut to `limit` gives), without holding more than
// `limit` of them: a folder of millions of children costs one pass, not a copy and a sort.
class Largest {
public:
    explicit Largest(std::size_t limit)
        : limit_(limit) {}
    void offer(const Node* node);
    const std::vector<const Node*>& nodes() const& { return kept_; }
    std::vector<const Node*> nodes() && { return std::move(kept_); }

private:
    std::size_t limit_;
    std::vector<const Node*> kept_;
};

// Bytes per category and, per category, the 60 largest outermost items (nodes of the tree,
// which owns them). A category with no bytes or no items has no entry.
struct Summary {
    static constexpr std::size_t itemLimit = 60;

    Summary() = default;
    explicit Summary(const Node& root);

    std::map<Category, std::int64_t> totals;
    std::map<Category, std::vector<const Node*>> items;
};

} // namespace tokiro
