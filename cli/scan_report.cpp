#include "cli/scan_report.h"

#include "scan/format.h"
#include "scan/paths.h"
#include "scan/scanner.h"
#include "store/store.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace tokiro::cli {

namespace {

// Saves and reopens the scan in a throw-away store and prints its size and both times.
void runSaveTest(const std::string& path, const ScanResult& result) {
    using Clock = std::chrono::steady_clock;
    // A folder of our own, new and private: a fixed name in a shared temporary folder could be
    // someone else's, and everything in it is removed afterwards.
    std::string folder = Paths::temporaryDirectory() + "tokiro-size-test-XXXXXX";
    if (!::mkdtemp(folder.data())) return;
    Store store(folder);
    auto t0 = Clock::now();
    DiskSpace space = DiskSpace::holding(path);
    auto outcome = store.save(result, Target::folder(path), space);
    if (auto* entry = std::get_if<HistoryEntry>(&outcome)) {
        struct stat st;
        std::int64_t bytes =
            ::stat(Paths::join(store.directory(), entry->id).c_str(), &st) == 0 ? st.st_size : 0;
        auto t1 = Clock::now();
        auto loaded = store.load(*entry);
        auto t2 = Clock::now();
        bool same = loaded && loaded->root && result.root && loaded->root->size == result.root->size;
        char times[96];
        std::snprintf(times, sizeof times, "・保存 %.2f秒・読み込み %.2f秒・合計一致 ",
                      std::chrono::duration<double>(t1 - t0).count(),
                      std::chrono::duration<double>(t2 - t1).count());
        std::string line = "記録 " + format(bytes) + times + (same ? "true" : "false") + "\n";
        std::fputs(line.c_str(), stdout);
    }
    std::error_code ignored;
    std::filesystem::remove_all(store.directory(), ignored);
}

} // namespace

int printScan(const std::string& path, bool saveTest) {
    CancelFlag flag; // nothing cancels the report's scan
    std::string lastPlace;
    auto result = Scanner::scan(
        path, flag, [&](std::int64_t, std::int64_t, const std::string& folder) { lastPlace = folder; });
    if (!result) return 1;
    std::string line = "合計 " + format(result->root->size) + "・読めなかった " +
                       std::to_string(result->unreadable) + "件・最後に見た場所 " +
                       Paths::display(lastPlace) + "\n";
    std::fputs(line.c_str(), stdout);
    if (saveTest) {
        // Records name their place by an absolute path; a folder given as "." is saved as where it is.
        std::error_code error;
        std::string place = std::filesystem::absolute(path, error).lexically_normal().string();
        while (place.size() > 1 && place.back() == '/')
            place.pop_back();
        if (!error) {
            result->root->rename(place);
            runSaveTest(place, *result);
        }
    }
    std::fflush(stdout);
    return 0;
}

} // namespace tokiro::cli
