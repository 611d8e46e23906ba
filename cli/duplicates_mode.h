#pragma once

#include <string>

namespace tokiro::cli {

// Walks `folder` and prints the groups of copies on standard output as jdupes prints them by
// default: one path a line (one per file: hard links are one file), an empty line after each
// group, the group that frees most first. The summary goes to standard error, and the progress
// there too while it is a terminal and not `quiet`. Changes nothing. 1 with the reason on
// standard error when the folder cannot be walked.
int printDuplicates(const std::string& folder, bool quiet);

} // namespace tokiro::cli
