#include "cli/export_mode.h"

#include "exchange/ncdu_export.h"
#include "scan/failure.h"
#include "scan/format.h"
#include "scan/paths.h"
#include "scan/wording.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace tokiro::cli {

namespace {

// Why the folder could not be opened: failureText's Japanese, but for permission the walk's
// (reading a folder, not writing), with the system's text after it as always.
std::string folderText(int code) {
    return code == EACCES || code == EPERM ? readFailureText(code) : failureText(code);
}

} // namespace

int exportTree(const std::string& folder, const std::string& file) {
    Exchange::ExportOptions options;
    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    if (terminal) {
        options.progress = [](std::int64_t entries, std::int64_t bytes, const std::string& place) {
            // One line rewritten in place; \x1b[K clears what a longer line left.
            std::string line = "\r" + std::string(Wording::exporting) + std::to_string(entries) + "件・" +
                               format(bytes) + "・" + Paths::display(place) + "\x1b[K";
            std::fputs(line.c_str(), stderr);
        };
    }
    const auto outcome = Exchange::exportNcdu(folder, file, options);
    if (terminal) std::fputs("\r\x1b[K", stderr);
    std::string reason;
    switch (outcome.kind) {
    case Exchange::ExportOutcome::Kind::done:
        return 0;
    case Exchange::ExportOutcome::Kind::folderFailed:
        reason =
            std::string(Wording::cannotExportFolder) + "（" + folder + "）：" + folderText(outcome.error);
        break;
    case Exchange::ExportOutcome::Kind::writeFailed:
        reason = std::string(Wording::cannotExportFile) + "（" + file + "）：" + failureText(outcome.error);
        break;
    }
    std::fputs((reason + "\n").c_str(), stderr);
    return 1;
}

} // namespace tokiro::cli
