/*
 * Checks how a folder's bytes are summed by category when the folder is folded, and that a saved
 * record keeps the totals of the tree it came from. The first two tests call Records::fold on
 * hand-built trees and compare the resulting Loose with one filled by hand. The last goes through
 * encoding and reading and compares Summary totals on both sides.
 */
#include "store/fold.h"
#include "store/format.h"
#include "tree/summary.h"

#include <gtest/gtest.h>

namespace tokiro {

namespace {

TEST(Fold, BytesGoToTheNearestCategory) {
    // folder (none) ─ sub (none, 300 own) ─ pic.jpg (photos 200)
    //                └ lib (cache, 100 own, loose dev 50) ─ x (none, 40 own)
    Node folder("f", true, std::nullopt, nullptr);
    // A size includes everything below, so a folder's own bytes are what its children and loose
    // pairs leave: 1,000 - 500 - 190 = 310 here, 500 - 200 = 300 in sub.
    folder.size = 1'000;
    Node* sub = folder.addChild("sub", true, std::nullopt);
    sub->size = 500;
    sub->addChild("pic.jpg", false, Category::photos)->size = 200;
    Node* lib = folder.addChild("lib", true, Category::cache);
    lib->size = 190;
    lib->loose.set(Category::dev, 50);
    lib->addChild("x", true, std::nullopt)->size = 40;

    struct Case {
        const char* what;
        std::optional<Category> fallback;
        std::vector<Loose::Entry> expected;
    };
    // Those 310 and 300 make the 610 without a category; x's 40 join lib's own 100 in cache, for
    // 140.
    std::vector<Case> cases = {
        {"no fallback: own bytes are other",
         std::nullopt,
         {{Category::photos, 200}, {Category::dev, 50}, {Category::cache, 140}, {Category::other, 610}}},
        {"the fallback takes what has no category",
         Category::music,
         {{Category::photos, 200}, {Category::music, 610}, {Category::dev, 50}, {Category::cache, 140}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Loose into;
        Records::fold(folder, into, c.fallback);
        Loose expected;
        for (auto [cat, bytes] : c.expected)
            expected.set(cat, bytes);
        EXPECT_EQ(into, expected);
        // Nothing is lost or counted twice: 200 + 50 + 140 + 610 = 1,000.
        EXPECT_EQ(into.total(), folder.size);
    }
}

TEST(Fold, OverfullFolderAddsNothingOfItsOwn) {
    Node folder("f", true, Category::dev, nullptr);
    // The pair and the child come to 80 + 50 = 130, more than the folder's 100. The remainder of
    // -30 must not turn up as a negative dev amount.
    folder.size = 100;
    folder.loose.set(Category::cache, 80);
    folder.addChild("x", false, Category::other)->size = 50;
    Loose into;
    Records::fold(folder, into, std::nullopt);
    Loose expected;
    expected.set(Category::cache, 80);
    expected.set(Category::other, 50);
    EXPECT_EQ(into, expected);
}

TEST(Fold, SavingKeepsTheSummaryTotals) {
    // Categories as a scan gives them (folders inside a categorised folder inherit it), with
    // small items at several levels so that folding moves bytes across levels.
    auto root = std::make_unique<Node>("/h", true, std::nullopt, nullptr);
    Node* lib = root->addChild("Library", true, Category::appData);
    Node* caches = lib->addChild("Caches", true, Category::cache);
    Node* tiny = caches->addChild("tiny", true, Category::cache);
    tiny->addChild("blob", false, Category::cache)->size = 900'000;
    // Just short of a million bytes it still folds, while big.zip with 3,000,000 stays a node.
    tiny->size = 999'999;
    caches->addChild("big.zip", false, Category::archives)->size = 3'000'000;
    caches->loose.set(Category::cache, 17);
    caches->size = tiny->size + 3'000'000 + 17 + 4'096;
    Node* small = lib->addChild("s", true, Category::appData);
    small->size = 604'096;
    small->loose.set(Category::appData, 600'000);
    lib->size = caches->size + small->size + 4'096;
    Node* plain = root->addChild("plain", true, std::nullopt);
    plain->addChild("song.mp3", false, Category::music)->size = 500'000;
    plain->addChild("clip.mov", false, Category::videos)->size = 400'000;
    plain->size = 904'096;
    root->addChild("doc.pdf", false, Category::documents)->size = 12;
    root->loose.set(Category::music, 5);
    root->size = lib->size + plain->size + 12 + 5 + 4'096;

    // Both figures are taken first, since the root is moved into the ScanResult below and `root`
    // is null afterwards.
    Summary before(*root);
    const std::int64_t size = root->size;
    auto record = Records::readSnapshot(Records::encodeSnapshot(ScanResult{std::move(root), 0}));
    ASSERT_TRUE(record);
    const auto& rebuilt = record->root;
    EXPECT_EQ(Summary(*rebuilt).totals, before.totals);
    EXPECT_EQ(rebuilt->size, size);
    // "tiny", "s", "plain" and "doc.pdf" went into their parents' buckets.
    ASSERT_EQ(rebuilt->children.size(), 1u);
    ASSERT_EQ(rebuilt->children[0]->children.size(), 1u);
    // Only big.zip is left under Caches.
    EXPECT_EQ(rebuilt->children[0]->children[0]->children.size(), 1u);
}

} // namespace
} // namespace tokiro
