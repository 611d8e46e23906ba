#include "rig.h"
#include "scan/format.h"
#include "scan/paths.h"

namespace fs = std::filesystem;
using namespace tokiro;
using namespace tokiro::test;

namespace {

const QString refused = QString::fromUtf8(
#ifdef __APPLE__
    "ここはアプリからは消せない。Finderで確認してね"
#else
    "ここはアプリからは消せない。ファイルマネージャで確認してね"
#endif
);

bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// A scanned place in $HOME, with the user answering "ゴミ箱に入れる".
struct Scanned {
    explicit Scanned(const std::string& name)
        : place(makePlace(name)) {
        rig.answers.answer = [](const Alert&) { return true; };
        scanAndSave(rig.m(), place);
        root = rig.m().result()->root.get();
        sub = child(root, "sub");
        a = child(sub, "a.bin");
    }
    Rig rig;
    std::string place;
    Node* root;
    Node* sub;
    Node* a;
};

QString moved(const std::string& path, std::int64_t size) {
    return QStringLiteral("ゴミ箱に入れた：") + QString::fromStdString(Paths::display(path)) + "（" +
           Model::format(size) + "）";
}

} // namespace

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
    s.rig.answers.answer = [](const Alert&) { return false; };
    const std::int64_t rootSize = s.root->size;
    m.trash(s.a);
    ASSERT_EQ(s.rig.answers.asked.size(), 1u);
    const Alert& alert = s.rig.answers.asked[0];
    EXPECT_EQ(alert.message, "「a.bin」をゴミ箱に入れる？");
    EXPECT_EQ(alert.informative, "~/cancelled/sub/a.bin\n" + tokiro::format(s.a->size) +
                                     "\n\nゴミ箱から戻せる。ゴミ箱を空にするまで、空き容量は増えない。");
    EXPECT_EQ(alert.cancelButton, "やめる");
    EXPECT_EQ(alert.confirmButton, "ゴミ箱に入れる");
    EXPECT_TRUE(m.message().isEmpty());
    EXPECT_EQ(s.root->size, rootSize);
    EXPECT_EQ(child(s.sub, "a.bin"), s.a);
    EXPECT_TRUE(exists(s.place + "/sub/a.bin"));
}

TEST(ModelTrash, AMovedFileLeavesTheTreeSummaryAndARealTrashConsistent) {
    Scanned s("moved");
    auto& m = s.rig.m();
    m.setFolder(m.ref(s.sub));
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

    int status = -1;
    EXPECT_NE(run("trash-list 2>&1", &status).find(s.place + "/sub/a.bin"), std::string::npos);
    EXPECT_EQ(status, 0);
    run("cd '" + s.place + "' && echo 0 | trash-restore '" + s.place + "' 2>&1", &status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(exists(s.place + "/sub/a.bin"));
}

TEST(ModelTrash, FolderAndSelectionMoveUpOutOfAMovedFolder) {
    struct Case {
        const char* label;
        bool showSub; // the folder shown is the one moved
        bool selectA; // the selection lies inside it
    } cases[] = {{"shown folder moved", true, true}, {"selection inside moved", false, true}};
    for (const auto& c : cases) {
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

TEST(ModelTrash, SelectionOutsideTheMovedItemStays) {
    Scanned s("kept");
    auto& m = s.rig.m();
    Node* big = child(s.root, "big.bin");
    m.setSelected(m.ref(big));
    m.trash(s.a);
    EXPECT_EQ(m.selectedNode(), big);
    EXPECT_EQ(m.folderNode(), s.root);
}

TEST(ModelTrash, OfTwoSameNamedChildrenOnlyTheMovedOneGoes) {
    Rig rig;
    rig.answers.answer = [](const Alert&) { return true; };
    auto& m = rig.m();
    const std::string place = home() + "/dups";
    fs::create_directories(place);
    writeFile(place + "/dup.bin", 2'000'000);
    ScanResult r;
    r.root = std::make_unique<Node>(place, true, std::nullopt, nullptr);
    for (int i = 0; i < 2; ++i) {
        Node* n = r.root->addChild("dup.bin", false, Category::other);
        n->size = 2'000'000;
        r.root->size += n->size;
    }
    Node* first = r.root->children[0].get();
    Node* second = r.root->children[1].get();
    Summary summary(*r.root);
    m.apply(std::move(r), std::move(summary));
    m.trash(second);
    ASSERT_EQ(m.result()->root->children.size(), 1u);
    EXPECT_EQ(m.result()->root->children[0].get(), first);
    EXPECT_EQ(m.result()->root->size, 2'000'000);
}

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
    EXPECT_EQ(m.message(), refused);
    EXPECT_TRUE(exists(s.place + "/sub-real/a.bin"));
    EXPECT_EQ(s.root->size, rootSize);
}

TEST(ModelTrash, AFailedMoveIsReportedAndTouchesNothing) {
    Scanned s("failed");
    auto& m = s.rig.m();
    const std::string trash = std::string(::getenv("XDG_DATA_HOME")) + "/Trash";
    fs::remove_all(trash);
    writeFile(trash, 1); // no Trash can be made here
    const std::int64_t rootSize = s.root->size, total = totalOf(*m.summary());
    m.setSelected(m.ref(s.a));
    m.trash(s.a);
    fs::remove(trash);
    EXPECT_TRUE(m.message().startsWith(QStringLiteral("ゴミ箱に入れられなかった：")))
        << m.message().toStdString();
    EXPECT_GT(m.message().size(), QStringLiteral("ゴミ箱に入れられなかった：").size());
    EXPECT_TRUE(exists(s.place + "/sub/a.bin"));
    EXPECT_EQ(s.root->size, rootSize);
    EXPECT_EQ(totalOf(*m.summary()), total);
    EXPECT_EQ(m.selectedNode(), s.a);
}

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
    const std::int64_t size = s.a->size;
    m.trash(s.a);
    EXPECT_EQ(m.message(), moved(s.place + "/sub/a.bin", size));
    EXPECT_FALSE(exists(s.place + "/sub/a.bin"));
    EXPECT_EQ(m.result()->root->size, 5'000'000);
    EXPECT_EQ(m.result()->root->children.size(), 1u);
}

TEST(ModelFiles, RevealHandsOverThePlainPath) {
    Scanned s("revealed");
    auto& m = s.rig.m();
    m.reveal(m.ref(s.a));
    m.reveal(NodeRef());
    EXPECT_EQ(s.rig.reveals.paths, std::vector<std::string>{s.place + "/sub/a.bin"});
    EXPECT_TRUE(m.message().isEmpty());
}

TEST(ModelFiles, ChoosingAFolderStartsItsScanAndCancellingDoesNothing) {
    Rig rig;
    auto& m = rig.m();
    m.chooseFolder();
    EXPECT_FALSE(m.scanning());
    const std::string place = makePlace("chosen");
    rig.chooser.pick = place;
    m.chooseFolder();
    EXPECT_EQ(rig.chooser.labels, (std::vector<std::string>{"調べる", "調べる"}));
    EXPECT_TRUE(m.scanning());
    EXPECT_EQ(m.target(), Target::folder(place));
    ASSERT_TRUE(waitFor([&] { return m.hasResult(); }));
}
