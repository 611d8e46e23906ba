// rmlint's and jdupes's groups of one fixture against ours, as sets of inodes: the three list hard
// links differently (jdupes one name per inode, rmlint every name, we the names the walk kept).
#include "copies.h"
#include "dupes/finder.h"
#include "support/fixture.h"

#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace tokiro {
namespace {

bool installed(const char* program) {
    int status = 0;
    test::run(std::string("command -v ") + program + " >/dev/null 2>&1", &status);
    return status == 0;
}

// jdupes's default output: one path a line, a blank line after each group.
std::vector<std::vector<std::string>> jdupesGroups(const std::string& text) {
    std::vector<std::vector<std::string>> out(1);
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) {
            if (!out.back().empty()) out.emplace_back();
        } else {
            out.back().push_back(line);
        }
    }
    if (out.back().empty()) out.pop_back();
    return out;
}

// The value of `"key": "…"` on a line of rmlint's JSON, which writes one key a line and the
// names' bytes as they are (not always UTF-8, so no JSON parser here).
std::optional<std::string> field(const std::string& line, const std::string& key) {
    const std::string head = "\"" + key + "\": \"";
    const auto at = line.find(head);
    if (at == std::string::npos) return std::nullopt;
    std::string value;
    for (std::size_t i = at + head.size(); i < line.size() && line[i] != '"'; ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) ++i;
        value += line[i];
    }
    return value;
}

std::vector<std::vector<std::string>> rmlintGroups(const std::string& text) {
    std::map<std::string, std::vector<std::string>> byChecksum;
    std::istringstream in(text);
    std::string type, checksum;
    for (std::string line; std::getline(in, line);) {
        if (auto t = field(line, "type")) type = *t;
        if (auto c = field(line, "checksum")) checksum = *c;
        if (auto p = field(line, "path"); p && type == "duplicate_file") byChecksum[checksum].push_back(*p);
        if (line.starts_with("}")) type.clear();
    }
    std::vector<std::vector<std::string>> out;
    for (auto& [sum, paths] : byChecksum)
        out.push_back(std::move(paths));
    return out;
}

class Peers : public ::testing::Test {
protected:
    void SetUp() override {
        tree_ = test::makeCopiesTree(dir_.path());
        const auto r = Dupes::findIn(tree_.folder, CancelFlag{});
        ASSERT_TRUE(r);
        ours_ = test::inodeGroups(*r);
        // Every group of the fixture, the locked file among them when root can read it.
        ASSERT_EQ(ours_.size(), tree_.reflinked ? 7u : 6u);
    }
    test::TempDir dir_;
    test::CopiesTree tree_;
    test::InodeGroups ours_;
};

TEST_F(Peers, SameGroupsAsJdupes) {
    if (!installed("jdupes")) GTEST_SKIP() << "jdupes is not installed (scripts/deps test)";
    int status = -1;
    const auto out = test::run(
        "jdupes -q -r -X size+=:1000000 " + test::shellQuoted(tree_.folder) + " 2>/dev/null", &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(test::inodeGroups(jdupesGroups(out)), ours_);
}

TEST_F(Peers, SameGroupsAsRmlint) {
    if (!installed("rmlint")) GTEST_SKIP() << "rmlint is not installed (scripts/deps test)";
    const std::string json = dir_ / "rmlint.json";
    int status = -1;
    test::run("rmlint -o json:" + test::shellQuoted(json) + " -T df --size 1000000 " +
                  test::shellQuoted(tree_.folder) + " >/dev/null 2>&1",
              &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(test::inodeGroups(rmlintGroups(test::contents(json))), ours_);
}

} // namespace
} // namespace tokiro
