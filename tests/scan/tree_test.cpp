/*
 * Checks copying, ancestry and removal on a small tree with sizes written by hand. Detaching hands
 * the subtree to the caller and lowers the size of each ancestor, but leaves the removed node's
 * parent pointer in place. That is why the two ancestry checks can disagree: one is satisfied by
 * parent links, the other also needs the child lists to lead to the node. Two tests go to
 * extremes, with a very deep chain and with sizes at the 64-bit limits.
 */
#include "tree/tree.h"

#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <string>

using namespace tokiro;

namespace {

// root (100)
// ├── a/ (60)
// │   ├── a1 (40, loose photos 5)
// │   └── a2 (20)
// └── b (40)
struct Fixture {
    // Owns the whole tree; the raw pointers below only borrow from it. After a detach, those into
    // the removed part stay valid only as long as the returned owner lives.
    std::unique_ptr<Node> root = std::make_unique<Node>("/r", true, std::nullopt, nullptr);
    Node* a;
    Node* a1;
    Node* a2;
    Node* b;

    Fixture() {
        root->size = 100;
        a = root->addChild("a", true, std::nullopt);
        a->size = 60;
        a1 = a->addChild("a1", false, Category::photos);
        a1->size = 40;
        // Kept on the folder a, apart from its children, whose 40 + 20 already make up its 60.
        a->loose.set(Category::photos, 5);
        a2 = a->addChild("a2", false, Category::documents);
        a2->size = 20;
        b = root->addChild("b", false, Category::videos);
        b->size = 40;
    }
};

// Every field a copy must carry, and that each child's parent is the copy's own node.
void expectSameTree(const Node& want, const Node& got, const Node* gotParent) {
    EXPECT_EQ(got.name, want.name);
    EXPECT_EQ(got.size, want.size);
    EXPECT_EQ(got.isDirectory, want.isDirectory);
    EXPECT_EQ(got.category, want.category);
    EXPECT_EQ(got.loose, want.loose);
    EXPECT_EQ(got.parent, gotParent);
    // Stops this call before the loop could index past the shorter list.
    ASSERT_EQ(got.children.size(), want.children.size());
    for (std::size_t i = 0; i < want.children.size(); ++i) {
        // Equal values are not enough: a child at the same address would be shared, not copied.
        EXPECT_NE(got.children[i], want.children[i]);
        expectSameTree(*want.children[i], *got.children[i], &got);
    }
}

} // namespace

TEST(Tree, CloneIsDeepAndRootless) {
    Fixture f;
    struct Case {
        const char* name;
        std::function<Node*(Fixture&)> from;
    };
    const Case cases[] = {
        {"whole tree", [](Fixture& x) { return x.root.get(); }},
        {"inner folder loses its parent", [](Fixture& x) { return x.a; }},
        {"leaf", [](Fixture& x) { return x.b; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Node* from = c.from(f);
        auto copy = Tree::clone(*from);
        // The null parent holds for an inner folder too, although the node it was copied from has
        // one.
        expectSameTree(*from, *copy, nullptr);
    }
    // A copy shares nothing: changing it leaves the original as it was.
    auto copy = Tree::clone(*f.root);
    // Children keep the order they were added in, so this is the copy of a1.
    copy->children[0]->children[0]->size = 1;
    copy->children[0]->loose.set(Category::photos, 9);
    EXPECT_EQ(f.a1->size, 40);
    EXPECT_EQ(f.a->loose.get(Category::photos), 5);
}

TEST(Tree, CloneOfADeepChainKeepsEveryLevel) {
    // Deeper than a recursive copy would survive on a small stack.
    auto root = std::make_unique<Node>("/deep", true, std::nullopt, nullptr);
    Node* n = root.get();
    const int depth = 200000;
    for (int i = 0; i < depth; ++i)
        n = n->addChild("d", true, std::nullopt);
    // Only the deepest node gets this size, so finding it in the copy shows that the contents of
    // the last level came along. The recursive comparison above is not used here, as it would need
    // a stack frame per level. Both chains are also destroyed when the test ends, so that must
    // cope with the depth as well.
    n->size = 7;
    auto copy = Tree::clone(*root);
    int levels = 0;
    const Node* c = copy.get();
    for (; !c->children.empty(); c = c->children[0])
        ++levels;
    EXPECT_EQ(levels, depth);
    EXPECT_EQ(c->size, 7);
}

TEST(Tree, AttachedAndWithin) {
    Fixture f;
    // Same shape and names as the first tree, so only the identity of the nodes can tell them
    // apart.
    Fixture other;
    struct Case {
        const char* name;
        const Node* node;
        const Node* relative;
        bool attached;
        bool within;
    };
    const Case cases[] = {
        {"root itself", f.root.get(), f.root.get(), true, true},
        {"grandchild under root", f.a1, f.root.get(), true, true},
        {"grandchild under its folder", f.a1, f.a, true, true},
        {"sibling", f.b, f.a, false, false},
        {"ancestor is not inside its child", f.root.get(), f.a, false, false},
        {"node of another tree", other.a1, f.root.get(), false, false},
        {"null node", nullptr, f.root.get(), false, false},
        {"null root", f.a1, nullptr, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Tree::attached(c.node, c.relative), c.attached);
        EXPECT_EQ(Tree::within(c.node, c.relative), c.within);
    }
}

TEST(Tree, DetachedNodeIsNoLongerAttachedThoughItKeepsItsParent) {
    Fixture f;
    auto owned = Tree::detach(f.a);
    ASSERT_EQ(owned.get(), f.a);
    // Parent links alone still lead to the root: only the child lists tell.
    EXPECT_TRUE(Tree::within(f.a1, f.root.get()));
    // a1 is still in a's child list, but a is no longer in the root's, so one broken link higher
    // up is enough.
    EXPECT_FALSE(Tree::attached(f.a1, f.root.get()));
    EXPECT_FALSE(Tree::attached(f.a, f.root.get()));
    EXPECT_TRUE(Tree::attached(f.b, f.root.get()));
}

TEST(Tree, DetachSubtractsFromEveryAncestor) {
    struct Case {
        const char* name;
        std::function<Node*(Fixture&)> node;
        // Sizes expected afterwards. Taking out a1 (40) leaves a with 60 − 40 = 20 and the root
        // with 100 − 40 = 60. Taking out a itself lowers only the root, to 40; a keeps its 60 and
        // both children.
        std::int64_t root, a;
        std::size_t rootChildren, aChildren;
    };
    const Case cases[] = {
        {"grandchild", [](Fixture& f) { return f.a1; }, 60, 20, 2, 1},
        {"folder with children", [](Fixture& f) { return f.a; }, 40, 60, 1, 2},
        {"leaf under root", [](Fixture& f) { return f.b; }, 60, 60, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        Node* node = c.node(f);
        // The owner has to stay in scope: when a itself is taken out, the checks below still read
        // it.
        auto owned = Tree::detach(node);
        ASSERT_EQ(owned.get(), node);
        EXPECT_EQ(f.root->size, c.root);
        EXPECT_EQ(f.a->size, c.a);
        EXPECT_EQ(f.root->children.size(), c.rootChildren);
        EXPECT_EQ(f.a->children.size(), c.aChildren);
    }
}

TEST(Tree, DetachRefusesWhatIsNotAChild) {
    Fixture f;
    // The root has no parent; a node already taken out is no longer among its parent's children.
    EXPECT_EQ(Tree::detach(f.root.get()), nullptr);
    EXPECT_EQ(Tree::detach(nullptr), nullptr);
    // Held so that a2 is still a live node when it is passed in again.
    auto owned = Tree::detach(f.a2);
    ASSERT_NE(owned, nullptr);
    EXPECT_EQ(Tree::detach(f.a2), nullptr);
    // Reduced by a2's 20 once only; the refused second call must leave the sizes alone.
    EXPECT_EQ(f.root->size, 80);
    EXPECT_EQ(f.a->size, 40);
}

TEST(Tree, DetachSaturatesOnStoredExtremes) {
    // A record may hold any 64-bit size; taking a huge negative child out of a huge parent
    // must stop at the limit instead of wrapping round.
    Fixture f;
    f.root->size = std::numeric_limits<std::int64_t>::max();
    f.a->size = std::numeric_limits<std::int64_t>::max();
    f.a1->size = std::numeric_limits<std::int64_t>::min();
    // The result is dropped, which frees a1 at once, so only its ancestors are read below.
    // Subtracting the minimum from the maximum would give 2^64 − 1, far beyond the range, so both
    // ancestors stay at the maximum.
    Tree::detach(f.a1);
    EXPECT_EQ(f.a->size, std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(f.root->size, std::numeric_limits<std::int64_t>::max());
}
