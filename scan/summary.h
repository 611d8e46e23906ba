#pragma once

#include "scan/category.h"
#include "scan/node.h"

#include <cstdint>
#include <map>
#include <vector>

namespace tokiro {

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
