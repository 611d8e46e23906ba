#include "export_support.h"
#include "support/fixture.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <unistd.h>

// ncdu and gdu as real readers of our export, against du on the same tree.

using namespace tokiro;

namespace {

bool installed(const std::string& tool) {
    int status = -1;
    test::run("command -v " + tool + " >/dev/null 2>&1", &status);
    return status == 0;
}

// Hard links within a folder and across folders, a sparse file, a name that is not UTF-8, an
// unreadable folder (unreadable to the unprivileged runs below), a link, small and large files.
struct PeerTree {
    explicit PeerTree(const std::string& root)
        : root(root) {
        test::makeDir(root);
        test::makeDir(root + "/docs");
        test::makeDir(root + "/docs/deep");
        test::makeDir(root + "/locked");
        test::writeFile(root + "/docs/report.txt", 30'000);
        test::writeFile(root + "/docs/deep/movie.mp4", 1'500'000);
        test::makeHardLink(root + "/docs/report.txt", root + "/docs/report copy.txt");
        test::makeHardLink(root + "/docs/report.txt", root + "/docs/deep/report.txt");
        const int fd = ::open((root + "/disk.img").c_str(), O_WRONLY | O_CREAT, 0644);
        ::ftruncate(fd, 50'000'000);
        ::pwrite(fd, "x", 1, 20'000'000);
        ::close(fd);
        test::writeFile(root + "/caf\xe9-\xff.txt", 5000);
        test::makeSymlink("docs/report.txt", root + "/shortcut");
        test::writeFile(root + "/locked/secret.bin", 2'000'000);
        ::chmod((root + "/locked").c_str(), 0);
    }
    std::string root;
    // Folders in it, the unreadable one included.
    const char* folders[4] = {"", "/docs", "/docs/deep", "/locked"};
};

// A command's standard output, run without root's privileges so the locked folder holds.
std::string unprivileged(const std::string& command) {
    return test::runUnprivileged([&] { return test::run(command + " 2>/dev/null"); });
}

// The same for our binary, named in the child: there it may be a copy that user can run.
std::string unprivilegedTokiro(const std::string& words) {
    return test::runUnprivileged(
        [&] { return test::run(test::shellQuoted(test::tokiroBinary()) + " " + words + " 2>/dev/null"); });
}

std::int64_t firstNumber(const std::string& text) {
    std::istringstream in(text);
    std::int64_t n = -1;
    in >> n;
    return n;
}

} // namespace

TEST(ExportPeers, NcduAndGduReadTheTotalDuCounts) {
    if (!installed("ncdu") || !installed("gdu") || !installed("du"))
        GTEST_SKIP() << "ncdu, gdu and du are test dependencies (scripts/deps)";
    test::TempDir dir;
    const PeerTree tree(dir / "tree");
    const std::string ours = unprivilegedTokiro("--export " + test::shellQuoted(tree.root) + " -");
    ASSERT_FALSE(ours.empty());
    const std::int64_t du = firstNumber(unprivileged("du -sxB1 " + test::shellQuoted(tree.root)));
    ASSERT_GT(du, 0);
    const auto document = test::parseExport(ours);
    ASSERT_TRUE(test::entriesOf(document).at("locked").contains("read_error"));
    EXPECT_EQ(test::totalOf(document), du);

    const std::string file = dir / "ours.json";
    {
        std::FILE* f = std::fopen(file.c_str(), "wb");
        ASSERT_TRUE(f);
        std::fwrite(ours.data(), 1, ours.size(), f);
        std::fclose(f);
    }

    // ncdu writes back what it read: every line but its own metadata is ours, byte for byte,
    // the name that is not UTF-8 included (ncdu ends without a line feed).
    const std::string again = test::run("ncdu -f " + test::shellQuoted(file) + " -o - 2>&1");
    const auto body = [](std::string text) {
        if (!text.empty() && text.back() == '\n') text.pop_back();
        return text.substr(text.find('\n'));
    };
    ASSERT_NE(again.find('\n'), std::string::npos) << again;
    EXPECT_TRUE(body(again) == body(ours)) << again;
    EXPECT_NE(again.find("caf\xe9-\xff.txt"), std::string::npos);
    EXPECT_EQ(test::totalOf(test::parseExport(again)), du);

    // gdu gives every folder 4096 bytes, whatever its dsize says.
    std::int64_t gduExpected = du;
    for (const char* folder : tree.folders)
        gduExpected += 4096 - test::allocated(tree.root + folder);
    const std::string gdu = test::run("gdu -f " + test::shellQuoted(file) + " -n -p -s --no-prefix 2>&1");
    EXPECT_EQ(firstNumber(gdu), gduExpected) << gdu;
}

// Every byte a name may hold, DEL among them, which ncdu refuses unescaped: it then said
// "Invalid character", exited 0 and showed no tree. ncdu reads back each name as its bytes.
TEST(ExportPeers, NcduReadsNamesOfEveryByte) {
    if (!installed("ncdu")) GTEST_SKIP() << "ncdu is a test dependency (scripts/deps)";
    test::TempDir dir;
    const std::string root = dir / "tree";
    test::makeDir(root);
    std::set<std::string> names;
    for (int byte = 1; byte < 256; ++byte) {
        if (byte == '/') continue;
        const std::string name = "n" + std::string(1, static_cast<char>(byte)) + "e";
        test::writeFile(root + "/" + name, 10);
        names.insert(name);
    }
    test::makeDir(root + "/\x7f");
    test::writeFile(root + "/\x7f/in\x7f", 10);
    names.insert("\x7f");
    names.insert("\x7f/in\x7f");

    const std::string file = dir / "ours.json";
    ASSERT_EQ(Exchange::exportNcdu(root, file).kind, Exchange::ExportOutcome::Kind::done);
    const std::string errors = dir / "errors";
    const std::string again =
        test::run("ncdu -f " + test::shellQuoted(file) + " -o - 2>" + test::shellQuoted(errors));
    EXPECT_EQ(test::contents(errors).find("Invalid"), std::string::npos) << test::contents(errors);
    std::set<std::string> read;
    for (const auto& [path, info] : test::entriesOf(test::parseExport(again)))
        if (!path.empty()) read.insert(path);
    EXPECT_EQ(read, names);
}

// ncdu -o with the same --exclude: the same entries left out, the same ones kept.
TEST(ExportPeers, ExclusionsLeaveOutWhatNcdusDo) {
    if (!installed("ncdu")) GTEST_SKIP() << "ncdu is a test dependency (scripts/deps)";
    test::TempDir dir;
    const std::string root = dir / "tree";
    for (const char* d :
         {"", "/a", "/a/b", "/a/b/.git", "/a/node_modules", "/a/node_modules/x", "/c", "/c/b"})
        test::makeDir(root + d);
    for (const char* f : {"/a/b/f.txt", "/a/b/.git/h", "/a/node_modules/x/y.js", "/c/b/g.log", "/top.log",
                          "/Sp ace", "/a/.hidden", "/caf\xe9.iso"})
        test::writeFile(root + f, 100);
    const std::vector<std::string> patterns = {"b",
                                               "*.log",
                                               "a/b",
                                               root + "/a",
                                               "tree/a",
                                               ".*",
                                               "*",
                                               "a/*",
                                               "[ab]",
                                               "*/b",
                                               "Sp?ace",
                                               "a/",
                                               "b/*.txt",
                                               "\\b",
                                               "caf\xe9*",
                                               "node_modules/x/y.js",
                                               "*/node_modules"};
    // Every path below the root, marked "-" when left out by a pattern.
    auto listing = [](const std::string& text) {
        std::set<std::string> out;
        for (const auto& [path, info] : test::entriesOf(test::parseExport(text))) {
            const auto* why = info.if_contains("excluded");
            out.insert(path + (why && *why == "pattern" ? " -" : ""));
        }
        return out;
    };
    for (const auto& p : patterns) {
        const std::string ncdu = test::run("ncdu -o- --exclude " + test::shellQuoted(p) + " " +
                                           test::shellQuoted(root) + " 2>/dev/null");
        const std::string ours = test::run(test::shellQuoted(test::tokiroBinary()) + " --export " +
                                           test::shellQuoted(root) + " - --exclude " + test::shellQuoted(p));
        ASSERT_FALSE(ncdu.empty()) << p;
        EXPECT_EQ(listing(ours), listing(ncdu)) << p;
    }
}
