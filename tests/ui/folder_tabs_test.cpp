// The folder and difference tabs in a real off-screen window over a real model and store.
#include "app/rig.h"
#include "scan/paths.h"
#include "scene.h"
#include "ui/chart_items.h"
#include "ui/difference_view.h"
#include "ui/shell.h"
#include "ui/sunburst_item.h"
#include "ui/texts.h"
#include "ui/theme.h"

#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQmlExtensionPlugin>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <filesystem>

Q_IMPORT_QML_PLUGIN(TokiroPlugin)

namespace tokiro::test {
namespace {

struct Window {
    Rig rig;
    QQmlApplicationEngine engine;
    QQuickWindow* window = nullptr;

    Window() {
        rig.answers.answer = [](const Alert&) { return true; };
        window = ui::loadMainWindow(engine, *rig.model);
    }
    Model& m() { return rig.m(); }

    // Visible ones only: lists keep pooled delegates around.
    static QList<QQuickItem*> all(QQuickItem* within, const QString& prefix) {
        QList<QQuickItem*> out;
        collectItems(
            within, [&](QQuickItem* c) { return c->objectName().startsWith(prefix) && c->isVisible(); }, out);
        return out;
    }
    static QQuickItem* named(QQuickItem* within, const QString& name) { return itemNamed(within, name); }
    template <typename T = QQuickItem> T* find(const QString& name) {
        return qobject_cast<T*>(named(window->contentItem(), name));
    }
    void click(QQuickItem* item, QPointF local) {
        waitStill(item);
        QTest::mouseClick(window, Qt::LeftButton, {}, item->mapToScene(local).toPoint());
    }
    void click(QQuickItem* item) { click(item, QPointF(item->width() / 2, item->height() / 2)); }
    // Clicks the ring segment of the child called `name` of the chart's focus.
    bool clickSegment(ui::SunburstItem* ring, const std::string& name) {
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
    ASSERT_TRUE(waitFor([&] { return ring->width() >= 320 && !ring->arcs().empty(); }));
    EXPECT_LE(ring->width(), 440);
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
    QTest::qWait(50);
    EXPECT_EQ(w.m().folderNode(), root);

    // A file selects; the panel trashes it after the confirmation.
    ASSERT_TRUE(w.clickSegment(ring, "top.bin"));
    ASSERT_TRUE(waitFor([&] { return w.m().selectedNode() == top; }));
    auto* trash = w.find("trashSelected");
    ASSERT_NE(trash, nullptr);
    ASSERT_TRUE(waitFor([&] { return trash->isVisible() && trash->property("available").toBool(); }));
    w.click(trash);
    ASSERT_TRUE(waitFor([&] { return !std::filesystem::exists(place + "/top.bin"); }));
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
        const QColor secondary =
            QQmlExpression(qmlContext(ring), ring, "Theme.secondary").evaluate().value<QColor>();
        ASSERT_TRUE(secondary.isValid());

        // Every listed child in its first-ring segment's colour, or the secondary one.
        const auto mismatches = [&](std::size_t rows) {
            std::string out;
            QList<QQuickItem*> shown;
            collectItems(
                list, [](QQuickItem* c) { return c->objectName() == "nodeRow" && c->isVisible(); }, shown);
            if (shown.size() != static_cast<qsizetype>(rows)) return "rows: " + std::to_string(shown.size());
            for (auto* row : shown) {
                const auto node = row->property("node").value<NodeRef>();
                const QColor want = ring->colorOf(node, secondary);
                if (row->property("barColor").value<QColor>() != want)
                    out += node.name().toStdString() + " is " +
                           row->property("barColor").value<QColor>().name().toStdString() + ", not " +
                           want.name().toStdString() + "; ";
            }
            return out;
        };
        Node* root = w.m().result()->root.get();
        ASSERT_TRUE(waitFor([&] { return !ring->arcs().empty() && mismatches(3).empty(); })) << mismatches(3);
        EXPECT_TRUE(ring->colorOf(w.m().root().other(child(root, "top.bin")), QColor()).isValid());
        EXPECT_FALSE(ring->colorOf(w.m().root().other(child(root, "speck")), QColor()).isValid());

        // A new folder brings new rows and new segments.
        ASSERT_TRUE(w.clickSegment(ring, "docs"));
        ASSERT_TRUE(waitFor([&] { return w.m().folderNode() == child(root, "docs"); }));
        EXPECT_TRUE(waitFor([&] { return mismatches(2).empty(); })) << mismatches(2);
    }
}

TEST(FolderTabs, FolderTabRefusesTheTrashWhereTheGuardDoes) {
    const std::string place = emptyPlace("guarded");
    makeDir(place + "/.git");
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
    QTest::qWait(50);
    EXPECT_TRUE(w.rig.answers.asked.empty());
    EXPECT_TRUE(std::filesystem::exists(place + "/.git/pack.bin"));
}

TEST(FolderTabs, AtTheSmallestWindowTheSelectionPanelScrollsIntoReach) {
    const std::string place = emptyPlace("small");
    writeFile(place + "/big.bin", 4'000'000);
    writeFile(place + "/other.bin", 3'000'000);

    Window w;
    ASSERT_NE(w.window, nullptr);
    w.window->resize(860, 640);
    scanAndSave(w.m(), place);
    w.m().setTab(1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window));
    auto* ring = w.find<ui::SunburstItem>("ring");
    auto* column = w.find("leftColumn");
    auto* trash = w.find("trashSelected");
    ASSERT_TRUE(ring && column && trash);
    ASSERT_TRUE(waitFor([&] { return !ring->arcs().empty(); }));
    ASSERT_TRUE(w.clickSegment(ring, "big.bin"));
    ASSERT_TRUE(waitFor([&] { return trash->isVisible(); }));
    waitStill(trash);
    // The ring keeps its minimum, so the panel starts below the column's visible part.
    EXPECT_GE(ring->width(), 320);
    const auto bottomOf = [&](QQuickItem* item) {
        return item->mapToItem(column, QPointF(0, item->height())).y();
    };
    ASSERT_GT(bottomOf(trash), column->height());

    // Scrolled to its end, the column shows the whole panel.
    EXPECT_TRUE(column->property("interactive").toBool());
    column->setProperty("contentY", column->property("contentHeight").toReal() - column->height());
    ASSERT_TRUE(waitFor([&] { return bottomOf(trash) <= column->height(); }));
    w.click(trash);
    ASSERT_TRUE(waitFor([&] { return !std::filesystem::exists(place + "/big.bin"); }));
    EXPECT_TRUE(std::filesystem::exists(place + "/other.bin"));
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
    ASSERT_TRUE(
        waitFor([&] { return w.m().hasChanges() && w.m().diffNote().contains(QStringLiteral("合計")); }));

    auto* list = w.find("changeList");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(waitFor([&] { return w.all(list, "change:").size() == 2; }));
    const ui::Theme theme;
    const auto delta = [&](const std::string& path) -> QQuickItem* {
        auto* row = Window::named(list, QStringLiteral("change:") + QString::fromStdString(path));
        return row ? Window::named(row, QStringLiteral("delta")) : nullptr;
    };
    const auto reveal = [&](const std::string& path) -> QQuickItem* {
        auto* row = Window::named(list, QStringLiteral("change:") + QString::fromStdString(path));
        return row ? Window::named(row, QStringLiteral("revealChange")) : nullptr;
    };
    const std::string grown = w.m().result()->root->name + "/new.bin";
    // The comparison names the vanished file inside the removed folder.
    const std::string gone = w.m().result()->root->name + "/old/big.bin";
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
    EXPECT_TRUE(delta(gone)->property("text").toString().startsWith(QStringLiteral("−")));
    EXPECT_TRUE(reveal(grown)->property("available").toBool());
    EXPECT_FALSE(reveal(gone)->property("available").toBool());

    w.click(reveal(gone));
    w.click(reveal(grown));
    ASSERT_TRUE(waitFor([&] { return !w.rig.reveals.paths.empty(); }));
    EXPECT_EQ(w.rig.reveals.paths, (std::vector<std::string>{Paths::plain(grown)}));
    // One candidate only: no menu.
    auto* menu = w.find("compareMenu");
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->isVisible());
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
    w.m().open(records[2]);
    ASSERT_TRUE(waitFor([&] { return w.m().currentEntry().id() == QString::fromStdString(records[2].id); }));
    ASSERT_TRUE(settled());
    QTest::qWait(100);
    EXPECT_FALSE(w.m().compareBase().valid());
    EXPECT_TRUE(w.m().diffNote().endsWith(QStringLiteral("合計 +12 MB"))) << w.m().diffNote().toStdString();

    // The first record of a place says there is nothing to compare with, and the tab stops waiting.
    const HistoryEntry first = w.m().historyEntries().front();
    ASSERT_EQ(first.path, other);
    w.m().open(first);
    ASSERT_TRUE(waitFor([&] { return w.m().currentEntry().id() == QString::fromStdString(first.id); }));
    ASSERT_TRUE(settled()) << "still waiting for a comparison";
    QTest::qWait(100);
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
        if (k == 4)
            std::filesystem::remove(place + "/new.bin");
        else if (k > 0)
            writeFile(place + "/new.bin", 12'000'000 * k);
        scanAndSave(w.m(), place);
    }
    std::vector<HistoryEntry> records(w.m().historyEntries().rbegin(), w.m().historyEntries().rend());
    ASSERT_EQ(records.size(), 5u);
    w.m().setTab(Model::differenceTab);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window));
    ASSERT_TRUE(waitFor([&] { return w.m().trend() != nullptr; }));

    auto* strip = w.find("trendStrip");
    ASSERT_NE(strip, nullptr);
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
    const auto& segments = bar->charts()->list();
    const auto largest =
        std::find_if(segments.begin(), segments.end(), [](const auto& s) { return s.category; });
    ASSERT_NE(largest, segments.end());
    EXPECT_EQ(pieces.last().toMap()["category"].toInt(), id(*largest->category));
    EXPECT_TRUE(column(4)->property("label").toString().contains(QStringLiteral("−")));

    // The vanished file's row: absent in the first and the fifth, growing in between.
    auto* list = w.find("changeList");
    ASSERT_NE(list, nullptr);
    QQuickItem* spark = nullptr;
    ASSERT_TRUE(waitFor([&] {
        auto* row =
            Window::named(list, QString::fromStdString("change:" + w.m().result()->root->name + "/new.bin"));
        spark = row ? Window::named(row, "sparkline") : nullptr;
        return spark && spark->isVisible();
    }));
    const auto values = spark->property("values").value<QList<qreal>>();
    ASSERT_EQ(values.size(), 5);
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
    QTest::qWait(100);
    EXPECT_EQ(w.m().compareBase().id(), QString::fromStdString(records[1].id));

    // By keyboard: the columns take the focus, the arrows move it with its mark, Enter chooses.
    auto* columns = w.find("trendColumns");
    columns->forceActiveFocus();
    ASSERT_TRUE(waitFor([&] { return columns->hasActiveFocus(); }));
    const int at = columns->property("currentIndex").toInt();
    QTest::keyClick(w.window, Qt::Key_Left);
    ASSERT_TRUE(waitFor([&] { return columns->property("currentIndex").toInt() == at - 1; }));
    const int chosen = at - 1;
    auto* focus = Window::named(column(chosen), "trendFocus");
    EXPECT_TRUE(focus->isVisible());
    EXPECT_EQ(QQmlProperty::read(focus, "border.color").value<QColor>(), ui::Theme().accent());
    EXPECT_FALSE(Window::named(column(at), "trendFocus")->isVisible());
    QTest::keyClick(w.window, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] {
        return w.m().compareBase().id() ==
               QString::fromStdString(records[static_cast<std::size_t>(chosen)].id);
    }));
    ASSERT_TRUE(waitFor([&] { return mark(chosen) == QStringLiteral("基準"); }));
}

} // namespace
} // namespace tokiro::test
