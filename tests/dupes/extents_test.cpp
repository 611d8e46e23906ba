/*
 * Checks when two files count as lying on the same blocks, and what that does to the space a group
 * frees. The first test feeds hand-made extent lists to the comparison, so it needs no support
 * from the file system. The other two use real files, and skip where extents cannot be read or
 * reflinks cannot be made. They sync before looking, because a file system may put off choosing
 * blocks until data is written out.
 */
#include "copies.h"
#include "dupes/extents.h"
#include "scan/scanner.h"
#include "support/fixture.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace tokiro {
namespace {

using Dupes::Extent;

// The values are offset in the file, position on the device, length, shared, and placed. Piece b
// starts where a ends in both the file and the device, so together they equal `whole`: 4096 + 8192
// = 12288.
TEST(SameBlocks, OnlyWhenEveryPieceIsSharedAndInTheSamePlace) {
    const Extent a{0, 1 << 20, 4096, true, true};
    const Extent b{4096, (1 << 20) + 4096, 8192, true, true};
    const Extent whole{0, 1 << 20, 12288, true, true};
    struct Case {
        const char* what;
        std::vector<Extent> left, right;
        bool same;
    };
    // Identical lists are not enough: unplaced pieces and two empty lists both count as different.
    // In the gap case the device positions run on without a break, but file bytes 4096 to 8191 are
    // missing.
    const Case cases[] = {
        {"the same pieces", {a, b}, {a, b}, true},
        {"split differently", {a, b}, {whole}, true},
        {"elsewhere on the device", {a, b}, {a, {4096, 5 << 20, 8192, true, true}}, false},
        {"one piece not shared", {a, b}, {a, {4096, (1 << 20) + 4096, 8192, false, true}}, false},
        {"not yet placed", {{0, 0, 12288, true, false}}, {{0, 0, 12288, true, false}}, false},
        {"shorter", {a, b}, {a}, false},
        {"a gap in the file", {a, {8192, (1 << 20) + 4096, 8192, true, true}}, {whole}, false},
        {"nothing known", {}, {}, false},
    };
    for (const auto& c : cases) {
        // Each pair is compared both ways round, since the answer must not depend on the order.
        EXPECT_EQ(Dupes::sameBlocks(c.left, c.right), c.same) << c.what;
        EXPECT_EQ(Dupes::sameBlocks(c.right, c.left), c.same) << c.what;
    }
}

TEST(SameBlocks, APlainCopyHasBlocksOfItsOwn) {
    test::TempDir dir;
    test::writeContent(dir / "a", 2'000'000, 1);
    test::writeContent(dir / "b", 2'000'000, 1);
    ::sync();
    const int fa = ::open((dir / "a").c_str(), O_RDONLY);
    const int fb = ::open((dir / "b").c_str(), O_RDONLY);
    const auto ea = Dupes::extentsOf(fa);
    const auto eb = Dupes::extentsOf(fb);
    ::close(fa);
    ::close(fb);
    if (!ea || !eb) GTEST_SKIP() << "this file system does not tell where a file's blocks lie";
    ASSERT_FALSE(ea->empty());
    std::uint64_t covered = 0;
    for (const auto& e : *ea)
        covered += e.length;
    // Extents cover whole blocks, so the sum can exceed the length: with 4096-byte blocks, 489 of
    // them make 2,002,944 bytes.
    EXPECT_GE(covered, 2'000'000u);
    EXPECT_FALSE(Dupes::sameBlocks(*ea, *eb));
}

// A reflink copy is listed with its original, marked, and frees nothing; a plain copy beside
// them still frees its length.
TEST(SameBlocks, AReflinkCopyFreesNothing) {
    test::TempDir dir;
    test::writeContent(dir / "orig", 2'000'000, 2);
    test::writeContent(dir / "plain", 2'000'000, 2);
    int status = 0;
    const std::string why = test::run("cp --reflink=always " + test::shellQuoted(dir / "orig") + " " +
                                          test::shellQuoted(dir / "clone") + " 2>&1",
                                      &status);
    if (status != 0) GTEST_SKIP() << "no reflink copy on this file system: " << why;
    ::sync();
    const auto r = Dupes::findIn(dir.path(), CancelFlag{});
    ASSERT_TRUE(r);
    ASSERT_EQ(r->groups.size(), 1u);
    const auto& g = r->groups.front();
    ASSERT_EQ(g.files.size(), 3u); // clone, orig, plain
    // Files come by path, so the clone is first and the original is the one marked as sharing with
    // index 0; -1 means no such partner.
    EXPECT_EQ(g.files[0].sharesBlocksWith, -1);
    EXPECT_EQ(g.files[1].sharesBlocksWith, 0);
    EXPECT_EQ(g.files[2].sharesBlocksWith, -1);
    // Three files occupy two separate sets of blocks; keeping one leaves 2,000,000 bytes to free.
    EXPECT_EQ(g.frees, 2'000'000);
}

} // namespace
} // namespace tokiro
