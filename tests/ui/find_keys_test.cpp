// The settings' list of what scans leave out and the search by name, driven by keys alone.
#include "app/rig.h"
#include "scene.h"
#include "ui/shell.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>

using namespace tokiro;
using test::waitFor;

namespace {

// "data": a folder "docs" holding report.pdf, movie.mkv beside it, each big enough for a row.
struct Window {
    std::string data = test::home() + "/find-" + std::to_string(++runs);
    test::Rig rig;
    Model& model = rig.m();
    QQmlApplicationEngine engine;
    QQuickWindow* window = nullptr;
    static inline int runs = 0;

    Window() {
        test::makeDir(data);
        test::makeDir(data + "/docs");
        test::writeFile(data + "/docs/report.pdf", 2'000'000);
        test::writeFile(data + "/movie.mkv", 3'000'000);
        test::writeFile(data + "/docs/\uff76\uff9e\uff72\uff84\uff9e.pdf", 1'500'000); // ｶﾞｲﾄﾞ, half-width
        model.init(false);
        window = ui::loadMainWindow(engine, model);
    }
    ~Window() {
        std::error_code ignored;
        std::filesystem::remove_all(data, ignored);
    }
    bool shown() {
        if (!window || !QTest::qWaitForWindowExposed(window)) return false;
        window->requestActivate();
        return true;
    }
    bool scanned() {
        model.start(Target::folder(data));
        return waitFor([&] { return model.hasResult() && !model.scanning(); });
    }
    QQuickItem* focused() const { return window->activeFocusItem(); }
    QQuickItem* item(const char* name) const { return test::itemNamed(window->contentItem(), name); }
    bool focusIn(const char* name) const {
        for (QQuickItem* i = focused(); i; i = i->parentItem())
            if (i->objectName() == QLatin1String(name)) return true;
        return false;
    }
};

// Types `text` into the focused field as key presses.
void type(QWindow* window, const QString& text) {
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, c, Qt::NoModifier);
}

} // namespace

TEST(FindKeys, SettingsOpenByTheirKeyOrTheMenuTakeAndDropPatternsAndCloseByEscape) {
    Window w;
    ASSERT_TRUE(w.shown());
    QTest::keyClick(w.window, Qt::Key_Comma, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([&] { return w.focusIn("exclusionField"); }));
    type(w.window, QStringLiteral("*.iso"));
    QTest::keyClick(w.window, Qt::Key_Return);
    type(w.window, QStringLiteral(" docs "));
    QTest::keyClick(w.window, Qt::Key_Return);
    EXPECT_EQ(w.model.exclusions(), test::listOf({"*.iso", "docs"}));
    EXPECT_EQ(w.item("exclusionField")->property("text").toString(), QString());
    // Into the list: Delete drops the pattern in focus.
    for (int i = 0; i < 10 && !w.focusIn("exclusionList"); ++i)
        QTest::keyClick(w.window, Qt::Key_Tab);
    ASSERT_TRUE(w.focusIn("exclusionList"));
    QTest::keyClick(w.window, Qt::Key_Delete);
    EXPECT_EQ(w.model.exclusions(), test::listOf({"docs"}));
    QObject* popup = w.window->findChild<QObject*>("settingsPopup");
    ASSERT_NE(popup, nullptr);
    QTest::keyClick(w.window, Qt::Key_Escape);
    EXPECT_TRUE(waitFor([&] { return !popup->property("opened").toBool(); }));
    EXPECT_TRUE(waitFor([&] { return w.focusIn("appMenuButton"); })); // the keys go back where they were

    // The same window from the ≡ menu: its entry after the import.
    QObject* menu = w.window->findChild<QObject*>("appMenu");
    ASSERT_NE(menu, nullptr);
    QTest::keyClick(w.window, Qt::Key_F10);
    ASSERT_TRUE(waitFor([&] { return menu->property("opened").toBool(); }));
    QTest::keyClick(w.window, Qt::Key_Down);
    QTest::keyClick(w.window, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return w.focusIn("exclusionField"); }));
    QTest::keyClick(w.window, Qt::Key_Escape);

    // The next scan leaves the folder out, and the line under the results says so.
    ASSERT_TRUE(w.scanned());
    EXPECT_EQ(test::child(w.model.result()->root.get(), "docs"), nullptr);
    ASSERT_TRUE(waitFor([&] { return w.item("statusLine") != nullptr; }));
    EXPECT_TRUE(w.item("statusLine")->property("text").toString().contains(QStringLiteral("除外 1件")));
}

TEST(FindKeys, CtrlFFindsByNameAsItIsTypedAndEnterShowsTheChosenOneOnTheFolderTab) {
    Window w;
    ASSERT_TRUE(w.shown());
    ASSERT_TRUE(w.scanned());
    ASSERT_TRUE(waitFor([&] { return w.model.searchReady(); }));
    w.model.setTab(0);
    QTest::keyClick(w.window, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([&] { return w.focusIn("searchField"); }));
    QObject* popup = w.window->findChild<QObject*>("searchPopup");
    ASSERT_NE(popup, nullptr);
    auto answers = [&] {
        QStringList names;
        for (const QVariant& v : popup->property("results").toList())
            names << v.value<NodeRef>().name();
        return names;
    };
    // Full-width kana find the half-width name; typed letters find whatever their case.
    type(w.window, QStringLiteral("ガイド"));
    EXPECT_EQ(answers(), QStringList{QStringLiteral("\uff76\uff9e\uff72\uff84\uff9e.pdf")});
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(w.window, Qt::Key_Backspace);
    type(w.window, QStringLiteral("O"));
    // Largest first: docs (3.5 MB) holds both of its files.
    EXPECT_EQ(answers(), (QStringList{QStringLiteral("docs"), QStringLiteral("movie.mkv"),
                                      QStringLiteral("report.pdf")}));
    type(w.window, QStringLiteral("r"));
    EXPECT_EQ(answers(), QStringList{QStringLiteral("report.pdf")});
    QTest::keyClick(w.window, Qt::Key_Backspace);
    // Down picks the second, Enter goes to it.
    QTest::keyClick(w.window, Qt::Key_Down);
    QTest::keyClick(w.window, Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return !popup->property("opened").toBool(); }));
    EXPECT_EQ(w.model.tab(), 1);
    ASSERT_NE(w.model.selectedNode(), nullptr);
    EXPECT_EQ(w.model.selectedNode()->name, "movie.mkv");
    EXPECT_EQ(w.model.folderNode(), w.model.result()->root.get());
    // The keys go with it: onto its row in the folder's list.
    EXPECT_TRUE(waitFor([&] {
        return w.focused() && w.focused()->objectName() == QLatin1String("nodeRow") &&
               w.focused()->property("node").value<NodeRef>().name() == QLatin1String("movie.mkv");
    }));

    // Escape closes it with the keys where they were; nothing is chosen.
    QTest::keyClick(w.window, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([&] { return w.focusIn("searchField"); }));
    type(w.window, QStringLiteral("nothing-like-it"));
    EXPECT_TRUE(answers().isEmpty());
    QTest::keyClick(w.window, Qt::Key_Escape);
    EXPECT_TRUE(waitFor([&] { return !popup->property("opened").toBool(); }));
    EXPECT_EQ(w.model.selectedNode()->name, "movie.mkv");
}
