// The patterns scans leave out: kept in the settings, used by the scans and the walk of one
// folder, counted on the status line, kept in the record and compared.
#include "rig.h"

#include <QFile>
#include <QSignalSpy>
#include <fstream>
#include <sys/stat.h>

using namespace tokiro;
using namespace tokiro::test;

TEST(ModelExclusions, TheSettingsKeepTheirPatternsInTheirFile) {
    TempDir dir;
    // Nothing here makes config/ときろ, so the first addition has to create the folders as well as
    // the file.
    const QString file = QString::fromStdString(dir / "config/ときろ/exclude");
    {
        Settings s(file);
        EXPECT_TRUE(s.exclusions().empty()); // no file yet: none
        // The blanks around the pattern are dropped: the list below has "node_modules".
        EXPECT_EQ(s.addExclusion(QStringLiteral("  node_modules ")), QString());
        EXPECT_EQ(s.addExclusion(QStringLiteral("*.iso")), QString());
        // Nothing to do: no error, no change.
        for (const char* same : {"node_modules", "", "   ", "a\nb"})
            EXPECT_EQ(s.addExclusion(QString::fromUtf8(same)), QString()) << same;
        // The order of adding is kept. The repeated name, the blank ones and the one with a line
        // break left no entry; the file holds one pattern a line, so a break would split one
        // pattern into two.
        EXPECT_EQ(s.exclusions(), (std::vector<std::string>{"node_modules", "*.iso"}));
        // 5 is past the end of the two entries and changes nothing, without an error; 0 then takes
        // node_modules out and leaves *.iso.
        EXPECT_EQ(s.removeExclusion(5), QString());
        EXPECT_EQ(s.removeExclusion(0), QString());
    }
    EXPECT_EQ(contents(file.toStdString()), "*.iso\n"); // what --exclude-from reads
    EXPECT_EQ(Settings(file).exclusions(), (std::vector<std::string>{"*.iso"}));
}

TEST(ModelExclusions, AFileThatCannotBeReadIsNeverWrittenOver) {
    TempDir dir;
    const std::string file = dir / "exclude";
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // the mode changes. Mode 0200 allows writing but not reading: an overwrite would go through if
    // it were tried, which is what the test must rule out.
    std::ofstream(file) << "keep-me\n";
    ::chmod(file.c_str(), 0200);
    // Root reads files whatever their mode, so the check runs without privileges. Its findings
    // come back as one string: the count, a space, the error.
    const std::string seen = runUnprivileged([&] {
        Settings s(QString::fromStdString(file));
        return std::to_string(s.exclusions().size()) + " " +
               s.addExclusion(QStringLiteral("x")).toStdString();
    });
    ::chmod(file.c_str(), 0600);
    EXPECT_EQ(seen, "0 設定を残せなかった：書き込む権限がない（Permission denied）");
    EXPECT_EQ(contents(file), "keep-me\n");
}

TEST(ModelExclusions, AScanLeavesOutTheSettingsPatternsAndSaysHowMany) {
    Rig rig;
    auto& m = rig.m();
    const std::string place = makePlace("exclusion-place");
    writeFile(place + "/skip.iso", 4'000'000);
    QSignalSpy changed(&m, &Model::exclusionsChanged);
    EXPECT_EQ(m.addExclusion(QStringLiteral("*.iso")), QString());
    // This pattern has a folder in it while the one before goes by name, so the walk meets both
    // kinds.
    EXPECT_EQ(m.addExclusion(QStringLiteral("sub/a.bin")), QString());
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(m.exclusions(), listOf({"*.iso", "sub/a.bin"}));
    scanAndSave(m, place);
    EXPECT_EQ(child(m.result()->root.get(), "skip.iso"), nullptr);
    EXPECT_EQ(child(child(m.result()->root.get(), "sub"), "a.bin"), nullptr);
    EXPECT_TRUE(m.statusLine().contains(QStringLiteral("・除外 2件・"))) << m.statusLine().toStdString();
    // The record keeps what the walk left out, and the line reads the same when it is opened.
    auto back = m.store().load(*m.current());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->exclusions, (std::vector<std::string>{"*.iso", "sub/a.bin"}));
    // Line and entry are taken while the scan is on screen, as leaveResults takes the result away.
    const QString line = m.statusLine();
    const HistoryEntry entry = *m.current();
    m.leaveResults();
    m.open(entry);
    ASSERT_TRUE(waitFor([&] { return m.hasResult(); }));
    EXPECT_EQ(m.statusLine(), line);
}

TEST(ModelExclusions, AFolderWalkedAgainKeepsThePatternsOfItsTree) {
    Rig rig;
    auto& m = rig.m();
    const std::string place = makePlace("exclusion-rescan");
    m.addExclusion(QStringLiteral("a.bin"));
    scanAndSave(m, place);
    // Changed settings are for the scans to come: the tree on screen stays one way of counting.
    m.removeExclusion(0);
    m.addExclusion(QStringLiteral("b.bin"));
    Node* sub = child(m.result()->root.get(), "sub");
    m.rescanFolder(m.ref(sub));
    ASSERT_TRUE(waitFor([&] { return m.rescanning() == 0; }));
    settle(m);
    // Looked up again, as the new walk may have put another node in its place.
    sub = child(m.result()->root.get(), "sub");
    // The pattern of the first walk still applies, so a.bin is missing; had the changed settings
    // been used, a.bin would be back and b.bin missing instead.
    EXPECT_EQ(child(sub, "a.bin"), nullptr);
    EXPECT_NE(child(sub, "b.bin"), nullptr);
}

TEST(ModelExclusions, AComparisonOfRecordsWithOtherPatternsSaysSo) {
    const QString note = QStringLiteral("二つの記録で除外の決まりが違うので、差には除外の違いも入っている");
    // The order of the patterns makes no difference; one more pattern or another one does.
    struct Case {
        const char* label;
        std::vector<const char*> first, second;
        bool differ;
    } cases[] = {
        {"none either time", {}, {}, false},
        {"the same in another order", {"a.bin", "*.iso"}, {"*.iso", "a.bin"}, false},
        {"one added", {}, {"*.iso"}, true},
        {"one changed", {"a.bin"}, {"b.bin"}, true},
    };
    for (const auto& c : cases) {
        Rig rig;
        auto& m = rig.m();
        const std::string place = makePlace("exclusion-compare");
        for (const char* p : c.first)
            m.addExclusion(QString::fromUtf8(p));
        scanAndSave(m, place);
        // The list shrinks with each removal, so taking out index 0 again and again empties it.
        while (!m.exclusions().isEmpty())
            m.removeExclusion(0);
        for (const char* p : c.second)
            m.addExclusion(QString::fromUtf8(p));
        scanAndSave(m, place);
        // The comparison with the first record may come later than the save, so diffNote is read
        // after settling.
        settle(m);
        EXPECT_EQ(m.diffNote().contains(note), c.differ) << c.label << ": " << m.diffNote().toStdString();
    }
}

TEST(ModelExclusions, TheTrashQuestionOfAFolderSaysWhatWasLeftOutGoesAlong) {
    const std::string along = "除外して数えなかったものが中にあれば、それも一緒にゴミ箱に入る。";
    // Two things have to meet for the warning: the item is a folder, and the walk really left
    // something out. A pattern that matched nothing brings no warning.
    struct Case {
        const char* label;
        const char* pattern; // none: a walk that left nothing out
        const char* item;
        bool warned;
    } cases[] = {
        {"a folder of a walk that left entries out", "b.bin", "sub", true},
        {"a file of that walk holds nothing", "b.bin", "big.bin", false},
        {"a folder of a walk that left nothing out", "nothing-matches", "sub", false},
        {"a folder, no patterns at all", nullptr, "sub", false},
    };
    for (const auto& c : cases) {
        Rig rig;
        auto& m = rig.m();
        const std::string place = makePlace("exclusion-trash");
        if (c.pattern) m.addExclusion(QString::fromUtf8(c.pattern));
        scanAndSave(m, place);
        m.trash(child(m.result()->root.get(), c.item)); // answered no: nothing moves
        ASSERT_EQ(rig.answers.asked.size(), 1u) << c.label;
        EXPECT_EQ(rig.answers.asked[0].informative.find(along) != std::string::npos, c.warned)
            << c.label << ": " << rig.answers.asked[0].informative;
        // Several at once, a folder among them, ask the same.
        (void)m.trashAll(std::vector<Node*>{child(m.result()->root.get(), c.item),
                                            child(m.result()->root.get(), "big.bin")});
        // One question from each of the two calls. In the big.bin case the same node is given
        // twice and still makes one question.
        ASSERT_EQ(rig.answers.asked.size(), 2u) << c.label;
        EXPECT_EQ(rig.answers.asked[1].informative.find(along) != std::string::npos, c.warned)
            << c.label << ": " << rig.answers.asked[1].informative;
    }
}
