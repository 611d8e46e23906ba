/*
 * Runs one export and turns its outcome into an exit status, with a message on standard error for
 * either kind of failure.
 */
#include "cli/export_mode.h"

#include "cli/messages.h"
#include "exchange/ncdu_export.h"
#include "words/failure.h"
#include "words/wording.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace tokiro::cli {

int exportTree(const std::string& folder, const std::string& file, bool quiet,
               const Scanner::Exclusions& exclude) {
    Exchange::ExportOptions options;
    options.exclude = exclude;
    ProgressLine progress(Wording::exporting, quiet);
    // Without a visible line no callback is set, so the options keep their default.
    if (progress.active())
        options.progress = [&progress](std::int64_t entries, std::int64_t bytes, const std::string& place) {
            progress.show(entries, bytes, place);
        };
    const auto outcome = Exchange::exportNcdu(folder, file, options);
    // Ended by hand, since the destructor would run only after the messages below and they would
    // be appended to the progress text.
    progress.end();
    switch (outcome.kind) {
    case Exchange::ExportOutcome::Kind::done:
        return 0;
    case Exchange::ExportOutcome::Kind::folderFailed:
        sayError(std::string(Wording::cannotExportFolder) + "（" + folder + "）：" +
                 folderFailureText(outcome.error));
        break;
    case Exchange::ExportOutcome::Kind::writeFailed:
        sayError(std::string(Wording::cannotExportFile) + "（" + file + "）：" + failureText(outcome.error));
        break;
    }
    return 1;
}

} // namespace tokiro::cli
