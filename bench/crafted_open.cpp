// What opening one record costs before the window draws it, step by step, in this process:
// the store's load, the category summary, the folder list and the ring layout of the root,
// and the copy a comparison takes. Beside it, as the peer, Boost.JSON's document parser on the
// same file. Prints seconds and memory growth (peak resident set) as multiples of the file.
//
//   crafted_open STORE_FOLDER [ID]        (ID defaults to the index's newest entry)
//
// Each side runs in a fresh child process so that one's peak does not hide the other's.
#include "chart/sunburst.h"
#include "store/store.h"
#include "tree/summary.h"
#include "tree/tree.h"
#include "ui/folder_view.h"

#include <boost/json.hpp>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tokiro;
using Clock = std::chrono::steady_clock;

namespace {

long peakKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

struct Step {
    Clock::time_point t0 = Clock::now();
    long base = peakKb();
    double fileBytes;
    explicit Step(double bytes)
        : fileBytes(bytes) {}
    void report(const char* what) {
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        const double grown = static_cast<double>(peakKb() - base) * 1024;
        std::printf("  %-28s %7.3f s   peak +%7.1f MB  (%.2f × the file)\n", what, s, grown / 1e6,
                    grown / fileBytes);
        std::fflush(stdout);
    }
};

int ours(const std::string& folder, const HistoryEntry& entry, double bytes) {
    Step all(bytes);
    Store store(folder);
    Step load(bytes);
    auto result = store.load(entry);
    load.report("load");
    if (!result || !result->root) {
        std::printf("  (the record was refused)\n");
        all.report("in all");
        return 0;
    }
    Step summary(bytes);
    Summary s(*result->root);
    summary.report("summary");
    Step list(bytes);
    auto rows = ui::FolderList::listed(*result->root);
    list.report("folder list of the root");
    Step rings(bytes);
    auto arcs = Sunburst::layout(*result->root);
    rings.report("ring layout of the root");
    all.report("to the window");
    Step copy(bytes);
    auto clone = Tree::clone(*result->root);
    copy.report("copy for a comparison");
    std::printf("  (%zu rows, %zu segments, %zu summary categories)\n", rows.size(), arcs.size(),
                s.items.size());
    return 0;
}

int peer(const std::string& path, double bytes) {
    Step step(bytes);
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    boost::json::parse_options opt;
    opt.max_depth = 1000;
    boost::json::error_code ec;
    auto value = boost::json::parse(text.str(), ec, {}, opt);
    step.report(ec ? "Boost.JSON parse (failed)" : "Boost.JSON parse");
    return value.is_null() ? 1 : 0;
}

template <class F> int inChild(F f) {
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) _exit(f());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: crafted_open STORE_FOLDER [ID]\n");
        return 2;
    }
    const std::string folder = argv[1];
    Store store(folder);
    Clock::time_point t0 = Clock::now();
    const long before = peakKb();
    const auto index = store.loadIndex();
    std::printf("index: %zu entries in %.3f s, peak +%.1f MB\n", index.size(),
                std::chrono::duration<double>(Clock::now() - t0).count(),
                static_cast<double>(peakKb() - before) / 1024);
    HistoryEntry entry{
        argc > 2 ? argv[2] : (index.empty() ? std::string() : index.front().id), 0, "folder", "/", 0, 0};
    if (entry.id.empty()) return 0;
    const std::string path = folder + "/" + entry.id;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        std::printf("%s: missing\n", entry.id.c_str());
        return 0;
    }
    const double bytes = static_cast<double>(st.st_size);
    std::printf("%s: %.1f MB\n", entry.id.c_str(), bytes / 1e6);
    inChild([&] { return ours(folder, entry, bytes); });
    inChild([&] { return peer(path, bytes); });
    return 0;
}
