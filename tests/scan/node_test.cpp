#include "tree/node.h"
#include "tree/tree.h"

#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

using namespace tokiro;

namespace {

std::string bytes(std::size_t n, char first) {
    std::string s(n, 'x');
    if (n) s[0] = first;
    return s;
}

} // namespace

TEST(Node, NamesKeepEveryByteWhereverTheyAreKept) {
    // Lengths around what fits in the node, what runs on past it, and the 32-bit form; bytes
    // that are no UTF-8 and an inner NUL (an import may carry one) count as they are.
    const std::vector<std::string> names = {
        "",
        "a",
        bytes(11, 'b'),
        bytes(12, 'c'),
        bytes(13, 'd'),
        "\xff\xfe-not-utf8.bin",
        bytes(253, 'e'),
        bytes(254, 'f'),
        bytes(255, 'g'),
        bytes(4'000, 'h'),
        std::string("in\0side", 7),
    };
    Node root("/r", true, std::nullopt, nullptr);
    std::vector<Node*> made;
    // Made one after another, so that a name running past its node would run into the next.
    for (const auto& n : names)
        made.push_back(root.addChild(n, false, Category::other));
    Loose some;
    some.set(Category::music, 12'345);
    for (Node* n : made)
        n->loose = some;
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(made[i]->name.view(), names[i]);
        EXPECT_EQ(made[i]->name.c_str()[names[i].size()], '\0');
        EXPECT_EQ(made[i]->category, Category::other);
        EXPECT_EQ(made[i]->parent, &root);
        EXPECT_EQ(made[i]->loose, some);
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(i);
        Node* n = made[i];
        const std::string& other = names[names.size() - 1 - i];
        n->rename(other);
        EXPECT_EQ(n->name.view(), other);
        auto lone = std::make_unique<Node>(names[i], true, std::nullopt, nullptr);
        EXPECT_EQ(lone->name.view(), names[i]);
        lone->rename(other);
        EXPECT_EQ(lone->name.view(), other);
        EXPECT_EQ(lone->name.c_str()[other.size()], '\0');
    }
    // A new name written in place spills into no neighbour.
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(made[i]->name.view(), names[names.size() - 1 - i]);
        EXPECT_EQ(made[i]->loose, some);
    }
    EXPECT_EQ(root.name, "/r");
}

TEST(Node, LooseBytesReadBackAsSetWhateverTheirSize) {
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    constexpr auto min = std::numeric_limits<std::int64_t>::min();
    // Whole blocks, odd counts, the limits and negatives (a record may say so) take other forms.
    const std::int64_t values[] = {0,  1,  511, 512, 4'096, 12'345, 1'000'000'000'000, max, max / 512 * 512,
                                   -1, min};
    Node root("/r", true, std::nullopt, nullptr);
    Node* folder = root.addChild("f", true, std::nullopt);
    for (std::int64_t v : values) {
        SCOPED_TRACE(v);
        Loose want;
        want.set(Category::apps, v);
        want.set(Category::music, 7);
        want.set(Category::other, v);
        folder->loose = want;
        EXPECT_EQ(folder->loose, want);
        EXPECT_EQ(folder->loose.get(Category::apps), v);
        EXPECT_EQ(folder->loose.get(Category::photos), 0);
        EXPECT_EQ(
            folder->loose.entries(),
            (std::vector<Loose::Entry>{{Category::apps, v}, {Category::music, 7}, {Category::other, v}}));
    }
    // Changes on a node add up like a Loose's; clearing leaves no bucket.
    folder->loose = Loose{};
    EXPECT_TRUE(folder->loose.empty());
    folder->loose.add(Category::cache, 512);
    folder->loose.add(Category::cache, 1);
    folder->loose.add(Category::cache, max);
    EXPECT_EQ(folder->loose.get(Category::cache), max);
    EXPECT_EQ(folder->looseTotal(), max);
}

TEST(Node, ChildrenGrowOneByOneAndLeaveByIdentity) {
    Node root("/r", true, std::nullopt, nullptr);
    std::vector<Node*> kids;
    for (int i = 0; i < 100; ++i)
        kids.push_back(root.addChild(std::to_string(i), false, Category::other));
    ASSERT_EQ(root.children.size(), kids.size());
    EXPECT_TRUE(std::equal(root.children.begin(), root.children.end(), kids.begin()));

    EXPECT_TRUE(root.children.erase(kids[50]));
    EXPECT_FALSE(root.children.erase(kids[50]));
    EXPECT_FALSE(root.children.erase(&root));
    kids.erase(kids.begin() + 50);
    EXPECT_TRUE(std::equal(root.children.begin(), root.children.end(), kids.begin(), kids.end()));
    EXPECT_EQ(root.children.back(), kids.back());

    // Set whole, then grown again past the exact array.
    root.setChildren(root.arena(), std::span(kids).first(3));
    Node* more = root.addChild("more", false, Category::other);
    ASSERT_EQ(root.children.size(), 4u);
    EXPECT_EQ(root.children[2], kids[2]);
    EXPECT_EQ(root.children[3], more);
}

TEST(Node, ATreeOwnsWhatItAdoptsAndADetachedNodeFreesNothing) {
    auto root = std::make_unique<Node>("/r", true, std::nullopt, nullptr);
    Node* kept;
    {
        // Nodes made in another arena, as a walk's thread makes them, then adopted.
        Arena other;
        kept = Node::make(other, "a-name-longer-than-the-node-holds", true, Category::dev, root.get());
        kept->loose.assign(other, Loose::fromDense(1u << id(Category::dev), {0, 0, 0, 0, 0, 0, 4096}));
        Node* inner = Node::make(other, "inner", false, Category::dev, kept);
        kept->setChildren(other, std::span(&inner, 1));
        root->setChildren(root->arena(), std::span(&kept, 1));
        root->arena().adopt(other);
    }
    EXPECT_EQ(&kept->arena(), &root->arena());
    kept->loose.add(Category::dev, 512); // packed anew in the tree's own arena
    EXPECT_EQ(kept->loose.get(Category::dev), 4'608);
    EXPECT_EQ(kept->name, "a-name-longer-than-the-node-holds");
    EXPECT_EQ(kept->children[0]->name, "inner");

    // The detached node stays readable until its tree goes.
    kept->size = 10;
    root->size = 10;
    auto detached = Tree::detach(kept);
    ASSERT_EQ(detached.get(), kept);
    EXPECT_TRUE(root->children.empty());
    EXPECT_EQ(root->size, 0);
    detached.reset();
    EXPECT_EQ(kept->children[0]->name, "inner");
    root.reset();
}
