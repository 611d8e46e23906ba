// The window's look while it is open, over a private session bus (the suite runs under
// dbus-run-session) whose stand-in portal changes the desktop's colour scheme.
#include "app/rig.h"
#include "ui/shell.h"

#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

using namespace tokiro;

namespace {

TEST(Theme, AWindowFollowsTheDesktopTurningDarkWhileItIsOpen) {
    ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr) << "needs its own session bus";
    const std::string ready = test::home() + "/portal-ready";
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
    auto background = [&] { return qGray(window->grabWindow().pixel(4, 400)); };
    EXPECT_GT(background(), 180);
    EXPECT_TRUE(test::waitFor([&] { return background() < 100; }, 5000));

    portal.kill();
    portal.waitForFinished();
}

} // namespace
