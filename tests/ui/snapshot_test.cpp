#include "support/fixture.h"
#include "tree/paths.h"

#include <QImage>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <set>

using namespace tokiro;

namespace {

// The snapshot as a user without a display would run it: no display, an empty home.
// A desktop session whose stand-in portal answers `scheme` (1 dark, 2 light).
struct Desktop {
    int scheme;
};

// The snapshot as a user without a display would run it: no display, an empty home.
int snapshot(const std::string& home, const std::string& args,
             std::optional<Desktop> desktop = std::nullopt) {
    // The test main sets QT_QPA_PLATFORM to offscreen, which a child would inherit; dropping it
    // leaves the choice to the program. `args` goes in as it is, so callers must quote its paths.
    std::string command =
        "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME=" + test::shellQuoted(home) + " ";
    std::string tokiro = test::shellQuoted(test::tokiroBinary()) + " --snapshot " + args;
    if (desktop) {
        // The portal on a private bus.
        const std::string ready = home + "/portal-ready";
        // Runs can share a home, and a marker left by an earlier one would end the wait before the
        // new portal is up.
        std::filesystem::remove(ready);
        std::string portal = std::string(TOKIRO_FAKE_PORTAL) + " " + std::to_string(desktop->scheme) + " " +
                             test::shellQuoted(ready) + " 30";
        // The script is quoted as a whole around paths already quoted, one layer for each shell.
        // The wait polls 100 times at 0.05 s, then goes on regardless. The program's status is
        // saved before the kill, which would otherwise overwrite it.
        command += "dbus-run-session -- sh -c " +
                   test::shellQuoted(portal + " & " + "for i in $(seq 100); do [ -e " +
                                     test::shellQuoted(ready) + " ] && break; sleep 0.05; done; " + tokiro +
                                     "; status=$?; kill $! 2>/dev/null; exit $status");
    } else {
        command += tokiro;
    }
    int status = -1;
    test::run(command + " 2>/dev/null", &status);
    return status;
}

std::size_t distinctColours(const QImage& image) {
    // Every third pixel each way is sampled: 374 × 260 points of a 1120 × 780 image. A null image
    // gives 0.
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    return colours.size();
}

class Snapshot : public ::testing::Test {
protected:
    void SetUp() override {
        test::makeDir(dir / "home");
        test::makeDir(dir / "data");
        test::makeDir(dir / "data/写真");
        test::writeFile(dir / "data/写真/a.jpg", 2'000'000);
        test::writeFile(dir / "data/movie.mkv", 3'000'000);
        test::writeFile(dir / "data/notes.txt", 3'000);
    }
    test::TempDir dir;
};

TEST_F(Snapshot, WritesTheWindowWithoutADisplay) {
    const std::string png = dir / "out.png";
    ASSERT_EQ(
        snapshot(dir / "home", test::shellQuoted(dir / "data") + " " + test::shellQuoted(png) + " --light"),
        0);
    QImage image(QString::fromStdString(png));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(1120, 780));
    EXPECT_GT(distinctColours(image), 40u); // drawn content, not a blank frame
    // Nothing was recorded in the user's store.
    EXPECT_FALSE(std::filesystem::exists(dir / "home/.local/share/ときろ"));
}

TEST_F(Snapshot, LightAndDarkDifferAndFollowTheDesktop) {
    const std::string dark = dir / "dark.png", light = dir / "light.png";
    // The portal answers dark in both runs. This one passes no option and must follow it; the next
    // passes --light, which must win.
    ASSERT_EQ(
        snapshot(dir / "home", test::shellQuoted(dir / "data") + " " + test::shellQuoted(dark), Desktop{1}),
        0);
    ASSERT_EQ(snapshot(dir / "home",
                       test::shellQuoted(dir / "data") + " " + test::shellQuoted(light) + " --light",
                       Desktop{1}),
              0);
    QImage a(QString::fromStdString(dark)), b(QString::fromStdString(light));
    ASSERT_FALSE(a.isNull());
    ASSERT_FALSE(b.isNull());
    EXPECT_LT(qGray(a.pixel(4, 400)), 100);
    EXPECT_GT(qGray(b.pixel(4, 400)), 180);
}

TEST_F(Snapshot, FolderTabDiffersAndNoResultWritesNothing) {
    const std::string categories = dir / "c.png", folders = dir / "f.png";
    ASSERT_EQ(snapshot(dir / "home",
                       test::shellQuoted(dir / "data") + " " + test::shellQuoted(categories) + " --light"),
              0);
    ASSERT_EQ(snapshot(dir / "home", test::shellQuoted(dir / "data") + " " + test::shellQuoted(folders) +
                                         " --light --folders"),
              0);
    // Both runs use --light, so the look cannot account for a difference. Two images that failed
    // to load would compare equal and fail here.
    EXPECT_NE(QImage(QString::fromStdString(categories)), QImage(QString::fromStdString(folders)));

    const std::string none = dir / "none.png";
    EXPECT_EQ(snapshot(dir / "home", test::shellQuoted(dir / "missing") + " " + test::shellQuoted(none)), 1);
    EXPECT_FALSE(std::filesystem::exists(none));
}

// The lower left of the picture, where the folder tab's chart lies: how many of its pixels are
// of a strong colour. A square of tiles covers more of it than the ring does.
std::size_t colouredBelowLeft(const QImage& image) {
    std::size_t n = 0;
    for (int y = image.height() / 3; y < image.height(); ++y)
        for (int x = 0; x < image.width() / 2; ++x)
            n += image.pixelColor(x, y).hsvSaturationF() > 0.3;
    return n;
}

TEST_F(Snapshot, TilesDrawTheFolderTabWithTilesAndTheWindowsChoiceIsNotRead) {
    // What the user chose in the window does not decide the picture.
    test::makeDir(dir / "home/.config");
    test::makeDir(dir / "home/.config/ときろ");
    std::ofstream(dir / "home/.config/ときろ/settings.json") << R"({"folderChart":"tiles"})";
    const std::string ring = dir / "ring.png", tiles = dir / "tiles.png";
    ASSERT_EQ(snapshot(dir / "home", test::shellQuoted(dir / "data") + " " + test::shellQuoted(ring) +
                                         " --light --folders"),
              0);
    // --tiles brings the folder tab by itself.
    ASSERT_EQ(snapshot(dir / "home",
                       test::shellQuoted(dir / "data") + " " + test::shellQuoted(tiles) + " --tiles --light"),
              0);
    const QImage a(QString::fromStdString(ring)), b(QString::fromStdString(tiles));
    ASSERT_FALSE(a.isNull());
    ASSERT_FALSE(b.isNull());
    EXPECT_GT(static_cast<double>(colouredBelowLeft(b)), 1.2 * static_cast<double>(colouredBelowLeft(a)));
}

} // namespace
