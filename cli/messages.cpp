#include "cli/messages.h"

#include "tree/paths.h"
#include "words/failure.h"
#include "words/format.h"
#include "words/wording.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace tokiro::cli {

void sayError(std::string_view text) {
    const std::string line = "tokiro: " + std::string(text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

std::string folderFailureText(int code) {
    // The reasons of a walk, but for a place that was never there: failureText's "見つからない"
    // rather than the walk's "gone meanwhile".
    if (code == ENOENT) return failureText(code);
    if (code == ENOTDIR) return std::string(Wording::notAFolder) + "（" + std::strerror(code) + "）";
    return readFailureText(code);
}

namespace {
// The reason of the first write to standard output that failed, 0 for none.
int outputError = 0;
} // namespace

void writeOutput(std::string_view text) {
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() && outputError == 0)
        outputError = errno;
}

int finishOutput(int status) {
    errno = 0;
    bool failed = std::fflush(stdout) != 0;
    int code = errno != 0 ? errno : outputError;
    failed = std::ferror(stdout) != 0 || failed;
    if (!failed) return status;
    // A write that failed in an earlier flush left no errno to tell.
    sayError(std::string(Wording::cannotWriteOutput) + (code != 0 ? "：" + failureText(code) : ""));
    return 1;
}

ProgressLine::ProgressLine(std::string_view label, bool quiet)
    : label_(label)
    , shown_(!quiet && ::isatty(STDERR_FILENO) == 1) {}

ProgressLine::~ProgressLine() {
    end();
}

void ProgressLine::show(std::int64_t entries, std::int64_t bytes, const std::string& place) const {
    if (!shown_) return;
    // One line rewritten in place; \x1b[K clears what a longer line left.
    const std::string line = "\r" + std::string(label_) + std::to_string(entries) +
                             std::string(Wording::progressEntries) + format(bytes) +
                             std::string(Wording::statusSeparator) + Paths::display(place) + "\x1b[K";
    std::fputs(line.c_str(), stderr);
}

void ProgressLine::showText(std::string_view text) const {
    if (!shown_) return;
    const std::string line = "\r" + std::string(label_) + std::string(text) + "\x1b[K";
    std::fputs(line.c_str(), stderr);
}

void ProgressLine::end() {
    if (shown_) std::fputs("\r\x1b[K", stderr);
    shown_ = false;
}

} // namespace tokiro::cli
