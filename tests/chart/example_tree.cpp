/*
 * Builds small node trees by hand for the chart tests. The helpers set only the new node's size
 * and leave the parent's to the caller, so a folder can hold more or less than its children add up
 * to.
 */
#include "example_tree.h"

namespace tokiro::test {

Node* addFile(Node& parent, std::string name, std::int64_t size) {
    Node* n = parent.addChild(std::move(name), false, Category::other);
    n->size = size;
    return n;
}

Node* addFolder(Node& parent, std::string name, std::int64_t size) {
    Node* n = parent.addChild(std::move(name), true, Category::other);
    n->size = size;
    return n;
}

std::unique_ptr<Node> exampleTree() {
    auto root = std::make_unique<Node>("/t", true, Category::other, nullptr);
    root->size = 100;
    Node* a = addFolder(*root, "a", 50);
    addFile(*a, "f", 30);
    addFile(*a, "g", 10);
    addFile(*root, "b", 40);
    return root;
}

} // namespace tokiro::test
