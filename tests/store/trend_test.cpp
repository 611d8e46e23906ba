/*
 * Checks the trend of item sizes over a series of records, built in two ways: by walking each
 * record's tree, and by reading the record's text without one. recordTree gives five variants of
 * one small folder and fiveEntries the matching history entries, so column k of a trend stands for
 * variant k. The tree way is first held against literal figures and against the comparison of
 * neighbouring records, and then serves as the reference for the text way. The store tests save
 * the same variants to disk and make some of them unreadable, so gaps are followed from the file
 * to the column.
 */
#include "store/compare.h"
#include "store/store.h"
#include "store/trend.h"
#include "support/fixture.h"

#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <string_view>

namespace tokiro {
namespace {

using Records::Trend;
using Sizes = std::vector<std::optional<std::int64_t>>;
// A gap in a row of sizes: the item was absent from that record, or the record could not be read.
// A size of 0 is a different answer, for an item that was there.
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
    // The file has 10,000,000 bytes times k, so "grow" comes to 4,096 for k = 0 and 4 and to
    // 20,004,096 for k = 2. The folder's size is raised by hand because add sets only the size of
    // the new node.
    if (k >= 1 && k <= 3) grow->size += add(grow, "new.bin", false, Category::dev, 10'000'000 * k)->size;
    add(root.get(), "dup", false, Category::other, 1'000'000);
    // Only this second "dup" varies with k, so the row for "/p/dup" shows which of the two
    // siblings was taken.
    add(root.get(), "dup", false, Category::other, 2'000'000 + k);
    add(root.get(), "caf\xE9", false, Category::other, 3'000'000);
    // Sums the direct children only, so "grow" must have its final size by now. With the 700 loose
    // bytes added below, k = 0 gives 5,000,000 + 4,096 + 1,000,000 + 2,000,000 + 3,000,000 + 700 =
    // 11,004,796.
    for (const auto& c : root->children)
        root->size += c->size;
    root->size += 700;
    return root;
}

HistoryEntry entry(int k) {
    // The character at index 7 of the id is the digit k, and ParallelReadsGiveTheSameTrend reads
    // it back from there to choose a tree. This holds only while k has one digit.
    return HistoryEntry{
        "2026121" + std::to_string(k) + "-120000.json", 1.7e9 + k * 86'400.0, "folder", "/p", 0, 0};
}

std::vector<HistoryEntry> fiveEntries() {
    std::vector<HistoryEntry> out;
    for (int k = 0; k < 5; ++k)
        out.push_back(entry(k));
    return out;
}

// The tree at index k fills column k, and a null tree is passed over, which leaves its column
// without figures. There may be at most five trees, as the columns come from fiveEntries. finish
// is called on an rvalue, so the builder is used up by it.
Trend trendOf(const std::vector<std::string>& paths, const std::vector<std::unique_ptr<Node>>& trees) {
    Records::TrendBuilder builder(fiveEntries(), paths);
    for (std::size_t k = 0; k < trees.size(); ++k)
        if (trees[k]) builder.add(k, *trees[k]);
    return std::move(builder).finish();
}

// The five records of recordTree saved as one place, the third one's file then removed.
void saveFiveLosingTheThird(Store& store, const std::string& folder, std::vector<HistoryEntry>& saved) {
    for (int k = 0; k < 5; ++k) {
        ScanResult result{recordTree(k), 0};
        auto outcome =
            store.save(result, Target::folder("/p"), DiskSpace{100'000'000, 1}, 1.7e9 + k * 3'600.0);
        // A fatal assertion leaves only the function it stands in, so this helper returns void and
        // its callers wrap it in ASSERT_NO_FATAL_FAILURE; otherwise they would go on with fewer
        // than five entries.
        ASSERT_TRUE(std::holds_alternative<HistoryEntry>(outcome));
        saved.push_back(std::get<HistoryEntry>(outcome));
    }
    // The entry stays in `saved` while its file is gone, so a later load of saved[2] fails. The
    // path relies on the store naming a record's file by the entry's id, directly inside its
    // folder.
    std::remove((folder + "/" + saved[2].id).c_str());
}

TEST(Trend, AnItemsSizeInEveryRecordWithGapsWhereItWasAbsent) {
    std::vector<std::unique_ptr<Node>> trees;
    for (int k = 0; k < 5; ++k)
        trees.push_back(recordTree(k));
    // Each case is one path and its expected row. Sizes(5) is five gaps, while Sizes(5, 3'000'000)
    // is the same size five times. The two spellings of the "caf" name must find the same item,
    // whether the path holds the scanned byte or the U+FFFD that a record keeps in its place.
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
    // All paths go into one trend, whose rows follow the order of the paths asked for, so row i
    // can be held against case i.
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
        // A folder adds to its category only what its children do not account for. For k = 2 that
        // is 20,004,096 - 20,000,000 = 4,096 for "grow", plus the 20,000,000 of "new.bin" itself.
        EXPECT_EQ(column.categories[id(Category::dev)], 4'096 + (k >= 1 && k <= 3 ? 10'000'000 * k : 0)) << k;
        EXPECT_EQ(column.categories[id(Category::photos)], 700) << k;
        // Both siblings named "dup" count here, although the row of their path shows only the
        // later one: k = 3 gives 1,000,000 + 2,000,003 + 3,000,000 = 6,000,003.
        EXPECT_EQ(column.categories[id(Category::other)], 1'000'000 + 2'000'000 + k + 3'000'000) << k;
        EXPECT_EQ(column.categories[id(Category::music)], 0) << k;
    }
}

TEST(Trend, UnderTheRootSlashItemsBeginWithOneSlash) {
    auto root = std::make_unique<Node>("/", true, std::nullopt, nullptr);
    root->addChild("a", true, std::nullopt)->addChild("b", false, Category::other)->size = 7;
    // The root's own slash already separates it from "a", so "/a/b" finds the file, while "//a/b"
    // holds an empty name and is a gap. The root itself gives 0 and no gap: it is present, only
    // its size was never set.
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
        // Without this, a comparison that found nothing would let the loops below pass with no
        // check made.
        ASSERT_FALSE(changes.empty());
        std::vector<std::string> paths;
        for (const auto& c : changes)
            paths.push_back(c.path);
        const Trend trend = trendOf(paths, trees);
        for (std::size_t i = 0; i < changes.size(); ++i) {
            // The comparison reports 0 for a side where the item is absent and the trend reports a
            // gap, so value_or(0) brings the two to the same form.
            EXPECT_EQ(trend.sizes[i][k - 1].value_or(0), changes[i].before) << changes[i].path;
            EXPECT_EQ(trend.sizes[i][k].value_or(0), changes[i].after) << changes[i].path;
        }
    }
}

TEST(Trend, ReadFromTheStoreARecordThatCannotBeReadIsAColumnWithoutFigures) {
    test::TempDir dir;
    Store store(dir.path());
    std::vector<HistoryEntry> saved;
    ASSERT_NO_FATAL_FAILURE(saveFiveLosingTheThird(store, dir.path(), saved));
    int reads = 0;
    // With 1 as the last argument the reads do not run in parallel, so a plain int can count them;
    // the test that passes 3 to readTrend counts with an atomic.
    const Trend trend = Records::buildTrend(
        saved, {"/p/grow/new.bin"},
        [&](const HistoryEntry& e) {
            ++reads;
            auto loaded = store.load(e);
            // A null pointer says that the record could not be read. Its column then keeps the
            // entry, but with `read` false, a total of 0 and a gap in every row.
            return loaded ? std::make_shared<const ScanResult>(std::move(*loaded)) : nullptr;
        },
        1);
    // One call for each entry: the record whose file is missing is asked for too, and asked for
    // once.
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
        // Each call makes a new tree from the digit in the id, so calls that run at the same time
        // share no nodes.
        return std::make_shared<const ScanResult>(ScanResult{recordTree(e.id[7] - '0'), 0});
    };
    const std::vector<std::string> paths = {"/p/grow/new.bin", "/p/dup", "/p"};
    // The whole trends are compared, columns and rows, so a record that finished out of turn and
    // landed in another's column would show.
    EXPECT_EQ(Records::buildTrend(fiveEntries(), paths, load, 3),
              Records::buildTrend(fiveEntries(), paths, load, 1));
}

// The trend of one record as the trees give it: the text read into a tree, the tree walked.
Trend trendOfTree(const std::string& text, const std::vector<std::string>& paths) {
    return Records::buildTrend(
        {entry(0)}, paths,
        [&](const HistoryEntry&) -> std::shared_ptr<const ScanResult> {
            // readSnapshot gives nothing for a text it refuses, and the null passed on then makes
            // an unread column, which is what the text way must arrive at too.
            auto tree = Records::readSnapshot(text);
            return tree ? std::make_shared<const ScanResult>(std::move(*tree)) : nullptr;
        },
        1);
}

// The same single column by way of readTrend, with the whole text fed in one piece. The nullptr
// stands where a lookup of trees already in memory can go. The value of feed is returned as the
// success of the read. Where the reader cannot do without a tree, readTrend still has to reach the
// tree's result.
Trend trendOfText(const std::string& text, const std::vector<std::string>& paths) {
    return Records::readTrend(
        {entry(0)}, paths, nullptr,
        [&](const HistoryEntry&, const std::function<bool(std::string_view)>& feed) { return feed(text); },
        1);
}

std::string record(const std::string& root) {
    // The root's text is put in unchecked, so a case can pass a broken object, or close it early
    // and add more keys, as the one with a second "root":5 does.
    return R"({"version":1,"unreadable":0,"root":)" + root + "}";
}

// Folders "d" nested `levels` deep below "/p", each 1,000 bytes more than the one inside.
std::string chain(int levels) {
    // The outermost folder is written first, with the largest size, and `close` gathers one ending
    // for each level. chain(2) gives a "d" of 2,000 bytes that holds a "d" of 1,000 with an empty
    // list.
    std::string open, close;
    for (int level = levels; level >= 1; --level) {
        open += R"({"n":"d","d":true,"c":4,"l":[[7,10]],"s":)" + std::to_string(1'000 * level) + R"(,"k":[)";
        close += "]}";
    }
    return record(R"({"n":"/p","d":true,"s":100000,"k":[)" + open + close + "]}");
}

TEST(Trend, ATextReadWithoutItsTreeGivesWhatTheTreeGives) {
    using Outcome = Records::TrendBuilder::Reader::Outcome;
    // The largest signed 64-bit number, kept as text so that it can be joined into the JSON of the
    // cases at the limits.
    constexpr auto max = "9223372036854775807";
    std::string deep = "/p";
    // The same paths are asked of every case, so a path that a record lacks checks the gap there.
    // Those ending in a slash, or starting with two, also check that both ways match names alike.
    std::vector<std::string> paths = {"/p",        "/p/a",    "/p/a/b",  "/p/a/x.bin", "/p/dup",
                                      "/p/dup/in", "/p/写真", "/p/café", "/p/caf\xE9", "/p/（不正な名前）",
                                      "/p/f/g",    "/p/gone", "/a",      "//p",        "/p/"};
    // `deep` grows to 66 levels, but only the paths at levels 62 to 66 join the list. The text of
    // chain(66) has a folder at each of these, so both ways must agree on how far down items are
    // still found.
    for (int level = 1; level <= 66; ++level) {
        deep += "/d";
        if (level >= 62) paths.push_back(deep);
    }
    // `outcome` is what the reader by itself must report: `read` when the text was enough,
    // `needsTree` when the result can only be had from a tree, `refused` when the text is no
    // record. needsTree does not promise a good record: one such case has its name after its
    // children and lacks the root's size, so the tree way refuses it afterwards.
    const struct {
        const char* label;
        std::string text;
        Outcome outcome;
    } cases[] = {
        {"a record as the store writes it",
         record(
             R"({"n":"/p","d":true,"s":30000000,"l":[[2,700],[5,300]],"k":[)"
             R"({"n":"a","d":true,"s":12000000,"c":6,"l":[[6,4096]],"k":[)"
             R"({"n":"b","d":false,"s":5000000,"c":6},{"n":"x.bin","d":false,"s":6000000,"c":6}]},)"
             R"({"n":"写真","d":false,"s":3000000,"c":1},{"n":"caf\u00e9","d":false,"s":2000000,"c":11}]})"),
         Outcome::read},
        {"keys in another order, unknown keys and the optional counts",
         R"({"places":[["/p/x",13],{"a":1},7],"seconds":1.5,"entries":9,"other":{"root":5},"root":)"
         R"({"n":"/p","k":[{"s":5000000,"c":3,"x":{"k":[1]},"d":false,"n":"a"}],"s":9000000,"l":[[0,10]],)"
         R"("zz":[1,2],"d":true},"unreadable":2,"version":1})",
         Outcome::read},
        {"two siblings of one name, each with children of its own",
         record(R"({"n":"/p","d":true,"s":7000000,"k":[{"n":"dup","d":true,"s":3000000,"k":)"
                R"([{"n":"in","d":false,"s":3000000}]},{"n":"dup","d":true,"s":4000000}]})"),
         Outcome::read},
        {"names that are no file names, the later counting",
         record(R"({"n":"/p","d":true,"s":10,"k":[{"n":"a/b","d":false,"s":1},{"n":".","d":false,"s":2},)"
                R"({"n":"","d":false,"s":3},{"n":"x\u0000y","d":false,"s":4},{"n":"..","d":false,"s":5}]})"),
         Outcome::read},
        {"a name the scan gave as bytes, as the record keeps it",
         record(R"({"n":"/p","d":true,"s":10,"k":[{"n":"caf\ufffd","d":false,"s":7,"c":2}]})"),
         Outcome::read},
        {"the root \"/\"", record(R"({"n":"/","d":true,"s":10,"k":[{"n":"a","d":false,"s":7}]})"),
         Outcome::read},
        {"loose pairs repeated, malformed, of no category, in integral reals",
         record(R"({"n":"/p","d":true,"s":100,"l":[[1,5],[1,7],[3],[3,1,2],["x",4],[20,9],[4.0,6.0],7,)"
                R"({"a":1},[2,[1]],[5,1.5]],"k":[{"n":"e","d":true,"s":50,"l":[[1,9]],"l":null},)"
                R"({"n":"g","d":true,"s":50,"l":[[1,9]],"l":[[2,8]]}]})"),
         Outcome::read},
        {"categories none, unknown and beyond 64 bits",
         record(R"({"n":"/p","d":true,"s":10,"c":null,"k":[{"n":"a","d":false,"s":1,"c":99},)"
                R"({"n":"b","d":false,"s":2,"c":18446744073709551615},{"n":"c","d":false,"s":3,"c":-1}]})"),
         Outcome::read},
        {"a file with children, a folder whose list is null, a name after an empty list",
         record(R"({"n":"/p","d":true,"s":9000000,"k":[{"n":"f","d":false,"s":2000000,"c":3,"l":[[4,5]],"k":)"
                R"([{"n":"g","d":false,"s":1500000,"c":4}]},{"n":"e","d":true,"s":4096,"k":null},)"
                R"({"n":"h","d":true,"s":0,"k":[],"n":"gone"}]})"),
         Outcome::read},
        {"a chain deeper than records go", chain(66), Outcome::read},
        {"sizes at the limits, each category of one sign",
         record(std::string(R"({"n":"/p","d":true,"s":5,"c":0,"k":[{"n":"a","d":false,"c":1,"s":)") + max +
                R"(},{"n":"b","d":false,"c":1,"s":)" + max +
                R"(},{"n":"n","d":true,"s":10,"c":2,"k":[{"n":"m","d":false,"s":-5,"c":3}]}]})"),
         Outcome::read},
        {"negative sizes past the lower limit, in one category",
         record(
             R"({"n":"/p","d":true,"s":0,"l":[[1,-9223372036854775807]],"k":[{"n":"b","d":false,"c":1,"s":-2}]})"),
         Outcome::read},
        {"a folder less children of both signs",
         record(
             R"({"n":"/p","d":true,"s":100,"k":[{"n":"a","d":false,"s":7,"c":1},{"n":"b","d":false,"s":-3,"c":2}]})"),
         Outcome::read},
        {"a name after its children", record(R"({"k":[{"n":"a","d":false,"s":1}],"n":"/p","d":true,"s":1})"),
         Outcome::needsTree},
        {"a child's name after its children",
         record(
             R"({"n":"/p","d":true,"s":1,"k":[{"k":[{"n":"b","d":false,"s":1}],"n":"a","d":true,"s":1}]})"),
         Outcome::needsTree},
        {"children given twice",
         record(
             R"({"n":"/p","d":true,"s":3,"k":[{"n":"a","d":false,"s":1}],"k":[{"n":"dup","d":false,"s":2}]})"),
         Outcome::needsTree},
        {"children dropped by a null list",
         record(R"({"n":"/p","d":true,"s":3,"k":[{"n":"a","d":false,"s":1}],"k":null})"), Outcome::needsTree},
        {"a second root",
         R"({"version":1,"root":{"n":"/p","d":true,"s":1},"root":{"n":"/p","d":true,"s":2,)"
         R"("k":[{"n":"a","d":false,"s":2}]},"unreadable":0})",
         Outcome::needsTree},
        {"sizes of both signs at a limit in one category",
         record(std::string(R"({"n":"/p","d":true,"s":0,"k":[{"n":"a","d":false,"c":1,"s":)") + max +
                R"(},{"n":"b","d":false,"c":1,"s":-1}]})"),
         Outcome::needsTree},
        {"children of both signs that could pass a limit",
         record(std::string(R"({"n":"/p","d":true,"s":-2,"k":[{"n":"a","d":false,"c":1,"s":)") + max +
                R"(},{"n":"b","d":false,"c":2,"s":-1}]})"),
         Outcome::needsTree},
        {"negative children that reach the lower limit",
         record(R"({"n":"/p","d":true,"s":0,"k":[{"n":"a","d":false,"c":1,"s":-9223372036854775808},)"
                R"({"n":"b","d":false,"c":2,"s":-1}]})"),
         Outcome::needsTree},
        {"a name after its children in a text refused later",
         record(R"({"k":[{"n":"a","d":false,"s":1}],"n":"/p","d":true})"), Outcome::needsTree},
        {"no size", record(R"({"n":"/p","d":true,"k":[{"n":"a","d":false,"s":1}]})"), Outcome::refused},
        {"a child without a size", record(R"({"n":"/p","d":true,"s":1,"k":[{"n":"a","d":false}]})"),
         Outcome::refused},
        {"a size in a string", record(R"({"n":"/p","d":true,"s":"1"})"), Outcome::refused},
        {"a size with a fraction", record(R"({"n":"/p","d":true,"s":1.5})"), Outcome::refused},
        {"a size beyond 64 bits", record(R"({"n":"/p","d":true,"s":18446744073709551615})"),
         Outcome::refused},
        {"a root whose name is no path", record(R"({"n":"p","d":true,"s":1})"), Outcome::refused},
        {"a category in a string", record(R"({"n":"/p","d":true,"s":1,"c":"1"})"), Outcome::refused},
        {"loose bytes that are no list", record(R"({"n":"/p","d":true,"s":1,"l":5})"), Outcome::refused},
        {"children in an object", record(R"({"n":"/p","d":true,"s":1,"k":{}})"), Outcome::refused},
        {"a child that is no object", record(R"({"n":"/p","d":true,"s":1,"k":[1]})"), Outcome::refused},
        {"no version", R"({"unreadable":0,"root":{"n":"/p","d":true,"s":1}})", Outcome::refused},
        {"a version in a string", R"({"version":"1","unreadable":0,"root":{"n":"/p","d":true,"s":1}})",
         Outcome::refused},
        {"a root that is a number", R"({"version":1,"unreadable":0,"root":5})", Outcome::refused},
        {"a root given again as a number", record(R"({"n":"/p","d":true,"s":1},"root":5)"), Outcome::refused},
        {"a list", R"([{"version":1,"unreadable":0,"root":{"n":"/p","d":true,"s":1}}])", Outcome::refused},
        {"text after the record", record(R"({"n":"/p","d":true,"s":1})") + "x", Outcome::refused},
        {"cut short", record(R"({"n":"/p","d":true,"s":1,"k":[{"n":"a","d":false,"s":1})"), Outcome::refused},
        {"a name that is no UTF-8",
         record("{\"n\":\"/p\",\"d\":true,\"s\":1,\"k\":[{\"n\":\"caf\xE9\",\"d\":false,\"s\":1}]}"),
         Outcome::refused},
    };
    for (const auto& c : cases) {
        // The tree's trend is the reference for both checks below: the text fed whole through
        // readTrend, and the text fed in pieces to a reader of its own.
        const Trend trees = trendOfTree(c.text, paths);
        EXPECT_EQ(trendOfText(c.text, paths), trees) << c.label;
        // needsTree leaves open whether the record can be read in the end, so `read` is checked
        // against the outcome only in the other two cases.
        if (c.outcome != Outcome::needsTree) {
            EXPECT_EQ(trees.columns[0].read, c.outcome == Outcome::read) << c.label;
        }
        // In small pieces, so that names, numbers and keys are cut anywhere.
        Records::TrendBuilder builder({entry(0)}, paths);
        // The reader fills column 0 of this builder, so its finish has to come before the
        // builder's.
        Records::TrendBuilder::Reader reader(builder, 0);
        // A number of eight digits such as 30000000 is spread over at least three pieces, and a
        // character of several bytes can be split as well. substr shortens the last piece. When
        // feed returns false, the rest of the text is not offered.
        for (std::size_t at = 0; at < c.text.size(); at += 3)
            if (!reader.feed(std::string_view(c.text).substr(at, 3))) break;
        // Asked even when feed stopped early. A text that is merely cut short can be told from a
        // whole one only here, once no more pieces follow.
        EXPECT_EQ(reader.finish(), c.outcome) << c.label;
        // A text that needs its tree leaves the column to it.
        if (c.outcome != Outcome::needsTree) {
            EXPECT_EQ(std::move(builder).finish(), trees) << c.label;
        }
    }
}

TEST(Trend, ReadFromTheStoreTheTextsGiveWhatTheTreesGive) {
    test::TempDir dir;
    Store store(dir.path());
    std::vector<HistoryEntry> saved;
    ASSERT_NO_FATAL_FAILURE(saveFiveLosingTheThird(store, dir.path(), saved));
    const std::vector<std::string> paths = {"/p/grow/new.bin", "/p/dup", "/p", "/p/caf\xE9"};
    auto load = [&](const HistoryEntry& e) -> std::shared_ptr<const ScanResult> {
        auto loaded = store.load(e);
        return loaded ? std::make_shared<const ScanResult>(std::move(*loaded)) : nullptr;
    };
    // The trees give the expected trend first, with the third column already unread because its
    // file is gone. The second column is then changed by hand to match the read that is made to
    // fail below.
    Trend expected = Records::buildTrend(saved, paths, load, 1);
    // Makes sure that the second record is readable in itself, so that its gap in the result can
    // come only from the failing read.
    ASSERT_TRUE(expected.columns[1].read);
    // The second record's read fails after its whole text (as when a file grows past the limit
    // while it is read): what was fed is no record.
    expected.columns[1] = Records::TrendColumn{saved[1]};
    // Figures are kept both in the columns and in the rows of the items, so those of the second
    // record must be cleared in both places.
    for (auto& item : expected.sizes)
        item[1] = none;

    // Loaded beforehand to play the record whose tree is already in memory; the lookup below
    // returns it for the last entry and null for the others.
    const auto newest = load(saved[4]);
    // Atomic because the reads below may run on several threads at once.
    std::atomic<int> texts{0};
    const Trend trend = Records::readTrend(
        saved, paths, [&](const HistoryEntry& e) { return e.id == saved[4].id ? newest : nullptr; },
        [&](const HistoryEntry& e, const std::function<bool(std::string_view)>& feed) {
            ++texts;
            // For the third record this returns the store's own failure, since its file was
            // removed; the first and fourth are read as usual.
            if (e.id != saved[1].id) return store.read(e, feed);
            store.read(e, feed);
            return false;
        },
        3);
    // The four are the first to the fourth record. The missing third is among them, as the count
    // goes up before the read is tried.
    EXPECT_EQ(texts, 4); // the tree in memory is not read again
    EXPECT_EQ(trend, expected);
}

} // namespace
} // namespace tokiro
