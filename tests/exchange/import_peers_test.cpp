// ncdu's and gdu's own exports of one fixture tree, imported, against our scan of that tree.
#include "exchange/ncdu_import.h"
#include "scan/scanner.h"
#include "support/fixture.h"
#include "tree/summary.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <variant>
#include <vector>

namespace tokiro {
namespace {

bool installed(const char* program) {
    int status = 0;
    test::run(std::string("command -v ") + program + " >/dev/null 2>&1", &status);
    return status == 0;
}

// Total, unreadable count, bytes per category and every folder's size by path.
std::string describe(const ScanResult& r) {
    std::ostringstream out;
    out << "total " << r.root->size << "\nunreadable " << r.unreadable << "\n";
    for (const auto& [c, bytes] : Summary(*r.root).totals)
        out << "category " << id(c) << " " << bytes << "\n";
    std::map<std::string, std::int64_t> folders;
    std::vector<std::pair<const Node*, std::string>> stack{{r.root.get(), r.root->name.str()}};
    while (!stack.empty()) {
        auto [n, path] = stack.back();
        stack.pop_back();
        folders[path] = n->size;
        for (const auto& c : n->children)
            if (c->isDirectory) stack.emplace_back(c, path + "/" + c->name.str());
    }
    for (const auto& [path, size] : folders)
        out << "folder " << path << " " << size << "\n";
    return out.str();
}

// The same tree as an export that gives no folder its own size: each folder is only what it holds.
void dropFolderSizes(Node& n) {
    std::int64_t size = n.looseTotal();
    for (auto& c : n.children) {
        if (c->isDirectory) dropFolderSizes(*c);
        size += c->size;
    }
    n.size = size;
}

std::string imported(const std::string& json) {
    auto got = Exchange::importText(json);
    if (auto* e = std::get_if<Exchange::ImportError>(&got)) return Exchange::failureText(*e);
    return describe(std::get<Exchange::Imported>(got).result);
}

std::string withoutLine(std::string text, const std::string& prefix) {
    auto at = text.find(prefix);
    if (at != std::string::npos) text.erase(at, text.find('\n', at) + 1 - at);
    return text;
}

TEST(ImportPeers, NcduAndGduExportsImportAsOurScanOfTheSameTree) {
    if (!installed("ncdu") || !installed("gdu"))
        GTEST_SKIP() << "ncdu or gdu is not installed (scripts/deps)";
    test::TempDir dir;
    const std::string root = dir / "tree";
    test::makeDir(root);
    test::makeDir(root + "/docs");
    test::writeFile(root + "/docs/a.txt", 5);
    test::writeFile(root + "/docs/b.txt", 9000);
    test::makeDir(root + "/media");
    test::writeFile(root + "/media/movie.mp4", 3'000'000);
    // Both links in one folder: whichever sighting a program counts, the folder's size is the same.
    test::makeHardLink(root + "/media/movie.mp4", root + "/media/same.mp4");
    {
        const int fd = ::open((root + "/sparse.img").c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, 10'000'000), 0);
        ::close(fd);
    }
    test::writeFile(root + "/caf\xe9.txt", 4096);
    test::makeDir(root + "/node_modules");
    test::writeFile(root + "/node_modules/x.js", 100);
    test::writeFile(root + "/node_modules/pic.png", 1'500'000);
    test::makeDir(root + "/.cache");
    test::writeFile(root + "/.cache/c.bin", 2'000'000);
    test::makeDir(root + "/locked");
    test::writeFile(root + "/locked/secret.txt", 100);
    ASSERT_EQ(::chmod((root + "/locked").c_str(), 0), 0);

    // Everything runs without root's privileges, so "locked" is really unreadable even in CI.
    const std::string out = test::runUnprivileged([&] {
        CancelFlag never;
        auto ours = Scanner::scan(root, never);
        if (!ours) return std::string("no scan");
        const std::string scanned = describe(*ours);
        dropFolderSizes(*ours->root);
        const std::string folderless = describe(*ours);
        const std::string ncdu =
            test::run("ncdu --ignore-config -0 -x -o - " + test::shellQuoted(root) + " 2>/dev/null");
        const std::string gdu =
            test::run("HOME=/tmp gdu -n -o - " + test::shellQuoted(root) + " 2>/dev/null");
        return scanned + '\x01' + folderless + '\x01' + imported(ncdu) + '\x01' + imported(gdu);
    });
    ::chmod((root + "/locked").c_str(), 0755);
    std::vector<std::string> parts;
    std::stringstream split(out);
    for (std::string part; std::getline(split, part, '\x01');)
        parts.push_back(part);
    ASSERT_EQ(parts.size(), 4u) << out;
    const std::string& scanned = parts[0];
    EXPECT_NE(scanned.find("unreadable 1\n"), std::string::npos) << scanned;
    EXPECT_EQ(parts[2], scanned) << "ncdu";
    // gdu gives folders no size of their own and does not mark unreadable ones.
    EXPECT_EQ(withoutLine(parts[3], "unreadable "), withoutLine(parts[1], "unreadable ")) << "gdu";
}

} // namespace
} // namespace tokiro
