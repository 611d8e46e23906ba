/*
 * Checks the rules that turn directory entries into a tree with sizes. A file is first classified
 * from its name, its folder and its stat data, then placed in a pending batch, either as a node or
 * as bytes in a category's loose bucket, and the batch is settled into the folder. Sub-folders
 * become nodes at once, holding only their own bytes. A finishing pass then adds loose bytes and
 * children to each folder, the deepest first.
 */
#include "scan/walk_rules.h"

#include <gtest/gtest.h>
#include <limits>

using namespace tokiro;
using namespace tokiro::Scanner;
using C = Category;

namespace {

// Only the block and link counts are set and the rest is zero, so the outcomes below depend on
// these two alone.
struct stat entry(std::int64_t blocks, nlink_t links) {
    struct stat st {};
    st.st_blocks = static_cast<blkcnt_t>(blocks);
    st.st_nlink = links;
    return st;
}

// A node added to `folder` at once, for trees whose sizes are what a case is about.
Node* addNode(Node& folder, const char* name, bool isDirectory, std::optional<Category> category,
              std::int64_t bytes) {
    Node* n = folder.addChild(name, isDirectory, category);
    n->size = bytes;
    return n;
}

} // namespace

TEST(WalkRules, EachFileBecomesANodeLooseBytesOrIsHeldBack) {
    // Two independent questions make four outcomes: more than smallFileBlocks blocks gives a node
    // instead of loose bytes, and more than one link holds the file back. A file of exactly
    // smallFileBlocks is still loose.
    enum Outcome { node, loose, heldBackNode, heldBackLoose };
    struct Case {
        const char* name;
        std::optional<Category> folder;
        std::int64_t blocks;
        nlink_t links;
        Outcome outcome;
        Category category;
    } cases[] = {
        {"empty.txt", std::nullopt, 0, 1, loose, C::documents},
        {"under.mov", std::nullopt, WalkRules::smallFileBlocks, 1, loose, C::videos},
        {"over.mov", std::nullopt, WalkRules::smallFileBlocks + 1, 1, node, C::videos},
        {"huge", std::nullopt, 1 << 30, 1, node, C::other},
        // A folder's own category wins over the file's extension.
        {"inside.mov", C::apps, 8, 1, loose, C::apps},
        {"inside.zip", C::cache, WalkRules::smallFileBlocks + 1, 1, node, C::cache},
        {"linked.jpg", std::nullopt, 8, 2, heldBackLoose, C::photos},
        {"linked.iso", std::nullopt, WalkRules::smallFileBlocks + 1, 3, heldBackNode, C::archives},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Node folder("f", true, c.folder, nullptr);
        const struct stat st = entry(c.blocks, c.links);
        const auto f = WalkRules::file(folder, c.name, st);
        EXPECT_EQ(f.category, c.category);
        // Blocks count 512 bytes each. The case with 1 << 30 blocks comes to 2^39 bytes, which
        // needs 64-bit arithmetic.
        EXPECT_EQ(f.bytes, c.blocks * 512);
        EXPECT_EQ(WalkRules::allocatedBytes(st), c.blocks * 512);
        EXPECT_EQ(WalkRules::isHeldBack(st), c.outcome == heldBackNode || c.outcome == heldBackLoose);
        EXPECT_EQ(f.large, c.outcome == node || c.outcome == heldBackNode);

        WalkRules::Pending pending;
        // Held-back files are placed here just like the others, so place does not itself consult
        // isHeldBack.
        Node* placed = WalkRules::place(folder.arena(), folder, pending.children, pending.loose, c.name, f);
        pending.settle(folder.arena(), folder);
        if (f.large) {
            ASSERT_EQ(folder.children.size(), 1u);
            // The pointer returned before settling must still be the node found in the folder
            // afterwards.
            EXPECT_EQ(placed, folder.children[0]);
            EXPECT_EQ(placed->name, c.name);
            EXPECT_EQ(placed->size, c.blocks * 512);
            EXPECT_EQ(placed->category, c.category);
            EXPECT_EQ(placed->parent, &folder);
            EXPECT_FALSE(placed->isDirectory);
            EXPECT_TRUE(folder.loose.empty());
        } else {
            EXPECT_EQ(placed, nullptr);
            EXPECT_TRUE(folder.children.empty());
            // The bucket exists even for no bytes: the file still names its category.
            EXPECT_EQ(folder.loose.entries(), (std::vector<Loose::Entry>{{c.category, c.blocks * 512}}));
        }
    }
}

TEST(WalkRules, SubFoldersTakeTheirCategoryFromNameAndParent) {
    Node root("/r", true, std::nullopt, nullptr);
    const struct stat st = entry(8, 2); // a folder's link count means nothing here
    // One batch for each parent: top takes the children of root, inside those of Tool.app. Neither
    // is settled, as the checks use the returned pointers.
    WalkRules::Pending top, inside;
    Node* plain = WalkRules::addFolder(root.arena(), root, top.children, "plain", "/r/plain", st);
    Node* app = WalkRules::addFolder(root.arena(), root, top.children, "Tool.app", "/r/Tool.app", st);
    Node* inner =
        WalkRules::addFolder(root.arena(), *app, inside.children, "Contents", "/r/Tool.app/Contents", st);
    EXPECT_EQ(plain->category, std::nullopt);
    EXPECT_EQ(app->category, C::apps);
    // Nothing in the name Contents says apps; the category comes from the parent.
    EXPECT_EQ(inner->category, C::apps);
    for (const Node* n : {plain, app, inner}) {
        EXPECT_TRUE(n->isDirectory);
        // Own blocks only, 4096 bytes, even for Tool.app, which has a child pending.
        EXPECT_EQ(n->size, 8 * 512);
    }
    EXPECT_EQ(inner->parent, app);
}

TEST(WalkRules, AFolderIsItsOwnSizeItsLooseBytesItsFilesAndItsSubFolders) {
    // root (10) ─ a (20, loose 3) ─ b (40, loose 5 + 6, file 1000)
    //           └ file 700, loose 1
    Node root("/r", true, std::nullopt, nullptr);
    root.size = 10;
    root.loose.add(C::other, 1);
    Node* a = addNode(root, "a", true, std::nullopt, 20);
    addNode(root, "big", false, C::other, 700);
    a->loose.add(C::music, 3);
    Node* b = addNode(*a, "b", true, std::nullopt, 40);
    b->loose.add(C::photos, 5);
    b->loose.add(C::videos, 6);
    addNode(*b, "file", false, C::other, 1000);

    // Until this call each folder's size is its own bytes alone. It works out as b = 1051, then a
    // = 20 + 3 + 1051 = 1074, then root = 10 + 1 + 700 + 1074 = 1785.
    WalkRules::finishTree(root);
    EXPECT_EQ(b->size, 40 + 5 + 6 + 1000);
    EXPECT_EQ(a->size, 20 + 3 + b->size);
    EXPECT_EQ(root.size, 10 + 1 + 700 + a->size);
    EXPECT_EQ(root.children[1]->size, 700); // files keep their own size

    // One folder at a time gives the same, once its sub-folders are done.
    Node again("/r", true, std::nullopt, nullptr);
    Node* sub = addNode(again, "sub", true, std::nullopt, 20);
    sub->loose.add(C::music, 3);
    // The sub-folder goes first and becomes 23. In the reverse order its parent would take up only
    // the 20 it started with.
    WalkRules::finishFolder(*sub);
    WalkRules::finishFolder(again);
    EXPECT_EQ(again.size, 23);
}

TEST(WalkRules, FolderSizesSaturateInsteadOfWrapping) {
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    Node root("/r", true, std::nullopt, nullptr);
    root.size = 4096;
    Node* a = addNode(root, "a", true, std::nullopt, max / 2);
    // Twice max / 2 is max - 1, so a and x still fit together, and y is what first passes the
    // limit.
    addNode(*a, "x", false, C::other, max / 2);
    addNode(*a, "y", false, C::other, max / 2);
    a->loose.add(C::other, max);
    addNode(root, "z", false, C::other, max);

    WalkRules::finishTree(root);
    EXPECT_EQ(a->size, max);
    EXPECT_EQ(root.size, max);
}
