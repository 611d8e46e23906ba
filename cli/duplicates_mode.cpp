/*
 * Walks a folder, searches the resulting tree for copies, and prints the groups on standard output
 * and a one-line summary on standard error. The scan result outlives the search, which works on
 * its tree. Each of the two steps shows its own progress line, and a step without a result ends
 * the run with status 1.
 */
#include "cli/duplicates_mode.h"

#include "cli/messages.h"
#include "dupes/finder.h"
#include "scan/scanner.h"
#include "words/format.h"
#include "words/wording.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace tokiro::cli {

namespace {

std::string count(std::string_view label, std::int64_t n) {
    return std::string(label) + std::to_string(n) + std::string(Wording::itemsUnit);
}

// Extra copies are each group's files less one: groups of 3 and 2 files give 2 + 1 = 3. The
// unreadable count appears even at 0; changed, linked and block-sharing files are named only when
// there are some.
std::string summary(const Dupes::Result& r) {
    std::int64_t extra = 0;
    std::int64_t sharing = 0;
    for (const auto& g : r.groups) {
        extra += static_cast<std::int64_t>(g.files.size()) - 1;
        for (const auto& f : g.files)
            sharing += f.sharesBlocksWith >= 0 ? 1 : 0;
    }
    std::string line = std::string(Wording::copyGroups) + std::to_string(r.groups.size()) +
                       std::string(Wording::groupsUnit) + count(Wording::extraCopies, extra) +
                       std::string(Wording::copiesWouldFree) + format(r.frees) +
                       std::string(Wording::freedUnit) + count(Wording::copiesUnreadable, r.unreadable);
    if (r.changed > 0) line += count(Wording::copiesChanged, r.changed);
    if (r.linked > 0) line += count(Wording::copiesLinked, r.linked);
    if (sharing > 0) line += count(Wording::copiesSharingBlocks, sharing);
    return line + "\n";
}

} // namespace

int printDuplicates(const std::string& folder, bool quiet) {
    CancelFlag never;
    std::optional<ScanResult> scan;
    {
        // The block destroys the progress line, and so clears it, before an error or the next
        // label is written.
        ProgressLine progress(Wording::scanningProgress, quiet);
        scan = Scanner::scan(folder, never,
                             [&](std::int64_t entries, std::int64_t bytes, const std::string& place) {
                                 progress.show(entries, bytes, place);
                             });
    }
    if (!scan) {
        // The walk says only that it did not start; the reason is found again.
        std::string why;
        // When this open succeeds after all, the message ends at the folder's name, without a
        // reason.
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            why = "：" + folderFailureText(errno);
        else
            ::close(fd);
        sayError(std::string(Wording::cannotScanFolder) + "（" + folder + "）" + why);
        return 1;
    }
    std::optional<Dupes::Result> result;
    {
        ProgressLine progress(Wording::findingCopies, quiet);
        result = Dupes::find(*scan->root, never, [&](std::int64_t read, std::int64_t toRead) {
            progress.showText(format(read) + std::string(Wording::bytesOfBytes) + format(toRead));
        });
    }
    if (!result) return 1; // only a cancel ends it so, and nothing cancels here
    // Adds what the walk could not read, so the summary gives one total for both steps.
    result->unreadable += scan->unreadable;
    for (const auto& g : result->groups) {
        for (const auto& f : g.files) {
            std::fwrite(f.paths.front().data(), 1, f.paths.front().size(), stdout);
            std::fputc('\n', stdout);
        }
        std::fputc('\n', stdout);
    }
    const std::string line = summary(*result);
    std::fwrite(line.data(), 1, line.size(), stderr);
    // Not yet the exit status: main hands it to finishOutput, which returns 1 if writing the
    // groups failed.
    return 0;
}

} // namespace tokiro::cli
