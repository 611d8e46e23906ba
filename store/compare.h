#pragma once

#include "store/record.h"
#include "tree/node.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tokiro::Records {

// Items whose size changed by at least `minimum`, largest change first, at most `limit`.
// A parent is hidden by a child carrying at least 0.8 of its change in the same direction,
// whatever `minimum` is. Items meet by their names as a record keeps them (`storedText`), from
// the roots down: roots of different names share no item, and of two siblings of one name the
// later counts. A change is named by the scanned tree's own bytes where it has them. Equal
// changes are ordered by path (byte order), so the list is the same on every run. Time and
// memory grow with the number of nodes and the bytes of their names, not with their depth.
std::vector<Change> diff(const Node& oldRoot, const Node& newRoot, std::int64_t minimum = 10'000'000,
                         std::size_t limit = 100);

// What a list of changes leaves out, so that the list and this add up to the roots' change.
struct LeftOut {
    // Changed items outside every listed one that hold none: each counted where its change is
    // whole (a folder, not also its changed files), never a root.
    std::size_t count = 0;
    // The roots' change less that of the outermost listed items.
    std::int64_t delta = 0;
    friend bool operator==(const LeftOut&, const LeftOut&) = default;
};
struct Comparison {
    std::vector<Change> changes;
    LeftOut leftOut;
};
// `diff` with what it leaves out.
Comparison compare(const Node& oldRoot, const Node& newRoot, std::int64_t minimum = 10'000'000,
                   std::size_t limit = 100);

} // namespace tokiro::Records
