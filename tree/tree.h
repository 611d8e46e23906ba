#pragma once

#include "tree/node.h"

#include <memory>

namespace tokiro::Tree {

// The deepest a tree goes below its root (the root is 0), for every reader and writer of trees:
// the walks do not enter a folder at this depth, and records and exports deeper are refused, so
// whatever one part writes another reads back.
inline constexpr int maxDepth = 512;

// A deep copy of the subtree under `node`, its root without a parent. Background jobs work on
// copies so that the main thread may patch the tree on screen meanwhile.
std::unique_ptr<Node> clone(const Node& node);

// `node` is reachable from its root through the child lists (a node taken out of the tree
// keeps its parent link, so following parents alone is not enough).
bool attached(const Node* node, const Node* root);

// `node` is `ancestor` or lies inside it, by parent links.
bool within(const Node* node, const Node* ancestor);

// Takes `node` out of its parent's children (by identity) and subtracts its size from every
// ancestor. Returns the owning pointer; null when `node` has no parent or is not its child.
// The node stays in its tree's arena: the pointer frees nothing, and must not outlive the tree.
std::unique_ptr<Node> detach(Node* node);

} // namespace tokiro::Tree
