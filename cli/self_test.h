#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tokiro::cli {

struct GuardCase {
    std::string_view path;
    bool expected;
};

// The fixed guard table, judged with the home folder "/Users/x".
const std::vector<GuardCase>& guardCases();
inline constexpr std::string_view guardCaseHome = "/Users/x";

// Runs the guard table through `judge`, appending the "NG: …" lines and the "N/33 OK" line
// to `out`; true when every case gave its expected answer.
using GuardJudge = bool (*)(std::string_view path, std::string_view home);
bool guardTable(GuardJudge judge, std::string& out);

// Runs every self-check, printing failures and one verdict line per group; the exit status
// is 0 only when everything passed.
int selfTest();

} // namespace tokiro::cli
