#include "scan/hard_links.h"

#include <algorithm>
#include <iterator>
#include <unordered_set>

namespace tokiro::Scanner {

// Pre-order position of a sighting: the listing positions from the root down to it.
std::vector<std::uint64_t> HardLinks::preorderKey(const Link& link) {
    std::vector<std::uint64_t> key{link.position};
    for (const Frame* f = link.frame.get(); f && f->parent; f = f->parent.get())
        key.push_back(f->position);
    std::reverse(key.begin(), key.end());
    return key;
}

void HardLinks::take(HardLinks& other) {
    if (links_.empty()) {
        links_.swap(other.links_);
        return;
    }
    std::move(other.links_.begin(), other.links_.end(), std::back_inserter(links_));
    other.links_.clear();
}

void HardLinks::settle() {
    auto& links = links_;
    std::sort(links.begin(), links.end(), [](const Link& a, const Link& b) { return a.ino < b.ino; });
    std::unordered_set<const Node*> dropped;
    std::vector<Node*> touched;
    for (std::size_t i = 0; i < links.size();) {
        std::size_t end = i + 1;
        while (end < links.size() && links[end].ino == links[i].ino)
            ++end;
        std::size_t first = i;
        if (end - i > 1) {
            auto firstKey = preorderKey(links[i]);
            for (std::size_t j = i + 1; j < end; ++j) {
                auto key = preorderKey(links[j]);
                if (key < firstKey) {
                    first = j;
                    firstKey = std::move(key);
                }
            }
        }
        for (std::size_t j = i; j < end; ++j) {
            const Link& l = links[j];
            if (j == first) {
                if (!l.node) l.folder->loose.add(l.category, l.bytes);
            } else if (l.node) {
                dropped.insert(l.node);
                touched.push_back(l.folder);
            }
        }
        i = end;
    }
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    for (Node* folder : touched)
        folder->children.eraseIf([&](const Node* c) { return dropped.count(c) > 0; });
    links.clear();
}

} // namespace tokiro::Scanner
