#include "store/trend.h"

#include "scan/sizes.h"
#include "scan/summary.h"
#include "store/format.h"
#include "store/json_events.h"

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

namespace json = JsonEvents::json;
using JsonEvents::Scalar;
using JsonEvents::SnapshotKey;
using JsonEvents::snapshotKey;

// A snapshot's text read for a trend: the record reader's rules of what a snapshot is, applied
// to the same events, but instead of a tree only the root's size, the summary's bytes per
// category and the sizes of the nodes the steps lead to are kept.
class TrendEvents : public JsonEvents::Events<TrendEvents> {
public:
    explicit TrendEvents(const std::vector<std::string>& keys)
        : sizes(keys.size())
        , keys_(keys) {
        // Never more: a level of the tree is a node and its list of children.
        frames_.resize(2 * maxDepth + 8);
    }

    std::vector<std::optional<std::int64_t>> sizes; // per item
    std::array<Total, categoryCount> totals;
    std::int64_t total = 0;
    bool complete = false;
    bool needsTree = false; // refused because a single pass cannot settle the figures

    bool beginObject() {
        if (deep_.active()) return deep(true);
        if (used_ == 0) {
            if (started_) return false;
            started_ = true;
            push(Frame::top, 0);
            return true;
        }
        Frame& f = top();
        switch (f.kind) {
        case Frame::top:
            if (f.key == Key::root) {
                if (f.seen & bit(Key::root)) return tree(); // a second root replaces the first
                f.seen |= bit(Key::root);
                push(Frame::object, 0);
                return true;
            }
            if (f.key == Key::version || f.key == Key::unreadable) return false;
            return skip();
        case Frame::object:
            if (f.key == Key::other) return skip();
            return false;
        case Frame::kids: {
            const int depth = f.depth + 1;
            frames_[used_ - 2].hasKids = true;
            push(Frame::object, depth);
            return true;
        }
        case Frame::loose:
            return skip();
        case Frame::pair:
            return skipPairPart(f);
        }
        return false;
    }

    bool beginArray() {
        if (deep_.active()) return deep(false);
        if (used_ == 0) return false;
        Frame& f = top();
        switch (f.kind) {
        case Frame::top:
            if (f.key == Key::version || f.key == Key::unreadable || f.key == Key::root) return false;
            return skip();
        case Frame::object:
            if (f.key == Key::l) {
                pendingPresent_ = 0;
                push(Frame::loose, f.depth);
                return true;
            }
            if (f.key == Key::k) {
                if (f.hasKids) return tree(); // a second list replaces the first
                // As the record reader: no children read, but followed down to refuse a record
                // deeper than any tree.
                if (f.depth >= maxDepth) {
                    deep_.enter(f.depth);
                    return true;
                }
                stepOf(used_ - 1);
                push(Frame::kids, f.depth);
                return true;
            }
            if (f.key == Key::other) return skip();
            return false;
        case Frame::kids:
            return false;
        case Frame::loose:
            push(Frame::pair, f.depth);
            return true;
        case Frame::pair:
            return skipPairPart(f);
        }
        return false;
    }

    bool end() {
        if (deep_.active()) {
            deep_.end();
            return true;
        }
        Frame& f = top();
        bool ok = true;
        switch (f.kind) {
        case Frame::top:
            complete = (f.seen & topRequired()) == topRequired();
            ok = complete;
            break;
        case Frame::object:
            ok = endNode(f);
            break;
        case Frame::pair:
            // A later pair of the same category replaces an earlier one.
            if (!f.pairBad && f.count == 2)
                if (auto c = categoryFromRaw(f.values[0])) {
                    pendingPresent_ = static_cast<std::uint16_t>(pendingPresent_ | (1u << id(*c)));
                    pendingBytes_[id(*c)] = f.values[1];
                }
            break;
        case Frame::loose: {
            Frame& node = frames_[used_ - 2];
            node.loosePresent = pendingPresent_;
            for (int c = 0; c < categoryCount; ++c)
                if (pendingPresent_ & (1u << c)) node.looseBytes[c] = pendingBytes_[c];
            break;
        }
        case Frame::kids:
            break;
        }
        --used_;
        return ok;
    }

    bool key(std::string_view k) {
        if (deep_.active()) {
            deep_.key(k);
            return true;
        }
        Frame& f = top();
        f.key = snapshotKey(k, f.kind == Frame::top);
        // The walk's counts and its unreadable places are no concern of a trend.
        if (f.key > Key::k) f.key = Key::other;
        return true;
    }

    bool value(const Scalar& v) {
        if (deep_.active()) return true;
        if (used_ == 0) return false; // a document that is a bare scalar
        Frame& f = top();
        switch (f.kind) {
        case Frame::top:
            if (f.key == Key::version || f.key == Key::unreadable) {
                if (v.type != Scalar::integer) return false;
                f.seen |= bit(f.key);
                return true;
            }
            return f.key != Key::root;
        case Frame::object:
            return nodeValue(f, v);
        case Frame::kids:
            return false;
        case Frame::loose:
            return true; // a bare number is no pair
        case Frame::pair:
            if (f.count < 2) {
                if (!JsonEvents::pairNumber(v, f.values[f.count])) f.pairBad = true;
            }
            ++f.count;
            return true;
        }
        return false;
    }

private:
    using Key = SnapshotKey;
    static constexpr unsigned bit(Key k) { return 1u << static_cast<unsigned>(k); }
    static constexpr unsigned topRequired() {
        return bit(Key::version) | bit(Key::unreadable) | bit(Key::root);
    }
    static constexpr unsigned nodeRequired() { return bit(Key::n) | bit(Key::d) | bit(Key::s); }

    // Kept for reuse: a name's buffer outlives the node that held it.
    struct Frame {
        enum Kind { top, object, kids, loose, pair } kind = top;
        int depth = 0;
        Key key = Key::none;
        unsigned seen = 0;
        // A node's (object), as far as read.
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
        // A loose pair's.
        int count = 0;
        bool pairBad = false;
        std::int64_t values[2] = {0, 0};
    };

    Frame& top() { return frames_[used_ - 1]; }

    void push(Frame::Kind kind, int depth) {
        if (used_ == frames_.size()) frames_.emplace_back();
        Frame& f = frames_[used_++];
        f.kind = kind;
        f.depth = depth;
        f.key = Key::none;
        f.seen = 0;
        f.name.clear();
        f.size = 0;
        f.category.reset();
        f.isDirectory = false;
        f.loosePresent = 0;
        f.children = {};
        f.hasKids = false;
        f.stepKnown = false;
        f.step = Steps::npos;
        f.count = 0;
        f.pairBad = false;
    }

    bool tree() {
        needsTree = true;
        return false;
    }

    bool deep(bool object) {
        switch (deep_.begin(object)) {
        case JsonEvents::DeepNodes::Step::follow:
            return true;
        case JsonEvents::DeepNodes::Step::skip:
            return skip();
        case JsonEvents::DeepNodes::Step::refuse:
            break;
        }
        return false;
    }

    bool skipPairPart(Frame& f) {
        f.pairBad = true;
        ++f.count;
        return skip();
    }

    // Whether the names of the node in frame `i` (an object) are looked up: below the root, its
    // parent's step leads on.
    bool looksUp(std::size_t i) const { return frames_[i].depth == 0 || frames_[i - 2].step != Steps::npos; }

    // The step the node in frame `i` stands at, settled by its name as the node keeps it.
    std::size_t stepOf(std::size_t i) {
        Frame& f = frames_[i];
        if (f.stepKnown) return f.step;
        f.stepKnown = true;
        if (f.depth == 0) {
            steps_.emplace(f.name, keys_);
            return f.step = 0;
        }
        f.step = Steps::npos;
        if (!looksUp(i)) return f.step;
        const std::string_view name = isValidName(f.name) ? std::string_view(f.name) : invalidName;
        const auto& next = steps_->at(frames_[i - 2].step).next;
        if (auto found = next.find(name); found != next.end()) f.step = found->second;
        return f.step;
    }

    bool nodeValue(Frame& f, const Scalar& v) {
        switch (f.key) {
        case Key::n:
            if (v.type != Scalar::string) return false;
            // The children met so far went by the name before this one.
            if (f.hasKids) return tree();
            if (looksUp(used_ - 1)) f.name.assign(v.text);
            f.stepKnown = false;
            break;
        case Key::d:
            if (v.type != Scalar::boolean) return false;
            f.isDirectory = v.b;
            break;
        case Key::s:
            if (v.type != Scalar::integer) return false;
            f.size = v.i;
            break;
        case Key::c:
            if (v.type == Scalar::integer)
                f.category = categoryFromRaw(v.i);
            else if (v.type == Scalar::bigInteger || v.type == Scalar::null)
                f.category.reset();
            else
                return false;
            break;
        case Key::l:
            if (v.type != Scalar::null) return false;
            f.loosePresent = 0;
            break;
        case Key::k:
            if (v.type != Scalar::null) return false;
            if (f.hasKids) return tree(); // the children met so far are dropped
            break;
        case Key::other:
            return true;
        default:
            return false;
        }
        f.seen |= bit(f.key);
        return true;
    }

    // What the node adds, as the summary and the walk of a tree take it, once it is whole.
    bool endNode(Frame& f) {
        if ((f.seen & nodeRequired()) != nodeRequired()) return false;
        // The root's name is the scanned path: without one the tree is nobody's.
        if (f.depth == 0 && !isValidPath(f.name)) return false;
        if (const std::size_t step = stepOf(used_ - 1); step != Steps::npos)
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
        if (f.depth == 0)
            total = f.size;
        else
            frames_[used_ - 3].children.add(f.size);
        return true;
    }

    const std::vector<std::string>& keys_;
    std::optional<Steps> steps_; // of the root being read
    std::vector<Frame> frames_;
    std::size_t used_ = 0;
    JsonEvents::DeepNodes deep_; // below the depth read
    bool started_ = false;
    // The loose pairs of the array being read ("l" arrays do not nest).
    std::uint16_t pendingPresent_ = 0;
    std::int64_t pendingBytes_[categoryCount] = {};
};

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
        , parser(JsonEvents::options(), builder.keys_) {}

    TrendBuilder& builder;
    std::size_t column;
    json::basic_parser<TrendEvents> parser;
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
    const TrendEvents& events = impl_->parser.handler();
    const Outcome refused = events.needsTree ? Outcome::needsTree : Outcome::refused;
    if (impl_->failed || !whole) return refused;
    impl_->failed = true; // the figures are handed over once
    json::error_code ec;
    impl_->parser.write_some(false, nullptr, 0, ec);
    if (ec || !impl_->parser.done() || !events.complete) return refused;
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
