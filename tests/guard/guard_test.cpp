#include "cli/self_test.h"
#include "guard/guard.h"
#include "support/fixture.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace tokiro;

TEST(Guard, TheSelfCheckTable) {
    for (const auto& c : cli::guardCases())
        EXPECT_EQ(Guard::canTrash(c.path, cli::guardCaseHome), c.expected) << c.path;
}

TEST(Guard, FurtherCases) {
    struct Case {
        std::string path;
        bool expected;
    } cases[] = {
        {"/Users/x/work/App.xcodeproj", true},
        {"/Users/x/work/App.xcodeproj/project.pbxproj", false},
        {"/Applications/A.APP", false},
        {"/Users/x/Downloads/Setup.APP", true},
        {"/Users/xy/file", false},
        {"/Applications/A.app/", true},
        {"/Applications//A.app", true},
        {"/Applications/./A.app", true},
        {"/Applications/Sub/../A.app", true},
        {"/Users/x/../x/Documents/old.zip", true},
        {"/Users/x/Documents/../../x/.ssh", false},
        {"/../../Users/x/Downloads/a", true},
        {"/Users/x/Documents/", false},
        {"/Users/x/Downloads/big.mov/", true},
        // Full Unicode lower case: the Kelvin sign lowers to "k", so this is a kernel extension.
        {"/Users/x/Drivers/Foo.\u212AEXT/Contents", false},
        {"/Users/x/Drivers/Foo.\u212AEXT", true},
        {"/Users/x/Pictures/\u00C9T\u00C9.PHOTOSLIBRARY", false},
        {"/Users/x/Pictures/\u00C9T\u00C9.PHOTOSLIBRARY/a.jpg", false},
        {"/Users/x/\u00C9T\u00C9/a.jpg", true},
        {"/Users/x/DOWNLOADS", false},
        {"/Users/x/LIBRARY/LOGS/app.log", true},
        {"/Users/x/Library/Logs", false},
        {"/Users/x/.config/x", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Guard::canTrash(c.path, "/Users/x"), c.expected) << c.path;
}

TEST(Guard, BadInputIsRefusedWithoutFailing) {
    const std::string longPath = "/Users/x/" + std::string(100'000, 'a') + "/" + std::string(50'000, '/');
    struct Case {
        std::string path;
        std::string home;
        bool expected;
    } cases[] = {
        {"", "/Users/x", false},
        {"Documents/old.zip", "/Users/x", false},
        {"Users/x/Documents/old.zip", "Users/x", false},
        {"/Users/x/Downloads/a", "", false},
        {"/Users/x/Downloads/a", "/", false},
        {"/Users/x/Downloads/a", "/Users/x/", true},
        {"/Users/x/Downloads/\xff\xfe", "/Users/x", true},
        {"/Users/x/\xff/.git", "/Users/x", false},
        {"/Users/x/a.\xff.app/Contents", "/Users/x", false}, // odd bytes do not hide the package suffix
        {"/Users/x/Downloads/a\nb\tc", "/Users/x", true},
        {std::string("/Users/x/Downloads/a\0b", 23), "/Users/x", true},
        {longPath, "/Users/x", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Guard::canTrash(c.path, c.home), c.expected) << c.path.substr(0, 60);
    EXPECT_FALSE(Guard::canTrashResolved("", "/Users/x"));
    EXPECT_FALSE(Guard::canTrashResolved("relative", ""));
}

TEST(Guard, Standardize) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"/", "/"},      {"/a/./b/", "/a/b"},   {"//a//b", "/a/b"},   {"/a/../..", "/"},
        {"/../a", "/a"}, {"/a/b/../c", "/a/c"}, {"a/../b", "a/../b"}, {"./a/", "a"},
        {"", ""},        {"/a/..", "/"},        {"/a/...", "/a/..."}, {"/a/.b", "/a/.b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Guard::standardize(c.in), c.out) << c.in;
}

TEST(Guard, ResolvedFollowsLinksInTheParentAndTheHome) {
    test::TempDir dir;
    const std::string home = dir / "home";
    for (const char* d : {"", "/Library", "/Library/Preferences", "/Downloads", "/.ssh"})
        test::makeDir(home + d);
    test::makeDir(dir / "elsewhere");
    test::writeFile(home + "/Library/Preferences/x.plist", 10);
    test::makeSymlink(home + "/Library/Preferences", home + "/Downloads/innocent");
    test::makeSymlink(dir / "elsewhere", home + "/Downloads/out");
    test::makeSymlink(home + "/.ssh", home + "/Downloads/keys");
    test::makeSymlink(home, dir / "homelink");

    struct Case {
        std::string path;
        std::string home;
        bool plain;
        bool resolved;
    } cases[] = {
        {home + "/Downloads/innocent/x.plist", home, true, false}, // leads into the Library
        {home + "/Downloads/out/file", home, true, false},         // leaves the home folder
        {home + "/Downloads/keys", home, true, true},              // the link itself, not its target
        {dir / "homelink/Downloads/file", dir / "homelink", true, true},
        {home + "/Downloads/missing/deeper/file", home, true, true}, // unresolvable: as given
        {home + "/Downloads/innocent", home, true, true},
        {home + "/.ssh/id", home, false, false},
        // The data-volume prefix names the same place and is followed through the same links.
        {"/System/Volumes/Data" + home + "/Downloads/innocent/x.plist", home, true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Guard::canTrash(c.path, c.home), c.plain) << c.path;
        EXPECT_EQ(Guard::canTrashResolved(c.path, c.home), c.resolved) << c.path;
    }
}

TEST(SelfTest, AllGuardCasesPassAndTheExitStatusSaysSo) {
    int status = -1;
    std::string out = test::run(test::tokiroBinary() + " --self-test --scan /", &status);
    EXPECT_EQ(out, "33/33 OK\n記録の試験 OK\n輪の試験 OK\n");
    EXPECT_EQ(status, 0) << out;
}

TEST(SelfTest, FailingCasesArePrintedInTableOrder) {
    // A guard whose Library step allowed everything three levels deep.
    auto lenient = [](std::string_view path, std::string_view home) {
        std::string p(path);
        for (const char* lib : {"/Users/x/Library/", "/Users/x/library/"})
            if (p.rfind(lib, 0) == 0 && std::count(p.begin(), p.end(), '/') >= 5) return true;
        return Guard::canTrash(path, home);
    };
    std::string out;
    EXPECT_FALSE(cli::guardTable(lenient, out));
    EXPECT_EQ(out, "NG: /Users/x/Library/Application Support/app は false のはず\n"
                   "NG: /Users/x/library/Preferences/x は false のはず\n"
                   "31/33 OK\n");
}

#ifdef __linux__
TEST(Guard, LinuxStandardFoldersCachesAndTrash) {
    test::TempDir dir;
    const std::string home = dir / "home";
    test::makeDir(home);
    test::makeDir(home + "/.config");
    {
        FILE* f = std::fopen((home + "/.config/user-dirs.dirs").c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("# written by xdg-user-dirs-update\n"
                   "XDG_DESKTOP_DIR=\"$HOME/\"\n"
                   "XDG_DOWNLOAD_DIR=\"$HOME/ダウンロード\"\n"
                   "XDG_DOCUMENTS_DIR=\"$HOME/ドキュメント\"\n"
                   "  XDG_MUSIC_DIR=\"$HOME/Media/Music\"\n"
                   "XDG_PICTURES_DIR=\"/elsewhere/Pictures\"\n"
                   "broken line without equals\n",
                   f);
        std::fclose(f);
    }
    struct Case {
        std::string relative;
        bool expected;
    } cases[] = {
        {"ダウンロード", false},
        {"ダウンロード/setup.deb", true},
        {"ドキュメント", false},
        {"ドキュメント/", false},
        {"Media/Music", false},
        {"media/music", false},
        {"Media/Music/a.flac", true},
        {"Media", false}, // it holds the music folder
        {"Media/Other", true},
        {"Videos", false},
        {"templates", false},
        {"Downloads", false}, // the built-in list still holds
        {".cache", false},
        {".cache/thumbnails", true},
        {".cache/thumbnails/large/x.png", true},
        {".cache/x/.git", false},
        {".cache/x/.git/config", false},
        {".cache/x/Tool.app/Contents", false},
        {".cache/x/Music.musiclibrary", false},
        {".local/share/Trash/files/a", false},
        {".local/share/Trash", false},
        {".config/app", false},
        {"work/big.iso", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Guard::canTrash(home + "/" + c.relative, home), c.expected) << c.relative;
    // A home without the file keeps the built-in folders only.
    EXPECT_TRUE(Guard::canTrash(dir / "other/ダウンロード", dir / "other"));
}
#endif
