// What a screen reader is told about the window: roles, names, states and actions, read through
// Qt's accessibility interfaces of a real off-screen window. What it then says is the Orca test's
// (tests/access): off-screen, Qt sends no accessibility events.
#include "app/rig.h"
#include "scene.h"
#include "ui/shell.h"

#include <QAccessible>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <filesystem>

namespace tokiro::test {
namespace {

struct Window {
    Rig rig;
    QQmlApplicationEngine engine;
    QQuickWindow* window = nullptr;

    Window() {
        QAccessible::setActive(true);
        rig.answers.answer = [](const Alert&) { return true; };
        window = ui::loadMainWindow(engine, *rig.model);
    }
    Model& m() { return rig.m(); }
    QQuickItem* one(const QString& name) {
        QQuickItem* found = nullptr;
        waitFor(
            [&] {
                for (QQuickItem* c : itemsNamed(window->contentItem(), name))
                    if (c->isVisible()) found = c;
                return found != nullptr;
            },
            3000);
        return found;
    }
    static QAccessibleInterface* of(QObject* o) {
        return o ? QAccessible::queryAccessibleInterface(o) : nullptr;
    }
};

QStringList actions(QAccessibleInterface* a) {
    QAccessibleActionInterface* act = a ? a->actionInterface() : nullptr;
    return act ? act->actionNames() : QStringList();
}

} // namespace

TEST(Reader, EachControlHasTheRoleItShowsAndOnePressAction) {
    const std::string place = makePlace("reader-roles");
    Window w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window));
    scanAndSave(w.m(), place);
    QQuickItem* picker = w.one("tabPicker");
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(Window::of(picker)->role(), QAccessible::PageTabList);
    // A row is one sentence, said once: no description repeating its name.
    w.m().setTab(1);
    QQuickItem* row = w.one("nodeRow");
    ASSERT_NE(row, nullptr);
    const QString name = Window::of(row)->text(QAccessible::Name);
    EXPECT_TRUE(name.startsWith(row->property("node").value<NodeRef>().title() + QStringLiteral("、")))
        << name.toStdString();
    EXPECT_EQ(Window::of(row)->text(QAccessible::Description), QString());
    // Buttons offer Press once, and Press does what a click does.
    QQuickItem* other = w.one("otherPlace");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(actions(Window::of(other)).count(QAccessibleActionInterface::pressAction()), 1);
    Window::of(other)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(waitFor([&] { return !w.m().hasResult(); }, 3000));
}

TEST(Reader, ARefusedMenuEntryIsDisabledAndSaysWhyToEveryone) {
    const std::string place = emptyPlace("reader-menu");
    writeFile(place + "/tool.bin", 2'000'000);
    ::chmod((place + "/tool.bin").c_str(), 0755);
    writeFile(place + "/data.bin", 3'000'000);
    Window w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window));
    scanAndSave(w.m(), place);
    w.m().setTab(1);
    // The keys on the program's row, then its menu by the Menu key.
    QQuickItem* row = nullptr;
    ASSERT_TRUE(waitFor([&] {
        for (QQuickItem* r : itemsNamed(w.window->contentItem(), "nodeRow"))
            if (r->isVisible() && r->property("node").value<NodeRef>().node()->name == "tool.bin") row = r;
        return row != nullptr;
    }));
    row->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(w.window, Qt::Key_Menu);
    QQuickItem* open = w.one("menuOpen");
    ASSERT_NE(open, nullptr);
    QAccessibleInterface* a = Window::of(open);
    EXPECT_TRUE(a->state().disabled);
    EXPECT_EQ(a->role(), QAccessible::MenuItem);
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("開く"));
    EXPECT_TRUE(actions(a).isEmpty());
    const QString why = open->property("why").toString();
    EXPECT_TRUE(why.startsWith(QStringLiteral("プログラムとして動くファイル")));
    EXPECT_EQ(a->text(QAccessible::Description), why);
    // Seen without a pointer: the reason shows under the greyed title.
    QQuickItem* caption = nullptr;
    for (QQuickItem* c : itemsNamed(open, "entryWhy"))
        caption = c;
    ASSERT_NE(caption, nullptr);
    EXPECT_TRUE(caption->isVisible());
    EXPECT_EQ(caption->property("text").toString(), why);
    // Allowed entries say nothing more and are pressed once, by one action.
    QQuickItem* copy = w.one("menuCopyPath");
    EXPECT_FALSE(Window::of(copy)->state().disabled);
    EXPECT_EQ(Window::of(copy)->text(QAccessible::Description), QString());
    EXPECT_EQ(actions(Window::of(copy)).count(QAccessibleActionInterface::pressAction()), 1);
    for (QQuickItem* c : itemsNamed(copy, "entryWhy"))
        EXPECT_FALSE(c->isVisible());
    // Opened by the keys, the menu has them on its first entry; they reach the refused entry
    // too, and it stays in the menu's tree; choosing it by the keys does nothing.
    QStringList walked{w.window->activeFocusItem() ? w.window->activeFocusItem()->objectName() : QString()};
    for (int i = 0; i < 2; ++i) {
        QTest::keyClick(w.window, Qt::Key_Down);
        walked << (w.window->activeFocusItem() ? w.window->activeFocusItem()->objectName() : QString());
    }
    EXPECT_EQ(walked, (QStringList{"menuReveal", "menuOpen", "menuCopyPath"}));
    QAccessibleInterface* list = a->parent();
    ASSERT_NE(list, nullptr);
    EXPECT_GE(list->indexOfChild(a), 0);
    // The popup is named after the item it is for.
    EXPECT_EQ(list->role(), QAccessible::PopupMenu);
    EXPECT_EQ(list->text(QAccessible::Name), QStringLiteral("tool.bin"));
    QTest::keyClick(w.window, Qt::Key_Up);
    QTest::keyClick(w.window, Qt::Key_Return);
    settle(w.m());
    EXPECT_TRUE(w.rig.desk.opened.empty());
}

} // namespace tokiro::test

namespace tokiro::test {

TEST(Reader, AChangedItemIsARowOfOneListThatTakesTheMenuKeyAndDelete) {
    const std::string place = emptyPlace("reader-changes");
    writeFile(place + "/grown.bin", 2'000'000);
    writeFile(place + "/other.bin", 2'000'000);
    Window w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window));
    scanAndSave(w.m(), place);
    writeFile(place + "/grown.bin", 9'000'000);
    writeFile(place + "/new.bin", 4'000'000);
    scanAndSave(w.m(), place);
    w.m().setTab(Model::differenceTab);
    QQuickItem* list = w.one("changeList");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(waitFor([&] { return list->property("count").toInt() >= 1; }, 5000))
        << list->property("count").toInt();

    // One Tab stop for the whole list, on a row read as one sentence.
    list->forceActiveFocus(Qt::TabFocusReason);
    QQuickItem* row = w.window->activeFocusItem();
    ASSERT_TRUE(row && row->objectName().startsWith("change:"))
        << (row ? row->objectName().toStdString() : "");
    EXPECT_EQ(Window::of(list)->role(), QAccessible::List);
    EXPECT_EQ(Window::of(row)->role(), QAccessible::ListItem);
    EXPECT_EQ(Window::of(row)->text(QAccessible::Name).count(QStringLiteral("、")), 3)
        << Window::of(row)->text(QAccessible::Name).toStdString();
    QTest::keyClick(w.window, Qt::Key_Tab);
    EXPECT_FALSE(w.window->activeFocusItem() && w.window->activeFocusItem()->objectName() == "revealChange");

    // The Menu key opens the item's menu; Delete moves it to the Trash after the question.
    list->forceActiveFocus(Qt::TabFocusReason);
    const QString first = w.window->activeFocusItem()->objectName();
    QTest::keyClick(w.window, Qt::Key_Menu);
    ASSERT_NE(w.one("menuReveal"), nullptr);
    QTest::keyClick(w.window, Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return w.window->activeFocusItem()->objectName() == first; }));
    QTest::keyClick(w.window, Qt::Key_Delete);
    const std::string gone = place + "/" + first.section('/', -1).toStdString();
    ASSERT_TRUE(waitFor([&] { return !std::filesystem::exists(gone); })) << gone;
    EXPECT_EQ(w.rig.answers.asked.size(), 1u);
}

} // namespace tokiro::test
