/*
 * Checks that the categories' numbers, their order in `allCategories` and their Japanese texts
 * agree with each other.
 */
#include "tree/category.h"

#include <gtest/gtest.h>
#include <set>

using namespace tokiro;

TEST(Category, RawValuesRoundTripAndOutOfRangeGivesNothing) {
    for (int i = 0; i < categoryCount; ++i) {
        auto c = categoryFromRaw(i);
        ASSERT_TRUE(c.has_value());
        EXPECT_EQ(id(*c), i);
        EXPECT_EQ(allCategories[static_cast<std::size_t>(i)], *c);
    }
    EXPECT_FALSE(categoryFromRaw(12));
    EXPECT_FALSE(categoryFromRaw(-1));
    // Cut to 32 bits this would be 0, a valid category, so the range has to be checked at full
    // width.
    EXPECT_FALSE(categoryFromRaw(INT64_MIN));
}

TEST(Category, TitlesAreTheFixedTextsAndDistinct) {
    EXPECT_EQ(title(Category::apps), "アプリ");
    EXPECT_EQ(title(Category::archives), "圧縮・インストーラ");
    EXPECT_EQ(title(Category::trash), "ゴミ箱");
    EXPECT_EQ(hint(Category::trash), "空にすると、この分が空く");
    EXPECT_EQ(title(Category::other), "その他");
    // Equal titles would merge here and leave the set short of `categoryCount`.
    std::set<std::string_view> titles;
    for (auto c : allCategories) {
        titles.insert(title(c));
        EXPECT_FALSE(hint(c).empty());
    }
    EXPECT_EQ(titles.size(), static_cast<std::size_t>(categoryCount));
}
