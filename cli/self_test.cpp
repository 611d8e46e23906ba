/*
 * Runs the program's built-in checks and folds their verdicts into one exit status. The guard
 * table comes first, then the store check, then the sunburst check, and a failure in one does not
 * stop the next. guardTable takes its judge as a parameter and only appends text to a string;
 * selfTest hands it the real guard and prints the result.
 */
#include "cli/self_test.h"

#include "chart/self_check.h"
#include "guard/guard.h"
#include "store/self_check.h"
#include "words/wording.h"

#include <cstdio>
#include <string>

namespace tokiro::cli {

const std::vector<GuardCase>& guardCases() {
    // Built on the first call and kept until exit, so the returned reference stays valid; the
    // paths are views of string literals.
    static const std::vector<GuardCase> cases = {
        {"/", false},
        {"/System/Library", false},
        {"/Applications", false},
        {"/Applications/A.app", true},
        {"/Applications/Utilities/A.app", false},
        {"/Users/x", false},
        {"/Users/x/Documents", false},
        {"/Users/x/Documents/old.zip", true},
        {"/Users/x/Documents/../.ssh", false},
        {"/Users/x/.ssh/id", false},
        {"/Users/x/.Trash/a", false},
        {"/Users/x/Library", false},
        {"/Users/x/Library/Caches", false},
        {"/Users/x/Library/Caches/app", true},
        {"/Users/x/Library/Application Support/app", false},
        {"/Users/x/Pictures/A.photoslibrary/originals/1.jpg", false},
        {"/Users/y/file", false},
        {"/System/Volumes/Data/Users/x/Movies/a.mov", true},
        {"/Users/x/work/.git", false},
        {"/Users/x/work/.claude/settings.json", false},
        {"/Users/x/Applications/X.app/Contents/MacOS/x", false},
        {"/Users/x/Music/Music.musiclibrary", false},
        {"/Users/x/Pictures/A.PhotosLibrary", false},
        {"/Users/x/Pictures/A.PhotosLibrary/x.jpg", false},
        {"/Users/x/Movies/a.fcpbundle/Events/e", false},
        {"/Users/x/work/Foo.framework/Versions/A", false},
        {"/Users/x/Downloads/Setup.app", true},
        {"/Users/x/Downloads/big.mov", true},
        {"/Users/x/library/Preferences/x", false},
        {"/Users/x/LIBRARY/caches/x", true},
        {"/Users/x/.SSH/id", false},
        {"/Users/x/documents", false},
        {"/Users/x/work/.GIT/config", false},
    };
    return cases;
}

bool guardTable(GuardJudge judge, std::string& out) {
    const auto& cases = guardCases();
    std::size_t passed = 0;
    for (const auto& c : cases) {
        // A mismatch counts both ways: a protected path allowed and a harmless one refused.
        if (judge(c.path, guardCaseHome) == c.expected) {
            ++passed;
            continue;
        }
        out += "NG: " + std::string(c.path) + std::string(Wording::guardCaseIs) +
               (c.expected ? "true" : "false") + std::string(Wording::guardCaseShould);
    }
    // Appended on failure too: one miss gives "32/33 OK" and a false return.
    out += std::to_string(passed) + "/" + std::to_string(cases.size()) + " OK\n";
    return passed == cases.size();
}

int selfTest() {
    std::string out;
    bool ok = guardTable(
        [](std::string_view path, std::string_view home) { return Guard::canTrash(path, home); }, out);
    std::fputs(out.c_str(), stdout);
    std::fflush(stdout);
    // The call stands left of && so that it runs even when ok is already false.
    ok = storeTest() && ok;
    std::fflush(stdout);
    ok = sunburstTest() && ok;
    std::fflush(stdout);
    return ok ? 0 : 1;
}

} // namespace tokiro::cli
