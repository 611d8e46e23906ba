/*
 * Runs the duplicate finder on real files and checks its groups, counts, progress calls and
 * cancellation. Most tests scan a folder first and hand the resulting tree to the finder, which
 * leaves a moment between walk and reading in which files can change. A hook called after a read
 * lets a test alter a file or cancel at a known point. Results are compared as text, as relative
 * paths, or directly between runs with different thread counts.
 */
#include "copies.h"
#include "dupes/finder.h"
#include "scan/scanner.h"
#include "support/fixture.h"

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <mutex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tokiro {
namespace {

// One line per group: what it frees, the length, then each file's paths, "(n links)" for a file
// with names outside, "(=i)" for one whose blocks are the i-th file's. Then the counts.
std::string describe(const Dupes::Result& r, const std::string& folder) {
    // Only names found in the walk are printed, so a link count above the number of paths shows
    // that other names exist: links/a has one path and 2 links.
    std::ostringstream out;
    for (const auto& g : r.groups) {
        out << g.frees << " " << g.length;
        for (std::size_t i = 0; i < g.files.size(); ++i) {
            const auto& f = g.files[i];
            for (const auto& p : f.paths)
                out << " " << (p.starts_with(folder + "/") ? p.substr(folder.size() + 1) : p);
            if (f.links > f.paths.size()) out << "(" << f.links << " links)";
            if (f.sharesBlocksWith >= 0) out << "(=" << f.sharesBlocksWith << ")";
        }
        out << "\n";
    }
    out << "frees " << r.frees << " linked " << r.linked << " changed " << r.changed << " unreadable "
        << r.unreadable;
    for (const auto& p : r.places)
        out << " " << (p.path.starts_with(folder + "/") ? p.path.substr(folder.size() + 1) : p.path) << ":"
            << p.error;
    return out.str();
}

// No value means that either the scan or the search gave nothing; a caller cannot tell which.
std::optional<Dupes::Result> findInScan(const std::string& folder, const Dupes::Options& options = {},
                                        const CancelFlag& cancel = CancelFlag{},
                                        const Dupes::Progress& progress = {}) {
    // The scan gets a flag of its own that is never set, so the caller's flag acts on the search
    // alone.
    CancelFlag never;
    auto scan = Scanner::scan(folder, never);
    if (!scan) return std::nullopt;
    return Dupes::find(*scan->root, cancel, progress, options);
}

Dupes::Options onThreads(unsigned threads) {
    Dupes::Options options;
    options.threads = threads;
    return options;
}

TEST(Duplicates, FindsEachGroupOnceAndNothingThatDiffers) {
    test::TempDir dir;
    const auto tree = test::makeCopiesTree(dir.path());
    // Without root's privileges the locked copy is really unreadable.
    const std::string got = test::runUnprivileged([&] {
        const auto r = Dupes::findIn(tree.folder, CancelFlag{});
        return r ? describe(*r, tree.folder) : std::string("no result");
    });
    // Groups come with the largest saving first. Three files of 3,000,000 free two of them,
    // 6,000,000; with 2,500,000, 2,000,000, 1,200,000, 1,100,000 and 1,000,000 that makes the
    // 13,800,000 below. The reflink group adds 0, so the total holds with or without it.
    std::string expected = "6000000 3000000 three/a three/b three/c\n"
                           "2500000 2500000 near/copy near/orig\n"
                           "2000000 2000000 two/x two/y\n"
                           "1200000 1200000 links/a(2 links) links/b\n"
                           "1100000 1100000 odd/plain odd/\xff\xfe name\n"
                           "1000000 1000000 edge/m1 edge/m2\n";
    if (tree.reflinked) expected += "0 1400000 reflink/clone reflink/orig(=0)\n";
    expected += "frees 13800000 linked 1 changed 0 unreadable 1 locked/secret:" + std::to_string(EACCES);
    EXPECT_EQ(got, expected);
    if (!tree.reflinked) std::cout << "reflink case left out: " << tree.reflinkSkip << "\n";
}

TEST(Duplicates, SameGroupsWhateverTheThreads) {
    test::TempDir dir;
    const auto tree = test::makeCopiesTree(dir.path());
    const auto one = findInScan(tree.folder, onThreads(1));
    ASSERT_TRUE(one);
    // Six groups exist even without a reflink copy; the bound keeps the comparison below from
    // passing on empty results.
    EXPECT_GE(one->groups.size(), 6u);
    for (unsigned threads : {2u, 5u, 16u}) {
        const auto many = findInScan(tree.folder, onThreads(threads));
        ASSERT_TRUE(many);
        EXPECT_EQ(many->groups, one->groups) << threads;
        // The amount read must match too, so more threads may not lead to extra reading.
        EXPECT_EQ(many->bytesRead, one->bytesRead) << threads;
    }
}

// A file that changes while it is read, or between its first look and its reading, leaves its
// group; the others stay.
TEST(Duplicates, DropsAFileThatChangesWhileRead) {
    struct Case {
        const char* what;
        void (*change)(const std::string& path);
    };
    // The last two cases leave the bytes as they were, so comparing content alone would still call
    // the file a copy.
    const Case cases[] = {
        {"grows", [](const std::string& p) { test::run("printf x >> " + test::shellQuoted(p)); }},
        {"shrinks", [](const std::string& p) { ::truncate(p.c_str(), 1'500'000); }},
        {"same bytes, new time",
         [](const std::string& p) {
             // The first entry is the access time, left alone; the second sets the modification
             // time to 12,345 seconds after the epoch.
             const timespec times[2] = {{0, UTIME_OMIT}, {12345, 0}};
             ::utimensat(AT_FDCWD, p.c_str(), times, 0);
         }},
        {"replaced by a copy",
         [](const std::string& p) {
             // Writing beside the target and renaming over it puts a different inode under the
             // same path.
             test::writeContent(p + ".new", 2'000'000, 1);
             ::rename((p + ".new").c_str(), p.c_str());
         }},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        for (const char* name : {"a", "b", "c"})
            test::writeContent(dir / name, 2'000'000, 1);
        const std::string target = dir / "c";
        std::once_flag once;
        Dupes::Options options;
        // The hook may run more than once for a path and the change must happen once: a second
        // append, for example, would alter the file again.
        options.afterRead = [&](const std::string& path) {
            if (path == target) std::call_once(once, [&] { c.change(path); });
        };
        const auto r = findInScan(dir.path(), options);
        ASSERT_TRUE(r) << c.what;
        EXPECT_EQ(test::relativeGroups(*r, dir.path()), (std::vector<std::vector<std::string>>{{"a", "b"}}))
            << c.what;
        // The file counts as changed, not as unreadable, although a and b still form their group.
        EXPECT_EQ(r->changed, 1) << c.what;
        EXPECT_EQ(r->unreadable, 0) << c.what;
    }
}

TEST(Duplicates, AFileGoneSinceTheWalkIsNoCopyAndNoError) {
    test::TempDir dir;
    for (const char* name : {"a", "b", "c"})
        test::writeContent(dir / name, 1'500'000, 2);
    CancelFlag never;
    // The walk must finish before the unlink, so that the tree still lists b when the search comes
    // to open it.
    auto scan = Scanner::scan(dir.path(), never);
    ASSERT_TRUE(scan);
    ASSERT_EQ(::unlink((dir / "b").c_str()), 0);
    const auto r = Dupes::find(*scan->root, never);
    ASSERT_TRUE(r);
    EXPECT_EQ(test::relativeGroups(*r, dir.path()), (std::vector<std::vector<std::string>>{{"a", "c"}}));
    // The vanished file is counted with the changed ones.
    EXPECT_EQ(r->changed, 1);
    EXPECT_EQ(r->unreadable, 0);
}

TEST(Duplicates, NamesKeepTheirBytes) {
    test::TempDir dir;
    const std::vector<std::string> names = {"line\nbreak", "tab\there", "\x80\x81", "日本語 の 名前",
                                            "-dash"};
    for (const auto& name : names)
        test::writeContent(dir / name, 1'100'000, 3);
    const auto r = findInScan(dir.path());
    ASSERT_TRUE(r);
    ASSERT_EQ(r->groups.size(), 1u);
    std::vector<std::string> expected = names;
    // std::string orders by unsigned byte, so "-dash" comes first and the Japanese name, which
    // starts with 0xe6, follows "\x80\x81".
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(test::relativeGroups(*r, dir.path()).front(), expected);
    // Five equal files, one of them kept, free four lengths.
    EXPECT_EQ(r->groups.front().frees, 4 * 1'100'000);
}

// Bytes to read are those of the files whose ends agree with another's: a near-copy whose last
// byte differs is never read whole.
TEST(Duplicates, ProgressCountsUpToWhatIsReadWhole) {
    test::TempDir dir;
    test::writeContent(dir / "a", 3'000'000, 4);
    test::writeContent(dir / "b", 3'000'000, 4);
    // Its changed byte lies far from both ends, so only a whole reading tells it from a and b.
    test::writeContent(dir / "middle", 3'000'000, 4, 1'500'000);
    test::writeContent(dir / "end", 3'000'000, 4, 2'999'999);
    std::vector<std::pair<std::int64_t, std::int64_t>> calls;
    const auto r = findInScan(dir.path(), {}, CancelFlag{}, [&](std::int64_t read, std::int64_t toRead) {
        calls.emplace_back(read, toRead);
    });
    ASSERT_TRUE(r);
    EXPECT_EQ(test::relativeGroups(*r, dir.path()), (std::vector<std::vector<std::string>>{{"a", "b"}}));
    ASSERT_GE(calls.size(), 2u);
    // The total is known at the first call: a, b and middle at 3,000,000 each make 9,000,000, with
    // `end` already ruled out.
    EXPECT_EQ(calls.front(), (std::pair<std::int64_t, std::int64_t>{0, 9'000'000}));
    EXPECT_EQ(calls.back(), (std::pair<std::int64_t, std::int64_t>{9'000'000, 9'000'000}));
    for (std::size_t i = 1; i < calls.size(); ++i)
        EXPECT_LE(calls[i - 1].first, calls[i].first);
    EXPECT_EQ(r->bytesRead, 9'000'000);
    // Candidates are counted before the ends are compared, so `end` is among them.
    EXPECT_EQ(r->candidates, 4);
}

// The flag is set before the search, from the first progress call, or after the first read. Each
// time the result must be absent, not a partial list.
TEST(Duplicates, CancelledAtAnyStageGivesNothing) {
    test::TempDir dir;
    for (const char* name : {"a", "b"})
        test::writeContent(dir / name, 2'000'000, 5);
    enum class When { before, firstProgress, afterARead };
    for (When when : {When::before, When::firstProgress, When::afterARead}) {
        CancelFlag cancel;
        if (when == When::before) cancel.cancel();
        Dupes::Options options;
        if (when == When::afterARead) options.afterRead = [&](const std::string&) { cancel.cancel(); };
        auto progress = [&](std::int64_t, std::int64_t) {
            if (when == When::firstProgress) cancel.cancel();
        };
        EXPECT_FALSE(findInScan(dir.path(), options, cancel, progress)) << static_cast<int>(when);
    }
}

// A path that does not exist and a path that is a plain file both give no result, rather than an
// empty one.
TEST(Duplicates, AFolderThatCannotBeWalkedGivesNothing) {
    test::TempDir dir;
    test::writeContent(dir / "file", 10, 6);
    EXPECT_FALSE(Dupes::findIn(dir / "missing", CancelFlag{}));
    EXPECT_FALSE(Dupes::findIn(dir / "file", CancelFlag{}));
}

} // namespace
} // namespace tokiro
