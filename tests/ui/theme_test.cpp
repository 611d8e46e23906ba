// The window's look while it is open, over a private session bus (the suite runs under
// dbus-run-session) whose stand-in portal changes the desktop's colour scheme.
#include "app/rig.h"
#include "ui/dialogs.h"
#include "ui/shell.h"

#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace tokiro;

namespace {

TEST(Theme, AWindowFollowsTheDesktopTurningDarkWhileItIsOpen) {
    ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr) << "needs its own session bus";
    const std::string ready = test::home() + "/portal-ready";
    // A file left at this path would end the wait below at once, before the portal had started.
    std::filesystem::remove(ready);
    // Light at first; dark 1.5 s after the window first asks, long after it is shown.
    QProcess portal;
    portal.start(QStringLiteral(TOKIRO_FAKE_PORTAL), {"2", QString::fromStdString(ready), "30", "1", "1500"});
    ASSERT_TRUE(test::waitFor([&] { return std::filesystem::exists(ready); }, 5000));

    test::Rig rig;
    rig.m().init(false);
    QQmlApplicationEngine engine;
    QQuickWindow* window = ui::loadMainWindow(engine, rig.m());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // Each call grabs the window afresh, so polling sees a repaint. The grey runs from 0 for black
    // to 255 for white.
    auto background = [&] { return qGray(window->grabWindow().pixel(4, 400)); };
    EXPECT_GT(background(), 180);
    // The two limits leave a gap: a middling grey such as 128 fails both checks.
    EXPECT_TRUE(test::waitFor([&] { return background() < 100; }, 5000));

    portal.kill();
    portal.waitForFinished();
}

} // namespace

namespace {

// The desktop's chooser through the portal, when one runs: what it is asked, and its answer.
TEST(Portal, AChooserOfTheDesktopIsAskedWhenOneRuns) {
    ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr) << "needs its own session bus";
    const std::string ready = test::home() + "/chooser-ready";
    const std::string log = test::home() + "/chooser-log";
    struct Case {
        const char* answer;
        // Both are empty after a cancel. Escapes must come back decoded: %E3%81%A8 is the three
        // UTF-8 bytes of と.
        std::optional<std::string> folder, file;
    } cases[] = {
        {"file:///srv/exports/nas-2026-12-20.json", "/srv/exports/nas-2026-12-20.json",
         "/srv/exports/nas-2026-12-20.json"},
        {"file:///srv/%E3%81%A8%E3%81%8D", "/srv/とき", "/srv/とき"},
        {"cancel", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        std::filesystem::remove(ready);
        std::filesystem::remove(log);
        QProcess portal;
        // The set environment replaces the inherited one, so it starts as a copy; otherwise the
        // portal would lose the bus address.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TOKIRO_FAKE_CHOICE", c.answer);
        env.insert("TOKIRO_FAKE_CHOICE_LOG", QString::fromStdString(log));
        portal.setProcessEnvironment(env);
        portal.start(QStringLiteral(TOKIRO_FAKE_PORTAL), {"0", QString::fromStdString(ready), "30"});
        ASSERT_TRUE(test::waitFor([&] { return std::filesystem::exists(ready); }, 5000));

        ui::FolderDialogChooser chooser;
        EXPECT_EQ(chooser.chooseFolder("調べる"), c.folder);
        EXPECT_EQ(chooser.chooseExport(), c.file);
        // One line per request, in call order. A missing log leaves both strings empty, which
        // fails the checks below.
        std::ifstream in(log);
        std::string folderAsked, fileAsked;
        std::getline(in, folderAsked);
        std::getline(in, fileAsked);
        EXPECT_EQ(folderAsked, "調べるフォルダを選ぶ|調べる|True");
        // The last field tells the requests apart: True for the folder, False for the export.
        EXPECT_TRUE(fileAsked.ends_with("|False")) << fileAsked;
        portal.kill();
        // The old portal has to be gone before the next case starts its own on the same bus.
        portal.waitForFinished();
    }
}

} // namespace
