// The index the search by name answers from, and the search over the tree on screen.
#include "app/name_index.h"
#include "rig.h"

using namespace tokiro;
using namespace tokiro::test;

namespace {

// A flat tree of files of these names, each larger than the next unless sizes are given.
struct Flat {
    // Without `sizes` the files get 1000, 999, 998 and so on, so answers sorted by size come in
    // the order of `names`. If sizes are given there must be one for each name, as both are read
    // by the same index.
    explicit Flat(std::vector<std::string> names, std::vector<std::int64_t> sizes = {}) {
        root = std::make_unique<Node>("/t", true, std::nullopt, nullptr);
        for (std::size_t i = 0; i < names.size(); ++i) {
            Node* n = root->addChild(names[i], false, Category::other);
            n->size = sizes.empty() ? static_cast<std::int64_t>(1000 - i) : sizes[i];
        }
        index = NameIndex(NameIndex::gather(*root));
    }
    std::vector<std::string> find(const QString& query, std::size_t limit = 200,
                                  const std::function<bool(const Node*)>& keep = {}) const {
        std::vector<std::string> out;
        for (const Node* n : index.find(query, limit, keep))
            out.push_back(n->name.str());
        return out;
    }
    // Owns the nodes whose addresses the index hands out, so it has to live as long as the index
    // is asked.
    std::unique_ptr<Node> root;
    NameIndex index;
};

} // namespace

TEST(NameIndex, NamesMatchWhateverTheirFormAndCase) {
    struct Case {
        const char* label;
        std::string name;
        const char* query;
        bool found;
    } cases[] = {
        {"ASCII, any case", "Holiday-Photos.JPG", "photos.jpg", true},
        {"a query in capitals", "report.pdf", "REPORT", true},
        {"NFD name, NFC query", "\u30ab\u3099\u30a4\u30c9.txt" /* ガイド decomposed */, "ガイド", true},
        {"NFC name, NFD query", "ガイド.txt", "\u30ab\u3099\u30a4\u30c9", true},
        {"half-width kana name", "\uff76\uff9e\uff72\uff84\uff9e.txt" /* ｶﾞｲﾄﾞ */, "ガイド", true},
        {"half-width kana query", "ガイド.txt", "\uff76\uff9e\uff72\uff84\uff9e", true},
        {"full-width letters", "\uff21\uff22\uff23.doc" /* ＡＢＣ */, "abc", true},
        {"accents folded only in case", "Caf\u00c9", "caf\u00e9", true},
        {"accents are not dropped", "Cafe", "caf\u00e9", false},
        {"hiragana is not katakana", "がいど", "ガイド", false},
        {"a name that is not UTF-8", "caf\xe9-\xff.bin", "caf", true},
        {"a part", "node_modules", "e_mod", true},
        {"not there", "report.pdf", "reports", false},
    };
    for (const auto& c : cases) {
        // The second file contains none of the queries, so exactly one answer means that the name
        // under test matched and nothing else did.
        const Flat t({c.name, "other"});
        const auto found = t.find(QString::fromUtf8(c.query));
        EXPECT_EQ(found.size() == 1 && found[0] == c.name, c.found) << c.label;
    }
}

TEST(NameIndex, TheLargestComeFirstEqualSizesInTreeOrderAndAtMostTheLimit) {
    // By size `b` would lead, but it has no `a`. Of the rest, a2 and a3 share 30 bytes and keep
    // their tree order, then come a1 with 10 and a4 with 5.
    const Flat t({"a1", "b", "a2", "a3", "a4"}, {10, 99, 30, 30, 5});
    EXPECT_EQ(t.find(QStringLiteral("a")), (std::vector<std::string>{"a2", "a3", "a1", "a4"}));
    EXPECT_EQ(t.find(QStringLiteral("a"), 2), (std::vector<std::string>{"a2", "a3"}));
    // What `keep` refuses makes room for the next.
    EXPECT_EQ(t.find(QStringLiteral("a"), 2, [](const Node* n) { return n->name != "a3"; }),
              (std::vector<std::string>{"a2", "a1"}));
}

TEST(NameIndex, AQueryNeverSpansTwoNamesNorFindsInAnEmptyOne) {
    // Laid end to end the names read `abcd`, which contains `bc`; a search through one joined text
    // that did not mind the borders would answer here.
    const Flat t({"ab", "cd"});
    EXPECT_TRUE(t.find(QStringLiteral("bc")).empty());
    EXPECT_TRUE(t.find(QString()).empty());
    EXPECT_TRUE(t.find(QStringLiteral("b")).size() == 1);
    EXPECT_TRUE(Flat({}).find(QStringLiteral("a")).empty());
}

TEST(NameIndex, TheRootIsLeftOutAndEveryOtherNodeIsIn) {
    Node root("/srv/data", true, std::nullopt, nullptr);
    Node* a = root.addChild("data-a", true, std::nullopt);
    a->addChild("data-b", false, Category::other);
    root.addChild("data-c", false, Category::other);
    // The walk visits a folder, then what it holds, then its next sibling; going level by level,
    // data-c would come before data-b.
    const auto gathered = NameIndex::gather(root);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < gathered.nodes.size(); ++i)
        names.push_back(std::string(gathered.name(i)));
    EXPECT_EQ(names, (std::vector<std::string>{"data-a", "data-b", "data-c"}));
}

TEST(ModelSearch, FindsTheItemsOfTheTreeOnScreenAndGoesToOne) {
    Rig rig;
    auto& m = rig.m();
    const std::string place = makePlace("search-place");
    scanAndSave(m, place);
    // A saved record does not mean that the search can answer yet, so the index needs a wait of
    // its own.
    ASSERT_TRUE(waitFor([&] { return m.searchReady(); }));
    auto found = m.findByName(QStringLiteral("A.BIN"));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].node()->path(), place + "/sub/a.bin");
    // Largest first: big.bin (3 MB) before the two of 2 MB, sub (4 MB) first of all.
    found = m.findByName(QStringLiteral("b"));
    std::vector<std::string> names;
    for (const auto& r : found)
        names.push_back(r.node()->name.str());
    EXPECT_EQ(names, (std::vector<std::string>{"sub", "big.bin", "a.bin", "b.bin"}));

    m.setTab(0);
    m.goTo(m.findByName(QStringLiteral("a.bin"))[0]);
    EXPECT_EQ(m.tab(), 1);
    EXPECT_EQ(m.folderNode()->name, "sub");
    EXPECT_EQ(m.selectedNode()->name, "a.bin");

    // Another tree: the index of this one goes at once, before the next is made.
    m.apply(treeOf({{Category::other, 5'000'000}}), Summary(*treeOf({}).root));
    // While no index is ready, findByName gives an empty list instead of nodes of the tree that
    // was replaced.
    EXPECT_FALSE(m.searchReady());
    EXPECT_TRUE(m.findByName(QStringLiteral("a.bin")).isEmpty());
    // treeOf names its first file f0, so an answer means the index of the new tree is in place.
    EXPECT_TRUE(waitFor([&] { return m.findByName(QStringLiteral("f0")).size() == 1; }));
}

TEST(ModelSearch, WhatLeavesTheTreeLeavesTheAnswersAndAFolderWalkedAgainAddsItsNew) {
    Rig rig;
    auto& m = rig.m();
    rig.answers.answer = [](const Alert&) { return true; };
    const std::string place = makePlace("search-trash");
    scanAndSave(m, place);
    ASSERT_TRUE(waitFor([&] { return m.searchReady(); }));
    m.trash(child(child(m.result()->root.get(), "sub"), "a.bin"));
    // At once, before the index is made again.
    EXPECT_TRUE(m.findByName(QStringLiteral("a.bin")).isEmpty()) << m.message().toStdString();
    // Written behind the model's back and big enough to stay a node of its own; walking `sub`
    // again is what brings it into the tree.
    writeFile(place + "/sub/fresh.bin", 2'000'000);
    m.rescanFolder(m.ref(child(m.result()->root.get(), "sub")));
    // The end of the walk and the new index are separate events, hence the second wait below.
    ASSERT_TRUE(waitFor([&] { return m.rescanning() == 0; }));
    EXPECT_TRUE(waitFor([&] { return m.findByName(QStringLiteral("fresh")).size() == 1; }));
    // Lets the work still queued end while the Rig and its store are alive.
    settle(m);
}
