#include "store/fold.h"

#include "scan/paths.h"
#include "store/format.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <unordered_set>

namespace tokiro::Records {

namespace {

__extension__ typedef __int128 Wide; // sums and differences of 64-bit sizes never overflow here

std::int64_t clamp128(Wide v) {
    if (v > std::numeric_limits<std::int64_t>::max()) return std::numeric_limits<std::int64_t>::max();
    if (v < std::numeric_limits<std::int64_t>::min()) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(v);
}

} // namespace

Loose compactedLoose(const Node& node) {
    Loose loose = node.loose;
    for (const auto& child : node.children)
        if (!staysNode(*child)) fold(*child, loose, node.category);
    return loose;
}

NodeRecord dto(const Node& node) {
    NodeRecord record;
    record.name = node.name;
    record.isDirectory = node.isDirectory;
    record.size = node.size;
    if (node.category) record.category = id(*node.category);
    Loose loose = compactedLoose(node); // a named copy: a temporary would not outlive the loop
    for (const auto& [c, bytes] : loose.entries())
        record.loose.emplace_back(id(c), bytes);
    for (const auto& child : node.children)
        if (staysNode(*child)) record.children.push_back(dto(*child));
    return record;
}

void fold(const Node& node, Loose& into, std::optional<Category> fallback) {
    // Explicit stack: a folded folder may hide an arbitrarily deep chain of small folders.
    std::vector<std::pair<const Node*, std::optional<Category>>> pending{{&node, fallback}};
    while (!pending.empty()) {
        auto [n, nFallback] = pending.back();
        pending.pop_back();
        for (const auto& [c, bytes] : n->loose.entries())
            into.add(c, bytes);
        Wide rest = static_cast<Wide>(n->size) - n->looseTotal();
        auto childFallback = n->category ? n->category : nFallback;
        for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) {
            rest -= (*it)->size;
            pending.emplace_back(it->get(), childFallback);
        }
        if (rest > 0) into.add(n->category.value_or(nFallback.value_or(Category::other)), clamp128(rest));
    }
}

std::unique_ptr<Node> node(const NodeRecord& record, Node* parent, int depth) {
    auto out =
        std::make_unique<Node>(nodeName(record.name, depth), record.isDirectory,
                               record.category ? categoryFromRaw(*record.category) : std::nullopt, parent);
    out->size = record.size;
    for (const auto& [raw, bytes] : record.loose)
        if (auto c = categoryFromRaw(raw)) out->loose.set(*c, bytes);
    if (depth < maxDepth) {
        out->children.reserve(record.children.size());
        for (const auto& child : record.children)
            out->children.push_back(node(child, out.get(), depth + 1));
    }
    return out;
}

void walk(const Node& node, const std::string& path, WalkMap& into) {
    struct Item {
        const Node* node;
        std::string path;
        std::optional<std::string> parent;
    };
    std::vector<Item> pending;
    pending.push_back({&node, path, std::nullopt});
    while (!pending.empty()) {
        Item item = std::move(pending.back());
        pending.pop_back();
        std::string key = storedText(item.path);
        // Children go on the stack in reverse so that they are recorded in tree order, and a
        // later duplicate overwrites an earlier one.
        for (auto it = item.node->children.rbegin(); it != item.node->children.rend(); ++it)
            pending.push_back({it->get(), Paths::join(item.path, (*it)->name), key});
        Walked walked{item.node->size, item.node->isDirectory, std::move(item.parent), {}};
        if (key != item.path) walked.path = std::move(item.path);
        into.insert_or_assign(std::move(key), std::move(walked));
    }
}

std::vector<Change> diff(const Node& oldRoot, const Node& newRoot, std::int64_t minimum, std::size_t limit) {
    WalkMap before, after;
    walk(oldRoot, oldRoot.name, before);
    walk(newRoot, newRoot.name, after);

    struct Row {
        const std::string* path;
        const Walked* old;
        const Walked* now;
        Wide delta;
    };
    std::vector<Row> rows;
    rows.reserve(after.size() + before.size());
    std::unordered_map<std::string_view, std::size_t> rowOf;
    rowOf.reserve(rows.capacity());
    for (const auto& [path, w] : after) {
        auto old = before.find(path);
        const Walked* o = old == before.end() ? nullptr : &old->second;
        rows.push_back({&path, o, &w, static_cast<Wide>(w.size) - (o ? o->size : 0)});
    }
    for (const auto& [path, w] : before)
        if (!after.count(path)) rows.push_back({&path, &w, nullptr, -static_cast<Wide>(w.size)});
    for (std::size_t i = 0; i < rows.size(); ++i)
        rowOf.emplace(*rows[i].path, i);

    std::unordered_set<std::string_view> marked;
    for (const auto& row : rows) {
        if (row.delta == 0) continue;
        const auto& parent = (row.now ? row.now : row.old)->parent;
        if (!parent) continue;
        auto p = rowOf.find(*parent);
        if (p == rowOf.end()) continue;
        Wide pd = rows[p->second].delta;
        if (pd == 0 || (pd > 0) != (row.delta > 0)) continue;
        double d = static_cast<double>(row.delta < 0 ? -row.delta : row.delta);
        double pdAbs = static_cast<double>(pd < 0 ? -pd : pd);
        if (d >= 0.8 * pdAbs) marked.insert(*parent);
    }

    struct Candidate {
        Wide magnitude;
        Change change;
    };
    std::vector<Candidate> found;
    for (const auto& row : rows) {
        Wide magnitude = row.delta < 0 ? -row.delta : row.delta;
        if (magnitude < minimum || marked.count(*row.path)) continue;
        Change c;
        // The scanned tree's own text where there is one: it names the file on disk.
        const Walked* own = row.now && !row.now->path.empty() ? row.now : row.old;
        c.path = own && !own->path.empty() ? own->path : *row.path;
        c.isDirectory = (row.now ? row.now : row.old)->isDirectory;
        c.before = row.old ? row.old->size : 0;
        c.after = row.now ? row.now->size : 0;
        found.push_back({magnitude, std::move(c)});
    }
    auto larger = [](const Candidate& a, const Candidate& b) {
        if (a.magnitude != b.magnitude) return a.magnitude > b.magnitude;
        return a.change.path < b.change.path;
    };
    std::size_t keep = std::min(limit, found.size());
    std::partial_sort(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(keep), found.end(), larger);
    std::vector<Change> out;
    out.reserve(keep);
    for (std::size_t i = 0; i < keep; ++i)
        out.push_back(std::move(found[i].change));
    return out;
}

} // namespace tokiro::Records
