/*
 * Runs the scripts/deps shell script as a child process and checks its exit status and printed
 * text. One test collects the `--list` output of three sets through `listed` and compares them;
 * the others drive the script into refusing, the last with a PATH built from stubs and links so
 * that the machine's own tools do not decide the result.
 */
#include "support/fixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace tokiro;

namespace {

const std::string script = std::string(TOKIRO_SOURCE_DIR) + "/scripts/deps";

// A failed run gives an empty list even if it printed names, so the caller's one check for
// emptiness catches both a failure and silence.
std::vector<std::string> listed(const std::string& set) {
    int status = -1;
    const auto out = test::run("bash " + test::shellQuoted(script) + " --list " + set, &status);
    std::vector<std::string> names;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) names.push_back(line);
    return status == 0 ? names : std::vector<std::string>{};
}

bool holds(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

// `make run` installs only what building and running need; each later set adds to the one before.
TEST(Deps, EachSetAddsToTheOneBeforeAndRunHoldsNoTestTool) {
    const std::vector<std::string> sets = {"run", "deb", "test"};
    std::vector<std::vector<std::string>> lists;
    for (const auto& set : sets) {
        lists.push_back(listed(set));
        ASSERT_FALSE(lists.back().empty()) << "scripts/deps --list " << set << " listed nothing";
    }
    // Neighbours are enough: if run is within deb and deb within test, run is within test.
    for (std::size_t i = 1; i < lists.size(); ++i)
        for (const auto& name : lists[i - 1])
            EXPECT_TRUE(holds(lists[i], name))
                << name << " is in " << sets[i - 1] << " but not in " << sets[i];

    // The first set each tool belongs to: what builds or runs the program, what packs it, what tests it.
    const struct {
        const char* package;
        // Index into `sets`: 0 is run, 1 is deb, 2 is test.
        std::size_t firstSet;
    } tools[] = {{"g++", 0},
                 {"cmake", 0},
                 {"qt6-declarative-dev", 0},
                 {"libgtest-dev", 0},
                 {"fonts-noto-cjk", 0},
                 {"python3", 0},
                 {"dpkg-dev", 1},
                 {"lintian", 1},
                 {"file", 1},
                 {"xvfb", 2},
                 {"clang", 2},
                 {"clang-format", 2},
                 {"ncdu", 2},
                 {"gdu", 2},
                 {"trash-cli", 2},
                 {"libbenchmark-dev", 2},
                 {"appstream", 2},
                 {"python3-pyatspi", 2}};
    // Checks both directions: lintian, with 1, must be absent from run and present in deb and
    // test.
    for (const auto& tool : tools)
        for (std::size_t i = 0; i < lists.size(); ++i)
            EXPECT_EQ(holds(lists[i], tool.package), i >= tool.firstSet) << tool.package << " in " << sets[i];
}

TEST(Deps, AnUnknownSetIsRefusedNamingTheSets) {
    int status = -1;
    const auto out = test::run("bash " + test::shellQuoted(script) + " tests 2>&1", &status);
    EXPECT_EQ(status, 2) << out;
    EXPECT_NE(out.find("run|deb|test"), std::string::npos) << out;
    EXPECT_NE(out.find("tests"), std::string::npos) << out;
}

// Neither root nor sudo: the script says what to run as root instead of failing on a missing command.
TEST(Deps, WithoutRootOrSudoItSaysWhatToRunAsRoot) {
    test::TempDir dir;
    const std::string bin = dir / "bin";
    test::makeDir(bin);
    // Nothing is installed, apt-get says so if it is called, and there is no sudo.
    test::run("printf '#!/bin/sh\\nexit 1\\n' > " + test::shellQuoted(bin + "/dpkg-query"));
    test::run("printf '#!/bin/sh\\necho apt-get was called\\n' > " + test::shellQuoted(bin + "/apt-get"));
    test::run("chmod 755 " + test::shellQuoted(bin + "/dpkg-query") + " " +
              test::shellQuoted(bin + "/apt-get"));
    // The script will see only `bin`, so the real tools it may use are linked in one by one; sudo
    // stays unfindable.
    for (const std::string tool : {"grep", "id"}) {
        auto path = test::run("command -v " + tool);
        // Cuts the trailing newline. For empty output npos + 1 wraps to 0, the string stays empty
        // and the assertion below reports the tool.
        path.erase(path.find_last_not_of('\n') + 1);
        ASSERT_FALSE(path.empty()) << tool;
        test::makeSymlink(path, bin + "/" + tool);
    }
    const auto out = test::runUnprivileged([&] {
        int status = -1;
        // bash is given by its full path because the emptied environment's PATH does not hold it.
        const auto text = test::run("env -i PATH=" + test::shellQuoted(bin) + " /bin/bash " +
                                        test::shellQuoted(script) + " run 2>&1",
                                    &status);
        // Status and text travel in the one returned string; the newline keeps 1 apart from 127.
        return std::to_string(status) + "\n" + text;
    });
    EXPECT_EQ(out.rfind("1\n", 0), 0u) << out;
    EXPECT_NE(out.find("As root, run:"), std::string::npos) << out;
    EXPECT_NE(out.find("apt-get install --no-install-recommends g++ cmake"), std::string::npos) << out;
    EXPECT_EQ(out.find("sudo: "), std::string::npos) << out;
    EXPECT_EQ(out.find("apt-get was called"), std::string::npos) << out;
}
