/*
 * Builds small real folder trees in temporary directories, walks them with the serial and parallel
 * scans, and compares the resulting node tree with sizes read back from the file system. Large
 * files are expected as nodes and small ones as per-category loose bytes in their folder, so a
 * folder's size is its own allocation plus both. Tests that depend on permission bits run the scan
 * through a helper without privileges and compare one formatted string. Two tests need no disk:
 * one feeds a result's list of unreadable places directly, the other builds a very deep node chain
 * by hand. Each test sets up its own data, so their order does not matter.
 */
#include "chain.h"
#include "scan/scanner.h"
#include "store/format.h"
#include "support/fixture.h"
#include "tree/summary.h"
#include "tree/tree.h"
#include "words/failure.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

using namespace tokiro;
using tokiro::test::allocated;
using tokiro::test::TempDir;

namespace {

// The flag is local and never cancelled, so an empty result here comes from the path itself and
// not from a cancellation.
std::optional<ScanResult> scanPath(const std::string& path) {
    CancelFlag flag;
    return Scanner::scan(path, flag);
}

// Looks at direct children only and compares names byte for byte. The pointer leads into the
// scanned tree, so the ScanResult must outlive it; null means no such node, which is also the
// answer for a file that was counted as loose.
const Node* child(const Node& n, const std::string& name) {
    for (const auto& c : n.children)
        if (c->name == name) return c;
    return nullptr;
}

// Every folder holds its own allocation plus its loose bytes plus its children.
void expectSizesAddUp(const Node& n, std::int64_t own) {
    // Only one level is checked: the children's sizes are taken as they stand, so an error further
    // down goes unnoticed unless that folder is passed in too. The caller supplies the folder's
    // own allocation because the node does not hold it apart from the total.
    std::int64_t sum = n.looseTotal();
    for (const auto& c : n.children)
        sum += c->size;
    EXPECT_EQ(n.size, own + sum) << n.path();
}

} // namespace

TEST(Scanner, SmallFilesGoToLooseLargeOnesBecomeNodes) {
    TempDir dir;
    const std::string root = dir / "plain";
    test::makeDir(root);
    // One file well above the small-file limit and four below it, so that neither outcome depends
    // on how the file system rounds allocations.
    test::writeFile(root + "/big.bin", 2'097'152);
    for (const char* name : {"a.txt", "b.txt", "c.TXT"})
        test::writeFile(root + "/" + name, 4096);
    test::writeFile(root + "/small.bin", 500'000);

    auto result = scanPath(root);
    ASSERT_TRUE(result);
    const Node& r = *result->root;
    // The root node carries the whole path as its name, while nodes below it carry a single
    // component. That is what lets path() rebuild a full path by joining names from the root down.
    EXPECT_EQ(r.name, root);
    EXPECT_EQ(r.path(), root);
    EXPECT_FALSE(r.category.has_value());
    ASSERT_EQ(r.children.size(), 1u);
    const Node& big = *r.children[0];
    EXPECT_EQ(big.name, "big.bin");
    EXPECT_FALSE(big.isDirectory);
    EXPECT_EQ(big.size, allocated(root + "/big.bin"));
    EXPECT_EQ(big.category, Category::other);
    EXPECT_EQ(big.path(), root + "/big.bin");
    EXPECT_EQ(big.parent, &r);
    // c.TXT is part of the sum, so the extension has to be matched without regard to case;
    // otherwise its bytes would land in another category and the documents total would fall short.
    const std::int64_t txt =
        allocated(root + "/a.txt") + allocated(root + "/b.txt") + allocated(root + "/c.TXT");
    EXPECT_EQ(r.loose.get(Category::documents), txt);
    EXPECT_EQ(r.loose.get(Category::other), allocated(root + "/small.bin"));
    // All four parts must appear exactly once: the folder itself, the one node, the three text
    // files and small.bin. A file counted both as a node and as loose would show up here.
    EXPECT_EQ(r.size, allocated(root) + big.size + txt + allocated(root + "/small.bin"));
    EXPECT_EQ(result->unreadable, 0);
}

TEST(Scanner, ThresholdFollowsTheAllocatedSize) {
    // The byte counts lie closely on both sides of 1,000,000. A file's length alone does not tell
    // its side: with 4,096-byte blocks 999,000 bytes take 999,424, but 999,936 bytes take
    // 1,003,520.
    TempDir dir;
    // Allocation granularity differs between file systems: the expectation comes from stat.
    for (std::int64_t bytes : {999'000, 999'936, 1'000'448, 1'001'000})
        test::writeFile(dir / std::to_string(bytes), bytes);
    auto result = scanPath(dir.path());
    ASSERT_TRUE(result);
    std::int64_t loose = 0;
    for (std::int64_t bytes : {999'000, 999'936, 1'000'448, 1'001'000}) {
        const std::string name = std::to_string(bytes);
        const std::int64_t a = allocated(dir / name);
        // The comparison is strict: a file whose allocation equals the limit still counts as
        // loose. Each file must be found in exactly one place, so the loose branch also checks
        // that no node exists.
        if (a > Scanner::smallFile) {
            const Node* n = child(*result->root, name);
            ASSERT_NE(n, nullptr) << name;
            EXPECT_EQ(n->size, a);
        } else {
            EXPECT_EQ(child(*result->root, name), nullptr) << name;
            loose += a;
        }
    }
    // The names have no extension, so every loose byte belongs to the category other and one total
    // covers all the files below the limit.
    EXPECT_EQ(result->root->loose.get(Category::other), loose);
}

TEST(Scanner, HardLinksCountOnceAndSymlinksAsThemselves) {
    TempDir dir;
    for (const char* d : {"a", "b", "c"})
        test::makeDir(dir / d);
    test::writeFile(dir / "a/movie.mp4", 5'000'000);
    test::makeHardLink(dir / "a/movie.mp4", dir / "b/again.mp4");
    test::makeSymlink(dir / "a/movie.mp4", dir / "c/link.mov");

    auto result = scanPath(dir.path());
    ASSERT_TRUE(result);
    const Node* a = child(*result->root, "a");
    const Node* b = child(*result->root, "b");
    const Node* c = child(*result->root, "c");
    ASSERT_TRUE(a && b && c);
    // Whichever link the walk meets first keeps the bytes; the other is neither node nor loose.
    EXPECT_EQ(a->children.size() + b->children.size(), 1u);
    EXPECT_TRUE(a->loose.empty() && b->loose.empty());
    // Either folder may hold the surviving node, since the order of the walk is not fixed. Both
    // names end in .mp4, so the expected category is the same whichever link won.
    const Node* kept = a->children.empty() ? b->children.at(0) : a->children.at(0);
    EXPECT_EQ(kept->size, allocated(dir / "a/movie.mp4"));
    EXPECT_EQ(kept->category, Category::videos);
    // Only the link's own allocation, classified by the link's name.
    EXPECT_TRUE(c->children.empty());
    ASSERT_EQ(c->loose.entries().size(), 1u);
    EXPECT_EQ(c->loose.entries()[0].first, Category::videos);
    EXPECT_EQ(c->loose.get(Category::videos), allocated(dir / "c/link.mov"));
    expectSizesAddUp(*c, allocated(dir / "c"));
    // This sum alone would not reveal bytes counted twice, because it adds up whatever sizes the
    // children report. The check above that a and b hold one node between them is what covers
    // that.
    expectSizesAddUp(*result->root, allocated(dir.path()));
}

TEST(Scanner, FilesInAnAppBundleTakeItsCategory) {
    TempDir dir;
    test::makeDir(dir / "Tool.app");
    test::makeDir(dir / "Tool.app/Contents");
    test::writeFile(dir / "Tool.app/Contents/intro.mov", 1'500'000);
    test::writeFile(dir / "clip.mov", 1'500'000);
    auto result = scanPath(dir.path());
    ASSERT_TRUE(result);
    const Node* app = child(*result->root, "Tool.app");
    ASSERT_TRUE(app);
    EXPECT_EQ(app->category, Category::apps);
    ASSERT_EQ(app->children.size(), 1u);
    EXPECT_EQ(app->children[0]->category, Category::apps);
    // The category passes down through every level: Contents is an ordinary folder name and
    // intro.mov has a video extension, yet both take apps from the bundle above them.
    EXPECT_EQ(app->children[0]->children.at(0)->category, Category::apps);
    // The counterpart outside the bundle: the same extension and length give videos, so the result
    // above comes from the place of the file and not from its name.
    EXPECT_EQ(child(*result->root, "clip.mov")->category, Category::videos);
}

TEST(Scanner, UnreadableFolderIsCountedAndTheWalkGoesOn) {
    TempDir dir;
    test::makeDir(dir / "before");
    test::makeDir(dir / "locked");
    test::writeFile(dir / "locked/secret.bin", 2'000'000);
    test::makeDir(dir / "locked/inner");
    test::makeDir(dir / "later");
    test::writeFile(dir / "later/big.bin", 2'000'000);
    ::chmod((dir / "locked").c_str(), 0);

    // Measured after inner and secret.bin were created, because adding entries can change a
    // folder's allocation. The folder's mode of 0 does not hinder this, as reading its metadata
    // needs access to the parent only.
    const std::int64_t lockedOwn = allocated(dir / "locked");
    std::ostringstream expected;
    // The fields are the unreadable count, the children of locked, the size of locked, the
    // children of later and the root's size. The bytes of secret.bin are left out of the total,
    // since the walk cannot reach them, but the allocation of locked itself still counts.
    expected << 1 << ' ' << 0 << ' ' << lockedOwn << ' ' << 1 << ' '
             << allocated(dir.path()) + allocated(dir / "before") + lockedOwn + allocated(dir / "later") +
                    allocated(dir / "later/big.bin");
    // Both walks, and a root spelled with extra slashes, which the walk keeps in its paths.
    for (const std::string& root : {dir.path(), dir.path() + "//"}) {
        for (bool serial : {true, false}) {
            // As root the permission bits would not stop the walk: scan without privileges.
            std::string out = test::runUnprivileged([&] {
                CancelFlag flag;
                auto result = serial ? Scanner::scanSerial(root, flag) : Scanner::scan(root, flag);
                if (!result) return std::string("none");
                const Node* locked = child(*result->root, "locked");
                const Node* later = child(*result->root, "later");
                std::ostringstream s;
                // The values 99 and -1 stand for a missing node, so a lost folder shows as a
                // mismatch in the compared string instead of a null dereference.
                s << result->unreadable << ' ' << (locked ? locked->children.size() : 99) << ' '
                  << (locked ? locked->size : -1) << ' ' << (later ? later->children.size() : 99) << ' '
                  << result->root->size;
                return s.str();
            });
            EXPECT_EQ(out, expected.str()) << root << (serial ? " serial" : " parallel");
        }
    }
    ::chmod((dir / "locked").c_str(), 0755);
}

TEST(Scanner, CountsEntriesFoldersAndTheUnreadablePlaces) {
    TempDir dir;
    const std::string root = dir / "counted";
    test::makeDir(root);
    test::writeFile(root + "/a.txt", 10);
    test::writeFile(root + "/b.bin", 2'000'000);
    test::makeDir(root + "/sub");
    test::writeFile(root + "/sub/c.txt", 10);
    test::makeSymlink("../a.txt", root + "/sub/link");
    // The symlink and the second hard link both raise the entry count. Counting entries is thus
    // separate from counting bytes, where the hard link adds nothing.
    test::makeHardLink(root + "/b.bin", root + "/sub/hard"); // an entry, though its bytes count once
    test::makeDir(root + "/locked");
    test::writeFile(root + "/locked/x.txt", 10);
    ::chmod((root + "/locked").c_str(), 0);

    // The root, a.txt, b.bin, sub, c.txt, link, hard and locked; of them three folders.
    const std::string expected = "8 3 1 " + root + "/locked " + std::to_string(EACCES) + " 0";
    for (bool serial : {true, false}) {
        std::string out = test::runUnprivileged([&] {
            CancelFlag flag;
            auto result = serial ? Scanner::scanSerial(root, flag) : Scanner::scan(root, flag);
            // These three fields are optional, and a fresh scan has to fill them all. A missing
            // one yields "none", which cannot equal the expected text.
            if (!result || !result->entries || !result->folders || !result->seconds)
                return std::string("none");
            std::ostringstream s;
            s << *result->entries << ' ' << *result->folders << ' ' << result->unreadable;
            // With one unreadable folder this adds a single path and errno pair. A surplus place
            // would lengthen the string and fail the comparison, so the length of the list is
            // checked as well.
            for (const auto& p : result->places)
                s << ' ' << p.path << ' ' << p.error;
            s << ' ' << result->placesCut;
            return *result->seconds >= 0 ? s.str() : "negative time";
        });
        EXPECT_EQ(out, expected) << (serial ? "serial" : "parallel");
    }
    ::chmod((root + "/locked").c_str(), 0755);
}

TEST(ScanResult, KeepsTheFirstPlacesByPathWhateverTheirOrder) {
    // Keeping a place and settling the list are two steps: keepPlace may trim while places arrive
    // in any order, and settlePlaces must run before the list or placesCut is read.
    const std::size_t limit = ScanResult::placeLimit;
    struct Case {
        const char* name;
        std::size_t places;
        std::int64_t unreadable;
        std::size_t kept;
        bool cut;
    };
    // The list counts as cut in exactly those rows where unreadable exceeds the number kept. The
    // last row shows that this holds without any overflow: 4 unreadable places and an empty list
    // still mean that something is absent.
    const Case cases[] = {
        {"fewer than the limit", 3, 3, 3, false},
        {"exactly the limit", limit, limit, limit, false},
        {"past the limit", 5 * limit + 7, 5 * limit + 7, limit, true},
        {"a count without a list (an older record)", 0, 4, 0, true},
    };
    for (const auto& c : cases) {
        ScanResult r;
        r.unreadable = c.unreadable;
        // Backwards: the smallest paths come last and must survive the trims on the way.
        for (std::size_t i = c.places; i-- > 0;) {
            // The zero padding makes the order of the strings equal to the order of the numbers:
            // /p/000002 sorts before /p/000010, whereas /p/2 would sort after /p/10.
            char name[32];
            std::snprintf(name, sizeof name, "/p/%06zu", i);
            ScanResult::keepPlace(r.places, {name, EACCES});
        }
        r.settlePlaces();
        EXPECT_EQ(r.places.size(), c.kept) << c.name;
        EXPECT_EQ(r.placesCut, c.cut) << c.name;
        // The entry at index i must be the path made from i, which proves both that the list is
        // sorted and that the smallest paths were the ones retained.
        for (std::size_t i = 0; i < r.places.size(); ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "/p/%06zu", i);
            ASSERT_EQ(r.places[i].path, name) << c.name;
        }
    }
}

TEST(Node, DeepChainsAreSummedAndFreedWithoutRecursion) {
    // Far deeper than a call stack takes with one frame per level: both would crash.
    constexpr int depth = 300'000;
    auto root = std::make_unique<Node>("/deep", true, std::nullopt, nullptr);
    Node* tip = root.get();
    // addChild returns the new node, so each round hangs one folder below the last and tip ends at
    // the deepest one.
    for (int i = 0; i < depth; ++i)
        tip = tip->addChild("d", true, std::nullopt);
    // Goes from the tip upwards because each size needs the finished size of its child. The tip
    // gets 1, its parent 2, and the root 300,001.
    for (Node* n = tip; n; n = n->parent)
        n->size = (n->children.empty() ? 0 : n->children[0]->size) + 1;
    Summary summary(*root);
    // Each folder is exactly 1 larger than its only child, so it contributes 1 byte of its own.
    // Together the 300,001 folders give depth + 1, all under other as no node has a category.
    EXPECT_EQ(summary.totals.at(Category::other), depth + 1);
    // Frees the whole chain at a definite point inside the test, after the summary has been
    // checked.
    root.reset();
}

TEST(Scanner, PathsThatAreNotFoldersGiveNothing) {
    TempDir dir;
    test::writeFile(dir / "file.txt", 10);
    test::makeDir(dir / "real");
    test::makeSymlink(dir / "real", dir / "link");
    EXPECT_FALSE(scanPath(dir / "missing"));
    EXPECT_FALSE(scanPath(dir / "file.txt"));
    EXPECT_FALSE(scanPath(dir / "link")); // the link itself, not its target
    EXPECT_FALSE(scanPath(""));
}

TEST(Scanner, EmptyFolderIsItsOwnAllocation) {
    TempDir dir;
    auto result = scanPath(dir.path());
    ASSERT_TRUE(result);
    // Compared with the file system's own figure and not with a constant, because the allocation
    // of an empty folder differs between file systems.
    EXPECT_EQ(result->root->size, allocated(dir.path()));
    EXPECT_TRUE(result->root->children.empty());
    EXPECT_TRUE(result->root->loose.empty());
}

TEST(Scanner, OddNamesAreKeptAsTheirBytes) {
    TempDir dir;
    // One name is not valid UTF-8 and one contains a line break. Names must therefore pass through
    // as raw bytes, with no conversion or check on the way, or the lookup by name below would
    // fail.
    const std::string names[] = {"with space", "写真 フォルダ", std::string("bad\xff\xfe name"), "new\nline"};
    for (const auto& n : names) {
        test::makeDir(dir / n);
        test::writeFile(dir / n + "/f.bin", 1'200'000);
    }
    auto result = scanPath(dir.path());
    ASSERT_TRUE(result);
    for (const auto& n : names) {
        const Node* folder = child(*result->root, n);
        ASSERT_NE(folder, nullptr) << n;
        ASSERT_EQ(folder->children.size(), 1u);
        EXPECT_EQ(folder->children[0]->path(), dir.path() + "/" + n + "/f.bin");
    }
}

TEST(Scanner, PathsBeyondPathMaxDoNotBreakTheWalk) {
    TempDir dir;
    const std::string component(200, 'd');
    int fd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    // All descriptors stay open, fds[i] being the folder i levels down. Creation goes through the
    // parent's descriptor because the full path grows too long for a system call, and the removal
    // at the end needs the same parents again.
    std::vector<int> fds{fd};
    for (int i = 0; i < 30; ++i) { // about 6,000 bytes of path
        ASSERT_EQ(::mkdirat(fds.back(), component.c_str(), 0755), 0);
        int next = ::openat(fds.back(), component.c_str(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE(next, 0);
        fds.push_back(next);
    }
    auto result = scanPath(dir.path());
    ASSERT_TRUE(result);
    // Only a lower bound is asked for: the test requires that the walk ends with a result, and
    // leaves open how much of the chain it covered.
    EXPECT_GE(result->root->size, allocated(dir.path()));
    // Remove the chain from the bottom up through the descriptors.
    for (std::size_t i = fds.size() - 1; i > 0; --i) {
        ::close(fds[i]);
        ::unlinkat(fds[i - 1], component.c_str(), AT_REMOVEDIR);
    }
    ::close(fds[0]);
}

TEST(Scanner, ProgressReportsTheFirstFolderWithTheTotalsSoFar) {
    TempDir dir;
    test::makeDir(dir / "sub");
    std::vector<std::tuple<std::int64_t, std::int64_t, std::string>> calls;
    CancelFlag flag;
    // Copies the path into the list, since the reference is only known to be good during the call.
    auto result = Scanner::scan(dir.path(), flag, [&](std::int64_t e, std::int64_t b, const std::string& p) {
        calls.emplace_back(e, b, p);
    });
    ASSERT_TRUE(result);
    ASSERT_FALSE(calls.empty());
    // At the first call the root is already counted as one entry, but no bytes have been added
    // yet, not even the root's own allocation.
    EXPECT_EQ(calls[0], std::make_tuple(std::int64_t{1}, std::int64_t{0}, dir.path()));
    // A fast walk of two folders reports once: the next folder comes within 0.2 s.
    EXPECT_EQ(calls.size(), 1u);
}

TEST(Scanner, CancellationGivesNothing) {
    TempDir dir;
    test::makeDir(dir / "a");
    test::writeFile(dir / "a/f", 100);

    CancelFlag before;
    before.cancel();
    // The flag is set before the scan starts, so no partial tree may come back even though the
    // folder is perfectly readable.
    EXPECT_FALSE(Scanner::scan(dir.path(), before));

    // A cancel while the walk is under way, during the root's own progress call.
    CancelFlag during;
    EXPECT_FALSE(Scanner::scan(dir.path(), during, [&](auto, auto, const auto&) { during.cancel(); }));

    // An empty folder has no entry after its progress call: only the final check can see the cancel.
    TempDir empty;
    CancelFlag last;
    EXPECT_FALSE(Scanner::scan(empty.path(), last, [&](auto, auto, const auto&) { last.cancel(); }));
}

// Every walk keeps the folder Tree::maxDepth below its root as a node of its own allocation,
// does not enter it and lists it among the unreadable places; the scan itself succeeds.
TEST(Scanner, AFolderAtTheDepthLimitIsKeptButNotEntered) {
    TempDir dir;
    const std::string root = dir / "chain";
    // Eight levels more than the limit, so there really are folders below the cut that a walk
    // could enter by mistake.
    test::makeChain(root, Tree::maxDepth + 8);
    const std::string cut = test::chainPath(root, Tree::maxDepth);
    // The root and every folder above the cut hold f.txt and the next folder.
    std::int64_t bytes = allocated(cut);
    // The loop stops one short of the cut, which was already added as the starting value. Its
    // allocation counts, but its f.txt does not, because the walk never lists its contents.
    for (int level = 0; level < Tree::maxDepth; ++level) {
        const std::string at = test::chainPath(root, level);
        bytes += allocated(at) + allocated(at + "/f.txt");
    }
    // Two of the walks below start from this one descriptor in turn, so a walk must neither close
    // it nor leave it unusable for the next.
    const int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct Walk {
        const char* name;
        // The scan functions take different arguments, so each is wrapped to need only the flag.
        // The lambdas refer to root and fd, which must stay alive and open until the loop is done.
        std::function<std::optional<ScanResult>(const CancelFlag&)> run;
    };
    const Walk walks[] = {
        {"serial", [&](const CancelFlag& f) { return Scanner::scanSerial(root, f); }},
        {"parallel", [&](const CancelFlag& f) { return Scanner::scanParallel(root, f, {}, 4); }},
        {"serial from a descriptor", [&](const CancelFlag& f) { return Scanner::scanSerialAt(fd, root, f); }},
        {"parallel from a descriptor",
         [&](const CancelFlag& f) { return Scanner::scanParallelAt(fd, root, f, {}, 4); }},
        {"the default", [&](const CancelFlag& f) { return Scanner::scan(root, f); }},
    };
    for (const auto& walk : walks) {
        SCOPED_TRACE(walk.name);
        CancelFlag flag;
        auto result = walk.run(flag);
        ASSERT_TRUE(result);
        EXPECT_EQ(test::treeDepth(*result->root), Tree::maxDepth);
        EXPECT_EQ(result->unreadable, 1);
        ASSERT_EQ(result->places.size(), 1u);
        EXPECT_EQ(result->places[0], (UnreadablePlace{cut, tooDeepError}));
        // The root is 1, and each of the maxDepth folders above the cut adds two entries, its
        // f.txt and the next folder. With a limit of 3 that would be 7 entries and 4 folders; the
        // folder at the cut is included in both.
        EXPECT_EQ(result->entries, 1 + 2 * Tree::maxDepth);
        EXPECT_EQ(result->folders, 1 + Tree::maxDepth);
        const Node* last = test::chainNode(result->root.get(), Tree::maxDepth);
        ASSERT_NE(last, nullptr);
        EXPECT_TRUE(last->children.empty());
        EXPECT_TRUE(last->loose.empty());
        EXPECT_EQ(last->size, allocated(cut));
        EXPECT_EQ(result->root->size, bytes);
        // A record keeps the reason with the place.
        auto read = Records::readSnapshot(Records::encodeSnapshot(*result));
        // The snapshot is encoded and read back in memory. The reason must survive that trip as
        // the same number, since the text shown for it is looked up from the number.
        ASSERT_TRUE(read);
        ASSERT_EQ(read->places.size(), 1u);
        EXPECT_EQ(read->places[0].error, tooDeepError);
    }
    EXPECT_EQ(readFailureText(tooDeepError), "深すぎるので開かなかった");

    // A walk of a folder that lies deep in a larger tree stops at the same depth of that tree.
    for (bool serial : {true, false}) {
        SCOPED_TRACE(serial ? "serial" : "parallel");
        CancelFlag flag;
        // The walk starts 12 levels above the limit and is told so through its depth argument.
        // Without that it would count from zero and run to the end of the chain, which lies only
        // 20 levels down.
        constexpr int depth = Tree::maxDepth - 12;
        const std::string deep = test::chainPath(root, depth);
        const int at = ::open(deep.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(at, 0);
        auto result = serial ? Scanner::scanSerialAt(at, deep, flag, {}, std::nullopt, depth)
                             : Scanner::scanParallelAt(at, deep, flag, {}, 2, {}, std::nullopt, depth);
        ASSERT_TRUE(result);
        // The depth of the resulting tree is relative to its own root, hence 12, while the place
        // that was cut off is the same absolute path as in the walks from the top.
        EXPECT_EQ(test::treeDepth(*result->root), 12);
        ASSERT_EQ(result->places.size(), 1u);
        EXPECT_EQ(result->places[0], (UnreadablePlace{cut, tooDeepError}));
        // Not below the limit, or no depth at all: no walk.
        for (int wrong : {Tree::maxDepth, -1})
            EXPECT_FALSE(serial ? Scanner::scanSerialAt(at, deep, flag, {}, std::nullopt, wrong)
                                : Scanner::scanParallelAt(at, deep, flag, {}, 2, {}, std::nullopt, wrong));
        ::close(at);
    }
    ::close(fd);
}

// A walk from a descriptor opens nothing by a path: what the path names meanwhile is not walked.
TEST(Scanner, AWalkFromADescriptorWalksThatFolderWhateverItsPathNamesNow) {
    TempDir dir;
    test::makeDir(dir / "shown");
    test::writeFile(dir / "shown/mine.bin", 2'000'000);
    test::makeDir(dir / "other");
    test::writeFile(dir / "other/theirs.bin", 3'000'000);
    // Opened before the rename, so the descriptor keeps referring to this folder even after its
    // name has changed.
    const int fd = ::open((dir / "shown").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // The path now leads elsewhere, through a link.
    ASSERT_EQ(::rename((dir / "shown").c_str(), (dir / "moved").c_str()), 0);
    // A walk that went by the path would now either refuse the link or find theirs.bin. Only one
    // that stays with the descriptor can find mine.bin.
    test::makeSymlink(dir / "other", dir / "shown");
    for (bool serial : {true, false}) {
        CancelFlag flag;
        auto result = serial ? Scanner::scanSerialAt(fd, dir / "shown", flag)
                             : Scanner::scanParallelAt(fd, dir / "shown", flag, {}, 2);
        ASSERT_TRUE(result) << serial;
        // The given path still serves as the label: names and paths in the result are built from
        // it, although the folder is now called moved.
        EXPECT_EQ(result->root->name, dir / "shown");
        ASSERT_EQ(result->root->children.size(), 1u) << serial;
        EXPECT_EQ(result->root->children[0]->name, "mine.bin") << serial;
        EXPECT_EQ(result->root->children[0]->path(), dir / "shown/mine.bin");
    }
    // The caller's descriptor is still its own, open; a file is no folder to start from.
    EXPECT_EQ(::fcntl(fd, F_GETFD), FD_CLOEXEC);
    ::close(fd);
    // A valid descriptor of the wrong kind. Together with -1 below it covers both ways a start can
    // fail, and each must give an empty result from the serial and the parallel walk alike.
    const int file = ::open((dir / "other/theirs.bin").c_str(), O_RDONLY | O_CLOEXEC);
    CancelFlag flag;
    EXPECT_FALSE(Scanner::scanSerialAt(file, dir / "other/theirs.bin", flag));
    EXPECT_FALSE(Scanner::scanParallelAt(file, dir / "other/theirs.bin", flag));
    EXPECT_FALSE(Scanner::scanSerialAt(-1, dir.path(), flag));
    EXPECT_FALSE(Scanner::scanParallelAt(-1, dir.path(), flag));
    ::close(file);
}
