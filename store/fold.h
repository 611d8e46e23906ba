#pragma once

#include "scan/node.h"
#include "store/record.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tokiro::Records {

// Children below this many bytes are folded into their parent's loose buckets on saving.
inline constexpr std::int64_t keepMin = 1'000'000;

// A node as a snapshot stores it.
struct NodeRecord {
    std::string name;
    bool isDirectory = false;
    std::int64_t size = 0;
    std::optional<std::int64_t> category; // raw identifier as stored
    std::vector<std::pair<std::int64_t, std::int64_t>> loose;
    std::vector<NodeRecord> children;

    friend bool operator==(const NodeRecord&, const NodeRecord&) = default;
};

inline bool staysNode(const Node& child) {
    return child.size >= keepMin;
}

// The node's loose buckets plus every child that does not stay a node, folded.
Loose compactedLoose(const Node& node);

// The compacted record of the tree under `node` (no depth limit).
NodeRecord dto(const Node& node);

// Adds every byte of the subtree under `node` to `into`: loose buckets by their category,
// a node's own bytes to its category, else the nearest one above inside the subtree, else
// `fallback`, else other.
void fold(const Node& node, Loose& into, std::optional<Category> fallback);

// Rebuilds a tree; nodes deeper than 63 get no children.
std::unique_ptr<Node> node(const NodeRecord& record, Node* parent, int depth);

// Items whose size changed by at least `minimum`, largest change first, at most `limit`.
// A parent is hidden by a child carrying at least 0.8 of its change in the same direction,
// whatever `minimum` is. Items meet by their names as a record keeps them (`storedText`), from
// the roots down: roots of different names share no item, and of two siblings of one name the
// later counts. A change is named by the scanned tree's own bytes where it has them. Equal
// changes are ordered by path (byte order), so the list is the same on every run. Time and
// memory grow with the number of nodes and the bytes of their names, not with their depth.
std::vector<Change> diff(const Node& oldRoot, const Node& newRoot, std::int64_t minimum = 10'000'000,
                         std::size_t limit = 100);

} // namespace tokiro::Records
