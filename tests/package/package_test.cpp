/*
 * Checks the two built Debian packages from the outside, by running the packaging tools and
 * parsing what they print. The helpers turn that output into fields, dependency names and file
 * entries, which the Package tests compare with fixed expectations, with apt's simulated installs
 * and with a second build. The Install test changes the machine itself: it takes a machine-wide
 * lock, refuses to start if either package is present, installs the command line before the
 * window, and purges both. Each test first goes through REQUIRE_PACKAGES, since the paths come
 * from the build and may be empty or name a file that was not made.
 */
#include "support/fixture.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace tokiro;
namespace fs = std::filesystem;

namespace {

// The two packages of one build: the command line alone, and the window, which needs it.
struct Deb {
    std::string name;
    // The .deb file. An empty path for the window's package is what REQUIRE_PACKAGES reads as a
    // machine without dpkg.
    std::string path;
};
const Deb cli{"tokiro-cli", TOKIRO_CLI_DEB};
const Deb window{"tokiro", TOKIRO_DEB};
// Copies of the two above, so it has to be defined after them.
const Deb debs[] = {cli, window};

// Blank lines are dropped, so empty output gives an empty list rather than one empty string.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(line);
    return out;
}

// Takes newlines and spaces off the end but only spaces off the front. Text with nothing else in
// it becomes empty.
std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
        s.pop_back();
    const auto start = s.find_first_not_of(' ');
    return start == std::string::npos ? "" : s.substr(start);
}

// With a single field named, dpkg-deb prints the bare value without its label; a field the package
// lacks comes back empty.
std::string field(const std::string& package, const std::string& name) {
    return trimmed(test::run("dpkg-deb -f " + test::shellQuoted(package) + " " + name));
}

// The items of the Depends field, each a list of alternatives, each a bare package name.
std::vector<std::vector<std::string>> dependsItems(const std::string& package) {
    std::vector<std::vector<std::string>> items;
    std::istringstream in(field(package, "Depends"));
    // Commas part the items and bars the alternatives: "a (= 1.0), b | c:any" gives {{a}, {b, c}}.
    for (std::string item; std::getline(in, item, ',');) {
        std::vector<std::string> alternatives;
        std::istringstream choices(item);
        for (std::string choice; std::getline(choices, choice, '|');) {
            choice = trimmed(choice);
            // Cutting at the first space, parenthesis or colon drops the version bound and the
            // architecture qualifier. A test that cares about the version has to read the raw
            // field instead.
            if (!choice.empty()) alternatives.push_back(choice.substr(0, choice.find_first_of(" (:")));
        }
        // Keeps every inner list non-empty, which `depends` relies on when it takes the front of
        // each.
        if (!alternatives.empty()) items.push_back(alternatives);
    }
    return items;
}

// The first alternative of each Depends item: what apt installs where none is present.
std::set<std::string> depends(const std::string& package) {
    // A set, so a package named twice, as with a lower and an upper version bound, counts once.
    std::set<std::string> names;
    for (const auto& item : dependsItems(package))
        names.insert(item.front());
    return names;
}

// One line of a package's listing, kept as text. The first character of `mode` tells the kind of
// entry, 'd' for a folder, and `time` is compared as a string with the output of `date`.
struct Entry {
    std::string mode, owner, time, path;
};

// Each entry's mode, owner, time (UTC, to the minute) and path.
std::vector<Entry> entries(const std::string& package) {
    std::vector<Entry> out;
    // The listing shows times in the local zone, so the zone is fixed to match the `date -u` the
    // rebuild test compares with.
    for (const auto& line : lines(test::run("TZ=UTC0 dpkg-deb -c " + test::shellQuoted(package)))) {
        std::istringstream in(line);
        // Reading by whitespace ends the path at the first space, which leaves off the " ->
        // target" that the listing adds to a symbolic link.
        std::string mode, owner, size, date, time, path;
        in >> mode >> owner >> size >> date >> time >> path;
        // The listing writes "./usr/bin/tokiro"; dropping one character leaves the absolute
        // "/usr/bin/tokiro" that the tests compare with.
        out.push_back({mode, owner, date + " " + time, path.substr(path.rfind("./", 0) == 0 ? 1 : 0)});
    }
    return out;
}

// Leaves out folders, which both packages may hold: /usr/share in each is no conflict, while the
// same file in each is one.
std::vector<std::string> filesIn(const std::string& package) {
    std::vector<std::string> out;
    for (const auto& entry : entries(package))
        if (entry.mode.front() != 'd') out.push_back(entry.path);
    return out;
}

// A plain prefix test, so `folder` needs its trailing slash: without it "/usr/lib/tokiro" would
// also match "/usr/lib/tokiro-other".
bool under(const std::string& path, const std::string& folder) {
    return path.rfind(folder, 0) == 0;
}

// Packages that belong to a desktop, never to a server: toolkits, X, Wayland, GL, fonts.
bool graphical(const std::string& name) {
    for (const char* prefix :
         {"libqt6",     "qml6-",         "qt6-",        "libx11",     "libxcb",    "libxkb",     "libgl",
          "libegl",     "libgbm",        "libdrm",      "libwayland", "libvulkan", "mesa",       "fonts-",
          "fontconfig", "libfontconfig", "libfreetype", "x11-",       "xkb-data",  "libharfbuzz"})
        if (name.rfind(prefix, 0) == 0) return true;
    // Looks for this word anywhere, as a package name can carry it after a prefix that is not in
    // the list.
    return name.find("mesa") != std::string::npos;
}

// What apt would install for `packages` on a system with nothing installed yet: the whole
// closure of their dependencies, from this machine's package lists. Empty with `why` set when
// the lists cannot answer.
std::set<std::string> pulledInOnAnEmptySystem(const std::vector<std::string>& packages, std::string& why) {
    test::TempDir dir;
    test::run(": > " + test::shellQuoted(dir / "status"));
    // The empty status file makes apt believe nothing is installed, and -s makes it print the
    // steps without taking them, so this needs no root and leaves the machine alone.
    std::string command =
        "apt-get -s -q --no-install-recommends -o Dir::State::status=" + test::shellQuoted(dir / "status") +
        " install";
    for (const auto& p : packages)
        command += " " + test::shellQuoted(p);
    int status = -1;
    const auto out = test::run(command + " 2>&1", &status);
    std::set<std::string> names;
    // `why` is written only here. Callers assert that the package they asked for is in the result
    // before they use it, and print `why` if it is not.
    if (status != 0) {
        why = out;
        return names;
    }
    // Each package to install has a line such as "Inst libc6 (2.39 …)". The name starts at 5 and
    // the next space is at 10, so 10 - 5 = 5 characters give "libc6".
    for (const auto& line : lines(out))
        if (line.rfind("Inst ", 0) == 0) names.insert(line.substr(5, line.find(' ', 5) - 5));
    return names;
}

// Without downloaded package lists apt cannot resolve dependencies, so the tests ask here first
// and leave out that part of their checks.
bool aptHasLists() {
    return !test::run("ls /var/lib/apt/lists 2>/dev/null | grep _Packages").empty();
}

// Width and height from a PNG's header; zeros when it is not one.
std::pair<std::uint32_t, std::uint32_t> pngSize(const std::string& path) {
    const auto bytes = test::contents(path);
    // The two sizes end at byte 24, after the 8-byte signature, the first chunk's length and its
    // type at 12. The length check comes first so that `word` never reads past the end.
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 ||
        bytes.compare(12, 4, "IHDR") != 0)
        return {0, 0};
    auto word = [&](std::size_t at) {
        std::uint32_t v = 0;
        // The most significant byte comes first: 00 00 01 00 gives 0, 0, 1, then 256. The cast to
        // unsigned char keeps a byte of 0x80 or more from being sign-extended into the higher
        // bits.
        for (std::size_t i = 0; i < 4; ++i)
            v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    return {word(16), word(20)};
}

// Two state letters and an error column, such as "ii " for an installed package. Callers compare
// only the start; the result is empty when dpkg has no record of the name.
std::string packageStatus(const std::string& name) {
    return test::run("dpkg-query -W -f='${db:Status-Abbrev}' " + name + " 2>/dev/null");
}

std::string owner(const std::string& path) {
    // dpkg knows a file by the path its package shipped, which can differ from the one the loader
    // used when a folder on the way is a symbolic link. The path is tried as given, then resolved.
    for (const std::string& candidate : {path, fs::weakly_canonical(path).string()}) {
        const auto out = test::run("dpkg -S " + test::shellQuoted(candidate) + " 2>/dev/null");
        // A line such as "libqt6gui6:amd64: /usr/lib/…" is cut at its first colon, which drops the
        // architecture and leaves the bare name that `depends` also gives.
        if (const auto colon = out.find(':'); colon != std::string::npos) return out.substr(0, colon);
    }
    return "";
}

// Makes sure both packages were built; the fixture that builds them runs first.
#define REQUIRE_PACKAGES()                                                                                   \
    if (window.path.empty()) GTEST_SKIP() << "dpkg is missing, so there is no Debian package to check";      \
    for (const auto& d : debs)                                                                               \
    ASSERT_TRUE(fs::is_regular_file(d.path)) << d.path << " was not built"

} // namespace

TEST(Package, PassesLintianWithoutErrorsOrWarnings) {
    REQUIRE_PACKAGES();
    for (const auto& d : debs) {
        int status = -1;
        const auto out =
            test::run("lintian --fail-on error,warning " + test::shellQuoted(d.path) + " 2>&1", &status);
        // 127 is the shell's status for a command it cannot find; without this check a missing
        // tool would read as a faulty package.
        ASSERT_NE(status, 127) << "lintian is missing: run scripts/deps test";
        EXPECT_EQ(status, 0) << d.name << ":\n" << out;
        // Reports each finding as a failure of its own, and catches one even if the exit status
        // were 0.
        for (const auto& line : lines(out))
            EXPECT_TRUE(line.rfind("E: ", 0) != 0 && line.rfind("W: ", 0) != 0) << d.name << ": " << line;
    }
}

TEST(Package, TheCommandLineHoldsAndPullsInNothingGraphical) {
    REQUIRE_PACKAGES();
    EXPECT_EQ(field(cli.path, "Package"), "tokiro-cli");
    const auto files = filesIn(cli.path);
    for (const char* path :
         {"/usr/bin/tokiro", "/usr/share/man/man1/tokiro.1.gz", "/usr/share/man/ja/man1/tokiro.1.gz",
          "/usr/share/doc/tokiro-cli/copyright", "/usr/share/doc/tokiro-cli/changelog.gz"})
        EXPECT_NE(std::find(files.begin(), files.end(), path), files.end()) << path;
    for (const auto& path : files)
        for (const char* windowFolder : {"/usr/lib/tokiro/", "/usr/share/applications/", "/usr/share/icons/",
                                         "/usr/share/metainfo/", "/usr/share/lintian/"})
            EXPECT_FALSE(under(path, windowFolder)) << path << " belongs to the window's package";
    // Looks at every alternative, not just the first, because apt accepts any of them to satisfy
    // the item.
    for (const auto& item : dependsItems(cli.path))
        for (const auto& name : item)
            EXPECT_FALSE(graphical(name)) << "tokiro-cli depends on " << name;

    // A server gets the command line alone: on a system with nothing installed, apt brings no
    // toolkit, display library or font with it.
    if (!aptHasLists()) GTEST_SKIP() << "apt has no package lists (apt-get update) to resolve the closure";
    std::string why;
    const auto pulled = pulledInOnAnEmptySystem({cli.path}, why);
    // An empty result would let the loop below pass without checking anything, so the package
    // itself must be in it.
    ASSERT_TRUE(pulled.count("tokiro-cli")) << why;
    for (const auto& name : pulled)
        EXPECT_FALSE(graphical(name)) << "installing tokiro-cli brings " << name;
    // The window does need them, so the check above is not blind.
    const auto windowPulled = pulledInOnAnEmptySystem({cli.path, window.path}, why);
    // Both files were handed to apt because the window's package asks for the command line's at
    // exactly this version, which the machine's package lists need not offer.
    ASSERT_TRUE(windowPulled.count("tokiro")) << why;
    EXPECT_TRUE(windowPulled.count("libqt6gui6"));
    EXPECT_TRUE(std::any_of(windowPulled.begin(), windowPulled.end(),
                            [](const std::string& n) { return n.rfind("fonts-", 0) == 0; }));
}

TEST(Package, TheWindowNeedsTheCommandLineOfItsVersionAndSharesNoFile) {
    REQUIRE_PACKAGES();
    EXPECT_EQ(field(window.path, "Package"), "tokiro");
    EXPECT_EQ(field(cli.path, "Version"), TOKIRO_VERSION);
    EXPECT_EQ(field(window.path, "Version"), TOKIRO_VERSION);
    // Read raw, since `dependsItems` would drop the "(= version)" this check is about.
    const auto depends = field(window.path, "Depends");
    EXPECT_NE(depends.find(std::string("tokiro-cli (= ") + TOKIRO_VERSION + ")"), std::string::npos)
        << depends;

    // dpkg refuses a second package that holds a file of the first.
    const auto cliFiles = filesIn(cli.path);
    const auto windowFiles = filesIn(window.path);
    for (const auto& path : windowFiles)
        EXPECT_EQ(std::find(cliFiles.begin(), cliFiles.end(), path), cliFiles.end()) << path << " is in both";
    for (const char* path : {"/usr/lib/tokiro/libtokiro_gui.so", "/usr/share/applications/tokiro.desktop",
                             "/usr/share/doc/tokiro/copyright", "/usr/share/doc/tokiro/changelog.gz"})
        EXPECT_NE(std::find(windowFiles.begin(), windowFiles.end(), path), windowFiles.end()) << path;
    // The one command, /usr/bin/tokiro, belongs to the command line's package, so the window's
    // must bring no program of its own.
    EXPECT_EQ(std::count_if(windowFiles.begin(), windowFiles.end(),
                            [](const std::string& p) { return under(p, "/usr/bin/"); }),
              0);

    // Every name a Depends item offers is one apt knows, alternatives included.
    if (!aptHasLists()) return;
    // The command line's own package is left out: it comes from this build, not from apt's lists.
    std::set<std::string> offered;
    for (const auto& d : debs)
        for (const auto& item : dependsItems(d.path))
            for (const auto& name : item)
                if (name != cli.name) offered.insert(name);
    // One call asks for all names. apt prints a "Package: " line for each it has a record of, so
    // an unknown name shows up by its absence below, not through the exit status.
    std::string command = "apt-cache show --no-all-versions";
    for (const auto& name : offered)
        command += " " + test::shellQuoted(name);
    std::set<std::string> known;
    for (const auto& line : lines(test::run(command + " 2>/dev/null")))
        if (line.rfind("Package: ", 0) == 0) known.insert(line.substr(9));
    for (const auto& name : offered)
        EXPECT_TRUE(known.count(name)) << name << " is offered by a Depends field, and apt does not know it";
}

// The set-up installs the QML modules the window's package needs, no more and no fewer.
TEST(Package, TheSetUpInstallsTheQmlModulesTheWindowDependsOn) {
    REQUIRE_PACKAGES();
    std::set<std::string> fromDeps, fromPackage;
    int status = -1;
    const auto out = test::run("bash " + test::shellQuoted(std::string(TOKIRO_SOURCE_DIR) + "/scripts/deps") +
                                   " --list run",
                               &status);
    ASSERT_EQ(status, 0) << out;
    for (const auto& name : lines(out))
        if (name.rfind("qml6-module-", 0) == 0) fromDeps.insert(name);
    for (const auto& name : depends(window.path))
        if (name.rfind("qml6-module-", 0) == 0) fromPackage.insert(name);
    // Two empty sets would be equal, so the comparison counts only once the package is known to
    // name some modules.
    EXPECT_FALSE(fromPackage.empty());
    EXPECT_EQ(fromDeps, fromPackage);
}

TEST(Package, EveryThemeIconIsAPictureOfItsSize) {
    REQUIRE_PACKAGES();
    test::TempDir root;
    int status = -1;
    // Unpacks the files into a temporary folder without installing anything, so no root is needed
    // and dpkg's database stays as it is.
    const auto out = test::run("dpkg-deb -x " + test::shellQuoted(window.path) + " " +
                                   test::shellQuoted(root.path()) + " 2>&1",
                               &status);
    ASSERT_EQ(status, 0) << out;
    const std::string theme = root / "usr/share/icons/hicolor";
    std::set<std::string> sizes = test::namesIn(theme);
    for (const char* wanted : {"16x16", "32x32", "48x48", "64x64", "128x128", "256x256", "512x512"})
        EXPECT_TRUE(sizes.count(wanted)) << wanted << " is missing";
    // The vector form, drawn from the same shapes, beside the bitmaps.
    ASSERT_TRUE(sizes.erase("scalable"));
    // Comparing whole sets also fails on a stray extra file, not only on a missing icon.
    EXPECT_EQ(test::namesIn(theme + "/scalable/apps"), std::set<std::string>{"tokiro.svg"});
    EXPECT_TRUE(test::contents(theme + "/scalable/apps/tokiro.svg").starts_with("<?xml"));
    for (const auto& size : sizes) {
        // For "48x48" the x is at 2, so `side` is 48 and both halves read "48". The folder's name
        // is then held against the size in the picture's own header. "scalable" had to be erased
        // before this loop, as it has no number to parse.
        const auto x = size.find('x');
        ASSERT_NE(x, std::string::npos) << size;
        const auto side = static_cast<std::uint32_t>(std::stoul(size.substr(0, x)));
        EXPECT_EQ(size.substr(x + 1), size.substr(0, x)) << size;
        EXPECT_EQ(test::namesIn(theme + "/" + size + "/apps"), std::set<std::string>{"tokiro.png"}) << size;
        EXPECT_EQ(pngSize(theme + "/" + size + "/apps/tokiro.png"), std::make_pair(side, side)) << size;
    }
}

TEST(Package, BuiltTwiceHoldsTheSameFiles) {
    REQUIRE_PACKAGES();
    int status = -1;
    // Every entry carries the date of the newest changelog entry (or the builder's SOURCE_DATE_EPOCH).
    std::string epoch;
    // The packaging takes this variable over the changelog when it is set, so the expected date
    // has to follow the same order.
    if (const char* set = std::getenv("SOURCE_DATE_EPOCH"))
        epoch = set;
    else
        epoch = trimmed(test::run("dpkg-parsechangelog -l " +
                                  test::shellQuoted(std::string(TOKIRO_SOURCE_DIR) + "/packaging/changelog") +
                                  " -S Timestamp"));
    ASSERT_FALSE(epoch.empty());
    // Written in the same form as Entry::time, down to the minute: an epoch of 0 gives "1970-01-01
    // 00:00".
    const auto date =
        trimmed(test::run("date -u -d @" + test::shellQuoted(epoch) + " '+%Y-%m-%d %H:%M'", &status));
    ASSERT_EQ(status, 0) << epoch;

    test::TempDir again;
    const auto config = fs::path(window.path).parent_path() / "CPackConfig.cmake";
    // Packs again from the same build folder's configuration, with -B sending the result to a
    // temporary folder so that the first packages stay in place for comparison.
    const auto out = test::run("cpack --config " + test::shellQuoted(config) + " -B " +
                                   test::shellQuoted(again.path()) + " 2>&1",
                               &status);
    ASSERT_EQ(status, 0) << out;
    for (const auto& d : debs) {
        const auto second = again / fs::path(d.path).filename().string();
        ASSERT_TRUE(fs::is_regular_file(second)) << out;
        const auto list = entries(d.path);
        // With no entries the loop over their times would pass without having looked at one.
        EXPECT_FALSE(list.empty()) << d.name;
        for (const auto& entry : list)
            EXPECT_EQ(entry.time, date) << d.name << ": " << entry.path;
        // The archive members' own times and every byte of the compressed parts too.
        EXPECT_TRUE(test::contents(second) == test::contents(d.path))
            << d.name << ": the rebuilt package differs";
    }
}

namespace {

// Installs are machine-wide: one test run at a time may hold the package database, whichever
// worktree or build it comes from.
class MachineLock {
public:
    // flock blocks until the other holder is done, so a second run waits here instead of failing.
    // The kernel drops the lock when the descriptor closes, even if the process dies, and
    // O_CLOEXEC keeps the commands the test starts from inheriting it.
    MachineLock()
        : fd_(::open("/tmp/tokiro-install-test.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666)) {
        if (fd_ >= 0) ::flock(fd_, LOCK_EX);
    }
    ~MachineLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same descriptor a second time and could end the lock while the other
    // object still counts on it.
    MachineLock(const MachineLock&) = delete;
    MachineLock& operator=(const MachineLock&) = delete;

private:
    int fd_;
};

// Ends in a space so callers can append their arguments. It asks no questions, and waits up to 240
// seconds for another process to release dpkg's own lock.
const std::string apt = "DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=240 -y -q ";

// The first i is the wanted state and the second the present one, so "rc", removed with its
// configuration left behind, does not count as installed.
bool installedNow(const std::string& name) {
    return packageStatus(name).rfind("ii", 0) == 0;
}

// Removes the packages this test installed, whatever failed in between.
struct Installed {
    // Stays false until the test has put a package in, so leaving early, by a skip or a failed
    // assertion, purges nothing.
    bool active = false;
    ~Installed() {
        if (active) test::run(apt + "purge tokiro tokiro-cli 2>&1");
    }
};

} // namespace

TEST(Install, IntoThisMachineAndOutAgainLeavingNothingButTheRecords) {
    REQUIRE_PACKAGES();
    if (::geteuid() != 0) GTEST_SKIP() << "installing into this machine needs root";
    // Taken before the package states are read, or another run's half-finished install would look
    // like the user's own. It is also declared before `installed`, so it is destroyed after it and
    // the purge still runs under the lock.
    MachineLock lock;
    for (const auto& d : debs)
        if (const auto before = packageStatus(d.name); !before.empty() && before.rfind("un", 0) != 0)
            GTEST_SKIP() << "a " << d.name << " package is already on this machine (" << before
                         << "); this test removes only a package it installed itself";

    // Dependencies must be there already. Otherwise apt would bring them in, and the purge, which
    // names only the two packages, would leave them on the machine.
    std::vector<std::string> missing;
    for (const auto& d : debs)
        for (const auto& name : depends(d.path))
            if (name != cli.name && !installedNow(name)) missing.push_back(name);
    ASSERT_TRUE(missing.empty()) << "not installed: " << missing.front() << " …: run scripts/deps test";

    test::TempDir dir;
    const std::string home = dir / "home";
    const std::string records = home + "/.local/share/ときろ";
    fs::create_directories(records);
    test::writeFile(records + "/index.json", 100);
    // Kept to show at the end that purging the packages left the user's records as they were.
    const auto recordBytes = test::contents(records + "/index.json");
    test::makeDir(dir / "data");
    test::writeFile(dir / "data/big", 2'000'000);
    // Removes the display settings so that the program runs as it would on a server, and points
    // its home, data and temporary folders into the test's own folder.
    const std::string env =
        "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME=" + test::shellQuoted(home) +
        " XDG_DATA_HOME=" + test::shellQuoted(home + "/.local/share") +
        " TMPDIR=" + test::shellQuoted(dir.path()) + " ";

    // The command line alone first, as on a server.
    Installed installed;
    int status = -1;
    auto out =
        test::run(apt + "--no-install-recommends install " + test::shellQuoted(cli.path) + " 2>&1", &status);
    // Asked of dpkg before the status is asserted: if apt fails after unpacking and setting up the
    // package, the destructor still knows to purge it.
    installed.active = installedNow(cli.name);
    ASSERT_EQ(status, 0) << out;
    ASSERT_TRUE(installed.active) << out;
    EXPECT_FALSE(installedNow(window.name));
    EXPECT_FALSE(fs::exists("/usr/lib/tokiro/libtokiro_gui.so"));

    out = test::run(env + "/usr/bin/tokiro --version 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out, std::string("ときろ ") + TOKIRO_VERSION + "\n");
    out = test::run(env + "/usr/bin/tokiro --self-test 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    // The number of checks is part of the expected text, so adding or removing one in the
    // self-test means changing it here.
    EXPECT_NE(out.find("33/33 OK"), std::string::npos) << out;
    out = test::run(env + "/usr/bin/tokiro --scan " + test::shellQuoted(dir / "data") + " 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out.rfind("合計 ", 0), 0u) << out;
    // Without the window's package a drawing mode says what it lacks instead of crashing.
    out = test::run(env + "/usr/bin/tokiro --snapshot " + test::shellQuoted(dir / "data") + " " +
                        test::shellQuoted(dir / "none.png") + " 2>&1",
                    &status);
    // A failure alone is not enough: the message must name the library that is absent, and no
    // picture may be left behind.
    EXPECT_NE(status, 0) << out;
    EXPECT_NE(out.find("lib/tokiro/libtokiro_gui.so"), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(dir / "none.png"));

    out = test::run(apt + "--no-install-recommends install " + test::shellQuoted(window.path) + " 2>&1",
                    &status);
    ASSERT_EQ(status, 0) << out;
    ASSERT_TRUE(installedNow(window.name)) << out;

    // Collected while both packages are installed, because dpkg forgets the list with the purge
    // and the last part of the test goes through it to look for leftovers.
    std::vector<std::string> files;
    for (const auto& d : debs)
        for (const auto& f : lines(test::run("dpkg -L " + d.name)))
            files.push_back(f);
    auto listed = [&](const std::string& path) {
        return std::find(files.begin(), files.end(), path) != files.end();
    };
    for (const char* path :
         {"/usr/bin/tokiro", "/usr/lib/tokiro/libtokiro_gui.so", "/usr/share/applications/tokiro.desktop",
          "/usr/share/man/man1/tokiro.1.gz", "/usr/share/man/ja/man1/tokiro.1.gz",
          "/usr/share/icons/hicolor/48x48/apps/tokiro.png",
          "/usr/share/icons/hicolor/512x512/apps/tokiro.png", "/usr/share/doc/tokiro/copyright",
          "/usr/share/doc/tokiro/changelog.gz", "/usr/share/doc/tokiro-cli/copyright",
          "/usr/share/doc/tokiro-cli/changelog.gz"})
        EXPECT_TRUE(listed(path)) << path;
    std::string metainfo;
    for (const auto& f : files)
        if (f.rfind("/usr/share/metainfo/", 0) == 0 && f.ends_with(".metainfo.xml")) metainfo = f;
    ASSERT_FALSE(metainfo.empty());

    // The window module draws the snapshot; every Qt plugin and QML module it opens by name must
    // come from a package the window's package depends on, since dpkg-shlibdeps cannot see those.
    const std::string png = dir / "shot.png";
    // The loader writes its trace to "ld." plus the process number, one file per process, which
    // keeps it out of the program's own output.
    out = test::run(env + "LD_DEBUG=files LD_DEBUG_OUTPUT=" + test::shellQuoted(dir / "ld") +
                        " /usr/bin/tokiro --snapshot " + test::shellQuoted(dir / "data") + " " +
                        test::shellQuoted(png) + " 2>&1",
                    &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_GT(fs::exists(png) ? fs::file_size(png) : 0, 0u);
    // Only direct dependencies count here: a plugin's package that merely arrives through another
    // one fails the check below.
    const auto needed = depends(window.path);
    std::set<std::string> opened;
    // Ordinary linking is traced as "needed by" and skipped; "dynamically loaded by" marks a file
    // opened at run time. In "file=/a/b.so [0]" the name starts at 5 and " [" is at 12, so 7
    // characters give "/a/b.so".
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
        // A file no package owns gives an empty name, which is not in `needed` and so fails as
        // well.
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
        // The order of the redirections matters: errors go to the pipe first, then the page itself
        // is thrown away, so `out` holds nothing but man's warnings.
        out = test::run(std::string("LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l ") + page +
                            " 2>&1 >/dev/null",
                        &status);
        EXPECT_EQ(status, 0) << page;
        EXPECT_EQ(out, "") << page;
    }

    out = test::run(apt + "purge tokiro tokiro-cli 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    // Asked again rather than assumed, so the destructor tries a second purge only if something is
    // still installed.
    installed.active = installedNow(cli.name) || installedNow(window.name);
    EXPECT_FALSE(installed.active);
    for (const auto& d : debs) {
        test::run("dpkg -L " + d.name + " 2>/dev/null", &status);
        EXPECT_NE(status, 0) << "dpkg still knows " << d.name;
    }
    for (const auto& path : files) {
        // dpkg lists shared folders such as /usr too, which must stay. The packages' own folders
        // are checked by name after the loop.
        if (fs::symlink_status(path).type() == fs::file_type::directory) continue;
        // Looks at the entry itself without following it, so a symbolic link whose target is
        // already gone still counts as left over.
        EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << path << " is left";
    }
    EXPECT_FALSE(fs::exists("/usr/lib/tokiro"));
    EXPECT_FALSE(fs::exists("/usr/share/doc/tokiro"));
    EXPECT_FALSE(fs::exists("/usr/share/doc/tokiro-cli"));
    EXPECT_EQ(test::contents(records + "/index.json"), recordBytes);
}
