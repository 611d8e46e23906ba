#include "chart/example_tree.h"
#include "support/fixture.h"
#include "ui/folder_chart.h"
#include "ui/settings.h"
#include "ui/texts.h"
#include "ui/treemap_item.h"

#include <QCoreApplication>
#include <QImage>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <fstream>
#include <gtest/gtest.h>

namespace tokiro::test {
namespace {

// "/t" 1,000,000: folder a 500,000 (files f 300,000, g 100,000), file b 250,000, empty folder
// e 150,000, a file too small for a tile (5) and loose files. On 400 × 400: a fills the left
// half, b the top right, e below it, and the small-files tile the corner beside e.
struct Map {
    std::unique_ptr<Node> root = std::make_unique<Node>("/t", true, Category::other, nullptr);
    std::shared_ptr<int> life = std::make_shared<int>(0);
    Node* a;
    Node* f;
    Node* b;
    Node* e;
    Node* tiny;
    ui::TreemapItem item;

    Map() {
        root->size = 1'000'000;
        a = addFolder(*root, "a", 500'000);
        f = addFile(*a, "f", 300'000);
        addFile(*a, "g", 100'000);
        b = addFile(*root, "b", 250'000);
        e = addFolder(*root, "e", 150'000);
        tiny = addFile(*root, "tiny", 5);
        item.setSize(QSizeF(400, 400));
        item.setFocusNode(ref(root.get()));
    }
    NodeRef ref(Node* n) const { return NodeRef(n, life); }
    QPointF at(Node* n) const { return item.pointOfNode(ref(n)); }
    // On a folder's name band: its middle lies on its children.
    QPointF onBand(Node* n) const {
        const auto& r = item.tiles()[tileOf(n)].rect;
        return {r.x + r.w / 2, r.y + 6};
    }
    std::size_t tileOf(const Node* n) const {
        for (std::size_t i = 0; i < item.tiles().size(); ++i)
            if (item.tiles()[i].node == n) return i;
        throw std::runtime_error("no tile");
    }
    std::size_t smallTile() const {
        for (std::size_t i = 0; i < item.tiles().size(); ++i)
            if (item.tiles()[i].isSmall() && item.tiles()[i].parent < 0) return i;
        throw std::runtime_error("no small-files tile");
    }
    QPointF centreOf(std::size_t tile) const {
        const auto& r = item.tiles()[tile].rect;
        return {r.x + r.w / 2, r.y + r.h / 2};
    }
};

TEST(TreemapItem, HoverNamesTheTileAndDimsWhatIsNotOnItsLine) {
    Map m;
    // a, f, g and a's small files; b, e and the focus's small files.
    ASSERT_EQ(m.item.tiles().size(), 7u);
    struct Case {
        const char* what;
        QPointF point;
        QString active; // empty for none
        const Node* child;
    };
    const Case cases[] = {
        {"a file inside a folder", m.at(m.f), "f", m.a},
        {"a folder's name band", m.onBand(m.a), "a", m.a},
        {"a file", m.at(m.b), "b", m.b},
        {"the small-files tile is never singled out", m.centreOf(m.smallTile()), "", nullptr},
        {"outside", QPointF(410, 10), "", nullptr},
    };
    for (const auto& k : cases) {
        m.item.hoverAt(k.point.x(), k.point.y());
        EXPECT_EQ(m.item.activeName(), k.active) << k.what;
        EXPECT_EQ(m.item.activeChild().node(), k.child) << k.what;
    }

    m.item.hoverAt(m.at(m.f).x(), m.at(m.f).y());
    EXPECT_EQ(m.item.activeShare(), "30.0%");
    EXPECT_EQ(m.item.activeLabel(),
              "f、" + ui::Texts::format(300'000) + "、" + ui::Texts::share(300'000, 1e6));
    EXPECT_DOUBLE_EQ(m.item.opacityOf(m.tileOf(m.f)), 1);
    EXPECT_DOUBLE_EQ(m.item.opacityOf(m.tileOf(m.a)), 1);
    EXPECT_DOUBLE_EQ(m.item.opacityOf(m.tileOf(m.b)), 0.35);
    EXPECT_DOUBLE_EQ(m.item.opacityOf(m.smallTile()), 0.35 * 0.45);
    m.item.leave();
    EXPECT_FALSE(m.item.active());
    EXPECT_DOUBLE_EQ(m.item.opacityOf(m.tileOf(m.b)), 1);
}

TEST(TreemapItem, ALinkedRowsTileStandsOutWhileThePointerIsOffTheTiles) {
    Map m;
    m.item.setLinked(m.ref(m.b));
    EXPECT_EQ(m.item.activeName(), "b");
    m.item.hoverAt(m.at(m.f).x(), m.at(m.f).y());
    EXPECT_EQ(m.item.activeName(), "f");
    m.item.leave();
    EXPECT_EQ(m.item.activeName(), "b");
    // A row without a tile marks nothing; a new focus forgets the row.
    m.item.setLinked(m.ref(m.tiny));
    EXPECT_FALSE(m.item.active());
    m.item.setLinked(m.ref(m.b));
    m.item.setFocusNode(m.ref(m.a));
    EXPECT_FALSE(m.item.linked().valid());
}

TEST(TreemapItem, AClickSelectsAndADoubleClickOpensAFolder) {
    enum class Want { open, select, nothing };
    struct Case {
        const char* what;
        bool twice;
        Node* Map::*target; // none: the small-files tile
        Want want;
    };
    const Case cases[] = {
        {"a click on a folder selects it", false, &Map::a, Want::select},
        {"a click on a file selects it", false, &Map::f, Want::select},
        {"a double click on a folder opens it", true, &Map::a, Want::open},
        {"a double click on a file selects it", true, &Map::b, Want::select},
        {"a double click on an empty folder selects it", true, &Map::e, Want::select},
        {"the small-files tile takes no click", false, nullptr, Want::nothing},
        {"nor a double click", true, nullptr, Want::nothing},
    };
    for (const auto& k : cases) {
        Map m;
        QSignalSpy open(&m.item, &ui::TreemapItem::open);
        QSignalSpy select(&m.item, &ui::TreemapItem::select);
        const QPointF p = k.target ? m.onBand(m.*k.target) : m.centreOf(m.smallTile());
        if (k.twice)
            m.item.doubleClickAt(p.x(), p.y());
        else
            m.item.clickAt(p.x(), p.y());
        EXPECT_EQ(open.count(), k.want == Want::open ? 1 : 0) << k.what;
        EXPECT_EQ(select.count(), k.want == Want::select ? 1 : 0) << k.what;
        QSignalSpy* fired = k.want == Want::open ? &open : k.want == Want::select ? &select : nullptr;
        if (fired && fired->count() == 1) {
            EXPECT_EQ(fired->at(0).at(0).value<NodeRef>().node(), m.*k.target) << k.what;
        }
    }
}

// The events of a double click as the window delivers them: press, release, press, double
// click, release. Only the first release is a click; the last must not select in the folder
// the double click opened.
TEST(TreemapItem, TheReleaseEndingADoubleClickSelectsNothing) {
    Map m;
    QSignalSpy open(&m.item, &ui::TreemapItem::open);
    QSignalSpy select(&m.item, &ui::TreemapItem::select);
    const QPointF p = m.onBand(m.a);
    auto send = [&](QEvent::Type type) {
        QMouseEvent event(type, p, p, Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&m.item, &event);
    };
    send(QEvent::MouseButtonPress);
    send(QEvent::MouseButtonRelease);
    send(QEvent::MouseButtonPress);
    send(QEvent::MouseButtonDblClick);
    send(QEvent::MouseButtonRelease);
    EXPECT_EQ(select.count(), 1);
    EXPECT_EQ(open.count(), 1);
    // The next single click is a click again.
    send(QEvent::MouseButtonPress);
    send(QEvent::MouseButtonRelease);
    EXPECT_EQ(select.count(), 2);
}

TEST(TreemapItem, ArrowsGoToTheNeighbouringTileOfTheSameFolder) {
    struct Case {
        const char* what;
        std::vector<int> keys;
        QString active;
    };
    using Qt::Key_Down, Qt::Key_Left, Qt::Key_Right, Qt::Key_Up;
    const Case cases[] = {
        {"the first key lands on the first tile", {Key_Down}, "a"},
        {"right of a, the tile lined up first", {Key_Right, Key_Right}, "b"},
        {"down from b past nothing to e", {Key_Right, Key_Right, Key_Down}, "e"},
        {"left from e back to a", {Key_Right, Key_Right, Key_Down, Key_Left}, "a"},
        {"the small-files tile is passed over", {Key_Right, Key_Right, Key_Down, Key_Right}, "e"},
        {"at the edge the tile stays", {Key_Right, Key_Left, Key_Up}, "a"},
    };
    for (const auto& k : cases) {
        Map m;
        for (int key : k.keys)
            EXPECT_TRUE(m.item.walk(key)) << k.what;
        EXPECT_EQ(m.item.activeName(), k.active) << k.what;
    }

    // A screen reader hears the focus's own tiles and which of them the keys are on.
    Map m;
    EXPECT_EQ(m.item.partLabels().size(), 3);
    EXPECT_EQ(m.item.activePart(), -1);
    m.item.walk(Key_Right);
    m.item.walk(Key_Right);
    EXPECT_EQ(m.item.activePart(), 1);
    EXPECT_EQ(m.item.partLabels().at(1), m.item.activeLabel());
    EXPECT_EQ(m.item.partPoint(1), m.at(m.b));
    // A new size lays the tiles out anew; the keys stay on the same item.
    m.item.setSize(QSizeF(300, 500));
    EXPECT_EQ(m.item.activeName(), "b");
    EXPECT_FALSE(m.item.walk(Qt::Key_A));
}

TEST(TreemapItem, EnterOpensAndSpaceSelects) {
    struct Case {
        const char* what;
        std::vector<int> keys;
        int key;
        int opens, selects;
    };
    using Qt::Key_Down, Qt::Key_Right;
    const Case cases[] = {
        {"Enter on a folder opens it", {Key_Right}, Qt::Key_Return, 1, 0},
        {"keypad Enter too", {Key_Right}, Qt::Key_Enter, 1, 0},
        {"Space on a folder selects it", {Key_Right}, Qt::Key_Space, 0, 1},
        {"Enter on a file selects it", {Key_Right, Key_Right}, Qt::Key_Return, 0, 1},
        {"Enter on an empty folder selects it", {Key_Right, Key_Right, Key_Down}, Qt::Key_Return, 0, 1},
    };
    for (const auto& k : cases) {
        Map m;
        QSignalSpy open(&m.item, &ui::TreemapItem::open);
        QSignalSpy select(&m.item, &ui::TreemapItem::select);
        for (int key : k.keys)
            m.item.walk(key);
        EXPECT_TRUE(m.item.walk(k.key)) << k.what;
        EXPECT_EQ(open.count(), k.opens) << k.what;
        EXPECT_EQ(select.count(), k.selects) << k.what;
    }
    Map m;
    EXPECT_FALSE(m.item.walk(Qt::Key_Return)) << "nothing singled out";
}

TEST(TreemapItem, ATreeChangedInPlaceIsLaidOutAgain) {
    Map m;
    m.item.hoverAt(m.at(m.b).x(), m.at(m.b).y());
    ASSERT_TRUE(m.item.active());
    // As a Trash move leaves it: b gone from its folder, the folder smaller.
    ASSERT_TRUE(m.root->children.erase(m.b));
    m.root->size -= m.b->size;
    m.item.setRevision(1);
    EXPECT_FALSE(m.item.active());
    for (const auto& t : m.item.tiles())
        EXPECT_NE(t.node, m.b);
    EXPECT_NO_THROW(m.tileOf(m.a));
}

TEST(TreemapItem, PaintsOnlyTilesOfAPixelOrMore) {
    struct Case {
        const char* what;
        QSizeF size;
        bool allDrawn;
    };
    const Case cases[] = {
        {"a square", {400, 400}, true},
        // Two thirds of a pixel high: the tiles have area enough, but each rounds to no row.
        {"a sliver", {4000, 0.4}, false},
    };
    for (const auto& k : cases) {
        Map m;
        m.item.setSize(k.size);
        ASSERT_FALSE(m.item.tiles().empty()) << k.what;
        QImage image(400, 400, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        m.item.paint(&painter);
        EXPECT_EQ(m.item.paintedTiles(), k.allDrawn ? static_cast<int>(m.item.tiles().size()) : 0) << k.what;
    }
}

TEST(TreemapItem, ATreeGoneLeavesTheTilesInert) {
    Map m;
    QSignalSpy select(&m.item, &ui::TreemapItem::select);
    m.life.reset();
    m.item.clickAt(m.at(m.b).x(), m.at(m.b).y());
    EXPECT_FALSE(m.item.walk(Qt::Key_Right));
    EXPECT_EQ(select.count(), 0);
}

// The switch's choice among the window's settings: only "tiles" under its key means the tiles,
// and choosing keeps what else the settings hold.
TEST(FolderChart, OnlyAKeptTilesMeansTheTilesAndChoosingKeepsTheOtherSettings) {
    TempDir dir;
    struct Case {
        const char* what;
        std::string text; // "-" for no file
        bool tiles;
    };
    const Case cases[] = {
        {"no file", "-", false},
        {"tiles", R"({"folderChart":"tiles"})", true},
        {"ring", R"({"folderChart":"ring"})", false},
        {"beside other settings", R"({"categoryBasis":"place","folderChart":"tiles"})", true},
        {"cut short", R"({"folderChart":"til)", false},
        {"a number", R"({"folderChart":1})", false},
        {"another word", R"({"folderChart":"TILES"})", false},
    };
    struct Reset {
        ~Reset() { ui::Settings::useFile({}); }
    } reset;
    int n = 0;
    for (const auto& k : cases) {
        const std::string path = dir / ("settings" + std::to_string(n++) + ".json");
        if (k.text != "-") std::ofstream(path) << k.text;
        ui::Settings::useFile(QString::fromStdString(path));
        EXPECT_EQ(ui::FolderChart().tiles(), k.tiles) << k.what;
    }

    const QString path = QString::fromStdString(dir / "kept.json");
    std::ofstream(path.toStdString()) << R"({"categoryBasis":"place"})";
    ui::Settings::useFile(path);
    ui::FolderChart chart;
    QSignalSpy changed(&chart, &ui::FolderChart::tilesChanged);
    chart.setTiles(true);
    chart.setTiles(true);
    EXPECT_EQ(changed.count(), 1);
    const auto kept = ui::ConfigFile::read(path);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->value("folderChart").toString(), "tiles");
    EXPECT_EQ(kept->value("categoryBasis").toString(), "place");
    // A chart made later, as by the next window, starts from it.
    EXPECT_TRUE(ui::FolderChart().tiles());
}

} // namespace
} // namespace tokiro::test
