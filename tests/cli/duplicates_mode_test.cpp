/*
 * Runs the built binary with --duplicates on a folder of known copies and checks its output, its
 * exit status and that the folder is left as it was. The expected text is worked out from the
 * sizes makeCopies() writes, and a second test compares the groups with those of jdupes when that
 * is installed.
 */
#include "support/fixture.h"

#include <algorithm>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace tokiro;

namespace {

// `status` starts at -1 so that a run which never set it cannot pass for a success.
struct Outcome {
    std::string out, err;
    int status = -1;
};

// Standard error goes to a file in a TempDir of its own, away from the folder being examined, and
// has to be read before `logs` is destroyed on return.
Outcome duplicates(const std::string& folder) {
    test::TempDir logs;
    Outcome o;
    o.out = test::run(test::shellQuoted(test::tokiroBinary()) + " --duplicates " + test::shellQuoted(folder) +
                          " 2>" + test::shellQuoted(logs / "err"),
                      &o.status);
    o.err = test::contents(logs / "err");
    return o;
}

// Every entry's kind, length, modification and change times: what a change of anything would move.
std::string stateOf(const std::string& folder) {
    // Sorting makes two listings comparable whatever order find walks in. Access time is not
    // listed, since merely reading a file may move it.
    std::string out =
        test::run("find " + test::shellQuoted(folder) + " -printf '%p %y %s %T@ %C@\\n' | sort");
    return out;
}

// Three copies and two, a near-copy of the two that differs in its middle byte, small copies.
void makeCopies(const test::TempDir& dir) {
    test::makeDir(dir / "big");
    test::makeDir(dir / "mid dir");
    for (const char* name : {"big/a", "big/b", "big/c"})
        test::writeFile(dir / name, 3'000'000);
    for (const char* name : {"mid dir/x", "mid dir/y", "mid dir/z"})
        test::writeFile(dir / name, 2'000'000);
    // One byte at offset 1,000,000 of 2,000,000 is overwritten, so z keeps the size, beginning and
    // end of x and y; just a comparison that reaches the middle tells it apart.
    const int fd = ::open((dir / "mid dir/z").c_str(), O_WRONLY);
    // ASSERT_EQ returns from the enclosing function on failure, so this helper has to stay void.
    ASSERT_EQ(::pwrite(fd, "y", 1, 1'000'000), 1);
    ::close(fd);
    // These two are identical but tiny, and the expected output leaves them out.
    test::writeFile(dir / "small1", 10);
    test::writeFile(dir / "small2", 10);
}

TEST(DuplicatesMode, PrintsTheGroupsAsJdupesDoesAndChangesNothing) {
    test::TempDir dir;
    makeCopies(dir);
    const std::string before = stateOf(dir.path());
    const auto o = duplicates(dir.path());
    EXPECT_EQ(o.status, 0);
    const std::string d = dir.path() + "/";
    EXPECT_EQ(o.out,
              d + "big/a\n" + d + "big/b\n" + d + "big/c\n\n" + d + "mid dir/x\n" + d + "mid dir/y\n\n");
    // Two groups; the extra copies are two of 3 MB and one of 2 MB, which makes 3 copies and 8 MB.
    EXPECT_EQ(o.err,
              "同じ中身のファイル 2組・余分なコピー 3件・一つずつ残して消せば 8 MB 空く・読めなかった 0件\n");
    EXPECT_EQ(stateOf(dir.path()), before);
}

// The same groups as jdupes finds, whatever order either lists them in.
TEST(DuplicatesMode, ReadsBackAsJdupesOutput) {
    int status = 0;
    test::run("command -v jdupes >/dev/null", &status);
    if (status != 0) GTEST_SKIP() << "jdupes is not installed (scripts/deps test)";
    test::TempDir dir;
    makeCopies(dir);
    // A blank line closes a group. The list starts with one empty group to receive the first path,
    // and the empty one left by the closing blank line is erased before sorting.
    auto groups = [](const std::string& text) {
        std::vector<std::vector<std::string>> out(1);
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            if (line.empty())
                out.emplace_back();
            else
                out.back().push_back(line);
        std::erase_if(out, [](const auto& g) { return g.empty(); });
        for (auto& g : out)
            std::sort(g.begin(), g.end());
        std::sort(out.begin(), out.end());
        return out;
    };
    const auto ours = duplicates(dir.path());
    // The size filter keeps the ten-byte copies out of jdupes' list as well.
    const auto theirs = test::run("jdupes -q -r -X size+=:1000000 " + test::shellQuoted(dir.path()));
    EXPECT_EQ(groups(ours.out), groups(theirs));
    // Without this count, two empty results would compare equal and pass.
    EXPECT_EQ(groups(ours.out).size(), 2u);
}

TEST(DuplicatesMode, AFolderThatCannotBeWalkedEndsWithOne) {
    test::TempDir dir;
    const auto o = duplicates(dir / "missing");
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "tokiro: 調べられなかった（" + (dir / "missing") +
                         "）：見つからない（No such file or directory）\n");
}

} // namespace
