/*
 * Copies, tests and cuts trees in which a parent owns its children and each child points back to
 * it. Copying runs down through the children; the other functions climb the parent pointers, which
 * must therefore lead to live nodes.
 */
#include "scan/tree.h"

#include "scan/sizes.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace tokiro::Tree {

std::unique_ptr<Node> clone(const Node& node) {
    auto copy = [](const Node& from, Node* parent) {
        auto n = std::make_unique<Node>(from.name, from.isDirectory, from.category, parent);
        n->size = from.size;
        n->loose = from.loose;
        return n;
    };
    auto root = copy(node, nullptr);
    // Iterative: real trees can be deeper than a thread's stack likes.
    std::vector<std::pair<const Node*, Node*>> work{{&node, root.get()}};
    while (!work.empty()) {
        // Taken by value, since pop_back destroys the entry.
        auto [from, to] = work.back();
        work.pop_back();
        to->children.reserve(from->children.size());
        for (const auto& child : from->children) {
            to->children.push_back(copy(*child, to));
            work.emplace_back(child.get(), to->children.back().get());
        }
    }
    return root;
}

// Parent pointers alone prove nothing: a node taken out by detach still has its own, but its
// former parent no longer lists it.
bool attached(const Node* node, const Node* root) {
    if (!node || !root) return false;
    for (const Node* n = node; n != root; n = n->parent) {
        const Node* p = n->parent;
        if (!p) return false;
        const bool listed =
            std::any_of(p->children.begin(), p->children.end(), [n](const auto& c) { return c.get() == n; });
        if (!listed) return false;
    }
    return true;
}

// A node lies within itself.
bool within(const Node* node, const Node* ancestor) {
    for (const Node* n = node; n; n = n->parent)
        if (n == ancestor) return true;
    return false;
}

std::unique_ptr<Node> detach(Node* node) {
    Node* parent = node ? node->parent : nullptr;
    if (!parent) return nullptr;
    auto& kids = parent->children;
    auto it = std::find_if(kids.begin(), kids.end(), [node](const auto& c) { return c.get() == node; });
    if (it == kids.end()) return nullptr;
    // Ownership moves out first; erasing the full slot would destroy the node.
    std::unique_ptr<Node> owned = std::move(*it);
    kids.erase(it);
    // Every ancestor's size included the node, so each one up to the root gives it back.
    for (Node* a = parent; a; a = a->parent)
        a->size = subtractSizes(a->size, owned->size);
    return owned;
}

} // namespace tokiro::Tree
