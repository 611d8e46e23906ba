/*
 * Imports ncdu exports written by the tests and checks that they become records of another
 * machine, are compared with earlier exports of it and allow no file action here. The exports are
 * small JSON texts put into a temporary folder; importing finishes later, so the tests wait on the
 * current record, the comparison or the message. A broken or absent export must leave the tree,
 * the records and the data folder as they were.
 */
#include "rig.h"
#include "scan/wording.h"

#include <fstream>

namespace tokiro::test {
namespace {

// Built from pointer and length, as a string view need not end with a NUL.
const QString foreign = QString::fromUtf8(Wording::foreignTree.data(), Wording::foreignTree.size());

// An ncdu export of "/srv" on another machine, scanned at `timestamp`, whose log grew by `grow`.
std::string writeExport(const TempDir& dir, const std::string& name, double timestamp, std::int64_t grow) {
    // In this format a folder is an array whose first element describes the folder itself and
    // whose other elements are its contents. The sum with grow is formed before it is written, as
    // + binds tighter than <<. The stream is a temporary, so the file is closed before its path is
    // returned.
    const std::string path = dir / name;
    std::ofstream(path) << R"([1,2,{"progname":"ncdu","progver":"1.18","timestamp":)"
                        << std::to_string(timestamp)
                        << R"(},[{"name":"/srv","dsize":4096},{"name":"app.log","dsize":)"
                        << 30'000'768 + grow
                        << R"(},[{"name":"www","dsize":4096},{"name":"site.tar","dsize":5001216}]]])";
    return path;
}

// Until the record of the export scanned at `timestamp` is on screen with its comparison.
void importAndWait(Model& m, const std::string& path, double timestamp) {
    m.importFile(path);
    // The date tells this import from one already on screen. Comparing doubles for equality works
    // here because the timestamps are whole seconds, which a double holds exactly.
    ASSERT_TRUE(waitFor([&] { return m.current() && m.current()->date == timestamp && m.hasChanges(); }))
        << m.message().toStdString();
}

TEST(ModelImport, AnExportIsShownAndKeptAsARecordOfItsMachineAndNextWeeksIsComparedWithIt) {
    Rig rig;
    Model& m = rig.m();
    m.init(false);
    TempDir dir;
    importAndWait(m, writeExport(dir, "nas-2026-12-13.json", 1'797'000'000, 0), 1'797'000'000);
    EXPECT_TRUE(m.imported());
    EXPECT_EQ(m.root().node()->name, "/srv");
    // Folders count with their own 4096 bytes: /srv, app.log, www and site.tar add up to
    // 35,010,176.
    EXPECT_EQ(m.root().node()->size, 4096 + 30'000'768 + 4096 + 5'001'216);
    // The export's text names no machine; nas is the start of the file name, without the date.
    // Next week's file starts alike and so belongs to the same machine.
    EXPECT_EQ(m.rootTitle(), QStringLiteral("nas：srv"));
    // This machine's disk says nothing about that one.
    EXPECT_EQ(m.diskSpace().total, 0);
    EXPECT_EQ(m.diskSpace().free, 0);
    ASSERT_EQ(m.historyEntries().size(), 1u);
    EXPECT_EQ(m.historyEntries()[0].kind, "import");
    EXPECT_EQ(m.historyEntries()[0].path, "nas:/srv");
    EXPECT_EQ(m.historyEntries()[0].date, 1'797'000'000);
    EXPECT_EQ(Model::title(m.historyEntries()[0]), QStringLiteral("nas：srv"));
    EXPECT_EQ(m.diffNote(), noEarlier);

    // 604,800 seconds later, which is seven days, with app.log larger by 20,000,000 bytes and
    // nothing else changed, so one change is expected.
    importAndWait(m, writeExport(dir, "nas-2026-12-20.json", 1'797'604'800, 20'000'000), 1'797'604'800);
    ASSERT_EQ(m.changeList()->size(), 1u);
    EXPECT_EQ((*m.changeList())[0].path, "/srv/app.log");
    EXPECT_EQ((*m.changeList())[0].delta(), 20'000'000);
    EXPECT_EQ(m.historyEntries().size(), 2u);
}

TEST(ModelImport, ABadExportChangesNothingButTheMessage) {
    Rig rig;
    Model& m = rig.m();
    m.init(false);
    const std::string place = makePlace("import-bad");
    scanAndSave(m, place);
    const Node* shown = m.root().node();
    const auto history = m.historyEntries();
    const auto current = m.current();
    TempDir dir;
    const std::string cut = writeExport(dir, "cut.json", 1'797'000'000, 0);
    {
        // Read in full before the file is opened again, since trunc empties it. Half of the text
        // leaves the JSON unclosed.
        std::string text = contents(cut);
        std::ofstream(cut, std::ios::trunc) << text.substr(0, text.size() / 2);
    }
    for (const std::string& path : {cut, dir / "missing.json"}) {
        m.importFile(path);
        ASSERT_TRUE(waitFor([&] { return m.message().startsWith(QStringLiteral("読み込めなかった：")); }))
            << m.message().toStdString();
        // The same node as before, not an equal tree built anew.
        EXPECT_EQ(m.root().node(), shown);
        EXPECT_FALSE(m.imported());
        EXPECT_EQ(m.historyEntries(), history);
        EXPECT_EQ(m.current(), current);
        EXPECT_EQ(namesIn(rig.data / "ときろ").size(), 2u); // one snapshot and the index
    }
}

TEST(ModelImport, NothingOnDiskIsActedOnFromAnImportedTree) {
    Rig rig;
    Model& m = rig.m();
    m.init(false);
    TempDir dir;
    // The export's root is a real folder here, so a file action would find something to act on.
    const std::string place = makePlace("import-acts");
    const std::string path = dir / "box.json";
    // The metadata object is empty, so there is no timestamp to wait for; the wait below takes the
    // first record that has its comparison.
    std::ofstream(path) << R"([1,2,{},[{"name":")" << place
                        << R"(","dsize":4096},{"name":"big.bin","dsize":3002368}]])";
    rig.chooser.exportPick = path;
    m.chooseImport();
    ASSERT_TRUE(waitFor([&] { return m.current() && m.hasChanges(); })) << m.message().toStdString();
    Node* big = child(m.root().node(), "big.bin");
    ASSERT_TRUE(big);
    m.trash(big);
    EXPECT_EQ(m.message(), foreign);
    EXPECT_TRUE(rig.answers.asked.empty());
    EXPECT_TRUE(child(m.root().node(), "big.bin"));
    m.reveal(big);
    EXPECT_EQ(m.message(), foreign);
    EXPECT_TRUE(rig.reveals.paths.empty());
    // A rescan would read this machine's folder of the same name and show it as the other one's,
    // so nothing may start.
    m.rescan();
    EXPECT_FALSE(m.scanning());
    EXPECT_EQ(m.root().node()->name, place);

    // Opened again from the records, it is still another machine's.
    m.leaveResults();
    m.open(m.historyEntries()[0]);
    ASSERT_TRUE(waitFor([&] { return m.hasResult(); }));
    EXPECT_TRUE(m.imported());
    EXPECT_EQ(m.diskSpace().total, 0);
}

} // namespace
} // namespace tokiro::test
