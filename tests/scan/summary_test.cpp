/*
 * Checks how a tree of sized nodes is condensed into bytes per category and short lists of the
 * largest items. The hand-built trees get every size written directly, so the expected numbers can
 * be worked out on paper; two further tests run real temporary folders through the scanner first.
 * The check that recurs is that all category totals together equal the root's size, so no byte is
 * dropped or counted twice. The final test takes the list-keeping part alone and compares it with
 * a plain stable sort.
 */
#include "scan/scanner.h"
#include "support/fixture.h"
#include "tree/summary.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using namespace tokiro;

namespace {

// Only the new node gets the size. Nothing is added to the ancestors, so a test has to give each
// folder a size that already covers its children.
Node* add(Node* parent, const char* name, bool dir, std::optional<Category> c, std::int64_t size) {
    Node* n = parent->addChild(name, dir, c);
    n->size = size;
    return n;
}

// A category without an entry gives an empty list, the same as one with an empty entry. The lists
// hold pointers into the tree, so the tree must still be alive when this is called.
std::vector<std::string> names(const Summary& s, Category c) {
    std::vector<std::string> out;
    auto it = s.items.find(c);
    if (it != s.items.end())
        for (const Node* n : it->second)
            out.push_back(n->name);
    return out;
}

std::int64_t totalOf(const Summary& s) {
    std::int64_t sum = 0;
    for (const auto& [c, bytes] : s.totals)
        sum += bytes;
    return sum;
}

} // namespace

TEST(Summary, LooksThroughContainerFoldersOfTheSameCategory) {
    Node home("/home/u", true, std::nullopt, nullptr);
    home.size = 100'000'000;
    Node* library = add(&home, "Library", true, Category::appData, 60'000'000);
    Node* support = add(library, "Application Support", true, Category::appData, 30'000'000);
    add(support, "AppA", true, Category::appData, 10'000'000);
    add(support, "AppB", true, Category::appData, 20'000'000);
    Node* caches = add(library, "Caches", true, Category::cache, 30'000'000);
    add(caches, "c1", true, Category::cache, 5'000'000);
    add(caches, "c2", true, Category::cache, 25'000'000);
    // The two children take 3 MB and 30 MB of these 40 MB. The remaining 7 MB are the folder's own
    // bytes and are what brings the sum to 100 MB: 30 appData, 30 cache, 3 videos, 30 apps and 7
    // other.
    Node* movies = add(&home, "Movies", true, std::nullopt, 40'000'000);
    add(movies, "long.mov", false, Category::videos, 3'000'000);
    Node* app = add(movies, "Player.app", true, Category::apps, 30'000'000);
    add(app, "intro.mov", false, Category::apps, 2'000'000);

    Summary s(home);
    // Largest first, although AppA was added before AppB.
    EXPECT_EQ(names(s, Category::appData), (std::vector<std::string>{"AppB", "AppA"}));
    EXPECT_EQ(names(s, Category::cache), (std::vector<std::string>{"c2", "c1"}));
    EXPECT_EQ(names(s, Category::videos), (std::vector<std::string>{"long.mov"}));
    EXPECT_EQ(names(s, Category::apps), (std::vector<std::string>{"Player.app"}));
    // The 2 MB of intro.mov are already part of the bundle's 30 MB, so the total must not become
    // 32 MB. The bundle is listed as one item, without the file inside it.
    EXPECT_EQ(s.totals.at(Category::apps), 30'000'000);
    EXPECT_EQ(s.totals.at(Category::videos), 3'000'000);
    EXPECT_EQ(totalOf(s), home.size);
}

TEST(Summary, StableOrderAndTheCutAtSixty) {
    Node root("/r", true, std::nullopt, nullptr);
    root.size = 0;
    for (int i = 0; i < 70; ++i) {
        // Sizes 1,000 apart except a run of equal ones, which must keep the walk's order.
        std::int64_t size = i < 10 ? 5'000'000 : 1'000'000 + i * 1000;
        add(&root, ("f" + std::to_string(i) + ".mp3").c_str(), false, Category::music, size);
        root.size += size;
    }
    Summary s(root);
    auto list = names(s, Category::music);
    // Fatal on failure, because the lines below index into the list.
    ASSERT_EQ(list.size(), 60u);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(list[static_cast<std::size_t>(i)], "f" + std::to_string(i) + ".mp3");
    // After the ten equal files come the rising ones from the top: f69 (1,069,000) down to f20
    // (1,020,000) fill the other 50 places, and f10 to f19 fall off the end.
    EXPECT_EQ(list[10], "f69.mp3");
    EXPECT_EQ(list.back(), "f20.mp3");
    // The cut shortens only the list; the ten files dropped from it still count in the total.
    EXPECT_EQ(totalOf(s), root.size);
}

TEST(Summary, OwnBytesNeverGoNegativeAndLooseCountsWithoutListing) {
    Node root("/r", true, std::nullopt, nullptr);
    root.size = 10;
    // Loose bytes have no node of their own, so they can raise a total but offer no name to list.
    // Here they exceed the root together with the child, which is why this test does not compare
    // the sum with the root's size: 0 + 8 + 5 is 13, not 10.
    root.loose.add(Category::photos, 8);
    add(&root, "big.zip", false, Category::archives, 5);
    Summary s(root);
    EXPECT_EQ(s.totals.at(Category::other), 0); // 10 − 8 − 5 clamps to 0
    EXPECT_EQ(s.totals.at(Category::photos), 8);
    EXPECT_EQ(names(s, Category::photos), std::vector<std::string>{});
    EXPECT_EQ(names(s, Category::archives), std::vector<std::string>{"big.zip"});
}

TEST(Summary, SingleEmptyFolder) {
    Node plain("/r", true, std::nullopt, nullptr);
    plain.size = 4096;
    Summary a(plain);
    // Comparing the whole map also proves that categories without bytes get no entry.
    EXPECT_EQ(a.totals, (std::map<Category, std::int64_t>{{Category::other, 4096}}));
    EXPECT_TRUE(a.items.empty());

    Node cache("/x/Caches", true, Category::cache, nullptr);
    cache.size = 4096;
    Summary b(cache);
    EXPECT_EQ(b.totals.size(), 1u);
    EXPECT_TRUE(b.items.empty()); // a container is never listed itself

    Node dev("/x/node_modules", true, Category::dev, nullptr);
    dev.size = 4096;
    // Unlike the cache folder above, this folder is listed itself even as the root, under its full
    // path because that is the root's name.
    EXPECT_EQ(names(Summary(dev), Category::dev), std::vector<std::string>{"/x/node_modules"});
}

TEST(Summary, TotalsOfAScannedTreeAddUpToTheRoot) {
    test::TempDir dir;
    test::makeDir(dir / "Library");
    test::makeDir(dir / "Library/Caches");
    test::writeFile(dir / "Library/Caches/blob", 1'500'000);
    test::writeFile(dir / "photo.jpg", 20'000);
    test::writeFile(dir / "movie.mkv", 2'000'000);
    test::makeDir(dir / "proj");
    test::makeDir(dir / "proj/node_modules");
    test::writeFile(dir / "proj/node_modules/x.js", 3000);
    CancelFlag flag;
    auto result = Scanner::scan(dir.path(), flag);
    ASSERT_TRUE(result);
    Summary s(*result->root);
    // Compared with the size the scan reports, not with the lengths written above, so it holds
    // whatever space the folders themselves take.
    EXPECT_EQ(totalOf(s), result->root->size);
    // The folder is the item, not x.js inside it, and 3000 bytes are enough for it to be listed.
    EXPECT_EQ(names(s, Category::dev), std::vector<std::string>{"node_modules"});
    EXPECT_EQ(names(s, Category::videos), std::vector<std::string>{"movie.mkv"});
    // Caches is looked through: the large file inside it is the cache item.
    EXPECT_EQ(names(s, Category::cache), std::vector<std::string>{"blob"});
}

#ifdef __linux__
TEST(Summary, LinuxHomePlacesLandInTheirCategories) {
    test::TempDir dir;
    // Parents come before their children, so each folder's parent exists when it is made.
    for (const char* d : {".local", ".local/share", ".local/share/Trash", ".local/share/Trash/files",
                          ".local/share/game", ".var", ".var/app", ".var/app/org.viewer", ".cache",
                          ".cache/thumbs", ".config", ".config/editor", "music"})
        test::makeDir(dir / d);
    test::writeFile(dir / ".local/share/Trash/files/old.iso", 3'000'000);
    test::writeFile(dir / ".local/share/game/save.dat", 1'100'000);
    test::writeFile(dir / ".var/app/org.viewer/data.bin", 1'300'000);
    test::writeFile(dir / ".cache/thumbs/t.bin", 2'000'000);
    test::writeFile(dir / ".config/editor/state.db", 1'500'000);
    test::writeFile(dir / "music/a.flac", 1'200'000);
    CancelFlag flag;
    auto result = Scanner::scan(dir.path(), flag);
    ASSERT_TRUE(result);
    Summary s(*result->root);
    // A lower bound, since folders on the way may add bytes of their own. Indexing inserts 0 for a
    // missing category, so that case fails the comparison instead of throwing, and the extra zero
    // does not disturb the sum checked at the end.
    EXPECT_GE(s.totals[Category::trash], test::allocated(dir / ".local/share/Trash/files/old.iso"));
    EXPECT_GE(s.totals[Category::cache], test::allocated(dir / ".cache/thumbs/t.bin"));
    EXPECT_GE(s.totals[Category::appData], test::allocated(dir / ".config/editor/state.db"));
    // The Trash is one item as a whole, while .cache is looked through to the folder below it.
    EXPECT_EQ(names(s, Category::trash), std::vector<std::string>{"Trash"});
    EXPECT_EQ(names(s, Category::cache), std::vector<std::string>{"thumbs"});
    EXPECT_EQ(names(s, Category::music), std::vector<std::string>{"a.flac"});
    // Each program's folder is an item of its own, not the hidden folders that hold them all
    // (".local" would take the Trash along).
    EXPECT_EQ(names(s, Category::appData), (std::vector<std::string>{"editor", "org.viewer", "game"}));
    EXPECT_EQ(totalOf(s), result->root->size);
}
#endif

TEST(Largest, KeepsWhatAStableSortCutToTheLimitKeeps) {
    // Orders that stress the kept list: rising sizes displace the smallest kept one at every
    // offer, ties at the cut must keep the earliest, and a limit of 0 or above the count.
    struct Case {
        const char* what;
        std::size_t limit;
        std::function<std::int64_t(int)> size;
    };
    // In the tie case 7919 leaves 2 when divided by 13, so n6, n19, n32 and so on have the top
    // size 12. There are over 200 of them, so all 60 places go to the earliest, ending with n773.
    // The sawtooth keeps n99, n199, n299, n399 and n499.
    const Case cases[] = {
        {"rising", 60, [](int i) { return 1'000 + i; }},
        {"falling", 60, [](int i) { return 1'000'000 - i; }},
        {"all equal", 60, [](int) { return 7; }},
        {"ties across the cut", 60, [](int i) { return (i * 7919) % 13; }},
        {"sawtooth", 5, [](int i) { return i % 100; }},
        {"limit above the count", 5'000, [](int i) { return (i * 31) % 97; }},
        {"limit 0", 0, [](int i) { return i; }},
    };
    for (const auto& k : cases) {
        Node root("/r", true, std::nullopt, nullptr);
        for (int i = 0; i < 3'000; ++i)
            add(&root, ("n" + std::to_string(i)).c_str(), false, Category::other, k.size(i));
        std::vector<const Node*> expected;
        for (const auto& c : root.children)
            expected.push_back(c);
        std::stable_sort(expected.begin(), expected.end(),
                         [](const Node* a, const Node* b) { return a->size > b->size; });
        // Without the minimum, a limit of 5,000 would pad the 3,000 entries with null pointers.
        expected.resize(std::min(expected.size(), k.limit));

        Largest largest(k.limit);
        for (const auto& c : root.children)
            largest.offer(c);
        // Compares node pointers, so keeping a different node of the same size fails too.
        EXPECT_EQ(largest.nodes(), expected) << k.what;
    }
}
