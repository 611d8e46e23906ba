#include "chart/sunburst.h"
#include "store/compare.h"
#include "store/format.h"
#include "tree/summary.h"
#include "trees.h"

#include <gtest/gtest.h>
#include <limits>

namespace tokiro {

// Readable failures: paths as text, sizes as numbers.
[[maybe_unused]] static void PrintTo(const Change& c, std::ostream* os) {
    *os << "{" << ::testing::PrintToString(c.path) << (c.isDirectory ? " folder " : " file ") << c.before
        << " → " << c.after << "}";
}

namespace {

using Records::diff;

// A tree from (path, size, is-folder) items, children after their parent.
std::unique_ptr<Node> build(const std::string& rootName, std::int64_t rootSize,
                            const std::vector<std::tuple<std::string, std::int64_t, bool>>& items) {
    auto root = std::make_unique<Node>(rootName, true, std::nullopt, nullptr);
    root->size = rootSize;
    for (const auto& [path, size, folder] : items) {
        Node* at = root.get();
        std::size_t start = 0;
        for (;;) {
            auto slash = path.find('/', start);
            std::string part =
                path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            Node* next = nullptr;
            for (auto& c : at->children)
                if (c->name == part) next = c;
            if (!next) next = at->addChild(part, folder || slash != std::string::npos, std::nullopt);
            at = next;
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
        at->size = size;
    }
    return root;
}

constexpr std::int64_t M = 1'000'000;

TEST(Diff, Cases) {
    struct Case {
        const char* what;
        std::unique_ptr<Node> old, now;
        std::vector<Change> expected;
    };
    std::vector<Case> cases;
    cases.push_back({"one grown file shows only the file",
                     test::exampleTree(),
                     test::exampleTree(30 * M),
                     {{"/t/a/big.bin", false, 5 * M, 35 * M}}});
    cases.push_back({"hidden by a child too small to list",
                     build("/r", 20 * M, {{"d", 15 * M, true}, {"d/x", 10 * M, false}}),
                     build("/r", 32 * M, {{"d", 27 * M, true}, {"d/x", 19'800'000, false}}),
                     {}});
    cases.push_back(
        {"two halves do not explain their parent",
         build("/r", 1 * M, {{"d", 1 * M, true}, {"d/x", 0, false}, {"d/y", 0, false}}),
         build("/r", 21 * M, {{"d", 21 * M, true}, {"d/x", 10 * M, false}, {"d/y", 10 * M, false}}),
         {{"/r/d", true, 1 * M, 21 * M}, {"/r/d/x", false, 0, 10 * M}, {"/r/d/y", false, 0, 10 * M}}});
    cases.push_back({"a shrinking folder is not hidden by a growing child",
                     build("/r", 100 * M, {{"d", 100 * M, true}, {"d/big", 20 * M, false}}),
                     build("/r", 50 * M, {{"d", 50 * M, true}, {"d/big", 50 * M, false}}),
                     {{"/r/d", true, 100 * M, 50 * M}, {"/r/d/big", false, 20 * M, 50 * M}}});
    cases.push_back({"roots with different names share nothing",
                     build("/a", 30 * M, {{"f", 20 * M, false}}),
                     build("/b", 12 * M, {{"f", 5 * M, false}}),
                     {{"/a", true, 30 * M, 0}, {"/a/f", false, 20 * M, 0}, {"/b", true, 0, 12 * M}}});
    cases.push_back({"a child of the root / is /name",
                     build("/", 40 * M, {{"x", 40 * M, false}}),
                     build("/", 0, {}),
                     {{"/x", false, 40 * M, 0}}});
    // "/t/a" is a root in one tree and a child in the other: as items they are not the same.
    // Equal changes at one path text keep the earlier tree's item first.
    cases.push_back({"a root is no child of another root",
                     build("/t", 20 * M, {{"a", 20 * M, true}}),
                     build("/t/a", 20 * M, {}),
                     {{"/t/a", true, 20 * M, 0}, {"/t/a", true, 0, 20 * M}}});
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(diff(*c.old, *c.now), c.expected);
    }
}

// What the list leaves out adds up with it to the roots' change, each left-out item counted
// once where its change is whole.
TEST(Diff, WhatTheListLeavesOut) {
    struct Case {
        const char* what;
        std::unique_ptr<Node> old, now;
        std::size_t limit;
        std::size_t listed;
        Records::LeftOut leftOut;
    };
    std::vector<Case> cases;
    cases.push_back({"a deleted small file beside a large growth",
                     build("/r", 10 * M, {{"big", 4 * M, false}, {"small", 6 * M, false}}),
                     build("/r", 79 * M, {{"big", 79 * M, false}}),
                     100,
                     1,
                     {1, -6 * M}});
    cases.push_back({"a folder of small changes is one change",
                     build("/r", 20 * M, {{"d", 5 * M, true}, {"d/x", 1 * M, false}, {"d/y", 1 * M, false}}),
                     build("/r", 23 * M, {{"d", 8 * M, true}, {"d/x", 3 * M, false}, {"d/y", 2 * M, false}}),
                     100,
                     0,
                     {1, 3 * M}});
    cases.push_back(
        {"changes inside listed items are in their rows",
         build("/r", 1 * M, {{"d", 1 * M, true}, {"d/x", 0, false}, {"d/y", 0, false}}),
         build("/r", 21 * M, {{"d", 21 * M, true}, {"d/x", 10 * M, false}, {"d/y", 10 * M, false}}),
         100,
         3,
         {0, 0}});
    cases.push_back({"a folder's own small files count in the bytes only",
                     build("/r", 30 * M, {{"d", 30 * M, true}, {"d/x", 5 * M, false}}),
                     build("/r", 48 * M, {{"d", 48 * M, true}, {"d/x", 20 * M, false}}),
                     100,
                     1,
                     {0, 3 * M}});
    cases.push_back({"a move within a folder is two changes",
                     build("/r", 9 * M, {{"d", 9 * M, true}, {"d/x", 5 * M, false}}),
                     build("/r", 9 * M, {{"d", 9 * M, true}, {"d/y", 5 * M, false}}),
                     100,
                     0,
                     {2, 0}});
    cases.push_back({"past the limit",
                     build("/r", 0, {}),
                     build("/r", 56 * M, {{"a", 45 * M, false}, {"b", 11 * M, false}}),
                     1,
                     1,
                     {1, 11 * M}});
    cases.push_back({"roots of different names explain themselves",
                     build("/a", 30 * M, {{"f", 20 * M, false}}),
                     build("/b", 12 * M, {{"f", 5 * M, false}}),
                     100,
                     3,
                     {0, 0}});
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto result = Records::compare(*c.old, *c.now, 10 * M, c.limit);
        EXPECT_EQ(result.changes.size(), c.listed);
        EXPECT_EQ(result.leftOut, c.leftOut);
        EXPECT_EQ(result.changes, diff(*c.old, *c.now, 10 * M, c.limit));
    }
}

// Two siblings of one name (a record may hold them; a scan of names that are not UTF-8 may give
// them one stored text): the later sibling's size and kind count, and their children meet as
// the children of one folder, the later again winning where their names meet too.
TEST(Diff, SiblingsOfOneNameMeetAsOneItem) {
    auto old = build("/r", 30 * M, {{"d", 30 * M, true}, {"d/x", 10 * M, false}, {"d/y", 20 * M, false}});
    auto now = std::make_unique<Node>("/r", true, std::nullopt, nullptr);
    now->size = 100 * M;
    Node* first = now->addChild("d", true, std::nullopt);
    first->size = 40 * M;
    first->addChild("x", false, std::nullopt)->size = 25 * M;
    first->addChild("z", false, std::nullopt)->size = 15 * M;
    Node* second = now->addChild("d", true, std::nullopt);
    second->size = 60 * M;
    second->addChild("x", false, std::nullopt)->size = 12 * M;
    // x counts 12 MB (+2 MB, too small); z only in the earlier sibling still counts.
    EXPECT_EQ(diff(*old, *now), (std::vector<Change>{{"/r", true, 30 * M, 100 * M},
                                                     {"/r/d", true, 30 * M, 60 * M},
                                                     {"/r/d/y", false, 20 * M, 0},
                                                     {"/r/d/z", false, 0, 15 * M}}));
}

TEST(Diff, NamesThatMeetOnlyAsStoredTextKeepTheirOwnPaths) {
    // "a\xff" and "a\xfe" are both stored as "a\uFFFD": one item, the later one's size. Each
    // child is still named by the bytes of its own folder, so that it is the file on disk.
    auto scanned = [] {
        auto root = std::make_unique<Node>("/r", true, std::nullopt, nullptr);
        root->size = 32 * M;
        Node* a = root->addChild("a\xff", true, std::nullopt);
        a->size = 20 * M;
        a->addChild("c", false, std::nullopt)->size = 20 * M;
        Node* b = root->addChild("a\xfe", true, std::nullopt);
        b->size = 12 * M;
        b->addChild("e", false, std::nullopt)->size = 12 * M;
        return ScanResult{std::move(root), 0};
    };
    auto live = scanned();
    EXPECT_EQ(diff(*build("/r", 0, {}), *live.root), (std::vector<Change>{{"/r", true, 0, 32 * M},
                                                                          {"/r/a\xff/c", false, 0, 20 * M},
                                                                          {"/r/a\xfe/e", false, 0, 12 * M}}));
    auto record = Records::readSnapshot(Records::encodeSnapshot(scanned()));
    ASSERT_TRUE(record);
    EXPECT_TRUE(diff(*record->root, *live.root).empty());
    EXPECT_TRUE(diff(*live.root, *record->root).empty());
}

TEST(Diff, DeepChainsShowTheFileThatGrew) {
    struct Case {
        const char* what;
        std::string root;
        int depth;
        std::size_t nameBytes;
    };
    const std::vector<Case> cases = {
        {"thousands of short names", "/", 3'000, 6},
        {"names as long as a file system allows", "/srv/deep", 63, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto chain = [&](std::int64_t file, std::string* path) {
            auto root = std::make_unique<Node>(c.root, true, std::nullopt, nullptr);
            if (path) *path = c.root == "/" ? "" : c.root;
            std::vector<Node*> folders{root.get()};
            for (int i = 0; i < c.depth; ++i) {
                std::string name = std::to_string(i);
                name.resize(c.nameBytes, 'x');
                folders.push_back(folders.back()->addChild(name, true, std::nullopt));
                if (path) *path += "/" + name;
            }
            folders.back()->addChild("f.bin", false, std::nullopt)->size = file;
            if (path) *path += "/f.bin";
            for (Node* f : folders)
                f->size = file + 4'096;
            return root;
        };
        std::string path;
        auto old = chain(1 * M, nullptr);
        auto now = chain(31 * M, &path);
        EXPECT_EQ(diff(*old, *now), (std::vector<Change>{{path, false, 1 * M, 31 * M}}));
        EXPECT_TRUE(diff(*now, *now).empty());
    }
}

TEST(Diff, SameTreeHasNoChanges) {
    auto tree = test::exampleTree();
    EXPECT_TRUE(diff(*tree, *tree).empty());
}

TEST(Diff, NamesThatAreNotUtf8MeetTheirRecord) {
    // A record keeps such names repaired; the scanned tree has the bytes from disk.
    const auto scanned = [](std::int64_t grown) {
        auto root = std::make_unique<Node>("/t/caf\xe9", true, std::nullopt, nullptr);
        Node* folder = root->addChild("d\xff", true, std::nullopt);
        folder->addChild("big\xfe.bin", false, Category::other)->size = grown;
        folder->size = grown;
        root->size = grown;
        return ScanResult{std::move(root), 0};
    };
    auto record = Records::readSnapshot(Records::encodeSnapshot(scanned(20'000'000)));
    ASSERT_TRUE(record);
    EXPECT_TRUE(diff(*record->root, *scanned(20'000'000).root).empty());

    auto now = scanned(50'000'000);
    auto changes = diff(*record->root, *now.root);
    ASSERT_EQ(changes.size(), 1u);
    // Named as on disk, so that it can be shown in the file manager.
    EXPECT_EQ(changes[0].path, "/t/caf\xe9/d\xff/big\xfe.bin");
    EXPECT_EQ(changes[0].delta(), 30'000'000);
}

TEST(Diff, LimitKeepsTheLargestAndTiesGoByPath) {
    std::vector<std::tuple<std::string, std::int64_t, bool>> before, after;
    std::int64_t sum = 0;
    for (int i = 0; i < 150; ++i) {
        sum += (11 + i / 2) * M;
        std::string name = "f" + std::to_string(1000 + i);
        before.emplace_back(name, 0, false);
        // Pairs of equal changes, so the tie order shows.
        after.emplace_back(name, (11 + i / 2) * M, false);
    }
    auto changes = diff(*build("/r", 0, before), *build("/r", sum, after), 10 * M);
    ASSERT_EQ(changes.size(), 100u);
    // The root (sum of all) is not explained by any one file and comes first.
    EXPECT_EQ(changes[0].path, "/r");
    EXPECT_EQ(changes[1].path, "/r/f1148");
    EXPECT_EQ(changes[2].path, "/r/f1149");
    EXPECT_EQ(changes[3].path, "/r/f1146");
    for (std::size_t i = 1; i < changes.size(); ++i)
        EXPECT_GE(std::llabs(changes[i - 1].delta()), std::llabs(changes[i].delta()));
}

TEST(Diff, EqualChangesAtTheCutGoByTheBytesOfThePath) {
    // All files grew by 10 MB; "a" is hidden by its one child. In byte order "-" (0x2d) sorts
    // before "/" (0x2f), so "/r/a-b" comes before "/r/a/z" although "a" sorts before "a-b"; a
    // name that is not UTF-8 sorts by its own bytes ("\x80"), not by its stored text (U+FFFD).
    auto old = build("/r", 0, {{"a", 0, true}});
    auto now = std::make_unique<Node>("/r", true, std::nullopt, nullptr);
    now->size = 60 * M;
    for (const char* name : {"b\xc3\xa9", "a0", "b\x80", "a-b", "b"})
        now->addChild(name, false, std::nullopt)->size = 10 * M;
    Node* a = now->addChild("a", true, std::nullopt);
    a->size = 10 * M;
    a->addChild("z", false, std::nullopt)->size = 10 * M;
    const std::vector<std::string> order = {"/r",   "/r/a-b",   "/r/a/z",      "/r/a0",
                                            "/r/b", "/r/b\x80", "/r/b\xc3\xa9"};
    for (std::size_t limit :
         {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{6}, std::size_t{100}}) {
        SCOPED_TRACE(limit);
        std::vector<std::string> paths;
        for (const auto& c : diff(*old, *now, 10 * M, limit))
            paths.push_back(c.path);
        EXPECT_EQ(paths, std::vector<std::string>(
                             order.begin(),
                             order.begin() + static_cast<std::ptrdiff_t>(std::min(limit, order.size()))));
    }
}

// A damaged or crafted record may hold any 64-bit size; what is computed from them saturates.
TEST(Sizes, ExtremeSizesFromARecordSaturate) {
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    auto read = [](const char* text) {
        auto result = Records::readSnapshot(text);
        EXPECT_TRUE(result) << text;
        return result ? std::move(result->root) : nullptr;
    };
    auto now = read(R"({"version":1,"unreadable":0,"root":{"n":"/t","d":true,"s":9223372036854775807,)"
                    R"("l":[[1,9223372036854775807],[7,9223372036854775807]],"k":[)"
                    R"({"n":"a","d":false,"s":9223372036854775807,"c":3},)"
                    R"({"n":"b","d":false,"s":9223372036854775807,"c":3}]}})");
    auto before = read(R"({"version":1,"unreadable":0,"root":{"n":"/t","d":true,"s":-9223372036854775807,)"
                       R"("k":[{"n":"a","d":false,"s":-9223372036854775807,"c":3}]}})");
    ASSERT_TRUE(now && before);

    EXPECT_EQ(now->looseTotal(), max);
    const Summary summary(*now);
    for (auto c : {Category::photos, Category::cache, Category::music})
        EXPECT_EQ(summary.totals.at(c), max) << id(c);

    auto index = Records::readIndex(
        R"([{"id":"20000101-000000.json","date":5,"kind":"home","path":"/h","total":-9223372036854775808,"free":1}])");
    ASSERT_TRUE(index && index->size() == 1);
    EXPECT_EQ(index->front().used(), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ((DiskSpace{-max, max}).used(), std::numeric_limits<std::int64_t>::min());

    auto changes = diff(*before, *now, 1);
    ASSERT_FALSE(changes.empty());
    for (const auto& c : changes)
        EXPECT_EQ(c.delta(), max) << c.path;

    // Children that add up past the limit leave no remainder of the folder to draw.
    now->loose = Loose{};
    now->size = 1;
    for (const auto& arc : Sunburst::layout(*now))
        EXPECT_GT(arc.bytes, 0) << arc.name;
}

} // namespace
} // namespace tokiro
