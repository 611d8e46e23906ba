/*
 * Runs storeTest with TMPDIR pointed at a fresh folder and looks at its result, its printed line
 * and what it leaves in that folder. runIn swaps the environment and captures the output; the
 * tests then compare names and contents in the folder. The second test plants foreign files first,
 * and these must come through unchanged.
 */
#include "store/self_check.h"
#include "support/fixture.h"

#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <unistd.h>

namespace tokiro {
namespace {

// The check's output and result with the temporary folder at `folder`.
std::pair<bool, std::string> runIn(const std::string& folder) {
    const char* saved = std::getenv("TMPDIR");
    // Copied before setenv, which may invalidate the text getenv points to.
    std::string keep = saved ? saved : "";
    setenv("TMPDIR", folder.c_str(), 1);
    testing::internal::CaptureStdout();
    bool ok = storeTest();
    std::string out = testing::internal::GetCapturedStdout();
    if (saved)
        setenv("TMPDIR", keep.c_str(), 1);
    else
        unsetenv("TMPDIR");
    return {ok, out};
}

TEST(StoreSelfCheck, PassesAndLeavesNothingBehind) {
    test::TempDir tmp;
    auto [ok, out] = runIn(tmp.path());
    EXPECT_TRUE(ok);
    EXPECT_EQ(out, "記録の試験 OK\n");
    EXPECT_TRUE(test::namesIn(tmp.path()).empty());
}

// Someone else's folder, or a link to one, under a name the check could have guessed.
TEST(StoreSelfCheck, LeavesWhatIsAlreadyThereAlone) {
    const std::string guessable = "tokiro-test-" + std::to_string(::getpid());
    for (bool link : {false, true}) {
        SCOPED_TRACE(link ? "a link" : "a folder");
        test::TempDir tmp;
        const std::string theirs = tmp / "theirs";
        test::makeDir(theirs);
        std::ofstream(theirs + "/index.json") << "their index";
        // Named as a snapshot dated 1,000,000 would be in UTC: 11 days, 13 hours, 46 minutes and
        // 40 seconds after the epoch.
        std::ofstream(theirs + "/19700112-134640.json") << "their file";
        if (link)
            test::makeSymlink(theirs, tmp / guessable);
        else
            std::rename(theirs.c_str(), (tmp / guessable).c_str());
        // With a link the files stay in `theirs`; without one the rename has moved them to the
        // guessable name.
        const std::string planted = link ? theirs : tmp / guessable;

        auto [ok, out] = runIn(tmp.path());
        EXPECT_TRUE(ok);
        EXPECT_EQ(out, "記録の試験 OK\n");
        EXPECT_EQ(test::namesIn(planted), (std::set<std::string>{"index.json", "19700112-134640.json"}));
        EXPECT_EQ(test::contents(planted + "/index.json"), "their index");
        EXPECT_EQ(test::contents(planted + "/19700112-134640.json"), "their file");
        const std::set<std::string> before =
            link ? std::set<std::string>{guessable, "theirs"} : std::set<std::string>{guessable};
        EXPECT_EQ(test::namesIn(tmp.path()), before);
    }
}

} // namespace
} // namespace tokiro
