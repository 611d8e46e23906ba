#include "cli/self_test.h"
#include "guard/guard.h"
#include "support/fixture.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sched.h>
#include <stdexcept>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

using namespace tokiro;

namespace {

// Sets (or with nullptr removes) an environment variable for one scope, then puts it back.
class ScopedEnv {
public:
    // Keeps the pointer to the name but copies the old value, so the name must outlive the object;
    // the callers pass literals.
    ScopedEnv(const char* name, const char* value)
        : name_(name) {
        // The old value is copied before the change, because setenv or unsetenv may invalidate the
        // pointer that getenv returned.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    // An empty optional means the variable did not exist, which is not the same as an empty value,
    // so it is removed again. Two objects for one name undo their changes in reverse order, which
    // brings the first value back.
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    // A copy would put the old value back a second time, possibly over a later change.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// The stream is a temporary that closes at the end of the statement, so the text is on disk before
// the guard reads it. An existing file is replaced.
void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// The folder where it really is (on macOS /tmp is a link to /private/tmp).
std::string realFolder(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) fail("realpath " + path);
    std::string out = real;
    std::free(real);
    return out;
}

// realpath(3)'s answer, nothing where it fails.
std::optional<std::string> libcRealpath(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return std::nullopt;
    std::string out = real;
    std::free(real);
    return out;
}

std::string shown(const std::optional<std::string>& path) {
    return path ? *path : "(none)";
}

// Below `top` (a real path): folders of 200-byte names, one inside the other, until the
// path of the bottom one is well past PATH_MAX. Made by descriptors, as no path reaches the
// bottom, and removed the same way.
class LongChain {
public:
    explicit LongChain(const std::string& top)
        : top_(top) {
        int level = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (level < 0) fail("open " + top);
        path = top;
        while (path.size() <= PATH_MAX + 200) {
            if (::mkdirat(level, name.c_str(), 0755) != 0) fail("mkdirat");
            const int next = ::openat(level, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(level);
            if (next < 0) fail("openat");
            level = next;
            path += "/" + name;
            ++levels;
        }
        bottom_ = level;
    }
    ~LongChain() {
        ::close(bottom_);
        const int top = ::open(top_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        test::removeAt(top, name.c_str());
        ::close(top);
    }
    LongChain(const LongChain&) = delete;
    LongChain& operator=(const LongChain&) = delete;

    // The bottom folder, open.
    int bottom() const { return bottom_; }
    // The folder `n` levels below the top, and the relative path from it to the bottom.
    std::string partway(int n) const {
        std::string out = top_;
        for (int i = 0; i < n; ++i)
            out += "/" + name;
        return out;
    }
    std::string belowPartway(int n) const {
        std::string out;
        for (int i = n; i < levels; ++i)
            out += (out.empty() ? "" : "/") + name;
        return out;
    }

    inline static const std::string name = std::string(200, 'd');
    std::string path; // of the bottom folder
    int levels = 0;

private:
    std::string top_;
    int bottom_ = -1;
};

void linkAt(const std::string& target, int folder, const char* name) {
    if (::symlinkat(target.c_str(), folder, name) != 0) fail(std::string("symlinkat ") + name);
}

void fileAt(int folder, const char* name) {
    const int fd = ::openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, "0123456789", 10) != 10) fail(std::string("write ") + name);
    ::close(fd);
}

} // namespace

TEST(Guard, TheSelfCheckTable) {
    // These rows belong to the self-test, so adding one also changes the 33/33 and 31/33 expected
    // further down.
    for (const auto& c : cli::guardCases())
        EXPECT_EQ(Guard::canTrash(c.path, cli::guardCaseHome), c.expected) << c.path;
}

TEST(Guard, FurtherCases) {
    // Paths are judged after cleaning. /Applications/Sub/../A.app counts as /Applications/A.app
    // and may go, while /Users/x/Documents/../../x/.ssh becomes /Users/x/.ssh and may not. A
    // package goes as a whole or not at all: App.xcodeproj is allowed, a file inside it is
    // refused. The home must match up to a separator, so /Users/xy is not inside /Users/x.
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
    // 150,010 characters. The trailing slashes fall away and leave one item with a very long name
    // directly in the home folder, which the text rules allow.
    const std::string longPath = "/Users/x/" + std::string(100'000, 'a') + "/" + std::string(50'000, '/');
    struct Case {
        // Built with an explicit length in the NUL rows; a plain C string would end at the NUL,
        // and the test would try a different path.
        std::string path;
        // An empty, relative or bare "/" home refuses even a path that would otherwise pass,
        // whereas a trailing slash on a good home does no harm.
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
        // The Trash call would act on the path cut at the NUL: ~/Documents, or ~/.ssh.
        {std::string("/Users/x/Downloads/a\0b", 23), "/Users/x", false},
        {std::string("/Users/x/Documents\0x", 21), "/Users/x", false},
        {std::string("/Users/x/.ssh\0/../Downloads/a", 30), "/Users/x", false},
        {"/Users/x/Downloads/a", std::string("/Users/x\0/y", 11), false},
        {longPath, "/Users/x", true},
    };
    // The message shows 60 characters at most, so the very long path cannot flood it.
    for (const auto& c : cases)
        EXPECT_EQ(Guard::canTrash(c.path, c.home), c.expected) << c.path.substr(0, 60);
    // Neither path is absolute, so the resolving check has to refuse without anything on disk to
    // look up.
    EXPECT_FALSE(Guard::canTrashResolved("", "/Users/x"));
    EXPECT_FALSE(Guard::canTrashResolved("relative", ""));
}

TEST(Guard, ResolvedRefusesNulBytes) {
    test::TempDir dir;
    const std::string home = dir / "home";
    // The empty entry comes first and makes the home itself, which the others need as their
    // parent.
    for (const char* d : {"", "/Downloads", "/Documents", "/.ssh"})
        test::makeDir(home + d);
    // Made by count, since a std::string built from the literal "\0" would be empty.
    const std::string nul(1, '\0');
    // Three rows carry the NUL in the path and the last one in the home, with a path that is fine
    // by itself.
    struct Case {
        std::string path;
        std::string home;
    } cases[] = {
        {home + "/Documents" + nul + "x", home},
        {home + "/.ssh" + nul + "/../Downloads/a", home},
        {home + "/Downloads/a" + nul, home},
        {home + "/Downloads/a", home + nul + "/Downloads"},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(Guard::canTrashResolved(c.path, c.home)) << c.path.substr(c.path.find('\0'));
    EXPECT_TRUE(Guard::canTrashResolved(home + "/Downloads/a", home)); // the same without the NUL
}

TEST(Guard, Standardize) {
    // The cleaning works on text alone. At the root ".." stays at the root, so /a/../.. gives /. A
    // relative path loses "." and the trailing slash but keeps "..", because nothing is known of
    // what lies above it. "..." and ".b" are ordinary names.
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
    test::makeDir(home + "/work");
    test::makeDir(home + "/work/sub");
    test::makeDir(dir / "elsewhere/etc");
    test::makeSymlink(dir / "elsewhere/etc", home + "/work/lnk");
    test::makeDir(home + "/work/docs");
    test::makeSymlink(home + "/work/docs", home + "/Documents");
    // Where the Trash call's reading of "lnk/../../home/work" leads: home/home/work.
    test::makeDir(home + "/home");
    test::makeDir(home + "/home/work");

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
        {home + "/Downloads/missing/deeper/file", home, true, false}, // unresolvable: refused
        {home + "/Downloads/innocent", home, true, true},
        {home + "/.ssh/id", home, false, false},
        // The data-volume prefix names the same place and is followed through the same links.
        {"/System/Volumes/Data" + home + "/Downloads/innocent/x.plist", home, true, false},
        // ".." after a link leaves from where the link leads: this is elsewhere/x.
        {home + "/work/lnk/../x", home, true, false},
        {home + "/work/lnk/../../home/work/x", home, true, true}, // back in the home folder
        {home + "/work/sub/../x", home, true, true},
        {home + "/work/lnk/missing/../x", home, true, false}, // the Trash call reads ".." as text
        // The item must be a real last component, not the folder above or the folder itself.
        {home + "/work/lnk/..", home, true, false},
        {home + "/work/sub/..", home, true, false},
        {home + "/work/.", home, true, false},
        {home + "/work/sub/", home, true, true},
        // The folder a standard folder's link leads to is that folder, whatever it is called.
        {home + "/work/docs", home, true, false},
        {home + "/work/docs/old.zip", home, true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Guard::canTrash(c.path, c.home), c.plain) << c.path;
        EXPECT_EQ(Guard::canTrashResolved(c.path, c.home), c.resolved) << c.path;
    }
}

// The walk by descriptors gives what realpath(3) gives wherever realpath can answer, and
// fails where it fails.
TEST(Guard, RealPathAnswersAsRealpathDoes) {
    test::TempDir tmp;
    const std::string dir = realFolder(tmp.path());
    for (const char* d : {"/a", "/a/b", "/a/b/c", "/locked", "/locked/inner", "/closed", "/closed/inner"})
        test::makeDir(dir + d);
    ::chmod((dir + "/locked").c_str(), 0711); // looked up in, not listed
    ::chmod((dir + "/closed").c_str(), 0700);
    test::writeFile(dir + "/f", 10);
    test::makeSymlink("a/b", dir + "/rel");
    test::makeSymlink(dir + "/a/b", dir + "/abs");
    test::makeSymlink("rel/c", dir + "/chained");
    test::makeSymlink("a/b/..", dir + "/dotdot");
    test::makeSymlink("../" + dir.substr(dir.rfind('/') + 1) + "/a", dir + "/a/b/c/back");
    test::makeSymlink("f", dir + "/filelink");
    test::makeSymlink("nowhere", dir + "/dangling");
    test::makeSymlink("loop2", dir + "/loop1");
    test::makeSymlink("loop1", dir + "/loop2");
    test::makeSymlink("/", dir + "/root");
    // l39 reaches "a" through 40 links, l40 through 41, one more than any lookup follows.
    test::makeSymlink("a", dir + "/l0");
    for (int i = 1; i <= 40; ++i)
        test::makeSymlink("l" + std::to_string(i - 1), dir + "/l" + std::to_string(i));

    const std::vector<std::string> paths = {
        "/",
        "//",
        dir,
        dir + "/",
        dir + "/rel",
        dir + "/rel/c",
        dir + "/abs/c/",
        dir + "/chained",
        dir + "/dotdot",
        dir + "/rel/../f",
        dir + "/rel/..",
        dir + "//a//b/./c",
        dir + "/a/b/c/../../../f",
        dir + "/a/b/c/back/b",
        dir + "/a/b/c/back/..",
        dir + "/f",
        dir + "/f/",
        dir + "/f/.",
        dir + "/f/..",
        dir + "/filelink",
        dir + "/filelink/",
        dir + "/dangling",
        dir + "/loop1",
        dir + "/loop1/x",
        dir + "/missing",
        dir + "/a/missing/..",
        dir + "/root",
        dir + "/root/..",
        dir + "/root" + dir + "/rel",
        dir + "/l39",
        dir + "/l39/b",
        dir + "/l40",
        dir + "/locked/inner",
        dir + "/closed/inner",
        "/../" + dir.substr(1) + "/rel",
    };
    for (const auto& path : paths)
        EXPECT_EQ(shown(Guard::realPath(path)), shown(libcRealpath(path))) << path;
    EXPECT_EQ(shown(Guard::realPath(dir + "/l39")), dir + "/a");
    EXPECT_FALSE(Guard::realPath(dir + "/l40"));
    EXPECT_FALSE(Guard::realPath("a/b"));
    EXPECT_FALSE(Guard::realPath(""));
    EXPECT_FALSE(Guard::realPath(std::string("/tmp\0/x", 7)));

    // Where permission bits hold: a folder that may be looked up in but not listed is passed
    // as the kernel passes it, one that may not be looked up in stops both.
    const std::string answers = test::runUnprivileged([&] {
        std::string out;
        for (const char* p : {"/locked/inner", "/closed/inner"})
            out += shown(Guard::realPath(dir + p)) + "|" + shown(libcRealpath(dir + p)) + "\n";
        return out;
    });
    EXPECT_EQ(answers,
              dir + "/locked/inner|" + dir + "/locked/inner\n" +
                  (test::isRoot() ? "(none)|(none)\n" : dir + "/closed/inner|" + dir + "/closed/inner\n"));
}

// A path longer than PATH_MAX, and a short one leading past it, are judged where they lead:
// realpath(3) cannot resolve them, so that judging the text would take a link into ~/.ssh at
// the bottom of a long harmless-looking chain for a harmless file.
TEST(Guard, ResolvedJudgesPathsBeyondPathMaxWhereTheyLead) {
    ScopedEnv config("XDG_CONFIG_HOME", nullptr);
    ScopedEnv data("XDG_DATA_HOME", nullptr);
    test::TempDir tmp;
    const std::string home = realFolder(tmp.path()) + "/home";
    for (const char* d : {"", "/.ssh", "/Downloads", "/work"})
        test::makeDir(home + d);
    test::writeFile(home + "/.ssh/id_rsa", 10);
    test::makeSymlink(home + "/.ssh/id_rsa", home + "/Downloads/key");
    test::makeSymlink(home + "/.ssh", home + "/Downloads/keys");

    LongChain chain(home + "/work");
    const std::string& deep = chain.path;
    ASSERT_GT(deep.size(), std::size_t{PATH_MAX});
    const int bottom = chain.bottom();
    linkAt(home + "/.ssh/id_rsa", bottom, "key");
    linkAt(home + "/.ssh", bottom, "keys");
    std::string up; // from the bottom back to the home folder, then into ~/.ssh
    for (int i = 0; i <= chain.levels; ++i)
        up += "../";
    linkAt(up + ".ssh", bottom, "up");
    linkAt("loop", bottom, "loop");
    linkAt(home, bottom, "homelink");
    fileAt(bottom, "old.iso");
    if (::mkdirat(bottom, "sub", 0755) != 0) fail("mkdirat sub");
    // A short path whose real place is the chain's bottom: two links, each shorter than PATH_MAX.
    test::makeSymlink(chain.partway(10), home + "/Downloads/into");
    const int middle = ::open(chain.partway(10).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(middle, 0);
    linkAt(chain.belowPartway(10), middle, "rest");
    ::close(middle);

    // realpath(3) cannot answer for these; the walk can.
    errno = 0;
    EXPECT_FALSE(libcRealpath(home + "/Downloads/into/rest"));
    EXPECT_EQ(errno, ENAMETOOLONG);
    EXPECT_FALSE(libcRealpath(deep + "/keys/id_rsa"));
    EXPECT_EQ(shown(Guard::realPath(home + "/Downloads/into/rest")), deep);
    EXPECT_EQ(shown(Guard::realPath(deep + "/keys/id_rsa")), home + "/.ssh/id_rsa");
    EXPECT_EQ(shown(Guard::realPath(deep + "/key")), home + "/.ssh/id_rsa");
    EXPECT_EQ(shown(Guard::realPath(deep + "/up")), home + "/.ssh");
    EXPECT_EQ(shown(Guard::realPath(deep + "/sub/../old.iso")), deep + "/old.iso");
    EXPECT_FALSE(Guard::realPath(deep + "/loop"));

    struct Case {
        std::string path;
        std::string home;
        bool resolved;
    } cases[] = {
        // Really ~/.ssh/id_rsa, through a link to ~/.ssh at the bottom or one climbing back.
        {deep + "/keys/id_rsa", home, false},
        {deep + "/keys/known_hosts", home, false},
        {deep + "/up/id_rsa", home, false},
        {home + "/Downloads/into/rest/keys/id_rsa", home, false},
        // What cannot be resolved is refused: a file has nothing below it, a loop, a missing folder.
        {deep + "/key/x", home, false},
        {deep + "/loop/x", home, false},
        {deep + "/missing/x", home, false},
        // A home folder given through a long path is found there too.
        {deep + "/homelink/Downloads/keys/id_rsa", deep + "/homelink", false},
        {deep + "/homelink/work/old.zip", deep + "/homelink", true},
        // What the guard allows when short it allows when long.
        {deep + "/old.iso", home, true},
        {deep + "/sub", home, true},
        {deep + "/sub/../old.iso", home, true},
        {home + "/Downloads/into/rest/old.iso", home, true},
        {home + "/work/old.iso", home, true},
        // The links themselves: a link is judged, and trashed, as a link, at any length, as its
        // short twin in ~/Downloads is.
        {deep + "/key", home, true},
        {deep + "/keys", home, true},
        {home + "/Downloads/key", home, true},
        {home + "/Downloads/keys", home, true},
    };
    for (const auto& c : cases) {
        const std::string tail = c.path.substr(c.path.rfind(LongChain::name) + 1);
        EXPECT_TRUE(Guard::canTrash(c.path, c.home)) << tail; // the text looks harmless
        EXPECT_EQ(Guard::canTrashResolved(c.path, c.home), c.resolved) << tail;
    }
}

TEST(SelfTest, AllGuardCasesPassAndTheExitStatusSaysSo) {
    // Starts at -1, so a status that was never filled in cannot pass for success.
    int status = -1;
    // --scan / is given as well, yet the expected output holds nothing but the self-test's lines.
    std::string out = test::run(test::tokiroBinary() + " --self-test --scan /", &status);
    // The guard table comes first, then a line each for the record test and the ring test. The
    // comparison is exact, so a further line or a new guard case needs a change here.
    EXPECT_EQ(out, "33/33 OK\n記録の試験 OK\n輪の試験 OK\n");
    EXPECT_EQ(status, 0) << out;
}

TEST(SelfTest, FailingCasesArePrintedInTableOrder) {
    // A guard whose Library step allowed everything three levels deep.
    auto lenient = [](std::string_view path, std::string_view home) {
        std::string p(path);
        // rfind with position 0 matches only at the start of the path.
        // /Users/x/Library/Application Support/app has five slashes and is let through, while a
        // folder directly in the Library has four and still goes to the real guard. Both spellings
        // are listed because the table tries both.
        for (const char* lib : {"/Users/x/Library/", "/Users/x/library/"})
            if (p.rfind(lib, 0) == 0 && std::count(p.begin(), p.end(), '/') >= 5) return true;
        // The real guard answers for the rest, so exactly two of the 33 rows go wrong.
        return Guard::canTrash(path, home);
    };
    std::string out;
    EXPECT_FALSE(cli::guardTable(lenient, out));
    // Each failing row says that its path should be false. The rows stand in table order and the
    // count follows, 33 - 2 = 31.
    EXPECT_EQ(out, "NG: /Users/x/Library/Application Support/app は false のはず\n"
                   "NG: /Users/x/library/Preferences/x は false のはず\n"
                   "31/33 OK\n");
}

#ifdef __linux__
TEST(Guard, LinuxStandardFoldersCachesAndTrash) {
    // With both variables unset the guard falls back to .config and .local/share in the home
    // folder, which the file and the rows below rely on.
    ScopedEnv config("XDG_CONFIG_HOME", nullptr);
    ScopedEnv data("XDG_DATA_HOME", nullptr);
    test::TempDir dir;
    const std::string home = dir / "home";
    test::makeDir(home);
    test::makeDir(home + "/.config");
    {
        FILE* f = std::fopen((home + "/.config/user-dirs.dirs").c_str(), "w");
        ASSERT_NE(f, nullptr);
        // A comment, an indented entry, a folder outside the home and a broken line are mixed in,
        // and none may keep the others from being read. The desktop entry names the home folder
        // itself, which must not close everything in it: work/big.iso stays allowed.
        std::fputs("# written by xdg-user-dirs-update\n"
                   "XDG_DESKTOP_DIR=\"$HOME/\"\n"
                   "XDG_DOWNLOAD_DIR=\"$HOME/ダウンロード\"\n"
                   "XDG_DOCUMENTS_DIR=\"$HOME/ドキュメント\"\n"
                   "  XDG_MUSIC_DIR=\"$HOME/Media/Music\"\n"
                   "XDG_PICTURES_DIR=\"/elsewhere/Pictures\"\n"
                   "broken line without equals\n",
                   f);
        // Closed before the first question to the guard, because fputs may still hold the text in
        // its buffer.
        std::fclose(f);
    }
    // For a standard folder the refusal covers the folder and whatever holds it, not its contents:
    // Media/Music and Media are refused, Media/Music/a.flac and Media/Other are not. The Trash is
    // stricter and its contents are refused too. Letter case does not matter, and being in .cache
    // does not open up a .git folder or a package.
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

TEST(Guard, UserDirsAreReadAsTheDesktopReadsThem) {
    test::TempDir dir;
    const std::string home = dir / "home";
    for (const char* d : {"", "/.config", "/cfg"})
        test::makeDir(home + d);
    // Entries 0 to 69, so the documents line added after them is the 71st. The made-up names count
    // as well, since extra69 must be refused.
    std::string many;
    for (int i = 0; i < 70; ++i)
        many += "XDG_EXTRA" + std::to_string(i) + "_DIR=\"$HOME/extra" + std::to_string(i) + "\"\n";
    writeText(home + "/.config/user-dirs.dirs", many + "XDG_DOCUMENTS_DIR=\"$HOME/Late\"\n");
    // One spelling per line: a braced variable, spaces round the equals sign with a trailing slash
    // and a comment, escaped quotes, a path that climbs out of the home, and $HOMEfolk, which is
    // another variable and not the home followed by "folk".
    std::string forms = "XDG_DOCUMENTS_DIR=\"${HOME}/Braced\"\n"
                        "XDG_MUSIC_DIR = \"$HOME/Tunes/\"  # moved by hand\n"
                        "XDG_PICTURES_DIR=\"$HOME/My \\\"Shots\\\"\"\n"
                        "XDG_TEMPLATES_DIR=\"$HOME/../outside\"\n"
                        "XDG_PUBLICSHARE_DIR=\"$HOMEfolk\"\n";
    // Added separately because it spells out the real path of the temporary home, where the other
    // lines use the variable.
    forms += "XDG_VIDEOS_DIR=\"" + home + "/Absolute\"\n";
    writeText(home + "/cfg/user-dirs.dirs", forms);
    // A named string, because the rows below keep pointers into it.
    const std::string custom = home + "/cfg";
    struct Case {
        const char* configHome; // nullptr: unset
        std::string relative;
        bool expected;
    } cases[] = {
        {nullptr, "Late", false}, // after more than 64 entries
        {nullptr, "extra69", false},
        {nullptr, "Braced", true},
        {"cfg", "Late", false}, // a relative value is ignored
        {custom.c_str(), "Braced", false},
        {custom.c_str(), "Braced/a.pdf", true},
        {custom.c_str(), "Tunes", false},
        {custom.c_str(), "Absolute", false},
        {custom.c_str(), "My \"Shots\"", false},
        {custom.c_str(), "Late", true}, // the file in ~/.config is not read then
        {custom.c_str(), "folk", true},
        {custom.c_str(), "Homefolk", true},
        {custom.c_str(), "outside", true}, // "$HOME/../outside" is not in the home folder
    };
    for (const auto& c : cases) {
        // Set anew for each row and undone before the next. Braced must be allowed in one row and
        // refused in a later one, so an answer remembered from an earlier call would fail.
        ScopedEnv env("XDG_CONFIG_HOME", c.configHome);
        EXPECT_EQ(Guard::canTrash(home + "/" + c.relative, home), c.expected)
            << (c.configHome ? c.configHome : "(unset)") << " " << c.relative;
    }
    // A home given through a link still finds the user's folders (named with the real home).
    test::makeSymlink(home, dir / "homelink");
    ScopedEnv env("XDG_CONFIG_HOME", custom.c_str());
    EXPECT_FALSE(Guard::canTrashResolved(dir / "homelink/Absolute", dir / "homelink"));
}

TEST(Guard, ACustomDataHomeKeepsItsTrashAndRecords) {
    test::TempDir dir;
    const std::string home = dir / "home";
    test::makeDir(home);
    const std::string data = home + "/data";
    // The same folder with a trailing slash, which must not weaken the match.
    const std::string dataSlash = data + "/";
    // Puts the data folder inside .cache, whose contents may otherwise go. The rule for the Trash
    // has to win there, while .cache/other stays allowed.
    const std::string cached = home + "/.cache/d";
    // The data folder is refused because it holds the Trash and the ときろ folder, but other things
    // inside it may go. The name Trash means nothing elsewhere: work/Trash is allowed, and so is
    // data/Trash once the variable is unset.
    struct Case {
        const char* dataHome; // nullptr: unset
        std::string relative;
        bool expected;
    } cases[] = {
        {data.c_str(), "data/Trash", false},
        {data.c_str(), "data/Trash/files/a", false},
        {data.c_str(), "data/Trash/info/a.trashinfo", false},
        {data.c_str(), "data/ときろ", false},
        {data.c_str(), "data/ときろ/index.json", false},
        {data.c_str(), "data", false}, // it holds them
        {data.c_str(), "data/other/x", true},
        {data.c_str(), "work/Trash", true},
        {dataSlash.c_str(), "data/Trash", false},
        {cached.c_str(), ".cache/d/Trash/files/a", false},
        {cached.c_str(), ".cache/d", false},
        {cached.c_str(), ".cache/other", true},
        {"data", "data/Trash", true}, // a relative value is ignored
        {nullptr, "data/Trash", true},
        {nullptr, ".local/share/Trash/files/a", false},
    };
    for (const auto& c : cases) {
        ScopedEnv env("XDG_DATA_HOME", c.dataHome);
        EXPECT_EQ(Guard::canTrash(home + "/" + c.relative, home), c.expected)
            << (c.dataHome ? c.dataHome : "(unset)") << " " << c.relative;
    }
}

// A bind mount shows a folder again under another name on the same device; realpath does not see
// through it. Only root can make one; this process's own mount namespace keeps it from the rest.
class BindMount {
public:
    // Both folders must exist already. A failure is kept as text and not raised, so the test can
    // skip itself with the reason.
    BindMount(const std::string& source, const std::string& target)
        : target_(target) {
        if (::mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) == 0)
            mounted_ = true;
        else
            error_ = std::strerror(errno);
    }
    // Unmounts only what this object mounted, as the target could otherwise be someone else's
    // mount. MNT_DETACH takes it out of the tree even while something still uses it.
    ~BindMount() {
        if (mounted_) ::umount2(target_.c_str(), MNT_DETACH);
    }
    // A copy would unmount the same target twice.
    BindMount(const BindMount&) = delete;
    BindMount& operator=(const BindMount&) = delete;
    bool mounted() const { return mounted_; }
    const std::string& error() const { return error_; }

private:
    // An own copy, because the caller passes a temporary string.
    std::string target_;
    bool mounted_ = false;
    std::string error_;
};

TEST(Guard, ResolvedSeesThroughBindMounts) {
    if (!test::isRoot()) GTEST_SKIP() << "bind mounts need root";
    ScopedEnv config("XDG_CONFIG_HOME", nullptr);
    test::TempDir dir;
    const std::string home = dir / "home";
    ScopedEnv data("XDG_DATA_HOME", (home + "/data").c_str());
    for (const char* d :
         {"", "/Documents", "/.ssh", "/Media", "/Media/Music", "/data", "/data/Trash", "/data/Trash/files",
          "/work", "/work/docs", "/work/keys", "/work/home", "/work/media", "/work/trash"})
        test::makeDir(home + d);
    test::makeDir(home + "/cfg");
    writeText(home + "/cfg/user-dirs.dirs", "XDG_MUSIC_DIR=\"$HOME/Media/Music\"\n");
    ScopedEnv userDirs("XDG_CONFIG_HOME", (home + "/cfg").c_str());
    test::writeFile(home + "/Documents/old.zip", 10);
    test::writeFile(home + "/.ssh/id", 10);
    test::writeFile(home + "/data/Trash/files/a", 10);
    test::writeFile(home + "/work/f.txt", 10);

    struct Mount {
        const char* source;
        const char* target;
    } mounts[] = {
        {"/Documents", "/work/docs"}, {"/.ssh", "/work/keys"},        {"", "/work/home"},
        {"/Media", "/work/media"},    {"/data/Trash", "/work/trash"},
    };
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        GTEST_SKIP() << "no private mount namespace here: " << std::strerror(errno);
    std::vector<std::unique_ptr<BindMount>> held;
    for (const auto& m : mounts) {
        held.push_back(std::make_unique<BindMount>(home + m.source, home + m.target));
        if (!held.back()->mounted()) GTEST_SKIP() << "cannot bind-mount here: " << held.back()->error();
    }
    struct Case {
        std::string relative;
        bool expected;
    } cases[] = {
        {"work/docs", false},           // really ~/Documents
        {"work/docs/old.zip", true},    // really ~/Documents/old.zip
        {"work/keys", false},           // really ~/.ssh
        {"work/keys/id", false},        //
        {"work/home/Documents", false}, // the home folder shown again
        {"work/home/data/Trash/files/a", false},
        {"work/home/work/f.txt", true},
        {"work/media/Music", false}, // a user folder from user-dirs.dirs
        {"work/media", false},       // it holds one
        {"work/trash/files/a", false},
        {"work/trash", false},
        {"work/f.txt", true},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(Guard::canTrash(home + "/" + c.relative, home)) << c.relative; // the text looks harmless
        EXPECT_EQ(Guard::canTrashResolved(home + "/" + c.relative, home), c.expected) << c.relative;
    }
    held.clear(); // unmounted before the folders go
}

// A bind mount at the bottom of a chain longer than PATH_MAX is seen through as one near the top.
TEST(Guard, ResolvedSeesThroughBindMountsBeyondPathMax) {
    if (!test::isRoot()) GTEST_SKIP() << "bind mounts need root";
    // First: a descriptor opened before would name a folder of the old namespace's mounts.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        GTEST_SKIP() << "no private mount namespace here: " << std::strerror(errno);
    ScopedEnv config("XDG_CONFIG_HOME", nullptr);
    ScopedEnv data("XDG_DATA_HOME", nullptr);
    test::TempDir tmp;
    const std::string home = realFolder(tmp.path()) + "/home";
    for (const char* d : {"", "/.ssh", "/work"})
        test::makeDir(home + d);
    test::writeFile(home + "/.ssh/id_rsa", 10);
    LongChain chain(home + "/work");
    for (const char* d : {"keys", "plain"})
        if (::mkdirat(chain.bottom(), d, 0755) != 0) fail("mkdirat");
    fileAt(chain.bottom(), "old.iso");
    // No path reaches the mount point from "/": it is named from the bottom folder, made the
    // working folder for the two calls.
    class InFolder {
    public:
        explicit InFolder(int folder)
            : back_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
            if (back_ < 0 || ::fchdir(folder) != 0) fail("fchdir");
        }
        ~InFolder() {
            if (::fchdir(back_) != 0) std::abort();
            ::close(back_);
        }
        InFolder(const InFolder&) = delete;
        InFolder& operator=(const InFolder&) = delete;

    private:
        int back_;
    };
    struct AtTheBottom {
        const LongChain& chain;
        bool mounted = false;
        ~AtTheBottom() { // unmounted before the folders go
            InFolder there(chain.bottom());
            if (mounted) ::umount2("keys", MNT_DETACH);
        }
    } mount{chain};
    {
        InFolder there(chain.bottom());
        mount.mounted = ::mount((home + "/.ssh").c_str(), "keys", nullptr, MS_BIND, nullptr) == 0;
    }
    if (!mount.mounted) GTEST_SKIP() << "cannot bind-mount here: " << std::strerror(errno);
    struct Case {
        const char* relative;
        bool expected;
    } cases[] = {
        {"keys", false},        // really ~/.ssh
        {"keys/id_rsa", false}, // really ~/.ssh/id_rsa
        {"plain", true},
        {"old.iso", true},
    };
    for (const auto& c : cases) {
        const std::string path = chain.path + "/" + c.relative;
        EXPECT_TRUE(Guard::canTrash(path, home)) << c.relative;
        EXPECT_EQ(Guard::canTrashResolved(path, home), c.expected) << c.relative;
    }
}
#endif
