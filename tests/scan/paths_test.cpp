/*
 * Checks the text rules of Paths on literal strings, then the folders it takes from the
 * environment. The HOME and TMPDIR tests change variables shared by the whole process, so each
 * copies the old value first and puts it back at the end.
 */
#include "tree/paths.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

using namespace tokiro;

// The prefix counts only when a slash or the end of the path follows it, so DataX stays whole. The
// bare prefix becomes "/", not an empty path.
TEST(Paths, PlainStripsOnlyTheWholeDataVolumePrefix) {
    EXPECT_EQ(Paths::plain("/System/Volumes/Data"), "/");
    EXPECT_EQ(Paths::plain("/System/Volumes/Data/Users"), "/Users");
    EXPECT_EQ(Paths::plain("/System/Volumes/DataX"), "/System/Volumes/DataX");
    EXPECT_EQ(Paths::plain("/System/Volumes"), "/System/Volumes");
    EXPECT_EQ(Paths::plain(""), "");
}

TEST(Paths, DisplayShortensTheHomeFolder) {
    struct Case {
        const char* path;
        const char* expected;
    } cases[] = {
        {"/Users/x", "ホーム"},
        {"/Users/x/Music", "~/Music"},
        {"/System/Volumes/Data/Users/x/Music", "~/Music"},
        {"/Users/xy", "/Users/xy"},
        {"/Users/xy/z", "/Users/xy/z"},
        {"/Users", "/Users"},
        {"/Users/x/写真", "~/写真"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Paths::display(c.path, "/Users/x"), c.expected) << c.path;
}

TEST(Paths, DisplayReadsTheEnvironmentsHome) {
    const char* saved = std::getenv("HOME");
    // Copied because setenv and unsetenv may invalidate the pointer getenv returned.
    std::string keep = saved ? saved : "";
    setenv("HOME", "/home/test", 1);
    EXPECT_EQ(Paths::display("/home/test/a"), "~/a");
    EXPECT_EQ(Paths::homeDirectory(), "/home/test");
    // Slashes ending HOME must be dropped, or "/home/test//" would not match the start of
    // "/home/test/a".
    setenv("HOME", "/home/test//", 1);
    EXPECT_EQ(Paths::display("/home/test/a"), "~/a");
    EXPECT_EQ(Paths::homeDirectory(), "/home/test");
    // Without HOME the password database answers.
    unsetenv("HOME");
    const passwd* pw = ::getpwuid(::getuid());
    ASSERT_TRUE(pw && pw->pw_dir && *pw->pw_dir);
    EXPECT_EQ(Paths::homeDirectory(), pw->pw_dir);
    // Here the old pointer is only tested for null, which tells an unset HOME from an empty one.
    if (saved)
        setenv("HOME", keep.c_str(), 1);
    else
        unsetenv("HOME");
}

TEST(Paths, ParentPath) {
    // A trailing slash is ignored, the root is its own parent and a bare name has none. In
    // "//a//b" both slashes before b go, while the leading pair stays.
    const std::pair<const char*, const char*> cases[] = {
        {"/a/b", "/a"}, {"/a/b/", "/a"}, {"/a", "/"}, {"/", "/"}, {"name", ""}, {"", ""}, {"//a//b", "//a"},
    };
    for (const auto& [path, parent] : cases)
        EXPECT_EQ(Paths::parentPath(path), parent) << path;
}

TEST(Paths, LastComponentAndJoin) {
    EXPECT_EQ(Paths::lastPathComponent("/Users/x/Documents"), "Documents");
    EXPECT_EQ(Paths::lastPathComponent("/Users/x/Documents/"), "Documents");
    EXPECT_EQ(Paths::lastPathComponent("/"), "/");
    EXPECT_EQ(Paths::lastPathComponent("name"), "name");
    EXPECT_EQ(Paths::join("/", "a"), "/a");
    EXPECT_EQ(Paths::join("/t", "a"), "/t/a");
    EXPECT_EQ(Paths::join("/t/", "a"), "/t/a");
}

TEST(Paths, TemporaryDirectoryEndsWithSlash) {
    const char* saved = std::getenv("TMPDIR");
    std::string keep = saved ? saved : "";
    setenv("TMPDIR", "/var/tmp", 1);
    EXPECT_EQ(Paths::temporaryDirectory(), "/var/tmp/");
    unsetenv("TMPDIR");
    EXPECT_EQ(Paths::temporaryDirectory(), "/tmp/");
    // No else is needed: TMPDIR is already unset at this point.
    if (saved) setenv("TMPDIR", keep.c_str(), 1);
}
