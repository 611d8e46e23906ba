/*
 * Drives the real QML main window over a test rig's model and checks what a user would see:
 * placement, tabs, menus, dialogs, charts, colours and texts. The tests that scan write a few
 * files, create the window, start a scan or open a record, then find items by object name and
 * click them, hover over them or read their properties. Results of the model and updates of the
 * QML arrive through the event loop, so they are awaited with waitFor, and moving items are left
 * to come to rest before their coordinates are used. Questions from the model go to the rig's
 * answers, which reply and keep a list of what was asked.
 */
#include "app/rig.h"
#include "chart/segments.h"
#include "scene.h"
#include "ui/category_charts.h"
#include "ui/chart_items.h"
#include "ui/settings.h"
#include "ui/shell.h"
#include "ui/texts.h"
#include "ui/theme.h"
#include "ui/window_place.h"

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>

using namespace tokiro;
using test::waitFor;

namespace {

// Searches the whole item tree below the window's content item, hidden items included, so callers
// that want what is on screen test isVisible themselves.
QList<QQuickItem*> findAll(QQuickWindow* window, const QString& name) {
    return test::itemsNamed(window->contentItem(), name);
}

// Gives null while no item has the name, which tests use to wait for parts of the window that are
// created late.
QQuickItem* find(QQuickWindow* window, const QString& name) {
    return test::itemNamed(window->contentItem(), name);
}

// The item must not be null. Its position is read only once it has stopped moving, or a click
// aimed at the result could land beside it.
QPoint centerOf(QQuickItem* item) {
    test::waitStill(item);
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// The model of the app tests' rig, shown in the real window.
struct Shown {
    // Declared first because model and answers refer into it, and so destroyed last: the engine
    // with its QML objects goes while the model they are bound to still exists.
    test::Rig rig;
    Model& model = rig.m();
    test::Answers& answers = rig.answers;
    QQmlApplicationEngine engine;
    // Stays null if the main window could not be loaded, so tests assert on it before use.
    QQuickWindow* window = nullptr;

    Shown() {
        // The model is initialised before the QML loads, so the first bindings see it ready. False
        // starts without reopening a record; the legend test passes true for that.
        model.init(false);
        window = ui::loadMainWindow(engine, model);
    }
};

TEST(Window, TheWindowOpensWithinTheScreensAvailableArea) {
    // The platform's own screen is used, not a made-up size, so the checks below compare with
    // whatever it reports.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // The off-screen laptop is lower than the window likes to be: it has to give way.
    ASSERT_LT(available.height(), ui::WindowPlace::preferred.height());
    test::Rig rig;
    rig.m().init(false);
    QQmlApplicationEngine engine;
    // A path without a file reads as no remembered geometry, so the window takes its first place
    // and not one left by an earlier run.
    const QString none = QString::fromStdString(test::home()) + QStringLiteral("/no-such-window.json");
    QQuickWindow* window = ui::loadMainWindow(engine, rig.m(), ui::openingGeometry(none));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_TRUE(available.contains(window->geometry()))
        << window->x() << "," << window->y() << " " << window->width() << "x" << window->height();
    // Only the height gives way here; the preferred width has to fit this screen in full.
    EXPECT_EQ(window->width(), ui::WindowPlace::preferred.width());
    // The minimum size is stated both in the QML and in WindowPlace. If only one is changed, the
    // window could be placed at a size its own minimum does not allow.
    EXPECT_EQ(window->minimumSize(), ui::WindowPlace::minimum) << "the QML and the placement disagree";
}

TEST(Window, ScanSwitchTabsPickACategoryAndTrashAnItem) {
    // One large video, a smaller document and a tiny text file, so that the videos category holds
    // exactly one item and is empty once that item is trashed.
    const std::string data = test::home() + "/data";
    test::makeDir(data);
    test::makeDir(data + "/videos");
    test::writeFile(data + "/videos/movie.mkv", 3'000'000);
    test::writeFile(data + "/report.pdf", 1'500'000);
    test::writeFile(data + "/notes.txt", 2'000);

    Shown shown;
    Model& model = shown.model;
    test::Answers& answers = shown.answers;
    QQuickWindow* window = shown.window;
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_TRUE(find(window, "startScreen")->isVisible());

    model.start(Target::folder(data));
    // Both conditions are needed: a result alone does not say that the scan has ended.
    ASSERT_TRUE(waitFor([&] { return model.hasResult() && !model.scanning(); }));
    // The tabs are created only after the result is there, so the item is awaited before the start
    // screen is checked.
    ASSERT_TRUE(waitFor([&] { return find(window, "tab1") != nullptr; }));
    EXPECT_FALSE(find(window, "startScreen")->isVisible());

    // Once the scan is recorded, the records menu lists it first, before its divider and the
    // delete submenu. Its entries exist only while it is open (a long index would otherwise
    // build them all at start): closed, only the divider and the submenu are there.
    ASSERT_TRUE(waitFor([&] { return model.historyEntries().size() == 1; }));
    QObject* menu = window->findChild<QObject*>("recordsMenu");
    ASSERT_NE(menu, nullptr);
    // Pending updates are let through first, so that a count of 2 is the menu's resting state and
    // not one caught before the new record reached it.
    test::settle(model);
    EXPECT_EQ(menu->property("count").toInt(), 2);
    QMetaObject::invokeMethod(menu, "open");
    // Two fixed entries plus the one record make 3. The record's entry is added on opening, hence
    // the wait.
    ASSERT_TRUE(waitFor([&] { return menu->property("count").toInt() == 3; }));
    QQuickItem* first = nullptr;
    // itemAt is a QML method of the menu, so it is called by name and its result comes back
    // through the return argument; first stays null if the call finds nothing.
    QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, first), Q_ARG(int, 0));
    ASSERT_NE(first, nullptr);
    // Only the start is compared: the entry's text begins with the record's date and may go on
    // after it.
    EXPECT_TRUE(first->property("text").toString().startsWith(Model::when(model.historyEntries()[0].date)));
    QMetaObject::invokeMethod(menu, "close");
    // Closing takes the record's entry away again, back to the two fixed ones.
    EXPECT_TRUE(waitFor([&] { return menu->property("count").toInt() == 2; }));

    // The picker writes the model's tab.
    QTest::mouseClick(window, Qt::LeftButton, {}, centerOf(find(window, "tab1")));
    // The click goes through the event loop and the QML before it reaches the model, so the tab is
    // awaited and not read at once.
    EXPECT_TRUE(waitFor([&] { return model.tab() == 1; }));
    QTest::mouseClick(window, Qt::LeftButton, {}, centerOf(find(window, "tab0")));
    EXPECT_TRUE(waitFor([&] { return model.tab() == 0; }));

    // On a real disk this folder is a sliver: its categories merge into the doughnut's grey
    // slice, and clicking that (or the unexplained rest) changes nothing.
    QQuickItem* pie = nullptr;
    ASSERT_TRUE(waitFor([&] { return (pie = find(window, "pie")) != nullptr; }));
    const int before = model.category();
    // Half the width and 14 pixels down lies at the top of the doughnut, on the ring and well
    // clear of the hole.
    QTest::mouseClick(window, Qt::LeftButton, {}, pie->mapToScene(QPointF(pie->width() / 2, 14)).toPoint());
    // There is no change to wait for when nothing should happen, so the model is left to settle
    // before the category is compared.
    test::settle(model);
    EXPECT_EQ(model.category(), before);

    // A category row picks its category, and its items list follows.
    QQuickItem* videosRow = find(window, "categoryRowc" + QString::number(id(Category::videos)));
    // Rows are named "categoryRow" followed by the segment's id, which for a category is "c" and
    // its number.
    ASSERT_NE(videosRow, nullptr);
    QTest::mouseClick(window, Qt::LeftButton, {}, centerOf(videosRow));
    ASSERT_TRUE(waitFor([&] { return model.category() == id(Category::videos); }));

    QQuickItem* row = nullptr;
    ASSERT_TRUE(waitFor([&] {
        // Several lists may hold rows with this name, so the row is picked by being visible and by
        // the name of its node.
        for (auto* item : findAll(window, "nodeRow"))
            if (item->isVisible() && item->property("node").value<NodeRef>().name() == "movie.mkv")
                row = item;
        return row != nullptr;
    }));
    // Searched from the row and not from the window, since each row has a button of that name.
    QQuickItem* trashButton = test::itemNamed(row, "trashButton");
    ASSERT_NE(trashButton, nullptr);
    // The actions show only under the pointer.
    EXPECT_EQ(trashButton->parentItem()->opacity(), 0);
    // The pointer has to rest on the row first: it fades the actions in, and the click below is
    // meant for a button the user can see.
    QTest::mouseMove(window, centerOf(row));
    ASSERT_TRUE(waitFor([&] { return trashButton->parentItem()->opacity() == 1; }));

    // Set before the click, as the question comes while the click is being handled. True stands
    // for the confirming button.
    answers.answer = [](const Alert&) { return true; };
    QTest::mouseClick(window, Qt::LeftButton, {}, centerOf(trashButton));
    ASSERT_TRUE(waitFor([&] { return model.message().startsWith("ゴミ箱に入れた："); }))
        << model.message().toStdString();
    // Exactly one question, and its wording is checked in full because it is what the user agrees
    // to.
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(answers.asked[0].message, "「movie.mkv」をゴミ箱に入れる？");
    EXPECT_EQ(answers.asked[0].cancelButton, "やめる");
    EXPECT_FALSE(std::filesystem::exists(data + "/videos/movie.mkv"));
    // The file is moved and not erased: it must turn up under its own name in the Trash of the
    // test's home folder.
    EXPECT_TRUE(std::filesystem::exists(test::home() + "/.local/share/Trash/files/movie.mkv"));
    EXPECT_TRUE(model.categoryItems(id(Category::videos)).isEmpty());
    // The model's list is already empty here; the rows follow through the QML, so their
    // disappearance is awaited.
    EXPECT_TRUE(waitFor([&] {
        for (auto* item : findAll(window, "nodeRow"))
            if (item->isVisible() && item->property("node").value<NodeRef>().name() == "movie.mkv")
                return false;
        return true;
    }));
}

TEST(Window, TheScannedFolderAsAnItemIsNamedLikeAnyOther) {
    // A scanned folder that has a category of its own is listed among that category's items,
    // though its node's name is the whole path.
    const std::string parent = test::home() + "/project";
    // The folder's own name puts it in the dev category, and being the scanned place makes its
    // node the root, whose name is a full path.
    const std::string place = parent + "/node_modules";
    test::makeDir(parent);
    test::makeDir(place);
    test::writeFile(place + "/bundle.js", 2'000'000);

    Shown shown;
    ASSERT_NE(shown.window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shown.window));
    shown.model.start(Target::folder(place));
    ASSERT_TRUE(waitFor([&] { return shown.model.hasResult() && !shown.model.scanning(); }));
    shown.model.setCategory(id(Category::dev));

    QQuickItem* text = nullptr;
    ASSERT_TRUE(waitFor([&] {
        // The match is on the full path, which is this node's name; the shortened title is what
        // the checks below are about.
        for (auto* item : findAll(shown.window, "nodeRow"))
            if (item->isVisible() &&
                item->property("node").value<NodeRef>().name() == QString::fromStdString(place))
                text = test::itemNamed(item, "nodeRowText");
        return text != nullptr;
    }));
    EXPECT_EQ(text->property("title").toString(), "node_modules");
    // The detail is the parent folder, with the home folder written as a tilde: home + "/project"
    // becomes "~/project".
    EXPECT_EQ(text->property("detail").toString(), "~/project");
}

TEST(Window, ItemRowsTakeTheirCategorysNewColourAfterATrashMove) {
    // Videos lead until the larger one goes to the Trash; then photos lead, and the colours
    // follow the ranks.
    const std::string place = test::emptyPlace("ranked");
    // Videos start with 3.0 + 1.5 = 4.5 MB against 2.5 MB of photos. Without a.mp4 they have 1.5
    // MB, so the two categories swap ranks.
    test::writeFile(place + "/a.mp4", 3'000'000);
    test::writeFile(place + "/b.mov", 1'500'000);
    test::writeFile(place + "/c.jpg", 2'500'000);

    Shown shown;
    Model& model = shown.model;
    ASSERT_NE(shown.window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shown.window));
    model.start(Target::folder(place));
    ASSERT_TRUE(waitFor([&] { return model.hasResult() && !model.scanning(); }));
    model.setCategory(id(Category::videos));
    auto* charts = shown.window->findChild<ui::CategoryCharts*>();
    ASSERT_NE(charts, nullptr);

    // Gives the bar colour of the visible row for that node, or an invalid colour while there is
    // no such row.
    const auto rowColour = [&](const QString& name) {
        for (auto* item : findAll(shown.window, "nodeRow"))
            if (item->isVisible() && item->property("node").value<NodeRef>().name() == name)
                return item->property("barColor").value<QColor>();
        return QColor();
    };
    // Asks the charts anew at each call, because a category's colour depends on its present rank.
    const auto videos = [&] { return charts->colorOf(id(Category::videos), QColor()); };
    ASSERT_TRUE(waitFor([&] { return rowColour("b.mov") == videos(); }));
    // Taken only after the row and the charts agree, so that the comparison after the move starts
    // from a settled state.
    const QColor before = videos();

    // Trashing asks for confirmation even when called on the model directly, so the answer has to
    // be in place first.
    shown.answers.answer = [](const Alert&) { return true; };
    Node* big = test::child(model.result()->root.get(), "a.mp4");
    ASSERT_NE(big, nullptr);
    model.trash(big);
    // Three steps in order: the file leaves its folder, the charts rank the categories anew, then
    // the row that stayed takes the new colour. Waiting for each shows which one failed.
    ASSERT_TRUE(waitFor([&] { return !std::filesystem::exists(place + "/a.mp4"); }));
    ASSERT_TRUE(waitFor([&] { return videos() != before; })) << "the ranks did not change";
    EXPECT_TRUE(waitFor([&] { return rowColour("b.mov") == videos(); }));
}

TEST(Window, ThePieAndTheBarNameTheSegmentUnderThePointer) {
    const std::string place = test::emptyPlace("hover");
    test::writeFile(place + "/movie.mkv", 3'000'000);
    test::writeFile(place + "/notes.txt", 2'000);
    Shown shown;
    Model& model = shown.model;
    ASSERT_NE(shown.window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shown.window));
    model.start(Target::folder(place));
    ASSERT_TRUE(waitFor([&] { return model.hasResult() && !model.scanning(); }));
    auto* charts = shown.window->findChild<ui::CategoryCharts*>();
    ASSERT_NE(charts, nullptr);
    ui::PieItem* pie = nullptr;
    // The cast also fails for an item of another type, so the wait ends only with a real PieItem.
    ASSERT_TRUE(
        waitFor([&] { return (pie = qobject_cast<ui::PieItem*>(find(shown.window, "pie"))) != nullptr; }));
    // The radii and the size are used below to compute positions, so the doughnut must have its
    // final size.
    test::waitStill(pie);
    const auto text = [&](const QString& name) {
        return find(shown.window, name)->property("text").toString();
    };

    // Around the doughnut, each slice under the pointer names itself in the hole.
    const auto slices = Charts::pieSlices(charts->list());
    ASSERT_FALSE(slices.empty());
    // Halfway between the inner and the outer radius lies the middle of the ring, as far as
    // possible from both edges.
    const double mid = (pie->innerRadius() + pie->outerRadius()) / 2;
    for (const auto& slice : slices) {
        // Slice angles are in degrees, clockwise from the top, hence sine for x and minus cosine
        // for y. A slice from 0 to 180 has its middle at 90, which is straight to the right of the
        // centre: x = width / 2 + mid, y = height / 2.
        const double a = (slice.a0 + slice.a1) / 2 * M_PI / 180;
        pie->hoverAt(pie->width() / 2 + mid * std::sin(a), pie->height() / 2 - mid * std::cos(a));
        // A negative index means that no slice is under the pointer; the texts would then describe
        // the whole and the comparisons would mislead.
        ASSERT_GE(pie->hoverIndex(), 0) << slice.segment.title;
        EXPECT_EQ(text("holeTitle"), QString::fromStdString(slice.segment.title));
        EXPECT_EQ(text("holeBytes"), ui::Texts::format(static_cast<double>(slice.segment.bytes)));
        EXPECT_TRUE(find(shown.window, "holeShare")->isVisible()) << slice.segment.title;
    }
    // In the hole, the used space as a whole.
    pie->hoverAt(pie->width() / 2, pie->height() / 2);
    EXPECT_EQ(text("holeTitle"), "使用中");
    EXPECT_FALSE(find(shown.window, "holeShare")->isVisible());

    // Along the bar, the popup names the segment under the pointer; leaving hides it.
    auto* bar = qobject_cast<ui::BarItem*>(find(shown.window, "bar"));
    ASSERT_NE(bar, nullptr);
    QQuickItem* popup = find(shown.window, "barPopup");
    ASSERT_NE(popup, nullptr);
    // Collects what was hit, so that a bar on which no position finds a segment fails the test and
    // does not pass with an empty loop.
    std::set<std::string> named;
    for (double x = 0; x < bar->width(); x += 4) {
        bar->hoverAt(x);
        // Positions without a segment under them are skipped; the popup has nothing to name there.
        if (bar->hoverIndex() < 0) continue;
        // The hover index counts in the charts' list, which is also the order of the segments on
        // the bar.
        const auto& segment = charts->list()[static_cast<std::size_t>(bar->hoverIndex())];
        named.insert(segment.title);
        ASSERT_TRUE(popup->isVisible()) << x;
        EXPECT_EQ(text("popupTitle"), QString::fromStdString(segment.title)) << x;
        // Only the size in front of the dot is compared; what follows it is left open.
        EXPECT_TRUE(
            text("popupFigures").startsWith(ui::Texts::format(static_cast<double>(segment.bytes)) + " · "))
            << x;
    }
    EXPECT_FALSE(named.empty());
    bar->leave();
    // Read without waiting: leaving must hide the popup at once.
    EXPECT_FALSE(popup->isVisible());
}

TEST(Window, TheCategoryTabSharesAreOfTheDiskOrOfThePlaceAsLastChosen) {
    test::TempDir config;
    const QString file = QString::fromStdString(config / "settings.json");
    // Settings go to a file of this test from before the window loads, so that the choice starts
    // at its default and the user's own settings stay untouched.
    ui::Settings::useFile(file);
    const std::string place = test::emptyPlace("basis");
    test::writeFile(place + "/movie.mkv", 3'000'000);
    test::writeFile(place + "/song.mp3", 1'200'000);
    // Reads the detail text from the row's first child, or gives an empty string while the row or
    // its content is not there yet.
    const auto videosDetail = [](QQuickWindow* window) {
        QQuickItem* row = find(window, "categoryRowc2");
        return row && !row->childItems().isEmpty() ? row->childItems().first()->property("detail").toString()
                                                   : QString();
    };
    // A set of ids is enough: the checks ask which slices exist, not their order or size.
    const auto sliceIds = [](ui::CategoryCharts* charts) {
        std::set<std::string> ids;
        for (const auto& slice : Charts::pieSlices(charts->pieList()))
            ids.insert(slice.segment.id);
        return ids;
    };
    {
        Shown shown;
        ASSERT_NE(shown.window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shown.window));
        shown.model.start(Target::folder(place));
        ASSERT_TRUE(waitFor([&] { return shown.model.hasResult() && !shown.model.scanning(); }));
        auto* charts = shown.window->findChild<ui::CategoryCharts*>();
        ASSERT_NE(charts, nullptr);
        QQuickItem* basis = nullptr;
        ASSERT_TRUE(waitFor([&] { return (basis = find(shown.window, "basisSwitch")) != nullptr; }));

        // It starts on the volume: the place is a sliver of it, its outside the rest.
        EXPECT_EQ(charts->shownBasis(), ui::CategoryCharts::Disk);
        EXPECT_TRUE(sliceIds(charts).count("rest"));
        EXPECT_TRUE(videosDetail(shown.window).startsWith(QStringLiteral("全体の ")));

        // On the place, the shares add up to it: no rest, each kind its own slice.
        QQuickItem* placeTitle = test::itemNamed(basis, "tab1");
        ASSERT_NE(placeTitle, nullptr);
        QTest::mouseClick(shown.window, Qt::LeftButton, Qt::NoModifier, centerOf(placeTitle));
        ASSERT_TRUE(waitFor([&] { return charts->shownBasis() == ui::CategoryCharts::Place; }));
        const auto ids = sliceIds(charts);
        // Measured against the place itself nothing lies outside it, so the rest has to go and the
        // two kinds no longer merge into one slice.
        EXPECT_FALSE(ids.count("rest"));
        EXPECT_TRUE(ids.count("c2") && ids.count("c3"));
        const double videos = static_cast<double>(shown.model.summary()->totals.at(Category::videos));
        EXPECT_EQ(videosDetail(shown.window), ui::Texts::placeShare(videos, charts->shareTotal()));
        // The whole is the root's size, and the bar takes the same whole, so that doughnut, bar
        // and row texts agree on one percentage.
        EXPECT_EQ(charts->shareTotal(), static_cast<double>(shown.model.result()->root->size));
        EXPECT_EQ(charts->barWhole(), charts->shareTotal());
    }
    // The next start opens on the same choice.
    ui::Settings::useFile(file);
    {
        Shown shown;
        ASSERT_NE(shown.window, nullptr);
        auto* charts = shown.window->findChild<ui::CategoryCharts*>();
        ASSERT_NE(charts, nullptr);
        // Asks basis, the stored choice, and not shownBasis, since this window has no result to
        // show and shownBasis can differ from the choice.
        EXPECT_EQ(charts->basis(), ui::CategoryCharts::Place);
    }
    // Takes the settings off the test's file again, as its temporary folder goes away when the
    // test returns.
    ui::Settings::useFile({});
}

TEST(Window, TheMenuShowsTheKeysAndWhatTheProgramIsAndMinimisesOnce) {
    Shown s;
    ASSERT_NE(s.window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(s.window));
    QObject* menu = s.window->findChild<QObject*>("appMenu");
    ASSERT_NE(menu, nullptr);
    QStringList entries;
    // Looks at every object below the menu and keeps those with a text property, so the check does
    // not depend on how entries are nested.
    for (QObject* item : menu->findChildren<QObject*>())
        if (item->metaObject()->indexOfProperty("text") >= 0 && item->property("text").isValid())
            entries << item->property("text").toString();
    EXPECT_FALSE(entries.contains(QStringLiteral("ときろを隠す")));

    // Pairs a menu entry with the dialog it has to open, both by object name.
    struct Case {
        const char* entry;
        const char* dialog;
    } cases[] = {{"keysItem", "keysDialog"}, {"aboutItem", "aboutDialog"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        QObject* entry = s.window->findChild<QObject*>(c.entry);
        QObject* dialog = s.window->findChild<QObject*>(c.dialog);
        ASSERT_TRUE(entry && dialog);
        // Emits the entry's signal as if it had been chosen, without opening the menu first.
        QMetaObject::invokeMethod(entry, "triggered");
        // A popup reports opened only when its opening transition has ended; from then on it can
        // take the Escape key.
        ASSERT_TRUE(waitFor([&] { return dialog->property("opened").toBool(); }));
        QTest::keyClick(s.window, Qt::Key_Escape);
        // Visible turns false only after the closing transition, so the next dialog does not open
        // over this one.
        EXPECT_TRUE(waitFor([&] { return !dialog->property("visible").toBool(); }));
    }
    // Every key of the README's table, and the records' folder with the version.
    QStringList keys;
    // Gives the item that holds a dialog's content, because the item searches need an item to
    // start from and the dialog itself is not one.
    const auto inside = [&](const char* dialog) {
        return s.window->findChild<QObject*>(dialog)->property("contentItem").value<QQuickItem*>();
    };
    for (auto* cell : test::itemsNamed(inside("keysDialog"), "keyCell"))
        keys << cell->property("text").toString();
    // Single rows picked from the table, compared as whole cell texts, so a changed wording or
    // order of keys within a row fails here.
    for (const char* key : {"Tab, Shift+Tab", "Delete", "F10, Menu", "Ctrl+1, Ctrl+2, Ctrl+3"})
        EXPECT_TRUE(keys.contains(QString::fromUtf8(key))) << key;
    auto* records = test::itemNamed(inside("aboutDialog"), "aboutRecords");
    ASSERT_NE(records, nullptr);
    // The folder comes from the running model and not from a fixed path, so only the end of the
    // line is compared.
    EXPECT_TRUE(records->property("text").toString().endsWith(s.model.recordsFolder()));
    EXPECT_TRUE(ui::Texts::aboutLines().join(' ').contains(QStringLiteral("MIT")));
}

TEST(Window, LegendEntriesStandApartWhenTheWindowOpensOnAResult) {
    // As at start-up with a record to reopen: the result is there before the window has its
    // width.
    const std::string place = test::emptyPlace("legend");
    test::writeFile(place + "/movie.mkv", 3'000'000);
    test::writeFile(place + "/notes.txt", 2'000);
    test::Rig earlier;
    // The first rig only leaves a saved record behind; the second is built on the same records
    // directory and finds it there.
    test::scanAndSave(earlier.m(), place);
    test::Rig rig(earlier.m().store().directory());
    // True reopens the record. It comes before the window is loaded, so the legend is laid out
    // while its width is still to change.
    rig.m().init(true);
    QQmlApplicationEngine engine;
    QQuickWindow* window = ui::loadMainWindow(engine, rig.m());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_TRUE(waitFor([&] { return rig.m().hasResult(); }));

    QList<QQuickItem*> entries;
    // At least two entries are needed, or there would be no pair to compare.
    ASSERT_TRUE(waitFor([&] { return (entries = findAll(window, "legendEntry")).size() >= 2; }));
    for (auto* e : entries)
        test::waitStill(e);
    // Each pair once: three entries give 0-1, 0-2 and 1-2.
    for (int i = 0; i < entries.size(); ++i)
        for (int j = i + 1; j < entries.size(); ++j) {
            // The children's extent is measured and not the entry's own rectangle: a text wider
            // than its entry would overlap unseen otherwise.
            const QRectF a = entries[i]->mapRectToScene(entries[i]->childrenRect());
            const QRectF b = entries[j]->mapRectToScene(entries[j]->childrenRect());
            EXPECT_FALSE(a.intersects(b)) << i << " and " << j << " overlap";
        }
}

TEST(Window, MenusTakeTheDarkLook) {
    // Set before the window is created, so that it loads in the dark look.
    ui::Theme::setAppearance(ui::Theme::Appearance::dark);
    Shown shown;
    // Put back straight after loading and ahead of the first assertion, which may leave the test
    // early; the dark look would otherwise carry over to later tests. The values read below must
    // still be dark.
    ui::Theme::setAppearance(ui::Theme::Appearance::system);
    ASSERT_NE(shown.window, nullptr);
    QObject* menu = shown.window->findChild<QObject*>("appMenu");
    ASSERT_NE(menu, nullptr);
    // The entries draw the theme's light text: the popup under them must be dark.
    QQmlExpression background(qmlContext(menu), menu, "palette.window.hslLightness");
    QQmlExpression text(qmlContext(menu), menu, "Theme.text.hslLightness");
    EXPECT_LT(background.evaluate().toDouble(), 0.3);
    EXPECT_GT(text.evaluate().toDouble(), 0.7);
}

TEST(Window, MenusAreGoneBeforeTheRecordDeleteConfirmationShows) {
    const std::string place = test::emptyPlace("records");
    test::writeFile(place + "/a.bin", 2'000'000);
    Shown shown;
    ASSERT_NE(shown.window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shown.window));
    test::scanAndSave(shown.model, place);
    QObject* menu = shown.window->findChild<QObject*>("recordsMenu");
    QObject* submenu = shown.window->findChild<QObject*>("deleteMenu");
    ASSERT_TRUE(menu && submenu);
    // Stays empty if no question comes, and then differs from the expected pair as well.
    std::vector<bool> shownAtQuestion;
    // Runs at the moment of the question and notes whether the menus are still showing; a look
    // afterwards could not tell whether they closed before or after it.
    shown.answers.answer = [&](const Alert&) {
        shownAtQuestion = {menu->property("visible").toBool(), submenu->property("visible").toBool()};
        return true;
    };

    QMetaObject::invokeMethod(menu, "open");
    QMetaObject::invokeMethod(submenu, "open");
    QQuickItem* entry = nullptr;
    // The submenu's entries appear some time after it opens, so the first one is asked for until
    // it exists.
    ASSERT_TRUE(waitFor([&] {
        QMetaObject::invokeMethod(submenu, "itemAt", Q_RETURN_ARG(QQuickItem*, entry), Q_ARG(int, 0));
        return entry != nullptr;
    }));
    // Both must be showing now, or finding them hidden at the question would prove nothing.
    ASSERT_TRUE(menu->property("visible").toBool() && submenu->property("visible").toBool());
    QMetaObject::invokeMethod(entry, "triggered");
    // Read without waiting: the question is asked while the entry's signal is being handled.
    ASSERT_EQ(shown.answers.asked.size(), 1u);
    EXPECT_EQ(shownAtQuestion, (std::vector<bool>{false, false})) << "the records menu, its delete submenu";
    // The entry the closed menu no longer holds is still the one deleted.
    EXPECT_TRUE(waitFor([&] { return shown.model.historyEntries().empty(); }));
}

TEST(Window, PickingASliceScrollsItsCategoryRowIntoView) {
    // Six categories in a short window: the last rows are out of sight.
    const std::string place = test::emptyPlace("sliced");
    const std::pair<const char*, std::int64_t> files[] = {{"a.mp4", 9'000'000}, {"b.jpg", 8'000'000},
                                                          {"c.mp3", 7'000'000}, {"d.pdf", 6'000'000},
                                                          {"e.zip", 5'000'000}, {"f.bin", 4'000'000}};
    // Six files of six kinds, from 9 down to 4 MB, give six category rows and shares that are all
    // large enough to hit.
    for (const auto& [name, bytes] : files)
        test::writeFile(place + "/" + name, bytes);
    Shown s;
    ASSERT_NE(s.window, nullptr);
    s.window->resize(860, 640);
    test::scanAndSave(s.model, place);
    // A volume that holds only this place, so that each category has a slice of its own.
    HistoryEntry entry = *s.model.current();
    entry.free = 1'000'000'000;
    // Total less free is exactly what the categories hold, so no used space is left unexplained.
    // On the real disk they would be slivers merged into one slice.
    entry.total = entry.free + test::totalOf(*s.model.summary());
    s.model.open(entry);
    // The new volume and the summary may arrive separately, and the slices below depend on both.
    ASSERT_TRUE(waitFor([&] { return s.model.diskSpace().total == entry.total && s.model.hasSummary(); }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(s.window));
    auto* charts = s.window->findChild<ui::CategoryCharts*>();
    ui::PieItem* pie = nullptr;
    QQuickItem* list = nullptr;
    ASSERT_TRUE(waitFor([&] {
        pie = qobject_cast<ui::PieItem*>(find(s.window, "pie"));
        list = find(s.window, "categoryList");
        return charts && pie && list;
    }));
    test::waitStill(pie);
    const auto slices = Charts::pieSlices(charts->list());
    // Searched from the end for a slice that stands for a category; slices such as the free space
    // have none and cannot be picked.
    const auto last =
        std::find_if(slices.rbegin(), slices.rend(), [](const auto& k) { return k.segment.category; });
    ASSERT_NE(last, slices.rend());
    QQuickItem* row = find(s.window, "categoryRow" + QString::fromStdString(last->segment.id));
    ASSERT_NE(row, nullptr);
    // The whole row must lie inside the list's rectangle; a row cut at the edge counts as out of
    // view.
    const auto inView = [&] {
        return list->mapRectToScene(list->boundingRect()).contains(row->mapRectToScene(row->boundingRect()));
    };
    // The starting point of the test: if the row could be seen already, no scrolling would be
    // needed to pass.
    ASSERT_FALSE(inView()) << "the row is in sight already";
    // The doughnut gives way to the rows in the short window.
    EXPECT_LT(pie->height(), 250);
    // Above the rows at the usual size, beside them in the short window: either way at least
    // four rows stay in sight whole, inside both the list and the card, and the doughnut
    // covers none of them.
    QQuickItem* card = find(s.window, "tabCard");
    ASSERT_NE(card, nullptr);
    // The short size comes last, so the window is left in it for the click below, where the picked
    // row has to be scrolled to.
    for (const QSize size : {QSize(1120, 780), QSize(860, 640)}) {
        s.window->resize(size);
        test::waitStill(pie);
        test::waitStill(list);
        // Only what lies in both the list and the card can be seen; a list reaching past the
        // card's edge would otherwise count rows the card cuts off.
        const QRectF sight = list->mapRectToScene(list->boundingRect())
                                 .intersected(card->mapRectToScene(card->boundingRect()));
        QList<QQuickItem*> rows;
        test::collectItems(
            list, [](QQuickItem* i) { return i->isVisible() && i->objectName().startsWith("categoryRow"); },
            rows);
        // One row for each of the six categories; the minimum of four below is out of these.
        ASSERT_EQ(rows.size(), 6);
        // Rows without height are left out, since a flat rectangle lies inside the visible area
        // easily and would count as whole.
        const auto whole = std::count_if(rows.begin(), rows.end(), [&](QQuickItem* r) {
            return r->height() > 0 && sight.contains(r->mapRectToScene(r->boundingRect()));
        });
        EXPECT_GE(whole, 4) << "category rows in sight at " << size.width() << "x" << size.height();
        EXPECT_FALSE(pie->mapRectToScene(pie->boundingRect()).intersects(sight))
            << "the doughnut over the rows at " << size.width() << "x" << size.height();
    }

    // Computed only after the resizing, because the radii follow the size of the doughnut.
    const double mid = (pie->innerRadius() + pie->outerRadius()) / 2;
    // The same turn from slice angle to position as in the hover test: degrees clockwise from the
    // top, here to the middle of the slice.
    const double a = (last->a0 + last->a1) / 2 * M_PI / 180;
    const QPointF at =
        pie->mapToScene(QPointF(pie->width() / 2 + mid * std::sin(a), pie->height() / 2 - mid * std::cos(a)));
    QTest::mouseClick(s.window, Qt::LeftButton, {}, at.toPoint());
    ASSERT_TRUE(waitFor([&] { return s.model.category() == id(*last->segment.category); }));
    EXPECT_TRUE(waitFor([&] { return inView(); }, 2000)) << last->segment.title;
}

TEST(Window, EmojiInANameAreDrawnInColour) {
    const std::string place = test::emptyPlace("emoji");
    // The name is nearly all emoji, so that most of the drawn text should be coloured.
    const QString name = QStringLiteral("😀😀😀.bin");
    test::writeFile(place + "/" + name.toStdString(), 2'000'000);
    Shown s;
    ASSERT_NE(s.window, nullptr);
    test::scanAndSave(s.model, place);
    s.model.setTab(1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(s.window));
    QList<QQuickItem*> texts;
    ASSERT_TRUE(waitFor([&] {
        // Cleared on each try, or items found in an earlier round would be kept twice.
        texts.clear();
        test::collectItems(
            s.window->contentItem(),
            [&](QQuickItem* i) { return i->isVisible() && i->property("text").toString() == name; }, texts);
        return !texts.isEmpty();
    }));
    QTest::qWait(400);
    // One picture serves all the texts. Scene coordinates are used as pixel positions in it, which
    // holds while a logical pixel is one device pixel.
    const QImage image = s.window->grabWindow();
    int coloured = 0;
    for (QQuickItem* text : texts) {
        // The implicit width is that of the text itself; an item stretched by its layout would
        // bring in background beside it.
        const QRect r = text->mapRectToScene(QRectF(0, 0, text->implicitWidth(), text->height())).toRect();
        // The bounds are inclusive, as right and bottom of a QRect are the last pixels inside it.
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                // Hue is a fraction of the circle: pure yellow is 60 / 360 = 0.167, inside 0.08 to
                // 0.2, with saturation 1. A grey has saturation 0 and never counts.
                const QColor c = image.pixelColor(x, y);
                // The face's yellow; text is drawn in greys.
                coloured += c.hsvSaturationF() > 0.5 && c.hsvHueF() > 0.08 && c.hsvHueF() < 0.2;
            }
    }
    // A few stray pixels, as at the edges of letters, are not enough; more than 20 have to be
    // yellow.
    EXPECT_GT(coloured, 20) << "emoji drawn without colour";
}

TEST(Window, AFolderThatCannotBeScannedLeadsBackToTheStartWithItsMessage) {
    Shown shown;
    Model& model = shown.model;
    QQuickWindow* window = shown.window;
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    // Starting on a path that does not exist makes the scan end without a result, and the window
    // has to find its way back by itself.
    model.start(Target::folder(test::home() + "/no such folder"));
    ASSERT_TRUE(waitFor([&] { return !model.scanning(); }));
    QQuickItem* start = find(window, "startScreen");
    ASSERT_NE(start, nullptr);
    EXPECT_TRUE(waitFor([&] { return start->isVisible(); }));
    // Start and scanning screens exist side by side and differ in visibility, so both are checked.
    EXPECT_FALSE(find(window, "scanningScreen")->isVisible());
    QQuickItem* message = find(window, "startMessage");
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->isVisible());
    // The text is compared in full, as it is all that tells the user what went wrong.
    EXPECT_EQ(message->property("text").toString(), "調べられなかった。フォルダが開けるか確認してね");
}

} // namespace

TEST(Window, ARecordOfALimitSizedVolumeOpensWithTheBarInsideItself) {
    // An index may name a volume of any 64-bit size: a double of it does not convert back.
    const std::string place = test::emptyPlace("limit");
    test::writeFile(place + "/movie.mkv", 3'000'000);
    Shown s;
    ASSERT_NE(s.window, nullptr);
    test::scanAndSave(s.model, place);
    HistoryEntry entry = *s.model.current();
    // The largest value is 9223372036854775807. As a double it rounds up to 9223372036854775808,
    // one more than the type can hold, so it must not be converted back.
    entry.total = std::numeric_limits<std::int64_t>::max();
    entry.free = 0;
    s.model.open(entry);
    // The record is shown with the invented size only once the model reports it, and the bar is
    // read after that.
    ASSERT_TRUE(waitFor([&] { return s.model.diskSpace().total == entry.total; }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(s.window));
    QList<QQuickItem*> entries;
    ASSERT_TRUE(waitFor([&] { return !(entries = findAll(s.window, "legendEntry")).isEmpty(); }));
    QList<QQuickItem*> bars;
    // Found by type and not by name, so the check does not hang on an object name.
    test::collectItems(
        s.window->contentItem(), [](QQuickItem* i) { return qobject_cast<ui::BarItem*>(i) != nullptr; },
        bars);
    ASSERT_FALSE(bars.isEmpty());
    auto* bar = qobject_cast<ui::BarItem*>(bars.front());
    // Steps of a sixteenth include both ends: a bar 800 wide is probed at 0, 50 and so on up to
    // 800. At each the popup's place must be a finite number within the bar.
    for (double x = 0; x <= bar->width(); x += bar->width() / 16) {
        bar->hoverAt(x);
        EXPECT_TRUE(std::isfinite(bar->popupX()) && bar->popupX() >= 0 && bar->popupX() <= bar->width()) << x;
    }
    // The window must also paint with such figures, not only compute with them.
    EXPECT_FALSE(s.window->grabWindow().isNull());
}

TEST(Window, AnExportImportedFromTheStartScreenShowsItsDiskAsUnknownAndItsBarAsTheTree) {
    Shown s;
    ASSERT_NE(s.window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(s.window));
    test::TempDir dir;
    const std::string path = dir / "nas.json";
    {
        // The inner block closes the stream, so the export is complete on disk before the window
        // reads it.
        std::ofstream out(path);
        out << R"([1,2,{"progname":"ncdu"},[{"name":"/srv","dsize":4096},{"name":"a.mkv","dsize":30001152}]])";
    }
    // Stands for the user's pick in the file dialog, so it has to be set before the button is
    // clicked.
    s.rig.chooser.exportPick = path;
    QQuickItem* button = find(s.window, "importButton");
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(s.window, Qt::LeftButton, Qt::NoModifier, centerOf(button));
    // Imported alone is not enough: the figures below need the result as well. The model's message
    // tells why an import failed.
    ASSERT_TRUE(waitFor([&] { return s.model.imported() && s.model.hasResult(); }))
        << s.model.message().toStdString();
    QQuickItem* figure = find(s.window, "freeFigure");
    QQuickItem* space = find(s.window, "spaceText");
    ASSERT_TRUE(figure && space);
    EXPECT_EQ(figure->property("text").toString(), QStringLiteral("不明"));
    EXPECT_TRUE(space->property("text").toString().contains(QStringLiteral("別のパソコン")));
    auto* charts = s.window->findChild<ui::CategoryCharts*>();
    ASSERT_NE(charts, nullptr);
    // The tree's own size serves as the whole: 4096 for the folder and 30001152 for the file make
    // 30005248.
    EXPECT_EQ(charts->total(), 4096 + 30001152);
    // Another machine's disk is unknown: the shares are of the tree, whatever was chosen.
    EXPECT_TRUE(charts->basisFixed());
    EXPECT_EQ(charts->shownBasis(), ui::CategoryCharts::Place);

    // Back on the start screen, the header shows this machine's disk again.
    s.model.leaveResults();
    // Waits for any other text, since the free space of the machine running the test is not known
    // beforehand.
    ASSERT_TRUE(waitFor([&] { return figure->property("text").toString() != QStringLiteral("不明"); }));
    EXPECT_FALSE(space->property("text").toString().contains(QStringLiteral("別のパソコン")));
    // The total is compared because it stays the same between two readings, while the free space
    // may change.
    EXPECT_EQ(s.model.diskSpace().total, DiskSpace::current().total);
}
