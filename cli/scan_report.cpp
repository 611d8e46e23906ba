#include "cli/scan_report.h"

#include "scan/format.h"
#include "scan/paths.h"
#include "scan/scanner.h"

#include <cstdio>

namespace tokiro::cli {

int printScan(const std::string& path, bool saveTest) {
    CancelFlag flag; // nothing cancels the report's scan
    std::string lastPlace;
    auto result = Scanner::scan(path, flag, [&](std::int64_t, std::int64_t, const std::string& folder) {
        lastPlace = folder;
    });
    if (!result) return 1;
    std::string line = "合計 " + format(result->root->size) + "・読めなかった " + std::to_string(result->unreadable) +
                       "件・最後に見た場所 " + Paths::display(lastPlace) + "\n";
    std::fputs(line.c_str(), stdout);
    (void)saveTest; // the record timing test joins with the record store
    std::fflush(stdout);
    return 0;
}

} // namespace tokiro::cli
