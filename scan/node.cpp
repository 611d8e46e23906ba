#include "scan/node.h"

#include "scan/paths.h"

#include <algorithm>

namespace tokiro {

std::int64_t& Loose::slot(Category c) {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), c,
                               [](const Entry& e, Category key) { return id(e.first) < id(key); });
    if (it == entries_.end() || it->first != c) it = entries_.insert(it, Entry{c, 0});
    return it->second;
}

std::int64_t Loose::get(Category c) const {
    for (const auto& [cat, bytes] : entries_)
        if (cat == c) return bytes;
    return 0;
}

void Loose::add(Category c, std::int64_t bytes) { slot(c) += bytes; }
void Loose::set(Category c, std::int64_t bytes) { slot(c) = bytes; }

std::int64_t Loose::total() const {
    std::int64_t sum = 0;
    for (const auto& e : entries_) sum += e.second;
    return sum;
}

std::string Node::path() const {
    if (!parent) return name;
    return Paths::join(parent->path(), name);
}

Node* Node::addChild(std::string childName, bool childIsDirectory, std::optional<Category> childCategory) {
    children.push_back(std::make_unique<Node>(std::move(childName), childIsDirectory, childCategory, this));
    return children.back().get();
}

} // namespace tokiro
