#include "store/fold.h"
#include "store/store.h"
#include "store/trend.h"
#include "support/fixture.h"

#include <gtest/gtest.h>

namespace tokiro {
namespace {

using Records::Trend;
using Sizes = std::vector<std::optional<std::int64_t>>;
constexpr auto none = std::nullopt;

// Record `k` (0…4) of "/p": "keep.bin" (videos) throughout; "grow/new.bin" (dev) new in the
// second, growing through the fourth, gone in the fifth; two siblings "dup"; a name that is
// no UTF-8, as a scan gives it.
std::unique_ptr<Node> recordTree(int k) {
    auto root = std::make_unique<Node>("/p", true, std::nullopt, nullptr);
    root->loose.set(Category::photos, 700);
    auto add = [](Node* parent, const std::string& name, bool folder, std::optional<Category> c,
                  std::int64_t size) {
        Node* n = parent->addChild(name, folder, c);
        n->size = size;
        return n;
    };
    add(root.get(), "keep.bin", false, Category::videos, 5'000'000);
    Node* grow = add(root.get(), "grow", true, Category::dev, 4'096);
    if (k >= 1 && k <= 3) grow->size += add(grow, "new.bin", false, Category::dev, 10'000'000 * k)->size;
    add(root.get(), "dup", false, Category::other, 1'000'000);
    add(root.get(), "dup", false, Category::other, 2'000'000 + k);
    add(root.get(), "caf\xE9", false, Category::other, 3'000'000);
    for (const auto& c : root->children)
        root->size += c->size;
    root->size += 700;
    return root;
}

HistoryEntry entry(int k) {
    return HistoryEntry{
        "2026121" + std::to_string(k) + "-120000.json", 1.7e9 + k * 86'400.0, "folder", "/p", 0, 0};
}

std::vector<HistoryEntry> fiveEntries() {
    std::vector<HistoryEntry> out;
    for (int k = 0; k < 5; ++k)
        out.push_back(entry(k));
    return out;
}

Trend trendOf(const std::vector<std::string>& paths, const std::vector<std::unique_ptr<Node>>& trees) {
    Records::TrendBuilder builder(fiveEntries(), paths);
    for (std::size_t k = 0; k < trees.size(); ++k)
        if (trees[k]) builder.add(k, *trees[k]);
    return std::move(builder).finish();
}

TEST(Trend, AnItemsSizeInEveryRecordWithGapsWhereItWasAbsent) {
    std::vector<std::unique_ptr<Node>> trees;
    for (int k = 0; k < 5; ++k)
        trees.push_back(recordTree(k));
    const struct {
        const char* label;
        std::string path;
        Sizes sizes;
    } cases[] = {
        {"new in the second, growing, gone in the fifth",
         "/p/grow/new.bin",
         {none, 10'000'000, 20'000'000, 30'000'000, none}},
        {"the folder that holds it", "/p/grow", {4'096, 10'004'096, 20'004'096, 30'004'096, 4'096}},
        {"the root by its whole name",
         "/p",
         {trees[0]->size, trees[1]->size, trees[2]->size, trees[3]->size, trees[4]->size}},
        {"the later of two siblings of one name",
         "/p/dup",
         {2'000'000, 2'000'001, 2'000'002, 2'000'003, 2'000'004}},
        {"a name that is no UTF-8, as scanned", "/p/caf\xE9", Sizes(5, 3'000'000)},
        {"the same name as a record keeps it", "/p/caf\xEF\xBF\xBD", Sizes(5, 3'000'000)},
        {"an item in none of them", "/p/keep.bin/inside", Sizes(5)},
        {"another root's item", "/q/keep.bin", Sizes(5)},
        {"a root whose name only begins the same", "/pp/keep.bin", Sizes(5)},
        {"a path with an empty name", "/p//keep.bin", Sizes(5)},
    };
    std::vector<std::string> paths;
    for (const auto& c : cases)
        paths.push_back(c.path);
    const Trend trend = trendOf(paths, trees);
    ASSERT_EQ(trend.paths, paths);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(trend.sizes[i], cases[i].sizes) << cases[i].label;

    ASSERT_EQ(trend.columns.size(), 5u);
    for (int k = 0; k < 5; ++k) {
        const auto& column = trend.columns[static_cast<std::size_t>(k)];
        EXPECT_EQ(column.entry, entry(k));
        EXPECT_TRUE(column.read);
        EXPECT_EQ(column.total, trees[static_cast<std::size_t>(k)]->size);
        EXPECT_EQ(column.categories[id(Category::videos)], 5'000'000) << k;
        EXPECT_EQ(column.categories[id(Category::dev)], 4'096 + (k >= 1 && k <= 3 ? 10'000'000 * k : 0)) << k;
        EXPECT_EQ(column.categories[id(Category::photos)], 700) << k;
        EXPECT_EQ(column.categories[id(Category::other)], 1'000'000 + 2'000'000 + k + 3'000'000) << k;
        EXPECT_EQ(column.categories[id(Category::music)], 0) << k;
    }
}

TEST(Trend, UnderTheRootSlashItemsBeginWithOneSlash) {
    auto root = std::make_unique<Node>("/", true, std::nullopt, nullptr);
    root->addChild("a", true, std::nullopt)->addChild("b", false, Category::other)->size = 7;
    Records::TrendBuilder builder({entry(0)}, {"/a/b", "//a/b", "/"});
    builder.add(0, *root);
    EXPECT_EQ(std::move(builder).finish().sizes, (std::vector<Sizes>{{7}, {none}, {0}}));
}

TEST(Trend, RowsAgreeWithEachComparisonOfNeighbouringRecords) {
    std::vector<std::unique_ptr<Node>> trees;
    for (int k = 0; k < 5; ++k)
        trees.push_back(recordTree(k));
    for (std::size_t k = 1; k < 5; ++k) {
        const auto changes = Records::diff(*trees[k - 1], *trees[k], 1);
        ASSERT_FALSE(changes.empty());
        std::vector<std::string> paths;
        for (const auto& c : changes)
            paths.push_back(c.path);
        const Trend trend = trendOf(paths, trees);
        for (std::size_t i = 0; i < changes.size(); ++i) {
            EXPECT_EQ(trend.sizes[i][k - 1].value_or(0), changes[i].before) << changes[i].path;
            EXPECT_EQ(trend.sizes[i][k].value_or(0), changes[i].after) << changes[i].path;
        }
    }
}

TEST(Trend, ReadFromTheStoreARecordThatCannotBeReadIsAColumnWithoutFigures) {
    test::TempDir dir;
    Store store(dir.path());
    std::vector<HistoryEntry> saved;
    for (int k = 0; k < 5; ++k) {
        ScanResult result{recordTree(k), 0};
        auto outcome =
            store.save(result, Target::folder("/p"), DiskSpace{100'000'000, 1}, 1.7e9 + k * 3'600.0);
        ASSERT_TRUE(std::holds_alternative<HistoryEntry>(outcome));
        saved.push_back(std::get<HistoryEntry>(outcome));
    }
    std::remove((dir.path() + "/" + saved[2].id).c_str());
    int reads = 0;
    const Trend trend = Records::buildTrend(
        saved, {"/p/grow/new.bin"},
        [&](const HistoryEntry& e) {
            ++reads;
            auto loaded = store.load(e);
            return loaded ? std::make_shared<const ScanResult>(std::move(*loaded)) : nullptr;
        },
        1);
    EXPECT_EQ(reads, 5);
    ASSERT_EQ(trend.columns.size(), 5u);
    for (std::size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(trend.columns[k].entry, saved[k]);
        EXPECT_EQ(trend.columns[k].read, k != 2) << k;
    }
    EXPECT_EQ(trend.columns[2].total, 0);
    // The record keeps the name as U+FFFD; the comparison's path of a scan still finds it.
    EXPECT_EQ(trend.sizes[0], (Sizes{none, 10'000'000, none, 30'000'000, none}));
}

TEST(Trend, ParallelReadsGiveTheSameTrend) {
    auto load = [](const HistoryEntry& e) {
        return std::make_shared<const ScanResult>(ScanResult{recordTree(e.id[7] - '0'), 0});
    };
    const std::vector<std::string> paths = {"/p/grow/new.bin", "/p/dup", "/p"};
    EXPECT_EQ(Records::buildTrend(fiveEntries(), paths, load, 3),
              Records::buildTrend(fiveEntries(), paths, load, 1));
}

} // namespace
} // namespace tokiro
