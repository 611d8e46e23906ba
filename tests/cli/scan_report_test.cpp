/*
 * Runs the built binary and checks what reaches the terminal or a script: the report on standard
 * output, reasons and progress on standard error, and the exit status. Most cases go through
 * runTokiro(), which separates the two streams; those that need their own HOME or a terminal build
 * the command themselves. Expected sizes come from test::allocated() on the same entries, because
 * disk usage varies with the file system.
 */
#include "command.h"
#include "support/fixture.h"
#include "words/format.h"

#include <gtest/gtest.h>

using namespace tokiro;

// HOME is set to a folder of the test, so the last place seen must be shortened to "~/empty
// folder". The space in the name also checks that the path survives as one argument.
TEST(ScanReport, OneLineForAFolder) {
    test::TempDir dir;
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

// Nothing on standard output, so a script reading it gets no half a report; the reason on
// standard error, as du gives it.
TEST(ScanReport, NoResultMeansStatusOneNoOutputAndTheReason) {
    test::TempDir dir;
    test::writeFile(dir / "file", 10);
    // A plain file gives the same reason whether it is the target itself or a component in the
    // middle of the path: the system reports "Not a directory" for both.
    const struct {
        std::string path, reason;
    } cases[] = {
        {dir / "missing", "見つからない（No such file or directory）"},
        {dir / "file", "フォルダではない（Not a directory）"},
        {dir / "file/below", "フォルダではない（Not a directory）"},
    };
    for (const auto& c : cases) {
        const auto ran = test::runTokiro("--scan " + test::shellQuoted(c.path));
        EXPECT_EQ(ran.status, 1) << c.path;
        EXPECT_EQ(ran.out, "") << c.path;
        EXPECT_EQ(ran.err, "tokiro: 調べられなかった（" + c.path + "）：" + c.reason + "\n");
    }
}

TEST(ScanReport, AFolderThatCannotBeOpenedSaysWhy) {
    test::TempDir dir;
    // Mode 0 takes all permissions from the folder, so its inside cannot be reached. Root would
    // pass that check, which is why the run goes through runUnprivileged().
    test::makeDir(dir / "locked", 0);
    const std::string err = test::runUnprivileged(
        [&] { return test::runTokiro("--scan " + test::shellQuoted(dir / "locked/inside")).err; });
    EXPECT_EQ(err, "tokiro: 調べられなかった（" + dir / "locked/inside" +
                       "）：読む権限がない（Permission denied）\n");
}

// The scan report is for terminals and scripts: it must start no GUI object, which would abort
// without a display.
TEST(ScanReport, NeedsNoDisplay) {
    test::TempDir dir;
    int status = -1;
    // Standard error is merged into `out`, so a toolkit message about a missing display would
    // stand before the report and fail the prefix check.
    std::string out = test::run("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                                    test::shellQuoted(test::tokiroBinary()) + " --scan " +
                                    test::shellQuoted(dir.path()) + " 2>&1",
                                &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out.rfind("合計 ", 0), 0u) << out;
}

// Total bytes, unreadable places, entries (the root, the folder, the two files) and folders.
TEST(ScanReport, BytesGivesTheExactCountsTabSeparated) {
    test::TempDir dir;
    const std::string root = dir / "tree";
    test::makeDir(root);
    test::makeDir(root + "/sub");
    test::writeFile(root + "/sub/big.bin", 1'234'567);
    test::writeFile(root + "/small.txt", 10);
    // The total is allocated space and not file length, and it includes the two folders
    // themselves; ten bytes of text may well count as a whole block.
    const std::int64_t total = test::allocated(root) + test::allocated(root + "/sub") +
                               test::allocated(root + "/sub/big.bin") + test::allocated(root + "/small.txt");
    for (const char* words : {" --bytes", " -q --bytes", " --bytes --save-test"}) {
        const auto ran = test::runTokiro("--scan " + test::shellQuoted(root) + words);
        EXPECT_EQ(ran.status, 0) << words;
        // Only the first line is compared, since --save-test may print more after it. The columns
        // are the total, 0 unreadable, 4 entries and 2 folders.
        EXPECT_EQ(ran.out.substr(0, ran.out.find('\n') + 1), std::to_string(total) + "\t0\t4\t2\n") << words;
        EXPECT_EQ(ran.err, "") << words;
    }
}

// Under a terminal, standard error gets one line rewritten with \r and cleared at the end, and -q
// silences it; standard output stays the report either way.
TEST(ScanReport, ProgressOnATerminalUnlessQuiet) {
    if (test::run("command -v script >/dev/null && echo yes") != "yes\n")
        GTEST_SKIP() << "script (util-linux) is a test dependency";
    test::TempDir dir;
    test::makeDir(dir / "tree");
    test::writeFile(dir / "tree/a.txt", 100);
    // The command's own output is sent to this file, so what the terminal captures is standard
    // error alone.
    const std::string out = dir / "out";
    const struct {
        std::string words, label;
    } cases[] = {
        {"--scan " + test::shellQuoted(dir / "tree"), "調べている… "},
        {"--export " + test::shellQuoted(dir / "tree") + " -", "書き出している… "},
    };
    for (const auto& c : cases)
        for (const bool quiet : {false, true}) {
            // The command is quoted once word by word here and again as a whole below, because
            // script hands it to a second shell.
            const std::string command = test::shellQuoted(test::tokiroBinary()) + " " + c.words +
                                        (quiet ? " -q" : "") + " >" + test::shellQuoted(out);
            int status = -1;
            // script gives the command a pseudo-terminal, which is what makes the progress line
            // appear. Its options -q, -e and -c silence its own messages, pass on the command's
            // exit status and name the command; the typescript goes to /dev/null.
            const std::string terminal = test::run(
                "script -qec " + test::shellQuoted(command) + " /dev/null </dev/null 2>/dev/null", &status);
            EXPECT_EQ(status, 0) << c.words;
            if (quiet) {
                // With -q not even the clearing sequence may be written, so the captured text is
                // exactly empty.
                EXPECT_EQ(terminal, "") << c.words;
            } else {
                EXPECT_EQ(terminal.rfind("\r" + c.label, 0), 0u) << terminal;
                EXPECT_NE(terminal.find("件・"), std::string::npos) << terminal;
                // "\r" returns to the start of the line and "\x1b[K" erases to its end, so no
                // progress text is left on the screen.
                EXPECT_TRUE(terminal.ends_with("\r\x1b[K")) << terminal;
            }
            // Checked for both values of `quiet`: -q may silence the progress but not the report
            // or the export.
            EXPECT_FALSE(test::contents(out).empty()) << c.words;
        }
}

// du and friends end with 1 when what they printed never arrived: a script must not take a
// report that was lost for an empty one.
TEST(CommandLine, OutputThatCannotBeWrittenEndsWithStatusOne) {
    test::TempDir dir;
    const std::string folder = test::shellQuoted(dir.path());
    // /dev/full refuses writes with "No space left on device", so a full disk can be played
    // without filling one.
    const std::string full =
        "tokiro: 標準出力に書けなかった：空き容量が足りない（No space left on device）\n";
    // `redirect` replaces the capture of standard output. ">&-" closes it before the program
    // starts, which gives a different error, "Bad file descriptor".
    const struct {
        std::string words, redirect, err;
    } cases[] = {
        {"--scan " + folder, ">/dev/full", full},
        {"--scan " + folder + " --bytes", ">/dev/full", full},
        {"--help", ">/dev/full", full},
        {"-h", ">/dev/full", full},
        {"--version", ">/dev/full", full},
        // Its checks flush as they go, so the reason is lost by the end; the failure is not.
        {"--self-test", ">/dev/full", "tokiro: 標準出力に書けなかった\n"},
        {"--version", ">&-", "tokiro: 標準出力に書けなかった：Bad file descriptor\n"},
    };
    // The status is 1 even where the work itself succeeded, as with --version: losing the output
    // is the failure.
    for (const auto& c : cases) {
        const auto ran = test::runTokiro(c.words, c.redirect);
        EXPECT_EQ(ran.status, 1) << c.words << " " << c.redirect;
        EXPECT_EQ(ran.err, c.err) << c.words << " " << c.redirect;
    }
    // The same words where the output arrives.
    for (const auto& c : cases)
        EXPECT_EQ(test::runTokiro(c.words, ">/dev/null").status, 0) << c.words;
}

TEST(ScanReport, ExclusionsLeaveEntriesOutAndTheLineCountsThem) {
    test::TempDir dir;
    const std::string place = dir / "place";
    test::makeDir(place);
    test::makeDir(place + "/node_modules");
    test::writeFile(place + "/node_modules/big", 3'000'000);
    test::writeFile(place + "/a.iso", 2'000'000);
    test::writeFile(place + "/keep.txt", 4000);
    {
        // The list holds a pattern and a blank line. The blank line must match nothing; otherwise
        // keep.txt would be missing from the total.
        std::FILE* f = std::fopen((dir / "list").c_str(), "w");
        std::fputs("*.iso\n\n", f);
        std::fclose(f);
    }
    // What remains is the folder itself and keep.txt. The report counts 2 exclusions, node_modules
    // and a.iso: an excluded folder counts once, and the file inside it is not counted on its own.
    const std::int64_t kept = test::allocated(place) + test::allocated(place + "/keep.txt");
    const auto ran =
        test::runTokiro("--scan " + test::shellQuoted(place) + " --exclude node_modules --exclude-from " +
                        test::shellQuoted(dir / "list"));
    EXPECT_EQ(ran.status, 0);
    EXPECT_EQ(ran.out,
              "合計 " + format(kept) + "・読めなかった 0件・最後に見た場所 " + place + "・除外 2件\n");
    // For scripts the counts stay as they were.
    const auto bytes =
        test::runTokiro("--scan " + test::shellQuoted(place) + " --bytes --exclude node_modules");
    // This run excludes node_modules but gives no list, so a.iso is back in the total. The text
    // before the first tab is the byte count.
    EXPECT_EQ(bytes.out.substr(0, bytes.out.find('\t')),
              std::to_string(kept + test::allocated(place + "/a.iso")));

    // An unreadable list or an option without its value ends the run with no report, so a script
    // cannot take an unfiltered total for a filtered one.
    const struct {
        std::string words, error;
    } refused[] = {
        {"--exclude-from " + test::shellQuoted(dir / "missing"),
         "tokiro: 除外の一覧を読めなかった（" + (dir / "missing") +
             "）：見つからない（No such file or directory）\n"},
        {"--exclude", "tokiro: --exclude と --exclude-from には、あとに値がいる\n"},
    };
    // The refused words go last on the line, which is what leaves --exclude without a value.
    for (const auto& r : refused) {
        const auto out = test::runTokiro("--scan " + test::shellQuoted(place) + " " + r.words);
        EXPECT_EQ(out.status, 1) << r.words;
        EXPECT_EQ(out.out, "") << r.words;
        EXPECT_EQ(out.err, r.error) << r.words;
    }
}
