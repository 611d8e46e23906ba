/*
 * Checks the built Debian package from outside, by running system tools and reading their output.
 * Two tests look at the file alone: one runs lintian on it, the other packs it again and compares
 * the contents. The third, which needs root, installs it on the real machine, runs the installed
 * program, purges it and looks for leftovers. That test takes a machine-wide lock first and
 * registers its clean-up before it installs, so a failed assertion still removes the package. The
 * helpers at the top turn command output into lines, names and owners for the tests to compare.
 */
#include "support/fixture.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

using namespace tokiro;
namespace fs = std::filesystem;

namespace {

// An empty path means there is no package to check, and REQUIRE_PACKAGE then skips the test. A
// path that is set but names no file fails it instead.
const std::string deb = TOKIRO_DEB;
const std::string quotedDeb = test::shellQuoted(deb);

// Blank lines are dropped, so empty output gives an empty vector rather than one empty string.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(line);
    return out;
}

// The newline dpkg-deb prints after the value is stripped, so the result can be compared directly
// with a plain string such as the version.
std::string field(const std::string& name) {
    auto value = test::run("dpkg-deb -f " + quotedDeb + " " + name);
    while (!value.empty() && value.back() == '\n')
        value.pop_back();
    return value;
}

// The package names the Depends field lists, versions and alternatives left out.
std::set<std::string> depends() {
    std::set<std::string> names;
    std::istringstream in(field("Depends"));
    for (std::string item; std::getline(in, item, ',');) {
        const auto start = item.find_first_not_of(' ');
        if (start == std::string::npos) continue;
        // For the item " libfoo (>= 1.2)", start is 1 and the next space is at 7, so 6 characters
        // are kept: "libfoo". The colon cuts an architecture suffix. With no delimiter the count
        // runs past the end and substr takes the rest.
        names.insert(item.substr(start, item.find_first_of(" (|:", start) - start));
    }
    return names;
}

// Mode, owner and path of each entry; the dates of a rebuild differ by design.
std::vector<std::string> fileList(const std::string& package) {
    std::vector<std::string> out;
    for (const auto& line : lines(test::run("dpkg-deb -c " + test::shellQuoted(package)))) {
        std::istringstream in(line);
        std::string mode, owner, size, date, time, path;
        in >> mode >> owner >> size >> date >> time >> path;
        // Reading the path up to the next space also leaves out the " -> target" part of a
        // symbolic link's line.
        out.push_back(mode + " " + owner + " " + path);
    }
    return out;
}

// Gives dpkg's short status, such as "ii " for an installed package, or nothing when dpkg has no
// record of the name. Callers compare prefixes because the text may carry a trailing space.
std::string packageStatus(const std::string& name) {
    return test::run("dpkg-query -W -f='${db:Status-Abbrev}' " + name + " 2>/dev/null");
}

// dpkg finds a file only under the path it recorded, which can differ from the path the loader
// used where /lib links to /usr/lib. Both the given and the resolved path are therefore tried.
// Cutting at the first colon turns "libfoo:amd64: /usr/lib/x" into "libfoo"; an unowned file gives
// an empty string.
std::string owner(const std::string& path) {
    for (const std::string& candidate : {path, fs::weakly_canonical(path).string()}) {
        const auto out = test::run("dpkg -S " + test::shellQuoted(candidate) + " 2>/dev/null");
        if (const auto colon = out.find(':'); colon != std::string::npos) return out.substr(0, colon);
    }
    return "";
}

// Makes sure the package was built; the fixture that builds it runs first.
#define REQUIRE_PACKAGE()                                                                                    \
    if (deb.empty()) GTEST_SKIP() << "dpkg is missing, so there is no Debian package to check";              \
    ASSERT_TRUE(fs::is_regular_file(deb)) << deb << " was not built"

} // namespace

TEST(Package, PassesLintianWithoutErrors) {
    REQUIRE_PACKAGE();
    int status = -1;
    const auto out = test::run("lintian --fail-on error " + quotedDeb + " 2>&1", &status);
    // The shell returns 127 for a command it cannot find, which separates a missing tool from a
    // package that lintian rejects.
    ASSERT_NE(status, 127) << "lintian is missing: run scripts/deps";
    EXPECT_EQ(status, 0) << out;
    for (const auto& line : lines(out))
        EXPECT_NE(line.rfind("E: ", 0), 0u) << line;
}

TEST(Package, BuiltTwiceHoldsTheSameFiles) {
    REQUIRE_PACKAGE();
    EXPECT_EQ(field("Version"), TOKIRO_VERSION);
    // The second build goes to its own directory so that it does not overwrite the package it is
    // compared with.
    test::TempDir again;
    int status = -1;
    const auto config = fs::path(deb).parent_path() / "CPackConfig.cmake";
    const auto out = test::run("cpack --config " + test::shellQuoted(config) + " -B " +
                                   test::shellQuoted(again.path()) + " 2>&1",
                               &status);
    ASSERT_EQ(status, 0) << out;
    const auto second = again / fs::path(deb).filename().string();
    ASSERT_TRUE(fs::is_regular_file(second)) << out;
    EXPECT_EQ(fileList(second), fileList(deb));
    // Two empty lists would compare equal, so the comparison above proves something only if the
    // list has entries.
    EXPECT_FALSE(fileList(deb).empty());
}

namespace {

// Installs are machine-wide: one test run at a time may hold the package database, whichever
// worktree or build it comes from.
class MachineLock {
public:
    // O_CLOEXEC keeps the commands started by the test from inheriting the descriptor. An
    // inherited copy in a lingering child would hold the lock after this object is gone.
    MachineLock()
        : fd_(::open("/tmp/tokiro-install-test.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666)) {
        if (fd_ >= 0) ::flock(fd_, LOCK_EX);
    }
    ~MachineLock() {
        // Closing the descriptor releases the lock, so no explicit unlock is needed.
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same descriptor a second time.
    MachineLock(const MachineLock&) = delete;
    MachineLock& operator=(const MachineLock&) = delete;

private:
    int fd_;
};

// Waits up to 240 seconds for another process to release dpkg's lock. The trailing space lets
// callers append the apt-get command directly.
const std::string apt = "DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=240 -y -q ";

// Removes the package this test installed, whatever failed in between.
struct Installed {
    bool active = false;
    ~Installed() {
        if (active) test::run(apt + "purge tokiro 2>&1");
    }
};

} // namespace

TEST(Install, IntoThisMachineAndOutAgainLeavingNothingButTheRecords) {
    REQUIRE_PACKAGE();
    if (::geteuid() != 0) GTEST_SKIP() << "installing into this machine needs root";
    MachineLock lock;
    // Checked under the lock, so a package that another run has installed for the moment is not
    // mistaken for the user's own. No record or a status starting with "un" counts as absent; any
    // other, even leftover configuration, skips the test.
    if (const auto before = packageStatus("tokiro"); !before.empty() && before.rfind("un", 0) != 0)
        GTEST_SKIP() << "a tokiro package is already on this machine (" << before
                     << "); this test removes only a package it installed itself";

    // apt would fetch missing dependencies itself, and purging tokiro alone would leave them on
    // the machine. They must therefore be present beforehand.
    std::vector<std::string> missing;
    for (const auto& name : depends())
        if (packageStatus(name).rfind("ii", 0) != 0) missing.push_back(name);
    ASSERT_TRUE(missing.empty()) << "not installed: " << missing.front() << " …: run scripts/deps";

    test::TempDir dir;
    const std::string home = dir / "home";
    const std::string records = home + "/.local/share/ときろ";
    fs::create_directories(records);
    test::writeFile(records + "/index.json", 100);
    // Kept for the last check, which shows that the purge left the user's records unchanged.
    const auto recordBytes = test::contents(records + "/index.json");
    test::makeDir(dir / "data");
    test::writeFile(dir / "data/big", 2'000'000);
    // Without the display variables the program has to run headless, and the redirected HOME, data
    // and temporary folders keep it away from the real user's files.
    const std::string env =
        "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME=" + test::shellQuoted(home) +
        " XDG_DATA_HOME=" + test::shellQuoted(home + "/.local/share") +
        " TMPDIR=" + test::shellQuoted(dir.path()) + " ";

    // Declared after the lock and so destroyed before it: the purge on an early exit still runs
    // while the lock is held.
    Installed installed;
    int status = -1;
    auto out = test::run(apt + "--no-install-recommends install " + quotedDeb + " 2>&1", &status);
    // Set before the assertions, so that a command that reports failure but leaves the package
    // installed is still cleaned up.
    installed.active = packageStatus("tokiro").rfind("ii", 0) == 0;
    ASSERT_EQ(status, 0) << out;
    ASSERT_TRUE(installed.active) << out;

    // Taken while the package is installed, because dpkg no longer lists the files after the
    // purge; the leftover check at the end walks this list.
    const auto files = lines(test::run("dpkg -L tokiro"));
    auto listed = [&](const std::string& path) {
        return std::find(files.begin(), files.end(), path) != files.end();
    };
    for (const char* path :
         {"/usr/bin/tokiro", "/usr/lib/tokiro/libtokiro_gui.so", "/usr/share/applications/tokiro.desktop",
          "/usr/share/man/man1/tokiro.1.gz", "/usr/share/man/ja/man1/tokiro.1.gz",
          "/usr/share/icons/hicolor/512x512/apps/tokiro.png", "/usr/share/doc/tokiro/copyright",
          "/usr/share/doc/tokiro/changelog.gz"})
        EXPECT_TRUE(listed(path)) << path;
    std::string metainfo;
    for (const auto& f : files)
        if (f.rfind("/usr/share/metainfo/", 0) == 0 && f.ends_with(".metainfo.xml")) metainfo = f;
    ASSERT_FALSE(metainfo.empty());

    out = test::run(env + "/usr/bin/tokiro --self-test 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("33/33 OK"), std::string::npos) << out;
    out = test::run(env + "/usr/bin/tokiro --scan " + test::shellQuoted(dir / "data") + " 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out.rfind("合計 ", 0), 0u) << out;

    // The window module draws the snapshot; every Qt plugin and QML module it opens by name must
    // come from a package the .deb depends on, since dpkg-shlibdeps cannot see those.
    const std::string png = dir / "shot.png";
    // With these variables the dynamic loader writes its file log to "ld." plus the process id in
    // the temporary directory, one log per process.
    out = test::run(env + "LD_DEBUG=files LD_DEBUG_OUTPUT=" + test::shellQuoted(dir / "ld") +
                        " /usr/bin/tokiro --snapshot " + test::shellQuoted(dir / "data") + " " +
                        test::shellQuoted(png) + " 2>&1",
                    &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_GT(fs::exists(png) ? fs::file_size(png) : 0, 0u);
    const auto needed = depends();
    std::set<std::string> opened;
    // A matching log line holds "file=/x/liba.so [0]; dynamically loaded by ...". The 5 skips
    // "file=" and the path ends before " [", giving "/x/liba.so". Libraries linked in the ordinary
    // way are logged as "needed by" and are passed over. The set merges repeats across processes.
    for (const auto& name : test::namesIn(dir.path()))
        if (name.rfind("ld.", 0) == 0)
            for (const auto& line : lines(test::contents(dir / name)))
                if (const auto at = line.find("file=");
                    at != std::string::npos && line.find("dynamically loaded by") != std::string::npos)
                    opened.insert(line.substr(at + 5, line.find(" [", at) - at - 5));
    int loadedByName = 0;
    for (const auto& path : opened) {
        // The loader also names the variants it only tried (libqxcb.so.avx2 …).
        if ((path.find("/qt6/plugins/") == std::string::npos &&
             path.find("/qt6/qml/") == std::string::npos) ||
            !fs::exists(path))
            continue;
        ++loadedByName;
        const auto package = owner(path);
        EXPECT_TRUE(needed.count(package))
            << path << " comes from " << package << ", which tokiro does not depend on";
    }
    EXPECT_GT(loadedByName, 0) << "the snapshot opened no Qt plugin: LD_DEBUG gave nothing to check";

    out = test::run("desktop-file-validate /usr/share/applications/tokiro.desktop 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    out = test::run("appstreamcli validate --no-net " + test::shellQuoted(metainfo) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    // The pages are found where man looks, in English by default and in Japanese for ja.
    EXPECT_EQ(test::run("man -w tokiro"), "/usr/share/man/man1/tokiro.1.gz\n");
    EXPECT_EQ(test::run("man -w -L ja tokiro"), "/usr/share/man/ja/man1/tokiro.1.gz\n");
    for (const char* page : {"/usr/share/man/man1/tokiro.1.gz", "/usr/share/man/ja/man1/tokiro.1.gz"}) {
        // The order of the redirections matters: stderr goes to the captured output first, then
        // the page itself is discarded, so only warnings remain.
        out = test::run(std::string("LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l ") + page +
                            " 2>&1 >/dev/null",
                        &status);
        EXPECT_EQ(status, 0) << page;
        EXPECT_EQ(out, "") << page;
    }

    out = test::run(apt + "purge tokiro 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    // Once the package is gone this turns off the purge in the destructor; if it is still
    // installed, the destructor tries again.
    installed.active = packageStatus("tokiro").rfind("ii", 0) == 0;
    EXPECT_FALSE(installed.active);
    test::run("dpkg -L tokiro 2>/dev/null", &status);
    EXPECT_NE(status, 0) << "dpkg still knows the package";
    for (const auto& path : files) {
        // Directories such as /usr/bin are listed too but shared with other packages, so they
        // stay. The status is read without following links, so a dangling link counts as left
        // behind.
        if (fs::symlink_status(path).type() == fs::file_type::directory) continue;
        EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << path << " is left";
    }
    EXPECT_FALSE(fs::exists("/usr/lib/tokiro"));
    EXPECT_FALSE(fs::exists("/usr/share/doc/tokiro"));
    EXPECT_EQ(test::contents(records + "/index.json"), recordBytes);
}
