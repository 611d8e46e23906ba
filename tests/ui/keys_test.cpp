// The window driven by keys alone, off-screen, over the real model with stand-in answers.
#include "app/rig.h"
#include "scene.h"
#include "ui/folder_view.h"
#include "ui/list_models.h"
#include "ui/list_order.h"
#include "ui/shell.h"
#include "ui/theme.h"
#include "ui/treemap_item.h"

#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <cmath>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace tokiro;
using test::waitFor;

namespace {

// "data": a folder "docs" holding report.pdf, movie.mkv beside it, each big enough for a row, and
// a repository's ".git", which the guard refuses.
struct Keyed {
    std::string data = test::home() + "/keys-" + std::to_string(++runs);
    test::Rig rig;
    Model& model = rig.m();
    QQmlApplicationEngine engine;
    QQuickWindow* window = nullptr;
    static inline int runs = 0;

    Keyed() {
        test::makeDir(data);
        test::makeDir(data + "/docs");
        test::writeFile(data + "/docs/report.pdf", 2'000'000);
        test::writeFile(data + "/movie.mkv", 3'000'000);
        test::makeDir(data + "/.git");
        test::writeFile(data + "/.git/pack", 1'500'000);
        model.init(false);
        window = ui::loadMainWindow(engine, model);
    }
    ~Keyed() {
        std::error_code ignored;
        std::filesystem::remove_all(data, ignored);
    }
    bool showFolders() {
        if (!window || !QTest::qWaitForWindowExposed(window)) return false;
        window->requestActivate();
        model.start(Target::folder(data));
        if (!waitFor([&] { return model.hasResult() && !model.scanning(); })) return false;
        QTest::keyClick(window, Qt::Key_2, Qt::ControlModifier);
        return waitFor([&] { return test::itemNamed(window->contentItem(), "childList") != nullptr; });
    }
    QQuickItem* focused() const { return window->activeFocusItem(); }
    // Tab until the focused item satisfies `match`; null when a full round never gets there.
    template <typename Match> QQuickItem* tabTo(const Match& match) {
        for (int i = 0; i < 60; ++i) {
            QTest::keyClick(window, Qt::Key_Tab);
            if (focused() && match(focused())) return focused();
        }
        return nullptr;
    }
    // The list is one Tab stop; the arrows go on from its current row.
    QQuickItem* rowOf(const std::string& name) {
        auto named = [&](QQuickItem* item) {
            return item && item->objectName() == "nodeRow" &&
                   item->property("node").value<NodeRef>().name() == name.c_str();
        };
        if (!tabTo([](QQuickItem* item) { return item->objectName() == "nodeRow"; })) return nullptr;
        for (int i = 0; i < 10; ++i)
            QTest::keyClick(window, Qt::Key_Up);
        for (int i = 0; i < 10 && !named(focused()); ++i)
            QTest::keyClick(window, Qt::Key_Down);
        return named(focused()) ? focused() : nullptr;
    }
    void press(int key, bool autoRepeat) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, QString(), autoRepeat);
        QGuiApplication::sendEvent(window, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, QString(), autoRepeat);
        QGuiApplication::sendEvent(window, &up);
    }
};

// What a user sees of an item: itself and every item around it shown and not transparent.
bool seen(const QQuickItem* item) {
    for (; item; item = item->parentItem())
        if (!item->isVisible() || item->opacity() <= 0 || !item->isEnabled()) return false;
    return true;
}

// The accent outline drawn for an item: inside it, or beside it for the painted charts.
bool ringShown(const QQuickItem* item) {
    QList<QQuickItem*> rings = test::itemsNamed(const_cast<QQuickItem*>(item), "focusRing");
    if (item->parentItem())
        for (QQuickItem* sibling : item->parentItem()->childItems())
            if (sibling->objectName() == "focusRing") rings.append(sibling);
    for (QQuickItem* ring : rings)
        if (ring->isVisible()) return true;
    return false;
}

TEST(Keys, TabStopsOnlyWhereSomethingCanBeSeenAndReachesEveryPartOfTheFolderTab) {
    Keyed k;
    ASSERT_TRUE(k.showFolders());
    // The results take the keys on the tabs, but only Tab draws the ring a pointer user would
    // otherwise see at every scan.
    ASSERT_NE(k.focused(), nullptr);
    EXPECT_EQ(k.focused()->objectName(), "tabPicker");
    EXPECT_FALSE(ringShown(k.focused()));
    QSet<QString> reached;
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(k.window, Qt::Key_Tab);
        QQuickItem* item = k.focused();
        ASSERT_NE(item, nullptr);
        // Row actions fade in as their row takes the focus.
        EXPECT_TRUE(waitFor([&] { return seen(item); }))
            << "Tab stop " << i << " is hidden: " << item->objectName().toStdString() << " "
            << item->metaObject()->className();
        EXPECT_TRUE(waitFor([&] { return ringShown(item); }))
            << "no focus ring on " << item->metaObject()->className();
        reached.insert(item->objectName());
    }
    for (const char* name : {"tabPicker", "ring", "columnHeader", "nodeRow", "revealButton", "trashButton"})
        EXPECT_TRUE(reached.contains(name)) << name;
}

// With the tiles chosen, Tab reaches them where the ring was, and the ring no more.
TEST(Keys, TabReachesTheTilesInPlaceOfTheRing) {
    Keyed k;
    ASSERT_TRUE(k.showFolders());
    QQuickItem* choice = k.tabTo([](QQuickItem* item) { return item->objectName() == "ringChoice"; });
    ASSERT_NE(choice, nullptr);
    EXPECT_TRUE(waitFor([&] { return ringShown(choice); }));
    QTest::keyClick(k.window, Qt::Key_Right);
    ASSERT_EQ(k.focused()->objectName(), "tilesChoice");
    QSet<QString> reached;
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(k.window, Qt::Key_Tab);
        ASSERT_NE(k.focused(), nullptr);
        reached.insert(k.focused()->objectName());
    }
    EXPECT_TRUE(reached.contains("tiles"));
    EXPECT_FALSE(reached.contains("ring"));
    QQuickItem* tiles = k.tabTo([](QQuickItem* item) { return item->objectName() == "tiles"; });
    ASSERT_NE(tiles, nullptr);
    EXPECT_TRUE(waitFor([&] { return ringShown(tiles); }));
    // The first key lands on the largest tile, movie.mkv; the arrows toward docs's tile reach
    // it, wherever the layout put it, and Enter goes into docs.
    QTest::keyClick(k.window, Qt::Key_Right);
    EXPECT_EQ(tiles->property("activeName").toString(), "movie.mkv");
    auto* map = qobject_cast<ui::TreemapItem*>(tiles);
    ASSERT_NE(map, nullptr);
    const QPointF docsAt = map->pointOfNode(k.model.root().other(test::child(k.model.root().node(), "docs")));
    for (int step = 0; step < 4 && map->activeName() != "docs"; ++step) {
        const QPointF d = docsAt - map->activePoint();
        QTest::keyClick(k.window, std::abs(d.x()) > std::abs(d.y())
                                      ? (d.x() > 0 ? Qt::Key_Right : Qt::Key_Left)
                                      : (d.y() > 0 ? Qt::Key_Down : Qt::Key_Up));
    }
    ASSERT_EQ(tiles->property("activeName").toString(), "docs");
    QTest::keyClick(k.window, Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return k.model.folder().name() == "docs"; }));
}

TEST(Keys, EnterOpensAFolderRowBackspaceAndAltUpGoBackAndCtrlDigitsSwitchTabs) {
    Keyed k;
    ASSERT_TRUE(k.showFolders());
    QQuickItem* docs = k.rowOf("docs");
    ASSERT_NE(docs, nullptr);
    QTest::keyClick(k.window, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return k.model.folder().name() == "docs"; }));
    QTest::keyClick(k.window, Qt::Key_Backspace);
    ASSERT_TRUE(waitFor([&] { return k.model.folder().name() == k.data.c_str(); }));

    ASSERT_NE(k.rowOf("docs"), nullptr);
    QTest::keyClick(k.window, Qt::Key_Space);
    ASSERT_TRUE(waitFor([&] { return k.model.folder().name() == "docs"; }));
    QTest::keyClick(k.window, Qt::Key_Up, Qt::AltModifier);
    ASSERT_TRUE(waitFor([&] { return k.model.folder().name() == k.data.c_str(); }));

    // Enter on a file selects it, as a click does.
    ASSERT_NE(k.rowOf("movie.mkv"), nullptr);
    QTest::keyClick(k.window, Qt::Key_Enter);
    EXPECT_TRUE(waitFor([&] { return k.model.selected().name() == "movie.mkv"; }));

    for (int tab : {2, 0, 1}) {
        QTest::keyClick(k.window, static_cast<Qt::Key>(Qt::Key_1 + tab), Qt::ControlModifier);
        EXPECT_TRUE(waitFor([&] { return k.model.tab() == tab; })) << tab;
    }
}

// The rows' names from the top, as the list shows them.
std::vector<std::string> rowNames(QQuickWindow* window) {
    auto* list = test::itemNamed(window->contentItem(), "childList");
    auto* rows = list ? list->property("model").value<ui::NodeList*>() : nullptr;
    std::vector<std::string> out;
    for (int i = 0; rows && i < rows->count(); ++i)
        out.push_back(rows->at(i).name().toStdString());
    return out;
}

TEST(Keys, TheColumnHeadersSortTheListByArrowsAndEnterAndTheOrderIsRemembered) {
    Keyed k;
    ASSERT_TRUE(k.showFolders());
    using Names = std::vector<std::string>;
    EXPECT_EQ(rowNames(k.window), (Names{"movie.mkv", "docs", ".git"}));
    ASSERT_TRUE(k.tabTo([](QQuickItem* item) { return item->objectName() == "columnHeader"; }));
    // From the size column to the name: Enter sorts from A, again from Z.
    QTest::keyClick(k.window, Qt::Key_Left);
    QTest::keyClick(k.window, Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return rowNames(k.window) == Names{".git", "docs", "movie.mkv"}; }));
    QTest::keyClick(k.window, Qt::Key_Space);
    EXPECT_TRUE(waitFor([&] { return rowNames(k.window) == Names{"movie.mkv", "docs", ".git"}; }));
    EXPECT_EQ(ui::ListOrder::remembered(), (ui::ListOrder::Order{ui::ListOrder::byName, true}));
    // The file count: the folders, each one file, before the file, in the tree's order.
    QTest::keyClick(k.window, Qt::Key_Right);
    QTest::keyClick(k.window, Qt::Key_Right);
    QTest::keyClick(k.window, Qt::Key_Enter);
    EXPECT_TRUE(waitFor([&] { return rowNames(k.window).back() == "movie.mkv"; }));
    EXPECT_EQ(ui::ListOrder::remembered(), (ui::ListOrder::Order{ui::ListOrder::byFiles, true}));
    // A new list starts in the remembered order.
    ui::FolderView again;
    EXPECT_EQ(again.sortColumn(), ui::ListOrder::byFiles);
    EXPECT_TRUE(again.sortDescending());
    ui::ListOrder::remember({}); // the next test's list starts largest first
}

TEST(Keys, CtrlLListsTheLargestFilesBelowAFolderNarrowsThemByAgeAndEnterGoesToOne) {
    Keyed k;
    // Two years untouched; the others were written just now.
    const timespec old[2] = {{time(nullptr) - 2 * 366 * 86400, 0}, {time(nullptr) - 2 * 366 * 86400, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (k.data + "/docs/report.pdf").c_str(), old, 0), 0);
    ASSERT_TRUE(k.showFolders());
    auto rows = [&] {
        std::vector<std::string> out;
        for (QObject* o : k.window->findChildren<QObject*>("largestList"))
            if (auto* model = o->property("model").value<ui::NodeList*>())
                for (int i = 0; i < model->count(); ++i)
                    out.push_back(model->at(i).name().toStdString());
        return out;
    };
    auto open = [&] {
        for (QObject* o : k.window->findChildren<QObject*>("largestPopup"))
            if (o->property("opened").toBool()) return true;
        return false;
    };
    using Names = std::vector<std::string>;
    // On a folder row: the files below that folder.
    ASSERT_NE(k.rowOf("docs"), nullptr);
    QTest::keyClick(k.window, Qt::Key_L, Qt::ControlModifier);
    ASSERT_TRUE(waitFor(open));
    EXPECT_EQ(rows(), (Names{"report.pdf"}));
    QTest::keyClick(k.window, Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return !open(); }));
    EXPECT_EQ(k.focused()->objectName(), "nodeRow");

    // On a file row: the folder shown, its files from the largest, at any depth.
    ASSERT_NE(k.rowOf("movie.mkv"), nullptr);
    QTest::keyClick(k.window, Qt::Key_L, Qt::ControlModifier);
    ASSERT_TRUE(waitFor(open));
    EXPECT_EQ(rows(), (Names{"movie.mkv", "report.pdf", "pack"}));
    // The ages are the next stop: a year and more leaves the old report alone.
    ASSERT_TRUE(k.tabTo([](QQuickItem* item) { return item->objectName() == "agePicker"; }));
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(k.window, Qt::Key_Right);
    EXPECT_TRUE(waitFor([&] { return rows() == Names{"report.pdf"}; }));
    QTest::keyClick(k.window, Qt::Key_Left);
    QTest::keyClick(k.window, Qt::Key_Left);
    QTest::keyClick(k.window, Qt::Key_Left);
    EXPECT_TRUE(waitFor([&] { return rows().size() == 3; }));
    // Enter on a row shows the item where it lies.
    ASSERT_TRUE(k.tabTo([](QQuickItem* item) { return item->objectName() == "nodeRow"; }));
    QTest::keyClick(k.window, Qt::Key_Down);
    ASSERT_EQ(k.focused()->property("node").value<NodeRef>().name(), "report.pdf");
    QTest::keyClick(k.window, Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return !open(); }));
    EXPECT_EQ(k.model.folder().name(), "docs");
    EXPECT_EQ(k.model.selected().name(), "report.pdf");
    EXPECT_EQ(k.model.tab(), 1);
}

TEST(Keys, DeleteAsksOnceThroughTheGuardAndAHeldKeyQueuesNoSecondQuestion) {
    Keyed k;
    ASSERT_TRUE(k.showFolders());

    // A row the guard refuses has no Trash button, and its key asks nothing either.
    ASSERT_NE(k.rowOf(".git"), nullptr);
    k.press(Qt::Key_Delete, false);
    test::settle(k.rig.m());
    EXPECT_TRUE(k.rig.answers.asked.empty());
    EXPECT_TRUE(std::filesystem::exists(k.data + "/.git/pack"));

    ASSERT_NE(k.rowOf("movie.mkv"), nullptr);
    // Declined: nothing moves, and the repeats of the held key ask nothing more.
    k.press(Qt::Key_Delete, false);
    for (int i = 0; i < 5; ++i)
        k.press(Qt::Key_Delete, true);
    test::settle(k.rig.m());
    ASSERT_EQ(k.rig.answers.asked.size(), 1u);
    EXPECT_EQ(k.rig.answers.asked[0].message, "「movie.mkv」をゴミ箱に入れる？");
    EXPECT_TRUE(std::filesystem::exists(k.data + "/movie.mkv"));

    k.rig.answers.answer = [](const Alert&) { return true; };
    k.press(Qt::Key_Delete, false);
    ASSERT_TRUE(waitFor([&] { return !std::filesystem::exists(k.data + "/movie.mkv"); }));
    EXPECT_EQ(k.rig.answers.asked.size(), 2u);
    EXPECT_TRUE(std::filesystem::exists(test::home() + "/.local/share/Trash/files/movie.mkv"));
}

TEST(Keys, ARefusedDeleteSaysWhyAsAnErrorInAPlaceThatMovesNothing) {
    Keyed k;
    ASSERT_TRUE(k.showFolders());
    QQuickItem* card = test::itemNamed(k.window->contentItem(), "tabCard");
    QQuickItem* line = test::itemNamed(k.window->contentItem(), "messageLine");
    QQuickItem* text = test::itemNamed(k.window->contentItem(), "message");
    QQuickItem* icon = test::itemNamed(k.window->contentItem(), "messageIcon");
    ASSERT_TRUE(card && line && text && icon);
    test::waitStill(card);
    const QRectF before = card->mapRectToScene(card->boundingRect());
    EXPECT_EQ(line->opacity(), 0);

    ASSERT_NE(k.rowOf(".git"), nullptr);
    k.press(Qt::Key_Delete, false);
    test::settle(k.rig.m());
    EXPECT_TRUE(k.rig.answers.asked.empty());
    EXPECT_TRUE(std::filesystem::exists(k.data + "/.git/pack"));
    // The guard's reason, drawn as an error, and the card where it was.
    EXPECT_FALSE(k.model.message().isEmpty());
    EXPECT_EQ(text->property("text").toString(), k.model.message());
    EXPECT_TRUE(k.model.messageIsError());
    EXPECT_EQ(line->opacity(), 1);
    EXPECT_TRUE(icon->isVisible());
    EXPECT_EQ(text->property("color").value<QColor>(), ui::Theme().red());
    test::waitStill(card);
    EXPECT_EQ(card->mapRectToScene(card->boundingRect()), before);

    // The next move of the user's takes it away.
    QTest::keyClick(k.window, Qt::Key_1, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([&] { return k.model.message().isEmpty(); }));
    EXPECT_EQ(line->opacity(), 0);
}

TEST(Keys, EscapeStopsTheWalkOfAFolderAndSaysSo) {
    Keyed k;
    ASSERT_TRUE(k.showFolders());
    Node* docs = nullptr;
    for (Node* c : k.model.result()->root->children)
        if (c->name == "docs") docs = c;
    ASSERT_NE(docs, nullptr);
    const std::int64_t before = docs->size;
    test::writeFile(k.data + "/docs/new.bin", 2'000'000);
    k.model.rescanFolder(k.model.ref(docs));
    ASSERT_GT(k.model.rescanning(), 0);
    QTest::keyClick(k.window, Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return k.model.rescanning() == 0; }));
    test::settle(k.rig.m());
    // The walk's outcome is dropped: the tree is as it was, and the line says why.
    EXPECT_EQ(docs->size, before);
    EXPECT_FALSE(k.model.partlyRescanned());
    EXPECT_EQ(k.model.message(), QStringLiteral("フォルダの調べ直しをやめた"));
    EXPECT_FALSE(k.model.messageIsError());
}

TEST(Keys, UpAndDownGoRoundTheMenuPastItsEnds) {
    Keyed k;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(k.window));
    k.window->requestActivate();
    QObject* menu = k.window->findChild<QObject*>("appMenu");
    ASSERT_NE(menu, nullptr);
    QTest::keyClick(k.window, Qt::Key_F10);
    ASSERT_TRUE(waitFor([&] { return menu->property("opened").toBool(); }));
    const int last = menu->property("count").toInt() - 1;
    ASSERT_EQ(menu->property("currentIndex").toInt(), 0);
    QTest::keyClick(k.window, Qt::Key_Up);
    EXPECT_EQ(menu->property("currentIndex").toInt(), last);
    QTest::keyClick(k.window, Qt::Key_Down);
    EXPECT_EQ(menu->property("currentIndex").toInt(), 0);
    // Within the list a step is the style's own, to the next entry.
    QTest::keyClick(k.window, Qt::Key_Down);
    const int next = menu->property("currentIndex").toInt();
    EXPECT_GT(next, 0);
    EXPECT_LT(next, last);
    QTest::keyClick(k.window, Qt::Key_Escape);
}

TEST(Keys, EscapeStopsAScanAndF10OrTheMenuKeyOpensTheMenu) {
    Keyed k;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(k.window));
    k.window->requestActivate();
    // A walk long enough to be caught in the middle.
    k.model.start(Target::folder("/usr"));
    ASSERT_TRUE(k.model.scanning());
    QTest::keyClick(k.window, Qt::Key_Escape);
    EXPECT_FALSE(k.model.scanning());

    QObject* menu = k.window->findChild<QObject*>("appMenu");
    ASSERT_NE(menu, nullptr);
    for (Qt::Key key : {Qt::Key_F10, Qt::Key_Menu}) {
        QTest::keyClick(k.window, key);
        EXPECT_TRUE(waitFor([&] { return menu->property("opened").toBool(); })) << key;
        QTest::keyClick(k.window, Qt::Key_Escape);
        EXPECT_TRUE(waitFor([&] { return !menu->property("visible").toBool(); })) << key;
    }
}

TEST(Keys, TheDoughnutIsWalkedByArrowsAndEnterPicksTheSlicesCategory) {
    Keyed k;
    ASSERT_TRUE(k.showFolders());
    QTest::keyClick(k.window, Qt::Key_1, Qt::ControlModifier);
    QQuickItem* pie = k.tabTo([](QQuickItem* item) { return item->objectName() == "pie"; });
    ASSERT_NE(pie, nullptr);
    QQuickItem* holeTitle = test::itemNamed(k.window->contentItem(), "holeTitle");
    ASSERT_NE(holeTitle, nullptr);
    EXPECT_EQ(holeTitle->property("text").toString(), "使用中");
    // Slices in turn until one stands for a category; the hole names it as hovering would.
    const QStringList labels = pie->property("partLabels").toStringList();
    ASSERT_FALSE(labels.isEmpty());
    for (int i = 0; i < labels.size(); ++i) {
        QTest::keyClick(k.window, Qt::Key_Right);
        const auto slice = pie->property("hovered");
        EXPECT_TRUE(labels[i].startsWith(holeTitle->property("text").toString() + "、")) << i;
        const int before = k.model.category();
        QTest::keyClick(k.window, Qt::Key_Return);
        const int category = slice.value<ui::SegmentValue>().category();
        EXPECT_EQ(k.model.category(), category >= 0 ? category : before) << i;
    }
}

// The Menu key and Shift+F10 on a focused row or a singled-out segment open that item's menu,
// not the window's.
TEST(Keys, TheMenuKeyOnARowOrASegmentOpensItsOwnMenu) {
    Keyed k;
    ASSERT_TRUE(k.showFolders());
    QObject* appMenu = k.window->findChild<QObject*>("appMenu");
    ASSERT_NE(appMenu, nullptr);
    auto itemMenuShown = [&] {
        for (QQuickItem* entry : test::itemsNamed(k.window->contentItem(), "menuReveal"))
            if (seen(entry)) return true;
        return false;
    };
    auto closeAll = [&] {
        QTest::keyClick(k.window, Qt::Key_Escape);
        return waitFor([&] { return !itemMenuShown() && !appMenu->property("visible").toBool(); });
    };

    for (auto [key, modifiers] :
         {std::pair{Qt::Key_Menu, Qt::NoModifier}, {Qt::Key_F10, Qt::ShiftModifier}}) {
        ASSERT_NE(k.rowOf("docs"), nullptr);
        QTest::keyClick(k.window, key, modifiers);
        EXPECT_TRUE(waitFor(itemMenuShown)) << key;
        EXPECT_FALSE(appMenu->property("visible").toBool()) << key;
        ASSERT_TRUE(closeAll());
    }

    QQuickItem* ring = k.tabTo([](QQuickItem* item) { return item->objectName() == "ring"; });
    ASSERT_NE(ring, nullptr);
    QTest::keyClick(k.window, Qt::Key_Right);
    QTest::keyClick(k.window, Qt::Key_Menu);
    EXPECT_TRUE(waitFor(itemMenuShown));
    EXPECT_FALSE(appMenu->property("visible").toBool());
    ASSERT_TRUE(closeAll());
}

// Where the keys are after a tab switch, a closed menu or a chosen entry: on a control of the
// screen shown, with its outline, never left with the window itself where the arrows do nothing
// and the next Tab starts over.
TEST(Keys, TheFocusLandsOnAVisibleControlAfterATabSwitchAMenuOrAnEntry) {
    using Step = std::function<QQuickItem*(Keyed&)>;
    auto row = [](const char* name) { return [name](Keyed& k) { return k.rowOf(name); }; };
    auto tabbed = [](const char* name) {
        return [name](Keyed& k) {
            return k.tabTo([&](QQuickItem* item) { return item->objectName() == name; });
        };
    };
    using Keys = std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>>;
    auto keys = [](Keys list) {
        return [list](Keyed& k) {
            for (auto [key, modifiers] : list) {
                QTest::keyClick(k.window, key, modifiers);
                QTest::qWait(50);
            }
        };
    };
    const auto none = Qt::NoModifier;
    struct Case {
        const char* what;
        Step before;                     // puts the keys somewhere; the item it returns has them
        std::function<void(Keyed&)> act; // the keys pressed from there
        const char* lands;               // the item that must have the keys then
        bool backToBefore;               // ... and it is the one `before` returned
    };
    const Case cases[] = {
        {"Ctrl+1 from a folder row", row("docs"), keys({{Qt::Key_1, Qt::ControlModifier}}), "nodeRow", false},
        {"Ctrl+3 from a folder row", row("docs"), keys({{Qt::Key_3, Qt::ControlModifier}}), nullptr, false},
        {"Ctrl+2 from a category row",
         [](Keyed& k) {
             QTest::keyClick(k.window, Qt::Key_1, Qt::ControlModifier);
             return k.tabTo([](QQuickItem* item) { return item->objectName() == "nodeRow"; });
         },
         keys({{Qt::Key_2, Qt::ControlModifier}}), "nodeRow", false},
        {"Escape on the records menu", tabbed("recordsButton"),
         keys({{Qt::Key_Space, none}, {Qt::Key_Escape, none}}), "recordsButton", true},
        {"Escape on the window's menu, opened on a row", row("movie.mkv"),
         keys({{Qt::Key_F10, none}, {Qt::Key_Escape, none}}), "nodeRow", true},
        {"copying a path from a row's menu", row("docs"),
         // Opened by the keys, the menu starts on its first entry: two down is the copy.
         keys({{Qt::Key_Menu, none}, {Qt::Key_Down, none}, {Qt::Key_Down, none}, {Qt::Key_Return, none}}),
         "nodeRow", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Keyed k;
        ASSERT_TRUE(k.showFolders());
        QQuickItem* before = c.before(k);
        ASSERT_NE(before, nullptr);
        QPointer<QQuickItem> was = before;
        c.act(k);
        if (!waitFor([&] {
                QQuickItem* now = k.focused();
                return now && now != k.window->contentItem() && seen(now) && ringShown(now);
            })) {
            ADD_FAILURE() << "the keys are on "
                          << (k.focused() ? k.focused()->metaObject()->className() : "nothing");
            continue;
        }
        if (c.lands) {
            EXPECT_EQ(k.focused()->objectName(), c.lands);
        }
        if (c.backToBefore) {
            EXPECT_EQ(k.focused(), was.data());
        }
        // The arrows and Tab go on from there, not from the top of the window.
        QTest::keyClick(k.window, Qt::Key_Tab);
        EXPECT_NE(k.focused(), nullptr);
        EXPECT_NE(k.focused(), k.window->contentItem());
    }
    // The copy did happen: the entry ran before the keys came back.
    Keyed k;
    ASSERT_TRUE(k.showFolders());
    ASSERT_NE(k.rowOf("docs"), nullptr);
    keys({{Qt::Key_Menu, none}, {Qt::Key_Down, none}, {Qt::Key_Down, none}, {Qt::Key_Return, none}})(k);
    EXPECT_TRUE(waitFor([&] { return k.rig.desk.copied == std::vector<std::string>{k.data + "/docs"}; }));
}

} // namespace
