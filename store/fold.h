#pragma once

#include "tree/node.h"

#include <cstdint>
#include <optional>

namespace tokiro::Records {

// Children below this many bytes are folded into their parent's loose buckets on saving.
inline constexpr std::int64_t keepMin = 1'000'000;

inline bool staysNode(const Node& child) {
    return child.size >= keepMin;
}

// The node's loose buckets plus every child that does not stay a node, folded.
Loose compactedLoose(const Node& node);

// Adds every byte of the subtree under `node` to `into`: loose buckets by their category,
// a node's own bytes to its category, else the nearest one above inside the subtree, else
// `fallback`, else other.
void fold(const Node& node, Loose& into, std::optional<Category> fallback);

} // namespace tokiro::Records
