/*
 * Runs the search for files of equal content over a real scanned place, from the search through
 * the choice of the copy that stays to the move to the Trash. makeCopies sets lengths, ages and
 * paths so that each rule has a known answer, and the tests read groups, progress and summary from
 * the model's DupesControl. The search ends later than the call that starts it, so a test either
 * waits for searching() to turn false or interrupts it first.
 */
#include "rig.h"
#include "words/format.h"

using namespace tokiro;
using namespace tokiro::test;

namespace {

// Three copies of one movie of different ages, two of a pack of which one sits in a repository
// (the guard refuses it), and files with no copy. Every file of one length has the same bytes.
std::string makeCopies(const std::string& name) {
    const std::string place = emptyPlace(name);
    for (const char* dir : {"/a", "/b", "/c", "/c/deep", "/.git"})
        makeDir(place + dir);
    for (const char* copy : {"/a/movie.bin", "/b/movie.bin", "/c/deep/movie.bin"})
        writeFile(place + copy, 3'000'000);
    // Set after the writes, which would stamp the files with the present time. The ages follow the
    // path order, so the oldest movie is copy 0 and the newest copy 2.
    setModified(place + "/a/movie.bin", 1'600'000'000);
    setModified(place + "/b/movie.bin", 1'650'000'000);
    setModified(place + "/c/deep/movie.bin", 1'700'000'000);
    writeFile(place + "/pack.bin", 2'000'000);
    writeFile(place + "/.git/pack.bin", 2'000'000);
    // No other file has this length, so it needs no reading: the 13 MB of progress expected below
    // are 3 × 3 MB + 2 × 2 MB.
    writeFile(place + "/alone.bin", 2'500'000);
    return place;
}

// For each group, the index into its copies of the one that stays.
std::vector<std::size_t> keptOf(const DupesControl& c) {
    std::vector<std::size_t> out;
    for (const auto& g : const_cast<DupesControl&>(c).groups()->groups())
        out.push_back(g.kept);
    return out;
}

} // namespace

TEST(ModelCopies, FindsTheGroupsKeepsOneByTheRuleAndTrashesTheRestOnce) {
    Rig rig;
    auto& m = rig.m();
    const std::string place = makeCopies("copies");
    scanAndSave(m, place);
    DupesControl& copies = *m.copies();
    QStringList progress;
    // Connected before the search starts, or its first text would be missed.
    QObject::connect(&copies, &DupesControl::progressChanged, &copies,
                     [&] { progress << copies.progress(); });
    m.findCopies(m.root());
    EXPECT_TRUE(copies.shown());
    ASSERT_TRUE(waitFor([&] { return !copies.searching(); }));
    // Bytes read of those to read: the three movies and the two packs, read whole.
    EXPECT_EQ(progress.first(), QStringLiteral("同じファイルを探している…　"));
    EXPECT_TRUE(progress.contains(QStringLiteral("同じファイルを探している…　13 MB / 13 MB")))
        << progress.join("|").toStdString();
    EXPECT_EQ(copies.progress(), QString());

    // A reference to the control's own list: the checks after the move and after the second search
    // read the new state through it.
    const auto& groups = copies.groups()->groups();
    ASSERT_EQ(groups.size(), 2u);
    // The larger saving first, each group's copies by path.
    EXPECT_EQ(groups[0].frees, 6'000'000);
    ASSERT_EQ(groups[0].copies.size(), 3u);
    EXPECT_EQ(groups[0].copies[2].paths, std::vector<std::string>{place + "/c/deep/movie.bin"});
    EXPECT_EQ(groups[0].copies[0].modified, 1'600'000'000);
    EXPECT_TRUE(groups[0].left.empty());
    // Only one copy of the pack may go: the group stays as it is and says why.
    EXPECT_EQ(groups[1].left, "この組はそのまま：残す一つのほかはここからは消せない");
    // ".git" sorts before "pack.bin", so the refused copy is the first.
    EXPECT_EQ(groups[1].copies[0].refusal, "ここはアプリからは消せない（ファイルマネージャで確認してね）");
    // 6,000,000 for two movies and 2,000,000 for one pack: the group that stays as it is counts
    // here, while goingBytes leaves it out.
    EXPECT_EQ(copies.summary(), QString::fromStdString("同じ中身のファイル 2組・一つずつ残して消せば " +
                                                       tokiro::format(8'000'000) + " 空く"));
    EXPECT_EQ(copies.rules().mid(0, 3),
              (QStringList{QStringLiteral("いちばん古い"), QStringLiteral("いちばん新しい"),
                           QStringLiteral("パスがいちばん短い")}));

    // Each step acts on what the one before left. Under the shortest path /a and /b tie, being
    // equally long, and copy 0 is kept. The last rule would pick copy 2 by itself, but the choice
    // of copy 1 by hand holds.
    struct Step {
        const char* label;
        std::function<void()> act;
        std::size_t kept;
    } steps[] = {
        {"oldest, the default", [] {}, 0},
        {"newest", [&] { copies.setRule(1); }, 2},
        {"shortest path", [&] { copies.setRule(2); }, 0},
        {"chosen by hand", [&] { copies.keep(0, 1); }, 1},
        {"a new rule keeps what was chosen", [&] { copies.setRule(1); }, 1},
    };
    for (const auto& s : steps) {
        s.act();
        EXPECT_EQ(keptOf(copies)[0], s.kept) << s.label;
    }
    EXPECT_EQ(copies.goingCount(), 2);
    EXPECT_EQ(copies.goingBytes(), 6'000'000);

    rig.answers.answer = [](const Alert&) { return true; };
    const std::int64_t rootSize = m.root().size();
    copies.trashRest();
    ASSERT_EQ(rig.answers.asked.size(), 1u);
    EXPECT_EQ(rig.answers.asked[0].message, "2件をゴミ箱に入れる？");
    EXPECT_FALSE(exists(place + "/a/movie.bin"));
    EXPECT_TRUE(exists(place + "/b/movie.bin"));
    EXPECT_FALSE(exists(place + "/c/deep/movie.bin"));
    EXPECT_TRUE(exists(place + "/pack.bin"));
    EXPECT_TRUE(exists(place + "/.git/pack.bin"));
    // The bound is loose: the two movies hold 6,000,000 bytes, and the tree's size has to fall by
    // more than 5,000,000.
    EXPECT_LT(m.root().size(), rootSize - 5'000'000);
    // The movie is down to one copy and leaves the list; the pack's group stays.
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_FALSE(groups[0].left.empty());
    EXPECT_EQ(copies.goingCount(), 0);

    // Searched again over the tree as the move patched it, what is left is found again.
    m.findCopies(m.root());
    ASSERT_TRUE(waitFor([&] { return !copies.searching(); }));
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].copies.size(), 2u);
    EXPECT_EQ(copies.summary(), QString::fromStdString("同じ中身のファイル 1組・一つずつ残して消せば " +
                                                       tokiro::format(2'000'000) + " 空く"));
}

TEST(ModelCopies, AStoppedOrReplacedSearchShowsNothingLate) {
    // Stopping leaves the search shown with a closing text; the other two interruptions hide it
    // and clear the text.
    struct Case {
        const char* label;
        std::function<void(Model&)> interrupt;
        bool shown;
        QString progress;
    } cases[] = {
        {"stopped", [](Model& m) { m.copies()->stop(); }, true, QStringLiteral("探すのをやめた")},
        {"closed", [](Model& m) { m.copies()->close(); }, false, QString()},
        {"another tree on screen", [](Model& m) { m.leaveResults(); }, false, QString()},
    };
    for (const auto& c : cases) {
        Rig rig;
        auto& m = rig.m();
        scanAndSave(m, makeCopies("copies-stop"));
        m.findCopies(m.root());
        // The interruption has to meet a search still under way, or the case would say nothing
        // about late results.
        ASSERT_TRUE(m.copies()->searching()) << c.label;
        c.interrupt(m);
        settle(m);
        EXPECT_FALSE(m.copies()->searching()) << c.label;
        EXPECT_EQ(m.copies()->shown(), c.shown) << c.label;
        EXPECT_EQ(m.copies()->progress(), c.progress) << c.label;
        EXPECT_EQ(m.copies()->groups()->count(), 0) << c.label;
    }
}

TEST(ModelCopies, OnlyAFolderIsSearched) {
    Rig rig;
    auto& m = rig.m();
    const std::string place = makeCopies("copies-file");
    scanAndSave(m, place);
    Node* file = child(m.root().node(), "alone.bin");
    EXPECT_EQ(m.refusal(Model::FileAction::FindCopies, m.ref(file)),
              QStringLiteral("フォルダでないので探せない"));
    EXPECT_EQ(m.refusal(Model::FileAction::FindCopies, m.root()), QString());
    // The call is refused with the same words that refusal gives beforehand, and nothing opens.
    m.findCopies(file);
    EXPECT_FALSE(m.copies()->shown());
    EXPECT_EQ(m.message(), QStringLiteral("フォルダでないので探せない"));
}
