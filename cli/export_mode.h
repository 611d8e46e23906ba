#pragma once

#include "scan/exclusions.h"

#include <string>

namespace tokiro::cli {

// `tokiro --export FOLDER FILE`: FOLDER in ncdu's export format into FILE ("-": standard
// output). Progress on standard error while it is a terminal and not `quiet`; status 1 and one
// line on standard error when FOLDER cannot be read or FILE cannot be written. Entries `exclude`
// matches are written as ncdu writes them, excluded by a pattern.
int exportTree(const std::string& folder, const std::string& file, bool quiet,
               const Scanner::Exclusions& exclude = {});

} // namespace tokiro::cli
