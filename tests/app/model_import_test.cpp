#include "rig.h"
#include "words/wording.h"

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
    EXPECT_EQ(m.root().node()->size, 4096 + 30'000'768 + 4096 + 5'001'216);
    EXPECT_EQ(m.rootTitle(), QStringLiteral("nas：srv"));
    // This machine's disk says nothing about that one.
    EXPECT_EQ(m.diskSpace().total, 0);
    EXPECT_EQ(m.diskSpace().free, 0);
    ASSERT_EQ(m.historyEntries().size(), 1u);
    EXPECT_EQ(m.historyEntries()[0].kind, "import");
    EXPECT_EQ(m.historyEntries()[0].path, "nas:/srv");
    EXPECT_EQ(m.historyEntries()[0].date, 1'797'000'000);
    EXPECT_EQ(Model::title(m.historyEntries()[0]), QStringLiteral("nas：srv"));
    // An import is not scanned again: its place's next export is what compares.
    EXPECT_EQ(m.diffNote(),
              QStringLiteral(
                  "比べられる前の記録がまだない。同じ場所の新しい書き出しを読み込むと、ここに差が出る。"));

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
        std::string text = contents(cut);
        std::ofstream(cut, std::ios::trunc) << text.substr(0, text.size() / 2);
    }
    for (const std::string& path : {cut, dir / "missing.json"}) {
        m.importFile(path);
        ASSERT_TRUE(waitFor([&] { return m.message().startsWith(QStringLiteral("読み込めなかった：")); }))
            << m.message().toStdString();
        EXPECT_EQ(m.root().node(), shown);
        EXPECT_FALSE(m.imported());
        EXPECT_EQ(m.historyEntries(), history);
        EXPECT_EQ(m.current(), current);
        EXPECT_EQ(namesIn(rig.data / "ときろ").size(), 3u); // one snapshot, the index and the lock file
    }
}

TEST(ModelImport, NothingOnDiskIsActedOnFromAnImportedTree) {
    Rig rig;
    rig.answers.answer = [](const Alert&) { return true; };
    Model& m = rig.m();
    m.init(false);
    TempDir dir;
    // The export's root is a real folder here, so a file action would find something to act on:
    // a file, a folder with a file in it to walk again, and a folder the other machine could not
    // read (an export counts it; a place of that path is revealed as the list would).
    const std::string place = makePlace("import-acts");
    makeDir(place + "/locked");
    writeFile(place + "/sub/new.bin", 5'000'000); // what a walk here would graft in
    const std::string path = dir / "box.json";
    std::ofstream(path) << R"([1,2,{},[{"name":")" << place
                        << R"(","dsize":4096},{"name":"big.bin","dsize":3002368},)"
                        << R"([{"name":"sub","dsize":4096},{"name":"a.bin","dsize":2002944}],)"
                        << R"([{"name":"locked","dsize":4096,"read_error":true}]]])";
    rig.chooser.exportPick = path;
    m.chooseImport();
    ASSERT_TRUE(waitFor([&] { return m.current() && m.hasChanges(); })) << m.message().toStdString();
    Node* root = m.root().node();
    Node* big = child(root, "big.bin");
    Node* sub = child(root, "sub");
    ASSERT_TRUE(big && sub);
    EXPECT_EQ(m.unreadable(), 1);
    const PlaceValue locked(UnreadablePlace{place + "/locked", EACCES});
    const std::int64_t rootSize = root->size;

    // What the views are told: every action that reaches this disk is refused, with the reason.
    for (auto action : {Model::FileAction::Trash, Model::FileAction::Reveal, Model::FileAction::Open,
                        Model::FileAction::Rescan, Model::FileAction::FindCopies})
        for (Node* n : {big, sub, root})
            EXPECT_EQ(m.refusal(action, m.ref(n)), foreign) << static_cast<int>(action) << " " << n->name;
    EXPECT_EQ(m.placeRefusal(locked), foreign);
    EXPECT_EQ(m.changeRefusal(ChangeValue(Change{place + "/big.bin", false, 0, 3002368})), foreign);
    // Copying a path reads nothing here.
    EXPECT_EQ(m.refusal(Model::FileAction::CopyPath, m.ref(big)), QString());

    // And what the actions do when asked all the same.
    const std::vector<std::pair<const char*, std::function<void()>>> actions = {
        {"trash", [&] { m.trash(big); }},
        {"trash folder", [&] { m.trash(sub); }},
        {"reveal", [&] { m.reveal(big); }},
        {"open", [&] { m.openItem(big); }},
        {"open folder", [&] { m.openItem(sub); }},
        {"reveal place", [&] { m.revealPlace(locked); }},
        {"reveal change",
         [&] {
             m.revealChange(ChangeValue(Change{place + "/big.bin", false, 0, 3002368}));
         }},
        {"rescan folder", [&] { m.rescanFolder(sub); }},
        {"rescan place", [&] { m.rescan(); }},
        {"find copies", [&] { m.findCopies(sub); }},
    };
    for (const auto& [label, act] : actions) {
        m.copyPath(big); // a message of its own, so that each action's shows
        act();
        EXPECT_EQ(m.message(), foreign) << label;
        EXPECT_EQ(m.rescanning(), 0) << label;
        EXPECT_FALSE(m.scanning()) << label;
        EXPECT_FALSE(m.copies()->shown()) << label;
    }
    EXPECT_TRUE(rig.answers.asked.empty());
    EXPECT_TRUE(rig.reveals.paths.empty());
    EXPECT_TRUE(rig.desk.opened.empty());
    EXPECT_EQ(m.root().node(), root);
    EXPECT_EQ(root->size, rootSize);
    EXPECT_TRUE(child(root, "big.bin"));
    EXPECT_EQ(child(sub, "new.bin"), nullptr);
    for (const char* name : {"/big.bin", "/sub/a.bin", "/sub/new.bin", "/locked"})
        EXPECT_EQ(::access((place + name).c_str(), F_OK), 0) << name;

    // Opened again from the records, it is still another machine's.
    m.leaveResults();
    m.open(m.historyEntries()[0]);
    ASSERT_TRUE(waitFor([&] { return m.hasResult(); }));
    EXPECT_TRUE(m.imported());
    EXPECT_EQ(m.diskSpace().total, 0);
    m.rescanFolder(child(m.root().node(), "sub"));
    EXPECT_EQ(m.message(), foreign);
    EXPECT_EQ(m.rescanning(), 0);

    // Back on the start screen, the header is this machine's disk again, not the import's.
    m.leaveResults();
    EXPECT_FALSE(m.imported());
    EXPECT_EQ(m.target(), Target::wholeDisk());
    EXPECT_EQ(m.diskSpace().total, DiskSpace::current().total);
}

TEST(ModelImport, AnExportOlderThanThePlacesFiveNewestIsShownButSaidNotKept) {
    Rig rig;
    Model& m = rig.m();
    m.init(false);
    TempDir dir;
    // Weeks of exports from the autumn of 2026, all in the past.
    const double first = 1'790'000'000, week = 7 * 86'400;
    for (int i = 1; i <= Store::keep; ++i) {
        const double date = first + i * week;
        importAndWait(m, writeExport(dir, "nas-2026-11-1" + std::to_string(i) + ".json", date, i), date);
        EXPECT_TRUE(m.message().isEmpty()) << m.message().toStdString();
    }
    const auto history = m.historyEntries();
    m.importFile(writeExport(dir, "nas-2026-11-01.json", first, 0));
    const QString notKept = QString::fromUtf8(Wording::notKept.data(), Wording::notKept.size());
    ASSERT_TRUE(waitFor([&] { return m.message() == notKept; })) << m.message().toStdString();
    // On screen, but no record of it is offered as the current one or listed.
    EXPECT_TRUE(m.imported());
    EXPECT_EQ(m.root().node()->size, 4096 + 30'000'768 + 4096 + 5'001'216);
    EXPECT_FALSE(m.current());
    EXPECT_EQ(m.historyEntries(), history);
}

} // namespace
} // namespace tokiro::test
