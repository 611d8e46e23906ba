/*
 * Checks the desktop entry in the source tree, then installs the build into a temporary prefix and
 * checks what arrives there. The entry links the two: its Exec and Icon values, read by
 * entryKeys(), give the paths at which the installed program and icons are looked for. The tests
 * need desktop-file-validate and appstreamcli, and fail when either is missing.
 */
#include "support/fixture.h"

#include <QImage>
#include <QString>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

using namespace tokiro;
namespace fs = std::filesystem;

namespace {

const std::string desktopEntry = std::string(TOKIRO_SOURCE_DIR) + "/data/tokiro.desktop";

// A file that cannot be opened reads as an empty string, with no error reported.
std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The keys of the [Desktop Entry] group.
std::map<std::string, std::string> entryKeys(const std::string& path) {
    // Lines count only while the current group is [Desktop Entry], so an equally named key in a
    // later group cannot overwrite one. The split is at the first '=', which keeps a value
    // containing '=' whole, and a key given twice keeps its last value.
    std::map<std::string, std::string> keys;
    std::istringstream in(contents(path));
    std::string line, group;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            group = line;
            continue;
        }
        const auto eq = line.find('=');
        if (group == "[Desktop Entry]" && eq != std::string::npos)
            keys[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return keys;
}

} // namespace

TEST(DesktopEntry, PassesTheValidatorWithoutHints) {
    int status = -1;
    const std::string out =
        test::run("desktop-file-validate " + test::shellQuoted(desktopEntry) + " 2>&1", &status);
    // 127 is the shell's status for a command it cannot find, kept apart here from a real
    // validation failure.
    ASSERT_NE(status, 127) << "desktop-file-validate is missing: run scripts/deps";
    EXPECT_EQ(status, 0) << out;
    // A zero status is not enough: anything the validator prints, on either stream, fails the
    // test.
    EXPECT_EQ(out, "");

    // The map is not const because operator[] is used: an absent key reads as an empty string, so
    // a missing Comment fails the check for emptiness.
    auto keys = entryKeys(desktopEntry);
    EXPECT_EQ(keys["Name"], "ときろ");
    EXPECT_EQ(keys["Type"], "Application");
    EXPECT_FALSE(keys["Comment"].empty());
    // "Open with" hands the window one export or folder; claiming a type would make it the
    // default for every JSON file or folder on some desktops.
    EXPECT_EQ(keys["Exec"], "tokiro %f");
    EXPECT_FALSE(keys.contains("MimeType")) << keys["MimeType"];
}

TEST(Install, PutsTheBinaryTheEntryAndTheIconsInPlace) {
    test::TempDir prefix;
    int status = -1;
    const std::string out =
        test::run(test::shellQuoted(TOKIRO_CMAKE) + " --install " + test::shellQuoted(TOKIRO_BUILD_DIR) +
                      " --prefix " + test::shellQuoted(prefix.path()) + " 2>&1",
                  &status);
    // Everything below looks inside the prefix, so a failed install stops the test here with
    // cmake's own output.
    ASSERT_EQ(status, 0) << out;

    // at() is used on this const map, so a missing Exec or Icon throws and fails the test instead
    // of yielding a wrong path. "tokiro %f" is cut at its first space, which gives bin/tokiro.
    const auto keys = entryKeys(desktopEntry);
    // The launcher finds the program and the icon by these names, so they must match what is installed.
    const std::string binary = prefix / ("bin/" + keys.at("Exec").substr(0, keys.at("Exec").find(' ')));
    EXPECT_TRUE(fs::is_regular_file(binary)) << binary;
    EXPECT_NE(fs::status(binary).permissions() & fs::perms::owner_exec, fs::perms::none);
    EXPECT_EQ(contents(prefix / "share/applications/tokiro.desktop"), contents(desktopEntry));

    // For 16 the path is share/icons/hicolor/16x16/apps/, then the Icon value and ".png". The
    // image's real size must match its folder.
    for (int pixels : {16, 32, 64, 128, 256, 512}) {
        const std::string side = std::to_string(pixels);
        const std::string icon =
            prefix / ("share/icons/hicolor/" + side + "x" + side + "/apps/" + keys.at("Icon") + ".png");
        const QImage image(QString::fromStdString(icon));
        // QImage is null when the file is missing or unreadable; stopping here gives the path as
        // the reason, not a width of 0.
        ASSERT_FALSE(image.isNull()) << icon;
        EXPECT_EQ(image.width(), pixels) << icon;
        EXPECT_EQ(image.height(), pixels) << icon;
    }

    // A software centre lists the program by its metainfo, which must name this desktop entry.
    std::string metainfo;
    // The file is found by listing the folder, so its name is not fixed here. An empty folder
    // leaves `metainfo` empty, and the next assertion fails.
    for (const auto& name : test::namesIn(prefix / "share/metainfo"))
        metainfo = prefix / ("share/metainfo/" + name);
    ASSERT_TRUE(metainfo.ends_with(".metainfo.xml")) << metainfo;
    EXPECT_NE(contents(metainfo).find("<launchable type=\"desktop-id\">tokiro.desktop</launchable>"),
              std::string::npos);
    // --no-net keeps the validation from depending on a network connection.
    const std::string validated =
        test::run("appstreamcli validate --no-net " + test::shellQuoted(metainfo) + " 2>&1", &status);
    ASSERT_NE(status, 127) << "appstreamcli is missing: run scripts/deps";
    EXPECT_EQ(status, 0) << validated;
    for (const char* file : {"share/man/man1/tokiro.1.gz", "share/man/ja/man1/tokiro.1.gz",
                             "share/doc/tokiro/copyright", "share/doc/tokiro/changelog.gz"})
        EXPECT_TRUE(fs::is_regular_file(prefix / file)) << file;

    // The installed program finds its window module where it was installed.
    EXPECT_TRUE(fs::is_regular_file(prefix / "lib/tokiro/libtokiro_gui.so"));
    // This folder is not created beforehand, so the program has to make it. Drawing the icons runs
    // the installed copy for real, without a display, where the checks above just look at files.
    const std::string icons = prefix / "drawn";
    test::run("env -u DISPLAY -u WAYLAND_DISPLAY " + test::shellQuoted(binary) + " --make-icon " +
                  test::shellQuoted(icons),
              &status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(fs::is_regular_file(icons + "/icon_16x16.png"));
}
