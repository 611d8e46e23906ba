#include "cli/scan_report.h"

#include "cli/messages.h"
#include "exchange/ncdu_import.h"
#include "scan/scanner.h"
#include "store/store.h"
#include "tree/paths.h"
#include "words/format.h"
#include "words/wording.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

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
        std::snprintf(times, sizeof times, Wording::saveTestTimes.data(),
                      std::chrono::duration<double>(t1 - t0).count(),
                      std::chrono::duration<double>(t2 - t1).count());
        std::string line =
            std::string(Wording::saveTestRecord) + format(bytes) + times + (same ? "true" : "false") + "\n";
        std::fputs(line.c_str(), stdout);
    }
    std::error_code ignored;
    std::filesystem::remove_all(store.directory(), ignored);
}

// Why the walk of `path` could not start, found again: the scanner says only that it did not.
// Empty when the folder opens now.
std::string whyNotScanned(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return "：" + folderFailureText(errno);
    ::close(fd);
    return {};
}

// Total, unreadable places, entries and folders as plain numbers; "-" for a count the result
// does not hold (an import: exports fold no such counts into the tree).
std::string exactLine(const ScanResult& result) {
    auto count = [](const std::optional<std::int64_t>& n) {
        return n ? std::to_string(*n) : std::string("-");
    };
    return std::to_string(result.root->size) + "\t" + std::to_string(result.unreadable) + "\t" +
           count(result.entries) + "\t" + count(result.folders) + "\n";
}

std::string reportLine(const ScanResult& result, std::string_view placeLabel, const std::string& place) {
    return std::string(Wording::reportTotal) + format(result.root->size) +
           std::string(Wording::reportUnreadable) + std::to_string(result.unreadable) +
           std::string(Wording::reportUnit) + std::string(placeLabel) + place + "\n";
}

} // namespace

int printScan(const std::string& path, const ReportOptions& options) {
    CancelFlag flag; // nothing cancels the report's scan
    std::string lastPlace;
    ProgressLine progress(Wording::scanningProgress, options.quiet);
    auto result = Scanner::scan(
        path, flag,
        [&](std::int64_t entries, std::int64_t bytes, const std::string& folder) {
            lastPlace = folder;
            progress.show(entries, bytes, folder);
        },
        std::nullopt, options.exclude);
    progress.end();
    if (!result) {
        sayError(std::string(Wording::cannotScanFolder) + "（" + path + "）" + whyNotScanned(path));
        return 1;
    }
    std::string line = options.bytes ? exactLine(*result)
                                     : reportLine(*result, Wording::lastPlace, Paths::display(lastPlace));
    if (!options.bytes && !options.exclude.empty())
        line.insert(line.size() - 1, std::string(Wording::reportExcluded) + std::to_string(result->excluded) +
                                         std::string(Wording::reportUnit));
    std::fputs(line.c_str(), stdout);
    if (options.saveTest) {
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
    return 0;
}

int importRecord(const std::string& file, const ReportOptions& options) {
    CancelFlag never;
    auto read = Exchange::importFile(file, never);
    if (auto* error = std::get_if<Exchange::ImportError>(&read)) {
        sayError(Exchange::failureText(*error));
        return 1;
    }
    auto& imported = std::get<Exchange::Imported>(read);
    // The same place and time as the window's import, so that either can be compared with the other.
    const Target target = Target::imported(imported.result.root->name.str(), Exchange::originLabel(file));
    const Store store;
    const bool dated = imported.timestamp > 0 && Records::isValidDate(imported.timestamp);
    const auto saved = dated ? store.save(imported.result, target, DiskSpace{}, imported.timestamp)
                             : store.save(imported.result, target, DiskSpace{});
    if (auto* error = std::get_if<StoreError>(&saved)) {
        sayError(std::string(Wording::cannotSave) + error->description);
        return 1;
    }
    const std::string line = options.bytes ? exactLine(imported.result)
                                           : reportLine(imported.result, Wording::recordedPlace,
                                                        target.origin() + "：" + target.path());
    std::fputs(line.c_str(), stdout);
    // Older than the place's newest records, it was pruned by its own save; the store is as it should be.
    const auto& entry = std::get<HistoryEntry>(saved);
    const auto index = store.loadIndex();
    if (std::ranges::none_of(index, [&](const HistoryEntry& e) { return e.id == entry.id; }))
        sayError(Wording::notKept);
    return 0;
}

} // namespace tokiro::cli
