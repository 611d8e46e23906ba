/*
 * Copies, checks and cuts trees whose nodes are linked both ways, by parent pointers and child
 * lists. clone goes down through the child lists, while attached and within climb the parents.
 * detach changes the tree in place and keeps the totals of the ancestors in step with their
 * children.
 */
#include "tree/tree.h"

#include "tree/sizes.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace tokiro::Tree {

namespace {

void copyTimes(Node& to, const Node& from) {
    to.mtime = from.mtime;
    to.files = from.files;
}

} // namespace

std::unique_ptr<Node> clone(const Node& node) {
    auto root = std::make_unique<Node>(node.name, node.isDirectory, node.category, nullptr);
    // Descendants are made in the new root's arena, so the copy doesn't depend on the source
    // tree's arena.
    Arena& arena = root->arena();
    root->size = node.size;
    root->loose.assign(arena, node.loose);
    copyTimes(*root, node);
    // Iterative: real trees can be deeper than a thread's stack likes.
    std::vector<std::pair<const Node*, Node*>> work{{&node, root.get()}};
    std::vector<Node*> kids;
    while (!work.empty()) {
        auto [from, to] = work.back();
        work.pop_back();
        // One vector serves all folders, so it must be emptied before each.
        kids.clear();
        for (const Node* child : from->children) {
            Node* n = Node::make(arena, child->name, child->isDirectory, child->category, to);
            n->size = child->size;
            n->loose.assign(arena, child->loose);
            copyTimes(*n, *child);
            kids.push_back(n);
            work.emplace_back(child, n);
        }
        // Children are set together in source order; the stack affects only which folder is filled
        // next.
        to->setChildren(arena, kids);
    }
    return root;
}

bool attached(const Node* node, const Node* root) {
    if (!node || !root) return false;
    for (const Node* n = node; n != root; n = n->parent) {
        const Node* p = n->parent;
        if (!p) return false;
        if (std::find(p->children.begin(), p->children.end(), n) == p->children.end()) return false;
    }
    return true;
}

bool within(const Node* node, const Node* ancestor) {
    for (const Node* n = node; n; n = n->parent)
        if (n == ancestor) return true;
    return false;
}

std::unique_ptr<Node> detach(Node* node) {
    Node* parent = node ? node->parent : nullptr;
    // Erasing comes first: if it fails, no total has been touched.
    if (!parent || !parent->children.erase(node)) return nullptr;
    // A folder's time stays: the move changed the folder on disk just now anyway.
    const std::uint32_t files = node->isDirectory ? node->files : 1;
    // Climbs to the root: detaching 300 bytes from a folder of 1000 leaves 700 there, and takes
    // 300 from each folder above.
    for (Node* a = parent; a; a = a->parent) {
        a->size = subtractSizes(a->size, node->size);
        a->files = subtractFiles(a->files, files);
    }
    return std::unique_ptr<Node>(node);
}

} // namespace tokiro::Tree
