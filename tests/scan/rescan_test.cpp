#include "chain.h"
#include "scan/rescan.h"
#include "scan/scanner.h"
#include "support/fixture.h"
#include "tree/summary.h"
#include "tree/tree.h"
#include "words/failure.h"
#include "words/wording.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <functional>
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

// The folder walked again, or null when it was refused or not walked.
ScanResult* walked(Rescan::Outcome& outcome) {
    return std::get_if<ScanResult>(&outcome);
}
// "walked", "nothing" or the refusal's reason.
std::string kind(const Rescan::Outcome& outcome) {
    if (std::holds_alternative<ScanResult>(outcome)) return "walked";
    if (const auto* r = std::get_if<Rescan::Refusal>(&outcome)) return std::string(r->reason);
    return "nothing";
}
const std::string refused(Wording::rescanWayChanged);

Node* child(Node& n, std::string_view name) {
    for (auto& c : n.children)
        if (c->name == name) return c;
    return nullptr;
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
        if (seed % 2 && !inheriting.empty()) folders = inheriting;
        Node* folder = folders[static_cast<std::size_t>(make.pick(static_cast<int>(folders.size())))];
        make.change(folder->path());

        CancelFlag flag;
        auto fresh = Rescan::walk(Rescan::request(*folder), flag);
        ASSERT_TRUE(walked(fresh)) << kind(fresh);
        const std::int64_t before = folder->size;
        auto former = Rescan::graft(*shown, *folder, std::move(*walked(fresh)));
        ASSERT_TRUE(former);
        EXPECT_EQ(former->size, before);
        for (const auto& c : folder->children)
            ASSERT_EQ(c->parent, folder);

        auto whole = scanPath(root);
        ASSERT_TRUE(whole);
        ASSERT_EQ(describe(*shown), describe(*whole)) << folder->path();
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
        auto shown = scanPath(root);
        if (!shown || shown->unreadable != 2) return std::string("first walk");
        ::chmod((root + "/a/locked").c_str(), 0755);
        ::chmod((root + "/a/open").c_str(), 0);
        Node* a = nullptr;
        for (auto& c : shown->root->children)
            if (c->name == "a") a = c;
        CancelFlag flag;
        auto fresh = Rescan::walk(Rescan::request(*a), flag);
        if (!walked(fresh)) return "no rescan: " + kind(fresh);
        Rescan::graft(*shown, *a, std::move(*walked(fresh)));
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
    for (auto& c : shown->root->children)
        if (c->children.empty()) z = c;
    ASSERT_TRUE(z);
    const std::int64_t rootBefore = shown->root->size;
    CancelFlag flag;
    auto fresh = Rescan::walk(Rescan::request(*z), flag);
    ASSERT_TRUE(walked(fresh)) << kind(fresh);
    Rescan::graft(*shown, *z, std::move(*walked(fresh)));
    ASSERT_EQ(z->children.size(), 1u);
    EXPECT_EQ(shown->root->size, rootBefore + z->children[0]->size);
}

// The folder itself no longer a folder: nothing to walk, and the caller says it could not.
TEST(Rescan, AFolderThatIsGoneGivesNothing) {
    TempDir dir;
    const std::string root = dir / "place";
    test::makeDir(root);
    test::makeDir(root + "/a");
    test::makeDir(dir / "elsewhere");
    test::writeFile(dir / "elsewhere/big.bin", 3'000'000);
    auto shown = scanPath(root);
    ASSERT_TRUE(shown);
    const auto request = Rescan::request(*shown->root->children[0]);
    std::filesystem::remove(root + "/a");
    CancelFlag flag;
    EXPECT_EQ(kind(Rescan::walk(request, flag)), "nothing");
    test::writeFile(root + "/a", 10); // a file where the folder was
    EXPECT_EQ(kind(Rescan::walk(request, flag)), "nothing");
    std::filesystem::remove(root + "/a");
    test::makeSymlink(dir / "elsewhere", root + "/a"); // a link, never followed
    EXPECT_EQ(kind(Rescan::walk(request, flag)), "nothing");
}

// As the whole walk stops at another device, so does the folder walked alone; and a folder
// below one on another device is a way the whole walk never took.
TEST(Rescan, AFolderOnAnotherDeviceThanThePlaceIsNotEntered) {
    // /dev/shm, a file system of its own mounted in /dev.
    struct stat dev {};
    struct stat shm {};
    if (::lstat("/dev", &dev) != 0 || ::lstat("/dev/shm", &shm) != 0 || !S_ISDIR(shm.st_mode) ||
        dev.st_dev == shm.st_dev)
        GTEST_SKIP() << "no file system of its own at /dev/shm";
    const std::string name = "tokiro-rescan-" + std::to_string(::getpid());
    const std::string other = "/dev/shm/" + name;
    ASSERT_EQ(::mkdir(other.c_str(), 0755), 0);
    test::writeFile(other + "/big.bin", 3'000'000);
    CancelFlag flag;
    auto alone = Rescan::walk(Rescan::Request{"/dev/shm", "/dev", {"shm"}, Category::apps, {}}, flag);
    auto entered = Rescan::walk(Rescan::Request{other, "/dev/shm", {name}, Category::apps, {}}, flag);
    auto below = Rescan::walk(Rescan::Request{other, "/dev", {"shm", name}, Category::apps, {}}, flag);
    std::filesystem::remove_all(other);
    ASSERT_TRUE(walked(alone) && walked(entered)) << kind(alone) << ", " << kind(entered);
    EXPECT_TRUE(walked(alone)->root->children.empty());
    EXPECT_TRUE(walked(alone)->root->loose.empty());
    EXPECT_EQ(walked(alone)->root->size, shm.st_blocks * 512);
    EXPECT_EQ(walked(alone)->root->category, Category::apps);
    EXPECT_EQ(walked(alone)->unreadable, 0);
    EXPECT_EQ(walked(entered)->root->children.size(), 1u);
    EXPECT_EQ(kind(below), refused);
}

namespace {

// place/a/b/c and place/a/usr, each folder holding a small file, and beside it elsewhere/a/b/c
// of other content, where a link put on the way would lead a walk that followed it.
struct Way {
    explicit Way(const TempDir& dir)
        : root(dir / "place")
        , elsewhere(dir / "elsewhere") {
        for (const std::string& top : {root, elsewhere})
            for (const char* sub : {"", "/a", "/a/b", "/a/b/c"})
                test::makeDir(top + sub);
        test::makeDir(root + "/a/usr");
        for (const char* sub : {"/a", "/a/b", "/a/b/c", "/a/usr"})
            test::writeFile(root + sub + "/mine.txt", 4096);
        test::writeFile(elsewhere + "/a/b/c/theirs.mov", 3'000'000);
        test::writeFile(elsewhere + "/a/b/theirs.zip", 2'000'000);
    }
    const std::string root;
    const std::string elsewhere;
};

void moveAside(const std::string& path) {
    std::filesystem::rename(path, path + ".before");
}

} // namespace

// The rescan walks the folder the tree shows, reached from the place as the tree reaches it: a
// folder on the way that became a link (to anywhere), a file or nothing refuses the walk, and
// the tree stays as it was.
TEST(Rescan, AWayThatChangedSinceTheScanIsRefused) {
    struct Case {
        const char* name;
        const char* folder; // below the place, rescanned
        std::function<void(const Way&)> change;
        bool refused;
    };
    const Case cases[] = {
        {"nothing changed on the way", "a/b/c",
         [](const Way& w) { test::writeFile(w.root + "/a/b/c/new.bin", 2'000'000); }, false},
        {"a parent replaced by a link to a folder of other content", "a/b/c",
         [](const Way& w) {
             moveAside(w.root + "/a");
             test::makeSymlink(w.elsewhere + "/a", w.root + "/a");
         },
         true},
        {"the folder's parent replaced by a link", "a/b/c",
         [](const Way& w) {
             moveAside(w.root + "/a/b");
             test::makeSymlink(w.elsewhere + "/a/b", w.root + "/a/b");
         },
         true},
        {"a parent replaced by a link to the root of the file system", "a/usr",
         [](const Way& w) {
             // Followed, the walk would count the real /usr into the tree.
             moveAside(w.root + "/a");
             test::makeSymlink("/", w.root + "/a");
         },
         true},
        {"a parent replaced by a link to itself moved aside", "a/b/c",
         [](const Way& w) {
             moveAside(w.root + "/a");
             test::makeSymlink(w.root + "/a.before", w.root + "/a");
         },
         true},
        {"a parent replaced by a file", "a/b/c",
         [](const Way& w) {
             std::filesystem::remove_all(w.root + "/a/b");
             test::writeFile(w.root + "/a/b", 10);
         },
         true},
        {"a parent gone", "a/b/c", [](const Way& w) { std::filesystem::remove_all(w.root + "/a"); }, true},
        {"the place replaced by a link", "a/b",
         [](const Way& w) {
             moveAside(w.root);
             test::makeSymlink(w.elsewhere, w.root);
         },
         true},
        {"a parent moved and another folder put in its place", "a/b",
         [](const Way& w) {
             moveAside(w.root + "/a");
             std::filesystem::rename(w.elsewhere + "/a", w.root + "/a");
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const Way way(dir);
        auto shown = scanPath(way.root);
        ASSERT_TRUE(shown);
        Node* folder = shown->root.get();
        for (const auto& part : std::filesystem::path(c.folder))
            folder = child(*folder, part.string());
        ASSERT_TRUE(folder);
        const std::string before = describe(*shown);
        c.change(way);

        CancelFlag flag;
        auto fresh = Rescan::walk(Rescan::request(*folder), flag);
        EXPECT_EQ(describe(*shown), before); // the walk touches no node of the tree
        if (c.refused) {
            EXPECT_EQ(kind(fresh), refused);
            continue;
        }
        // A folder really at that place is walked, whatever was there before: a walk of
        // the whole place finds it too.
        ASSERT_TRUE(walked(fresh)) << kind(fresh);
        Rescan::graft(*shown, *folder, std::move(*walked(fresh)));
        auto whole = scanPath(way.root);
        ASSERT_TRUE(whole);
        Node* same = whole->root.get();
        for (const auto& part : std::filesystem::path(c.folder))
            same = child(*same, part.string());
        ASSERT_TRUE(same);
        std::ostringstream now;
        std::ostringstream expected;
        describe(*folder, now);
        describe(*same, expected);
        EXPECT_EQ(now.str(), expected.str());
    }
}

// The place itself may be reached through a link, as the user gave it: the way starts there.
TEST(Rescan, ThePlaceGivenThroughALinkIsOpenedAsGiven) {
    TempDir dir;
    const Way way(dir);
    test::makeSymlink(dir.path(), dir / "via");
    const std::string given = dir / "via/place";
    auto shown = scanPath(given);
    ASSERT_TRUE(shown);
    Node* c = child(*child(*child(*shown->root, "a"), "b"), "c");
    ASSERT_TRUE(c);
    test::writeFile(way.root + "/a/b/c/new.bin", 2'000'000);
    CancelFlag flag;
    auto fresh = Rescan::walk(Rescan::request(*c), flag);
    ASSERT_TRUE(walked(fresh)) << kind(fresh);
    EXPECT_EQ(walked(fresh)->root->name, given + "/a/b/c");
    Rescan::graft(*shown, *c, std::move(*walked(fresh)));
    auto whole = scanPath(given);
    ASSERT_TRUE(whole);
    EXPECT_EQ(describe(*shown), describe(*whole));
}

// A folder deep in the tree is walked again only down to the tree's depth limit, and the folder
// at the limit itself stays a node that is not entered.
TEST(Rescan, AFolderDeepInTheTreeIsWalkedOnlyDownToTheTreesLimit) {
    TempDir dir;
    const std::string root = dir / "chain";
    test::makeChain(root, Tree::maxDepth + 8);
    auto shown = scanPath(root);
    ASSERT_TRUE(shown);
    ASSERT_EQ(test::treeDepth(*shown->root), Tree::maxDepth);
    const UnreadablePlace cut{test::chainPath(root, Tree::maxDepth), tooDeepError};
    ASSERT_EQ(shown->places, std::vector<UnreadablePlace>{cut});

    for (int level : {Tree::maxDepth - 3, Tree::maxDepth}) {
        SCOPED_TRACE("level " + std::to_string(level));
        Node* folder = test::chainNode(shown->root.get(), level);
        ASSERT_TRUE(folder);
        // A change inside the folder: above the limit it counts, in the folder at the limit not.
        test::writeFile(test::chainPath(root, std::min(level + 2, Tree::maxDepth)) + "/new-" +
                            std::to_string(level) + ".bin",
                        1'500'000);
        CancelFlag flag;
        auto fresh = Rescan::walk(Rescan::request(*folder), flag);
        ASSERT_TRUE(walked(fresh)) << kind(fresh);
        EXPECT_EQ(test::treeDepth(*walked(fresh)->root), Tree::maxDepth - level);
        EXPECT_EQ(walked(fresh)->unreadable, 1);
        EXPECT_EQ(walked(fresh)->places, std::vector<UnreadablePlace>{cut});
        Rescan::graft(*shown, *folder, std::move(*walked(fresh)));
        EXPECT_EQ(test::treeDepth(*shown->root), Tree::maxDepth);
        auto whole = scanPath(root);
        ASSERT_TRUE(whole);
        EXPECT_EQ(describe(*shown), describe(*whole));
    }
}
