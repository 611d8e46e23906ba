/*
 * Checks the path and title of each kind of target, including that a folder's path stays exactly
 * as given.
 */
#include "tree/target.h"

#include <gtest/gtest.h>

using namespace tokiro;

TEST(Target, PathsAndTitles) {
    EXPECT_EQ(Target::folder("/Users/x/Documents").rootTitle(), "Documents");
    EXPECT_EQ(Target::folder("relative/../odd/").path(), "relative/../odd/");
    EXPECT_EQ(Target::home().rootTitle(), "ホーム");
    EXPECT_EQ(Target::wholeDisk().path(), "/");
    EXPECT_FALSE(Target::wholeDisk().rootTitle().empty());
    // home() already ran above; its path must still follow HOME as set now.
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(Target::home().path(), "/home/someone");
}
