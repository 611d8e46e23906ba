/*
 * Moves several items of a scanned tree to the Trash in one call and checks that this gives one
 * question, one patch of the tree and one message naming what stayed behind. Mixed writes real
 * files, scans them through the model and keeps the tree's root, in which the tests look up nodes
 * by relative path. Root sizes and totals are read before a move, since the move shrinks them. The
 * last test drives the picks, which feed the same batch move.
 */
#include "rig.h"
#include "tree/paths.h"
#include "words/format.h"

#include <QSignalSpy>

using namespace tokiro;
using namespace tokiro::test;

namespace {

// A scanned place in $HOME holding items the Trash may take, one inside a repository (which the
// guard refuses) and one deleted behind the window's back.
struct Mixed {
    // The files must be on disk before scanAndSave, as the nodes come from that walk. Yes is the
    // standing answer; a test that needs another replaces it.
    Mixed() {
        place = emptyPlace("mixed");
        makeDir(place + "/sub");
        makeDir(place + "/.git");
        writeFile(place + "/a.bin", 2'000'000);
        writeFile(place + "/sub/b.bin", 3'000'000);
        writeFile(place + "/sub/c.bin", 1'500'000);
        writeFile(place + "/.git/pack.bin", 2'000'000);
        writeFile(place + "/gone.bin", 1'200'000);
        rig.answers.answer = [](const Alert&) { return true; };
        scanAndSave(rig.m(), place);
        // Borrowed from the model, so it holds while this result stays on screen.
        root = rig.m().result()->root.get();
    }
    // Follows the path one name at a time and gives null at the first name missing. For
    // "sub/b.bin" (9 characters) the first slash is at 3, so "sub" is looked up and from becomes
    // 4; then no slash is left, the end 9 stands in, "b.bin" is looked up and from becomes 10,
    // which ends the loop.
    Node* at(const std::string& relative) {
        Node* n = root;
        std::size_t from = 0;
        while (n && from <= relative.size()) {
            const std::size_t slash = std::min(relative.find('/', from), relative.size());
            n = child(n, relative.substr(from, slash - from));
            from = slash + 1;
        }
        return n;
    }
    Rig rig;
    std::string place;
    Node* root = nullptr;
};

} // namespace

TEST(ModelBatchTrash, OneQuestionMovesTheAllowedNamesTheRestAndPatchesOnce) {
    Mixed s;
    auto& m = s.rig.m();
    Node* a = s.at("a.bin");
    Node* sub = s.at("sub");
    Node* b = s.at("sub/b.bin");
    Node* pack = s.at(".git/pack.bin");
    Node* gone = s.at("gone.bin");
    ASSERT_TRUE(a && sub && b && pack && gone);
    // Deleted after the scan: the tree still has the node, so the move is what finds the file
    // missing.
    std::filesystem::remove(s.place + "/gone.bin");
    const std::int64_t rootSize = s.root->size;
    const std::int64_t moving = a->size + sub->size;
    const std::int64_t total = totalOf(*m.summary());
    // The folder on screen and the selection both lie in what is about to leave, so the move has
    // to bring the screen back to a folder that remains.
    m.setFolder(m.ref(sub));
    m.setSelected(m.ref(b));

    QSignalSpy summaries(&m, &Model::summaryChanged);
    QSignalSpy results(&m, &Model::resultChanged);
    // b.bin lies inside sub: it goes with it and is neither asked about nor counted twice.
    const auto outcome = m.trashAll(std::vector<Node*>{a, pack, sub, b, gone});

    ASSERT_EQ(s.rig.answers.asked.size(), 1u);
    const Alert& alert = s.rig.answers.asked[0];
    EXPECT_EQ(alert.message, "3件をゴミ箱に入れる？");
    // gone.bin is still listed and summed here, as its absence comes out at the move; movedBytes
    // below leaves it out.
    EXPECT_EQ(alert.informative, "~/mixed/a.bin\n~/mixed/sub\n~/mixed/gone.bin\n合計 " +
                                     tokiro::format(moving + gone->size) +
                                     "\n\nゴミ箱から戻せる。ゴミ箱を空にするまで、空き容量は増えない。");
    EXPECT_EQ(alert.confirmButton, "ゴミ箱に入れる");

    using State = DiskGate::BatchItem::State;
    // Five nodes went in and four outcomes are counted: a.bin and sub moved, pack.bin refused,
    // gone.bin gone, and b.bin covered by sub.
    EXPECT_EQ(outcome.count(State::moved), 2u);
    EXPECT_EQ(outcome.count(State::refused), 1u);
    EXPECT_EQ(outcome.count(State::gone), 1u);
    EXPECT_EQ(outcome.movedBytes, moving);
    EXPECT_FALSE(exists(s.place + "/a.bin"));
    EXPECT_FALSE(exists(s.place + "/sub"));
    EXPECT_TRUE(exists(s.place + "/.git/pack.bin"));

    // What moved and what is gone left the tree; the refused item stays.
    EXPECT_EQ(child(s.root, "a.bin"), nullptr);
    EXPECT_EQ(child(s.root, "sub"), nullptr);
    EXPECT_EQ(child(s.root, "gone.bin"), nullptr);
    EXPECT_EQ(s.at(".git/pack.bin"), pack);
    EXPECT_EQ(s.root->size, rootSize - moving - gone->size);
    EXPECT_EQ(totalOf(*m.summary()), total - moving - gone->size);
    EXPECT_EQ(m.folderNode(), s.root);
    EXPECT_EQ(m.selectedNode(), nullptr);
    // Three nodes left the tree, yet each signal came once.
    EXPECT_EQ(summaries.count(), 1);
    EXPECT_EQ(results.count(), 1);

    EXPECT_EQ(m.message(), QString::fromStdString("ゴミ箱に入れた：2件（" + tokiro::format(moving) +
                                                  "）。入れなかった 2件：pack.bin（ここからは消せない）、"
                                                  "gone.bin（もう見つからない）"));
}

TEST(ModelBatchTrash, NoAnswerMovesNothingAndAllRefusedAsksNothing) {
    struct Case {
        const char* label;
        bool yes;
        std::vector<std::string> items;
        std::size_t asked;
        const char* message;
    } cases[] = {
        {"answered no", false, {"a.bin", "sub/c.bin"}, 1, ""},
        {"only refused items",
         true,
         {".git/pack.bin"},
         0,
         "入れなかった 1件：pack.bin（ここからは消せない）"},
    };
    for (const auto& c : cases) {
        Mixed s;
        auto& m = s.rig.m();
        // The second case has a yes ready, which shows that the refusal holds without the question
        // being put.
        s.rig.answers.answer = [&](const Alert&) { return c.yes; };
        std::vector<Node*> nodes;
        for (const auto& item : c.items)
            nodes.push_back(s.at(item));
        const std::int64_t rootSize = s.root->size;
        QSignalSpy summaries(&m, &Model::summaryChanged);
        (void)m.trashAll(nodes);
        EXPECT_EQ(s.rig.answers.asked.size(), c.asked) << c.label;
        EXPECT_EQ(s.root->size, rootSize) << c.label;
        EXPECT_EQ(summaries.count(), 0) << c.label;
        for (const auto& item : c.items)
            EXPECT_TRUE(exists(s.place + "/" + item)) << c.label << ": " << item;
        EXPECT_EQ(m.message(), QString::fromUtf8(c.message)) << c.label;
    }
}

TEST(ModelBatchTrash, OneAllowedItemIsAskedAboutByName) {
    Mixed s;
    auto& m = s.rig.m();
    Node* a = s.at("a.bin");
    const std::int64_t size = a->size;
    (void)m.trashAll(std::vector<Node*>{a, s.at(".git/pack.bin")});
    // Two nodes were given but one may move, so the question uses its name instead of a count.
    ASSERT_EQ(s.rig.answers.asked.size(), 1u);
    EXPECT_EQ(s.rig.answers.asked[0].message, "「a.bin」をゴミ箱に入れる？");
    EXPECT_EQ(m.message(), QString::fromStdString("ゴミ箱に入れた：~/mixed/a.bin（" + tokiro::format(size) +
                                                  "）。入れなかった 1件：pack.bin（ここからは消せない）"));
}

TEST(ModelPicks, CtrlAndShiftPickSeveralRowsAndWhatLeavesTheTreeLeavesThePicks) {
    Mixed s;
    auto& m = s.rig.m();
    Node* a = s.at("a.bin");
    Node* sub = s.at("sub");
    Node* b = s.at("sub/b.bin");
    Node* gone = s.at("gone.bin");
    const auto picked = [&] {
        std::vector<Node*> out;
        for (const NodeRef& r : m.picks())
            out.push_back(r.node());
        return out;
    };
    // The steps build on each other, each starting from the picks the one before left. The byte
    // counts are worked out here, before any step runs.
    struct Step {
        const char* label;
        std::function<void()> act;
        std::vector<Node*> picks;
        Node* selected;
        std::int64_t bytes;
    } steps[] = {
        {"a plain selection is a pick of one", [&] { m.setSelected(m.ref(a)); }, {a}, a, a->size},
        {"Ctrl adds", [&] { m.togglePick(m.ref(gone)); }, {a, gone}, gone, a->size + gone->size},
        {"Ctrl again takes out, the selection goes back",
         [&] { m.togglePick(m.ref(gone)); },
         {a},
         a,
         a->size},
        {"a range from the anchor",
         [&] {
             m.pickRange({m.ref(a), m.ref(sub), m.ref(gone)}, m.ref(gone));
         },
         {a, sub, gone},
         gone,
         a->size + sub->size + gone->size},
        {"one inside another counts once",
         [&] {
             // b stays a pick of its own, but its bytes are already in sub's: by file lengths
             // 2,000,000 + 4,500,000, without another 3,000,000.
             m.pickRange({m.ref(a), m.ref(sub), m.ref(b)}, m.ref(b));
         },
         {a, sub, b},
         b,
         a->size + sub->size},
        {"a plain selection drops the others", [&] { m.setSelected(m.ref(sub)); }, {sub}, sub, sub->size},
    };
    for (const auto& step : steps) {
        step.act();
        EXPECT_EQ(picked(), step.picks) << step.label;
        EXPECT_EQ(m.selectedNode(), step.selected) << step.label;
        EXPECT_EQ(m.pickedBytes(), step.bytes) << step.label;
    }
    EXPECT_EQ(m.anchor().node(), sub);

    // Moved together, the picks leave with them; another folder drops what is left over.
    m.pickRange({m.ref(a), m.ref(sub), m.ref(s.at(".git/pack.bin"))}, m.ref(a));
    m.trashAll(m.picks());
    // The refused pack.bin stays in the tree, so it stays picked.
    EXPECT_EQ(picked(), std::vector<Node*>{s.at(".git/pack.bin")});
    // gone.bin is still on disk and in the tree in this test, so two picks stand before the folder
    // changes.
    m.togglePick(m.ref(gone));
    m.setFolder(m.ref(s.at(".git")));
    EXPECT_LE(m.pickCount(), 1);
}
