#include "store/trend.h"

#include "scan/summary.h"
#include "store/format.h"

#include <algorithm>
#include <atomic>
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

Trend TrendBuilder::finish() && {
    return std::move(trend_);
}

Trend buildTrend(std::vector<HistoryEntry> records, std::vector<std::string> paths,
                 const std::function<std::shared_ptr<const ScanResult>(const HistoryEntry&)>& load,
                 int parallel) {
    const std::size_t count = records.size();
    TrendBuilder builder(records, std::move(paths));
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < count; i = next++) {
            auto tree = load(records[i]);
            if (tree && tree->root) builder.add(i, *tree->root);
        }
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
    return std::move(builder).finish();
}

} // namespace tokiro::Records
