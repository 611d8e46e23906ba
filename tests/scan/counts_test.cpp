/*
 * Checks the file count and newest time that a scan keeps for each folder, and how later changes
 * to the tree carry them upwards. The fixture lays out a small tree with fixed times, and one
 * table of walks runs the same expectations over four ways of scanning it. Another test adds a
 * file, walks just its folder again and grafts the result into the first scan. The remaining tests
 * need no disk: they detach hand-built nodes and check the arithmetic at its limits.
 */
#include "scan/rescan.h"
#include "scan/scanner.h"
#include "support/fixture.h"
#include "tree/tree.h"

#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tokiro;
using tokiro::test::TempDir;

namespace {

// Sets the access and modification times to the same whole second, and would stamp a link itself
// and not its target. A failed ASSERT here leaves only this helper; the calling test is marked as
// failed but runs on.
void touch(const std::string& path, std::int64_t seconds) {
    const timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// Looks at direct children only and returns null when the name is not there, so callers assert the
// pointer before using it. The node stays the property of its tree.
const Node* child(const Node& folder, std::string_view name) {
    for (const Node* c : folder.children)
        if (c->name == name) return c;
    return nullptr;
}

using Walk = std::function<std::optional<ScanResult>(const std::string&)>;

// Gives the scanners that start from an open descriptor the same shape as those that take a path,
// so they fit into the table below. The descriptor is opened and closed here, and a folder that
// cannot be opened gives nullopt, just as a failed scan would.
std::optional<ScanResult> fromDescriptor(const std::string& path, bool parallel) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    CancelFlag cancel;
    auto r = parallel ? Scanner::scanParallelAt(fd, path, cancel) : Scanner::scanSerialAt(fd, path, cancel);
    ::close(fd);
    return r;
}

// The label goes into SCOPED_TRACE, so a failure tells which walk went wrong.
const std::pair<const char*, Walk> walks[] = {
    {"fts", [](const std::string& p) { return Scanner::scanSerial(p, CancelFlag()); }},
    {"serial by descriptors", [](const std::string& p) { return fromDescriptor(p, false); }},
    {"parallel", [](const std::string& p) { return Scanner::scanParallel(p, CancelFlag()); }},
    {"parallel by descriptors", [](const std::string& p) { return fromDescriptor(p, true); }},
};

// root/        (time 1000)
//   big.bin    2 MB, 5000
//   a.txt      small, 3000
//   sub/       (time 1500)
//     old.txt  small, 100
//     deep/    (time 1200)
//       new.txt small, 9000
//       link   a hard link to a.txt (3000): a second name, a file of this folder too
//   empty/     (time 800)
class Counts : public ::testing::Test {
protected:
    void SetUp() override {
        namespace t = tokiro::test;
        t::makeDir(dir / "sub");
        t::makeDir(dir / "sub/deep");
        t::makeDir(dir / "empty");
        t::writeFile(dir / "big.bin", 2'000'000);
        t::writeFile(dir / "a.txt", 100);
        t::writeFile(dir / "sub/old.txt", 100);
        t::writeFile(dir / "sub/deep/new.txt", 100);
        // Both names share one inode, so the time set on a.txt below is the time of this link too.
        // It has to be made before the folder times are set, since a new entry changes the time of
        // sub/deep.
        t::makeHardLink(dir / "a.txt", dir / "sub/deep/link");
        touch(dir / "big.bin", 5000);
        touch(dir / "a.txt", 3000);
        touch(dir / "sub/old.txt", 100);
        touch(dir / "sub/deep/new.txt", 9000);
        // Folders last: adding an entry sets a folder's own time.
        touch(dir / "sub/deep", 1200);
        touch(dir / "sub", 1500);
        touch(dir / "empty", 800);
        touch(dir.path(), 1000);
    }
    // GoogleTest builds a new fixture for every test, so a file added by one test is not there in
    // the next.
    TempDir dir;
};

// Folders are not counted, only the files below them, and a second hard link counts like any other
// file. That makes 2 in deep, 2 + 1 = 3 in sub with old.txt, and 3 + 2 = 5 at the root with
// big.bin and a.txt. The 9000 of new.txt climbs the same way, past sub's own 1500 and the root's
// 1000.
TEST_F(Counts, EveryWalkCountsFilesAndKeepsTheNewestTimeBelowEachFolder) {
    for (const auto& [name, walk] : walks) {
        SCOPED_TRACE(name);
        auto r = walk(dir.path());
        ASSERT_TRUE(r);
        const Node& root = *r->root;
        const Node* big = child(root, "big.bin");
        const Node* sub = child(root, "sub");
        const Node* empty = child(root, "empty");
        ASSERT_TRUE(big && sub && empty);
        const Node* deep = child(*sub, "deep");
        ASSERT_TRUE(deep);
        EXPECT_EQ(big->mtime, 5000u);
        // A folder's own time stands where nothing below it is newer.
        EXPECT_EQ(empty->mtime, 800u);
        EXPECT_EQ(empty->files, 0u);
        EXPECT_EQ(deep->mtime, 9000u);
        EXPECT_EQ(deep->files, 2u); // the small new.txt and the second link
        EXPECT_EQ(sub->mtime, 9000u);
        EXPECT_EQ(sub->files, 3u);
        EXPECT_EQ(root.mtime, 9000u);
        EXPECT_EQ(root.files, 5u);
    }
}

// One more file takes sub from 3 to 4 and must take the root from 5 to 6, so the graft has to
// replace the old count in the ancestors and not add the new one to it.
TEST_F(Counts, ARescannedFolderCarriesItsNewCountToTheRoot) {
    auto r = Scanner::scanSerial(dir.path(), CancelFlag());
    ASSERT_TRUE(r);
    // The helper hands out const nodes, but the graft changes this one. The tree itself is not
    // const, so casting that away is allowed.
    Node* sub = const_cast<Node*>(child(*r->root, "sub"));
    ASSERT_TRUE(sub);
    tokiro::test::writeFile(dir / "sub/later.txt", 100);
    touch(dir / "sub/later.txt", 20'000);
    // Creating later.txt set the folder's time to the present, which is far beyond 20000 and would
    // hide the file's time at the root.
    touch(dir / "sub", 1500);
    auto fresh = Rescan::walk(Rescan::request(*sub), CancelFlag());
    auto* walked = std::get_if<ScanResult>(&fresh);
    // The walk returns a variant; the pointer is null when it holds something other than a result.
    ASSERT_TRUE(walked);
    auto former = Rescan::graft(*r, *sub, std::move(*walked));
    EXPECT_EQ(sub->files, 4u);
    EXPECT_EQ(r->root->files, 6u);
    EXPECT_EQ(r->root->mtime, 20'000u);
}

// The counts are set by hand: 7 at the root, 4 of them in a, and 2 of those in b. Detaching the
// file takes 1 off both ancestors, giving 3 and 6, and detaching b takes its 2 off, giving 1 and
// 4.
TEST(CountsOfATree, AMoveToTheTrashTakesItsFilesOffEveryAncestor) {
    Node root("/r", true, std::nullopt, nullptr);
    root.files = 7;
    Node* a = root.addChild("a", true, std::nullopt);
    a->files = 4;
    Node* file = a->addChild("f.bin", false, Category::other);
    Node* folder = a->addChild("b", true, std::nullopt);
    folder->files = 2;
    Tree::detach(file);
    EXPECT_EQ(a->files, 3u);
    EXPECT_EQ(root.files, 6u);
    Tree::detach(folder);
    EXPECT_EQ(a->files, 1u);
    EXPECT_EQ(root.files, 4u);
    // Counts a record did not hold stay unknown.
    root.files = noCount;
    Tree::detach(a);
    EXPECT_EQ(root.files, noCount);
}

TEST(CountsOfATree, SumsSaturateAndTimesOutsideTheirRangeHoldAtTheEnds) {
    struct Case {
        std::uint32_t a;
        std::uint64_t b;
        std::uint32_t sum;
    };
    // A sum stops at noCount - 1, so that a huge but known count never reads as unknown: noCount -
    // 2 plus 5 gives noCount - 1. If either side is noCount already, the result stays noCount.
    for (const Case& c :
         {Case{1, 2, 3}, Case{noCount - 2, 5, noCount - 1}, Case{3, std::uint64_t{1} << 40, noCount - 1},
          Case{noCount, 1, noCount}, Case{1, noCount, noCount}})
        EXPECT_EQ(addFiles(c.a, c.b), c.sum) << c.a << " + " << c.b;
    // Times at or before the epoch become 1 and those too large for 32 bits become the largest
    // value, so nothing wraps round.
    EXPECT_EQ(stampOf(-5), 1u);
    EXPECT_EQ(stampOf(0), 1u);
    EXPECT_EQ(stampOf(1'700'000'000), 1'700'000'000u);
    EXPECT_EQ(stampOf(std::int64_t{1} << 40), UINT32_MAX);
}

} // namespace
