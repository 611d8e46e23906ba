#include "store/trend.h"

#include "store/format.h"
#include "store/snapshot_grammar.h"
#include "tree/sizes.h"
#include "tree/summary.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>

namespace tokiro::Records {

namespace {

bool isAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The items asked for below one root, as a tree of names: only these are looked up in a walk.
class Steps {
public:
    struct Step {
        std::unordered_map<std::string_view, std::size_t> next;
        std::vector<std::size_t> items;
    };

    // `keys` must outlive this. A path that does not lie under the root is simply not there.
    Steps(std::string_view rootKey, const std::vector<std::string>& keys)
        : steps_(1) {
        // A comparison names a child of "/" "/a": the root's own trailing slashes drop out.
        std::string_view prefix = rootKey;
        while (!prefix.empty() && prefix.back() == '/')
            prefix.remove_suffix(1);
        for (std::size_t item = 0; item < keys.size(); ++item) {
            std::string_view key = keys[item];
            if (key == rootKey) {
                steps_[0].items.push_back(item);
                continue;
            }
            if (key.size() <= prefix.size() + 1 || !key.starts_with(prefix) || key[prefix.size()] != '/')
                continue;
            key.remove_prefix(prefix.size() + 1);
            std::size_t at = 0;
            while (!key.empty()) {
                const auto slash = key.find('/');
                const std::string_view name = key.substr(0, slash);
                // Names below a root hold no "/" and are never empty: such a path names nothing.
                if (name.empty()) {
                    at = npos;
                    break;
                }
                auto [it, added] = steps_[at].next.try_emplace(name, steps_.size());
                if (added) steps_.emplace_back();
                at = it->second;
                if (slash == std::string_view::npos) break;
                key.remove_prefix(slash + 1);
                if (key.empty()) at = npos; // a trailing slash
            }
            if (at != npos) steps_[at].items.push_back(item);
        }
    }

    static constexpr std::size_t npos = std::size_t(-1);
    const Step& at(std::size_t i) const { return steps_[i]; }

private:
    std::vector<Step> steps_;
};

// A sum of sizes as the category summary makes it, adding one after another and saturating at
// the limits, but without keeping the order: sizes of one sign saturate alike in any order, and
// of both signs the sum is certain only where no order could carry it past a limit.
struct Total {
    std::int64_t up = 0;   // the positive sizes
    std::int64_t down = 0; // the negative ones

    void add(std::int64_t bytes) {
        if (bytes > 0)
            up = addSizes(up, bytes);
        else if (bytes < 0)
            down = addSizes(down, bytes);
    }
    // None where the order would matter.
    std::optional<std::int64_t> value() const {
        if (down == 0) return up;
        if (up == 0) return down;
        if (up < std::numeric_limits<std::int64_t>::max() && down > std::numeric_limits<std::int64_t>::min())
            return up + down;
        return std::nullopt;
    }
};

// A folder's own bytes as the summary counts them: `from` less each child's size in turn,
// saturating, and at least 0. None where the order of the children would matter.
std::optional<std::int64_t> ownBytes(std::int64_t from, const Total& children) {
    constexpr auto lowest = std::numeric_limits<std::int64_t>::min();
    std::int64_t own = 0;
    if (children.down == 0) {
        // Children of one sign move it one way, and a limit once reached holds: in any order.
        own = subtractSizes(from, children.up);
    } else if (children.up == 0) {
        if (children.down == lowest) return std::nullopt; // the sum itself may have saturated
        own = subtractSizes(from, children.down);
    } else if (!children.value() || __builtin_sub_overflow(from, children.up, &own) ||
               __builtin_sub_overflow(from, children.down, &own)) {
        return std::nullopt;
    } else {
        own = from - children.up - children.down;
    }
    return std::max<std::int64_t>(own, 0);
}

namespace json = boost::json;

// A snapshot's text read for a trend: the grammar every reader of records shares, but instead of
// a tree only the root's size, the summary's bytes per category and the sizes of the nodes the
// steps lead to are kept. Refuses, as needing the tree, what one pass cannot settle.
class TrendSink {
public:
    explicit TrendSink(const std::vector<std::string>& keys)
        : sizes(keys.size())
        , keys_(keys)
        , nodes_(static_cast<std::size_t>(maxDepth) + 1) {}

    std::vector<std::optional<std::int64_t>> sizes; // per item
    std::array<Total, categoryCount> totals;
    std::int64_t total = 0;
    bool needsTree = false; // refused because a single pass cannot settle the figures

    bool openRoot(bool again) {
        if (again) return tree(); // a second root replaces the first
        reset(0);
        return true;
    }
    void openNode(int depth) {
        at(depth - 1).hasKids = true;
        reset(depth);
    }
    bool name(std::string_view name, int depth) {
        Open& n = at(depth);
        // The children met so far went by the name before this one.
        if (n.hasKids) return tree();
        if (looksUp(depth)) n.name.assign(Snapshot::keptName(name, depth));
        n.stepKnown = false;
        return true;
    }
    void directory(int depth, bool is) { at(depth).isDirectory = is; }
    void size(int depth, std::int64_t bytes) { at(depth).size = bytes; }
    void category(int depth, std::optional<Category> c) { at(depth).category = c; }
    void loose(int depth, std::uint16_t present, const std::int64_t (&bytes)[categoryCount]) {
        Open& n = at(depth);
        n.loosePresent = present;
        for (int c = 0; c < categoryCount; ++c)
            if (present & (1u << c)) n.looseBytes[c] = bytes[c];
    }
    bool childrenBegin(int depth, bool read) {
        if (at(depth).hasKids) return tree(); // the children met so far are dropped
        if (read) stepOf(depth);
        return true;
    }
    void childrenEnd(int) {}

    // What the node adds, as the summary and the walk of a tree take it, once it is whole.
    bool nodeEnd(int depth) {
        Open& f = at(depth);
        if (const std::size_t step = stepOf(depth); step != Steps::npos)
            for (std::size_t item : steps_->at(step).items)
                sizes[item] = f.size;
        Total& own = totals[static_cast<std::size_t>(id(f.category.value_or(Category::other)))];
        if (f.isDirectory) {
            std::int64_t loose = 0; // as Loose::total sums it, in category order
            for (int c = 0; c < categoryCount; ++c)
                if (f.loosePresent & (1u << c)) {
                    totals[static_cast<std::size_t>(c)].add(f.looseBytes[c]);
                    loose = addSizes(loose, f.looseBytes[c]);
                }
            const auto bytes = ownBytes(subtractSizes(f.size, loose), f.children);
            if (!bytes) return tree();
            own.add(*bytes);
        } else {
            own.add(f.size);
        }
        if (depth == 0)
            total = f.size;
        else
            at(depth - 1).children.add(f.size);
        return true;
    }

    // The walk's counts and its unreadable places are no concern of a trend.
    void unreadableCount(std::int64_t) {}
    void entryCount(std::int64_t) {}
    void folderCount(std::int64_t) {}
    void walkSeconds(double) {}
    void mtime(int, std::int64_t) {}
    void fileCount(int, std::int64_t) {}
    void place(std::string, int) {}
    void exclusion(std::string) {}
    void excludedCount(std::int64_t) {}

private:
    // A node open at its depth, as far as read. Kept for reuse: a name's buffer outlives the
    // node that held it.
    struct Open {
        std::string name; // only where a step may be looked up by it, and the root's
        std::int64_t size = 0;
        std::optional<Category> category;
        bool isDirectory = false;
        std::uint16_t loosePresent = 0;
        std::int64_t looseBytes[categoryCount] = {};
        Total children;
        bool hasKids = false;
        bool stepKnown = false;
        std::size_t step = Steps::npos;
    };

    Open& at(int depth) { return nodes_[static_cast<std::size_t>(depth)]; }

    void reset(int depth) {
        Open& n = at(depth);
        n.name.clear();
        n.size = 0;
        n.category.reset();
        n.isDirectory = false;
        n.loosePresent = 0;
        n.children = {};
        n.hasKids = false;
        n.stepKnown = false;
        n.step = Steps::npos;
    }

    bool tree() {
        needsTree = true;
        return false;
    }

    // Whether the names of the node at `depth` are looked up: below the root, its parent's step
    // leads on.
    bool looksUp(int depth) { return depth == 0 || at(depth - 1).step != Steps::npos; }

    // The step the node at `depth` stands at, settled by its name as the node keeps it.
    std::size_t stepOf(int depth) {
        Open& f = at(depth);
        if (f.stepKnown) return f.step;
        f.stepKnown = true;
        if (depth == 0) {
            steps_.emplace(f.name, keys_);
            return f.step = 0;
        }
        f.step = Steps::npos;
        if (!looksUp(depth)) return f.step;
        const auto& next = steps_->at(at(depth - 1).step).next;
        if (auto found = next.find(std::string_view(f.name)); found != next.end()) f.step = found->second;
        return f.step;
    }

    const std::vector<std::string>& keys_;
    std::optional<Steps> steps_; // of the root being read
    std::vector<Open> nodes_;
};

using TrendGrammar = Snapshot::Grammar<TrendSink>;

} // namespace

TrendBuilder::TrendBuilder(std::vector<HistoryEntry> records, std::vector<std::string> paths) {
    trend_.columns.resize(records.size());
    for (std::size_t i = 0; i < records.size(); ++i)
        trend_.columns[i].entry = std::move(records[i]);
    trend_.sizes.assign(paths.size(), std::vector<std::optional<std::int64_t>>(records.size()));
    keys_.reserve(paths.size());
    for (const auto& p : paths)
        keys_.push_back(storedText(p));
    trend_.paths = std::move(paths);
}

void TrendBuilder::add(std::size_t column, const Node& root) {
    if (column >= trend_.columns.size()) return;
    TrendColumn& out = trend_.columns[column];
    out.read = true;
    out.total = root.size;
    // The header's figures come from the summary: the columns count bytes the same way.
    const Summary summary(root);
    for (const auto& [c, bytes] : summary.totals)
        out.categories[static_cast<std::size_t>(id(c))] = bytes;

    std::string rootKey = storedText(root.name);
    const Steps steps(rootKey, keys_);
    auto record = [&](const Steps::Step& step, const Node& node) {
        for (std::size_t item : step.items)
            trend_.sizes[item][column] = node.size;
    };
    record(steps.at(0), root);
    // In tree order, so that a later node of the same name wins; one frame per level.
    struct Frame {
        const Node* node;
        std::size_t step;
        std::size_t next;
    };
    std::vector<Frame> frames;
    if (!steps.at(0).next.empty()) frames.push_back({&root, 0, 0});
    std::string mended;
    while (!frames.empty()) {
        Frame& top = frames.back();
        const auto& children = top.node->children;
        if (top.next == children.size()) {
            frames.pop_back();
            continue;
        }
        const Node& child = *children[top.next++];
        const Steps::Step& step = steps.at(top.step);
        std::string_view name = child.name;
        if (!isAscii(name)) {
            mended = storedText(name);
            name = mended;
        }
        const auto found = step.next.find(name);
        if (found == step.next.end()) continue;
        const Steps::Step& below = steps.at(found->second);
        record(below, child);
        if (!below.next.empty() && !child.children.empty()) frames.push_back({&child, found->second, 0});
    }
}

struct TrendBuilder::Reader::Impl {
    Impl(TrendBuilder& builder, std::size_t column)
        : builder(builder)
        , column(column)
        , parser(Json::parseOptions(maxJsonDepth), builder.keys_) {}

    TrendBuilder& builder;
    std::size_t column;
    json::basic_parser<TrendGrammar> parser;
    bool failed = false;
};

TrendBuilder::Reader::Reader(TrendBuilder& builder, std::size_t column)
    : impl_(std::make_unique<Impl>(builder, column)) {}
TrendBuilder::Reader::~Reader() = default;

bool TrendBuilder::Reader::feed(std::string_view piece) {
    if (impl_->failed) return false;
    json::error_code ec;
    const std::size_t used = impl_->parser.write_some(true, piece.data(), piece.size(), ec);
    if (ec || used != piece.size()) impl_->failed = true;
    return !impl_->failed;
}

TrendBuilder::Reader::Outcome TrendBuilder::Reader::finish(bool whole) {
    const TrendGrammar& grammar = impl_->parser.handler();
    const TrendSink& events = grammar.sink;
    const Outcome refused = events.needsTree ? Outcome::needsTree : Outcome::refused;
    if (impl_->failed || !whole) return refused;
    impl_->failed = true; // the figures are handed over once
    json::error_code ec;
    impl_->parser.write_some(false, nullptr, 0, ec);
    if (ec || !impl_->parser.done() || !grammar.complete) return refused;
    std::array<std::int64_t, categoryCount> categories{};
    for (std::size_t c = 0; c < categories.size(); ++c) {
        const auto bytes = events.totals[c].value();
        if (!bytes) return Outcome::needsTree;
        categories[c] = *bytes;
    }
    Trend& trend = impl_->builder.trend_;
    if (impl_->column >= trend.columns.size()) return Outcome::read;
    TrendColumn& out = trend.columns[impl_->column];
    out.read = true;
    out.total = events.total;
    out.categories = categories;
    for (std::size_t item = 0; item < events.sizes.size(); ++item)
        trend.sizes[item][impl_->column] = events.sizes[item];
    return Outcome::read;
}

Trend TrendBuilder::finish() && {
    return std::move(trend_);
}

namespace {

// `each` of the columns 0 … count − 1 on at most `parallel` threads, the caller's among them.
void forEachColumn(std::size_t count, int parallel, const std::function<void(std::size_t)>& each) {
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < count; i = next++)
            each(i);
    };
    std::vector<std::thread> helpers;
    const std::size_t wanted = std::min<std::size_t>(static_cast<std::size_t>(std::max(parallel, 1)), count);
    for (std::size_t k = 1; k < wanted; ++k) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break; // no thread to spare: the ones there read the rest
        }
    }
    work();
    for (auto& t : helpers)
        t.join();
}

} // namespace

Trend buildTrend(std::vector<HistoryEntry> records, std::vector<std::string> paths,
                 const std::function<std::shared_ptr<const ScanResult>(const HistoryEntry&)>& load,
                 int parallel) {
    TrendBuilder builder(records, std::move(paths));
    forEachColumn(records.size(), parallel, [&](std::size_t i) {
        auto tree = load(records[i]);
        if (tree && tree->root) builder.add(i, *tree->root);
    });
    return std::move(builder).finish();
}

Trend readTrend(std::vector<HistoryEntry> records, std::vector<std::string> paths,
                const std::function<std::shared_ptr<const ScanResult>(const HistoryEntry&)>& known,
                const RecordText& text, int parallel) {
    TrendBuilder builder(records, std::move(paths));
    std::mutex building; // only crafted texts need their trees: one at a time, for memory's sake
    forEachColumn(records.size(), parallel, [&](std::size_t i) {
        if (auto tree = known ? known(records[i]) : nullptr; tree && tree->root) {
            builder.add(i, *tree->root);
            return;
        }
        {
            TrendBuilder::Reader reader(builder, i);
            const bool whole = text(records[i], [&](std::string_view piece) { return reader.feed(piece); });
            if (reader.finish(whole) != TrendBuilder::Reader::Outcome::needsTree) return;
        }
        std::lock_guard lock(building);
        SnapshotReader reader;
        if (!text(records[i], [&](std::string_view piece) { return reader.feed(piece); })) return;
        if (auto tree = reader.finish(); tree && tree->root) builder.add(i, *tree->root);
    });
    return std::move(builder).finish();
}

} // namespace tokiro::Records
