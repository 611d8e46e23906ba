#pragma once

#include "support/fixture.h"
#include "tree/node.h"

#include <algorithm>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

// A chain of folders deeper than a tree may be, for the walks' depth limit.
namespace tokiro::test {

// Below `root` (made here): `levels` folders named "d", one inside the other. The root and each
// folder of the chain hold "f.txt" of 4 KB, the deepest also "big.bin" of 2 MB. Made with
// mkdirat and openat from the folder above, as a walk down by paths would need one path of the
// whole chain per call.
inline void makeChain(const std::string& root, int levels) {
    makeDir(root);
    int at = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const std::vector<char> small(4096, 'x');
    for (int level = 0;; ++level) {
        const int f = ::openat(at, "f.txt", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (f < 0 || ::write(f, small.data(), small.size()) != static_cast<ssize_t>(small.size()))
            throw std::runtime_error("f.txt at level " + std::to_string(level));
        ::close(f);
        if (level == levels) break;
        ::mkdirat(at, "d", 0755);
        const int next = ::openat(at, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(at);
        if (next < 0) throw std::runtime_error("d at level " + std::to_string(level));
        at = next;
    }
    const int big = ::openat(at, "big.bin", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const std::vector<char> bytes(2'000'000, 'x');
    if (big < 0 || ::write(big, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        throw std::runtime_error("big.bin");
    ::close(big);
    ::close(at);
}

// The path of the folder `level` folders down the chain at `root`.
inline std::string chainPath(const std::string& root, int level) {
    std::string path = root;
    for (int i = 0; i < level; ++i)
        path += "/d";
    return path;
}

// The node `level` folders down the chain below `node`; null when the tree stops before.
inline Node* chainNode(Node* node, int level) {
    for (int i = 0; i < level && node; ++i) {
        Node* next = nullptr;
        for (Node* c : node->children)
            if (c->name == "d") next = c;
        node = next;
    }
    return node;
}

// How many levels the tree goes below `root` (the root alone: 0), without recursion.
inline int treeDepth(const Node& root) {
    int deepest = 0;
    std::vector<std::pair<const Node*, int>> stack{{&root, 0}};
    while (!stack.empty()) {
        auto [node, depth] = stack.back();
        stack.pop_back();
        deepest = std::max(deepest, depth);
        for (const Node* c : node->children)
            stack.emplace_back(c, depth + 1);
    }
    return deepest;
}

} // namespace tokiro::test
