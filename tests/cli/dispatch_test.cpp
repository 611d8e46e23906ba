/*
 * Checks which mode dispatch() picks for a command line, and which operands and flags it hands
 * back. The three tests cover the precedence between modes, the flags read beside a mode, and the
 * JSON file that the window opens. Only the last one touches the disk, since there the outcome
 * depends on what exists at a path.
 */
#include "cli/dispatch.h"
#include "support/fixture.h"

#include <gtest/gtest.h>

using namespace tokiro::cli;
using K = Mode::Kind;

// Precedence belongs to the modes, not to word order: --scan beats --snapshot on either side of
// it. A mode applies only when enough words follow it, so a lone --scan falls back to the window,
// and "--snapshot --help", one operand short, leaves --help free to win.
TEST(Dispatch, TheFirstApplicableModeWins) {
    struct Case {
        std::vector<std::string> args;
        K kind;
        std::vector<std::string> operands;
    } cases[] = {
        {{"tokiro"}, K::gui, {}},
        {{"tokiro", "--scan"}, K::gui, {}},
        {{"tokiro", "--scan", "/a"}, K::scan, {"/a"}},
        {{"tokiro", "--scan", "/a", "--self-test"}, K::selfTest, {}},
        {{"tokiro", "--self-test", "--scan", "/a"}, K::selfTest, {}},
        {{"tokiro", "--scan", "A", "--snapshot", "B", "C"}, K::scan, {"A"}},
        {{"tokiro", "--snapshot", "B", "C", "--scan", "A"}, K::scan, {"A"}},
        {{"tokiro", "--snapshot", "A"}, K::gui, {}},
        {{"tokiro", "--snapshot", "A", "--make-icon", "I"}, K::snapshot, {"A", "--make-icon"}},
        {{"tokiro", "--snapshot", "A", "p.png"}, K::snapshot, {"A", "p.png"}},
        {{"tokiro", "--make-icon"}, K::gui, {}},
        {{"tokiro", "--make-icon", "out"}, K::makeIcon, {"out"}},
        {{"tokiro", "--export", "/a"}, K::gui, {}},
        {{"tokiro", "--export", "/a", "-"}, K::exportNcdu, {"/a", "-"}},
        {{"tokiro", "--scan", "/a", "--export", "/b", "f"}, K::scan, {"/a"}},
        {{"tokiro", "--export", "/b", "f", "--make-icon", "I"}, K::makeIcon, {"I"}},
        {{"tokiro", "--EXPORT", "/a", "f"}, K::gui, {}},
        {{"tokiro", "--folders", "--light"}, K::gui, {}},
        {{"tokiro", "--SCAN", "/a"}, K::gui, {}},
        {{"tokiro", "--scan", "~/x y"}, K::scan, {"~/x y"}},
        {{"tokiro", "--scan", "/a", "--scan", "/b"}, K::scan, {"/a"}},
        {{"--scan"}, K::gui, {}}, // the program path never matches
        {{"tokiro", "--help"}, K::help, {}},
        {{"tokiro", "--version"}, K::version, {}},
        {{"tokiro", "--version", "--help"}, K::help, {}},
        {{"tokiro", "x.json", "--version"}, K::version, {}},
        {{"tokiro", "--help", "--self-test"}, K::selfTest, {}},
        {{"tokiro", "--help", "--scan", "/a"}, K::scan, {"/a"}},
        {{"tokiro", "--version", "--make-icon", "out"}, K::makeIcon, {"out"}},
        {{"tokiro", "--scan", "--help"}, K::scan, {"--help"}}, // an operand is never a word
        {{"tokiro", "--snapshot", "A", "--help"}, K::snapshot, {"A", "--help"}},
        {{"tokiro", "--snapshot", "--help"}, K::help, {}},
        {{"tokiro", "-h", "--HELP", "-V"}, K::gui, {}},
        {{"--help"}, K::gui, {}},
        {{}, K::gui, {}},
    };
    for (const auto& c : cases) {
        auto mode = dispatch(c.args);
        std::string joined;
        // The whole command line labels a failure. c.args.back() would be undefined for the row
        // without words.
        for (const auto& a : c.args)
            joined += a + " ";
        EXPECT_EQ(mode.kind, c.kind) << joined;
        EXPECT_EQ(mode.operands, c.operands) << joined;
    }
}

TEST(Dispatch, FlagsAreReadAnywhere) {
    // --folders stands before the mode and --light after its two operands, yet both are read and
    // neither ends up as the mode.
    auto snap = dispatch({"tokiro", "--folders", "--snapshot", "A", "B", "--light"});
    EXPECT_EQ(snap.tab, 1);
    EXPECT_TRUE(snap.light);
    EXPECT_EQ(dispatch({"tokiro", "--snapshot", "A", "B"}).tab, 0);
    EXPECT_TRUE(dispatch({"tokiro", "--save-test", "--scan", "A"}).saveTest);
    EXPECT_FALSE(dispatch({"tokiro", "--scan", "A"}).saveTest);
}

// A word counts when it ends in .json and names an existing regular file: missing.json is passed
// over for the nas.json after it, while notes.txt and the directory folder.json leave the operands
// empty. An applicable --scan still comes first.
TEST(Dispatch, AnExistingJsonFileOpensTheWindowOnIt) {
    tokiro::test::TempDir dir;
    tokiro::test::writeFile(dir / "nas.json", 10);
    tokiro::test::writeFile(dir / "notes.txt", 10);
    tokiro::test::makeDir(dir / "folder.json");
    const std::string json = dir / "nas.json";
    struct Case {
        std::vector<std::string> args;
        K kind;
        std::vector<std::string> operands;
    } cases[] = {
        {{"tokiro", json}, K::gui, {json}},
        {{"tokiro", dir / "missing.json", json}, K::gui, {json}},
        {{"tokiro", dir / "notes.txt"}, K::gui, {}},
        {{"tokiro", dir / "folder.json"}, K::gui, {}},
        {{json}, K::gui, {}}, // the program path never matches
        {{"tokiro", "--scan", dir.path(), json}, K::scan, {dir.path()}},
    };
    for (const auto& c : cases) {
        auto mode = dispatch(c.args);
        // No row here is empty, so back() is valid as the label.
        EXPECT_EQ(mode.kind, c.kind) << c.args.back();
        EXPECT_EQ(mode.operands, c.operands) << c.args.back();
    }
}
