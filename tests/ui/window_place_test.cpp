/*
 * Checks where the main window opens and how its last geometry is kept between runs. The placement
 * cases pass available areas and a remembered rectangle to WindowPlace::opening and compare the
 * exact rectangle it returns, in logical pixels. The others write, damage and re-read a geometry
 * file in a temporary folder, then ask for that file's path under a changed environment.
 */
#include "ui/window_place.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tokiro::ui;

namespace {

struct Case {
    const char* name;
    QSize physical; // the screen's available area in device pixels
    int scale;      // device pixels per logical pixel
    // Empty when nothing is remembered: the window is then centred at its usual size, or at as
    // much of it as fits.
    std::optional<QRect> remembered;
    QRect expected; // logical
};

TEST(WindowPlace, OpensAtItsSizeWhereItFitsElseAtTheLargestThatDoes) {
    // The usual frame keeps 32 pixels free at the top. On 1920x1080 that gives x = (1920 - 1120) /
    // 2 = 400 and y = 32 + (1080 - 32 - 780) / 2 = 166; on 1366x768 only 768 - 32 = 736 of height
    // is left.
    const Case cases[] = {
        {"wide screen", {1920, 1080}, 1, {}, {400, 166, 1120, 780}},
        {"laptop: the height gives way", {1366, 768}, 1, {}, {123, 32, 1120, 736}},
        {"small screen", {1280, 720}, 1, {}, {80, 32, 1120, 688}},
        {"doubled on a large screen", {2560, 1440}, 2, {}, {80, 32, 1120, 688}},
        {"remembered where it fits", {1920, 1080}, 1, QRect(300, 200, 900, 700), {300, 200, 900, 700}},
        {"remembered past the right edge",
         {1920, 1080},
         1,
         QRect(1500, 200, 900, 700),
         {1020, 200, 900, 700}},
        {"remembered larger than the screen now",
         {1366, 768},
         1,
         QRect(50, 40, 1800, 1000),
         {0, 32, 1366, 736}},
        {"remembered below the minimum", {1920, 1080}, 1, QRect(10, 40, 200, 100), {10, 40, 860, 640}},
    };
    for (const Case& c : cases) {
        // Placement works in logical pixels: 2560x1440 at scale 2 becomes 1280x720, so that row
        // expects the same rectangle as the small screen.
        const QList<QRect> available{QRect(QPoint(0, 0), c.physical / c.scale)};
        EXPECT_EQ(WindowPlace::opening(available, c.remembered, WindowPlace::usualFrame), c.expected)
            << c.name;
    }
}

TEST(WindowPlace, NoScreenSmallerThanTheMinimumCutsTheWindowBelowIt) {
    const QRect r = WindowPlace::opening({QRect(0, 0, 800, 600)}, {}, WindowPlace::usualFrame);
    // The minimum wins over fitting: 860x640 from y = 32 runs past an 800x600 screen on the right
    // and at the bottom.
    EXPECT_EQ(r, QRect(0, 32, 860, 640));
}

TEST(WindowPlace, ARememberedWindowStaysOnTheScreenItWasOn) {
    const QList<QRect> screens{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    // 2900 + 900 = 3800 passes the second screen's right edge at 3200, so the window moves left to
    // 3200 - 900 = 2300 and does not change screens.
    EXPECT_EQ(WindowPlace::opening(screens, QRect(2900, 100, 900, 700), {}), QRect(2300, 100, 900, 700));
    // A screen no longer there: back onto the primary.
    EXPECT_EQ(WindowPlace::opening(screens, QRect(5000, 100, 900, 700), {}), QRect(1020, 100, 900, 700));
}

TEST(WindowPlace, TheGeometrySurvivesItsFileAndDamageReadsAsNone) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The "deeper" folder does not exist yet, so write has to create it.
    const QString path = dir.filePath(QStringLiteral("deeper/window.json"));
    EXPECT_FALSE(WindowPlace::read(path)) << "a missing file";
    ASSERT_TRUE(WindowPlace::write(path, QRect(-20, 35, 1000, 700)));
    // A position off the screen is stored and read back unchanged; fitting it to a screen is left
    // to opening.
    EXPECT_EQ(WindowPlace::read(path), QRect(-20, 35, 1000, 700));

    // A geometry is taken whole or not at all: one value that is absent, quoted, fractional, zero
    // in size or too large for an int discards the other three too.
    const char* damaged[] = {
        "",
        "{\"x\": 1, \"y\": 2, \"width\": 900",
        "[1, 2, 900, 700]",
        "{\"x\": 1, \"y\": 2, \"width\": 900}",
        "{\"x\": 1, \"y\": 2, \"width\": \"900\", \"height\": 700}",
        "{\"x\": 1.5, \"y\": 2, \"width\": 900, \"height\": 700}",
        "{\"x\": 1, \"y\": 2, \"width\": 0, \"height\": 700}",
        "{\"x\": 1, \"y\": 2, \"width\": 900, \"height\": 1e300}",
        "\x89PNG\r\n",
    };
    for (const char* text : damaged) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        EXPECT_FALSE(WindowPlace::read(path)) << text;
        // Whatever the file held, the window opens at its first place.
        EXPECT_EQ(
            WindowPlace::opening({QRect(0, 0, 1920, 1080)}, WindowPlace::read(path), WindowPlace::usualFrame),
            QRect(400, 166, 1120, 780));
    }
}

TEST(WindowPlace, TheFileIsUnderTheConfigurationFolder) {
    // A null result means the variable was unset and an empty one that it was set to nothing; the
    // end of the test needs the difference to restore the environment for later tests.
    const QByteArray before = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", "/somewhere/config");
    EXPECT_EQ(WindowPlace::file(), QStringLiteral("/somewhere/config/ときろ/window.json"));
    // A relative path does not count as a configuration folder, so the path falls back to .config
    // in the home folder.
    qputenv("XDG_CONFIG_HOME", "relative/ignored");
    EXPECT_EQ(WindowPlace::file(), QDir::homePath() + QStringLiteral("/.config/ときろ/window.json"));
    if (before.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", before);
}

} // namespace
