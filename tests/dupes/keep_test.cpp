/*
 * Checks which copy of a group is kept under each rule. The function under test takes the copies
 * in path order, a rule and an optional folder, and returns an index into the list. A table of
 * cases covers ties, folder matching and the fallback to the oldest.
 */
#include "dupes/keep.h"

#include <gtest/gtest.h>
#include <vector>

namespace tokiro {
namespace {

using Dupes::Copy;
using Dupes::Keep;

TEST(Keeper, EachRuleKeepsItsCopyAndTiesGoToTheFirst) {
    // In the group's order (by path), with their modification times.
    const std::vector<Copy> group = {
        {"/h/a/photos/img.jpg", 300},
        {"/h/b/img.jpg", 100},
        {"/h/backup/old/img.jpg", 100},
        {"/h/c/img.jpg", 500},
    };
    // With equal times, both the oldest and the newest rule must settle on index 0.
    const std::vector<Copy> sameTimes = {{"/h/x/f", 7}, {"/h/y/f", 7}};
    const std::vector<Copy> one = {{"/h/only", 1}};
    // "/h/backup" picks index 2 although index 1 is just as old, because only index 2 lies inside.
    // "/h/backup/ol" matches no whole folder name, so the oldest wins: time 100 occurs at 1 and 2,
    // and the first is taken.
    struct Case {
        const char* label;
        const std::vector<Copy>& copies;
        Keep rule;
        const char* folder;
        std::size_t kept;
    } cases[] = {
        {"oldest, first of two equally old", group, Keep::oldest, "", 1},
        {"newest", group, Keep::newest, "", 3},
        {"shortest path, first of two as short", group, Keep::shortestPath, "", 1},
        {"in a folder", group, Keep::inFolder, "/h/backup", 2},
        {"in a folder given with a slash", group, Keep::inFolder, "/h/backup/", 2},
        {"oldest of several in the folder", group, Keep::inFolder, "/h", 1},
        {"a name that only starts like the folder is outside", group, Keep::inFolder, "/h/backup/ol", 1},
        {"none in the folder: the oldest", group, Keep::inFolder, "/elsewhere", 1},
        {"no folder chosen: the oldest", group, Keep::inFolder, "", 1},
        {"the root holds every path", group, Keep::inFolder, "/", 1},
        {"equal times, oldest", sameTimes, Keep::oldest, "", 0},
        {"equal times, newest", sameTimes, Keep::newest, "", 0},
        {"one copy", one, Keep::newest, "", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Dupes::keeper(c.copies, c.rule, c.folder), c.kept) << c.label;
    // An empty group also gives 0, which is no valid index there, so a caller must check for
    // emptiness before using it.
    EXPECT_EQ(Dupes::keeper({}, Keep::oldest), 0u);
}

} // namespace
} // namespace tokiro
