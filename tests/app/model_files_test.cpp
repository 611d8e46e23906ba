/*
 * Moves items to the Trash, reveals them and picks folders through the model, against real files,
 * then checks the message, the tree's sizes, the summary and the disk. Many tests start from a
 * Scanned, which makes a place, scans and saves it, and answers yes to the question; a test
 * replaces that answer to cancel, or to change the disk or the tree while the question is up.
 * trash() is checked as soon as it returns, while scans, opened records and comparisons are waited
 * for. Node pointers are borrowed from the model's current result, so they have to be looked up
 * again once another tree takes its place.
 */
#include "rig.h"
#include "tree/paths.h"
#include "words/format.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <fstream>

namespace fs = std::filesystem;
using namespace tokiro;
using namespace tokiro::test;

namespace {

// Expected when the guard turns a path down, as opposed to a failed move or a changed item. The
// text is an argument of a function, not of the QStringLiteral macro, because an #if inside a
// macro's arguments is undefined.
const QString refused = QString::fromUtf8(
#ifdef __APPLE__
    "ここはアプリからは消せない。Finderで確認してね"
#else
    "ここはアプリからは消せない。ファイルマネージャで確認してね"
#endif
);

// A scanned place in $HOME, with the user answering "ゴミ箱に入れる".
struct Scanned {
    // The nodes are looked up after the scan has finished, as there is no tree before that. A test
    // that scans again or opens a record must not go on using root, sub and a.
    explicit Scanned(const std::string& name)
        : place(makePlace(name)) {
        rig.answers.answer = [](const Alert&) { return true; };
        scanAndSave(rig.m(), place);
        root = rig.m().result()->root.get();
        sub = child(root, "sub");
        a = child(sub, "a.bin");
    }
    // Declared before place, so the rig is already set up when makePlace runs in the initializer
    // list.
    Rig rig;
    std::string place;
    Node* root;
    Node* sub;
    Node* a;
};

// The message after a successful move. The path is in its display form, so a file in the home
// folder reads like "~/moved/sub/a.bin". Pass the size the item had when it was trashed.
QString moved(const std::string& path, std::int64_t size) {
    return QStringLiteral("ゴミ箱に入れた：") + QString::fromStdString(Paths::display(path)) + "（" +
           Model::format(size) + "）";
}

} // namespace

// Scanning outside the home folder is allowed; it is the move that is refused. The empty list of
// alerts shows that the user is not asked about something that would be turned down anyway.
TEST(ModelTrash, TheGuardRefusesBeforeAnyAlert) {
    Rig rig;
    auto& m = rig.m();
    TempDir outside; // not in $HOME
    writeFile(outside / "big.bin", 2'000'000);
    m.start(Target::folder(outside.path()));
    ASSERT_TRUE(waitFor([&] { return m.hasResult(); }));
    m.trash(child(m.result()->root.get(), "big.bin"));
    EXPECT_EQ(m.message(), refused);
    EXPECT_TRUE(rig.answers.asked.empty());
    EXPECT_TRUE(exists(outside / "big.bin"));
}

TEST(ModelTrash, AnsweringCancelChangesNothing) {
    Scanned s("cancelled");
    auto& m = s.rig.m();
    // Replaces the yes that Scanned set up; the callback is looked up when the alert comes, so
    // setting it after the scan is early enough.
    s.rig.answers.answer = [](const Alert&) { return false; };
    const std::int64_t rootSize = s.root->size;
    m.trash(s.a);
    // An ASSERT, because the next line indexes the list and must not run on an empty one.
    ASSERT_EQ(s.rig.answers.asked.size(), 1u);
    const Alert& alert = s.rig.answers.asked[0];
    EXPECT_EQ(alert.message, "「a.bin」をゴミ箱に入れる？");
    EXPECT_EQ(alert.informative, "~/cancelled/sub/a.bin\n" + tokiro::format(s.a->size) +
                                     "\n\nゴミ箱から戻せる。ゴミ箱を空にするまで、空き容量は増えない。");
    EXPECT_EQ(alert.cancelButton, "やめる");
    EXPECT_EQ(alert.confirmButton, "ゴミ箱に入れる");
    EXPECT_TRUE(m.message().isEmpty());
    EXPECT_EQ(s.root->size, rootSize);
    // Compares pointers, not names: the very same node has to be in place, not one rebuilt after
    // the cancel.
    EXPECT_EQ(child(s.sub, "a.bin"), s.a);
    EXPECT_TRUE(exists(s.place + "/sub/a.bin"));
}

TEST(ModelTrash, AMovedFileLeavesTheTreeSummaryAndARealTrashConsistent) {
    Scanned s("moved");
    auto& m = s.rig.m();
    // With the parent of the moved file on screen, the later check of folderNode shows that losing
    // a child does not send the window elsewhere.
    m.setFolder(m.ref(s.sub));
    // Copied before the move, since the sizes of the folders above are lowered in place. Each of
    // them, and the summary's total, must drop by exactly the size of a.bin.
    const std::int64_t size = s.a->size, rootSize = s.root->size, subSize = s.sub->size;
    const std::int64_t total = totalOf(*m.summary());
    const NodeRef handle = m.ref(s.a);
    m.trash(s.a);
    EXPECT_EQ(m.message(), moved(s.place + "/sub/a.bin", size));
    EXPECT_FALSE(exists(s.place + "/sub/a.bin"));
    EXPECT_EQ(m.folderNode(), s.sub);
    EXPECT_EQ(s.sub->size, subSize - size);
    EXPECT_EQ(s.root->size, rootSize - size);
    EXPECT_EQ(totalOf(*m.summary()), total - size);
    EXPECT_EQ(child(s.sub, "a.bin"), nullptr);
    EXPECT_TRUE(handle.valid()); // the removed node lives on with the result
    EXPECT_EQ(handle.size(), size);

    // Starts at a value that is not success, so a status that was never filled in fails the check.
    int status = -1;
    EXPECT_NE(run("trash-list 2>&1", &status).find(s.place + "/sub/a.bin"), std::string::npos);
    EXPECT_EQ(status, 0);
    // trash-restore numbers the items that came from the given folder and reads a choice from its
    // input. One file was trashed from this place, so 0 picks it. Getting it back proves that the
    // Trash entry holds the right original path.
    run("cd '" + s.place + "' && echo 0 | trash-restore '" + s.place + "' 2>&1", &status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(exists(s.place + "/sub/a.bin"));
}

// Neither the folder shown nor the selection may stay on a node that has left the tree. The folder
// falls back to the parent of the moved one, here the root, and the selection is cleared.
TEST(ModelTrash, FolderAndSelectionMoveUpOutOfAMovedFolder) {
    struct Case {
        const char* label;
        bool showSub; // the folder shown is the one moved
        bool selectA; // the selection lies inside it
    } cases[] = {{"shown folder moved", true, true}, {"selection inside moved", false, true}};
    for (const auto& c : cases) {
        // Each case gets a place of its own, because the one before has already lost its "sub".
        Scanned s(std::string("up-") + (c.showSub ? "shown" : "selected"));
        auto& m = s.rig.m();
        if (c.showSub) m.setFolder(m.ref(s.sub));
        if (c.selectA) m.setSelected(m.ref(s.a));
        const std::int64_t size = s.sub->size, rootSize = s.root->size;
        m.trash(s.sub);
        EXPECT_EQ(m.folderNode(), s.root) << c.label;
        EXPECT_EQ(m.selectedNode(), nullptr) << c.label;
        EXPECT_EQ(s.root->size, rootSize - size) << c.label;
        EXPECT_EQ(m.message(), moved(s.place + "/sub", size)) << c.label;
    }
}

TEST(ModelTrash, BackPassesOverAFolderTheTrashTookAndForgetsAReplacedTree) {
    Scanned s("back");
    auto& m = s.rig.m();
    // Going from the root into "sub" leaves the root to go back to, which the next line needs
    // before the new scan can be seen to forget it.
    m.setFolder(m.ref(s.sub));
    ASSERT_TRUE(m.canGoBack());
    // A new tree: the folders of the old one are nowhere to go back to.
    scanAndSave(m, s.place);
    // With nowhere to go back to, back() must leave the window on the new root and not reach for a
    // node of the old tree.
    EXPECT_FALSE(m.canGoBack());
    m.back();
    Node* root = m.result()->root.get();
    EXPECT_EQ(m.folderNode(), root);

    // s.root and s.sub belong to the replaced tree, so both are found afresh in the new one.
    Node* sub = child(root, "sub");
    m.setFolder(m.ref(sub));
    // The visits are now root, "sub", root. Without the move, back() would go to "sub"; once it is
    // gone, the step left behind it is the root again, which would be a step to the same folder.
    m.setFolder(m.root());
    ASSERT_TRUE(m.canGoBack());
    // Created after the navigation, so that the signals of setFolder are not counted. At least one
    // is asked for, as the exact number does not matter.
    QSignalSpy told(&m, &Model::visitedChanged);
    m.trash(sub);
    EXPECT_GE(told.count(), 1) << "the back button is not told";
    // Left: the root, where the window already is, and the moved folder.
    EXPECT_FALSE(m.canGoBack());
    m.back();
    EXPECT_EQ(m.folderNode(), root);
}

// The counterpart of the test with a moved folder: a sibling outside the moved item's branch keeps
// its selection, and the folder shown does not change.
TEST(ModelTrash, SelectionOutsideTheMovedItemStays) {
    Scanned s("kept");
    auto& m = s.rig.m();
    Node* big = child(s.root, "big.bin");
    m.setSelected(m.ref(big));
    m.trash(s.a);
    EXPECT_EQ(m.selectedNode(), big);
    EXPECT_EQ(m.folderNode(), s.root);
}

// A real folder cannot hold two entries of one name, so the tree is built by hand over a single
// file. Taking the node out by name would find the first child; trashing the second shows that the
// node itself is what counts.
TEST(ModelTrash, OfTwoSameNamedChildrenOnlyTheMovedOneGoes) {
    Rig rig;
    rig.answers.answer = [](const Alert&) { return true; };
    auto& m = rig.m();
    const std::string place = home() + "/dups";
    fs::create_directories(place);
    writeFile(place + "/dup.bin", 2'000'000);
    // Nodes hold allocated sizes, not lengths: with blocks of 4096 bytes, 2'000'000 bytes take 489
    // blocks, or 2'002'944. A row with any other size would be refused as not being the item on
    // disk.
    const std::int64_t size = allocated(place + "/dup.bin"); // what a scan would have found
    ScanResult r;
    r.root = std::make_unique<Node>(place, true, std::nullopt, nullptr);
    for (int i = 0; i < 2; ++i) {
        Node* n = r.root->addChild("dup.bin", false, Category::other);
        n->size = size;
        r.root->size += n->size;
    }
    Node* first = r.root->children[0];
    Node* second = r.root->children[1];
    // Made from the tree before it is moved into the model. Moving the unique_ptr leaves the nodes
    // where they are, so first and second still point into the result afterwards.
    Summary summary(*r.root);
    m.apply(std::move(r), std::move(summary));
    m.trash(second);
    ASSERT_EQ(m.result()->root->children.size(), 1u);
    EXPECT_EQ(m.result()->root->children[0], first);
    EXPECT_EQ(m.result()->root->size, size);
}

// The path passes the guard when the question is put, and would lead out of the home folder when
// it is answered. Checking once, before the alert, would miss that.
TEST(ModelTrash, TheGuardAsksAgainAfterTheAnswer) {
    Scanned s("swapped");
    auto& m = s.rig.m();
    TempDir outside;
    // While the alert is up, the folder becomes a link to a place outside the home folder.
    s.rig.answers.answer = [&](const Alert&) {
        fs::rename(s.place + "/sub", s.place + "/sub-real");
        makeSymlink(outside.path(), s.place + "/sub");
        return true;
    };
    const std::int64_t rootSize = s.root->size;
    m.trash(s.a);
    // There is no a.bin behind the link, yet the message is the guard's and not the one for a
    // missing item: the guard comes first after the answer too.
    EXPECT_EQ(m.message(), refused);
    EXPECT_TRUE(exists(s.place + "/sub-real/a.bin"));
    EXPECT_EQ(s.root->size, rootSize);
}

TEST(ModelTrash, AFailedMoveIsReportedAndTouchesNothing) {
    Scanned s("failed");
    auto& m = s.rig.m();
    // Needs XDG_DATA_HOME to be set, since a std::string cannot be made from a null pointer.
    const std::string trash = std::string(::getenv("XDG_DATA_HOME")) + "/Trash";
    fs::remove_all(trash);
    // A plain file sits where the Trash folder has to be, so creating the folders inside it fails.
    writeFile(trash, 1); // no Trash can be made here
    const std::int64_t rootSize = s.root->size, total = totalOf(*m.summary());
    m.setSelected(m.ref(s.a));
    m.trash(s.a);
    // Cleared away before the checks, so that the tests after this one can have a Trash again.
    fs::remove(trash);
    EXPECT_TRUE(m.message().startsWith(QStringLiteral("ゴミ箱に入れられなかった：")))
        << m.message().toStdString();
    // A reason has to follow the fixed opening. Its wording is left open.
    EXPECT_GT(m.message().size(), QStringLiteral("ゴミ箱に入れられなかった：").size());
    EXPECT_TRUE(exists(s.place + "/sub/a.bin"));
    EXPECT_EQ(s.root->size, rootSize);
    EXPECT_EQ(totalOf(*m.summary()), total);
    EXPECT_EQ(m.selectedNode(), s.a);
}

// The move on disk still goes ahead and is reported, but the tree now on screen knows nothing of
// the file and must not have its size taken off.
TEST(ModelTrash, ATreeReplacedWhileTheAlertIsUpIsNotPatched) {
    Scanned s("replaced");
    auto& m = s.rig.m();
    // A record open finishing inside the alert's event loop frees the tree the node was in.
    s.rig.answers.answer = [&](const Alert&) {
        ScanResult other = treeOf({{Category::music, 5'000'000}});
        Summary summary(*other.root);
        m.apply(std::move(other), std::move(summary));
        return true;
    };
    // Read first, because the node may be gone by the time trash() returns.
    const std::int64_t size = s.a->size;
    m.trash(s.a);
    EXPECT_EQ(m.message(), moved(s.place + "/sub/a.bin", size));
    EXPECT_FALSE(exists(s.place + "/sub/a.bin"));
    // Had the old item been subtracted here, the root would be smaller than the 5'000'000 of its
    // one child.
    EXPECT_EQ(m.result()->root->size, 5'000'000);
    EXPECT_EQ(m.result()->root->children.size(), 1u);
}

TEST(ModelFiles, RevealHandsOverThePlainPath) {
    Scanned s("revealed");
    auto& m = s.rig.m();
    m.reveal(m.ref(s.a));
    // An empty reference is passed over without a word: the list below holds the one path of the
    // call before, and no message appears.
    m.reveal(NodeRef());
    EXPECT_EQ(s.rig.reveals.paths, std::vector<std::string>{s.place + "/sub/a.bin"});
    EXPECT_TRUE(m.message().isEmpty());

    // A failure says why: nothing answered, or the item is no longer there.
    s.rig.reveals.answers = false;
    m.reveal(m.ref(s.a));
#ifdef __APPLE__
    EXPECT_EQ(m.message(), QStringLiteral("Finderで見せられなかった：Finderが応えなかった"));
#else
    EXPECT_EQ(
        m.message(),
        QStringLiteral("ファイルマネージャで見せられなかった：ファイルマネージャも xdg-open も応えなかった"));
#endif
    EXPECT_TRUE(m.messageIsError());
    // The file manager is still set not to answer, so the ending about a missing file shows that
    // the item itself is looked at before that failure is reported.
    std::filesystem::remove(s.place + "/sub/a.bin");
    m.reveal(m.ref(s.a));
    EXPECT_TRUE(m.message().endsWith(QStringLiteral("：見つからない（No such file or directory）")))
        << m.message().toStdString();
}

TEST(ModelFiles, ChoosingAFolderStartsItsScanAndCancellingDoesNothing) {
    Rig rig;
    auto& m = rig.m();
    // No pick has been set yet, which stands for a user who closes the chooser. The label is
    // recorded all the same, so two are expected further down.
    m.chooseFolder();
    EXPECT_FALSE(m.scanning());
    const std::string place = makePlace("chosen");
    rig.chooser.pick = place;
    m.chooseFolder();
    EXPECT_EQ(rig.chooser.labels, (std::vector<std::string>{"調べる", "調べる"}));
    EXPECT_TRUE(m.scanning());
    EXPECT_EQ(m.target(), Target::folder(place));
    // Lets the scan finish before the test ends.
    ASSERT_TRUE(waitFor([&] { return m.hasResult(); }));
}

namespace {

// For a row out of a record whose name is not the one the file system had. The path built from it
// may reach some other file, so neither trash nor reveal may use it.
const QString mendedName =
    QStringLiteral("この名前は記録で変わっているので、ここからは扱えない。もう一度調べてね");
// For a row whose path passes the guard but whose item on disk differs from the one that was
// scanned.
const QString notTheShownItem =
    QStringLiteral("ゴミ箱に入れなかった：表示中の項目と今のファイルが違う。もう一度調べてね");

// trash-list prints a date, a time and the path on each line. The space in front and the line end
// behind keep "/p/sub" from matching "/p/sub-real"; the second form also finds things trashed from
// inside the folder. The exit status is not looked at, so false means no more than that the output
// has no such line.
bool listedInTrash(const std::string& path) {
    const std::string listed = run("trash-list 2>&1");
    return listed.find(" " + path + "\n") != std::string::npos ||
           listed.find(" " + path + "/") != std::string::npos;
}

std::string jsonString(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '\0')
            out += "\\u0000";
        else if (c == '"' || c == '\\')
            out += std::string("\\") + c;
        else
            out += c;
    }
    return out + "\"";
}

// Opens the record and waits for its tree, or for the message that it could not be opened.
void openRecord(Model& m, const HistoryEntry& entry) {
    // Kept to notice that the tree has been replaced, and never followed. The wait also ends on
    // any message, so it depends on open() clearing the previous one. A failed ASSERT leaves just
    // this helper, so callers check the message or the result themselves.
    const Node* before = m.hasResult() ? m.result()->root.get() : nullptr;
    m.open(entry);
    ASSERT_TRUE(waitFor(
        [&] { return !m.message().isEmpty() || (m.hasResult() && m.result()->root.get() != before); }));
}

} // namespace

TEST(ModelTrash, ANameWithANulMovesNothingAndShowsNothing) {
    // Cut at the NUL, these paths name ~/Documents and ~/.ssh.
    // A repeated suite finds these folders left by the run before.
    const std::string h = home();
    fs::create_directories(h + "/Documents");
    writeFile(h + "/Documents/keep.txt", 10);
    fs::create_directories(h + "/.ssh");
    writeFile(h + "/.ssh/id", 10);
    fs::create_directories(h + "/Downloads");
    writeFile(h + "/Downloads/x.bin", 2'000'000);
    // The names are given with their lengths, or they would end at the NUL: 9 + 1 + 1 = 11 for the
    // first, 5 + 1 + 13 = 19 for the second. Read as text, the second root folds to ~/Downloads,
    // while a system call would stop at ~/.ssh.
    struct Case {
        const char* label;
        std::string root, child;
        bool isDirectory;
    } cases[] = {
        {"a child of the home folder", h, std::string("Documents\0x", 11), true},
        {"a root through a hidden folder", h + std::string("/.ssh\0/../Downloads", 19), "x.bin", false},
    };
    // The same tree reaches the model as a fresh scan, as one marked as coming from a record, and
    // as a file on disk that has to be parsed.
    enum class Way { scanned, record, recordFile };
    for (const auto& c : cases)
        for (Way way : {Way::scanned, Way::record, Way::recordFile}) {
            const std::string label =
                std::string(c.label) + " / way " + std::to_string(static_cast<int>(way));
            Rig rig;
            rig.answers.answer = [](const Alert&) { return true; };
            auto& m = rig.m();
            if (way == Way::recordFile) {
                // As a crafted record holds it; a reader that refuses the name is as good.
                const std::string dir = rig.data / "ときろ";
                fs::create_directories(dir);
                const HistoryEntry entry{"20240101-000000.json", 1.7e9, "folder", c.root, 0, 0};
                // The stream is a temporary, so the file is written out and closed at the end of
                // this statement, before the record is opened.
                std::ofstream(dir + "/" + entry.id)
                    << "{\"version\":1,\"unreadable\":0,\"root\":{\"n\":" << jsonString(c.root)
                    << ",\"d\":true,\"s\":2000000,\"k\":[{\"n\":" << jsonString(c.child)
                    << ",\"d\":" << (c.isDirectory ? "true" : "false") << ",\"s\":2000000}]}}";
                openRecord(m, entry);
                // When the reader turns the whole record down there is no row to act on, and the
                // message is all there is to check.
                if (!m.hasResult()) {
                    EXPECT_EQ(m.message(), QStringLiteral("記録を開けなかった")) << label;
                    continue;
                }
            } else {
                ScanResult r;
                r.root = std::make_unique<Node>(c.root, true, std::nullopt, nullptr);
                Node* n = r.root->addChild(c.child, c.isDirectory, Category::other);
                n->size = r.root->size = 2'000'000;
                Summary summary(*r.root);
                m.apply(std::move(r), std::move(summary), way == Way::record);
            }
            ASSERT_EQ(m.result()->root->children.size(), 1u) << label;
            Node* item = m.result()->root->children[0];
            m.trash(item);
            // A reader may keep the name, or mark it as invalid: refused either way.
            const bool marked = way == Way::recordFile && m.message() == mendedName;
            EXPECT_TRUE(m.message() == refused || marked) << label << ": " << m.message().toStdString();
            EXPECT_TRUE(rig.answers.asked.empty()) << label;
            m.reveal(item);
            EXPECT_EQ(m.message(), mendedName) << label;
            EXPECT_TRUE(rig.reveals.paths.empty()) << label;
        }
    // Checked once, after both cases have gone through all three ways: a move in any of them would
    // show here.
    EXPECT_TRUE(exists(h + "/Documents/keep.txt"));
    EXPECT_TRUE(exists(h + "/.ssh/id"));
    EXPECT_TRUE(exists(h + "/Downloads/x.bin"));
    EXPECT_FALSE(listedInTrash(h + "/Documents"));
    EXPECT_FALSE(listedInTrash(h + "/.ssh"));
}

TEST(ModelTrash, FromARecordANameThatWasNotUtf8IsNeitherMovedNorShown) {
    // The record keeps "\xff.bin" as "\uFFFD.bin": the name of another real file beside it.
    const std::string place = emptyPlace("mended");
    const std::string raw = place + "/\xff.bin", lookalike = place + "/\xEF\xBF\xBD.bin";
    // The two sizes tell the files apart once their names have become the same, and a failing
    // check prints the size of its row.
    writeFile(raw, 3'000'000);
    writeFile(lookalike, 1'200'000);
    Rig rig;
    rig.answers.answer = [](const Alert&) { return true; };
    auto& m = rig.m();
    scanAndSave(m, place);
    // Scanned, each name is the file system's own and reaches its file.
    m.reveal(child(m.result()->root.get(), "\xff.bin"));
    m.reveal(child(m.result()->root.get(), "\xEF\xBF\xBD.bin"));
    m.revealChange(ChangeValue(Change{lookalike, false, 0, 1'200'000}));
    EXPECT_EQ(rig.reveals.paths, (std::vector<std::string>{raw, lookalike, lookalike}));
    rig.reveals.paths.clear();

    // A copy, as the same record is opened again for every action below.
    const HistoryEntry entry = *m.current();
    const std::vector<std::pair<const char*, std::function<void(Node*)>>> actions = {
        {"trash", [&](Node* row) { m.trash(row); }},
        {"reveal", [&](Node* row) { m.reveal(row); }},
    };
    // Both rows now bear the same name, so they are taken by position. The row of the real
    // lookalike is refused as well: from the record alone nothing tells which of the two kept its
    // name.
    for (std::size_t i = 0; i < 2; ++i)
        for (const auto& [action, act] : actions) {
            openRecord(m, entry);
            ASSERT_TRUE(m.message().isEmpty()) << m.message().toStdString();
            ASSERT_EQ(m.result()->root->children.size(), 2u);
            Node* row = m.result()->root->children[i];
            ASSERT_EQ(row->name, "\xEF\xBF\xBD.bin");
            act(row);
            EXPECT_EQ(m.message(), mendedName) << action << " " << row->size;
        }
    // Opening again clears the message of the last action, so the one checked next has to come
    // from revealChange.
    openRecord(m, entry);
    m.revealChange(ChangeValue(Change{lookalike, false, 0, 3'000'000}));
    EXPECT_EQ(m.message(), mendedName);
    EXPECT_TRUE(rig.answers.asked.empty());
    EXPECT_TRUE(rig.reveals.paths.empty());
    EXPECT_TRUE(exists(raw));
    EXPECT_TRUE(exists(lookalike));
    EXPECT_EQ(statOf(lookalike).st_size, 1'200'000);
    EXPECT_FALSE(listedInTrash(lookalike));
}

// Each case changes the disk between the question and the move, then expects one of three ends:
// the item is moved, it is refused with nothing touched, or its row leaves the list because
// nothing is there any more.
TEST(ModelTrash, OnlyTheItemTheRowStandsForIsMoved) {
    const auto grow = [](const std::string& p) { writeFile(p, 3'000'000); };
    const auto remove = [](const std::string& p) { fs::remove_all(p); };
    const auto toFolder = [](const std::string& p) {
        fs::remove_all(p);
        makeDir(p);
    };
    const auto toFile = [](const std::string& p) {
        fs::remove_all(p);
        writeFile(p, 4'000'000);
    };
    // The link leads to the original item, so a check that followed it would find the kind and
    // size it expects. The link itself has to be looked at.
    const auto toLink = [](const std::string& p) {
        fs::rename(p, p + ".real");
        makeSymlink(p + ".real", p);
    };
    // Another item, there before the scan and alike in kind and size, renamed into the row's place
    // (as ~/Documents could be): only its change of status tells it apart.
    std::string standIn;
    // Takes standIn by reference, because each case assigns it again before the lambda runs.
    const auto swap = [&standIn](const std::string& p) {
        fs::rename(p, p + ".gone");
        fs::rename(standIn, p);
    };
    struct Case {
        const char* label;
        bool fromRecord;
        bool folder; // the row is "sub", else "sub/a.bin"
        std::function<void(const std::string&)> change;
        // Inside Case, refused is an outcome and hides the message of that name, hence the
        // qualified Case::refused in the table.
        enum { moves, refused, leaves } outcome;
    } cases[] = {
        {"unchanged", false, false, nullptr, Case::moves},
        {"unchanged, from its record", true, false, nullptr, Case::moves},
        {"unchanged folder, from its record", true, true, nullptr, Case::moves},
        {"grown", false, false, grow, Case::refused},
        {"grown, from its record", true, false, grow, Case::refused},
        {"gone", false, false, remove, Case::leaves},
        {"folder gone, from its record", true, true, remove, Case::leaves},
        {"now a folder", false, false, toFolder, Case::refused},
        {"now a link to it", false, false, toLink, Case::refused},
        {"folder now a file", false, true, toFile, Case::refused},
        {"folder now a link to it", true, true, toLink, Case::refused},
        {"another folder moved into its place", false, true, swap, Case::refused},
        {"another folder moved into its place, from its record", true, true, swap, Case::refused},
        {"a file of the same size moved into its place", false, false, swap, Case::refused},
    };
    int i = 0;
    for (const auto& c : cases) {
        // Made anew before the scan. Had it been created afterwards, its age alone could give it
        // away and the swap would prove less.
        standIn = home() + "/identity-stand-in";
        fs::remove_all(standIn);
        if (c.folder) {
            makeDir(standIn);
            writeFile(standIn + "/keep.txt", 10);
        } else {
            writeFile(standIn, 2'000'000);
        }
        Scanned s("identity" + std::to_string(i++));
        auto& m = s.rig.m();
        if (c.fromRecord) {
            openRecord(m, *m.current());
            ASSERT_TRUE(m.message().isEmpty()) << c.label;
        }
        // Looked up in the model's result, because for the cases from a record the nodes held by
        // Scanned belong to the tree before it.
        Node* sub = child(m.result()->root.get(), "sub");
        Node* row = c.folder ? sub : child(sub, "a.bin");
        const std::string path = s.place + (c.folder ? "/sub" : "/sub/a.bin");
        const std::int64_t rootSize = m.result()->root->size;
        const std::int64_t rowSize = row->size;
        // Parent and name are kept apart from the row, which may be out of the tree when they are
        // used.
        Node* const parent = row->parent;
        const std::string name = row->name;
        // While the question is up, as a user might change the file meanwhile.
        s.rig.answers.answer = [&](const Alert&) {
            if (c.change) c.change(path);
            return true;
        };
        m.trash(row);
        // Every case gets as far as the question, so each refusal below comes from a check made
        // after the answer.
        EXPECT_EQ(s.rig.answers.asked.size(), 1u) << c.label;
        if (c.outcome == Case::moves) {
            EXPECT_TRUE(m.message().startsWith(QStringLiteral("ゴミ箱に入れた："))) << c.label;
            EXPECT_FALSE(exists(path)) << c.label;
            EXPECT_TRUE(listedInTrash(path)) << c.label;
            continue;
        }
        if (c.outcome == Case::leaves) {
            // Nothing is there to move: the row goes, as it would after a move, and the sums follow.
            EXPECT_EQ(m.message(), QString::fromStdString("もう見つからない：" + Paths::display(path) +
                                                          "（一覧から外した）"))
                << c.label;
            EXPECT_EQ(m.result()->root->size, rootSize - rowSize) << c.label;
            EXPECT_EQ(child(parent, name), nullptr) << c.label;
            EXPECT_FALSE(listedInTrash(path)) << c.label;
            continue;
        }
        EXPECT_EQ(m.message(), notTheShownItem) << c.label;
        EXPECT_EQ(m.result()->root->size, rootSize) << c.label;
        // A refused row must still be the same node under its parent, with the root's size as it
        // was.
        EXPECT_EQ(child(row->parent, row->name), row) << c.label;
        EXPECT_FALSE(listedInTrash(path)) << c.label;
    }
}

// Taking a.bin out alters the folder on disk, and that must not count against the folder when it
// is trashed next. A file that someone else adds must: then "sub" stays and the message says that
// the item differs.
TEST(ModelTrash, AFolderTheWindowMovedAFileOutOfCanStillBeMovedButNotOneChangedOtherwise) {
    for (bool otherChange : {false, true}) {
        Scanned s(otherChange ? "own-and-other" : "own-change");
        auto& m = s.rig.m();
        m.trash(s.a);
        ASSERT_TRUE(m.message().startsWith(QStringLiteral("ゴミ箱に入れた："))) << m.message().toStdString();
        if (otherChange) writeFile(s.place + "/sub/arrived.bin", 10);
        m.trash(s.sub);
        EXPECT_EQ(exists(s.place + "/sub"), otherChange) << otherChange;
        EXPECT_EQ(m.message() == notTheShownItem, otherChange) << m.message().toStdString();
    }
}

TEST(ModelTrash, AMoveIsComparedAfreshWithTheTreeAsPatched) {
    // The second scan finds a file of 12 MB the first did not: the comparison lists it until
    // it goes to the Trash, whatever was computed or copied before the move.
    Scanned s("compared");
    auto& m = s.rig.m();
    writeFile(s.place + "/grown.bin", 12'000'000);
    // The record saved by Scanned is the earlier one that this scan is compared with.
    scanAndSave(m, s.place);
    const std::string grown = s.place + "/grown.bin";
    const auto lists = [&] {
        return std::any_of(m.changeList()->begin(), m.changeList()->end(),
                           [&](const Change& c) { return c.path == grown; });
    };
    ASSERT_TRUE(lists());
    m.trash(child(m.result()->root.get(), "grown.bin"));
    ASSERT_EQ(m.message(), moved(grown, 12'000'000));
    m.loadDiff();
    // The old comparison must be gone at once, not shown until the new one is ready; otherwise the
    // wait below would end on the list from before the move.
    EXPECT_FALSE(m.hasChanges());
    ASSERT_TRUE(waitFor([&] { return m.hasChanges(); }));
    EXPECT_FALSE(lists());
}

TEST(ModelTrash, TheRecordIsTheTreeAsScannedThoughAMoveLandsBeforeItIsSaved) {
    Scanned s("saved-late");
    auto& m = s.rig.m();
    // Starts with no permits, so the job queued next blocks until release() and the save queued
    // behind it has to wait.
    QSemaphore gate;
    m.storeQueue().start([&gate] { gate.acquire(); }); // holds the save back
    m.start(Target::folder(s.place));
    // There is a result from the first scan already, so waiting for hasResult() alone would end
    // too early.
    ASSERT_TRUE(waitFor([&] { return !m.scanning() && m.hasResult(); }));
    Node* big = child(m.result()->root.get(), "big.bin");
    ASSERT_NE(big, nullptr);
    const std::int64_t scanned = m.result()->root->size, bigSize = big->size;
    m.trash(big);
    ASSERT_EQ(m.result()->root->size, scanned - bigSize);
    gate.release();
    // Two records: the one made by Scanned and the one held back until now.
    ASSERT_TRUE(waitFor([&] { return m.historyEntries().size() == 2 && m.current(); }));
    // Read back from the store, since the tree in memory has been patched and would prove nothing.
    // The record must have the full size and still list big.bin.
    const auto saved = m.store().load(*m.current());
    ASSERT_TRUE(saved && saved->root);
    EXPECT_EQ(saved->root->size, scanned);
    EXPECT_NE(child(saved->root.get(), "big.bin"), nullptr);
}
