#pragma once

#include <string>

namespace tokiro::cli {

// The one-line scan report on standard output; returns the exit status (1: no result, no output).
int printScan(const std::string& path, bool saveTest);

} // namespace tokiro::cli
