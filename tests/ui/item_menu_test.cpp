// An item's menu, the status line and the list of unreadable places, in a real off-screen
// window over a real model and store.
#include "app/rig.h"
#include "scene.h"
#include "tree/paths.h"
#include "ui/shell.h"
#include "ui/sunburst_item.h"
#include "ui/treemap_item.h"

#include <QAccessible>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <filesystem>
#include <fstream>

namespace tokiro::test {
namespace {

struct Window {
    Rig rig;
    QQmlApplicationEngine engine;
    QQuickWindow* window = nullptr;

    Window() {
        // Answers yes to each question, so a confirmation never blocks a test; the rig still
        // records what was asked.
        rig.answers.answer = [](const Alert&) { return true; };
        window = ui::loadMainWindow(engine, *rig.model);
    }
    Model& m() { return rig.m(); }

    QList<QQuickItem*> shown(const QString& name) { return shownNamed(window->contentItem(), name); }
    QQuickItem* one(const QString& name) { return firstShown(window->contentItem(), name); }
    void click(QQuickItem* item, Qt::MouseButton button = Qt::LeftButton, std::optional<QPointF> at = {}) {
        waitStill(item);
        const QPointF local = at ? *at : QPointF(item->width() / 2, item->height() / 2);
        QTest::mouseClick(window, button, {}, item->mapToScene(local).toPoint());
    }
    // The row of the folder list that shows `node`.
    QQuickItem* rowOf(const Node* node) {
        QQuickItem* found = nullptr;
        waitFor(
            [&] {
                for (auto* row : shown("nodeRow"))
                    if (row->property("node").value<NodeRef>().node() == node) found = row;
                return found != nullptr;
            },
            3000);
        return found;
    }
    void showFolders(const std::string& place) {
        scanAndSave(m(), place);
        m().setTab(1);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }
};

// A missing entry becomes an empty string, so it shows up as a mismatch in the compared list
// instead of a crash.
QString entryText(QQuickItem* entry) {
    return entry ? entry->property("text").toString() : QString();
}

} // namespace

TEST(ItemMenu, ARowsMenuOffersTheFiveActionsAndSaysWhyOneIsRefused) {
    QAccessible::setActive(true);
    const std::string place = emptyPlace("menu-place");
    makeDir(place + "/docs");
    writeFile(place + "/docs/a.bin", 3'000'000);
    writeFile(place + "/tool.bin", 2'000'000);
    ::chmod((place + "/tool.bin").c_str(), 0755);
    Window w;
    ASSERT_NE(w.window, nullptr);
    w.showFolders(place);
    Node* root = w.m().result()->root.get();

    // A folder: all five, in order.
    auto* docs = w.rowOf(child(root, "docs"));
    ASSERT_NE(docs, nullptr);
    w.click(docs, Qt::RightButton);
    const QStringList names{"menuReveal", "menuOpen", "menuCopyPath", "menuTrash", "menuRescan"};
    QStringList texts;
    for (const auto& n : names)
        texts << entryText(w.one(n));
    EXPECT_EQ(texts, (QStringList{QStringLiteral("ファイルマネージャで見る"), QStringLiteral("開く"),
                                  QStringLiteral("パスをコピー"), QStringLiteral("ゴミ箱に入れる"),
                                  QStringLiteral("このフォルダをもう一度調べる")}));
    w.click(w.one("menuCopyPath"));
    ASSERT_TRUE(waitFor([&] { return !w.rig.desk.copied.empty(); }));
    EXPECT_EQ(w.rig.desk.copied, std::vector<std::string>{place + "/docs"});

    // A file that would run: no rescan, and "open" refused with the reason as its tip.
    auto* tool = w.rowOf(child(root, "tool.bin"));
    ASSERT_NE(tool, nullptr);
    ASSERT_TRUE(waitFor([&] { return w.shown("menuReveal").isEmpty(); }));
    w.click(tool, Qt::RightButton);
    auto* open = w.one("menuOpen");
    ASSERT_NE(open, nullptr);
    EXPECT_FALSE(open->property("available").toBool());
    EXPECT_TRUE(open->property("why").toString().startsWith(QStringLiteral("プログラムとして動くファイル")));
    // A screen reader is told the same reason; an entry that is allowed says nothing more.
    for (auto [entry, refused] : {std::pair{open, true}, {w.one("menuCopyPath"), false}}) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(entry);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(QAccessible::Description), refused ? entry->property("why").toString() : QString())
            << entry->objectName().toStdString();
    }
    EXPECT_TRUE(w.shown("menuRescan").isEmpty());
    w.click(open);
    settle(w.m());
    EXPECT_TRUE(w.rig.desk.opened.empty());

    // Trash from the menu: the same confirmation, then the row is gone.
    ASSERT_TRUE(waitFor([&] { return w.shown("menuReveal").isEmpty(); }));
    w.click(tool, Qt::RightButton);
    w.click(w.one("menuTrash"));
    ASSERT_TRUE(waitFor([&] { return !std::filesystem::exists(place + "/tool.bin"); }));
    EXPECT_EQ(w.rig.answers.asked.size(), 1u);
    EXPECT_EQ(child(root, "tool.bin"), nullptr);
}

TEST(ItemMenu, ASegmentsMenuWalksItsFolderAgainAndTheWindowFollows) {
    const std::string place = emptyPlace("menu-rescan");
    makeDir(place + "/docs");
    writeFile(place + "/docs/a.bin", 3'000'000);
    writeFile(place + "/top.bin", 4'000'000);
    Window w;
    ASSERT_NE(w.window, nullptr);
    w.showFolders(place);
    auto* ring = qobject_cast<ui::SunburstItem*>(w.one("ring"));
    ASSERT_NE(ring, nullptr);
    ASSERT_TRUE(waitFor([&] { return !ring->arcs().empty(); }));
    Node* root = w.m().result()->root.get();
    // Taken before new.bin is written, so the later growth can come from nothing but the second
    // walk.
    const std::int64_t before = root->size;
    writeFile(place + "/docs/new.bin", 5'000'000);

    std::optional<QPointF> at;
    // The segment is found by name, then its id is turned into a point inside the ring, which
    // click() takes as local coordinates.
    for (const auto& arc : ring->arcs())
        if (arc.node && arc.name == "docs") at = ring->pointOf(QString::fromStdString(arc.id));
    ASSERT_TRUE(at);
    w.click(ring, Qt::RightButton, at);
    w.click(w.one("menuRescan"));
    // rescanning() is also 0 before the walk begins, so the wait needs partlyRescanned() as well
    // to know that it took place.
    ASSERT_TRUE(waitFor([&] { return w.m().partlyRescanned() && w.m().rescanning() == 0; }));
    // The root is updated in place. Growth is compared with allocated(), not the 5,000,000 bytes
    // written, since space taken on disk can differ from a file's length.
    EXPECT_EQ(root->size, before + allocated(place + "/docs/new.bin"));
    ASSERT_TRUE(waitFor([&] {
        for (const auto& arc : ring->arcs())
            if (arc.name == "new.bin") return true;
        return false;
    }));
    auto* label = w.one("recordLabel");
    ASSERT_NE(label, nullptr);
    // Compares just the end, as the text before it varies with the time of the run.
    EXPECT_TRUE(label->property("text").toString().endsWith(QStringLiteral(" の記録・一部調べ直し")));
    auto* status = w.one("statusLine");
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->property("text").toString(), w.m().statusLine());

    // The selection panel has the same menu: a file's, without the walk.
    w.m().setSelected(w.m().ref(child(root, "top.bin")));
    auto* panel = w.one("selectionPanel");
    ASSERT_NE(panel, nullptr);
    // The click below aims at half the panel's height, so the panel must have opened first.
    ASSERT_TRUE(waitFor([&] { return panel->height() > 30; }));
    w.click(panel, Qt::RightButton, QPointF(20, panel->height() / 2));
    w.click(w.one("menuReveal"));
    ASSERT_TRUE(waitFor([&] { return !w.rig.reveals.paths.empty(); }));
    EXPECT_EQ(w.rig.reveals.paths, std::vector<std::string>{place + "/top.bin"});
}

// The tiles have the rows' menu: under a right click, and on the Menu key for the tile the keys
// are on.
TEST(ItemMenu, ATilesMenuOpensUnderThePointerAndOnTheMenuKey) {
    const std::string place = emptyPlace("menu-tiles");
    makeDir(place + "/docs");
    writeFile(place + "/docs/a.bin", 3'000'000);
    writeFile(place + "/top.bin", 4'000'000);
    Window w;
    ASSERT_NE(w.window, nullptr);
    w.showFolders(place);
    w.click(w.one("tilesChoice"));
    auto* tiles = qobject_cast<ui::TreemapItem*>(w.one("tiles"));
    ASSERT_NE(tiles, nullptr);
    ASSERT_TRUE(waitFor([&] { return !tiles->tiles().empty(); }));
    Node* root = w.m().result()->root.get();

    w.click(tiles, Qt::RightButton, tiles->pointOfNode(w.m().ref(child(root, "top.bin"))));
    w.click(w.one("menuReveal"));
    ASSERT_TRUE(waitFor([&] { return w.rig.reveals.paths.size() == 1; }));
    EXPECT_EQ(w.rig.reveals.paths.back(), place + "/top.bin");

    // The first key lands on the largest tile: the file; the Menu key opens its menu.
    QTest::mouseMove(w.window, QPoint(1, 1));
    ASSERT_TRUE(waitFor([&] { return !tiles->active(); }));
    tiles->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(w.window, Qt::Key_Right);
    ASSERT_EQ(tiles->activeName(), "top.bin");
    QTest::keyClick(w.window, Qt::Key_Menu);
    w.click(w.one("menuReveal"));
    ASSERT_TRUE(waitFor([&] { return w.rig.reveals.paths.size() == 2; }));
    EXPECT_EQ(w.rig.reveals.paths.back(), place + "/top.bin");
}

// A record of /old whose walk could not read /old/a and /old/b, opened in the window.
void openRecordWithPlaces(Window& w) {
    const std::string dir = w.rig.data / "ときろ";
    makeDir(dir);
    std::ofstream(dir + "/20260101-120000.json")
        << R"({"version":1,"unreadable":2,"entries":10,"folders":3,"seconds":1.5,)"
        << R"("places":[["/old/a",13],["/old/b",2]],"root":{"n":"/old","d":true,"s":4096}})";
    std::ofstream(dir + "/index.json")
        << R"([{"id":"20260101-120000.json","date":1767268800,"kind":"folder","path":"/old","total":9,"free":1}])";
    w.m().init(true);
    ASSERT_TRUE(waitFor([&] { return w.m().hasResult(); }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window));
}

TEST(ItemMenu, TheUnreadableCountListsThePlacesWithAReveal) {
    Window w;
    ASSERT_NE(w.window, nullptr);
    ASSERT_NO_FATAL_FAILURE(openRecordWithPlaces(w));
    auto* status = w.one("statusLine");
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->property("text").toString(),
              QStringLiteral("10 件・フォルダ 3・読めなかった 2件・1.5秒・") + Model::when(1767268800));
    auto* button = w.one("unreadableButton");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->property("text").toString(), QStringLiteral("読めなかった場所 2件"));
    w.click(button);
    auto* list = w.one("placesList");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(waitFor([&] { return w.shown("revealPlace").size() == 2; }));
    w.click(w.shown("revealPlace").at(1));
    ASSERT_TRUE(waitFor([&] { return !w.rig.reveals.paths.empty(); }));
    EXPECT_EQ(w.rig.reveals.paths, std::vector<std::string>{"/old/b"});
    EXPECT_TRUE(w.shown("placesNote").isEmpty()); // the whole list is there: no note
    w.click(w.one("closePlaces"));
    ASSERT_TRUE(waitFor([&] { return w.shown("placesList").isEmpty(); }));
}

// The list is a dialog: read out by its title, the keys inside it while it is open, and back
// on the button that opened it once Escape has closed it.
TEST(ItemMenu, TheUnreadableListIsADialogThatKeepsTheKeysAndGivesThemBack) {
    // As a screen reader's presence does: items made from now on tell what they are.
    QAccessible::setActive(true);
    Window w;
    ASSERT_NE(w.window, nullptr);
    ASSERT_NO_FATAL_FAILURE(openRecordWithPlaces(w));
    w.window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.window));
    auto* button = w.one("unreadableButton");
    ASSERT_NE(button, nullptr);
    for (int i = 0; i < 40 && w.window->activeFocusItem() != button; ++i)
        QTest::keyClick(w.window, Qt::Key_Tab);
    ASSERT_EQ(w.window->activeFocusItem(), button);
    QTest::keyClick(w.window, Qt::Key_Space);
    auto* list = w.one("placesList");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(waitFor([&] { return w.shown("revealPlace").size() == 2; }));

    // The item a reader is told is the dialog, named by the title it draws.
    auto role = [](QQuickItem* item) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(item);
        return a ? a->role() : QAccessible::NoRole;
    };
    QQuickItem* dialog = list;
    while (dialog && role(dialog) != QAccessible::Dialog)
        dialog = dialog->parentItem();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(dialog)->text(QAccessible::Name),
              QStringLiteral("読めなかった場所 2件"));

    auto inside = [&](QQuickItem* item) {
        for (; item; item = item->parentItem())
            if (item == dialog) return true;
        return false;
    };
    QSet<QString> reached;
    for (int i = 0; i < 8; ++i) {
        QQuickItem* focused = w.window->activeFocusItem();
        ASSERT_TRUE(focused && inside(focused)) << "Tab " << i << " left the dialog";
        reached.insert(focused->objectName());
        QTest::keyClick(w.window, Qt::Key_Tab);
    }
    // Two stops: the list, on its current place, and the close button; the places' own
    // buttons are the pointer's.
    EXPECT_EQ(reached, (QSet<QString>{"closePlaces", "place"}));
    while (w.window->activeFocusItem()->objectName() != "place")
        QTest::keyClick(w.window, Qt::Key_Tab);
    QQuickItem* first = w.window->activeFocusItem();
    const QString heard = QAccessible::queryAccessibleInterface(first)->text(QAccessible::Name);
    EXPECT_EQ(role(first), QAccessible::ListItem);
    EXPECT_TRUE(heard.startsWith(first->property("modelData").value<PlaceValue>().display() + "、"))
        << heard.toStdString();
    QTest::keyClick(w.window, Qt::Key_Down);
    EXPECT_EQ(w.window->activeFocusItem()->objectName(), "place");
    EXPECT_NE(w.window->activeFocusItem(), first);

    QTest::keyClick(w.window, Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return w.shown("placesList").isEmpty(); }));
    EXPECT_EQ(w.window->activeFocusItem(), button);
    EXPECT_TRUE(button->property("visualFocus").toBool());
}

} // namespace tokiro::test
