/*
 * Checks which paths an exclusion pattern matches, how pattern lists are read from and written to
 * text, and what a scan does with them. Matching and parsing are tested first by themselves. Then
 * each kind of walk scans the same small place with the same patterns, and its total must equal an
 * unfiltered scan less the bytes of what was left out. The last tests cover a rescan of one folder
 * and a folder that cannot be read.
 */
#include "scan/exclusions.h"
#include "scan/rescan.h"
#include "scan/scanner.h"
#include "support/fixture.h"
#include "tree/tree.h"

#include <fcntl.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <numeric>
#include <unistd.h>

using namespace tokiro;
using Scanner::Exclusions;
using tokiro::test::TempDir;

namespace {

struct MatchCase {
    const char* pattern;
    const char* path;
    bool leftOut;
};

// ncdu 1.18's --exclude, case by case: the whole path or any tail after a slash, fnmatch
// without flags.
const MatchCase matchCases[] = {
    {"node_modules", "/p/web/node_modules", true},
    {"node_modules", "/p/web/node_modules2", false},
    {"node_modules", "/p/my_node_modules", false}, // a tail starts at a component
    {"*.iso", "/p/disk.iso", true},
    {"*.iso", "/p/disk.iso.part", false},
    {"*.log", "/p/a/b.log", true}, // `*` crosses slashes too
    {"a/b", "/p/a/b", true},
    {"a/b", "/p/xa/b", false},
    {"a/*", "/p/a/b/c", true}, // and so reaches below a/
    {"/srv/cache", "/srv/cache", true},
    {"/srv/cache", "/x/srv/cache", false}, // a tail never starts with a slash
    {"srv/cache", "/srv/cache", true},
    {".*", "/p/.git", true}, // a leading dot needs no dot in the pattern
    {"*", "/p/.hidden", true},
    {"[ab]", "/p/b", true},
    {"[!ab]", "/p/b", false},
    {"Sp?ce", "/p/Sp ce", true},
    {"\\*", "/p/*", true},
    {"\\*", "/p/x", false},
    {"a/", "/p/a", false},           // no entry's path ends in a slash
    {"b", "/p//b", true},            // a run of slashes is one
    {"caf\xe9", "/p/caf\xe9", true}, // bytes, not UTF-8
    {"CACHE", "/p/cache", false},    // case counts
};

// Each row gets an Exclusions of its own, so one pattern cannot hide the failure of another.
TEST(Exclusions, MatchAsNcduDoes) {
    for (const auto& c : matchCases)
        EXPECT_EQ(Exclusions({c.pattern}).matches(c.path), c.leftOut) << c.pattern << " on " << c.path;
}

TEST(Exclusions, NoPatternOrAnEmptyOneLeavesNothingOut) {
    EXPECT_FALSE(Exclusions().matches("/p/a"));
    const Exclusions onlyEmpty({"", ""});
    // Empty patterns are dropped when the set is built, so a list of nothing else counts as empty.
    EXPECT_TRUE(onlyEmpty.empty());
    EXPECT_FALSE(onlyEmpty.matches("/p/a"));
    EXPECT_EQ(Exclusions({"a", "", "b"}).patterns(), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(Exclusions({"x", "b"}).matches("/p/b")); // any pattern will do
}

TEST(Exclusions, AFileOfPatternsReadsAsNcduReadsIt) {
    TempDir dir;
    {
        // The inner block closes the stream, so the file is complete before it is read.
        std::ofstream out(dir / "list", std::ios::binary);
        out << "*.iso\r\n\n  spaced  \n#not a comment\nlast";
    }
    int error = 0;
    const auto read = Scanner::readPatterns(dir / "list", error);
    ASSERT_TRUE(read);
    // The carriage return and the blank line are gone, while spaces and a leading "#" belong to
    // the pattern. The last line counts even without a line end.
    EXPECT_EQ(*read, (std::vector<std::string>{"*.iso", "  spaced  ", "#not a comment", "last"}));

    EXPECT_FALSE(Scanner::readPatterns(dir / "missing", error));
    EXPECT_EQ(error, ENOENT);
    EXPECT_FALSE(Scanner::readPatterns(dir.path(), error));
    EXPECT_EQ(error, EISDIR);
    // This device never ends, so the read has to stop at a bound of its own.
    EXPECT_FALSE(Scanner::readPatterns("/dev/zero", error));
    EXPECT_EQ(error, EFBIG);
}

// A pattern with a line break would read back as two others, "a" and "b", so the text leaves it
// out, along with the empty one.
TEST(Exclusions, TheirTextReadsBackAndDropsWhatALineCannotHold) {
    TempDir dir;
    const std::vector<std::string> patterns = {"*.iso", "a\nb", "", "/srv/cache"};
    {
        std::ofstream out(dir / "list", std::ios::binary);
        out << Scanner::patternsText(patterns);
    }
    int error = 0;
    EXPECT_EQ(Scanner::readPatterns(dir / "list", error), (std::vector<std::string>{"*.iso", "/srv/cache"}));
}

// A place with folders and files of the names the cases below leave out, small files and large.
struct Place {
    explicit Place(const std::string& root)
        : root(root) {
        // Parents stand before their children, because the folders are made one at a time; the
        // empty string makes the root itself.
        for (const char* d :
             {"", "/a", "/a/b", "/a/b/.git", "/a/node_modules", "/a/node_modules/x", "/c", "/c/b"})
            test::makeDir(root + d);
        test::writeFile(root + "/a/b/f.txt", 5000);
        test::writeFile(root + "/a/b/.git/pack", 1'200'000);
        test::writeFile(root + "/a/node_modules/x/y.js", 3000);
        test::writeFile(root + "/a/big.iso", 2'000'000);
        test::writeFile(root + "/c/b/g.log", 7000);
        test::writeFile(root + "/top.log", 9000);
        test::writeFile(root + "/Sp ace", 1'500'000);
    }
    std::string root;
};

struct WalkCase {
    std::vector<std::string> patterns;
    // Entries below one already listed are not named again. The pattern "*" matches everything in
    // the place, yet just the four entries at its top are listed, as the walk never gets inside
    // them.
    std::vector<std::string> leftOut; // the topmost entries left out, below the root
};

const WalkCase walkCases[] = {
    {{"b"}, {"a/b", "c/b"}},
    {{"*.log"}, {"c/b/g.log", "top.log"}},
    {{"a/b", "node_modules"}, {"a/b", "a/node_modules"}},
    {{".*"}, {"a/b/.git"}},
    {{"*"}, {"a", "c", "top.log", "Sp ace"}},
    {{"a/*"}, {"a/b", "a/node_modules", "a/big.iso"}},
    {{"*.iso", "Sp?ace"}, {"a/big.iso", "Sp ace"}},
    {{"nothing-here"}, {}},
};

// The bytes an entry holds in an unfiltered walk: a folder's node, or a file's allocation.
std::int64_t bytesOf(const ScanResult& whole, const std::string& root, const std::string& relative) {
    // Follows the path one component at a time: "a/b/.git" goes from the root to a, then b, then
    // .git. A step without a node of that name sets n to null and ends the loop, and the size then
    // comes from the file's allocation on disk.
    const Node* n = whole.root.get();
    std::string rest = relative;
    while (n && !rest.empty()) {
        const auto slash = rest.find('/');
        const std::string name = rest.substr(0, slash);
        rest = slash == std::string::npos ? "" : rest.substr(slash + 1);
        const Node* next = nullptr;
        for (const Node* c : n->children)
            if (c->name == name) next = c;
        n = next;
    }
    return n ? n->size : test::allocated(root + "/" + relative);
}

using Walker = std::function<std::optional<ScanResult>(const std::string&, const Exclusions&)>;

// Runs every pattern list through every walker, with one and with three threads for the parallel
// one, and expects the same size and the same count of entries from each.
TEST(Exclusions, EveryWalkLeavesOutTheSameAndCountsNothingOfIt) {
    TempDir dir;
    const Place place(dir / "place");
    CancelFlag flag;
    const std::pair<const char*, Walker> walkers[] = {
        {"fts", [&](const std::string& p,
                    const Exclusions& e) { return Scanner::scanSerial(p, flag, {}, std::nullopt, e); }},
        {"parallel, one thread",
         [&](const std::string& p, const Exclusions& e) {
             return Scanner::scanParallel(p, flag, {}, 1, {}, std::nullopt, e);
         }},
        {"parallel, three threads",
         [&](const std::string& p, const Exclusions& e) {
             return Scanner::scanParallel(p, flag, {}, 3, {}, std::nullopt, e);
         }},
        {"descriptors",
         [&](const std::string& p, const Exclusions& e) {
             const int fd = ::open(p.c_str(), O_RDONLY | O_DIRECTORY);
             auto r = Scanner::scanSerialAt(fd, p, flag, {}, std::nullopt, 0, e);
             ::close(fd);
             return r;
         }},
    };
    // The unfiltered walk supplies the sizes to subtract, and must itself report nothing as left
    // out.
    const auto whole = Scanner::scanSerial(place.root, flag);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->excluded, 0);
    for (const auto& c : walkCases) {
        // Each entry's bytes are taken off once. This holds because no listed entry lies inside
        // another; otherwise the inner one would be subtracted twice.
        std::int64_t expected = whole->root->size;
        for (const auto& p : c.leftOut)
            expected -= bytesOf(*whole, place.root, p);
        for (const auto& [label, walk] : walkers) {
            const auto r = walk(place.root, Exclusions(c.patterns));
            ASSERT_TRUE(r) << label;
            // Uses the first pattern as the label, so every case needs at least one.
            const std::string what = std::string(label) + ", " + c.patterns[0];
            EXPECT_EQ(r->root->size, expected) << what;
            EXPECT_EQ(r->excluded, static_cast<std::int64_t>(c.leftOut.size())) << what;
            EXPECT_EQ(r->exclusions, c.patterns) << what;
            EXPECT_EQ(r->root->name, place.root) << what; // the root is never left out
        }
    }
}

TEST(Exclusions, AFolderWalkedAgainLeavesOutWhatTheWholeWalkDid) {
    TempDir dir;
    const Place place(dir / "place");
    CancelFlag flag;
    const Exclusions exclude({"node_modules", "*.iso"});
    auto shown = Scanner::scan(place.root, flag, {}, std::nullopt, exclude);
    ASSERT_TRUE(shown);
    Node* a = nullptr;
    for (Node* c : shown->root->children)
        if (c->name == "a") a = c;
    ASSERT_NE(a, nullptr);
    const std::int64_t before = a->size;
    // Grows a folder that the patterns leave out. If the second walk went into it, the size of a
    // would differ from the first scan.
    test::writeFile(place.root + "/a/node_modules/x/more.js", 800'000);
    auto request = Rescan::request(*a);
    // The patterns are put into the request by hand here, so that the new walk leaves out the same
    // names as the first.
    request.exclude = exclude;
    auto fresh = Rescan::walk(request, flag);
    auto* walked = std::get_if<ScanResult>(&fresh);
    ASSERT_NE(walked, nullptr);
    // The two are node_modules and big.iso, both directly inside a.
    EXPECT_EQ(walked->excluded, 2);
    EXPECT_EQ(walked->root->size, before); // what was added lies where the walk does not look
}

// A pattern that matches only an unreadable place takes it out of the count.
TEST(Exclusions, APlaceLeftOutIsNeverAnUnreadableOne) {
    TempDir dir;
    test::makeDir(dir / "p");
    test::makeDir(dir / "p/locked");
    ::chmod((dir / "p/locked").c_str(), 0);
    // Root can read a folder whatever its mode, so the scans run without privileges. Their counts
    // come back as one string, with the unreadable places before the slash and those left out
    // after it.
    const std::string counts = test::runUnprivileged([&] {
        CancelFlag flag;
        std::string out;
        for (const auto& r : {Scanner::scan(dir / "p", flag),
                              Scanner::scan(dir / "p", flag, {}, std::nullopt, Exclusions({"locked"})),
                              Scanner::scanSerial(dir / "p", flag, {}, std::nullopt, Exclusions({"locked"}))})
            out += r ? std::to_string(r->unreadable) + "/" + std::to_string(r->excluded) + " " : "none ";
        return out;
    });
    ::chmod((dir / "p/locked").c_str(), 0755);
    // Without a pattern the locked folder is one unreadable place. With the pattern it moves to
    // the other count, for both scanners, and is not reported twice.
    EXPECT_EQ(counts, "1/0 0/1 0/1 ");
}

} // namespace
