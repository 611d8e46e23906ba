#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tokiro::cli {

// One line on standard error, "tokiro: " and `text`.
void sayError(std::string_view text);

// Why a folder given on the command line cannot be walked: Japanese and the system's text.
std::string folderFailureText(int code);

// `status`, or 1 after saying why when what was written to standard output did not all reach it
// (a full device, a closed descriptor).
int finishOutput(int status);
// Writes `text` to standard output; a write that fails keeps its reason for finishOutput, since a
// text longer than the buffer is flushed, and fails, before finishOutput's own flush.
void writeOutput(std::string_view text);

// One line on standard error, rewritten in place with `label`, the entries, the size and the
// place, while standard error is a terminal and not `quiet`; silent otherwise. `end` (or the
// destructor) clears it, so that what follows starts on a clean line.
class ProgressLine {
public:
    ProgressLine(std::string_view label, bool quiet);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    bool active() const { return shown_; }
    void show(std::int64_t entries, std::int64_t bytes, const std::string& place) const;
    // The label and `text` instead, for a step that counts something else.
    void showText(std::string_view text) const;
    void end();

private:
    std::string_view label_;
    bool shown_;
};

} // namespace tokiro::cli
