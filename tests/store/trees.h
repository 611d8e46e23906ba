#pragma once

#include "tree/node.h"

#include <memory>

namespace tokiro::test {

// The small folder "/t" that the record examples describe; `grow` is added to "big.bin" and
// both folders above it.
inline std::unique_ptr<Node> exampleTree(std::int64_t grow = 0) {
    auto root = std::make_unique<Node>("/t", true, std::nullopt, nullptr);
    root->size = 5'014'068 + grow;
    root->loose.set(Category::photos, 780);
    Node* a = root->addChild("a", true, Category::dev);
    a->size = 5'004'096 + grow;
    a->addChild("big.bin", false, Category::other)->size = 5'000'000 + grow;
    Node* small = root->addChild("small", true, Category::cache);
    small->size = 5'096;
    small->loose.set(Category::cache, 1'000);
    return root;
}

} // namespace tokiro::test
