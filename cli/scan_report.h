#pragma once

#include "scan/exclusions.h"

#include <string>

namespace tokiro::cli {

struct ReportOptions {
    bool saveTest = false;       // --scan: also save and reopen the scan in a throw-away store
    bool bytes = false;          // the exact counts, tab-separated, instead of the line for people
    bool quiet = false;          // no progress on standard error
    Scanner::Exclusions exclude; // --scan: left out of the walk; the line then says how many
};

// The one-line scan report on standard output; returns the exit status (1: no result, no
// output, the reason on standard error).
int printScan(const std::string& path, const ReportOptions& options);

// Reads an ncdu or gdu export and keeps it as a record of its place in the user's store, as the
// window does, then prints the report's line for it; 1 with the reason on standard error when
// the export cannot be read or the record not written.
int importRecord(const std::string& file, const ReportOptions& options);

} // namespace tokiro::cli
