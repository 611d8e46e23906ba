/*
 * Reduces a tree of nodes to byte totals per category and a short list of the largest items in
 * each. One pre-order walk feeds both: totals go straight into the Summary, while candidates
 * gather in the builder until the constructor sorts and cuts them. The lists point into the tree,
 * so it must outlive the Summary.
 */
#include "scan/summary.h"

#include "scan/paths.h"
#include "scan/sizes.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

namespace tokiro {

namespace {

// Holders whose contents are listed instead of themselves.
bool isContainer(const Node& node) {
    static const std::unordered_set<std::string> names = {
        "Library", "Application Support", "Containers", "Group Containers", "Caches",
        "Logs",    "Applications",        ".cache",     "private",          "usr",
        "opt",
#ifdef __linux__
        // Where Linux keeps each application's data, caches and logs, one folder per program.
        ".config", ".local", "share", ".var", "app", "snap", "cache", "log",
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
        std::vector<const Node*> pending{&node};
        while (!pending.empty()) {
            const Node* n = pending.back();
            pending.pop_back();
            visit(*n);
            // Pushed last to first, so the first child is popped first and candidates gather in
            // listing order.
            for (auto it = n->children.rbegin(); it != n->children.rend(); ++it)
                pending.push_back(it->get());
        }
    }

    std::map<Category, std::vector<const Node*>> found;

private:
    void visit(const Node& n) {
        if (n.isDirectory) {
            for (const auto& [c, bytes] : n.loose.entries())
                add(c, bytes);
            // What neither loose bytes nor children explain is the folder's own: size 100, loose
            // 30, children 50 and 16 leave 4. A negative rest counts as 0.
            std::int64_t own = subtractSizes(n.size, n.looseTotal());
            for (const auto& child : n.children)
                own = subtractSizes(own, child->size);
            add(n.category.value_or(Category::other), std::max<std::int64_t>(own, 0));
            // Under a parent of the same category the folder is skipped, because that parent
            // already stands for it or was opened up by offer.
            if (n.category && !(n.parent && n.parent->category == n.category)) offer(n, *n.category);
        } else {
            const Category c = n.category.value_or(Category::other);
            add(c, n.size);
            if (!(n.parent && n.parent->category == c)) found[c].push_back(&n);
        }
    }

    void add(Category c, std::int64_t bytes) {
        auto& total = out_.totals[c];
        total = addSizes(total, bytes);
    }

    void offer(const Node& node, Category c) {
        if (!isContainer(node)) {
            found[c].push_back(&node);
            return;
        }
        // A child of another category is left to its own visit. A container without children adds
        // nothing.
        for (const auto& child : node.children)
            if (!child->category || *child->category == c) offer(*child, c);
    }

    Summary& out_;
};

} // namespace

Summary::Summary(const Node& root) {
    Builder builder(*this);
    builder.walk(root);
    for (auto& [c, list] : builder.found) {
        // Stable, so items of equal size keep the order of the walk.
        std::stable_sort(list.begin(), list.end(),
                         [](const Node* a, const Node* b) { return a->size > b->size; });
        if (list.size() > itemLimit) list.resize(itemLimit);
        items.emplace(c, std::move(list));
    }
}

} // namespace tokiro
