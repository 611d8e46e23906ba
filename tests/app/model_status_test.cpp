// The status line, the unreadable places, and the actions of an item's menu: open, copy the
// path, walk one folder again.
#include "rig.h"
#include "tree/paths.h"
#include "words/format.h"

#include <fstream>

using namespace tokiro;
using namespace tokiro::test;

namespace {

// Gives a path in the form the model's messages use, as a QString, so expected texts can be built
// with +.
QString display(const std::string& path) {
    return QString::fromStdString(Paths::display(path));
}

} // namespace

// A scan's status line is compared first with a text built from its result, then with the line
// shown once the same record is opened from the store.
TEST(ModelStatus, CountsWhatTheWalkMetAndKeepsItInTheRecord) {
    Rig rig;
    auto& m = rig.m();
    // The root, sub, big.bin and the three files in sub: six entries, two folders.
    const std::string place = makePlace("status-place");
    scanAndSave(m, place);
    const ScanResult* r = m.result();
    // The duration is optional, so it must be asserted before the dereference below.
    ASSERT_TRUE(r->seconds);
    // The duration and date differ from run to run, so they are taken from the result and the
    // entry; only the counts are fixed.
    const QString expected = QStringLiteral("6 件・フォルダ 2・") +
                             QString::fromStdString(durationText(*r->seconds)) + "・" +
                             Model::when(m.current()->date);
    EXPECT_EQ(m.statusLine(), expected);

    // Opened again from its record, the line is the same.
    const HistoryEntry entry = *m.current();
    // After the scan a result is already on screen. Without leaving it first, the wait for
    // hasResult() could pass on the old result and prove nothing about the record.
    m.leaveResults();
    m.open(entry);
    ASSERT_TRUE(waitFor([&] { return m.hasResult(); }));
    EXPECT_EQ(m.statusLine(), expected);
}

// The record is written by hand with an unreadable count but no entry counts, folder count or
// duration. The status line has to drop those parts rather than show zeros.
TEST(ModelStatus, ARecordFromBeforeTheCountsShowsWhatItKnows) {
    Rig rig;
    auto& m = rig.m();
    const std::string dir = rig.data / "ときろ";
    makeDir(dir);
    std::ofstream(dir + "/20260101-120000.json")
        << R"({"version":1,"unreadable":3,"root":{"n":"/old","d":true,"s":4096}})";
    // The id must equal the name of the file written above, as that is how an entry finds its
    // snapshot.
    std::ofstream(dir + "/index.json")
        << R"([{"id":"20260101-120000.json","date":1767268800,"kind":"folder","path":"/old","total":9,"free":1}])";
    // The files have to be in place before this call, which reads the index and opens the newest
    // record, here the only one.
    m.init(true);
    ASSERT_TRUE(waitFor([&] { return m.hasResult(); }));
    // The expected date goes through Model::when, so the check holds in any time zone and in any
    // year.
    EXPECT_EQ(m.statusLine(), QStringLiteral("読めなかった 3件・") + Model::when(1767268800));
    EXPECT_TRUE(m.unreadablePlaces().isEmpty());
    EXPECT_TRUE(m.unreadableCut()); // three counted, none listed
}

TEST(ModelStatus, UnreadablePlacesAreListedWithTheirReasonAndRevealed) {
    Rig rig;
    auto& m = rig.m();
    const std::string dir = rig.data / "ときろ";
    makeDir(dir);
    // Two places kept of three counted; one of them with a name the record had to mend.
    std::ofstream(dir + "/20260101-120000.json")
        << R"({"version":1,"unreadable":3,"places":[["/old/locked",13],["/old/bad�",2]],)"
        << R"("root":{"n":"/old","d":true,"s":4096}})";
    // This total and free space describe the volume; the number of unreadable places comes from
    // the record file alone.
    std::ofstream(dir + "/index.json")
        << R"([{"id":"20260101-120000.json","date":1767268800,"kind":"folder","path":"/old","total":9,"free":1}])";
    m.init(true);
    ASSERT_TRUE(waitFor([&] { return m.hasResult(); }));
    const auto places = m.unreadablePlaces();
    // Asserted, not just expected, because the lines below index both elements.
    ASSERT_EQ(places.size(), 2);
    // The list does not follow the record's order: /old/locked is written first there but comes
    // second here.
    EXPECT_EQ(places[0].path(), QStringLiteral("/old/bad\ufffd"));
    // The number stored beside each path selects the reason: 2 gives the text for a place that
    // vanished during the scan, 13 the one for missing permission. Only the start of the text is
    // compared.
    EXPECT_TRUE(places[0].reason().startsWith(QStringLiteral("調べている間に消えた")));
    EXPECT_EQ(places[1].path(), QStringLiteral("/old/locked"));
    EXPECT_TRUE(places[1].reason().startsWith(QStringLiteral("読む権限がない")));
    EXPECT_TRUE(m.unreadableCut());
    m.revealPlace(places[1]);
    EXPECT_EQ(rig.reveals.paths, std::vector<std::string>{"/old/locked"});
    // A mended name names some other place: not shown.
    m.revealPlace(places[0]);
    // The list of revealed paths accumulates, so a size still at 1 means the second call added
    // nothing.
    EXPECT_EQ(rig.reveals.paths.size(), 1u);
}

// One file is added to a folder and one removed before it is walked again. The net change must
// reach the root, the category totals and the summary alike, while the store keeps the first walk.
TEST(ModelRescan, AFolderWalkedAgainCarriesItsChangeToTheRootAndSummaryAndIsNotSaved) {
    Rig rig;
    auto& m = rig.m();
    const std::string place = makePlace("rescan-place");
    scanAndSave(m, place);
    const HistoryEntry entry = *m.current();
    const auto records = m.historyEntries().size();
    Node* root = m.result()->root.get();
    Node* sub = child(root, "sub");
    // The folder shown is the one walked again and the selection lies inside it, so the test
    // covers both a node that survives and one that is replaced.
    m.setFolder(m.ref(sub));
    m.setSelected(m.ref(child(sub, "a.bin")));
    // Copied as numbers now, because the rescan updates this same tree in place and the old sizes
    // are gone afterwards.
    const std::int64_t rootBefore = root->size;
    const std::int64_t videosBefore = m.categoryTotal(id(Category::videos));

    writeFile(place + "/sub/new.mov", 3'000'000);
    std::filesystem::remove(place + "/sub/b.bin");
    // Nodes hold the space a file takes on disk, which may differ from the 3,000,000 bytes
    // written, so the expected growth is measured from the file.
    const std::int64_t added = allocated(place + "/sub/new.mov");
    // Read before the rescan, which drops the node of b.bin from the tree.
    const std::int64_t removed = child(sub, "b.bin")->size;
    m.rescanFolder(m.ref(sub));
    // The walk runs in the background: it is counted as soon as the call returns, and its outcome
    // arrives during the wait below.
    EXPECT_EQ(m.rescanning(), 1);
    ASSERT_TRUE(waitFor([&] { return m.rescanning() == 0; }));

    EXPECT_EQ(root->size, rootBefore + added - removed);
    // Only the .mov counts as video. If 3 MB were added and 1 MB removed, the root would grow by 2
    // MB but this category by the full 3 MB.
    EXPECT_EQ(m.categoryTotal(id(Category::videos)), videosBefore + added);
    EXPECT_EQ(totalOf(*m.summary()), root->size);
    ASSERT_TRUE(child(sub, "new.mov"));
    EXPECT_FALSE(child(sub, "b.bin"));
    // The folder stays the same node; the selected file was replaced by the new walk.
    EXPECT_EQ(m.folderNode(), sub);
    EXPECT_EQ(m.selectedNode(), nullptr);
    EXPECT_TRUE(m.partlyRescanned());
    EXPECT_EQ(m.message(), QStringLiteral("調べ直した：") + display(place + "/sub") + "（" +
                               Model::signedFormat(added - removed) + "）");
    // What no longer describes one walk is left out of the status line.
    EXPECT_EQ(m.statusLine(), Model::when(entry.date));
    // Not saved: the record stays the walk of the whole place.
    settle(m);
    // Checked after settle(), so that a save wrongly started by the rescan would have had time to
    // show up.
    EXPECT_EQ(m.current(), entry);
    EXPECT_EQ(m.store().loadIndex().size(), records);
}

TEST(ModelRescan, TheComparisonNoteSaysWhenATreeIsPartlyWalkedAgain) {
    Rig rig;
    auto& m = rig.m();
    const std::string place = makePlace("rescan-note");
    scanAndSave(m, place);
    writeFile(place + "/grown.bin", 4'000'000);
    scanAndSave(m, place);
    // The note is needed for a comparison, so the difference tab is selected before waiting for
    // its total.
    m.setTab(Model::differenceTab);
    const QString partial = QStringLiteral("（一部調べ直したので、差は参考）");
    ASSERT_TRUE(waitFor([&] { return m.diffNote().contains(QStringLiteral("合計")); }))
        << m.diffNote().toStdString();
    EXPECT_FALSE(m.diffNote().endsWith(partial));

    writeFile(place + "/sub/later.bin", 2'000'000);
    m.rescanFolder(m.ref(child(m.result()->root.get(), "sub")));
    // Both conditions are awaited together, since the end of the walk and the renewed note need
    // not come at the same moment.
    ASSERT_TRUE(waitFor([&] { return m.rescanning() == 0 && m.diffNote().endsWith(partial); }))
        << m.diffNote().toStdString();
    EXPECT_TRUE(m.partlyRescanned());

    // A walk of the whole place is one walk again.
    scanAndSave(m, place);
    ASSERT_TRUE(waitFor([&] { return m.diffNote().contains(QStringLiteral("合計")); }));
    EXPECT_FALSE(m.diffNote().endsWith(partial)) << m.diffNote().toStdString();
}

// Two ways a rescan can come to nothing: the folder cannot be walked, or its outcome arrives after
// a new scan has begun.
TEST(ModelRescan, AGoneFolderSaysSoAndANewScanDropsALateWalk) {
    Rig rig;
    auto& m = rig.m();
    const std::string place = makePlace("rescan-gone");
    scanAndSave(m, place);
    Node* sub = child(m.result()->root.get(), "sub");
    const std::int64_t size = sub->size;
    // Only the folder on disk goes; its node stays in the tree, so the rescan still has something
    // to start from.
    std::filesystem::remove_all(place + "/sub");
    m.rescanFolder(m.ref(sub));
    ASSERT_TRUE(waitFor([&] { return m.rescanning() == 0; }));
    EXPECT_EQ(m.message(), QStringLiteral("調べ直せなかった。フォルダが開けるか確認してね"));
    // A failed walk must leave the old figures standing instead of setting the folder to zero.
    EXPECT_EQ(sub->size, size);
    EXPECT_FALSE(m.partlyRescanned());

    // A walk still underway when another scan starts changes nothing of the new result.
    makeDir(place + "/sub");
    // The node is still valid here because the failed rescan left the tree alone. Once the new
    // scan replaces the result, it must not be used again.
    m.rescanFolder(m.ref(sub));
    m.start(Target::folder(place));
    ASSERT_TRUE(waitFor([&] { return m.rescanning() == 0 && m.hasResult(); }));
    // Had the late walk been applied to the new tree, this flag would be set.
    EXPECT_FALSE(m.partlyRescanned());
}

TEST(ModelOpen, OpensDocumentsAndFoldersButNothingThatWouldRun) {
    Rig rig;
    auto& m = rig.m();
    const std::string place = emptyPlace("open-place");
    const std::string runs =
        "プログラムとして動くファイルなので、ここからは開かない（ファイルマネージャで確認してね）";
    writeFile(place + "/note.txt", 10);
    writeFile(place + "/tool", 10);
    ::chmod((place + "/tool").c_str(), 0755);
    writeFile(place + "/app.desktop", 10);
    // The upper-case ending checks that names are matched without regard to case.
    writeFile(place + "/SETUP.EXE", 10);
    // The links are judged by what they point to: link-to-tool by its target's execute bit,
    // harmless-name by its target's .desktop ending. Neither link's own name gives it away.
    makeSymlink("tool", place + "/link-to-tool");
    makeSymlink("app.desktop", place + "/harmless-name");
    makeSymlink("note.txt", place + "/link-to-note");
    // Launchers, scripts and packages without an execute bit: told by name and by content.
    for (const char* name : {"old.kdelnk", "shortcut.lnk", "macro.vbs", "setup.ps1", "app.flatpak",
                             "install.sh", "tool.py", "app.deb"})
        writeFile(place + "/" + name, 10);
    // No ending and no execute bit, so only the #! at the start of the content tells that this is
    // a script.
    std::ofstream(place + "/script") << "#!/bin/sh\necho hello\n";
    // The literal is split because E is a hex digit and would otherwise be read as part of the
    // \x7f escape. The length 7 covers that byte, the letters ELF and the three bytes after them.
    // The .jpg name shows that content outweighs a harmless ending.
    std::ofstream(place + "/photo.jpg") << std::string("\x7f"
                                                       "ELF\x02\x01\x01",
                                                       7)
                                        << std::string(64, '\0');
    std::ofstream(place + "/letter.txt") << "Dear reader,\nnothing to run here.\n";
    makeDir(place + "/folder");
    for (const char* name : {"note.txt", "tool", "app.desktop", "SETUP.EXE", "link-to-tool", "harmless-name",
                             "link-to-note", "folder"})
        writeFile(place + "/folder/" + name + ".pad", 1); // keeps the folder apart from the files

    // Small files are no nodes of a scan: the tree on screen is made with a node for each.
    ScanResult tree{std::make_unique<Node>(place, true, std::nullopt, nullptr)};
    struct Case {
        const char* name;
        bool isDirectory;
        std::string message; // empty: opened
    };
    // "missing" gets a node below but no file on disk, which stands for an item deleted since the
    // scan.
    const Case cases[] = {
        {"note.txt", false, ""},       {"folder", true, ""},           {"link-to-note", false, ""},
        {"tool", false, runs},         {"app.desktop", false, runs},   {"SETUP.EXE", false, runs},
        {"link-to-tool", false, runs}, {"harmless-name", false, runs}, {"missing", false, "もう見つからない"},
        {"old.kdelnk", false, runs},   {"shortcut.lnk", false, runs},  {"macro.vbs", false, runs},
        {"setup.ps1", false, runs},    {"app.flatpak", false, runs},   {"install.sh", false, runs},
        {"tool.py", false, runs},      {"app.deb", false, runs},       {"script", false, runs},
        {"photo.jpg", false, runs},    {"letter.txt", false, ""},
    };
    for (const auto& c : cases)
        tree.root->addChild(c.name, c.isDirectory, std::nullopt);
    // Built before the tree is moved into the model, as it needs the root that the move takes
    // away.
    Summary summary(*tree.root);
    m.apply(std::move(tree), std::move(summary));
    Node* root = m.result()->root.get();
    for (const auto& c : cases) {
        // Emptied for each case, so the comparison below sees only what this item caused.
        rig.desk.opened.clear();
        Node* n = child(root, c.name);
        m.openItem(n);
        if (c.message.empty()) {
            EXPECT_EQ(rig.desk.opened, std::vector<std::string>{place + "/" + c.name}) << c.name;
        } else {
            EXPECT_TRUE(rig.desk.opened.empty()) << c.name;
            EXPECT_EQ(m.message().toStdString(), c.message) << c.name;
        }
    }
    // The desktop now refuses to open anything. The item must be one that passes the checks before
    // it, or the message would be about the refusal to run programs.
    rig.desk.answers = false;
    m.openItem(root->children[0]);
    EXPECT_EQ(m.message(), QStringLiteral("開けなかった（開くアプリが見つからない）"));
}

TEST(ModelCopyPath, CopiesThePathAsTextUnlessItIsNone) {
    Rig rig;
    auto& m = rig.m();
    const std::string place = emptyPlace("copy-place");
    m.start(Target::folder(place));
    ASSERT_TRUE(waitFor([&] { return m.hasResult(); }));
    // These nodes belong to a local tree that is never applied, and no files exist for them: the
    // copied path is put together from the nodes' names alone.
    ScanResult tree{std::make_unique<Node>(place, true, std::nullopt, nullptr)};
    m.copyPath(tree.root->addChild("写真 1.jpg", false, std::nullopt));
    EXPECT_EQ(rig.desk.copied, std::vector<std::string>{place + "/写真 1.jpg"});
    EXPECT_EQ(m.message(), QStringLiteral("パスをコピーした：") + display(place + "/写真 1.jpg"));
    // The byte 0xff cannot occur in UTF-8, so this name has no faithful form as text. The count
    // staying at 1 shows the clipboard was left as it was.
    m.copyPath(tree.root->addChild("bad\xff", false, std::nullopt));
    EXPECT_EQ(rig.desk.copied.size(), 1u);
    EXPECT_EQ(m.message(), QStringLiteral("名前に文字でないバイトがあるので、パスをコピーできない"));
    // A line break or an escape sequence would reach a terminal it is pasted into as such.
    for (const char* name : {"two\nlines", "red\x1b[31m", "tab\there", "del\x7f", "c1\xc2\x9b"}) {
        // The last name ends in U+009B, a control character that UTF-8 writes as the two bytes c2
        // 9b. It is valid text, so it passes the check for non-text bytes, and a test for bytes
        // below 0x20 alone would miss it, as it would 0x7f.
        m.copyPath(tree.root->addChild(name, false, std::nullopt));
        EXPECT_EQ(rig.desk.copied.size(), 1u) << name;
        EXPECT_EQ(m.message(), QStringLiteral("名前に改行や制御文字があるので、パスをコピーできない"))
            << name;
    }
}
