/*
 * Runs the binary for --help and --version and compares what it prints with the strings of
 * cli/usage.h, as a check that both answer from the command line alone.
 */
#include "cli/usage.h"
#include "support/fixture.h"

#include <gtest/gtest.h>
#include <regex>
#include <string>

using namespace tokiro;

namespace {

// Without a display, so a mode that wrongly reached the window would fail instead of opening one.
std::string runTokiro(const std::string& words, int* status) {
    return test::run("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                         test::shellQuoted(test::tokiroBinary()) + " " + words + " 2>&1",
                     status);
}

} // namespace

TEST(Usage, HelpAndVersionAnswerWithoutADisplay) {
    int status = -1;
    EXPECT_EQ(runTokiro("--help", &status), cli::usage);
    EXPECT_EQ(status, 0);
    // The words reach the shell unquoted and are split there. The unknown one is ignored, and help
    // wins over version.
    EXPECT_EQ(runTokiro("unknown --help --version", &status), cli::usage);
    EXPECT_EQ(status, 0);

    const std::string version = runTokiro("--version", &status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(std::regex_match(version, std::regex("ときろ [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << version;
    EXPECT_EQ(version, cli::versionLine() + "\n");
}
