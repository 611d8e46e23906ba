// Saves and reopens a generated tree of a million nodes, beside Boost.JSON's own document
// parser and serializer on the same snapshot text as the peer. Then compares two trees of a
// million nodes, two flat folders and two deep trees of long names, beside the previous
// comparison (full paths as keys, kept below) as the peer. Prints figures and ratios.
#include "store/compare.h"
#include "store/format.h"
#include "store/store.h"
#include "tree/paths.h"

#include <boost/json.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

using namespace tokiro;
using Clock = std::chrono::steady_clock;

namespace {

double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

long maxRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Resident bytes now, once freed memory is given back: a tree's nodes are mapped by its arena
// outside the allocator, so the allocator's own count would miss them.
std::size_t residentBytes() {
    ::malloc_trim(0);
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// 100 folders × 10 folders × 999 files, all large enough to stay nodes: 1,001,101 nodes.
// `later` is the same place some time after: a file in 97 grown, one in 101 gone, one batch new.
std::unique_ptr<Node> generate(bool later = false) {
    auto root = std::make_unique<Node>("/srv/data", true, std::nullopt, nullptr);
    char name[64];
    for (int a = 0; a < 100; ++a) {
        std::snprintf(name, sizeof name, "project-%03d", a);
        Node* top = root->addChild(name, true, a % 3 ? std::optional(Category::dev) : std::nullopt);
        for (int b = 0; b < 10; ++b) {
            std::snprintf(name, sizeof name, "batch %d", b);
            Node* mid = top->addChild(name, true, top->category);
            mid->loose.set(Category::documents, 4'096 * (b + 1));
            mid->loose.set(Category::cache, 777);
            int files = later && a == 42 && b == 3 ? 1'998 : 999;
            for (int f = 0; f < files; ++f) {
                if (later && f % 101 == 7) continue;
                std::snprintf(name, sizeof name, "IMG_%05d.jpeg", f);
                Node* file = mid->addChild(name, false, Category::photos);
                file->size = 1'000'000 + (std::int64_t(a) * 7919 + b * 104729 + f * 31) % 90'000'000;
                if (later && f % 97 == 0) file->size += 20'000'000 + f;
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

// The comparison as it was: every node keyed by its full path, with a copy of its parent's.
namespace previous {

__extension__ typedef __int128 Wide;
struct Walked {
    std::int64_t size = 0;
    bool isDirectory = false;
    std::optional<std::string> parent;
    std::string path;
};
using WalkMap = std::unordered_map<std::string, Walked>;
using Records::storedText;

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
            pending.push_back({*it, Paths::join(item.path, (*it)->name), key});
        Walked walked{item.node->size, item.node->isDirectory, std::move(item.parent), {}};
        if (key != item.path) walked.path = std::move(item.path);
        into.insert_or_assign(std::move(key), std::move(walked));
    }
}

std::vector<Change> diff(const Node& oldRoot, const Node& newRoot, std::int64_t minimum, std::size_t limit) {
    WalkMap before, after;
    walk(oldRoot, oldRoot.name.str(), before);
    walk(newRoot, newRoot.name.str(), after);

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

} // namespace previous

// A chain of 63 folders with names of 255 bytes, the most a file system holds, ending in
// `leaves` files named as long; `later` has one file in seven grown and one in eleven gone.
// About 290 bytes of record per file: 200,000 files are a snapshot near the size limit.
std::unique_ptr<Node> deepTree(int leaves, bool later) {
    auto name = [](const char* head, int i) {
        std::string n = head + std::to_string(i) + "-";
        n.resize(255, 'n');
        return n;
    };
    auto root = std::make_unique<Node>("/srv/deep", true, std::nullopt, nullptr);
    std::vector<Node*> chain{root.get()};
    for (int level = 0; level < 63; ++level)
        chain.push_back(chain.back()->addChild(name("folder-", level), true, std::nullopt));
    std::int64_t total = 0;
    for (int i = 0; i < leaves; ++i) {
        if (later && i % 11 == 5) continue;
        Node* file = chain.back()->addChild(name("file-", i), false, Category::other);
        file->size = 1'000'000 + i % 50'000'000 + (later && i % 7 == 0 ? 30'000'000 : 0);
        total += file->size;
    }
    for (Node* folder : chain)
        folder->size = total + 4'096;
    return root;
}

// 1.7 million files in one folder, as many as a snapshot within the size limit holds; `later`
// has 500,000 of them gone and as many new.
std::unique_ptr<Node> flatTree(bool later) {
    auto root = std::make_unique<Node>("/srv/flat", true, std::nullopt, nullptr);
    char name[32];
    for (int i = 0; i < 1'700'000; ++i) {
        std::snprintf(name, sizeof name, "%x", i + (later ? 500'000 : 0));
        Node* file = root->addChild(name, false, Category::other);
        file->size = 1'000'000 + (i % 7) * 20'000'000;
        root->size += file->size;
    }
    return root;
}

// Child mode: build both trees, compare them once with one algorithm, report the time, the
// peak memory before and after and a checksum of the changes (both algorithms must agree).
int diffChild(const std::string& kind, int leaves, const std::string& algorithm) {
    auto make = [&](bool later) {
        return kind == "wide" ? generate(later) : kind == "flat" ? flatTree(later) : deepTree(leaves, later);
    };
    auto old = make(false);
    auto now = make(true);
    long base = maxRssKb();
    auto t0 = Clock::now();
    auto changes = algorithm == "previous" ? previous::diff(*old, *now, 10'000'000, 100)
                                           : Records::diff(*old, *now, 10'000'000, 100);
    auto t1 = Clock::now();
    long peak = maxRssKb();
    std::uint64_t sum = 1469598103934665603ull;
    auto mix = [&](std::string_view bytes) {
        for (unsigned char c : bytes)
            sum = (sum ^ c) * 1099511628211ull;
    };
    for (const auto& c : changes) {
        mix(c.path);
        mix(std::to_string(c.before) + " " + std::to_string(c.after) + (c.isDirectory ? "d" : "f"));
    }
    std::printf("%.4f %ld %ld %zu %016llx\n", seconds(t0, t1), base, peak, changes.size(),
                static_cast<unsigned long long>(sum));
    return 0;
}

// Child mode: load one record and report peak memory and the bytes the tree holds.
int loadChild(const std::string& dir, const std::string& id) {
    long before = maxRssKb();
    const std::size_t residentBefore = residentBytes();
    Store store(dir);
    auto result = store.load({id, 0, "folder", "/", 0, 0});
    const long peak = maxRssKb();
    const std::size_t residentAfter = residentBytes();
    std::printf("%ld %ld %zu\n", before, peak, result ? residentAfter - residentBefore : 0);
    return result ? 0 : 1;
}

int parseChild(const std::string& path) {
    long before = maxRssKb();
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::string text = s.str();
    boost::json::parse_options opt;
    opt.max_depth = 1000;
    auto value = boost::json::parse(text, {}, opt);
    std::printf("%ld %ld %d\n", before, maxRssKb(), value.is_object() ? 1 : 0);
    return 0;
}

std::string runChild(const std::string& self, const std::string& args) {
    std::string out;
    if (FILE* p = ::popen(("'" + self + "' " + args).c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p))
            out += buf;
        ::pclose(p);
    }
    return out;
}

struct DiffRun {
    double seconds = -1;
    long base = 0, peak = 0;
    std::size_t changes = 0;
    std::string sum;
    double grownMb() const { return static_cast<double>(peak - base) * 1024 / 1e6; }
};

DiffRun diffRun(const std::string& self, const std::string& kind, int leaves, const std::string& algorithm) {
    DiffRun r;
    std::istringstream(
        runChild(self, "--diff-child " + kind + " " + std::to_string(leaves) + " " + algorithm)) >>
        r.seconds >> r.base >> r.peak >> r.changes >> r.sum;
    return r;
}

// Each comparison in a fresh process, so that its peak memory is its own.
int compareDiffs(const std::string& self, int leaves, int limitLeaves) {
    auto report = [&](const char* what, const std::string& kind, int n) {
        DiffRun was = diffRun(self, kind, n, "previous");
        DiffRun is = diffRun(self, kind, n, "current");
        if (was.seconds < 0 || is.seconds < 0) {
            std::printf("%s: a comparison failed\n", what);
            return false;
        }
        std::printf("%s: previous %.3f s, +%.0f MB; now %.3f s, +%.0f MB; ratio previous/now: time %.1f, "
                    "memory %.1f; same %zu changes: %s\n",
                    what, was.seconds, was.grownMb(), is.seconds, is.grownMb(), was.seconds / is.seconds,
                    was.grownMb() / std::max(is.grownMb(), 0.001), is.changes,
                    was.sum == is.sum ? "yes" : "NO");
        return was.sum == is.sum;
    };
    bool same = report("diff of two trees of 1,001,101 nodes", "wide", 0);
    same = report("diff of two folders of 1.7 million files", "flat", 0) && same;
    std::string deep = "diff of two trees 64 deep, names of 255 bytes, " + std::to_string(leaves) + " files";
    same = report(deep.c_str(), "deep", leaves) && same;

    // As many such files as a snapshot within the size limit holds; the previous comparison
    // would need some 15 GB here (it grows as files × depth × name bytes), so it runs alone.
    ScanResult crafted{deepTree(limitLeaves, false), 0};
    double mb = static_cast<double>(Records::encodeSnapshot(crafted).size()) / 1e6;
    crafted.root.reset();
    DiffRun is = diffRun(self, "deep", limitLeaves, "current");
    std::printf("the same with %d files (a %.1f MB snapshot): now %.3f s, +%.0f MB = %.2f × the snapshot\n",
                limitLeaves, mb, is.seconds, is.grownMb(), is.grownMb() / mb);
    return same && is.seconds >= 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--load-child") return loadChild(argv[2], argv[3]);
    if (argc == 3 && std::string(argv[1]) == "--parse-child") return parseChild(argv[2]);
    if (argc == 5 && std::string(argv[1]) == "--diff-child")
        return diffChild(argv[2], std::atoi(argv[3]), argv[4]);
    std::string self = std::filesystem::canonical("/proc/self/exe");
    // `--diff [FILES]`: only the comparisons, the deep pair with FILES files (default 20,000).
    const int deepLeaves = argc >= 3 ? std::max(1, std::atoi(argv[2])) : 20'000;
    if (argc >= 2 && std::string(argv[1]) == "--diff") return compareDiffs(self, deepLeaves, 200'000);

    std::string dir = Paths::temporaryDirectory() + "tokiro-store-bench-" + std::to_string(::getpid());
    auto t = Clock::now();
    ScanResult result{generate(), 0};
    std::size_t nodes = 1 + 100 + 1'000 + 999'000;
    std::printf("tree: %zu nodes generated in %.2f s\n", nodes, seconds(t, Clock::now()));

    Store store(dir);
    auto t0 = Clock::now();
    auto outcome = store.save(result, Target::folder("/srv/data"), DiskSpace{1, 0}, 1'700'000'000.0);
    auto t1 = Clock::now();
    auto* entry = std::get_if<HistoryEntry>(&outcome);
    if (!entry) {
        std::printf("save failed: %s\n", std::get<StoreError>(outcome).description.c_str());
        return 1;
    }
    std::string file = dir + "/" + entry->id;
    double bytes = static_cast<double>(std::filesystem::file_size(file));
    auto t2 = Clock::now();
    auto loaded = store.load(*entry);
    auto t3 = Clock::now();
    if (!loaded || loaded->root->size != result.root->size) {
        std::printf("load failed\n");
        return 1;
    }
    auto te0 = Clock::now();
    std::string text = Records::encodeSnapshot(result);
    auto te1 = Clock::now();
    auto parsed = Records::readSnapshot(text);
    auto te2 = Clock::now();

    // The peer: Boost.JSON's document parser and serializer on the same text.
    boost::json::parse_options opt;
    opt.max_depth = 1000;
    auto tp0 = Clock::now();
    auto value = boost::json::parse(text, {}, opt);
    auto tp1 = Clock::now();
    std::string peerText = boost::json::serialize(value);
    auto tp2 = Clock::now();

    double mb = bytes / 1e6;
    std::printf("snapshot: %.1f MB, %.1f bytes per node\n", mb, bytes / static_cast<double>(nodes));
    std::printf("save (encode + write + fsync + index): %.3f s = %.0f MB/s\n", seconds(t0, t1),
                mb / seconds(t0, t1));
    std::printf("load (read + parse + rebuild):         %.3f s = %.0f MB/s\n", seconds(t2, t3),
                mb / seconds(t2, t3));
    std::printf("encode in memory: %.3f s = %.0f MB/s; peer serialize %.3f s; ratio peer/ours %.2f\n",
                seconds(te0, te1), mb / seconds(te0, te1), seconds(tp1, tp2),
                seconds(tp1, tp2) / seconds(te0, te1));
    std::printf(
        "read in memory:   %.3f s = %.0f MB/s; peer parse to a document %.3f s; ratio peer/ours %.2f\n",
        seconds(te1, te2), mb / seconds(te1, te2), seconds(tp0, tp1), seconds(tp0, tp1) / seconds(te1, te2));
    if (!parsed) return 1;

    long base = 0, peak = 0;
    std::size_t tree = 0;
    std::istringstream(runChild(self, "--load-child '" + dir + "' '" + entry->id + "'")) >> base >> peak >>
        tree;
    long pbase = 0, ppeak = 0;
    std::istringstream(runChild(self, "--parse-child '" + file + "'")) >> pbase >> ppeak;
    double grown = static_cast<double>(peak - base) * 1024;
    std::printf("load peak: +%.0f MB over start (tree %.0f MB, %.0f bytes per node); limit 3 × snapshot + "
                "tree = %.0f MB; "
                "peak beyond tree = %.2f × snapshot\n",
                grown / 1e6, static_cast<double>(tree) / 1e6,
                static_cast<double>(tree) / static_cast<double>(nodes),
                (3 * bytes + static_cast<double>(tree)) / 1e6, (grown - static_cast<double>(tree)) / bytes);
    std::printf("peer document parse peak: +%.0f MB over start; ratio peer/ours %.2f\n",
                static_cast<double>(ppeak - pbase) * 1024 / 1e6,
                static_cast<double>(ppeak - pbase) / static_cast<double>(peak - base));
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return compareDiffs(self, deepLeaves, 200'000);
}
