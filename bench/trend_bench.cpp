// The trend of five records of one place, each a tree of a million nodes, read from a store
// folder as the window's record queue reads them: time and peak memory, beside three peers in
// the same run: the trend from the records' trees, two read at a time (what it cost before it
// read the texts without building trees), reading the five records one after another and
// nothing else (the floor of a serial read), and a comparison of each pair of neighbouring
// records (what the rows would cost without the trend's one walk per tree). Each in a fresh
// process, so that its peak memory is its own.
#include "scan/scanner.h"
#include "store/compare.h"
#include "store/store.h"
#include "store/trend.h"
#include "tree/paths.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

using namespace tokiro;
using Clock = std::chrono::steady_clock;

namespace {

long maxRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// 100 × 10 folders of 999 files, all staying nodes (1,001,101 nodes); record `k` has some
// files grown, a batch more in one folder, and files of the first record gone from the third on.
std::unique_ptr<Node> generate(int k) {
    auto root = std::make_unique<Node>("/srv/data", true, std::nullopt, nullptr);
    char name[64];
    for (int a = 0; a < 100; ++a) {
        std::snprintf(name, sizeof name, "project-%03d", a);
        Node* top = root->addChild(name, true, a % 3 ? std::optional(Category::dev) : std::nullopt);
        for (int b = 0; b < 10; ++b) {
            std::snprintf(name, sizeof name, "batch %d", b);
            Node* mid = top->addChild(name, true, a % 2 ? Category::photos : Category::videos);
            mid->loose.set(Category::documents, 4'096 * (b + 1));
            const int files = a == 10 + k && b == 3 ? 999 + 200 * k : 999;
            for (int f = 0; f < files; ++f) {
                if (k >= 2 && f % 101 == 7) continue;
                std::snprintf(name, sizeof name, "IMG_%05d.jpeg", f);
                Node* file = mid->addChild(name, false, mid->category);
                file->size = 1'000'000 + (std::int64_t(a) * 7919 + b * 104729 + f * 31) % 90'000'000;
                if (f % (97 - k) == 0) file->size += 20'000'000 * k + f;
                mid->size += file->size;
            }
            mid->size += mid->loose.total() + 4'096;
            top->size += mid->size;
        }
        top->size += 4'096;
        root->size += top->size;
    }
    return root;
}

std::vector<HistoryEntry> recordsIn(const std::string& dir) {
    auto index = Store(dir).loadIndex();
    return {index.rbegin(), index.rend()}; // oldest first
}

// Child: one way of reading the five records; prints seconds, peak before and after (KB).
// `what` is "one", "serial", "pairs", or "trend:", "scanned:" or "trees:" and the rows' paths,
// one a line.
int child(const std::string& dir, const std::string& what) {
    const Store store(dir);
    const auto records = recordsIn(dir);
    long base = maxRssKb();
    auto t0 = Clock::now();
    std::size_t check = 0;
    if (what == "one") {
        auto tree = store.load(records.back());
        check = tree ? 1 : 0;
    } else if (what == "serial") {
        for (const auto& e : records)
            if (auto tree = store.load(e)) ++check;
    } else if (what == "pairs") {
        std::optional<ScanResult> before = store.load(records.front());
        for (std::size_t i = 1; i < records.size(); ++i) {
            auto after = store.load(records[i]);
            if (before && after) check += Records::diff(*before->root, *after->root).size();
            before = std::move(after);
        }
    } else {
        std::vector<std::string> paths;
        std::istringstream rows(what.substr(what.find(':') + 1));
        for (std::string line; std::getline(rows, line, '\n');)
            paths.push_back(line);
        // "scanned:": as right after a scan, whose own copy of the newest tree is in memory already.
        std::shared_ptr<const ScanResult> known;
        if (what.starts_with("scanned:")) {
            if (auto newest = store.load(records.back()))
                known = std::make_shared<const ScanResult>(std::move(*newest));
            base = maxRssKb();
            t0 = Clock::now();
        }
        Records::Trend trend;
        if (what.starts_with("trees:")) {
            trend = Records::buildTrend(records, paths, [&](const HistoryEntry& e) {
                auto tree = store.load(e);
                return tree ? std::make_shared<const ScanResult>(std::move(*tree)) : nullptr;
            });
        } else {
            // As the window's record queue reads them.
            const int parallel =
                static_cast<int>(std::min<unsigned>(Records::keepPerPlace, Scanner::availableCpus()));
            trend = Records::readTrend(
                records, paths,
                [&](const HistoryEntry& e) { return known && e.id == records.back().id ? known : nullptr; },
                [&](const HistoryEntry& e, const std::function<bool(std::string_view)>& feed) {
                    return store.read(e, feed);
                },
                parallel);
        }
        // Every figure, so that the ways of building it must agree to the byte.
        auto mix = [&check](std::int64_t v) {
            check = (check ^ static_cast<std::size_t>(v)) * 1099511628211u;
        };
        for (const auto& c : trend.columns) {
            mix(c.read ? c.total : -1);
            for (auto bytes : c.categories)
                mix(bytes);
        }
        for (const auto& item : trend.sizes)
            for (const auto& size : item)
                mix(size.value_or(-1));
        if (trend.columns.size() != 5 ||
            !std::all_of(trend.columns.begin(), trend.columns.end(), [](const auto& c) { return c.read; }))
            check = 0;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    std::printf("%.4f %ld %ld %zu\n", seconds, base, maxRssKb(), check);
    return 0;
}

struct Run {
    double seconds = -1;
    long base = 0, peak = 0;
    std::size_t check = 0;
    double grownMb() const { return static_cast<double>(peak - base) * 1024 / 1e6; }
};

Run run(const std::string& self, const std::string& dir, const std::string& what) {
    Run r;
    std::string out;
    if (FILE* p = ::popen(("'" + self + "' --child '" + dir + "' " + what).c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p))
            out += buf;
        ::pclose(p);
    }
    std::istringstream(out) >> r.seconds >> r.base >> r.peak >> r.check;
    return r;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--child") return child(argv[2], argv[3]);
    const std::string self = std::filesystem::canonical("/proc/self/exe");
    const std::string dir = Paths::temporaryDirectory() + "tokiro-trend-bench-" + std::to_string(::getpid());
    const Store store(dir);
    // The rows are the changes the window shows: those of the newest record against the one before.
    std::string rows;
    for (const auto& c : Records::diff(*generate(3), *generate(4)))
        rows += c.path + "\n";
    for (int k = 0; k < 5; ++k) {
        ScanResult result{generate(k), 0};
        auto saved = store.save(result, Target::folder("/srv/data"), DiskSpace{1, 0}, 1.7e9 + k * 86'400.0);
        if (!std::holds_alternative<HistoryEntry>(saved)) {
            std::printf("save failed: %s\n", std::get<StoreError>(saved).description.c_str());
            return 1;
        }
    }
    const Run one = run(self, dir, "one");
    const Run serial = run(self, dir, "serial");
    const Run pairs = run(self, dir, "pairs");
    const Run trend = run(self, dir, "'trend:" + rows + "'");
    const Run scanned = run(self, dir, "'scanned:" + rows + "'");
    const Run trees = run(self, dir, "'trees:" + rows + "'");
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    if (one.seconds < 0 || serial.seconds < 0 || pairs.seconds < 0 || trend.seconds < 0 ||
        scanned.seconds < 0 || trees.seconds < 0 || trend.check == 0 || trend.check != trees.check ||
        scanned.check != trees.check) {
        std::printf("a run failed\n");
        return 1;
    }
    const double tree = one.grownMb();
    std::printf("one record of 1,001,101 nodes: read in %.3f s, +%.0f MB (one tree)\n", one.seconds, tree);
    const auto rowCount = static_cast<std::size_t>(std::count(rows.begin(), rows.end(), '\n'));
    std::printf("trend of five records, %zu rows: %.3f s, +%.0f MB = %.2f trees\n", rowCount, trend.seconds,
                trend.grownMb(), trend.grownMb() / tree);
    std::printf("the same right after a scan, the newest tree in memory: %.3f s, +%.0f MB = %.2f trees\n",
                scanned.seconds, scanned.grownMb(), scanned.grownMb() / tree);
    std::printf("peer, the trend from the trees, two read at a time: %.3f s, +%.0f MB = %.2f trees; "
                "ratio peer/trend: time %.2f\n",
                trees.seconds, trees.grownMb(), trees.grownMb() / tree, trees.seconds / trend.seconds);
    std::printf("peer, the five read one after another: %.3f s, +%.0f MB; ratio peer/trend: time %.2f\n",
                serial.seconds, serial.grownMb(), serial.seconds / trend.seconds);
    std::printf("peer, a comparison of each neighbouring pair: %.3f s, +%.0f MB = %.2f trees; "
                "ratio peer/trend: time %.2f, memory %.2f\n",
                pairs.seconds, pairs.grownMb(), pairs.grownMb() / tree, pairs.seconds / trend.seconds,
                pairs.grownMb() / std::max(trend.grownMb(), 0.001));
    const bool within = trend.seconds <= 1.0 && trend.grownMb() <= 2 * tree;
    std::printf("target (at most 1 s and 2 trees): %s\n", within ? "met" : "MISSED");
    return 0;
}
