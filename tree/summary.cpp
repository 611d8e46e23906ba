#include "tree/summary.h"

#include "tree/paths.h"
#include "tree/sizes.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

namespace tokiro {

namespace {

// Holders whose contents are listed instead of themselves.
bool isContainer(const Node& node) {
    static const std::unordered_set<std::string> names = {
        "Library",
        "Application Support",
        "Containers",
        "Group Containers",
        "Caches",
        "Logs",
        "Applications",
        ".cache",
        "private",
        "usr",
        "opt",
#ifdef __linux__
        // Where Linux keeps each application's data, caches and logs, one folder per program.
        ".config",
        ".local",
        "share",
        ".var",
        "app",
        "snap",
        "cache",
        "log",
#endif
    };
    return node.isDirectory && names.count(Paths::lastPathComponent(node.name)) > 0;
}

class Builder {
public:
    explicit Builder(Summary& out)
        : out_(out) {}

    void walk(const Node& node) {
        // An explicit stack: trees from records or deep folders must not exhaust the call stack.
        // It holds one frame per level, not every pending child: a folder of millions of
        // children must not double the tree's memory while it is summed.
        struct Frame {
            const Node* node;
            std::size_t next;
        };
        visit(node);
        std::vector<Frame> stack{{&node, 0}};
        while (!stack.empty()) {
            Frame& top = stack.back();
            if (top.next == top.node->children.size()) {
                stack.pop_back();
                continue;
            }
            const Node* child = top.node->children[top.next++];
            visit(*child);
            stack.push_back({child, 0});
        }
    }

    std::map<Category, Largest> found;

private:
    void visit(const Node& n) {
        if (n.isDirectory) {
            for (const auto& [c, bytes] : n.loose.entries())
                add(c, bytes);
            std::int64_t own = subtractSizes(n.size, n.looseTotal());
            for (const auto& child : n.children)
                own = subtractSizes(own, child->size);
            add(n.category.value_or(Category::other), std::max<std::int64_t>(own, 0));
            if (n.category && !(n.parent && n.parent->category == n.category)) offer(n, *n.category);
        } else {
            const Category c = n.category.value_or(Category::other);
            add(c, n.size);
            if (!(n.parent && n.parent->category == c)) keep(c, &n);
        }
    }

    void add(Category c, std::int64_t bytes) {
        auto& total = out_.totals[c];
        total = addSizes(total, bytes);
    }

    void offer(const Node& node, Category c) {
        if (!isContainer(node)) {
            keep(c, &node);
            return;
        }
        for (const auto& child : node.children)
            if (!child->category || *child->category == c) offer(*child, c);
    }

    void keep(Category c, const Node* node) {
        found.try_emplace(c, Summary::itemLimit).first->second.offer(node);
    }

    Summary& out_;
};

} // namespace

void Largest::offer(const Node* node) {
    if (limit_ == 0) return;
    // Most offers lose to the smallest kept one: one comparison, no move.
    if (kept_.size() == limit_ && node->size <= kept_.back()->size) return;
    // After every kept node at least as large, so that equal sizes keep their order.
    const auto at = std::upper_bound(kept_.begin(), kept_.end(), node->size,
                                     [](std::int64_t size, const Node* k) { return size > k->size; }) -
                    kept_.begin();
    if (kept_.size() == limit_) kept_.pop_back();
    kept_.insert(kept_.begin() + at, node);
}

Summary::Summary(const Node& root) {
    Builder builder(*this);
    builder.walk(root);
    for (auto& [c, largest] : builder.found)
        items.emplace(c, std::move(largest).nodes());
}

} // namespace tokiro
