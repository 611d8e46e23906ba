// Saves and reopens a generated tree of a million nodes, beside Boost.JSON's own document
// parser and serializer on the same snapshot text as the peer. Prints figures and ratios.
#include "scan/paths.h"
#include "store/format.h"
#include "store/store.h"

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

// 100 folders × 10 folders × 999 files, all large enough to stay nodes: 1,001,101 nodes.
std::unique_ptr<Node> generate() {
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
            for (int f = 0; f < 999; ++f) {
                std::snprintf(name, sizeof name, "IMG_%05d.jpeg", f);
                Node* file = mid->addChild(name, false, Category::photos);
                file->size = 1'000'000 + (std::int64_t(a) * 7919 + b * 104729 + f * 31) % 90'000'000;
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

// Child mode: load one record and report peak memory and the bytes the tree holds.
int loadChild(const std::string& dir, const std::string& id) {
    long before = maxRssKb();
    auto heapBefore = mallinfo2().uordblks;
    Store store(dir);
    auto result = store.load({id, 0, "folder", "/", 0, 0});
    auto heapAfter = mallinfo2().uordblks;
    std::printf("%ld %ld %zu\n", before, maxRssKb(), result ? heapAfter - heapBefore : 0);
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

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--load-child") return loadChild(argv[2], argv[3]);
    if (argc == 3 && std::string(argv[1]) == "--parse-child") return parseChild(argv[2]);
    std::string self = std::filesystem::canonical("/proc/self/exe");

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
    return 0;
}
