/*
 * Runs the real binary with --scan and checks its status and its printed line. The folder's disk
 * use comes from the fixture and goes through the program's own format(), so the expected text
 * follows the file system in use.
 */
#include "scan/format.h"
#include "support/fixture.h"

#include <gtest/gtest.h>

using namespace tokiro;

namespace {} // namespace

TEST(ScanReport, OneLineForAFolder) {
    test::TempDir dir;
    // HOME points here for the run, so the scanned path must be printed shortened to ~/empty
    // folder. The space in that name also has to survive the quoting.
    const std::string home = dir / "home";
    test::makeDir(home);
    test::makeDir(home + "/empty folder");
    int status = -1;
    std::string out =
        test::run("HOME=" + test::shellQuoted(home) + " " + test::shellQuoted(test::tokiroBinary()) +
                      " --scan " + test::shellQuoted(home + "/empty folder"),
                  &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "合計 " + format(test::allocated(home + "/empty folder")) +
                       "・読めなかった 0件・最後に見た場所 ~/empty folder\n");
}

TEST(ScanReport, NoResultMeansStatusOneAndNoOutput) {
    test::TempDir dir;
    test::writeFile(dir / "file", 10);
    // A missing path and a regular file are treated alike: neither is a folder to scan.
    for (const std::string& path : {dir / "missing", dir / "file"}) {
        int status = -1;
        std::string out = test::run(
            test::shellQuoted(test::tokiroBinary()) + " --scan " + test::shellQuoted(path), &status);
        EXPECT_EQ(status, 1) << path;
        EXPECT_EQ(out, "") << path;
    }
}

// The scan report is for terminals and scripts: it must start no GUI object, which would abort
// without a display.
TEST(ScanReport, NeedsNoDisplay) {
    test::TempDir dir;
    int status = -1;
    std::string out = test::run("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                                    test::shellQuoted(test::tokiroBinary()) + " --scan " +
                                    test::shellQuoted(dir.path()) + " 2>&1",
                                &status);
    EXPECT_EQ(status, 0) << out;
    // rfind from position 0 tests for a prefix. The size after it varies by file system.
    EXPECT_EQ(out.rfind("合計 ", 0), 0u) << out;
}
