/*
 * Runs the built program through a shell with no display and checks what it prints and its exit
 * status. Words that only ask for information must print exactly that and exit 0. Words that are
 * not understood must be named first, after which the start fails with status 1 for want of a
 * display. Both tests go through one helper, which merges stderr into the output, so the order of
 * the messages is checked too.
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
    // The words go in unquoted, so the shell splits them and a case can carry its own quotes.
    return test::run("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                         test::shellQuoted(test::tokiroBinary()) + " " + words + " 2>&1",
                     status);
}

} // namespace

TEST(Usage, HelpAndVersionAnswerWithoutADisplay) {
    int status = -1;
    EXPECT_EQ(runTokiro("--help", &status), cli::usage);
    EXPECT_EQ(status, 0);
    // Help wins over an unknown word before it and a version request after it.
    EXPECT_EQ(runTokiro("unknown --help --version", &status), cli::usage);
    EXPECT_EQ(status, 0);

    const std::string version = runTokiro("--version", &status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(std::regex_match(version, std::regex("ときろ [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << version;
    EXPECT_EQ(version, cli::versionLine() + "\n");

    EXPECT_EQ(runTokiro("-h", &status), cli::usage);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(runTokiro("-V", &status), cli::versionLine() + "\n");
    EXPECT_EQ(status, 0);
}

// The window still opens (here it cannot: no display), but the reader learns what was ignored.
TEST(Usage, WordsNotUnderstoodAreNamedBeforeTheWindowOpens) {
    // `said` joins the words with 、 and the newline comes back as a question mark, so the message
    // stays on one line.
    const struct {
        std::string words, said;
    } cases[] = {
        {"--frobnicate", "--frobnicate"},
        {"--scna /no/such/folder", "--scna、/no/such/folder"},
        {"-x 'two\nlines'", "-x、two?lines"},
    };
    const std::string noDisplay = "ときろ: 画面が見つからない";
    for (const auto& c : cases) {
        int status = -1;
        const std::string out = runTokiro(c.words, &status);
        EXPECT_EQ(status, 1) << c.words;
        // rfind with position 0 can only match at the start, so this tests a prefix; text after
        // the display message is left open.
        EXPECT_EQ(
            out.rfind("tokiro: わからない語：" + c.said + "。使える語は tokiro --help で出る\n" + noDisplay,
                      0),
            0u)
            << out;
    }
    int status = -1;
    // Qt's own option must not be reported: the output begins with the display message itself.
    EXPECT_EQ(runTokiro("-platform xcb", &status).rfind(noDisplay, 0), 0u);
}
