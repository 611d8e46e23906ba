// The window driven by keys alone, off-screen, over the real model with stand-in answers.
#include "app/rig.h"
#include "scene.h"
#include "ui/shell.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>

using namespace tokiro;
using test::waitFor;

namespace {

// "data": a folder "docs" holding report.pdf, movie.mkv beside it, each big enough for a row, and
// a repository's ".git", which the guard refuses.
struct Keyed {
    std::string data = test::home() + "/keys-" + std::to_string(++runs);
    test::Rig rig;
    Model& model = rig.m();
    QQmlApplicationEngine engine;
    QQuickWindow* window = nullptr;
    static inline int runs = 0;

    Keyed() {
        test::makeDir(data);
        test::makeDir(data + "/docs");
        test::writeFile(data + "/docs/report.pdf", 2'000'000);
        test::writeFile(data + "/movie.mkv", 3'000'000);
        test::makeDir(data + "/.git");
        test::writeFile(data + "/.git/pack", 1'500'000);
        model.init(false);
        window = ui::loadMainWindow(engine, model);
    }
    ~Keyed() {
        std::error_code ignored;
        std::filesystem::remove_all(data, ignored);
    }
    bool showFolders() {
        if (!window || !QTest::qWaitForWindowExposed(window)) return false;
        window->requestActivate();
        model.start(Target::folder(data));
        if (!waitFor([&] { return model.hasResult() && !model.scanning(); })) return false;
        QTest::keyClick(window, Qt::Key_2, Qt::ControlModifier);
        return waitFor([&] { return test::itemNamed(window->contentItem(), "childList") != nullptr; });
    }
    QQuickItem* focused() const { return window->activeFocusItem(); }
    // Tab until the focused item satisfies `match`; null when a full round never gets there.
    template <typename Match> QQuickItem* tabTo(const Match& match) {
        for (int i = 0; i < 60; ++i) {
            QTest::keyClick(window, Qt::Key_Tab);
            if (focused() && match(focused())) return focused();
        }
        return nullptr;
    }
    // The list is one Tab stop; the arrows go on from its current row.
    QQuickItem* rowOf(const std::string& name) {
        auto named = [&](QQuickItem* item) {
            return item && item->objectName() == "nodeRow" &&
                   item->property("node").value<NodeRef>().name() == name.c_str();
        };
        if (!tabTo([](QQuickItem* item) { return item->objectName() == "nodeRow"; })) return nullptr;
        for (int i = 0; i < 10; ++i)
            QTest::keyClick(window, Qt::Key_Up);
        for (int i = 0; i < 10 && !named(focused()); ++i)
            QTest::keyClick(window, Qt::Key_Down);
        return named(focused()) ? focused() : nullptr;
    }
    void press(int key, bool autoRepeat) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, QString(), autoRepeat);
        QGuiApplication::sendEvent(window, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, QString(), autoRepeat);
        QGuiApplication::sendEvent(window, &up);
    }
};

// What a user sees of an item: itself and every item around it shown and not transparent.
bool seen(const QQuickItem* item) {
    for (; item; item = item->parentItem())
        if (!item->isVisible() || item->opacity() <= 0 || !item->isEnabled()) return false;
    return true;
}

TEST(Keys, TabStopsOnlyWhereSomethingCanBeSeenAndReachesEveryPartOfTheFolderTab) {
    Keyed k;
    ASSERT_TRUE(k.showFolders());
    QSet<QString> reached;
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(k.window, Qt::Key_Tab);
        QQuickItem* item = k.focused();
        ASSERT_NE(item, nullptr);
        // Row actions fade in as their row takes the focus.
        EXPECT_TRUE(waitFor([&] { return seen(item); }))
            << "Tab stop " << i << " is hidden: " << item->objectName().toStdString() << " "
            << item->metaObject()->className();
        reached.insert(item->objectName());
    }
    for (const char* name : {"tabPicker", "ring", "nodeRow", "revealButton", "trashButton"})
        EXPECT_TRUE(reached.contains(name)) << name;
}

TEST(Keys, EnterOpensAFolderRowBackspaceAndAltUpGoBackAndCtrlDigitsSwitchTabs) {
    Keyed k;
    ASSERT_TRUE(k.showFolders());
    QQuickItem* docs = k.rowOf("docs");
    ASSERT_NE(docs, nullptr);
    QTest::keyClick(k.window, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return k.model.folder().name() == "docs"; }));
    QTest::keyClick(k.window, Qt::Key_Backspace);
    ASSERT_TRUE(waitFor([&] { return k.model.folder().name() == k.data.c_str(); }));

    ASSERT_NE(k.rowOf("docs"), nullptr);
    QTest::keyClick(k.window, Qt::Key_Space);
    ASSERT_TRUE(waitFor([&] { return k.model.folder().name() == "docs"; }));
    QTest::keyClick(k.window, Qt::Key_Up, Qt::AltModifier);
    ASSERT_TRUE(waitFor([&] { return k.model.folder().name() == k.data.c_str(); }));

    // Enter on a file selects it, as a click does.
    ASSERT_NE(k.rowOf("movie.mkv"), nullptr);
    QTest::keyClick(k.window, Qt::Key_Enter);
    EXPECT_TRUE(waitFor([&] { return k.model.selected().name() == "movie.mkv"; }));

    for (int tab : {2, 0, 1}) {
        QTest::keyClick(k.window, static_cast<Qt::Key>(Qt::Key_1 + tab), Qt::ControlModifier);
        EXPECT_TRUE(waitFor([&] { return k.model.tab() == tab; })) << tab;
    }
}

TEST(Keys, DeleteAsksOnceThroughTheGuardAndAHeldKeyQueuesNoSecondQuestion) {
    Keyed k;
    ASSERT_TRUE(k.showFolders());

    // A row the guard refuses has no Trash button, and its key asks nothing either.
    ASSERT_NE(k.rowOf(".git"), nullptr);
    k.press(Qt::Key_Delete, false);
    QTest::qWait(50);
    EXPECT_TRUE(k.rig.answers.asked.empty());
    EXPECT_TRUE(std::filesystem::exists(k.data + "/.git/pack"));

    ASSERT_NE(k.rowOf("movie.mkv"), nullptr);
    // Declined: nothing moves, and the repeats of the held key ask nothing more.
    k.press(Qt::Key_Delete, false);
    for (int i = 0; i < 5; ++i)
        k.press(Qt::Key_Delete, true);
    QTest::qWait(50);
    ASSERT_EQ(k.rig.answers.asked.size(), 1u);
    EXPECT_EQ(k.rig.answers.asked[0].message, "「movie.mkv」をゴミ箱に入れる？");
    EXPECT_TRUE(std::filesystem::exists(k.data + "/movie.mkv"));

    k.rig.answers.answer = [](const Alert&) { return true; };
    k.press(Qt::Key_Delete, false);
    ASSERT_TRUE(waitFor([&] { return !std::filesystem::exists(k.data + "/movie.mkv"); }));
    EXPECT_EQ(k.rig.answers.asked.size(), 2u);
    EXPECT_TRUE(std::filesystem::exists(test::home() + "/.local/share/Trash/files/movie.mkv"));
}

} // namespace
