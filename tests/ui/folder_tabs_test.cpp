// The folder and difference tabs in a real off-screen window over a real model and store.
#include "app/rig.h"
#include "scene.h"
#include "tree/paths.h"
#include "ui/chart_items.h"
#include "ui/difference_view.h"
#include "ui/folder_chart.h"
#include "ui/settings.h"
#include "ui/shell.h"
#include "ui/sunburst_item.h"
#include "ui/texts.h"
#include "ui/theme.h"
#include "ui/treemap_item.h"

#include <QAccessible>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <algorithm>
#include <cmath>
#include <filesystem>

namespace tokiro::test {
namespace {

// Holds one running application for a test: the rig with its model and recorded answers, the QML
// engine, and the main window loaded into that engine. Tests drive the model directly through m()
// and the interface through find(), click() and clickSegment(), then poll with waitFor until both
// agree. The window pointer is null when loading failed, so the tests assert it before using the
// helpers, which dereference it unchecked.
struct Window {
    // Declared before the engine on purpose: members are destroyed in reverse order, so the engine
    // goes first, while the model its QML was loaded with still exists.
    Rig rig;
    QQmlApplicationEngine engine;
    QQuickWindow* window = nullptr;

    Window() {
        // Answers yes to each question, so a click on a Trash button runs through its confirmation
        // without a dialog to operate. Tests read rig.answers.asked to learn whether, and how
        // often, a question was put.
        rig.answers.answer = [](const Alert&) { return true; };
        window = ui::loadMainWindow(engine, *rig.model);
    }
    Model& m() { return rig.m(); }

    // Visible ones only: lists keep pooled delegates around.
    static QList<QQuickItem*> all(QQuickItem* within, const QString& prefix) {
        // Matching is by the start of the object name and is case sensitive: "crumb" collects
        // "crumb0" and its siblings but not "currentCrumb", and "change:" collects the rows of the
        // difference list whatever their path. A container whose name begins with the same letters
        // is collected too.
        QList<QQuickItem*> out;
        collectItems(
            within, [&](QQuickItem* c) { return c->objectName().startsWith(prefix) && c->isVisible(); }, out);
        return out;
    }
    // Takes the item to search in, so that a test can look inside one row for a name that the
    // other rows use as well, such as "delta" or "sparkline".
    static QQuickItem* named(QQuickItem* within, const QString& name) { return itemNamed(within, name); }
    template <typename T = QQuickItem> T* find(const QString& name) {
        // Gives null both when no item has the name and when the item is of another type than T,
        // since qobject_cast passes null through. Callers assert the result before using it.
        return qobject_cast<T*>(named(window->contentItem(), name));
    }
    void click(QQuickItem* item, QPointF local, Qt::MouseButton button = Qt::LeftButton) {
        // The wait has to come before mapToScene: a point mapped while the item is still moving
        // would send the click to where the item was. `local` is in the item's own coordinates.
        waitStill(item);
        QTest::mouseClick(window, button, {}, item->mapToScene(local).toPoint());
    }
    // The middle of the item. On the ring that is the hole, not a segment, so click(ring) is how
    // the tests go out one folder.
    void click(QQuickItem* item) { click(item, QPointF(item->width() / 2, item->height() / 2)); }
    // The folder tab over a fresh scan of `place`, its ring drawn; null when it never is.
    ui::SunburstItem* showRing(const std::string& place) {
        // The order matters: the scan gives the tab something to show, the tab has to be open
        // before its chart is looked up, and the arcs are polled last because they may be filled
        // in after the window is exposed. Both the exposure and the empty ring end in null instead
        // of a failed assertion, so the caller asserts.
        scanAndSave(m(), place);
        m().setTab(1);
        if (!QTest::qWaitForWindowExposed(window)) return nullptr;
        auto* ring = find<ui::SunburstItem>("ring");
        return ring && waitFor([&] { return !ring->arcs().empty(); }) ? ring : nullptr;
    }
    // Clicks the ring segment of the child called `name` of the chart's focus.
    bool clickSegment(ui::SunburstItem* ring, const std::string& name) {
        // Where the segment lies once the layout has settled, not where it lay before.
        waitStill(ring);
        // The comparison runs over the arcs of all rings and takes the first match, so a test
        // needs a name that occurs once in the tree shown. Arcs without a node are passed over.
        // The loop is left right after the click, because the click may change the focus and with
        // it the arcs being walked.
        for (const auto& arc : ring->arcs())
            if (arc.node && arc.name == name) {
                click(ring, ring->pointOf(QString::fromStdString(arc.id)));
                return true;
            }
        return false;
    }
};

TEST(FolderTabs, FolderTabNavigatesSelectsAndTrashes) {
    const std::string place = emptyPlace("place");
    makeDir(place + "/docs");
    // docs comes to about 5 MB against 4 MB for top.bin, so both are large enough to have a
    // segment that can be clicked.
    writeFile(place + "/docs/a.bin", 3'000'000);
    writeFile(place + "/docs/b.bin", 2'000'000);
    writeFile(place + "/top.bin", 4'000'000);

    Window w;
    ASSERT_NE(w.window, nullptr);
    scanAndSave(w.m(), place);
    w.m().setTab(1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window));
    auto* ring = w.find<ui::SunburstItem>("ring");
    ASSERT_NE(ring, nullptr);
    // The width is part of the condition because arcs can exist before the layout has given the
    // ring its final size. The window keeps its default size here, for which the ring must lie
    // between 320 and 440.
    ASSERT_TRUE(waitFor([&] { return ring->width() >= 320 && !ring->arcs().empty(); }));
    EXPECT_LE(ring->width(), 440);
    // These pointers belong to the result on screen. They stay usable as the test moves between
    // folders, since nothing here scans again, but `top` must not be followed once its file has
    // been trashed.
    Node* root = w.m().result()->root.get();
    Node* docs = child(root, "docs");
    Node* top = child(root, "top.bin");

    // Into docs by its segment; the crumbs then read root › docs.
    ASSERT_TRUE(w.clickSegment(ring, "docs"));
    ASSERT_TRUE(waitFor([&] { return w.m().folderNode() == docs; }));
    auto* crumb = w.find("crumb0");
    ASSERT_NE(crumb, nullptr);
    ASSERT_TRUE(waitFor([&] { return crumb->isVisible(); }));
    // The crumbs sit close together: only the chevron and its spacing between them.
    auto* current = w.find("currentCrumb");
    ASSERT_NE(current, nullptr);
    waitStill(current);
    // Both edges are taken to scene coordinates before subtracting, as x positions relative to
    // different parents could not be compared. The gap runs from the right edge of the root crumb
    // to the left edge of the current one.
    const double gap =
        current->mapToScene(QPointF(0, 0)).x() - crumb->mapToScene(QPointF(crumb->width(), 0)).x();
    EXPECT_LT(gap, 24) << "between the crumbs";
    w.click(crumb);
    ASSERT_TRUE(waitFor([&] { return w.m().folderNode() == root; }));

    // Back in by the segment, out by the centre; at the root the centre does nothing.
    ASSERT_TRUE(w.clickSegment(ring, "docs"));
    ASSERT_TRUE(waitFor([&] { return w.m().folderNode() == docs; }));
    w.click(ring);
    ASSERT_TRUE(waitFor([&] { return w.m().folderNode() == root; }));
    w.click(ring);
    // There is no change to wait for when nothing should happen, so the model is left to settle
    // first. Checking at once could pass before a wrongly started navigation had taken effect.
    settle(w.m());
    EXPECT_EQ(w.m().folderNode(), root);

    // A file selects; the panel trashes it after the confirmation.
    ASSERT_TRUE(w.clickSegment(ring, "top.bin"));
    ASSERT_TRUE(waitFor([&] { return w.m().selectedNode() == top; }));
    auto* trash = w.find("trashSelected");
    ASSERT_NE(trash, nullptr);
    // Visibility alone is not enough: the button can be shown and still refuse, as it does for
    // guarded items, and a click would then be lost and the wait for the file would run out.
    ASSERT_TRUE(waitFor([&] { return trash->isVisible() && trash->property("available").toBool(); }));
    w.click(trash);
    ASSERT_TRUE(waitFor([&] { return !std::filesystem::exists(place + "/top.bin"); }));
    // Exactly one question was asked for the one file. The checks below then show that the same
    // tree was changed in place: the node is gone from its parent, the selection no longer points
    // at it and the ring has dropped its arc, all without another scan.
    ASSERT_EQ(w.rig.answers.asked.size(), 1u);
    EXPECT_EQ(child(root, "top.bin"), nullptr);
    EXPECT_FALSE(w.m().selected().valid());
    for (const auto& arc : ring->arcs())
        EXPECT_NE(arc.name, "top.bin");
}

TEST(FolderTabs, ChildRowsTakeTheColoursOfTheirSegments) {
    const std::string place = emptyPlace("colours");
    makeDir(place + "/docs");
    writeFile(place + "/docs/a.bin", 3'000'000);
    writeFile(place + "/docs/b.bin", 2'000'000);
    writeFile(place + "/top.bin", 4'000'000);
    // Too small for a segment of its own: its row keeps the secondary colour.
    makeDir(place + "/speck");
    writeFile(place + "/speck/s.bin", 1);

    // The ring's colours differ by appearance; the rows must follow the one shown.
    for (auto appearance : {ui::Theme::Appearance::dark, ui::Theme::Appearance::light}) {
        SCOPED_TRACE(appearance == ui::Theme::Appearance::dark ? "dark" : "light");
        // The look is set before the window is built and put back to the system's right after it,
        // ahead of the first ASSERT. An early return can therefore not leave a forced appearance
        // behind for later tests.
        ui::Theme::setAppearance(appearance);
        Window w;
        ui::Theme::setAppearance(ui::Theme::Appearance::system);
        ASSERT_NE(w.window, nullptr);
        scanAndSave(w.m(), place);
        w.m().setTab(1);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window));
        auto* ring = w.find<ui::SunburstItem>("ring");
        auto* list = w.find("childList");
        ASSERT_NE(ring, nullptr);
        ASSERT_NE(list, nullptr);
        // Evaluated in the ring's own QML context, so this is the value the window itself uses for
        // the appearance it was loaded with, and not one computed separately in C++.
        const QColor secondary =
            QQmlExpression(qmlContext(ring), ring, "Theme.secondary").evaluate().value<QColor>();
        ASSERT_TRUE(secondary.isValid());

        // Every listed child in its first-ring segment's colour, or the secondary one.
        const auto mismatches = [&](std::size_t rows) {
            // Returns an empty string when all rows match, else a description that doubles as the
            // failure message. The row count is checked first, because a list that is still empty
            // would otherwise count as having no mismatch.
            std::string out;
            QList<QQuickItem*> shown;
            collectItems(
                list, [](QQuickItem* c) { return c->objectName() == "nodeRow" && c->isVisible(); }, shown);
            if (shown.size() != static_cast<qsizetype>(rows)) return "rows: " + std::to_string(shown.size());
            for (auto* row : shown) {
                const auto node = row->property("node").value<NodeRef>();
                // The second argument is what colorOf gives back for a node without a segment of
                // its own, which is the colour such a row is expected to have.
                const QColor want = ring->colorOf(node, secondary);
                if (row->property("barColor").value<QColor>() != want)
                    out += node.name().toStdString() + " is " +
                           row->property("barColor").value<QColor>().name().toStdString() + ", not " +
                           want.name().toStdString() + "; ";
            }
            return out;
        };
        Node* root = w.m().result()->root.get();
        // Three rows: docs, top.bin and speck. Rows and arcs may arrive at different moments, so
        // the whole comparison is polled. The message after << is built again only if the wait
        // fails.
        ASSERT_TRUE(waitFor([&] { return !ring->arcs().empty() && mismatches(3).empty(); })) << mismatches(3);
        // An invalid colour as the fallback tells the two cases apart: a valid result can only
        // come from a segment. This proves that speck really took the fallback path above and did
        // not just happen to have a matching colour.
        EXPECT_TRUE(ring->colorOf(w.m().root().other(child(root, "top.bin")), QColor()).isValid());
        EXPECT_FALSE(ring->colorOf(w.m().root().other(child(root, "speck")), QColor()).isValid());

        // A new folder brings new rows and new segments.
        ASSERT_TRUE(w.clickSegment(ring, "docs"));
        ASSERT_TRUE(waitFor([&] { return w.m().folderNode() == child(root, "docs"); }));
        EXPECT_TRUE(waitFor([&] { return mismatches(2).empty(); })) << mismatches(2);
    }
}

TEST(FolderTabs, TheFolderAndSelectionSizesFollowAMoveAndAWalkOfAFolder) {
    const std::string place = emptyPlace("sizes");
    makeDir(place + "/docs");
    writeFile(place + "/docs/a.bin", 3'000'000);
    writeFile(place + "/docs/b.bin", 2'000'000);
    Window w;
    ASSERT_NE(w.window, nullptr);
    ASSERT_NE(w.showRing(place), nullptr);
    Node* root = w.m().result()->root.get();
    Node* docs = child(root, "docs");
    // docs is selected while root stays the folder shown, so the panel and the folder's total
    // display two different nodes and each can go stale by itself.
    w.m().setSelected(w.m().ref(docs));
    auto* folderSize = w.find("folderSize");
    auto* centerSize = w.find("centerSize");
    auto* selectedSize = w.find("selectedSize");
    ASSERT_TRUE(folderSize && centerSize && selectedSize);
    const auto shows = [&](QQuickItem* item, const Node* node) {
        // Both sides are read again on each poll, so the text is compared with the node's size at
        // that moment. It waits at most two seconds for the label to catch up.
        return waitFor([&] { return item->property("text").toString() == ui::Texts::format(node->size); },
                       2000);
    };
    // Each step changes the sizes of nodes whose handles stay the same.
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"as scanned", [] {}},
        {"a file moved to the Trash", [&] { w.m().trash(child(docs, "a.bin")); }},
        {"the folder walked again",
         [&] {
             writeFile(place + "/docs/c.bin", 4'000'000);
             w.m().rescanFolder(docs);
             // An ASSERT inside this lambda returns from the lambda only; the loop below still
             // goes on and reports the sizes it finds. Waiting for c.bin as well as for the
             // counter makes sure that the walk has reached the tree.
             ASSERT_TRUE(waitFor([&] { return w.m().rescanning() == 0 && child(docs, "c.bin"); }));
             w.m().setSelected(w.m().ref(docs));
         }},
    };
    // No scanned size is negative, so the first comparison with -1 passes. From then on each step
    // has to change the root's size: without that, a label that never updates would still pass the
    // checks below.
    std::int64_t before = -1;
    for (const auto& [label, step] : steps) {
        step();
        EXPECT_NE(root->size, before) << label;
        before = root->size;
        EXPECT_TRUE(shows(folderSize, root))
            << label << ": " << folderSize->property("text").toString().toStdString();
        EXPECT_TRUE(shows(centerSize, root))
            << label << ": " << centerSize->property("text").toString().toStdString();
        EXPECT_TRUE(shows(selectedSize, docs))
            << label << ": " << selectedSize->property("text").toString().toStdString();
    }
}

TEST(FolderTabs, FolderTabRefusesTheTrashWhereTheGuardDoes) {
    const std::string place = emptyPlace("guarded");
    makeDir(place + "/.git");
    // Both entries hold 2 MB, so size cannot explain the different treatment; the .git folder is
    // what the guard refuses.
    writeFile(place + "/.git/pack.bin", 2'000'000);
    writeFile(place + "/free.bin", 2'000'000);

    Window w;
    ASSERT_NE(w.window, nullptr);
    scanAndSave(w.m(), place);
    w.m().setTab(1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window));
    Node* root = w.m().result()->root.get();
    auto* trash = w.find("trashSelected");
    ASSERT_NE(trash, nullptr);
    struct Case {
        const char* name;
        bool allowed;
        QString tip;
    };
    // The tip is checked along with the state, because the button has to say why it refuses. The
    // same button serves both selections, so the second case also shows that it recovers after a
    // refusal.
    const Case cases[] = {{".git", false, ui::Texts::refusedTip()}, {"free.bin", true, "ゴミ箱に入れる"}};
    for (const auto& k : cases) {
        w.m().setSelected(w.m().ref(child(root, k.name)));
        ASSERT_TRUE(waitFor([&] { return trash->isVisible(); })) << k.name;
        EXPECT_EQ(trash->property("available").toBool(), k.allowed) << k.name;
        EXPECT_EQ(trash->property("tip").toString(), k.tip) << k.name;
    }
    // A refused button does nothing when clicked.
    w.m().setSelected(w.m().ref(child(root, ".git")));
    QTest::qWait(20);
    w.click(trash);
    settle(w.m());
    // Neither a question nor a deletion: the click was stopped before the confirmation. The rig
    // would have answered yes, so a click that got through would have removed the folder.
    EXPECT_TRUE(w.rig.answers.asked.empty());
    EXPECT_TRUE(std::filesystem::exists(place + "/.git/pack.bin"));
}

TEST(FolderTabs, AtEverySizeTheRingAndThePanelStayInTheCardAndTheRingStaysPut) {
    const std::string place = emptyPlace("small");
    writeFile(place + "/big.bin", 4'000'000);
    writeFile(place + "/other.bin", 3'000'000);

    const QSize sizes[] = {{860, 640}, {1120, 780}, {1600, 1000}, {2500, 1400}};
    // A new window for each size, so no selection or layout carries over. The place on disk is
    // shared, which is why its deleted file is written again at the end of the round.
    for (const QSize size : sizes) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        Window w;
        ASSERT_NE(w.window, nullptr);
        w.window->resize(size);
        scanAndSave(w.m(), place);
        w.m().setTab(1);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window));
        auto* ring = w.find<ui::SunburstItem>("ring");
        auto* card = w.find("tabCard");
        auto* column = w.find("leftColumn");
        auto* panel = w.find("selectionPanel");
        auto* trash = w.find("trashSelected");
        ASSERT_TRUE(ring && card && column && panel && trash);
        ASSERT_TRUE(waitFor([&] { return !ring->arcs().empty(); }));
        waitStill(ring);
        // Scene coordinates, so that items with different parents can be compared and checked for
        // containment in one another.
        const auto rect = [](QQuickItem* item) { return item->mapRectToScene(item->boundingRect()); };
        const QRectF before = rect(ring);

        ASSERT_TRUE(w.clickSegment(ring, "big.bin"));
        ASSERT_TRUE(waitFor([&] { return trash->isVisible(); }));
        // Both the button and the ring have to be at rest before measuring, as the panel has just
        // opened and may still be pushing its neighbours about.
        waitStill(trash);
        waitStill(ring);
        // A second click must land where the first did.
        EXPECT_EQ(rect(ring), before);
        // The ring and the whole panel are in sight without scrolling.
        const QRectF shown = rect(card).intersected(rect(column));
        EXPECT_TRUE(shown.contains(rect(ring))) << rect(ring).bottom() << " below " << shown.bottom();
        EXPECT_TRUE(shown.contains(rect(panel))) << rect(panel).bottom() << " below " << shown.bottom();
        // An offset of zero together with a column that cannot be dragged means that everything
        // fits. Containment alone could also hold in a column that had been scrolled into the
        // right position.
        EXPECT_EQ(column->property("contentY").toReal(), 0);
        EXPECT_FALSE(column->property("interactive").toBool()) << "the column scrolls";
        // It grows with a large card, up to half its width, and keeps the list beside it.
        EXPECT_LE(ring->width(), std::max(440.0, rect(card).width() / 2));
        // Of the four sizes only 860x640 is exempt from the minimum: in so low a window the ring
        // may shrink below 320 to leave room for the panel.
        if (size.height() > 700) {
            EXPECT_GE(ring->width(), 320);
        }
        if (size.width() >= 2500) {
            EXPECT_GT(ring->width(), 800);
        }

        w.click(trash);
        ASSERT_TRUE(waitFor([&] { return !std::filesystem::exists(place + "/big.bin"); }));
        EXPECT_TRUE(std::filesystem::exists(place + "/other.bin"));
        // Restores the file this round has moved away, since the next size scans the same place
        // and clicks big.bin again.
        writeFile(place + "/big.bin", 4'000'000);
    }
}

TEST(FolderTabs, TheSelectionMarkRunsJustOutsideItsSegment) {
    // Files only: one ring, so a mark at the four-ring radius would stand far off.
    const std::string place = emptyPlace("flat");
    writeFile(place + "/a.bin", 4'000'000);
    writeFile(place + "/b.bin", 3'000'000);

    Window w;
    ASSERT_NE(w.window, nullptr);
    auto* ring = w.showRing(place);
    ASSERT_NE(ring, nullptr);
    ASSERT_TRUE(w.clickSegment(ring, "a.bin"));
    ASSERT_TRUE(waitFor([&] { return ring->selectionArc() != nullptr; }));
    // Leaves time for the movement that follows a selection to end, so that the arc copied below
    // and the image grabbed later show the same state.
    QTest::qWait(400);
    // A copy, because the pointer leads into the ring's own state, which may change while the test
    // goes on. The level must be 1 as the edge computed below is that of the first ring.
    const Sunburst::Arc arc = *ring->selectionArc();
    ASSERT_EQ(arc.level, 1);

    // Along the segment's middle, beyond its ring only the mark is drawn: find it there.
    const QImage image = w.window->grabWindow();
    const QColor accent = ring->accent();
    const QPointF c = ring->mapToScene(QPointF(ring->width() / 2, ring->height() / 2));
    // Arc angles are in degrees, counted clockwise from the top, hence sine for x and minus cosine
    // for y. At 90 degrees the point lies straight to the right of the centre, at 0 straight above
    // it.
    const double a = (arc.a0 + arc.a1) / 2 * M_PI / 180;
    const double edge = ring->ringStart() + ring->ringWidth();
    std::vector<double> marked;
    // Walks outwards in half-pixel steps, from just past the segment to 12 pixels beyond the
    // outermost ring. Going that far is what would catch a mark drawn at the chart's outer radius
    // instead of at the segment.
    for (double r = edge + 1; r <= ring->outerRadius() + 12; r += 0.5) {
        const QPoint p = (c + QPointF(r * std::sin(a), -r * std::cos(a))).toPoint();
        const QColor got = image.pixelColor(p);
        // The differences of the three channels are added and may reach just under 60, so the
        // softened pixels at the edges of the mark still count as accent.
        if (std::abs(got.red() - accent.red()) + std::abs(got.green() - accent.green()) +
                std::abs(got.blue() - accent.blue()) <
            60)
            marked.push_back(r);
    }
    ASSERT_FALSE(marked.empty()) << "no mark";
    // The first hit shows the clearance, the last one the reach: the mark has to keep at least 2
    // pixels from the segment and be finished within 9. Any accent pixel farther out would move
    // the last hit and fail the second check.
    EXPECT_GE(marked.front(), edge + 2);
    EXPECT_LE(marked.back(), edge + 9)
        << "the ring ends at " << edge << ", the rings at " << ring->outerRadius();
}

TEST(FolderTabs, AFocusChangeFadesTheOldChartOutAsTheNewOneComesIn) {
    const std::string place = emptyPlace("fade");
    makeDir(place + "/docs");
    writeFile(place + "/docs/a.bin", 3'000'000);
    writeFile(place + "/top.bin", 2'000'000);

    Window w;
    ASSERT_NE(w.window, nullptr);
    auto* ring = w.showRing(place);
    ASSERT_NE(ring, nullptr);
    // The ring's first appearance may itself be a transition. It has to be over, or the second
    // chart could still be visible from that one.
    QTest::qWait(300);
    auto* leaving = w.find<ui::SunburstItem>("leavingRing");
    ASSERT_NE(leaving, nullptr);
    EXPECT_FALSE(leaving->isVisible());

    // The new focus reaches the ring at once: what it shows then is the transition's start.
    Node* root = w.m().result()->root.get();
    w.m().setFolder(w.m().ref(child(root, "docs")));
    // No waiting between setFolder and these checks: the event loop does not run in between, so
    // the animations have not advanced. A wait here would see the transition at some unknown point
    // in its course.
    EXPECT_TRUE(leaving->isVisible());
    // The leaving chart has taken over the old focus together with its arcs, while the ring
    // already belongs to docs. That is what lets the two be drawn over each other.
    EXPECT_EQ(leaving->focusNode().node(), root);
    EXPECT_FALSE(leaving->arcs().empty());
    EXPECT_EQ(leaving->opacity(), 1);
    EXPECT_LT(ring->opacity(), 0.5);
    EXPECT_LT(ring->scale(), 1);
    ASSERT_TRUE(waitFor([&] { return !leaving->isVisible(); }));
    EXPECT_EQ(ring->opacity(), 1);
    EXPECT_EQ(ring->scale(), 1);
    // Once hidden, the second chart gives up its node as well, so it does not go on pointing into
    // a tree that a later scan may replace.
    EXPECT_FALSE(leaving->focusNode().valid());
}

TEST(FolderTabs, ADeepBreadcrumbShortensTheAncestorsBeforeTheCurrentFolder) {
    const std::string top = emptyPlace("deep");
    std::string path = top;
    for (const char* name :
         {"とても長い名前のフォルダその一", "Documents-and-Settings-Archive",
          "二番目に長い名前のフォルダです", "project-backups-2024", "もうひとつの深いフォルダ",
          "final-level-folder", "いちばん下の現在のフォルダの名前"}) {
        path += std::string("/") + name;
        makeDir(path);
    }
    writeFile(path + "/x.bin", 2'000'000);

    Window w;
    ASSERT_NE(w.window, nullptr);
    // The narrowest size used in these tests, so that eight folder names cannot all fit on the
    // line and some have to be shortened.
    w.window->resize(860, 640);
    scanAndSave(w.m(), top);
    Node* n = w.m().result()->root.get();
    // Each folder of the chain has a single child, so following the first child leads to the
    // bottom. The loop stops at the folder whose first child is the file; the name is then
    // asserted to show that the whole chain was walked.
    while (!n->children.empty() && n->children.front()->isDirectory)
        n = n->children.front();
    ASSERT_EQ(n->name, "いちばん下の現在のフォルダの名前");
    w.m().setTab(1);
    w.m().setFolder(w.m().ref(n));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window));
    auto* row = w.find("breadcrumb");
    auto* current = w.find("currentCrumb");
    ASSERT_TRUE(row && current);
    // The chain is the root and seven named folders. The last of these is "currentCrumb", which
    // does not match the prefix, so seven ancestors remain.
    ASSERT_TRUE(waitFor([&] { return current->isVisible() && w.all(row, "crumb").size() == 7; }));
    waitStill(current);

    EXPECT_FALSE(current->property("truncated").toBool())
        << "the current folder shows as " << current->width() << " px";
    int shortened = 0;
    // Starts left of the window, so the first crumb passes. After that each crumb must begin at or
    // after the right edge of the one before, which relies on the items being collected from left
    // to right.
    double right = -1;
    for (auto* crumb : w.all(row, "crumb")) {
        const QRectF r = crumb->mapRectToScene(crumb->boundingRect());
        EXPECT_GE(r.left(), right) << crumb->objectName().toStdString() << " overlaps the one before";
        right = r.right();
        // The text is the button's content item, and the truncation is reported there rather than
        // on the crumb. Each shortened crumb adds one to the count.
        if (auto* text = crumb->property("contentItem").value<QQuickItem*>())
            shortened += text->property("truncated").toBool();
    }
    EXPECT_GE(shortened, 1);
    const QRectF bounds = row->mapRectToScene(row->boundingRect());
    // An untruncated name could still stick out of the row, so the right edge of the current
    // folder is checked against the row as well.
    EXPECT_LE(current->mapRectToScene(current->boundingRect()).right(), bounds.right());
}

TEST(FolderTabs, ScanningAgainStaysInTheFolderShownWhileItIsThere) {
    const std::string place = emptyPlace("again");
    makeDir(place + "/a");
    makeDir(place + "/a/b");
    writeFile(place + "/a/b/x.bin", 2'000'000);
    writeFile(place + "/a/y.bin", 2'000'000);
    Window w;
    ASSERT_NE(w.window, nullptr);
    scanAndSave(w.m(), place);
    w.m().setTab(1);
    // Goes down from the root one name at a time; a name that is not found leaves the position
    // where it is. Assigning n inside the inner loop is sound because a range-for binds its range
    // once, so it finishes the old list of children.
    const auto into = [&](const std::vector<std::string>& names) {
        Node* n = w.m().result()->root.get();
        for (const auto& name : names)
            for (Node* c : n->children)
                if (c->name == name) n = c;
        w.m().setFolder(w.m().ref(n));
    };
    // Done means that no scan is running, that there is a result and that it is the current one.
    // The scan's end alone would not prove that the new result is already being shown.
    const auto again = [&] {
        w.m().rescan();
        return waitFor([&] { return !w.m().scanning() && w.m().hasResult() && w.m().current(); });
    };
    into({"a", "b"});
    ASSERT_TRUE(again());
    ASSERT_NE(w.m().folder().node(), nullptr);
    // Compared by name, not by pointer: the second walk builds its own tree, and the nodes of the
    // first one are no measure for it. The parent's name makes sure that it is the same b.
    EXPECT_EQ(w.m().folder().node()->name, "b");
    EXPECT_EQ(w.m().folder().node()->parent->name, "a");
    // The results are built again after the walk: the crumb is a new one.
    EXPECT_TRUE(waitFor([&] {
        // Looked up inside the poll, since an item found before the rescan would be the old crumb
        // and not the one that now shows the folder.
        auto* current = w.find("currentCrumb");
        return current && current->property("text").toString() == "b";
    }));
    // Gone since: the walk shows the place from its root, as any new walk does.
    std::filesystem::remove_all(place + "/a/b");
    ASSERT_TRUE(again());
    EXPECT_EQ(w.m().folder().node(), w.m().result()->root.get());
}

TEST(FolderTabs, TheRingsCentreBreaksItsNameAsTheDialogsDo) {
    const std::string place = emptyPlace("centre");
    writeFile(place + "/x.bin", 2'000'000);
    Window w;
    ASSERT_NE(w.window, nullptr);
    ASSERT_NE(w.showRing(place), nullptr);
    auto* name = w.find("centerName");
    ASSERT_NE(name, nullptr);
    // A narrow hole: the whole disk's title does not fit one line.
    w.m().setTarget(Target::wholeDisk());
    w.window->resize(860, 640);
    // The name carries its line breaks as newline characters, so they are taken out of this copy
    // before it is compared with the plain title.
    ASSERT_TRUE(waitFor([&] { return name->property("text").toString().remove('\n') == "ディスク全体"; }));
    waitStill(name);
    const QString text = name->property("text").toString();
    // No line may hold a single character. "ディスク" over "全体" passes with 4 and 2 characters, while
    // a break that left "体" alone on the last line would fail.
    for (const QString& line : text.split('\n'))
        EXPECT_GE(line.size(), 2) << text.toStdString();
    // No wrap of Qt's own adds a line the rules did not make.
    EXPECT_EQ(name->property("lineCount").toInt(), text.count('\n') + 1) << text.toStdString();
}

TEST(FolderTabs, AnOpenMenuOutlinesItsRow) {
    const std::string place = emptyPlace("marked");
    writeFile(place + "/x.bin", 2'000'000);
    writeFile(place + "/y.bin", 3'000'000);
    Window w;
    ASSERT_NE(w.window, nullptr);
    ASSERT_NE(w.showRing(place), nullptr);
    auto* list = w.find("childList");
    ASSERT_NE(list, nullptr);
    QList<QQuickItem*> rows;
    ASSERT_TRUE(waitFor([&] {
        // Cleared on each attempt, otherwise rows gathered by an earlier poll would be counted
        // again. Two rows at the same height have not been positioned yet, so different y values
        // are part of the condition.
        rows.clear();
        for (auto* r : itemsNamed(list, "nodeRow"))
            if (r->isVisible()) rows.append(r);
        return rows.size() == 2 && rows[0]->mapToScene(QPointF()).y() != rows[1]->mapToScene(QPointF()).y();
    }));
    for (auto* row : rows)
        EXPECT_FALSE(row->property("menuShown").toBool());
    // Laid out: the rows stand one below the other.
    ASSERT_TRUE(
        waitFor([&] { return rows[0]->mapToScene(QPointF()).y() != rows[1]->mapToScene(QPointF()).y(); }));
    waitStill(rows[1]);
    const QPoint at = rows[1]->mapToScene(QPointF(rows[1]->width() / 2, rows[1]->height() / 2)).toPoint();
    QTest::mouseClick(w.window, Qt::RightButton, {}, at);
    // The row under the pointer is outlined while its menu is open, and no other.
    QQuickItem* clicked = nullptr;
    // The row is found by the point that was clicked and not taken to be rows[1], so the test does
    // not depend on where the layout has put the two.
    for (auto* row : rows)
        if (row->mapRectToScene(row->boundingRect()).contains(at)) clicked = row;
    ASSERT_NE(clicked, nullptr);
    ASSERT_TRUE(waitFor([&] { return clicked->property("menuShown").toBool(); }));
    // The border is a grouped QML property, reachable from C++ as an object with a width of its
    // own. The flag alone would not show that an outline is drawn.
    EXPECT_GT(clicked->property("border").value<QObject*>()->property("width").toDouble(), 0);
    for (auto* row : rows) {
        if (row != clicked) {
            EXPECT_FALSE(row->property("menuShown").toBool());
        }
    }
    QTest::keyClick(w.window, Qt::Key_Escape);
    EXPECT_TRUE(waitFor([&] { return !clicked->property("menuShown").toBool(); }));
}

TEST(FolderTabs, AtAnyDepthTheCurrentFolderItsTotalAndTheListStayInTheCard) {
    for (int depth : {16, 25, 40}) {
        const std::string top = emptyPlace("chain" + std::to_string(depth));
        std::string path = top;
        // Counts from 1, so the root makes up the total: for 16 the loop creates 15 folders, which
        // together with the root are 16 levels.
        for (int i = 1; i < depth; ++i) {
            path += "/level-" + std::to_string(i) + "-フォルダ";
            makeDir(path);
        }
        writeFile(path + "/x.bin", 2'000'000);

        Window w;
        ASSERT_NE(w.window, nullptr);
        scanAndSave(w.m(), top);
        Node* n = w.m().result()->root.get();
        while (!n->children.empty() && n->children.front()->isDirectory)
            n = n->children.front();
        w.m().setTab(1);
        w.m().setFolder(w.m().ref(n));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window));
        auto* current = w.find("currentCrumb");
        auto* size = w.find("folderSize");
        auto* list = w.find("childList");
        auto* left = w.find("leftColumn");
        ASSERT_TRUE(current && size && list && left);
        // A crumb can be visible before it has been given a width, and an item of zero width would
        // pass the check of its right edge without showing anything.
        ASSERT_TRUE(waitFor([&] { return current->isVisible() && current->width() > 0; }));
        waitStill(current);
        QQuickItem* card = w.find("breadcrumb")->parentItem();
        // The breadcrumb's parent is the frame for the measurements, because the breadcrumb itself
        // may be what has grown too wide.
        const QRectF bounds = card->mapRectToScene(card->boundingRect());
        for (QQuickItem* item : {current, size})
            EXPECT_LE(item->mapRectToScene(item->boundingRect()).right(), bounds.right())
                << depth << " levels: " << item->objectName().toStdString();
        // The list gets exactly what the left column leaves, less one pixel. Equality is needed
        // here: a long chain of crumbs that widened the content would change the list's width
        // without moving its left edge.
        EXPECT_EQ(list->width(), card->width() - left->width() - 1) << depth << " levels";
    }
}

TEST(FolderTabs, BackAndUpWithTheirButtonsAndKeys) {
    const std::string place = emptyPlace("walk");
    makeDir(place + "/docs");
    makeDir(place + "/docs/inner");
    writeFile(place + "/docs/inner/a.bin", 3'000'000);
    writeFile(place + "/docs/b.bin", 2'000'000);

    Window w;
    ASSERT_NE(w.window, nullptr);
    scanAndSave(w.m(), place);
    w.m().setTab(1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window));
    auto* back = w.find("backButton");
    auto* up = w.find("upButton");
    ASSERT_TRUE(back && up);
    Node* root = w.m().result()->root.get();
    Node* docs = child(root, "docs");
    Node* inner = child(docs, "inner");
    ASSERT_TRUE(waitFor([&] { return up->isVisible(); }));
    EXPECT_FALSE(back->property("available").toBool());
    EXPECT_FALSE(up->property("available").toBool());

    // Jumps over docs on purpose. From inner, up leads to docs but back leads to root, so a mix-up
    // of the two buttons would end in the wrong folder.
    w.m().setFolder(w.m().ref(inner));
    ASSERT_TRUE(
        waitFor([&] { return up->property("available").toBool() && back->property("available").toBool(); }));
    const auto at = [&](Node* folder) { return waitFor([&] { return w.m().folderNode() == folder; }, 3000); };
    // The shortcuts under test are Alt+Left for back and Alt+Up for up. They go to the window and
    // not to a particular item.
    const auto key = [&](Qt::Key k) { QTest::keyClick(w.window, k, Qt::AltModifier); };

    // root → inner → (up) docs → (back) inner → (back) root
    w.click(up);
    // Going up is itself a step that back can undo. After it the way back holds root and inner, so
    // the first back returns to inner and the second to root, which leaves nothing to go back to.
    ASSERT_TRUE(at(docs));
    key(Qt::Key_Left);
    ASSERT_TRUE(at(inner));
    // Selected just before leaving, so that the check at the root shows that going back drops a
    // selection made in the folder left behind.
    w.m().setSelected(w.m().ref(child(inner, "a.bin")));
    w.click(back);
    ASSERT_TRUE(at(root));
    EXPECT_FALSE(w.m().selected().valid());
    EXPECT_TRUE(waitFor([&] { return !back->property("available").toBool(); }));
    // Up at the root does nothing and is no step to go back over.
    key(Qt::Key_Up);
    settle(w.m());
    EXPECT_EQ(w.m().folderNode(), root);
    EXPECT_FALSE(w.m().canGoBack());

    // root → docs → (up) root → (back) docs → (back) root
    w.m().setFolder(w.m().ref(docs));
    // The same walk with the kinds of input swapped: up is now the key and the last step back the
    // button. Both have to feed the same history, or the steps below would not arrive.
    key(Qt::Key_Up);
    ASSERT_TRUE(at(root));
    key(Qt::Key_Left);
    ASSERT_TRUE(at(docs));
    w.click(back);
    ASSERT_TRUE(at(root));
    EXPECT_TRUE(waitFor([&] { return !back->property("available").toBool(); }));
}

TEST(FolderTabs, HoverLinksTheRingAndTheList) {
    const std::string place = emptyPlace("linked");
    makeDir(place + "/docs");
    makeDir(place + "/docs/inner");
    writeFile(place + "/docs/inner/a.bin", 3'000'000);
    writeFile(place + "/top.bin", 2'000'000);

    Window w;
    ASSERT_NE(w.window, nullptr);
    scanAndSave(w.m(), place);
    w.m().setTab(1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window));
    auto* ring = w.find<ui::SunburstItem>("ring");
    auto* list = w.find("childList");
    ASSERT_TRUE(ring && list);
    ASSERT_TRUE(waitFor([&] { return !ring->arcs().empty() && w.all(list, "nodeRow").size() == 2; }));
    QTest::qWait(300);
    // Gives the names in the order of the list. Comparing the whole vector proves that the
    // expected row is marked and that no other row is.
    const auto markedRows = [&] {
        std::vector<std::string> names;
        for (auto* row : w.all(list, "nodeRow"))
            if (row->property("marked").toBool())
                names.push_back(row->property("node").value<NodeRef>().name().toStdString());
        return names;
    };
    const auto rowNamed = [&](const std::string& name) -> QQuickItem* {
        for (auto* row : w.all(list, "nodeRow"))
            if (row->property("node").value<NodeRef>().name().toStdString() == name) return row;
        return nullptr;
    };
    // Read before the pointer has been moved over anything, as the reference for a row at rest.
    // The test needs only that the colour changes and comes back, not which colour it becomes.
    const QColor unmarked = rowNamed("docs")->property("color").value<QColor>();

    // A segment on the third ring belongs to the row of the child that holds it.
    struct Case {
        std::string segment;
        std::vector<std::string> rows;
    };
    // inner lies on the second ring and a.bin on the third, yet both light the docs row, since the
    // list holds only the children of the folder shown. top.bin is its own row.
    const Case cases[] = {{"a.bin", {"docs"}}, {"inner", {"docs"}}, {"top.bin", {"top.bin"}}};
    for (const auto& k : cases) {
        const auto arc = std::find_if(ring->arcs().begin(), ring->arcs().end(),
                                      [&](const Sunburst::Arc& a) { return a.node && a.name == k.segment; });
        ASSERT_NE(arc, ring->arcs().end()) << k.segment;
        const QPointF p = ring->mapToScene(ring->pointOf(QString::fromStdString(arc->id)));
        QTest::mouseMove(w.window, p.toPoint());
        EXPECT_TRUE(waitFor([&] { return markedRows() == k.rows; }, 2000)) << k.segment;
        EXPECT_TRUE(
            waitFor([&] { return rowNamed(k.rows[0])->property("color").value<QColor>() != unmarked; }, 2000))
            << k.segment;
    }
    // The last case left the pointer on top.bin, so by now the docs row must have its resting
    // colour again even though the pointer is still over the ring.
    EXPECT_TRUE(
        waitFor([&] { return rowNamed("docs")->property("color").value<QColor>() == unmarked; }, 2000));
    // The corner of the window lies outside both the ring and the list, so moving there ends the
    // hover without starting another.
    QTest::mouseMove(w.window, QPoint(1, 1));
    EXPECT_TRUE(waitFor([&] { return markedRows().empty(); }, 2000));

    // The pointer on a row lights the row's segment, and leaving it lets go.
    QQuickItem* docsRow = rowNamed("docs");
    QTest::mouseMove(w.window, docsRow->mapToScene(QPointF(40, docsRow->height() / 2)).toPoint());
    EXPECT_TRUE(waitFor([&] { return ring->active() && ring->activeName() == "docs"; }, 2000));
    QTest::mouseMove(w.window, QPoint(1, 1));
    EXPECT_TRUE(waitFor([&] { return !ring->active(); }, 2000));
}

TEST(FolderTabs, TooltipsTakeTheWindowsLook) {
    const std::string place = emptyPlace("tips");
    writeFile(place + "/a.bin", 2'000'000);
    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        ui::Theme::setAppearance(dark ? ui::Theme::Appearance::dark : ui::Theme::Appearance::light);
        Window w;
        ui::Theme::setAppearance(ui::Theme::Appearance::system);
        ASSERT_NE(w.window, nullptr);
        scanAndSave(w.m(), place);
        w.m().setTab(1);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window));
        QQuickItem* button = nullptr;
        // The assignment sits inside the condition on purpose: the button is looked up again on
        // each poll and kept as soon as it exists.
        ASSERT_TRUE(waitFor([&] { return (button = w.find("upButton")) != nullptr; }));
        QObject* tip = nullptr;
        // The tooltip is recognised by its class name at run time, because Qt does not offer the
        // C++ class publicly. It is looked for among the button's objects, as a popup is not one
        // of its visual children.
        for (QObject* o : button->findChildren<QObject*>())
            if (o->inherits("QQuickToolTip")) tip = o;
        ASSERT_NE(tip, nullptr);
        auto* palette = tip->property("palette").value<QObject*>();
        ASSERT_NE(palette, nullptr);
        const double base = palette->property("toolTipBase").value<QColor>().lightnessF();
        const double text = palette->property("toolTipText").value<QColor>().lightnessF();
        // Comparing two booleans checks both directions: a dark window needs a base below 0.3 and
        // text above 0.7, and a light one must meet neither condition.
        EXPECT_EQ(base < 0.3, dark) << base;
        EXPECT_EQ(text > 0.7, dark) << text;
    }
}

TEST(FolderTabs, DifferenceTabNamesTheHomeFolderAsTheWindowDoes) {
    Window w;
    ASSERT_NE(w.window, nullptr);
    // Growth in two places: the home folder itself is then a change of its own.
    const std::string grown = home() + "/grown.bin";
    const std::string sub = emptyPlace("grown");
    // The file grows from 1 to 21 MB directly in the home folder, and another 21 MB appear in a
    // folder below it. With a single place the change could be told by that place alone.
    writeFile(grown, 1'000'000);
    scanAndSave(w.m(), home());
    writeFile(grown, 21'000'000);
    writeFile(sub + "/more.bin", 21'000'000);
    scanAndSave(w.m(), home());
    // The difference is between two records already taken, so the files are no longer needed. They
    // are removed ahead of the assertions so that a failure leaves nothing behind in the home
    // folder that other tests use.
    std::filesystem::remove(grown);
    std::filesystem::remove_all(sub);
    w.m().setTab(Model::differenceTab);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window));
    auto* list = w.find("changeList");
    ASSERT_NE(list, nullptr);
    QQuickItem* row = nullptr;
    // The row's object name carries the full path, while the text checked at the end is the label
    // shown for it. That label must be the word for the home folder and not its directory name.
    ASSERT_TRUE(waitFor([&] {
        return (row = Window::named(list, QStringLiteral("change:") + QString::fromStdString(home()))) !=
               nullptr;
    })) << w.m().diffNote().toStdString()
        << [&] {
               std::string rows;
               for (auto* r : Window::all(list, "change:"))
                   rows += r->objectName().toStdString() + " ";
               return rows;
           }();
    EXPECT_EQ(Window::named(row, "changeName")->property("text").toString(), QStringLiteral("ホーム"));
}

TEST(FolderTabs, DifferenceTabShowsGrowthRedAndVanishedGreen) {
    const std::string place = emptyPlace("changing");
    makeDir(place + "/old");
    writeFile(place + "/old/big.bin", 12'000'000);
    writeFile(place + "/keep.bin", 2'000'000);

    Window w;
    ASSERT_NE(w.window, nullptr);
    scanAndSave(w.m(), place);
    std::filesystem::remove_all(place + "/old");
    writeFile(place + "/new.bin", 20'000'000);
    scanAndSave(w.m(), place);
    w.m().setTab(Model::differenceTab);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window));
    // The total in the note marks the end of the comparison, so the rows are not counted while it
    // is still being made.
    ASSERT_TRUE(
        waitFor([&] { return w.m().hasChanges() && w.m().diffNote().contains(QStringLiteral("合計")); }));

    auto* list = w.find("changeList");
    ASSERT_NE(list, nullptr);
    // One row for the 12 MB that vanished and one for the 20 MB that came. keep.bin is the same in
    // both records and must not have a row.
    ASSERT_TRUE(waitFor([&] { return w.all(list, "change:").size() == 2; }));
    const ui::Theme theme;
    // Looks the row up afresh on each call and gives null when it is not there, so no pointer to a
    // delegate is kept while the list may still be rebuilding.
    const auto delta = [&](const std::string& path) -> QQuickItem* {
        auto* row = Window::named(list, QStringLiteral("change:") + QString::fromStdString(path));
        return row ? Window::named(row, QStringLiteral("delta")) : nullptr;
    };
    const auto reveal = [&](const std::string& path) -> QQuickItem* {
        auto* row = Window::named(list, QStringLiteral("change:") + QString::fromStdString(path));
        return row ? Window::named(row, QStringLiteral("revealChange")) : nullptr;
    };
    // The root node's name is the path of the scanned place, and the rows are named from it.
    // Building the expected names the same way avoids a mismatch if the scan writes the path
    // differently from `place`.
    const std::string grown = w.m().result()->root->name.str() + "/new.bin";
    // The comparison names the vanished file inside the removed folder.
    const std::string gone = w.m().result()->root->name.str() + "/old/big.bin";
    ASSERT_NE(delta(grown), nullptr);
    ASSERT_NE(delta(gone), nullptr) << [&] {
        std::string rows;
        for (auto* r : Window::all(list, "change:"))
            rows += r->objectName().toStdString() + " ";
        return rows;
    }();
    EXPECT_EQ(delta(grown)->property("color").value<QColor>(), theme.red());
    EXPECT_TRUE(delta(grown)->property("text").toString().startsWith("+"));
    EXPECT_EQ(delta(gone)->property("color").value<QColor>(), theme.green());
    // The sign is the typographic minus, not the hyphen of the keyboard, so a plain "-" would fail
    // here.
    EXPECT_TRUE(delta(gone)->property("text").toString().startsWith(QStringLiteral("−")));
    EXPECT_TRUE(reveal(grown)->property("available").toBool());
    EXPECT_FALSE(reveal(gone)->property("available").toBool());

    // The refused button is clicked first and the working one second. When the second reveal has
    // arrived, a list holding that path alone shows that the first click had no effect.
    w.click(reveal(gone));
    w.click(reveal(grown));
    ASSERT_TRUE(waitFor([&] { return !w.rig.reveals.paths.empty(); }));
    EXPECT_EQ(w.rig.reveals.paths, (std::vector<std::string>{Paths::plain(grown)}));
    // One candidate only: no menu.
    auto* menu = w.find("compareMenu");
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->isVisible());
}

TEST(FolderTabs, DifferenceTabSaysWhatItsListLeavesOutSoTheFiguresAddUp) {
    const std::string place = emptyPlace("leaving");
    writeFile(place + "/big.bin", 2'000'000);
    writeFile(place + "/small.bin", 6'000'000);
    writeFile(place + "/keep.bin", 2'000'000);
    // Measured while the file still exists, and as the space it takes on disk instead of its
    // length, because that is the figure the tab is expected to leave out.
    const std::int64_t small = allocated(place + "/small.bin");

    Window w;
    ASSERT_NE(w.window, nullptr);
    scanAndSave(w.m(), place);
    const std::int64_t before = w.m().result()->root->size;
    std::filesystem::remove(place + "/small.bin");
    writeFile(place + "/big.bin", 40'000'000);
    scanAndSave(w.m(), place);
    // In round figures big.bin adds 38 MB and small.bin takes away 6, so the folder grows by 32.
    // The row shows +38 and the line under the list −6, which together give the total again.
    const std::int64_t total = w.m().result()->root->size - before;
    w.m().setTab(Model::differenceTab);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window));
    ASSERT_TRUE(
        waitFor([&] { return w.m().hasChanges() && w.m().diffNote().contains(QStringLiteral("合計")); }));

    // One row (the grown file); the deleted 6 MB file is said under it, and both add up.
    ASSERT_EQ(w.m().changeList()->size(), 1u);
    const std::int64_t listed = (*w.m().changeList())[0].delta();
    EXPECT_EQ(w.m().leftOutCount(), 1);
    // Negative, because the item left out is a deletion. The sign matters for the sum below:
    // adding 6 instead of subtracting it would give 44 rather than 32.
    EXPECT_EQ(static_cast<std::int64_t>(w.m().leftOutBytes()), -small);
    EXPECT_EQ(listed + static_cast<std::int64_t>(w.m().leftOutBytes()), total);
    auto* leftOut = w.find("leftOut");
    ASSERT_NE(leftOut, nullptr);
    ASSERT_TRUE(waitFor([&] { return leftOut->isVisible(); }));
    EXPECT_EQ(leftOut->property("text").toString(), ui::Differences::leftOutText(1, -small));
    EXPECT_TRUE(
        leftOut->property("text").toString().startsWith(QStringLiteral("一覧にない変化：1件、合わせて −")));
}

TEST(FolderTabs, DifferenceTabComparesARecordOpenedOnItAfresh) {
    // Four records of one place, 12 MB more each time, and one record of another place.
    const std::string place = emptyPlace("growing");
    const std::string other = emptyPlace("elsewhere");
    writeFile(other + "/one.bin", 2'000'000);

    Window w;
    ASSERT_NE(w.window, nullptr);
    for (int i = 0; i < 4; ++i) {
        writeFile(place + "/part" + std::to_string(i) + ".bin", 12'000'000);
        scanAndSave(w.m(), place);
    }
    scanAndSave(w.m(), other);
    w.m().setTab(Model::differenceTab);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window));
    std::vector<HistoryEntry> records; // oldest first
    // The history lists the newest record first. Inserting each match at the front turns the order
    // round, so records[0] is the oldest, with 12 MB, and records[3] the newest, with 48.
    for (const auto& e : w.m().historyEntries())
        if (e.path == place) records.insert(records.begin(), e);
    ASSERT_EQ(records.size(), 4u);
    const auto settled = [&] {
        return waitFor([&] { return w.m().hasChanges() && !w.m().diffNote().isEmpty(); });
    };

    // A base chosen for one record is not carried over to the next one opened: that one is
    // compared with the record just before it.
    w.m().compare(records[0]);
    ASSERT_TRUE(settled());
    // records[2] holds 36 MB. Against the record before it, with 24, the difference is 12; had the
    // base chosen above been kept, it would be 36 − 12 = 24, and the note checked below would not
    // match.
    w.m().open(records[2]);
    ASSERT_TRUE(waitFor([&] { return w.m().currentEntry().id() == QString::fromStdString(records[2].id); }));
    ASSERT_TRUE(settled());
    settle(w.m());
    // An invalid base means that none has been chosen by hand, so the comparison falls to the
    // record just before.
    EXPECT_FALSE(w.m().compareBase().valid());
    EXPECT_TRUE(w.m().diffNote().endsWith(QStringLiteral("合計 +12 MB"))) << w.m().diffNote().toStdString();

    // The first record of a place says there is nothing to compare with, and the tab stops waiting.
    const HistoryEntry first = w.m().historyEntries().front();
    ASSERT_EQ(first.path, other);
    w.m().open(first);
    ASSERT_TRUE(waitFor([&] { return w.m().currentEntry().id() == QString::fromStdString(first.id); }));
    ASSERT_TRUE(settled()) << "still waiting for a comparison";
    settle(w.m());
    // True although there is nothing to compare with: here it says that the work is finished. If
    // it stayed false in this case, the tab would go on showing its spinner.
    EXPECT_TRUE(w.m().hasChanges());
    EXPECT_TRUE(w.m().diffNote().startsWith(QStringLiteral("比べられる前の記録がまだない")))
        << w.m().diffNote().toStdString();
    auto* spinner = w.find("diffSpinner");
    ASSERT_NE(spinner, nullptr);
    EXPECT_FALSE(spinner->isVisible());
}

TEST(FolderTabs, TheTrendStripShowsEachRecordAndChoosesTheBase) {
    // Five records of one place: "new.bin" appears in the second, grows, and is gone in the fifth.
    const std::string place = emptyPlace("trend");
    writeFile(place + "/keep.bin", 2'000'000);
    writeFile(place + "/movie.mkv", 30'000'000);
    writeFile(place + "/photo.jpg", 8'000'000);
    Window w;
    ASSERT_NE(w.window, nullptr);
    for (int k = 0; k < 5; ++k) {
        // new.bin is missing at first, then 12, 24 and 36 MB, and removed before the fifth scan.
        // The other files keep their size, so each difference between two columns comes from this
        // one file.
        if (k == 4)
            std::filesystem::remove(place + "/new.bin");
        else if (k > 0)
            writeFile(place + "/new.bin", 12'000'000 * k);
        scanAndSave(w.m(), place);
    }
    // Copied in reverse, so index 0 is the oldest record and matches the first column on the left.
    // As a copy it does not depend on what later happens to the model's list.
    std::vector<HistoryEntry> records(w.m().historyEntries().rbegin(), w.m().historyEntries().rend());
    ASSERT_EQ(records.size(), 5u);
    w.m().setTab(Model::differenceTab);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window));
    ASSERT_TRUE(waitFor([&] { return w.m().trend() != nullptr; }));

    auto* strip = w.find("trendStrip");
    ASSERT_NE(strip, nullptr);
    // Six and not five: the prefix also matches "trendColumns", the container that takes the
    // keyboard focus further down.
    ASSERT_TRUE(waitFor([&] { return strip->isVisible() && Window::all(strip, "trendColumn").size() == 6; }));
    const auto column = [&](int i) { return Window::named(strip, "trendColumn" + QString::number(i)); };
    const auto mark = [&](int i) {
        return Window::named(column(i), "trendMark")->property("text").toString();
    };
    const auto marks = [&] {
        QStringList out;
        for (int i = 0; i < 5; ++i)
            out << mark(i);
        return out;
    };
    // With no base chosen, the newest column is the one on screen and its predecessor the one
    // compared with. The other three carry no mark.
    EXPECT_EQ(marks(), (QStringList{"", "", "", QStringLiteral("基準"), QStringLiteral("いま")}));
    // Oldest first, named by day and total, the last with the category that shrank.
    for (int i = 0; i < 5; ++i) {
        const auto& e = records[static_cast<std::size_t>(i)];
        const QString name = column(i)->property("label").toString();
        EXPECT_TRUE(name.startsWith(ui::Differences::day(e.date) + " " +
                                    ui::Texts::format(static_cast<double>(
                                        w.m().trend()->columns[static_cast<std::size_t>(i)].total))))
            << name.toStdString();
    }
    EXPECT_TRUE(column(4)->property("label").toString().contains(QStringLiteral("、"))) << "what changed";
    // A reader hears each column's time too, and which one is on screen and which compared with.
    QAccessible::setActive(true);
    for (int i = 0; i < 5; ++i) {
        const QString heard = QAccessible::queryAccessibleInterface(column(i))->text(QAccessible::Name);
        EXPECT_TRUE(heard.startsWith(Model::when(records[static_cast<std::size_t>(i)].date)))
            << heard.toStdString();
        // Equality of two booleans, so the suffix has to be there on the one column and missing on
        // the other four.
        EXPECT_EQ(heard.endsWith(QStringLiteral("、いま")), i == 4) << heard.toStdString();
        EXPECT_EQ(heard.endsWith(QStringLiteral("、基準")), i == 3) << heard.toStdString();
        EXPECT_FALSE(heard.contains(QLatin1Char('\n'))) << heard.toStdString();
    }
    // Stacked in the header bar's colours and order: its largest category at the bottom.
    auto* bar = w.find<ui::BarItem>("bar");
    ASSERT_NE(bar, nullptr);
    const auto pieces = column(3)->property("pieces").toList();
    ASSERT_GE(pieces.size(), 2);
    for (const auto& piece : pieces) {
        const auto p = piece.toMap();
        EXPECT_EQ(p["color"].value<QColor>(), bar->charts()->colorOf(p["category"].toInt(), Qt::transparent))
            << p["category"].toInt();
    }
    // The bar may also hold segments without a category, so the first one that has a category
    // stands for the largest. In the column the same category must come last in the list, which is
    // the bottom of the stack.
    const auto& segments = bar->charts()->list();
    const auto largest =
        std::find_if(segments.begin(), segments.end(), [](const auto& s) { return s.category; });
    ASSERT_NE(largest, segments.end());
    EXPECT_EQ(pieces.last().toMap()["category"].toInt(), id(*largest->category));
    // Between the fourth and the fifth record 36 MB went away, so the label of the last column has
    // to contain a minus.
    EXPECT_TRUE(column(4)->property("label").toString().contains(QStringLiteral("−")));

    // The vanished file's row: absent in the first and the fifth, growing in between.
    auto* list = w.find("changeList");
    ASSERT_NE(list, nullptr);
    QQuickItem* spark = nullptr;
    ASSERT_TRUE(waitFor([&] {
        auto* row = Window::named(
            list, QString::fromStdString("change:" + w.m().result()->root->name.str() + "/new.bin"));
        spark = row ? Window::named(row, "sparkline") : nullptr;
        return spark && spark->isVisible();
    }));
    const auto values = spark->property("values").value<QList<qreal>>();
    ASSERT_EQ(values.size(), 5);
    // A negative value stands for a record in which the path does not exist, which keeps it apart
    // from a file of size zero. Expected are absent, 12, 24, 36 MB and absent again.
    EXPECT_LT(values[0], 0);
    EXPECT_LT(values[4], 0);
    EXPECT_TRUE(values[1] > 0 && values[1] < values[2] && values[2] < values[3]) << values[1] << values[2];

    // A click on the second column compares with it, as the compare menu would.
    w.click(column(1));
    ASSERT_TRUE(waitFor([&] {
        return w.m().compareBase().valid() &&
               w.m().compareBase().id() == QString::fromStdString(records[1].id);
    }));
    ASSERT_TRUE(waitFor([&] { return mark(1) == QStringLiteral("基準"); }));
    EXPECT_EQ(mark(3), "");
    // The record on screen is no base of its own: clicking it changes nothing.
    w.click(column(4));
    // Nothing is expected to change, so the model is given time to settle before the base is found
    // to be the one chosen above.
    settle(w.m());
    EXPECT_EQ(w.m().compareBase().id(), QString::fromStdString(records[1].id));

    // By keyboard: the columns take the focus, the arrows move it with its mark, Enter chooses.
    auto* columns = w.find("trendColumns");
    columns->forceActiveFocus();
    ASSERT_TRUE(waitFor([&] { return columns->hasActiveFocus(); }));
    // Read instead of assumed, because the clicks above may have moved the current column. The
    // test needs only that the arrow goes one step to the left of it.
    const int at = columns->property("currentIndex").toInt();
    QTest::keyClick(w.window, Qt::Key_Left);
    ASSERT_TRUE(waitFor([&] { return columns->property("currentIndex").toInt() == at - 1; }));
    const int chosen = at - 1;
    auto* focus = Window::named(column(chosen), "trendFocus");
    EXPECT_TRUE(focus->isVisible());
    EXPECT_EQ(QQmlProperty::read(focus, "border.color").value<QColor>(), ui::Theme().accent());
    EXPECT_FALSE(Window::named(column(at), "trendFocus")->isVisible());
    // Moving the focus does not choose a base by itself; Return does. The base is therefore
    // checked only after this key.
    QTest::keyClick(w.window, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] {
        return w.m().compareBase().id() ==
               QString::fromStdString(records[static_cast<std::size_t>(chosen)].id);
    }));
    ASSERT_TRUE(waitFor([&] { return mark(chosen) == QStringLiteral("基準"); }));

    // Walked again in part, the tree on screen is no longer the record its column stands for.
    w.m().rescanFolder(w.m().root());
    ASSERT_TRUE(waitFor([&] { return w.m().rescanning() == 0 && w.m().partlyRescanned(); }));
    ASSERT_TRUE(waitFor([&] { return mark(4) == QStringLiteral("いま・一部"); })) << mark(4).toStdString();
}

// The run of pixels of the colour at `p` across and down through it, in the grab.
QSize fillThrough(const QImage& image, QPoint p) {
    // Follows the one row and the one column through `p`, which measures a rectangle but would not
    // find the extent of another shape. `p` must lie inside the image.
    const QRgb c = image.pixel(p);
    // Compared with the colour at `p` and not with the neighbouring pixel, so a gradual change
    // cannot carry the run along. Each channel may differ by 3, and the edge of the image ends the
    // run.
    const auto same = [&](QPoint q) {
        if (!image.rect().contains(q)) return false;
        const QRgb d = image.pixel(q);
        return std::abs(qRed(d) - qRed(c)) <= 3 && std::abs(qGreen(d) - qGreen(c)) <= 3 &&
               std::abs(qBlue(d) - qBlue(c)) <= 3;
    };
    int left = p.x(), right = p.x(), top = p.y(), bottom = p.y();
    while (same({left - 1, p.y()}))
        --left;
    while (same({right + 1, p.y()}))
        ++right;
    while (same({p.x(), top - 1}))
        --top;
    while (same({p.x(), bottom + 1}))
        ++bottom;
    // Both ends belong to the run, hence the one added: from 10 to 19 there are 10 pixels.
    return {right - left + 1, bottom - top + 1};
}

// The tiles on screen, measured on a grab: each of the folder's own tiles as large as its share
// within rounding, the largest file's the largest, in its colour (the ring's) in either look.
TEST(FolderTabs, TheTilesShowEachItemAtItsShareInTheRingsColours) {
    const std::string place = emptyPlace("tiles");
    makeDir(place + "/docs");
    writeFile(place + "/docs/a.bin", 3'000'000);
    writeFile(place + "/docs/b.bin", 2'000'000);
    writeFile(place + "/top.bin", 9'000'000);
    writeFile(place + "/mid.bin", 4'000'000);
    writeFile(place + "/low.bin", 1'500'000);

    for (auto appearance : {ui::Theme::Appearance::dark, ui::Theme::Appearance::light}) {
        SCOPED_TRACE(appearance == ui::Theme::Appearance::dark ? "dark" : "light");
        ui::Theme::setAppearance(appearance);
        // Each window starts on the ring: the last one's choice is forgotten.
        ui::Settings::useFile({});
        Window w;
        ui::Theme::setAppearance(ui::Theme::Appearance::system);
        ASSERT_NE(w.window, nullptr);
        auto* ring = w.showRing(place);
        ASSERT_NE(ring, nullptr);
        auto* tiles = w.find<ui::TreemapItem>("tiles");
        auto* choice = w.find("tilesChoice");
        ASSERT_TRUE(tiles && choice);
        EXPECT_FALSE(tiles->isVisible());
        w.click(choice);
        // Waiting for the ring to be gone as well makes sure that the switch is complete, since a
        // ring still fading out would spoil the pixels measured below.
        ASSERT_TRUE(
            waitFor([&] { return tiles->isVisible() && !ring->isVisible() && !tiles->tiles().empty(); }));
        waitStill(tiles);
        QTest::qWait(100);
        const QImage grab = w.window->grabWindow();
        ASSERT_FALSE(grab.isNull());
        const double scale = grab.width() / w.window->width();

        Node* root = w.m().result()->root.get();
        const Node* largest = child(root, "top.bin");
        const Node* biggest = nullptr;
        int biggestArea = 0;
        int measured = 0;
        const auto& all = tiles->tiles();
        for (std::size_t i = 0; i < all.size(); ++i) {
            const Treemap::Tile& t = all[i];
            // The folder's own tiles that hold none: a folder's fill lies under its children.
            if (t.parent >= 0 || !t.node || t.end != static_cast<int>(i) + 1) continue;
            SCOPED_TRACE(t.node->name.str());
            // Inside the bottom-right corner: clear of the outline and of the name at the top left.
            const QPointF corner(std::round(t.rect.x + t.rect.w) - 4, std::round(t.rect.y + t.rect.h) - 4);
            const QPoint at = (tiles->mapToScene(corner) * scale).toPoint();
            const QSize fill = fillThrough(grab, at);
            const double w0 = t.rect.w * scale, h0 = t.rect.h * scale;
            // The fill is the tile less its one-pixel outline, each edge rounded to a pixel.
            EXPECT_NEAR(fill.width() + 2, w0, 2.5);
            EXPECT_NEAR(fill.height() + 2, h0, 2.5);
            const int area = (fill.width() + 2) * (fill.height() + 2);
            if (area > biggestArea) {
                biggestArea = area;
                biggest = t.node;
            }
            const QColor seen = grab.pixelColor(at), want = ui::toColor(t.color);
            EXPECT_NEAR(seen.red(), want.red(), 3);
            EXPECT_NEAR(seen.green(), want.green(), 3);
            EXPECT_NEAR(seen.blue(), want.blue(), 3);
            // The ring is hidden but still has its arcs, so the colours of the two charts can be
            // compared node by node.
            for (const auto& arc : ring->arcs()) {
                if (arc.node == t.node) {
                    EXPECT_EQ(arc.color, t.color);
                }
            }
            ++measured;
        }
        // top.bin, mid.bin and low.bin; docs is passed over as it holds tiles. The count also
        // guards against a loop that skipped everything and so checked nothing.
        EXPECT_EQ(measured, 3);
        EXPECT_EQ(biggest, largest);
    }
}

TEST(FolderTabs, TheTilesSelectOpenFollowAMoveAndMarkTheirRows) {
    const std::string place = emptyPlace("tilesUse");
    makeDir(place + "/docs");
    writeFile(place + "/docs/a.bin", 3'000'000);
    writeFile(place + "/docs/b.bin", 2'000'000);
    writeFile(place + "/top.bin", 6'000'000);
    writeFile(place + "/mid.bin", 2'500'000);

    Window w;
    ASSERT_NE(w.window, nullptr);
    ASSERT_NE(w.showRing(place), nullptr);
    auto* tiles = w.find<ui::TreemapItem>("tiles");
    auto* list = w.find("childList");
    ASSERT_TRUE(tiles && list);
    w.click(w.find("tilesChoice"));
    ASSERT_TRUE(waitFor([&] { return tiles->isVisible() && !tiles->tiles().empty(); }));
    Node* root = w.m().result()->root.get();
    Node* docs = child(root, "docs");
    Node* top = child(root, "top.bin");
    // Gives a point inside the node's tile. A negative x means that the node has no tile, which is
    // why the test checks x before it uses a point.
    const auto pointOf = [&](const Node* n) { return tiles->pointOfNode(w.m().root().other(n)); };
    const auto rowOf = [&](const std::string& name) -> QQuickItem* {
        for (auto* row : w.all(list, "nodeRow"))
            if (row->property("node").value<NodeRef>().name().toStdString() == name) return row;
        return nullptr;
    };
    ASSERT_TRUE(waitFor([&] { return rowOf("docs") && rowOf("top.bin"); }));
    waitStill(tiles);

    // The pointer on a tile inside docs marks the docs row and names the tile beside it.
    const QPointF inA = pointOf(child(docs, "a.bin"));
    ASSERT_GE(inA.x(), 0);
    QTest::mouseMove(w.window, tiles->mapToScene(inA).toPoint());
    EXPECT_TRUE(waitFor([&] { return rowOf("docs")->property("marked").toBool(); }, 2000));
    auto* label = w.find("tileLabelText");
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(waitFor([&] { return label->isVisible(); }, 2000));
    EXPECT_EQ(label->property("text").toString(), tiles->activeLabel());
    EXPECT_TRUE(tiles->activeLabel().startsWith("a.bin、"));
    // And the pointer on a row marks its tile.
    QQuickItem* topRow = rowOf("top.bin");
    QTest::mouseMove(w.window, topRow->mapToScene(QPointF(40, topRow->height() / 2)).toPoint());
    EXPECT_TRUE(waitFor([&] { return tiles->activeName() == "top.bin"; }, 2000));
    QTest::mouseMove(w.window, QPoint(1, 1));
    EXPECT_TRUE(waitFor([&] { return !tiles->active(); }, 2000));

    // A double click goes into docs and selects nothing there; the crumb leads back.
    const auto docsTile = std::find_if(tiles->tiles().begin(), tiles->tiles().end(),
                                       [&](const Treemap::Tile& t) { return t.node == docs; });
    ASSERT_NE(docsTile, tiles->tiles().end());
    ASSERT_TRUE(docsTile->titled);
    // Aims 6 pixels below the top of the docs tile, in its title band. Farther down the tile is
    // covered by those of its children, and a double click there would reach one of them.
    const QPoint docsBand = tiles->mapToScene(QPointF(pointOf(docs).x(), docsTile->rect.y + 6)).toPoint();
    QTest::mouseDClick(w.window, Qt::LeftButton, {}, docsBand);
    ASSERT_TRUE(waitFor([&] { return w.m().folderNode() == docs; }));
    settle(w.m());
    // The first half of a double click is a click too, so a selection could have been left over
    // from it.
    EXPECT_FALSE(w.m().selected().valid());
    w.click(w.find("crumb0"));
    // The folder changes before its tiles are laid out again, so the tile of top.bin has to exist
    // before it can be clicked.
    ASSERT_TRUE(waitFor([&] { return w.m().folderNode() == root && pointOf(top).x() >= 0; }));
    waitStill(tiles);

    // A click selects the file; the panel's Trash takes its tile away.
    w.click(tiles, pointOf(top));
    ASSERT_TRUE(waitFor([&] { return w.m().selectedNode() == top; }));
    auto* trash = w.find("trashSelected");
    ASSERT_TRUE(waitFor([&] { return trash->isVisible() && trash->property("available").toBool(); }));
    w.click(trash);
    ASSERT_TRUE(waitFor([&] { return !std::filesystem::exists(place + "/top.bin"); }));
    // Compares names and not node pointers: after the move `top` may no longer be followed, and
    // c.bin has no node yet when the test begins.
    const auto named = [&](const std::string& name) {
        return std::any_of(tiles->tiles().begin(), tiles->tiles().end(),
                           [&](const Treemap::Tile& t) { return t.node && t.node->name == name; });
    };
    EXPECT_TRUE(waitFor([&] { return !named("top.bin"); }, 2000));

    // A folder walked again brings its new file's tile.
    writeFile(place + "/docs/c.bin", 5'000'000);
    w.m().rescanFolder(docs);
    // Both conditions are needed, because the walk can be over before the tiles have been laid out
    // from its result.
    EXPECT_TRUE(waitFor([&] { return w.m().rescanning() == 0 && named("c.bin"); }));
}

// The switch is kept for the next window, and a window opened without a kept choice is the ring.
TEST(FolderTabs, TheChartChoiceIsKeptForTheNextWindow) {
    const std::string place = emptyPlace("choice");
    writeFile(place + "/top.bin", 2'000'000);
    const QString file = QString::fromStdString(emptyPlace("choiceConfig") + "/settings.json");
    ui::Settings::useFile(file);
    struct Reset {
        // Done in a destructor so that it also happens when an ASSERT leaves the test early.
        // Otherwise later tests would go on reading and writing this test's settings.
        ~Reset() { ui::Settings::useFile({}); }
    } reset;
    // The order gives the second round its meaning: the file then already says tiles, so a window
    // that comes up with the ring must have read the new choice and cannot owe it to the default.
    for (const char* pick : {"tilesChoice", "ringChoice"}) {
        SCOPED_TRACE(pick);
        const bool tiles = std::string(pick) == "tilesChoice";
        {
            // In a block of its own, so this window is destroyed before the file is read and the
            // next one opened. What the second window shows can then come only from the settings.
            Window w;
            ASSERT_NE(w.window, nullptr);
            ASSERT_NE(w.showRing(place), nullptr);
            w.click(w.find(pick));
            ASSERT_TRUE(waitFor([&] { return w.find("tiles")->isVisible() == tiles; }));
        }
        const auto kept = ui::ConfigFile::read(file);
        // Checked before it is dereferenced: the result is empty when the file could not be read,
        // which would mean that the choice was not written.
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->value("folderChart").toString(), tiles ? "tiles" : "ring");
        Window again;
        ASSERT_NE(again.window, nullptr);
        scanAndSave(again.m(), place);
        again.m().setTab(1);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(again.window));
        EXPECT_TRUE(waitFor([&] { return again.find("tiles")->isVisible() == tiles; }));
        EXPECT_EQ(again.find("ring")->isVisible(), !tiles);
    }
}

} // namespace
} // namespace tokiro::test
