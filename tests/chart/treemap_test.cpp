#include "chart/sunburst.h"
#include "chart/treemap.h"
#include "example_tree.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <limits>
#include <random>

namespace tokiro {
namespace {

using test::addFile;
using test::addFolder;
using Treemap::Rect;
using Treemap::Tile;

std::unique_ptr<Node> folderOf(const std::vector<std::int64_t>& sizes,
                               std::optional<std::int64_t> size = {}) {
    auto root = std::make_unique<Node>("/t", true, Category::other, nullptr);
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        addFile(*root, "c" + std::to_string(i), sizes[i]);
        sum += sizes[i];
    }
    root->size = size.value_or(sum);
    return root;
}

// The rectangle a tile's children share: its inside, or the bounds for the focus's children.
Rect insideOf(const std::vector<Tile>& tiles, const Tile& t, Rect bounds) {
    return t.parent < 0 ? bounds : Treemap::inside(tiles[t.parent]);
}

const Tile* tileOf(const std::vector<Tile>& tiles, const Node* n) {
    for (const auto& t : tiles)
        if (t.node == n) return &t;
    return nullptr;
}

void expectRect(const Rect& r, const Rect& want, const char* what) {
    EXPECT_NEAR(r.x, want.x, 1e-6) << what;
    EXPECT_NEAR(r.y, want.y, 1e-6) << what;
    EXPECT_NEAR(r.w, want.w, 1e-6) << what;
    EXPECT_NEAR(r.h, want.h, 1e-6) << what;
}

// The method's own worked example (sizes 6, 6, 4, 3, 2, 2, 1 in a 6 × 4 rectangle), at 100
// pixels a unit: rows are grown while their worst aspect ratio improves, and no further.
TEST(Treemap, LaysOutTheSquarifiedExampleRowByRow) {
    auto root = folderOf({6, 6, 4, 3, 2, 2, 1});
    const auto tiles = Treemap::layout(*root, {0, 0, 600, 400});
    ASSERT_EQ(tiles.size(), 7u);
    const Rect want[] = {
        {0, 0, 300, 200},
        {0, 200, 300, 200},
        {300, 0, 1200.0 / 7, 700.0 / 3},
        {300 + 1200.0 / 7, 0, 900.0 / 7, 700.0 / 3},
        {300, 700.0 / 3, 120, 500.0 / 3},
        {420, 700.0 / 3, 120, 500.0 / 3},
        {540, 700.0 / 3, 60, 500.0 / 3},
    };
    for (std::size_t i = 0; i < tiles.size(); ++i)
        expectRect(tiles[i].rect, want[i], ("tile " + std::to_string(i)).c_str());
}

TEST(Treemap, EqualItemsInASquareMakeSquares) {
    for (int n : {4, 9, 16}) {
        SCOPED_TRACE(n);
        auto root = folderOf(std::vector<std::int64_t>(n, 10));
        const auto tiles = Treemap::layout(*root, {0, 0, 300, 300});
        ASSERT_EQ(tiles.size(), static_cast<std::size_t>(n));
        for (const auto& t : tiles)
            EXPECT_NEAR(t.rect.w / t.rect.h, 1, 1e-9);
    }
}

// Random trees, sizes that do and do not add up, a child claimed larger than its folder, and
// odd bounds: every tile lies in its folder's inside, takes its share of it within a pixel,
// and the list is in pre-order with each subtree's end where it belongs.
TEST(Treemap, TilesStayInsideTheirFolderAndTakeTheirShare) {
    struct Case {
        const char* what;
        std::uint64_t seed;
        double looseShare; // of each folder's size beyond its children
        bool overfull;     // one child per folder claims more than the folder
        Rect bounds;
    };
    const Case cases[] = {
        {"sizes add up", 1, 0, false, {0, 0, 440, 440}},
        {"loose small files", 2, 0.2, false, {10, 20, 700, 300}},
        {"children add up to more", 3, 0, true, {0, 0, 320, 500}},
        {"a narrow strip", 4, 0.1, false, {0, 0, 2000, 40}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        std::mt19937_64 rng(k.seed);
        auto root = std::make_unique<Node>("/r", true, Category::other, nullptr);
        std::function<std::int64_t(Node&, int)> fill = [&](Node& folder, int depth) {
            std::int64_t sum = 0;
            const int n = 1 + static_cast<int>(rng() % 12);
            for (int i = 0; i < n; ++i) {
                const bool isFolder = depth < 4 && rng() % 3 == 0;
                Node* c = folder.addChild("n" + std::to_string(i), isFolder, Category::other);
                c->size = isFolder ? fill(*c, depth + 1) : 1 + static_cast<std::int64_t>(rng() % 1'000'000);
                sum += c->size;
            }
            folder.size = sum + static_cast<std::int64_t>(k.looseShare * static_cast<double>(sum));
            if (k.overfull) folder.children[0]->size = folder.size * 2;
            return folder.size;
        };
        fill(*root, 0);
        const auto tiles = Treemap::layout(*root, k.bounds);
        ASSERT_FALSE(tiles.empty());
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            const Tile& t = tiles[i];
            SCOPED_TRACE("tile " + std::to_string(i));
            const Rect in = insideOf(tiles, t, k.bounds);
            constexpr double e = 1e-6;
            EXPECT_GE(t.rect.x, in.x - e);
            EXPECT_GE(t.rect.y, in.y - e);
            EXPECT_LE(t.rect.x + t.rect.w, in.x + in.w + e);
            EXPECT_LE(t.rect.y + t.rect.h, in.y + in.h + e);
            EXPECT_GE(t.rect.area(), Treemap::minArea - e);
            ASSERT_GT(t.end, static_cast<int>(i));
            if (t.parent >= 0) {
                EXPECT_LT(t.parent, static_cast<int>(i));
                EXPECT_LE(t.end, tiles[t.parent].end);
                EXPECT_EQ(t.depth, tiles[t.parent].depth + 1);
            }
            // The share of the folder's inside: of its size, or of its children's when they claim more.
            const Node* folder = t.parent < 0 ? root.get() : tiles[t.parent].node;
            std::int64_t whole = 0;
            for (const auto& c : folder->children)
                whole += std::min(c->size, folder->size);
            whole = std::max(whole, folder->size);
            const double share = static_cast<double>(t.bytes) / static_cast<double>(whole);
            EXPECT_NEAR(t.rect.area(), share * in.area(), 1.0);
        }
    }
}

TEST(Treemap, ChildrenGoLargestFirstAndEqualSizesKeepTheirOrder) {
    auto root = folderOf({5, 30, 5, 60, 5});
    const auto tiles = Treemap::layout(*root, {0, 0, 400, 400});
    std::vector<std::string> names;
    for (const auto& t : tiles)
        names.push_back(Treemap::name(t));
    EXPECT_EQ(names, (std::vector<std::string>{"c3", "c1", "c0", "c2", "c4"}));
    // And the same again: nothing depends on more than the tree.
    const auto again = Treemap::layout(*root, {0, 0, 400, 400});
    ASSERT_EQ(again.size(), tiles.size());
    for (std::size_t i = 0; i < tiles.size(); ++i)
        EXPECT_EQ(again[i].rect, tiles[i].rect);
}

// Loose files and children too small to draw become one grey tile after the folder's children.
TEST(Treemap, AFoldersSmallFilesAreOneTileAtItsEnd) {
    auto root = std::make_unique<Node>("/t", true, Category::other, nullptr);
    root->size = 10'000;
    Node* a = addFolder(*root, "a", 6'000);
    addFile(*a, "f", 3'000);
    addFile(*a, "g", 2'000);
    addFile(*root, "b", 3'000);
    // 1 byte of 10,000 in 100 × 100 pixels is one square pixel: no tile of its own.
    for (int i = 0; i < 50; ++i)
        addFile(*root, "speck" + std::to_string(i), 1);
    const auto tiles = Treemap::layout(*root, {0, 0, 100, 100});
    ASSERT_EQ(tiles.size(), 6u);
    EXPECT_EQ(Treemap::name(tiles[0]), "a");
    EXPECT_EQ(Treemap::name(tiles[1]), "f");
    EXPECT_EQ(Treemap::name(tiles[2]), "g");
    EXPECT_TRUE(tiles[3].isSmall());
    EXPECT_EQ(tiles[3].parent, 0);
    EXPECT_EQ(tiles[3].bytes, 1'000);
    EXPECT_EQ(Treemap::name(tiles[4]), "b");
    EXPECT_TRUE(tiles[5].isSmall());
    EXPECT_EQ(tiles[5].parent, -1);
    EXPECT_EQ(tiles[5].bytes, 1'000);
    EXPECT_EQ(Treemap::name(tiles[5]), Sunburst::remainderName);
    for (int i : {3, 5}) {
        EXPECT_EQ(tiles[i].color, Sunburst::grey);
        EXPECT_DOUBLE_EQ(tiles[i].alpha, Sunburst::remainderAlpha);
    }
    EXPECT_EQ(tiles[0].end, 4);
    EXPECT_EQ(tiles[4].end, 5);
}

TEST(Treemap, NestsDownToTilesOfAFewPixels) {
    // A chain of folders, each holding one folder of half its size and one file: the chain
    // stops where a folder's inside gets too small to lay out.
    auto root = std::make_unique<Node>("/t", true, Category::other, nullptr);
    root->size = std::int64_t{1} << 40;
    Node* at = root.get();
    for (int depth = 0; depth < 60; ++depth) {
        Node* inner = addFolder(*at, "d" + std::to_string(depth), at->size / 2);
        addFile(*at, "f" + std::to_string(depth), at->size / 2);
        at = inner;
    }
    const auto tiles = Treemap::layout(*root, {0, 0, 400, 400});
    int deepest = 0;
    for (const auto& t : tiles) {
        deepest = std::max(deepest, t.depth);
        EXPECT_GE(t.rect.area(), Treemap::minArea);
    }
    EXPECT_GT(deepest, 5);
    EXPECT_LT(deepest, 60);
}

TEST(Treemap, ColoursAreTheRingsForTheSameItems) {
    auto root = std::make_unique<Node>("/t", true, Category::other, nullptr);
    root->size = 1000;
    Node* a = addFolder(*root, "a", 500);
    Node* sub = addFolder(*a, "sub", 300);
    addFile(*sub, "x", 200);
    addFile(*a, "g", 100);
    addFile(*root, "b", 250);
    addFile(*root, "c", 150);
    for (bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const auto arcs = Sunburst::layout(*root, dark);
        const auto tiles = Treemap::layout(*root, {0, 0, 440, 440}, dark);
        int compared = 0;
        for (const auto& arc : arcs) {
            if (!arc.node) continue;
            const Tile* t = tileOf(tiles, arc.node);
            ASSERT_NE(t, nullptr) << arc.name;
            EXPECT_EQ(t->color, arc.color) << arc.name;
            EXPECT_EQ(t->light, arc.light) << arc.name;
            EXPECT_EQ(t->depth, arc.level) << arc.name;
            ++compared;
        }
        EXPECT_EQ(compared, 6);
    }
}

TEST(Treemap, NothingToLayOut) {
    struct Case {
        const char* what;
        std::int64_t size;
        Rect bounds;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"empty focus", 0, {0, 0, 100, 100}},
        {"negative size", -5, {0, 0, 100, 100}},
        {"no room", 100, {0, 0, 0, 100}},
        {"endless room", 100, {0, 0, inf, 100}},
    };
    for (const auto& k : cases) {
        auto root = folderOf({40, 60}, k.size);
        EXPECT_TRUE(Treemap::layout(*root, k.bounds).empty()) << k.what;
    }
    // Sizes but no children: one grey tile over everything.
    auto bare = folderOf({}, 100);
    const auto tiles = Treemap::layout(*bare, {0, 0, 50, 50});
    ASSERT_EQ(tiles.size(), 1u);
    EXPECT_TRUE(tiles[0].isSmall());
    EXPECT_EQ(tiles[0].rect, (Rect{0, 0, 50, 50}));
}

// a (folder: f, g) on the left half, b on the right; a's inside is inset by the frame and
// starts below its name band, f above g.
struct Nested {
    std::unique_ptr<Node> root = std::make_unique<Node>("/t", true, Category::other, nullptr);
    std::vector<Tile> tiles;
    Nested() {
        root->size = 200;
        Node* a = addFolder(*root, "a", 100);
        addFile(*a, "f", 50);
        addFile(*a, "g", 50);
        addFile(*root, "b", 100);
        tiles = Treemap::layout(*root, {0, 0, 200, 140});
    }
    std::optional<std::string> at(double x, double y) const {
        const auto i = Treemap::hit(tiles, x, y);
        return i ? std::optional(Treemap::name(tiles[*i])) : std::nullopt;
    }
};

TEST(Treemap, HitFindsTheDeepestTile) {
    Nested n;
    ASSERT_EQ(n.tiles.size(), 4u);
    struct Case {
        double x, y;
        std::optional<std::string> want;
    };
    const Case cases[] = {
        {50, 30, "f"},           // inside a, first child
        {50, 110, "g"},          // a's inside is taller than wide: f and g stacked
        {1, 70, "a"},            // the frame of a
        {50, 8, "a"},            // its name band
        {150, 70, "b"},          //
        {100, 70, "b"},          // the shared edge belongs to the right
        {200, 70, std::nullopt}, // the far edge is outside
        {-1, 70, std::nullopt},
    };
    for (const auto& k : cases)
        EXPECT_EQ(n.at(k.x, k.y), k.want) << k.x << "," << k.y;
    EXPECT_EQ(Treemap::hit({}, 1, 1), std::nullopt);
}

TEST(Treemap, RelatedAreTilesOnOneLineOfDescent) {
    Nested n;
    // 0 a, 1 f, 2 g, 3 b
    EXPECT_TRUE(Treemap::related(n.tiles, 0, 1));
    EXPECT_TRUE(Treemap::related(n.tiles, 2, 0));
    EXPECT_TRUE(Treemap::related(n.tiles, 3, 3));
    EXPECT_FALSE(Treemap::related(n.tiles, 1, 2));
    EXPECT_FALSE(Treemap::related(n.tiles, 0, 3));
    EXPECT_FALSE(Treemap::related(n.tiles, 1, 3));
    EXPECT_FALSE(Treemap::related(n.tiles, 0, 9));
}

TEST(Treemap, ArrowsGoToTheNeighbouringSibling) {
    // The worked example: A 6 and B 6 stacked on the left, C 4 and D 3 on top, then E 2, F 2, G 1.
    auto root = folderOf({6, 6, 4, 3, 2, 2, 1});
    const auto tiles = Treemap::layout(*root, {0, 0, 600, 400});
    using D = Treemap::Direction;
    enum { A, B, C, Dt, E, F, G };
    struct Case {
        int from;
        D direction;
        std::optional<std::size_t> want;
    };
    const Case cases[] = {
        {A, D::right, C},
        {A, D::down, B},
        {A, D::left, std::nullopt},
        {A, D::up, std::nullopt},
        {B, D::right, E},
        {B, D::up, A},
        {C, D::down, E},
        {C, D::right, Dt},
        {Dt, D::left, C},
        {Dt, D::down, G},
        {G, D::right, std::nullopt},
        {E, D::left, B},
        {F, D::up, Dt},
        {E, D::right, F},
    };
    for (const auto& k : cases)
        EXPECT_EQ(Treemap::neighbour(tiles, k.from, k.direction), k.want)
            << "from " << k.from << " way " << static_cast<int>(k.direction);

    // Only siblings, never the small-files tile: inside a, the way to b is closed.
    Nested n;
    EXPECT_EQ(Treemap::neighbour(n.tiles, 1, D::right), std::nullopt);
    EXPECT_EQ(Treemap::neighbour(n.tiles, 1, D::down), std::optional<std::size_t>(2));
    EXPECT_EQ(Treemap::neighbour(n.tiles, 0, D::right), std::optional<std::size_t>(3));
    auto loose = folderOf({50, 30}, 100);
    const auto withRest = Treemap::layout(*loose, {0, 0, 300, 100});
    ASSERT_TRUE(withRest.back().isSmall());
    EXPECT_EQ(Treemap::neighbour(withRest, 1, D::right), std::nullopt);
}

} // namespace
} // namespace tokiro
