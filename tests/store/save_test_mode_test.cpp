/*
 * Runs the built program through the shell with `--scan` and `--save-test` and judges it by exit
 * status, printed text and what remains in the temporary folder. Each test builds a small tree in
 * a folder of its own and points TMPDIR inside it, so leftovers of the run can be looked for
 * afterwards. One test covers a save that works, the other a save that fails.
 */
#include "support/fixture.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <sys/stat.h>

namespace tokiro {
namespace {

TEST(SaveTestMode, PrintsOneLineAndRemovesItsFolder) {
    test::TempDir tmp;
    test::makeDir(tmp / "scan");
    test::makeDir(tmp / "scan/sub");
    test::writeFile(tmp / "scan/sub/big.bin", 3'000'000);
    test::writeFile(tmp / "scan/small.txt", 10'000);
    test::makeDir(tmp / "t");

    // The folder by its full path, and relative to the working folder (records keep full paths).
    for (const std::string& command :
         {"'" + test::tokiroBinary() + "' --scan '" + tmp.path() + "/scan' --save-test",
          "cd '" + tmp.path() + "/scan' && '" + test::tokiroBinary() + "' --scan . --save-test",
          "cd '" + tmp.path() + "' && '" + test::tokiroBinary() + "' --scan scan/ --save-test"}) {
        int status = -1;
        // Exported, since two of the commands start with `cd ... &&`: a plain assignment in front
        // would reach `cd` alone.
        std::string out = test::run("export TMPDIR='" + tmp.path() + "/t'; " + command, &status);
        EXPECT_EQ(status, 0) << command;
        auto lineFeed = out.find('\n');
        ASSERT_NE(lineFeed, std::string::npos) << command << "\n" << out;
        // Everything after the first line; regex_match must cover it whole, so a further line of
        // output would fail.
        std::string line = out.substr(lineFeed + 1);
        EXPECT_TRUE(std::regex_match(line, std::regex("記録 [0-9,]+ (KB|バイト)・保存 [0-9]+\\.[0-9]{2}秒・"
                                                      "読み込み [0-9]+\\.[0-9]{2}秒・合計一致 true\n")))
            << command << "\n"
            << line;
        EXPECT_TRUE(std::filesystem::is_empty(tmp / "t")) << "the temporary store is left behind";
    }
}

TEST(SaveTestMode, FailedSavePrintsNothingMore) {
    test::TempDir tmp;
    test::makeDir(tmp / "scan");
    test::writeFile(tmp / "blocker", 1);
    int status = -1;
    // The temporary folder is a file: the store folder cannot be made.
    std::string out = test::run("TMPDIR='" + tmp.path() + "/blocker' '" + test::tokiroBinary() +
                                    "' --scan '" + tmp.path() + "/scan' --save-test",
                                &status);
    EXPECT_EQ(status, 0);
    // One line feed: only the line that comes before the record line in a good run was printed.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_EQ(out.find("記録"), std::string::npos);
}

} // namespace
} // namespace tokiro
