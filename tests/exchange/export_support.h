#pragma once

#include "exchange/ncdu_export.h"

#include <boost/json.hpp>
#include <cstdint>
#include <map>
#include <string>

namespace tokiro::test {

// The export of `folder` as text, and its outcome.
struct Exported {
    Exchange::ExportOutcome outcome;
    std::string text;
};
Exported exportOf(const std::string& folder, const Exchange::ExportOptions& options = {});

// An export's text as JSON; names need not be UTF-8, as ncdu's own are not.
boost::json::value parseExport(const std::string& text);

// Every info object of the tree by its path below the root ("" for the root itself; a folder's
// is its first element).
std::map<std::string, boost::json::object> entriesOf(const boost::json::value& document);

// The tree's disk use as a reader of the format counts it: every dsize, a file with hlnkc once
// per ino, excluded entries nothing.
std::int64_t totalOf(const boost::json::value& document);

} // namespace tokiro::test
