/*
 * Checks that walking one folder again and grafting it into a tree already held matches a new scan
 * of the whole place. The main test builds random trees, changes the disk below one folder, runs
 * request, walk and graft in that order, and compares both results as text. The other tests cover
 * unreadable places, shared hard links, a folder that has vanished and a folder on another device.
 */
#include "scan/rescan.h"
#include "scan/scanner.h"
#include "scan/summary.h"
#include "support/fixture.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace tokiro;
using tokiro::test::TempDir;

namespace {

// The tree as text, children by name, so two walks compare whatever order they listed in.
void describe(const Node& n, std::ostringstream& out, int depth = 0) {
    // The indent records the depth, so the same names nested differently give different text. A
    // node without a category prints -1.
    out << std::string(static_cast<std::size_t>(depth), ' ') << n.name << (n.isDirectory ? "/ " : " ")
        << n.size << " c" << (n.category ? id(*n.category) : -1);
    for (const auto& [c, bytes] : n.loose.entries())
        out << " l" << id(c) << '=' << bytes;
    out << '\n';
    std::vector<const Node*> kids;
    for (const auto& c : n.children)
        kids.push_back(c);
    std::sort(kids.begin(), kids.end(), [](const Node* a, const Node* b) { return a->name < b->name; });
    for (const Node* c : kids)
        describe(*c, out, depth + 1);
}

std::string describe(const ScanResult& r) {
    std::ostringstream out;
    describe(*r.root, out);
    // The summary is worked out anew from the tree, so a wrong category or size left behind by a
    // graft shows up in its totals and items as well.
    const Summary s(*r.root);
    for (const auto& [c, bytes] : s.totals)
        out << "total " << id(c) << '=' << bytes << '\n';
    for (const auto& [c, items] : s.items) {
        // Items are sorted by path first, since their order may follow the order in which the walk
        // met them.
        std::vector<std::string> paths;
        for (const Node* n : items)
            paths.push_back(n->path() + " " + std::to_string(n->size));
        std::sort(paths.begin(), paths.end());
        for (const auto& p : paths)
            out << "item " << id(c) << ' ' << p << '\n';
    }
    out << "unreadable " << r.unreadable << " cut " << r.placesCut << '\n';
    for (const auto& p : r.places)
        out << "place " << p.path << ' ' << p.error << '\n';
    return out.str();
}

std::optional<ScanResult> scanPath(const std::string& path) {
    CancelFlag flag;
    return Scanner::scan(path, flag);
}

std::vector<Node*> foldersOf(Node& n) {
    // Parents come before their children, and the folder passed in is first. The pointers lead
    // into the tree itself, so they last only as long as its nodes do.
    std::vector<Node*> out{&n};
    for (auto& c : n.children)
        if (c->isDirectory)
            for (Node* f : foldersOf(*c))
                out.push_back(f);
    return out;
}

// Builds and changes random trees on disk. The choices all draw on one seeded generator, and the
// counter only goes up, so a file made later never takes the name of an earlier one.
class Maker {
public:
    explicit Maker(std::uint32_t seed)
        : rng_(seed) {}
    // Gives 0 to n - 1. n must be above zero, so callers check for an empty list before they pick
    // from it.
    int pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }

    void file(const std::string& folder) {
        static const char* exts[] = {".txt", ".jpg", ".mov", ".zip", ""};
        static const std::int64_t sizes[] = {0, 4096, 500'000, 1'500'000, 3'000'000};
        test::writeFile(folder + "/f" + std::to_string(counter_++) + exts[pick(5)], sizes[pick(5)]);
    }
    // Folders named so that categories pass down (an app bundle) or start afresh below them.
    std::string folder(const std::string& parent) {
        // The # becomes the counter, as in Tool7.app. Names without it stay exact, since a
        // category may hang on the whole name; only a second one in the same parent gets a number,
        // as in Caches12.
        static const char* names[] = {"d#", "Tool#.app", "node_modules", "Caches", "写真#", "Library"};
        std::string name = names[pick(6)];
        const std::string n = std::to_string(counter_++);
        if (const auto at = name.find('#'); at != std::string::npos)
            name.replace(at, 1, n);
        else if (std::filesystem::exists(parent + "/" + name))
            name += n;
        std::string path = parent + "/" + name;
        test::makeDir(path);
        return path;
    }
    // Up to three files and two subfolders per level. At depth 0 only files are made, which ends
    // the recursion.
    void fill(const std::string& root, int depth) {
        for (int i = pick(4); i > 0; --i)
            file(root);
        if (depth == 0) return;
        for (int i = pick(3); i > 0; --i)
            fill(folder(root), depth - 1);
    }
    // Adds and removes files and folders somewhere below `root`.
    void change(const std::string& root) {
        // The root goes in first, so there is always a folder to write to, and the removal below,
        // which needs a second entry, never takes the root itself.
        std::vector<std::filesystem::path> folders{root};
        std::vector<std::filesystem::path> files;
        // Listed in full before anything changes, because editing a directory while iterating over
        // it leaves open which entries are seen.
        for (const auto& e : std::filesystem::recursive_directory_iterator(root))
            (e.is_directory() ? folders : files).push_back(e.path());
        for (int i = pick(3); i > 0 && !files.empty(); --i) {
            const auto at = files.begin() + pick(static_cast<int>(files.size()));
            std::filesystem::remove(*at);
            files.erase(at);
        }
        // One to three new files, so every call writes something.
        for (int i = 1 + pick(3); i > 0; --i)
            file(folders[static_cast<std::size_t>(pick(static_cast<int>(folders.size())))].string());
        // Comes after the new files: removed earlier, this folder could still be picked above and
        // the write would have nowhere to go.
        if (folders.size() > 1 && pick(2)) std::filesystem::remove_all(folders.back());
        if (pick(2)) fill(folder(root), 1);
    }

private:
    std::mt19937 rng_;
    int counter_ = 0;
};

} // namespace

// Rescanning the folder that changed gives what a walk of the whole place gives: sizes,
// categories, loose bytes, the summary and the unreadable places.
TEST(Rescan, AFolderWalkedAgainEqualsAWalkOfTheWholePlace) {
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        TempDir dir;
        const std::string root = dir / "place";
        test::makeDir(root);
        Maker make(seed);
        make.fill(root, 3);
        auto shown = scanPath(root);
        ASSERT_TRUE(shown);

        auto folders = foldersOf(*shown->root);
        // Every other time one whose category comes from the folders above it, where a walk that
        // started afresh would classify it and its files differently.
        std::vector<Node*> inheriting;
        for (Node* f : folders)
            if (f->parent && f->parent->category) inheriting.push_back(f);
        // Odd seeds use the inheriting folders if there are any; even seeds choose among all
        // folders, the root included.
        if (seed % 2 && !inheriting.empty()) folders = inheriting;
        Node* folder = folders[static_cast<std::size_t>(make.pick(static_cast<int>(folders.size())))];
        // Only the disk changes here. The held tree still describes the old state, which is what
        // the graft has to bring up to date.
        make.change(folder->path());

        CancelFlag flag;
        auto fresh = Rescan::walk(Rescan::request(*folder), flag);
        ASSERT_TRUE(fresh);
        // Read before the graft, which updates this same node in place.
        const std::int64_t before = folder->size;
        auto former = Rescan::graft(*shown, *folder, std::move(*fresh));
        ASSERT_TRUE(former);
        // The graft hands back what the folder held before, still with its old size.
        EXPECT_EQ(former->size, before);
        // The new children came from a separate walk with a root of its own; they must now point
        // to the node that stays in the held tree.
        for (const auto& c : folder->children)
            ASSERT_EQ(c->parent, folder);

        auto whole = scanPath(root);
        ASSERT_TRUE(whole);
        ASSERT_EQ(describe(*shown), describe(*whole)) << folder->path();
        // The walk of a part cannot tell how many entries the whole place has, so the count
        // survives only when the folder walked again is the root.
        EXPECT_EQ(shown->entries.has_value(), folder == shown->root.get());
    }
}

TEST(Rescan, UnreadablePlacesBelowTheFolderAreTheNewWalks) {
    TempDir dir;
    const std::string root = dir / "place";
    test::makeDir(root, 0777);
    ::chmod(root.c_str(), 0777);
    // Made by the unprivileged side, which must own what it locks and unlocks.
    const std::string out = test::runUnprivileged([&] {
        for (const char* sub : {"/a", "/a/locked", "/a/open", "/b", "/b/locked"})
            ::mkdir((root + sub).c_str(), 0755);
        ::chmod((root + "/a/locked").c_str(), 0);
        ::chmod((root + "/b/locked").c_str(), 0);
        // Both locked folders are unreadable at first. Then a/locked is opened and a/open is
        // closed, so the number below a stays at one while the path behind it changes.
        auto shown = scanPath(root);
        if (!shown || shown->unreadable != 2) return std::string("first walk");
        ::chmod((root + "/a/locked").c_str(), 0755);
        ::chmod((root + "/a/open").c_str(), 0);
        Node* a = nullptr;
        for (auto& c : shown->root->children)
            if (c->name == "a") a = c;
        CancelFlag flag;
        auto fresh = Rescan::walk(Rescan::request(*a), flag);
        if (!fresh) return std::string("no rescan");
        Rescan::graft(*shown, *a, std::move(*fresh));
        // From 2, a/locked goes and a/open comes, which makes 2 again. b/locked lies outside the
        // folder and must be kept from the first walk.
        std::string s = std::to_string(shown->unreadable);
        for (const auto& p : shown->places)
            s += " " + p.path.substr(root.size());
        ::chmod((root + "/a/open").c_str(), 0755);
        ::chmod((root + "/b/locked").c_str(), 0755);
        return s;
    });
    EXPECT_EQ(out, "2 /a/open /b/locked");
}

// A file linked from inside and outside the folder was counted once, outside, by the whole
// walk; the folder walked alone counts it too, until the next walk of the whole place.
TEST(Rescan, AHardLinkSharedWithTheRestOfTheTreeCountsInBoth) {
    TempDir dir;
    const std::string root = dir / "place";
    test::makeDir(root);
    test::makeDir(root + "/a");
    test::makeDir(root + "/z");
    test::writeFile(root + "/a/one", 3'000'000);
    test::makeHardLink(root + "/a/one", root + "/z/two");
    auto shown = scanPath(root);
    ASSERT_TRUE(shown);
    // The folder where the whole walk did not count it (the one it met second).
    Node* z = nullptr;
    // The file is large enough to become a node, so the folder without children is the one where
    // the link was skipped. Which one that is depends on the order of the walk.
    for (auto& c : shown->root->children)
        if (c->children.empty()) z = c;
    ASSERT_TRUE(z);
    const std::int64_t rootBefore = shown->root->size;
    CancelFlag flag;
    auto fresh = Rescan::walk(Rescan::request(*z), flag);
    ASSERT_TRUE(fresh);
    Rescan::graft(*shown, *z, std::move(*fresh));
    ASSERT_EQ(z->children.size(), 1u);
    // The graft carries the growth of z up to the root, so the root now holds the bytes of the
    // shared file twice.
    EXPECT_EQ(shown->root->size, rootBefore + z->children[0]->size);
}

TEST(Rescan, AFolderThatIsGoneGivesNothing) {
    TempDir dir;
    const std::string root = dir / "place";
    test::makeDir(root);
    test::makeDir(root + "/a");
    auto shown = scanPath(root);
    ASSERT_TRUE(shown);
    // Taken while the folder still exists. The same request then serves for both cases: nothing at
    // the path, and a file at the path.
    const auto request = Rescan::request(*shown->root->children[0]);
    std::filesystem::remove(root + "/a");
    CancelFlag flag;
    EXPECT_FALSE(Rescan::walk(request, flag));
    test::writeFile(root + "/a", 10); // a file where the folder was
    EXPECT_FALSE(Rescan::walk(request, flag));
}

// As the whole walk stops at another device, so does the folder walked alone.
TEST(Rescan, AFolderOnAnotherDeviceThanThePlaceIsNotEntered) {
    TempDir dir;
    // The process id keeps test runs that go on at the same time out of each other's folder.
    const std::string other = "/dev/shm/tokiro-rescan-" + std::to_string(::getpid());
    struct stat a {};
    struct stat b {};
    if (::mkdir(other.c_str(), 0755) != 0 || ::stat(dir.path().c_str(), &a) != 0 ||
        ::stat(other.c_str(), &b) != 0 || a.st_dev == b.st_dev) {
        std::filesystem::remove_all(other);
        GTEST_SKIP() << "no second file system beside the temporary folder";
    }
    test::writeFile(other + "/big.bin", 3'000'000);
    CancelFlag flag;
    // The second value is the place whose device limits the walk. Measured against the temporary
    // folder, the other device is not entered; measured against itself, it is. The third value is
    // the category the folder starts with.
    auto alone = Rescan::walk(Rescan::Request{other, dir.path(), Category::apps}, flag);
    auto entered = Rescan::walk(Rescan::Request{other, other, Category::apps}, flag);
    std::filesystem::remove_all(other);
    ASSERT_TRUE(alone && entered);
    EXPECT_TRUE(alone->root->children.empty());
    // st_blocks counts units of 512 bytes, so this is the allocation of the folder alone, without
    // big.bin.
    EXPECT_EQ(alone->root->size, b.st_blocks * 512);
    EXPECT_EQ(alone->root->category, Category::apps);
    EXPECT_EQ(entered->root->children.size(), 1u);
}
