// The search for copies of the same file in a real off-screen window, driven by keys.
#include "app/rig.h"
#include "scene.h"
#include "ui/shell.h"

#include <QAccessible>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <cstdlib>

namespace tokiro::test {
namespace {

struct Window {
    Rig rig;
    QQmlApplicationEngine engine;
    QQuickWindow* window = nullptr;

    Window() { window = ui::loadMainWindow(engine, *rig.model); }
    Model& m() { return rig.m(); }
    QQuickItem* one(const QString& name) {
        QQuickItem* found = nullptr;
        waitFor(
            [&] {
                QList<QQuickItem*> all;
                collectItems(
                    window->contentItem(),
                    [&](QQuickItem* c) { return c->objectName() == name && c->isVisible(); }, all);
                found = all.isEmpty() ? nullptr : all.first();
                return found != nullptr;
            },
            3000);
        return found;
    }
    QQuickItem* focused() const { return window->activeFocusItem(); }
    // Tab until `item` has the keys; false when a round of the window's chain never reached it.
    bool tabTo(QQuickItem* item) {
        for (int i = 0; i < 80 && focused() != item; ++i)
            QTest::keyClick(window, Qt::Key_Tab);
        return focused() == item;
    }
    void key(Qt::Key key) { QTest::keyClick(window, key); }
};

} // namespace

TEST(CopiesWindow, KeysFindTheCopiesChooseOneToKeepAndMoveTheRestToTheTrash) {
    QAccessible::setActive(true);
    const std::string place = emptyPlace("copies-window");
    for (const char* dir : {"/photos", "/backup", "/backup/2024", "/.git"})
        makeDir(place + dir);
    for (const char* copy : {"/photos/trip.mov", "/backup/trip.mov", "/backup/2024/trip.mov"})
        writeFile(place + copy, 4'000'000);
    setModified(place + "/photos/trip.mov", 1'700'000'000);
    setModified(place + "/backup/trip.mov", 1'600'000'000);
    setModified(place + "/backup/2024/trip.mov", 1'650'000'000);
    writeFile(place + "/disk.img", 2'000'000);
    writeFile(place + "/.git/disk.img", 2'000'000);
    writeFile(place + "/alone.bin", 3'000'000);

    Window w;
    ASSERT_NE(w.window, nullptr);
    w.rig.answers.answer = [](const Alert&) { return true; };
    scanAndSave(w.m(), place);
    w.m().setTab(1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window));

    QQuickItem* find = w.one("findCopiesButton");
    ASSERT_NE(find, nullptr);
    ASSERT_TRUE(w.tabTo(find));
    w.key(Qt::Key_Space);
    DupesControl& copies = *w.m().copies();
    ASSERT_TRUE(waitFor([&] { return copies.shown() && !copies.searching(); }));
    QQuickItem* list = w.one("copiesList");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(waitFor([&] { return list->hasActiveFocus(); }));
    ASSERT_EQ(copies.groups()->count(), 2);
    EXPECT_EQ(w.one("copiesSummary")->property("text").toString(),
              QStringLiteral("同じ中身のファイル 2組・一つずつ残して消せば 10 MB 空く"));
    // The oldest stays by default: backup/trip.mov, the second by path.
    EXPECT_EQ(copies.groups()->groups()[0].kept, 1u);
    // TOKIRO_COPIES_SHOT=FILE keeps this view as a picture: the README's is made so.
    if (const char* shot = std::getenv("TOKIRO_COPIES_SHOT")) w.window->grabWindow().save(shot);

    // A screen reader hears the group whole: what it frees, then each copy with its mark.
    QQuickItem* first = w.one("copyGroup");
    ASSERT_NE(first, nullptr);
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(first);
    ASSERT_NE(spoken, nullptr);
    EXPECT_EQ(
        spoken->text(QAccessible::Name),
        QStringLiteral("空く 8 MB・1つ 4 MB・3つのコピー、ゴミ箱へ ~/copies-window/backup/2024/trip.mov、"
                       "残す ~/copies-window/backup/trip.mov、ゴミ箱へ ~/copies-window/photos/trip.mov"));

    // Right keeps the next copy instead; Down reaches the group the guard holds, where it does nothing.
    w.key(Qt::Key_Right);
    EXPECT_EQ(copies.groups()->groups()[0].kept, 2u);
    w.key(Qt::Key_Down);
    w.key(Qt::Key_Right);
    EXPECT_EQ(copies.groups()->groups()[1].kept, 0u);
    EXPECT_FALSE(copies.groups()->groups()[1].left.empty());

    QQuickItem* rest = w.one("trashRest");
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(rest->property("text").toString(), QStringLiteral("残りをゴミ箱に入れる（2件・8 MB）"));
    ASSERT_TRUE(w.tabTo(rest));
    w.key(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return !exists(place + "/backup/trip.mov"); }, 5000));
    ASSERT_EQ(w.rig.answers.asked.size(), 1u);
    EXPECT_EQ(w.rig.answers.asked[0].message, "2件をゴミ箱に入れる？");
    EXPECT_FALSE(exists(place + "/backup/2024/trip.mov"));
    EXPECT_TRUE(exists(place + "/photos/trip.mov"));
    EXPECT_TRUE(exists(place + "/disk.img"));
    EXPECT_TRUE(exists(place + "/.git/disk.img"));
    EXPECT_EQ(copies.groups()->count(), 1);

    // Escape closes the list and gives the keys back to the button that opened it.
    w.key(Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return !copies.shown(); }));
    EXPECT_TRUE(waitFor([&] { return w.focused() == find; }, 3000));
}

} // namespace tokiro::test
