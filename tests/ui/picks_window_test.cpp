// Several rows of the folder list picked at once, by keys and by Ctrl- and Shift-clicks, then
// moved to the Trash together, in a real off-screen window.
#include "app/rig.h"
#include "scene.h"
#include "ui/shell.h"
#include "words/format.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace tokiro::test {
namespace {

struct Window {
    Rig rig;
    QQmlApplicationEngine engine;
    QQuickWindow* window = nullptr;

    Window() { window = ui::loadMainWindow(engine, *rig.model); }
    Model& m() { return rig.m(); }
    QList<QQuickItem*> shown(const QString& name) { return shownNamed(window->contentItem(), name); }
    QQuickItem* one(const QString& name) { return firstShown(window->contentItem(), name); }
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
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(window, key, modifiers); }
    void click(QQuickItem* item, Qt::KeyboardModifiers modifiers) {
        waitStill(item);
        QTest::mouseClick(window, Qt::LeftButton, modifiers,
                          item->mapToScene({item->width() / 3, item->height() / 2}).toPoint());
    }
    std::vector<std::string> picked() {
        std::vector<std::string> out;
        for (const NodeRef& r : m().picks())
            out.push_back(r.node()->name.str());
        return out;
    }
};

} // namespace

TEST(PicksWindow, ShiftArrowsCtrlAndShiftClicksPickSeveralRowsThatDeleteMovesAtOnce) {
    const std::string place = emptyPlace("picks-window");
    // Largest first: the list's order is d, c, b, a.
    writeFile(place + "/a.bin", 1'500'000);
    writeFile(place + "/b.bin", 2'000'000);
    writeFile(place + "/c.bin", 2'500'000);
    writeFile(place + "/d.bin", 3'000'000);
    Window w;
    ASSERT_NE(w.window, nullptr);
    w.rig.answers.answer = [](const Alert&) { return true; };
    scanAndSave(w.m(), place);
    w.m().setTab(1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window));
    Node* root = w.m().root().node();

    QQuickItem* list = w.one("childList");
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < 80 && !list->hasActiveFocus(); ++i)
        w.key(Qt::Key_Tab);
    ASSERT_TRUE(list->hasActiveFocus());
    w.key(Qt::Key_Space); // selects the first row, the anchor
    w.key(Qt::Key_Down, Qt::ShiftModifier);
    w.key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(w.picked(), (std::vector<std::string>{"d.bin", "c.bin", "b.bin"}));
    w.key(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(w.picked(), (std::vector<std::string>{"d.bin", "c.bin"}));
    EXPECT_EQ(w.one("selectedTitle")->property("text").toString(), QStringLiteral("2個を選んでいる"));
    EXPECT_EQ(w.one("selectedSize")->property("text").toString(),
              Model::format(child(root, "d.bin")->size + child(root, "c.bin")->size));

    // A Ctrl-click adds a row apart from the range; Ctrl+Space takes the focused one out.
    w.click(w.rowOf(child(root, "a.bin")), Qt::ControlModifier);
    EXPECT_EQ(w.picked(), (std::vector<std::string>{"d.bin", "c.bin", "a.bin"}));
    w.key(Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(w.picked(), (std::vector<std::string>{"d.bin", "a.bin"}));
    // A Shift-click picks from the anchor (the row Ctrl-clicked last) to the row clicked.
    w.click(w.rowOf(child(root, "c.bin")), Qt::ShiftModifier);
    EXPECT_EQ(w.picked(), (std::vector<std::string>{"c.bin", "b.bin", "a.bin"}));
    QQuickItem* c = w.rowOf(child(root, "c.bin"));
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->property("picked").toBool());
    EXPECT_FALSE(w.rowOf(child(root, "d.bin"))->property("picked").toBool());

    // Delete on a picked row moves them all after one question.
    ASSERT_TRUE(waitFor([&] { return c->hasActiveFocus(); }, 3000));
    w.key(Qt::Key_Delete);
    ASSERT_TRUE(waitFor([&] { return !exists(place + "/a.bin"); }, 5000));
    ASSERT_EQ(w.rig.answers.asked.size(), 1u);
    EXPECT_EQ(w.rig.answers.asked[0].message, "3件をゴミ箱に入れる？");
    EXPECT_FALSE(exists(place + "/b.bin"));
    EXPECT_FALSE(exists(place + "/c.bin"));
    EXPECT_TRUE(exists(place + "/d.bin"));
    EXPECT_EQ(root->children.size(), 1u);
}

} // namespace tokiro::test
