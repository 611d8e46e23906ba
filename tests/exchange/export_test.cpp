#include "exchange/ncdu_import.h"
#include "export_support.h"
#include "scan/scanner.h"
#include "support/fixture.h"
#include "tree/tree.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <random>
#include <sched.h>
#include <set>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <variant>

using namespace tokiro;
using Exchange::ExportOutcome;

namespace {

std::string realPath(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    std::string out = real ? real : path;
    std::free(real);
    return out;
}

std::int64_t number(const boost::json::object& info, const char* key) {
    const auto* v = info.if_contains(key);
    return v ? v->to_number<std::int64_t>() : 0;
}

// A file of `bytes` length that holds no data: a hole all through.
void makeSparse(const std::string& path, off_t bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, bytes), 0);
    ::close(fd);
}

} // namespace

// What JSON requires and what ncdu refuses unescaped (DEL, which it writes as \u007f itself).
TEST(ExportNames, OnlyWhatJsonRequiresAndNcduRefusesIsEscaped) {
    const struct {
        std::string name, written;
    } cases[] = {
        {"plain.txt", "plain.txt"},
        {"say \"hi\"", "say \\\"hi\\\""},
        {"back\\slash", "back\\\\slash"},
        {"line\nfeed\ttab", "line\\u000afeed\\u0009tab"},
        {std::string("\x01\x1f", 2), "\\u0001\\u001f"},
        {"\x7f", "\\u007f"},
        {"del\x7f\x7e\x80", "del\\u007f\x7e\x80"},
        {"ときろ", "ときろ"},
        // Not UTF-8: the same bytes, which ncdu reads back and writes out unchanged.
        {"bad\xff\xfe", "bad\xff\xfe"},
        {"\xe3\x81", "\xe3\x81"},
    };
    for (const auto& c : cases) {
        std::string out;
        Exchange::appendName(out, c.name);
        EXPECT_EQ(out, c.written) << c.name;
    }
}

TEST(Export, EveryEntryWithTheScannersSizes) {
    test::TempDir dir;
    const std::string root = dir / "tree";
    test::makeDir(root);
    test::makeDir(root + "/sub");
    test::makeDir(root + "/empty");
    test::writeFile(root + "/note.txt", 5000);
    test::writeFile(root + "/big.bin", 2'000'000);
    makeSparse(root + "/sparse.img", 10'000'000);
    test::makeHardLink(root + "/note.txt", root + "/sub/note link");
    test::makeSymlink("note.txt", root + "/link");
    test::writeFile(root + "/sub/name\xff.dat", 100);

    Exchange::ExportOptions options;
    options.timestamp = 1234;
    const auto exported = test::exportOf(root, options);
    ASSERT_EQ(exported.outcome.kind, ExportOutcome::Kind::done);
    EXPECT_EQ(exported.outcome.unreadable, 0);
    EXPECT_EQ(exported.outcome.entries, 9);
    const auto document = test::parseExport(exported.text);
    const auto& top = document.as_array();
    ASSERT_EQ(top.size(), 4u);
    EXPECT_EQ(top[0].as_int64(), 1);
    EXPECT_EQ(top[1].as_int64(), 2);
    EXPECT_EQ(top[2].at("progname").as_string(), "tokiro");
    EXPECT_FALSE(top[2].at("progver").as_string().empty());
    EXPECT_EQ(top[2].at("timestamp").as_int64(), 1234);

    const auto entries = test::entriesOf(document);
    ASSERT_EQ(entries.size(), 9u);
    EXPECT_EQ(entries.at("").at("name").as_string(), realPath(root));
    EXPECT_EQ(number(entries.at(""), "dev"), static_cast<std::int64_t>(test::statOf(root).st_dev));
    for (const auto& [path, info] : entries) {
        const std::string full = path.empty() ? root : root + "/" + path;
        const auto st = test::statOf(full);
        EXPECT_EQ(number(info, "dsize"), test::allocated(full)) << path;
        EXPECT_EQ(number(info, "asize"), st.st_size) << path;
        EXPECT_EQ(info.contains("notreg"), S_ISLNK(st.st_mode)) << path;
        const bool linked = path == "note.txt" || path == "sub/note link";
        EXPECT_EQ(info.contains("hlnkc"), linked) << path;
        if (linked) {
            EXPECT_EQ(number(info, "ino"), static_cast<std::int64_t>(st.st_ino));
            EXPECT_EQ(number(info, "nlink"), 2);
        }
        EXPECT_FALSE(path != "" && info.contains("dev")) << path;
    }
    EXPECT_EQ(number(entries.at("sparse.img"), "dsize"), test::allocated(root + "/sparse.img"));
    EXPECT_TRUE(entries.count("sub/name\xff.dat"));

    // Read as a reader counts it, the export holds what the scanner counts.
    CancelFlag flag;
    const auto scan = Scanner::scanSerial(root, flag);
    ASSERT_TRUE(scan);
    EXPECT_EQ(test::totalOf(document), scan->root->size);
}

namespace {

// Folders of random width and depth with files of a few sizes, one folder of many entries
// with sub-folders among them, and a chain of long names whose paths pass PATH_MAX, so folders
// are opened one level at a time.
void buildWideAndDeep(const std::string& root) {
    test::makeDir(root);
    test::makeDir(root + "/many");
    for (int i = 0; i < 7000; ++i) {
        const std::string entry = root + "/many/" + std::to_string(i);
        if (i % 700 == 0) {
            test::makeDir(entry);
            test::writeFile(entry + "/in.txt", 10);
        } else {
            ::close(::open(entry.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
        }
    }
    std::mt19937 rng(19);
    std::vector<std::string> folders{root};
    for (int i = 0; i < 300; ++i) {
        const std::string folder = folders[rng() % folders.size()] + "/f" + std::to_string(i);
        test::makeDir(folder);
        folders.push_back(folder);
    }
    for (int i = 0; i < 1500; ++i)
        test::writeFile(folders[rng() % folders.size()] + "/file" + std::to_string(i), rng() % 3 * 3000);
    const std::string name(200, 'd');
    int level = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (std::size_t length = root.size(); length < PATH_MAX + 600; length += name.size() + 1) {
        ::mkdirat(level, name.c_str(), 0755);
        const int next = ::openat(level, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(level);
        level = next;
    }
    ::close(::openat(level, "bottom.bin", O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    ::close(level);
}

} // namespace

// However the threads share the folders, and however little they may run ahead, the text is
// the one a single listing thread gives.
TEST(Export, ThreadsAndBudgetChangeNothingInTheText) {
    test::TempDir dir;
    const std::string root = dir / "tree";
    buildWideAndDeep(root);
    Exchange::ExportOptions options;
    options.timestamp = 1;
    options.threads = 1;
    const auto serial = test::exportOf(root, options);
    ASSERT_EQ(serial.outcome.kind, ExportOutcome::Kind::done);
    EXPECT_EQ(serial.outcome.unreadable, 0);
    const auto entries = test::entriesOf(test::parseExport(serial.text));
    EXPECT_EQ(static_cast<std::int64_t>(entries.size()), serial.outcome.entries);
    EXPECT_NE(serial.text.find("{\"name\":\"bottom.bin\"}"), std::string::npos);
    EXPECT_TRUE(entries.count("many/6999") && entries.count("many/6300/in.txt"));
    // A budget of one byte: the threads list only the folder the writer waits for.
    for (const auto& [threads, budget] :
         {std::pair{8u, std::size_t{32} << 20}, {8u, 1}, {3u, 4096}, {2u, std::size_t{32} << 20}}) {
        options.threads = threads;
        options.budget = budget;
        const auto parallel = test::exportOf(root, options);
        EXPECT_EQ(parallel.outcome.entries, serial.outcome.entries) << threads << " " << budget;
        EXPECT_TRUE(parallel.text == serial.text) << threads << " " << budget;
    }
    // With no folder kept open for its sub-folders, they open level by level from the nearest
    // folder still open.
    options.keptFolders = 0;
    const auto scarce = test::exportOf(root, options).text;
    EXPECT_TRUE(scarce == serial.text);
    const int parent = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    test::removeAt(parent, "tree");
    ::close(parent);
}

TEST(Export, AnUnreadableFolderIsKeptWithReadError) {
    test::TempDir dir;
    const std::string root = dir / "tree";
    test::makeDir(root);
    test::makeDir(root + "/locked");
    test::writeFile(root + "/locked/inside.txt", 100);
    test::writeFile(root + "/after.txt", 100);
    ::chmod((root + "/locked").c_str(), 0);
    // As root the bits would not hold: the walk runs without privileges.
    const std::string text = test::runUnprivileged([&] {
        const auto exported = test::exportOf(root);
        return std::to_string(exported.outcome.unreadable) + "\n" + exported.text;
    });
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.substr(0, 2), "1\n");
    const auto entries = test::entriesOf(test::parseExport(text.substr(2)));
    ASSERT_TRUE(entries.count("locked"));
    EXPECT_TRUE(entries.at("locked").contains("read_error"));
    EXPECT_EQ(number(entries.at("locked"), "dsize"), test::allocated(root + "/locked"));
    EXPECT_FALSE(entries.count("locked/inside.txt"));
    EXPECT_TRUE(entries.count("after.txt"));
}

// Needs a mount: done in a mount namespace of its own, which a container may not allow.
TEST(Export, AMountPointIsExcludedAsOtherFileSystem) {
    test::TempDir dir;
    const std::string root = dir / "tree";
    test::makeDir(root);
    test::makeDir(root + "/mnt");
    test::writeFile(root + "/here.txt", 100);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(fds[0]);
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tokiro-test", (root + "/mnt").c_str(), "tmpfs", 0, nullptr) != 0)
            ::_exit(2);
        test::writeFile(root + "/mnt/there.txt", 100);
        const auto exported = test::exportOf(root);
        const std::string& out = exported.text;
        for (std::size_t at = 0; at < out.size();) {
            const auto n = ::write(fds[1], out.data() + at, out.size() - at);
            if (n <= 0) ::_exit(3);
            at += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string out;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 2)
        GTEST_SKIP() << "no mount namespace here (needs CAP_SYS_ADMIN)";
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const auto entries = test::entriesOf(test::parseExport(out));
    ASSERT_TRUE(entries.count("mnt"));
    EXPECT_EQ(entries.at("mnt").at("excluded").as_string(), "otherfs");
    EXPECT_TRUE(entries.at("mnt").contains("dev"));
    EXPECT_FALSE(entries.at("mnt").contains("dsize"));
    EXPECT_FALSE(entries.count("mnt/there.txt"));
    EXPECT_TRUE(entries.count("here.txt"));
}

TEST(ExportFile, TheFileAppearsWholeOrNotAtAll) {
    test::TempDir dir;
    const std::string tree = dir / "tree";
    test::makeDir(tree);
    test::writeFile(tree + "/a.txt", 10);
    const std::string out = dir / "out";
    test::makeDir(out);
    const std::string file = out + "/export.json";
    test::makeDir(out + "/a folder");

    struct Case {
        const char* label;
        std::string folder, file;
        ExportOutcome::Kind kind;
        int error;
    } cases[] = {
        {"missing folder", dir / "missing", file, ExportOutcome::Kind::folderFailed, ENOENT},
        {"a file for the folder", tree + "/a.txt", file, ExportOutcome::Kind::folderFailed, ENOTDIR},
        {"a link for the folder", out + "/link", file, ExportOutcome::Kind::folderFailed, ENOTDIR},
        {"file in a missing folder", tree, out + "/none/export.json", ExportOutcome::Kind::writeFailed,
         ENOENT},
        {"file over a folder", tree, out + "/a folder", ExportOutcome::Kind::writeFailed, EISDIR},
    };
    test::makeSymlink(tree, out + "/link");
    test::writeFile(file, 3); // an earlier export, kept when a new one fails
    for (const auto& c : cases) {
        const auto outcome = Exchange::exportNcdu(c.folder, c.file);
        EXPECT_EQ(outcome.kind, c.kind) << c.label;
        EXPECT_EQ(outcome.error, c.error) << c.label;
        EXPECT_EQ(test::contents(file), "xxx") << c.label;
        EXPECT_EQ(test::namesIn(out), (std::set<std::string>{"export.json", "a folder", "link"})) << c.label;
    }

    const auto outcome = Exchange::exportNcdu(tree, file);
    EXPECT_EQ(outcome.kind, ExportOutcome::Kind::done);
    EXPECT_EQ(test::namesIn(out), (std::set<std::string>{"export.json", "a folder", "link"}));
    EXPECT_TRUE(test::entriesOf(test::parseExport(test::contents(file))).count("a.txt"));
}

// A pipe or a device named as the file stays what it is and gets the text; before, the text
// went to a file beside it that was renamed over it (as root, over /dev/null too).
TEST(ExportFile, APipeNamedAsTheFileIsWrittenNotReplaced) {
    test::TempDir dir;
    test::writeFile(dir / "a.txt", 10);
    const std::string fifo = dir / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A writer held here, so that opening the reading end does not wait and the reader sees the
    // end once this is closed after the export, even when nothing else wrote.
    const int held = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    const int readEnd = ::open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(readEnd, 0);
    std::string text;
    std::thread reader([&] {
        char buffer[4096];
        for (ssize_t n; (n = ::read(readEnd, buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<std::size_t>(n));
        ::close(readEnd);
    });
    const auto outcome = Exchange::exportNcdu(dir.path(), fifo);
    ::close(held);
    reader.join();
    EXPECT_EQ(outcome.kind, ExportOutcome::Kind::done);
    struct stat st {};
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_FALSE(text.empty());
    EXPECT_TRUE(test::entriesOf(test::parseExport(text)).count("a.txt")) << text;
}

TEST(ExportFile, AFailedWriteIsReported) {
    test::TempDir dir;
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (full < 0) GTEST_SKIP() << "no /dev/full";
    const auto outcome = Exchange::writeNcduExport(dir.path(), full);
    ::close(full);
    EXPECT_EQ(outcome.kind, ExportOutcome::Kind::writeFailed);
    EXPECT_EQ(outcome.error, ENOSPC);
}

// The command line: the text on standard output for "-", nothing on standard error when it is
// not a terminal; one line and status 1 for each failure.
TEST(ExportFile, TheCommandLine) {
    test::TempDir dir;
    test::writeFile(dir / "a.txt", 10);
    const std::string tokiro = test::shellQuoted(test::tokiroBinary());
    int status = -1;
    const std::string out =
        test::run(tokiro + " --export " + test::shellQuoted(dir.path()) + " - 2>&1", &status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(test::entriesOf(test::parseExport(out)).count("a.txt")) << out;

    // The common causes in Japanese, the system's text after them, as everywhere.
    const auto system = [](int code) { return "（" + std::generic_category().message(code) + "）\n"; };
    test::makeDir(dir / "folder.json");
    const struct {
        std::string folder, file, starts, ends;
    } failures[] = {
        {dir / "missing", "-", "tokiro: 書き出せなかった。フォルダが開けるか確認してね（",
         "：見つからない" + system(ENOENT)},
        {dir / "a.txt", "-", "tokiro: 書き出せなかった。フォルダが開けるか確認してね（",
         "：フォルダではない" + system(ENOTDIR)},
        {dir.path(), dir / "no/such.json", "tokiro: 書き出せなかった（", "：見つからない" + system(ENOENT)},
        {dir.path(), dir / "folder.json", "tokiro: 書き出せなかった（",
         "：ファイルではなくフォルダ" + system(EISDIR)},
        {dir.path(), dir / "a.txt/x.json", "tokiro: 書き出せなかった（",
         "：フォルダのはずのものがフォルダではない" + system(ENOTDIR)},
    };
    for (const auto& f : failures) {
        const std::string err = test::run(tokiro + " --export " + test::shellQuoted(f.folder) + " " +
                                              test::shellQuoted(f.file) + " 2>&1 >/dev/null",
                                          &status);
        EXPECT_EQ(status, 1) << f.folder;
        EXPECT_EQ(err.rfind(f.starts, 0), 0u) << err;
        EXPECT_TRUE(err.ends_with(f.ends)) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
}

// Nothing in an export needs case mapping, so ICU's libraries, a good share of what the export
// takes in memory, stay unloaded whatever the names.
TEST(ExportFile, LoadsNoCaseMappingLibrary) {
    test::TempDir dir;
    test::writeFile(dir / "\u00C9T\u00C9 ときろ.txt", 10);
    int status = -1;
    const std::string loaded =
        test::run("LD_DEBUG=files " + test::shellQuoted(test::tokiroBinary()) + " --export " +
                      test::shellQuoted(dir.path()) + " - 2>&1 >/dev/null",
                  &status);
    EXPECT_EQ(status, 0);
    ASSERT_NE(loaded.find("file=libstdc++"), std::string::npos) << loaded; // the loader did report
    EXPECT_EQ(loaded.find("libicu"), std::string::npos) << loaded;
}

namespace {

// The names in `folder` that are temporary files of exports to `file`.
std::set<std::string> temporariesOf(const std::string& folder, const std::string& file) {
    std::set<std::string> out;
    for (const auto& name : test::namesIn(folder))
        if (name.starts_with("." + file + ".tokiro-")) out.insert(name);
    return out;
}

// Its modification time `seconds` before now.
void age(const std::string& path, int seconds) {
    const struct timespec times[2] = {{std::time(nullptr) - seconds, 0}, {std::time(nullptr) - seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

} // namespace

// As ncdu and gdu, which write into the file they replace: a private export stays private.
TEST(ExportFile, AReplacedFileKeepsItsModeAndOwner) {
    test::TempDir dir;
    test::writeFile(dir / "a.txt", 10);
    const std::string out = dir / "out";
    test::makeDir(out);
    const std::string file = out + "/export.json";
    const mode_t umask = ::umask(022);
    ::umask(umask);
    for (const mode_t mode : {0600, 0640, 0604, 0755}) {
        test::writeFile(file, 3);
        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
        ASSERT_EQ(Exchange::exportNcdu(dir.path(), file).kind, ExportOutcome::Kind::done);
        EXPECT_EQ(test::statOf(file).st_mode & 07777, mode) << std::oct << mode;
        EXPECT_NE(test::contents(file), "xxx");
    }
    // A new file takes the umask's mode, as before.
    ASSERT_EQ(::unlink(file.c_str()), 0);
    ASSERT_EQ(Exchange::exportNcdu(dir.path(), file).kind, ExportOutcome::Kind::done);
    EXPECT_EQ(test::statOf(file).st_mode & 07777, 0666 & ~umask);
    // Another owner, which only root may give.
    if (test::isRoot()) {
        ASSERT_EQ(::chown(file.c_str(), 4321, 4322), 0);
        ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
        ASSERT_EQ(Exchange::exportNcdu(dir.path(), file).kind, ExportOutcome::Kind::done);
        const auto st = test::statOf(file);
        EXPECT_EQ(st.st_uid, 4321u);
        EXPECT_EQ(st.st_gid, 4322u);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
    }
    EXPECT_EQ(test::namesIn(out), (std::set<std::string>{"export.json"}));
}

// An export written into the folder it walks does not list its own half-written file: the
// tree it describes is the one without it (the file it replaces is listed, as it was there).
TEST(ExportFile, TheExportLeavesItsOwnFileOut) {
    test::TempDir dir;
    const std::string tree = dir / "tree";
    test::makeDir(tree);
    test::writeFile(tree + "/a.txt", 10);
    const std::string file = tree + "/export.json";
    for (const bool again : {false, true}) {
        // The temporary file is there while the walk lists the tree.
        std::set<std::string> seen;
        Exchange::ExportOptions options;
        options.progress = [&](std::int64_t, std::int64_t, const std::string&) {
            for (const auto& name : temporariesOf(tree, "export.json"))
                seen.insert(name);
        };
        const auto outcome = Exchange::exportNcdu(tree, file, options);
        ASSERT_EQ(outcome.kind, ExportOutcome::Kind::done);
        EXPECT_EQ(seen.size(), 1u);
        const auto entries = test::entriesOf(test::parseExport(test::contents(file)));
        std::set<std::string> paths;
        for (const auto& [path, info] : entries)
            paths.insert(path);
        const std::set<std::string> expected =
            again ? std::set<std::string>{"", "a.txt", "export.json"} : std::set<std::string>{"", "a.txt"};
        EXPECT_EQ(paths, expected);
        EXPECT_EQ(outcome.entries, again ? 3 : 2);
        EXPECT_TRUE(temporariesOf(tree, "export.json").empty());
    }
    // Written into an open file in the tree, that file is left out too.
    const std::string direct = tree + "/direct.json";
    const int fd = ::open(direct.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    const auto outcome = Exchange::writeNcduExport(tree, fd);
    ::close(fd);
    ASSERT_EQ(outcome.kind, ExportOutcome::Kind::done);
    const auto entries = test::entriesOf(test::parseExport(test::contents(direct)));
    EXPECT_FALSE(entries.count("direct.json"));
    EXPECT_TRUE(entries.count("export.json"));
    // And the suite's own import reads it.
    const CancelFlag never;
    EXPECT_TRUE(std::holds_alternative<Exchange::Imported>(Exchange::importFile(direct, never)));
}

// A process killed while it exported leaves its temporary file; a later export to the same file
// removes it once it is an hour old, and nothing else: a younger one may be an export under way.
TEST(ExportFile, AKilledExportsFileGoesOnceAnHourOld) {
    test::TempDir dir;
    test::writeFile(dir / "a.txt", 10);
    const std::string out = dir / "out";
    test::makeDir(out);
    const std::string file = out + "/export.json";
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        Exchange::ExportOptions options;
        options.threads = 1;
        options.progress = [](std::int64_t, std::int64_t, const std::string&) {
            ::kill(::getpid(), SIGKILL);
        };
        Exchange::exportNcdu(dir.path(), file, options);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    const auto left = temporariesOf(out, "export.json");
    ASSERT_EQ(left.size(), 1u);
    const std::string killed = *left.begin();
    EXPECT_EQ(killed, ".export.json.tokiro-" + std::to_string(pid) + "-0");

    // Alike but younger, or of another name, or no plain file: all stay.
    const std::string young = ".export.json.tokiro-99999-3", other = ".other.json.tokiro-7-0",
                      unlike = ".export.json.tokiro-7-0x", folder = ".export.json.tokiro-8-0";
    for (const auto& name : {young, other, unlike})
        test::writeFile(out + "/" + name, 1);
    test::makeDir(out + "/" + folder);
    test::makeSymlink("a.txt", out + "/.export.json.tokiro-9-0");
    for (const auto& name : {killed, other, unlike, folder, std::string(".export.json.tokiro-9-0")})
        age(out + "/" + name, 3'700);
    age(out + "/" + young, 3'000);

    ASSERT_EQ(Exchange::exportNcdu(dir.path(), file).kind, ExportOutcome::Kind::done);
    EXPECT_EQ(test::namesIn(out), (std::set<std::string>{"export.json", young, other, unlike, folder,
                                                         ".export.json.tokiro-9-0"}));
    EXPECT_TRUE(test::entriesOf(test::parseExport(test::contents(file))).count("a.txt"));
}

// The walk stops where the readers of trees stop, so that our own export of any tree is read
// back: the folder at the limit is written with its own size and read_error, without contents.
TEST(Export, AFolderAtTheDepthLimitIsWrittenAsUnreadable) {
    test::TempDir dir;
    const std::string root = dir / "tree";
    test::makeDir(root);
    constexpr int levels = 520;
    int level = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(level, 0);
    for (int depth = 1; depth <= levels; ++depth) {
        ASSERT_EQ(::mkdirat(level, "d", 0755), 0) << depth;
        const int next = ::openat(level, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(level);
        ASSERT_GE(next, 0) << depth;
        level = next;
        if (depth == Tree::maxDepth)
            ::close(::openat(level, "at the limit.txt", O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    }
    ::close(::openat(level, "bottom.bin", O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    ::close(level);

    for (const unsigned threads : {1u, 4u}) {
        Exchange::ExportOptions options;
        options.threads = threads;
        const auto exported = test::exportOf(root, options);
        ASSERT_EQ(exported.outcome.kind, ExportOutcome::Kind::done);
        EXPECT_EQ(exported.outcome.unreadable, 1) << threads;
        EXPECT_EQ(exported.outcome.entries, 1 + Tree::maxDepth) << threads;
        EXPECT_EQ(exported.text.find("at the limit.txt"), std::string::npos);
        auto got = Exchange::importText(exported.text);
        auto* imported = std::get_if<Exchange::Imported>(&got);
        ASSERT_TRUE(imported) << Exchange::failureText(std::get<Exchange::ImportError>(got));
        EXPECT_EQ(imported->result.unreadable, 1);
        const Node* node = imported->result.root.get();
        int depth = 0;
        while (!node->children.empty()) {
            ASSERT_EQ(node->children.size(), 1u);
            node = node->children[0];
            ++depth;
            EXPECT_EQ(node->name, "d");
        }
        EXPECT_EQ(depth, Tree::maxDepth) << threads;
        EXPECT_EQ(node->size, test::allocated(root + "/d")) << threads; // its own, nothing below
        EXPECT_TRUE(node->loose.entries().empty());
    }
    const int parent = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    test::removeAt(parent, "tree");
    ::close(parent);
}

// Left out by a pattern: written with its name alone, counted in the outcome, and read back by
// our own import as nothing, like ncdu's.
TEST(Export, AnEntryLeftOutByAPatternIsWrittenAsExcludedAndReadsBackAsNothing) {
    test::TempDir dir;
    const std::string root = dir / "tree";
    test::makeDir(root);
    test::makeDir(root + "/node_modules");
    test::writeFile(root + "/node_modules/huge.js", 3'000'000);
    test::writeFile(root + "/a.iso", 2'000'000);
    test::writeFile(root + "/kept.bin", 1'500'000);
    Exchange::ExportOptions options;
    options.exclude = Scanner::Exclusions({"node_modules", "*.iso"});
    const auto exported = test::exportOf(root, options);
    ASSERT_EQ(exported.outcome.kind, Exchange::ExportOutcome::Kind::done);
    EXPECT_EQ(exported.outcome.excluded, 2);
    const auto entries = test::entriesOf(test::parseExport(exported.text));
    EXPECT_EQ(entries.at("node_modules"),
              (boost::json::object{{"name", "node_modules"}, {"excluded", "pattern"}}));
    EXPECT_FALSE(entries.contains("node_modules/huge.js"));
    EXPECT_EQ(entries.at("a.iso"), (boost::json::object{{"name", "a.iso"}, {"excluded", "pattern"}}));

    const std::string file = dir / "export.json";
    {
        std::FILE* f = std::fopen(file.c_str(), "w");
        std::fwrite(exported.text.data(), 1, exported.text.size(), f);
        std::fclose(f);
    }
    const CancelFlag never;
    auto read = Exchange::importFile(file, never);
    auto* imported = std::get_if<Exchange::Imported>(&read);
    ASSERT_NE(imported, nullptr);
    EXPECT_EQ(imported->result.root->size, test::allocated(root) + test::allocated(root + "/kept.bin"));
}
