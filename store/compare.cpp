#include "store/compare.h"

#include "store/format.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <string_view>

namespace tokiro::Records {

namespace {

__extension__ typedef __int128 Wide; // differences of 64-bit sizes never overflow here

using Id = std::uint32_t; // a tree of 2^32 nodes would not fit in memory
constexpr Id noId = std::numeric_limits<Id>::max();

enum Side : int { before = 0, after = 1 };

// Both trees of a comparison, item by item. An item is keyed by its parent item and its name as
// a record keeps it, a root by its whole name: a key costs one id and a view of a name that
// already exists, however deep the tree, and the two trees share the ids.
class WalkMap {
public:
    struct Item {
        std::string_view name;                    // as stored; a node's name or one of `mendedNames_`
        const Node* node[2] = {nullptr, nullptr}; // the node walked last with this key, per tree
        std::int64_t size[2] = {0, 0};
        Id parent = noId;
        bool ownText[2] = {false, false}; // the node's own path is not the stored text
        bool marked = false;              // a child explains this item's change

        Wide delta() const { return static_cast<Wide>(size[after]) - size[before]; }
    };

    // Records `root` and every node below it for `side`, in tree order: a later node with the
    // same key wins. The stack holds one frame per level, not the children waiting there.
    void walk(const Node& root, Side side) {
        roots_[side] = &root;
        struct Frame {
            const Node* node;
            Id id;
            std::size_t next; // the child to walk next
        };
        std::vector<Frame> frames;
        Id rootId = visit(root, noId, false, side);
        if (!root.children.empty()) frames.push_back({&root, rootId, 0});
        while (!frames.empty()) {
            auto [node, id, next] = frames.back();
            const auto& children = node->children;
            if (next == children.size()) {
                frames.pop_back();
                continue;
            }
            frames.back().next = next + 1;
            // Looking up slots is most of the walk's time: fetch the one of a later sibling ahead.
            if (next + prefetchAhead < children.size()) {
                std::string_view ahead = children[next + prefetchAhead]->name;
                if (isAscii(ahead)) __builtin_prefetch(&slots_[hashOf(id, ahead) & (slots_.size() - 1)]);
            }
            const Node& child = *children[next];
            Id childId = visit(child, id, item(id).ownText[side], side);
            if (!child.children.empty()) frames.push_back({&child, childId, 0});
        }
    }

    Item& item(Id id) { return chunks_[id / chunkItems][id % chunkItems]; }
    const Item& item(Id id) const { return chunks_[id / chunkItems][id % chunkItems]; }
    Id size() const { return count_; }

    // The path `id` is shown by: the scanned tree's own bytes where they differ from the stored
    // text (the new tree first), else the stored names.
    struct Piece {
        const void* identity; // equal identities give equal text
        std::string_view text;
    };
    void chain(Id id, std::vector<Piece>& out) const {
        out.clear();
        const Item& of = item(id);
        int side = of.ownText[after] && of.node[after]     ? after
                   : of.ownText[before] && of.node[before] ? before
                                                           : -1;
        if (side < 0) {
            for (Id at = id; at != noId; at = item(at).parent)
                out.push_back({&item(at), item(at).name});
        } else {
            // Up the node's own parents: of siblings that share a stored name only one is the
            // item's winner, and a child is named by the folder it is really in.
            for (const Node* n = of.node[side]; n; n = n == roots_[side] ? nullptr : n->parent)
                out.push_back({n, n->name});
        }
        std::reverse(out.begin(), out.end());
    }

private:
    // Items live in fixed chunks: growing never copies them nor holds two copies at once, and
    // an item's address stays put.
    static constexpr Id chunkItems = 16'384;
    static constexpr std::size_t prefetchAhead = 16;

    // Interns the node's key and records the node for `side`.
    Id visit(const Node& node, Id parent, bool parentOwnText, Side side) {
        std::string_view name = node.name;
        bool mended = false;
        if (!isAscii(name)) {
            repaired_.assign(storedText(name));
            mended = repaired_ != name;
            if (mended) name = repaired_;
        }
        Id id = intern(parent, name, mended);
        Item& it = item(id);
        it.node[side] = &node;
        it.size[side] = node.size;
        it.ownText[side] = parentOwnText || mended;
        return id;
    }

    static bool isAscii(std::string_view s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    }

    static std::uint32_t hashOf(Id parent, std::string_view name) {
        std::uint64_t h = std::hash<std::string_view>{}(name) ^ (parent * 0x9E3779B97F4A7C15ull);
        h ^= h >> 31;
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 29;
        return static_cast<std::uint32_t>(h);
    }

    Id intern(Id parent, std::string_view name, bool mended) {
        std::uint32_t h = hashOf(parent, name);
        std::size_t mask = slots_.size() - 1;
        std::size_t i = h & mask;
        for (; slots_[i].id != noId; i = (i + 1) & mask) {
            if (slots_[i].hash != h) continue;
            const Item& known = item(slots_[i].id);
            if (known.parent == parent && known.name == name) return slots_[i].id;
        }
        Id id = count_++;
        if (id % chunkItems == 0) chunks_.push_back(std::make_unique<Item[]>(chunkItems));
        Item& made = item(id);
        made.name = mended ? std::string_view(mendedNames_.emplace_back(name)) : name;
        made.parent = parent;
        slots_[i] = {id, h};
        // At most three quarters full: probes stay short, and growing holds 1.5 times the
        // table, not more.
        if (std::size_t{count_} * 4 > slots_.size() * 3) grow();
        return id;
    }

    void grow() {
        std::vector<Slot> slots(slots_.size() * 2);
        std::size_t mask = slots.size() - 1;
        for (const Slot& s : slots_) {
            if (s.id == noId) continue;
            std::size_t i = s.hash & mask;
            while (slots[i].id != noId)
                i = (i + 1) & mask;
            slots[i] = s;
        }
        slots_ = std::move(slots);
    }

    // Open addressing over `items_`; the hash beside the id spares a look at items that differ.
    struct Slot {
        Id id = noId;
        std::uint32_t hash = 0;
    };
    std::vector<std::unique_ptr<Item[]>> chunks_;
    Id count_ = 0;
    std::vector<Slot> slots_ = std::vector<Slot>(1024);
    std::deque<std::string> mendedNames_;
    std::string repaired_; // the stored text of the name being visited
    const Node* roots_[2] = {nullptr, nullptr};
};

using Piece = WalkMap::Piece;

// The bytes of a path from one piece of its chain on: the root's name without the slashes it
// ends with when a child follows (a child of "/" is "/a"), then "/" and each name. Names below
// a root hold no "/" (no file system has such names; the reader refuses them), so this is the
// text Paths::join gives, built once.
class PathBytes {
public:
    PathBytes(const std::vector<Piece>& chain, std::size_t from)
        : chain_(chain)
        , level_(from)
        , slash_(from > 0) {}

    int next() {
        while (level_ < chain_.size()) {
            if (slash_) {
                slash_ = false;
                return '/';
            }
            std::string_view t = text(chain_, level_);
            if (at_ < t.size()) return static_cast<unsigned char>(t[at_++]);
            ++level_;
            at_ = 0;
            slash_ = true;
        }
        return -1;
    }

    static std::string_view text(const std::vector<Piece>& chain, std::size_t level) {
        std::string_view t = chain[level].text;
        if (level == 0 && chain.size() > 1)
            while (!t.empty() && t.back() == '/')
                t.remove_suffix(1);
        return t;
    }

    static std::string whole(const std::vector<Piece>& chain) {
        std::string out;
        for (std::size_t level = 0; level < chain.size(); ++level) {
            if (level > 0) out += '/';
            out += text(chain, level);
        }
        return out;
    }

private:
    const std::vector<Piece>& chain_;
    std::size_t level_;
    std::size_t at_ = 0;
    bool slash_;
};

// Byte order of the two chains' paths, without building them: the pieces both share are
// skipped, so two items in one folder compare by little more than their names.
int comparePaths(const std::vector<Piece>& a, const std::vector<Piece>& b) {
    std::size_t shared = 0;
    std::size_t most = std::min(a.size(), b.size()) - 1; // at least one piece each is compared
    while (shared < most && a[shared].identity == b[shared].identity)
        ++shared;
    PathBytes x(a, shared), y(b, shared);
    for (;;) {
        int p = x.next(), q = y.next();
        if (p != q) return p < q ? -1 : 1;
        if (p < 0) return 0;
    }
}

Wide magnitude(const WalkMap::Item& item) {
    Wide d = item.delta();
    return d < 0 ? -d : d;
}

} // namespace

std::vector<Change> diff(const Node& oldRoot, const Node& newRoot, std::int64_t minimum, std::size_t limit) {
    return compare(oldRoot, newRoot, minimum, limit).changes;
}

namespace {

std::int64_t clamped(Wide v) {
    constexpr Wide most = std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(std::clamp<Wide>(v, -most - 1, most));
}

// A parent is interned before any of its children, so parents have the smaller ids: one pass
// down and one up reach every item's ancestors and descendants.
LeftOut leftOutOf(const WalkMap& map, const std::vector<Id>& listed, Wide total) {
    enum : unsigned char { isListed = 1, under = 2, holds = 4 };
    std::vector<unsigned char> mark(map.size(), 0);
    for (Id id : listed)
        mark[id] |= isListed;
    for (Id id = 0; id < map.size(); ++id) {
        const Id parent = map.item(id).parent;
        if (parent != noId && (mark[parent] & (isListed | under))) mark[id] |= under;
    }
    for (Id id = map.size(); id-- > 0;) {
        const Id parent = map.item(id).parent;
        if (parent != noId && (mark[id] & (isListed | holds))) mark[parent] |= holds;
    }
    const auto outside = [&](Id id) {
        return map.item(id).parent != noId && mark[id] == 0 && map.item(id).delta() != 0;
    };
    LeftOut out;
    Wide explained = 0;
    for (Id id = 0; id < map.size(); ++id) {
        if ((mark[id] & isListed) && !(mark[id] & under)) explained += map.item(id).delta();
        if (outside(id) && !outside(map.item(id).parent)) ++out.count;
    }
    out.delta = clamped(total - explained);
    return out;
}

} // namespace

Comparison compare(const Node& oldRoot, const Node& newRoot, std::int64_t minimum, std::size_t limit) {
    WalkMap map;
    map.walk(oldRoot, before);
    map.walk(newRoot, after);

    for (Id id = 0; id < map.size(); ++id) {
        const auto& item = map.item(id);
        Wide d = item.delta();
        if (d == 0 || item.parent == noId) continue;
        auto& parent = map.item(item.parent);
        Wide pd = parent.delta();
        if (pd == 0 || (pd > 0) != (d > 0)) continue;
        double dAbs = static_cast<double>(d < 0 ? -d : d);
        double pdAbs = static_cast<double>(pd < 0 ? -pd : pd);
        if (dAbs >= 0.8 * pdAbs) parent.marked = true;
    }

    std::vector<Id> found;
    for (Id id = 0; id < map.size(); ++id)
        if (!map.item(id).marked && magnitude(map.item(id)) >= minimum) found.push_back(id);
    std::size_t keep = std::min(limit, found.size());
    const Wide total = static_cast<Wide>(newRoot.size) - oldRoot.size;
    if (keep == 0) return {{}, leftOutOf(map, {}, total)};

    // Ids follow the walk, the old tree first: equal paths (a root whose name is a path inside
    // the other tree) still come out in one order.
    std::vector<Piece> chainA, chainB;
    auto byPath = [&](Id a, Id b) {
        map.chain(a, chainA);
        map.chain(b, chainB);
        int c = comparePaths(chainA, chainB);
        return c != 0 ? c < 0 : a < b;
    };
    auto larger = [&](Id a, Id b) { return magnitude(map.item(a)) > magnitude(map.item(b)); };
    if (keep < found.size()) {
        // The largest `keep` by size; of those equal to the smallest of them, the first by path.
        auto cut = found.begin() + static_cast<std::ptrdiff_t>(keep - 1);
        std::nth_element(found.begin(), cut, found.end(), larger);
        Wide least = magnitude(map.item(*cut));
        auto tied = std::partition(found.begin(), found.end(),
                                   [&](Id id) { return magnitude(map.item(id)) > least; });
        auto tiedEnd =
            std::partition(tied, found.end(), [&](Id id) { return magnitude(map.item(id)) == least; });
        auto need = static_cast<std::ptrdiff_t>(keep) - (tied - found.begin());
        if (need < tiedEnd - tied) std::nth_element(tied, tied + need, tiedEnd, byPath);
        found.resize(keep);
    }
    Comparison result;
    result.leftOut = leftOutOf(map, found, total);

    struct Shown {
        Id id;
        std::string path;
    };
    std::vector<Shown> shown;
    shown.reserve(keep);
    for (Id id : found) {
        map.chain(id, chainA);
        shown.push_back({id, PathBytes::whole(chainA)});
    }
    std::sort(shown.begin(), shown.end(), [&](const Shown& a, const Shown& b) {
        Wide ma = magnitude(map.item(a.id)), mb = magnitude(map.item(b.id));
        if (ma != mb) return ma > mb;
        if (a.path != b.path) return a.path < b.path;
        return a.id < b.id;
    });
    auto& out = result.changes;
    out.reserve(keep);
    for (auto& s : shown) {
        const auto& item = map.item(s.id);
        const Node* own = item.node[after] ? item.node[after] : item.node[before];
        out.push_back({std::move(s.path), own->isDirectory, item.size[before], item.size[after]});
    }
    return result;
}

} // namespace tokiro::Records
