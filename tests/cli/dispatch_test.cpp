/*
 * Hands literal argument lists to dispatch() and compares the Mode it returns; no process is
 * started. The tests are tables of cases walked by one loop, covering in turn which mode wins,
 * which flags are picked up, and what becomes of words that belong to no mode. Words that could be
 * an export or a folder depend on what exists on disk, so those tests build real entries in a
 * TempDir, which has to outlive the dispatch() calls. Failure messages carry words from the case's
 * arguments, since the rows have no names.
 */
#include "cli/dispatch.h"
#include "support/fixture.h"

#include <gtest/gtest.h>

using namespace tokiro::cli;
using K = Mode::Kind;

// Position on the line does not decide between modes, a fixed order does. The rows pin down
// self-test, then scan, export, import, duplicates, help, version and last the window; snapshot
// yields to scan, and make-icon beats export. A mode applies only when enough words follow it:
// "--snapshot A" has one of its two operands and falls through to the window, while "--snapshot A
// --make-icon I" has two and takes "--make-icon" as the output name.
TEST(Dispatch, TheFirstApplicableModeWins) {
    // `operands` is the exact list expected, without the mode's own word and without surplus
    // words: "--snapshot B C --scan A" must give just A, because scan won and the snapshot's words
    // are dropped.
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
        {{"tokiro", "-h", "--HELP", "-V"}, K::help, {}},
        {{"tokiro", "-h"}, K::help, {}},
        {{"tokiro", "-V"}, K::version, {}},
        {{"tokiro", "-V", "-h"}, K::help, {}},
        {{"tokiro", "--scan", "-h"}, K::scan, {"-h"}},
        {{"tokiro", "-H", "--V", "-v"}, K::gui, {}},
        {{"tokiro", "--import"}, K::gui, {}},
        {{"tokiro", "--import", "a.json"}, K::importRecord, {"a.json"}},
        {{"tokiro", "--import", "a.json", "--export", "/b", "f"}, K::exportNcdu, {"/b", "f"}},
        {{"tokiro", "--import", "a.json", "--scan", "/a"}, K::scan, {"/a"}},
        {{"tokiro", "--import", "a.json", "--help"}, K::importRecord, {"a.json"}},
        {{"tokiro", "--duplicates"}, K::gui, {}},
        {{"tokiro", "--duplicates", "/a"}, K::duplicates, {"/a"}},
        {{"tokiro", "--duplicates", "/a", "--import", "b.json"}, K::importRecord, {"b.json"}},
        {{"tokiro", "--duplicates", "/a", "--export", "/b", "-"}, K::exportNcdu, {"/b", "-"}},
        {{"tokiro", "--duplicates", "/a", "--scan", "/b"}, K::scan, {"/b"}},
        {{"tokiro", "--duplicates", "--help"}, K::duplicates, {"--help"}},
        {{"tokiro", "--help", "--duplicates", "/a"}, K::duplicates, {"/a"}},
        {{"tokiro", "--duplicates", "/a", "--self-test"}, K::selfTest, {}},
        {{"tokiro", "--DUPLICATES", "/a"}, K::gui, {}},
        {{"--help"}, K::gui, {}},
        {{}, K::gui, {}},
    };
    for (const auto& c : cases) {
        auto mode = dispatch(c.args);
        // The whole command line is joined for the message because one row has no arguments at
        // all, and args.back(), which the other tests print, is undefined on an empty vector.
        std::string joined;
        for (const auto& a : c.args)
            joined += a + " ";
        EXPECT_EQ(mode.kind, c.kind) << joined;
        // Compared as a whole vector, so an operand too many fails as surely as a missing one.
        EXPECT_EQ(mode.operands, c.operands) << joined;
    }
}

// Flags are collected separately from the choice of mode, so they count before the mode word as
// well as after its operands. Each flag is also checked where it is absent or has a counterpart
// without it, so that a field stuck at true would not pass for quiet, tiles or saveTest.
TEST(Dispatch, FlagsAreReadAnywhere) {
    // --folders stands before the mode and --light after both operands, so neither may be taken
    // for A or B, and both must still be seen.
    auto snap = dispatch({"tokiro", "--folders", "--snapshot", "A", "B", "--light"});
    EXPECT_EQ(snap.tab, 1);
    EXPECT_TRUE(snap.light);
    // Without --folders or --tiles the tab stays 0, which shows that the 1 above came from the
    // flag and not from the snapshot mode.
    EXPECT_EQ(dispatch({"tokiro", "--snapshot", "A", "B"}).tab, 0);
    EXPECT_FALSE(dispatch({"tokiro", "--snapshot", "A", "B"}).tiles);
    // The tiles are the folder tab's, so they bring that tab without --folders.
    const auto tiles = dispatch({"tokiro", "--snapshot", "A", "B", "--tiles"});
    EXPECT_TRUE(tiles.tiles);
    EXPECT_EQ(tiles.tab, 1);
    EXPECT_TRUE(dispatch({"tokiro", "--save-test", "--scan", "A"}).saveTest);
    EXPECT_FALSE(dispatch({"tokiro", "--scan", "A"}).saveTest);
    // The flags sit on either side of "--scan A"; -q comes after the operand is complete, so it is
    // read as a flag and not as a second folder.
    const auto scan = dispatch({"tokiro", "--bytes", "--scan", "A", "-q"});
    EXPECT_TRUE(scan.bytes);
    EXPECT_TRUE(scan.quiet);
    EXPECT_TRUE(dispatch({"tokiro", "--import", "a.json", "--bytes"}).bytes);
    // A lone "-" is the export's destination here and must not be read as a short option.
    EXPECT_FALSE(dispatch({"tokiro", "--export", "A", "-"}).quiet);
    EXPECT_TRUE(dispatch({"tokiro", "-q", "--export", "A", "-"}).quiet);
    EXPECT_TRUE(dispatch({"tokiro", "--duplicates", "A", "-q"}).quiet);
    EXPECT_FALSE(dispatch({"tokiro", "--duplicates", "A"}).quiet);
}

// Among loose words the first one naming an existing .json entry becomes the window's operand. A
// missing one is passed over: with missing.json before nas.json the result is nas.json. A mode
// with its operands still wins over such a file, as the --scan row shows.
TEST(Dispatch, AnExistingJsonFileOpensTheWindowOnIt) {
    tokiro::test::TempDir dir;
    // Ten bytes are too few for an ncdu export, so the rows accepting this file show that
    // dispatch() does not need valid contents; reading them is left to a later stage.
    tokiro::test::writeFile(dir / "nas.json", 10);
    tokiro::test::writeFile(dir / "notes.txt", 10);
    // A folder may carry the same ending. It comes back as an operand like the file does, and this
    // test does not look at `folder`, which is what tells the two apart.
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
        {{"tokiro", dir / "folder.json"}, K::gui, {dir / "folder.json"}}, // a folder to scan, not an export
        {{json}, K::gui, {}},                                             // the program path never matches
        {{"tokiro", "--scan", dir.path(), json}, K::scan, {dir.path()}},
    };
    // args.back() is fine in the messages because every row here has at least one word.
    for (const auto& c : cases) {
        auto mode = dispatch(c.args);
        EXPECT_EQ(mode.kind, c.kind) << c.args.back();
        EXPECT_EQ(mode.operands, c.operands) << c.args.back();
    }
}

// Other words still open the window, but the words it did not understand are named: neither ours
// nor the toolkit's options (with their values), and operands that are no export or lone folder.
TEST(Dispatch, TheWindowNamesTheWordsItDidNotUnderstand) {
    // The entries must really exist: whether a loose word is an export, a folder or an unknown
    // word is decided by looking at the disk.
    tokiro::test::TempDir dir;
    tokiro::test::writeFile(dir / "nas.json", 10);
    tokiro::test::makeDir(dir / "a");
    tokiro::test::makeDir(dir / "b");
    const std::string json = dir / "nas.json", a = dir / "a", b = dir / "b", missing = dir / "missing";
    using Words = std::vector<std::string>;
    // `unknown` is expected in command-line order and spelled as typed. A toolkit option such as
    // -platform consumes the next word as its value, so a folder after it is neither scanned nor
    // named, while -style as the last word is accepted without one. "-reverse" is known but
    // "-reverse=x" is not, as that option takes no value.
    struct Case {
        Words args;
        Words unknown;
    } cases[] = {
        {{"tokiro"}, {}},
        {{"tokiro", "--frobnicate"}, {"--frobnicate"}},
        {{"tokiro", "--scna", missing}, {"--scna", missing}},
        {{"tokiro", "--SCAN", "/a", "-x"}, {"--SCAN", "/a", "-x"}},
        {{"tokiro", "--scan"}, {}}, // a mode word without its operand is ours, only ignored
        {{"tokiro", "--duplicates"}, {}},
        {{"tokiro", "--folders", "--light", "--tiles", "--save-test", "--bytes", "-q"}, {}},
        {{"tokiro", "-platform", "offscreen", "-reverse", "--style=fusion", "-qmljsdebugger=port:1"}, {}},
        {{"tokiro", "--platform", "offscreen", "-style"}, {}},
        {{"tokiro", "-reverse=x", "-nonsense=1"}, {"-reverse=x", "-nonsense=1"}},
        {{"tokiro", "-"}, {"-"}},
        {{"tokiro", json, a}, {a}},
        {{"tokiro", a, b}, {a, b}},
        {{"tokiro", a, "--frobnicate"}, {"--frobnicate"}},
        {{"tokiro", "-platform", a}, {}},
    };
    for (const auto& c : cases) {
        // Two rows turn on what counts as a lone folder. With a and b both are named, since
        // neither can be chosen; with a and --frobnicate only the option is named, since an option
        // does not stop a from being the single operand.
        const auto mode = dispatch(c.args);
        EXPECT_EQ(mode.kind, K::gui) << c.args.back();
        EXPECT_EQ(mode.unknown, c.unknown) << c.args.back();
    }
    // Outside the window mode the list stays empty, even with a word that would be named there.
    EXPECT_TRUE(dispatch({"tokiro", "--scan", "/a", "--frobnicate"}).unknown.empty());
}

// A folder as the only operand is scanned in the window, as `ncdu DIR` and `gdu DIR` take it.
TEST(Dispatch, AnExistingFolderAsTheOnlyOperandIsScannedInTheWindow) {
    tokiro::test::TempDir dir;
    tokiro::test::writeFile(dir / "nas.json", 10);
    tokiro::test::writeFile(dir / "notes.txt", 10);
    tokiro::test::makeDir(dir / "a");
    // The link checks that a symlink to a folder counts as a folder and that its own path, not the
    // target's, is handed on.
    tokiro::test::makeSymlink(dir / "a", dir / "link");
    const std::string a = dir / "a", json = dir / "nas.json";
    // `folder` separates a folder to scan from an export to open, as both arrive in `operands`. It
    // must be false whenever no folder was chosen, including when an export won over one.
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> operands;
        bool folder;
    } cases[] = {
        {{"tokiro", a}, {a}, true},
        {{"tokiro", "-platform", "offscreen", a}, {a}, true},
        {{"tokiro", a, "--light"}, {a}, true},
        {{"tokiro", dir / "link"}, {dir / "link"}, true},
        {{"tokiro", "."}, {"."}, true},
        {{"tokiro", a, a}, {}, false},
        {{"tokiro", a, json}, {json}, false},
        {{"tokiro", dir / "notes.txt"}, {}, false},
        {{"tokiro", dir / "missing"}, {}, false},
        {{a}, {}, false}, // the program path never matches
    };
    // The same folder given twice is still two operands, so nothing is chosen. In "-platform
    // offscreen a" the word offscreen belongs to the option, which leaves a as the single operand.
    for (const auto& c : cases) {
        const auto mode = dispatch(c.args);
        EXPECT_EQ(mode.kind, K::gui) << c.args.back();
        EXPECT_EQ(mode.operands, c.operands) << c.args.back();
        EXPECT_EQ(mode.folder, c.folder) << c.args.back();
    }
}

// The mode's operands are claimed first and exclusions are read from what is left. So "--scan
// --exclude x" scans a folder called --exclude and has no exclusion, and in "--export /a --exclude
// --exclude p" the first --exclude is the output file and the second takes p.
TEST(Dispatch, ExclusionsComeInTheirOrderAndNeverTakeAnOperand) {
    using Pairs = std::vector<std::pair<bool, std::string>>;
    // In each pair the bool is true for --exclude-from, with a file name, and false for --exclude,
    // with a pattern. Both kinds share one list so that their relative order survives. `cut` means
    // that the last word was an exclusion option with no value after it.
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> operands;
        Pairs exclusions;
        bool cut;
    } cases[] = {
        {{"tokiro", "--scan", "/a", "--exclude", "*.iso"}, {"/a"}, {{false, "*.iso"}}, false},
        {{"tokiro", "--exclude", "x", "--scan", "/a", "--exclude-from", "f", "--exclude", "y"},
         {"/a"},
         {{false, "x"}, {true, "f"}, {false, "y"}},
         false},
        {{"tokiro", "--scan", "--exclude", "x"}, {"--exclude"}, {}, false}, // the folder named --exclude
        {{"tokiro", "--export", "/a", "--exclude", "--exclude", "p"},
         {"/a", "--exclude"},
         {{false, "p"}},
         false},
        {{"tokiro", "--scan", "/a", "--exclude", "--bytes"}, {"/a"}, {{false, "--bytes"}}, false},
        {{"tokiro", "--scan", "/a", "--exclude"}, {"/a"}, {}, true},
        {{"tokiro", "--scan", "/a", "--exclude-from"}, {"/a"}, {}, true},
    };
    // An exclusion takes the next word whatever it looks like: "--exclude --bytes" excludes the
    // name --bytes.
    for (const auto& c : cases) {
        const Mode m = dispatch(c.args);
        EXPECT_EQ(m.operands, c.operands) << c.args.back();
        EXPECT_EQ(m.exclusions, c.exclusions) << c.args.back();
        EXPECT_EQ(m.exclusionCut, c.cut) << c.args.back();
    }
}
