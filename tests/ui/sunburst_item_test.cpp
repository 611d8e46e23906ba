/*
 * Drives a SunburstItem without a window, by calling its pointer and key methods directly and
 * reading back the active segment, the opacities and the signals. The tests share one small tree,
 * held by Chart, whose sizes give round angles; points are given as radius and angle, so a case
 * can be checked against the layout by hand. Table tests build a new Chart for each case, since
 * hover, link and selection stay in the item between calls.
 */
#include "chart/example_tree.h"
#include "ui/category_charts.h"
#include "ui/sunburst_item.h"
#include "ui/texts.h"

#include <QSignalSpy>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace tokiro::test {
namespace {

// "/t" 1000: folder a 500 (files f 300, g 100), file b 250, empty folder e 150, a file too
// thin for a segment (5), and 95 bytes of loose files. On a 400 × 400 item: R 190, disc 64.6,
// rings from 68.6, each 30.35 wide. Ring 1: a 0–180°, b 180–270°, e 270–324°, remainder after.
struct Chart {
    // Members are destroyed in reverse order, so item, declared last, goes before the nodes its
    // references point to.
    std::unique_ptr<Node> root = std::make_unique<Node>("/t", true, Category::other, nullptr);
    // The token handed to each NodeRef made by ref(). Resetting it makes the tree count as gone
    // while the nodes stay in memory.
    std::shared_ptr<int> life = std::make_shared<int>(0);
    Node* a;
    Node* f;
    Node* b;
    Node* e;
    Node* tiny;
    ui::SunburstItem item;

    Chart() {
        root->size = 1000;
        // Sizes are given, not summed: the children of a come to 400 of its 500 bytes, so a has a
        // remainder of its own on ring 2, from 144° to 180°.
        a = addFolder(*root, "a", 500);
        f = addFile(*a, "f", 300);
        addFile(*a, "g", 100);
        b = addFile(*root, "b", 250);
        e = addFolder(*root, "e", 150);
        tiny = addFile(*root, "tiny", 5);
        item.setSize(QSizeF(400, 400));
        // Comes last, when the tree is complete and the item has its size, so that a test starts
        // from the finished layout.
        item.setFocusNode(ref(root.get()));
    }
    NodeRef ref(Node* n) const { return NodeRef(n, life); }
    // A point at `degrees` and radius `r` from the item's centre.
    static QPointF at(double r, double degrees) {
        // Angles run clockwise from the top, as the segments do; y grows downwards, hence the
        // minus for the cosine. at(84, 10) is about (214.6, 117.3). The 200 is half the item's
        // side and has to follow setSize in the constructor.
        const double t = degrees * std::numbers::pi / 180;
        return {200 + r * std::sin(t), 200 - r * std::cos(t)};
    }
    // Throws for a node without a segment, such as tiny, so that a wrong lookup fails the test and
    // not some later line.
    const Sunburst::Arc& arcOf(const Node* n) const {
        for (const auto& arc : item.arcs())
            if (arc.node == n) return arc;
        throw std::runtime_error("no segment");
    }
};

// Radii near the middle of their rings: ring 1 spans 68.6 to 98.95, ring 2 goes on to 129.3, and
// ring 4 spans 159.65 to 190.
constexpr double ring1 = 84, ring2 = 115, ring4 = 175;

TEST(SunburstItem, GeometryFollowsTheSize) {
    Chart c;
    EXPECT_DOUBLE_EQ(c.item.outerRadius(), 190);
    EXPECT_DOUBLE_EQ(c.item.discRadius(), 64.6);
    EXPECT_DOUBLE_EQ(c.item.ringStart(), 68.6);
    // Four rings share what lies between the ring start and the outer radius: (190 - 68.6) / 4 =
    // 30.35.
    EXPECT_DOUBLE_EQ(c.item.ringWidth(), 30.35);
}

TEST(SunburstItem, HoverFromPointerPositions) {
    struct Case {
        const char* what;
        QPointF point;
        QString active; // empty for none
        bool overCenter;
    };
    // The tree is two levels deep, which leaves rings 3 and 4 empty. Radius 66.5 lies in the gap
    // from 64.6 to 68.6, which counts as the centre.
    const Case cases[] = {
        {"ring-1 folder", Chart::at(ring1, 10), "a", false},
        {"ring-1 file", Chart::at(ring1, 225), "b", false},
        {"ring-2 file", Chart::at(ring2, 10), "f", false},
        {"grey remainder is never highlighted", Chart::at(ring1, 340), "", false},
        {"centre disc", Chart::at(0, 0), "", true},
        {"band between disc and ring 1", Chart::at(66.5, 200), "", true},
        {"ring 4 holds no segment", Chart::at(ring4, 10), "", false},
        {"outside the rings", Chart::at(195, 10), "", false},
    };
    for (const auto& k : cases) {
        Chart c;
        c.item.hoverAt(k.point.x(), k.point.y());
        EXPECT_EQ(c.item.active(), !k.active.isEmpty()) << k.what;
        EXPECT_EQ(c.item.activeName(), k.active) << k.what;
        EXPECT_EQ(c.item.overCenter(), k.overCenter) << k.what;
    }
}

TEST(SunburstItem, HoverDimsWhatIsNotOnTheLineOfDescent) {
    Chart c;
    // The remainder of the root is the last arc; the level check tells it from the remainder of a,
    // which is on ring 2. The reference is used across the hovers below, which relies on hovering
    // not replacing the arcs.
    const auto& rootRest = c.item.arcs().back();
    ASSERT_TRUE(rootRest.isSmall());
    ASSERT_EQ(rootRest.level, 1);

    c.item.hoverAt(Chart::at(ring2, 10).x(), Chart::at(ring2, 10).y());
    EXPECT_DOUBLE_EQ(c.item.opacityOf(c.arcOf(c.f)), 1);
    EXPECT_DOUBLE_EQ(c.item.opacityOf(c.arcOf(c.a)), 1);
    EXPECT_DOUBLE_EQ(c.item.opacityOf(c.arcOf(c.b)), 0.35);
    // A remainder is drawn at 0.45 even at rest, and the dimming multiplies that: 0.35 * 0.45 =
    // 0.1575.
    EXPECT_DOUBLE_EQ(c.item.opacityOf(rootRest), 0.35 * 0.45);
    // The share is of the whole focus, not of the parent.
    EXPECT_EQ(c.item.activeShare(), "30.0%");
    // f has 300 of the root's 1000 bytes, hence 30.0%; measured against its parent a it would be
    // 60.0%.
    EXPECT_DOUBLE_EQ(c.item.activeBytes(), 300);

    c.item.hoverAt(Chart::at(ring1, 340).x(), Chart::at(ring1, 340).y());
    // The pointer is over the remainder, which singles nothing out, so the dimming from the hover
    // before has to be gone.
    EXPECT_DOUBLE_EQ(c.item.opacityOf(c.arcOf(c.b)), 1);
    EXPECT_DOUBLE_EQ(c.item.opacityOf(rootRest), 0.45);
    EXPECT_EQ(c.item.activeShare(), "");
}

TEST(SunburstItem, ALinkedRowsSegmentStandsOutWhileThePointerIsOffTheRing) {
    Chart c;
    c.item.setLinked(c.ref(c.b));
    EXPECT_EQ(c.item.activeName(), QString::fromStdString(c.b->name));
    EXPECT_DOUBLE_EQ(c.item.opacityOf(c.arcOf(c.b)), 1);
    EXPECT_DOUBLE_EQ(c.item.opacityOf(c.arcOf(c.f)), 0.35);
    // The pointer on the ring wins; off it again, the row's segment is back.
    c.item.hoverAt(Chart::at(ring2, 10).x(), Chart::at(ring2, 10).y());
    EXPECT_DOUBLE_EQ(c.item.opacityOf(c.arcOf(c.b)), 0.35);
    c.item.leave();
    EXPECT_DOUBLE_EQ(c.item.opacityOf(c.arcOf(c.b)), 1);
    // A row without a segment marks nothing, and a new focus forgets the row.
    c.item.setLinked(c.ref(c.tiny));
    // tiny is a valid node but too thin for a segment; b, linked before, must not stay marked in
    // its place.
    EXPECT_FALSE(c.item.active());
    // Linked again so that the change of focus has something to forget.
    c.item.setLinked(c.ref(c.b));
    c.item.setFocusNode(c.ref(c.a));
    EXPECT_FALSE(c.item.linked().valid());
}

TEST(SunburstItem, HoveringNeverRedoesTheLayoutButAppearanceAndFocusDo) {
    Chart c;
    const int before = c.item.layoutRevision();
    QSignalSpy hovers(&c.item, &ui::SunburstItem::hoverChanged);
    // 52 positions around ring 1, which pass a, b, e and the remainder in turn.
    for (double deg = 0; deg < 360; deg += 7)
        c.item.hoverAt(Chart::at(ring1, deg).x(), Chart::at(ring1, deg).y());
    c.item.leave();
    // Shows that the walk did change the hover, without which the unchanged revision below would
    // prove nothing. It is only a lower bound, so it does not fix how often the signal comes
    // within one segment.
    EXPECT_GT(hovers.count(), 2);
    EXPECT_EQ(c.item.layoutRevision(), before);

    // A copy, not a reference: setDark makes a new layout, and the old colour is compared with the
    // new one.
    const auto darkColor = c.arcOf(c.b).color;
    c.item.setDark(false);
    EXPECT_GT(c.item.layoutRevision(), before);
    EXPECT_NE(c.arcOf(c.b).color, darkColor);

    // A new focus starts without the old hover.
    c.item.hoverAt(Chart::at(ring1, 10).x(), Chart::at(ring1, 10).y());
    // Without an active segment here, the check after the change of focus would pass for no
    // reason.
    ASSERT_TRUE(c.item.active());
    c.item.setFocusNode(c.ref(c.a));
    EXPECT_FALSE(c.item.active());
    EXPECT_TRUE(c.item.hasParent());
}

TEST(SunburstItem, ClicksBecomeRequests) {
    enum class Want { open, select, up, nothing };
    struct Case {
        const char* what;
        QPointF point;
        Want want;
        const char* node;
    };
    // An empty folder has nothing to show as a focus, so a click selects it as it does a file.
    // Radius 199 is still inside the item but beyond the outer radius of 190.
    const Case cases[] = {
        {"folder with children opens", Chart::at(ring1, 10), Want::open, "a"},
        {"file selects", Chart::at(ring1, 225), Want::select, "b"},
        {"empty folder selects", Chart::at(ring1, 300), Want::select, "e"},
        {"ring-2 file selects", Chart::at(ring2, 10), Want::select, "f"},
        {"centre goes up even at the root", Chart::at(10, 45), Want::up, ""},
        {"remainder does nothing", Chart::at(ring1, 340), Want::nothing, ""},
        {"ring 4 does nothing", Chart::at(ring4, 10), Want::nothing, ""},
        {"outside does nothing", Chart::at(199, 10), Want::nothing, ""},
    };
    for (const auto& k : cases) {
        Chart c;
        QSignalSpy open(&c.item, &ui::SunburstItem::open);
        QSignalSpy select(&c.item, &ui::SunburstItem::select);
        QSignalSpy up(&c.item, &ui::SunburstItem::up);
        c.item.clickAt(k.point.x(), k.point.y());
        // The three signals are counted in each case, so a click that makes two requests at once
        // fails as well.
        EXPECT_EQ(open.count(), k.want == Want::open ? 1 : 0) << k.what;
        EXPECT_EQ(select.count(), k.want == Want::select ? 1 : 0) << k.what;
        EXPECT_EQ(up.count(), k.want == Want::up ? 1 : 0) << k.what;
        // Null for up and nothing, where there is no node to compare. The count is tested before
        // at(0), which needs a recorded signal.
        QSignalSpy* fired = k.want == Want::open ? &open : k.want == Want::select ? &select : nullptr;
        if (fired && fired->count() == 1) {
            const auto node = fired->at(0).at(0).value<NodeRef>();
            ASSERT_TRUE(node.valid()) << k.what;
            EXPECT_EQ(node.node()->name, k.node) << k.what;
        }
    }
}

// Keys walk the segments the pointer could hover, and Enter does what a click there does.
TEST(SunburstItem, KeysWalkTheSegmentsLikeThePointer) {
    struct Case {
        const char* what;
        std::vector<int> keys;
        QString active; // empty for none
        bool overCenter;
    };
    using Qt::Key_Down, Qt::Key_Left, Qt::Key_Right, Qt::Key_Up;
    // Clockwise, ring 1 holds a, b, e and then the remainder, so the fourth Right goes from e back
    // to a. Inside a there are f and g, and the Right after g returns to f.
    const Case cases[] = {
        {"the first key lands on the first ring", {Key_Right}, "a", false},
        {"right goes clockwise", {Key_Right, Key_Right}, "b", false},
        {"the remainder is skipped and the ring wraps",
         {Key_Right, Key_Right, Key_Right, Key_Right},
         "a",
         false},
        {"left wraps back", {Key_Right, Key_Left}, "e", false},
        {"down goes inside", {Key_Right, Key_Down}, "f", false},
        {"siblings inside a folder wrap among themselves",
         {Key_Right, Key_Down, Key_Right, Key_Right},
         "f",
         false},
        {"down from a file stays", {Key_Right, Key_Right, Key_Down}, "b", false},
        {"up goes to the segment around", {Key_Right, Key_Down, Key_Up}, "a", false},
        {"up from the first ring is the centre", {Key_Right, Key_Up}, "", true},
        {"down from the centre is the first ring", {Key_Right, Key_Up, Key_Down}, "a", false},
    };
    for (const auto& k : cases) {
        Chart c;
        // A key that cannot move, such as Down on a file, still counts as handled.
        for (int key : k.keys)
            EXPECT_TRUE(c.item.walk(key)) << k.what;
        EXPECT_EQ(c.item.activeName(), k.active) << k.what;
        EXPECT_EQ(c.item.overCenter(), k.overCenter) << k.what;
    }

    Chart c;
    c.item.walk(Key_Right);
    c.item.walk(Key_Down);
    // The label a screen reader gets is the centre's: name, size and share of the focus.
    EXPECT_EQ(c.item.activeLabel(), "f、" + ui::Texts::format(300) + "、30.0%");
    // The segments that stand for a node: a, b, e, f and g. The two remainders and tiny have no
    // label.
    EXPECT_EQ(c.item.partLabels().size(), 5);
    // A key the chart has no use for is reported as not handled and moves nothing.
    EXPECT_FALSE(c.item.walk(Qt::Key_A));
}

TEST(SunburstItem, EnterDoesWhatAClickOnTheActiveSegmentDoes) {
    enum class Want { open, select, up, nothing };
    struct Case {
        const char* what;
        std::vector<int> keys;
        Want want;
    };
    using Qt::Key_Down, Qt::Key_Right, Qt::Key_Up;
    const Case cases[] = {
        {"folder with children opens", {Key_Right}, Want::open},
        {"file selects", {Key_Right, Key_Right}, Want::select},
        {"empty folder selects", {Key_Right, Key_Right, Key_Right}, Want::select},
        {"centre goes up", {Key_Right, Key_Up}, Want::up},
        {"nothing singled out does nothing", {}, Want::nothing},
    };
    for (const auto& k : cases) {
        // A new Chart for each of the three keys, because opening or going up could leave the item
        // in another state for the next one.
        for (int enter : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
            Chart c;
            QSignalSpy open(&c.item, &ui::SunburstItem::open);
            QSignalSpy select(&c.item, &ui::SunburstItem::select);
            QSignalSpy up(&c.item, &ui::SunburstItem::up);
            for (int key : k.keys)
                c.item.walk(key);
            // With nothing singled out the key is refused, not swallowed.
            EXPECT_EQ(c.item.walk(enter), k.want != Want::nothing) << k.what;
            EXPECT_EQ(open.count(), k.want == Want::open ? 1 : 0) << k.what;
            EXPECT_EQ(select.count(), k.want == Want::select ? 1 : 0) << k.what;
            EXPECT_EQ(up.count(), k.want == Want::up ? 1 : 0) << k.what;
        }
    }
}

TEST(SunburstItem, SelectionMarkOnlyForANodeWithASegment) {
    Chart c;
    EXPECT_EQ(c.item.selectionArc(), nullptr);
    c.item.setSelected(c.ref(c.f));
    ASSERT_NE(c.item.selectionArc(), nullptr);
    EXPECT_EQ(c.item.selectionArc()->node, c.f);
    // Moving the selection to a node without a segment has to remove the mark from f, not leave it
    // there.
    c.item.setSelected(c.ref(c.tiny));
    EXPECT_EQ(c.item.selectionArc(), nullptr);
}

TEST(SunburstItem, RowColoursComeFromTheFirstRing) {
    Chart c;
    // What a row gets when its node has no segment on the first ring.
    const QColor fallback(1, 2, 3);
    EXPECT_EQ(c.item.colorOf(c.ref(c.b), fallback), ui::toColor(c.arcOf(c.b).color));
    EXPECT_EQ(c.item.colorOf(c.ref(c.tiny), fallback), fallback);
    // f has a segment, but on ring 2: not a row of this folder.
    EXPECT_EQ(c.item.colorOf(c.ref(c.f), fallback), fallback);
}

TEST(SunburstItem, ClicksOnAChartWhoseTreeIsGoneDoNothing) {
    Chart c;
    QSignalSpy open(&c.item, &ui::SunburstItem::open);
    // Ends the tree's life as far as the references can tell. The segment of a is still laid out
    // under the pointer, so it is the expired reference that has to stop the request.
    c.life.reset();
    c.item.clickAt(Chart::at(ring1, 10).x(), Chart::at(ring1, 10).y());
    EXPECT_EQ(open.count(), 0);
}

} // namespace
} // namespace tokiro::test
