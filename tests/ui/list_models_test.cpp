// The list models the QML reads: each row's roles and what a change of rows tells the views.
#include "tree/node.h"
#include "ui/list_models.h"

#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace tokiro;
using namespace tokiro::ui;

namespace {

// What one change of a model told its views.
struct Told {
    int resets = 0;
    int counts = 0;
    int data = 0;
    int inserted = 0;
    int removed = 0;
    // Compares all five counts, so an expectation that names just some of them also demands zero
    // for the rest: {.data = 1} fails if the model was reset as well.
    friend bool operator==(const Told&, const Told&) = default;
};

// GoogleTest prints a failed comparison through this operator, so a mismatch shows the counts by
// name.
std::ostream& operator<<(std::ostream& os, const Told& t) {
    return os << "{resets " << t.resets << ", counts " << t.counts << ", data " << t.data << ", inserted "
              << t.inserted << ", removed " << t.removed << "}";
}

// Runs the change with spies already connected and returns how often each signal fired. Signals
// sent after `change` returns are not counted. M must be an item model that also has a
// `countChanged` signal.
template <class M> Told told(M& model, const std::function<void()>& change) {
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy counts(&model, &M::countChanged);
    QSignalSpy data(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    change();
    return {static_cast<int>(resets.count()), static_cast<int>(counts.count()),
            static_cast<int>(data.count()), static_cast<int>(inserted.count()),
            static_cast<int>(removed.count())};
}

// The roles a model names for QML, by name.
QVariant role(const QAbstractListModel& model, int row, const QByteArray& name) {
    // Looks the role number up backwards, from its name. An unknown name gives -1 and fails the
    // expectation, but the test goes on and still asks the model for role -1.
    const int r = model.roleNames().key(name, -1);
    EXPECT_NE(r, -1) << name.toStdString();
    return model.data(model.index(row), r);
}

// The title follows from the id ("photos" gives "photos title"), while colour and alpha are fixed,
// so two segments made here differ just by what the caller passes.
SegmentValue segment(const char* id, std::int64_t bytes, std::optional<Category> category) {
    Charts::Segment s;
    s.id = id;
    s.title = std::string(id) + " title";
    s.bytes = bytes;
    s.color = {10, 20, 30};
    s.category = category;
    s.alpha = 0.5;
    return SegmentValue(s);
}

ChangeValue change(const char* path, std::int64_t before, std::int64_t after) {
    return ChangeValue(Change{path, false, before, after});
}

// Label and tip come from the id; the time, path, sizes, day and pieces are the same for any
// column. Two columns made with one id therefore differ at most in their three marks, which the
// in-place cases below depend on.
TrendRow column(const char* id, bool current, bool base, bool choosable) {
    TrendRow row;
    row.entry = EntryRef(HistoryEntry{id, 1'700'000'000, "folder", "/srv", 100, 40});
    row.day = QStringLiteral("11/14");
    row.label = QString::fromUtf8(id) + QStringLiteral(" label");
    row.tip = QString::fromUtf8(id) + QStringLiteral(" tip");
    row.pieces = {QVariantList{1, QColor(Qt::red), 0.25}};
    row.current = current;
    row.base = base;
    row.choosable = choosable;
    return row;
}

// A small tree whose nodes the node list shows.
struct Tree {
    // Must stay the first member: a, b and c are initialised in order of declaration and call
    // `addChild` on it. The tree owns its nodes, and the three pointers only borrow them.
    std::unique_ptr<Node> root = std::make_unique<Node>("/srv", true, std::nullopt, nullptr);
    // The token handed to a NodeRef beside its node pointer. It owns an int and not the nodes, so
    // holding it does not keep the tree alive: the Tree must outlive the use of its refs.
    std::shared_ptr<const void> life = std::make_shared<int>(0);
    Node* a = root->addChild("a", true, std::nullopt);
    Node* b = root->addChild("b.mov", false, Category::videos);
    Node* c = root->addChild("c.zip", false, Category::archives);
    NodeRef ref(Node* n) const { return NodeRef(n, life); }
};

} // namespace

TEST(ListModels, RowsGiveEachRoleItsValue) {
    SegmentList segments;
    const auto photos = segment("photos", 300, Category::photos);
    const auto tiny = SegmentValue::tinyEntry(7);
    segments.set({photos, tiny});
    ASSERT_EQ(segments.rowCount(), 2);
    EXPECT_EQ(role(segments, 0, "segment").value<SegmentValue>(), photos);
    EXPECT_EQ(role(segments, 1, "segment").value<SegmentValue>(), tiny);
    EXPECT_TRUE(segments.at(1).tiny());
    // Asking for a row past the end or before the start gives back an invalid value, so a caller
    // can test `valid()` without checking the range first.
    EXPECT_FALSE(segments.at(2).valid());
    EXPECT_FALSE(segments.at(-1).valid());

    Tree tree;
    NodeList nodes;
    // The second colour is invalid and the third row has none: both are uncoloured.
    nodes.set({tree.ref(tree.a), tree.ref(tree.b), tree.ref(tree.c)}, {QColor(Qt::blue), QColor()});
    ASSERT_EQ(nodes.rowCount(), 3);
    struct NodeCase {
        int row;
        Node* node;
        QColor color;
    } nodeCases[] = {{0, tree.a, QColor(Qt::blue)}, {1, tree.b, QColor()}, {2, tree.c, QColor()}};
    for (const auto& c : nodeCases) {
        EXPECT_EQ(role(nodes, c.row, "node").value<NodeRef>().node(), c.node) << c.row;
        EXPECT_EQ(role(nodes, c.row, "rowColor").value<QColor>(), c.color) << c.row;
        EXPECT_EQ(role(nodes, c.row, "colored").toBool(), c.color.isValid()) << c.row;
        EXPECT_EQ(nodes.at(c.row).node(), c.node) << c.row;
    }
    EXPECT_FALSE(nodes.at(3).valid());

    ChangeList changes;
    changes.set({change("/srv/data/grown.bin", 10, 30), change("/top.bin", 5, 0)});
    // One trend for two changes: the second row has none and must answer its role with an empty
    // list.
    changes.setTrends({{10, 20, 30}});
    ASSERT_EQ(changes.rowCount(), 2);
    // The path is split at its last slash. An item directly under the root keeps "/" as its
    // folder, not an empty string: "/top.bin" gives "top.bin" and "/".
    struct ChangeCase {
        int row;
        QString name, folder;
        QList<qreal> trend;
    } changeCases[] = {{0, "grown.bin", "/srv/data", {10, 20, 30}}, {1, "top.bin", "/", {}}};
    for (const auto& c : changeCases) {
        EXPECT_EQ(role(changes, c.row, "change").value<ChangeValue>(), changes.at(c.row)) << c.row;
        EXPECT_EQ(role(changes, c.row, "name").toString(), c.name) << c.row;
        EXPECT_EQ(role(changes, c.row, "folder").toString(), c.folder) << c.row;
        EXPECT_EQ(role(changes, c.row, "trend").value<QList<qreal>>(), c.trend) << c.row;
    }
    // The delta is the size after less the size before, so it keeps its sign: 30 - 10 is 20, and 0
    // - 5 is -5.
    EXPECT_EQ(changes.at(0).delta(), 20);
    EXPECT_EQ(changes.at(1).delta(), -5);

    TrendColumnList columns;
    const auto older = column("older", false, true, true);
    const auto newer = column("newer", true, false, false);
    columns.set({older, newer});
    ASSERT_EQ(columns.rowCount(), 2);
    // Checks the row put in against both ways of reading it: the roles that QML binds to and the
    // model's own accessors.
    for (const auto& [row, want] : {std::pair{0, &older}, std::pair{1, &newer}}) {
        EXPECT_EQ(role(columns, row, "entry").value<EntryRef>(), want->entry) << row;
        EXPECT_EQ(role(columns, row, "day").toString(), want->day) << row;
        EXPECT_EQ(role(columns, row, "label").toString(), want->label) << row;
        EXPECT_EQ(role(columns, row, "tip").toString(), want->tip) << row;
        EXPECT_EQ(role(columns, row, "pieces").toList(), want->pieces) << row;
        EXPECT_EQ(role(columns, row, "current").toBool(), want->current) << row;
        EXPECT_EQ(role(columns, row, "base").toBool(), want->base) << row;
        EXPECT_EQ(role(columns, row, "choosable").toBool(), want->choosable) << row;
        EXPECT_EQ(columns.entryAt(row), want->entry) << row;
        EXPECT_EQ(columns.choosableAt(row), want->choosable) << row;
        EXPECT_EQ(columns.tipAt(row), want->tip) << row;
    }
    // Out of range, the accessors fall back to an invalid entry, false and an empty text.
    EXPECT_FALSE(columns.entryAt(2).valid());
    EXPECT_FALSE(columns.choosableAt(-1));
    EXPECT_TRUE(columns.tipAt(2).isEmpty());
}

TEST(ListModels, RowsOutsideTheListAndUnknownRolesGiveNothing) {
    Tree tree;
    SegmentList segments;
    segments.set({segment("photos", 1, Category::photos)});
    NodeList nodes;
    nodes.set({tree.ref(tree.a)});
    ChangeList changes;
    changes.set({change("/srv/a", 1, 2)});
    TrendColumnList columns;
    columns.set({column("one", true, false, false)});
    // Goes through the base class so that one set of checks holds for the four models. Each has
    // exactly one row, which makes row 1 the first one past the end.
    const QAbstractListModel* models[] = {&segments, &nodes, &changes, &columns};
    for (const QAbstractListModel* m : models) {
        const char* name = m->metaObject()->className();
        ASSERT_EQ(m->rowCount(), 1) << name;
        // A list has no children: a valid parent has no rows.
        EXPECT_EQ(m->rowCount(m->index(0)), 0) << name;
        // Takes the roles from the model itself, so a role added to `roleNames` is checked without
        // a change here. The existing row must answer even where nothing was given for it: nodes
        // has no colours and changes no trends, yet those roles still return a valid value.
        for (const int r : m->roleNames().keys()) {
            EXPECT_TRUE(m->data(m->index(0), r).isValid()) << name << " role " << r;
            // For a row outside the list `index` returns an invalid index, so this is what `data`
            // has to turn away.
            EXPECT_FALSE(m->data(m->index(1), r).isValid()) << name << " role " << r;
            EXPECT_FALSE(m->data(m->index(-1), r).isValid()) << name << " role " << r;
        }
        // None of the models names the display role, and a role without a name must give nothing
        // even on an existing row.
        EXPECT_FALSE(m->data(m->index(0), Qt::DisplayRole).isValid()) << name;
    }
}

TEST(ListModels, NewRowsResetTheViewAndTellTheCountOnlyWhenItChanged) {
    Tree tree;
    SegmentList segments;
    NodeList nodes;
    ChangeList changes;
    TrendColumnList columns;
    const auto a = tree.ref(tree.a);
    const auto b = tree.ref(tree.b);
    // The cases share the four models and run from top to bottom, each starting from the rows the
    // one before left. "two other rows" expects no count signal because two rows were there
    // already, and "none recoloured" expects silence because the list was just emptied. Moving or
    // removing a case changes what later ones should expect.
    struct Case {
        const char* label;
        std::function<Told()> change;
        Told want;
    } cases[] = {
        {"segments: two rows",
         [&] { return told(segments, [&] {
                   segments.set({segment("a", 1, {}), segment("b", 2, {})});
               }); },
         {.resets = 1, .counts = 1}},
        {"segments: two other rows",
         [&] { return told(segments, [&] {
                   segments.set({segment("c", 3, {}), segment("d", 4, {})});
               }); },
         {.resets = 1}},
        {"segments: none",
         [&] { return told(segments, [&] { segments.set({}); }); },
         {.resets = 1, .counts = 1}},
        {"nodes: two rows",
         [&] { return told(nodes, [&] {
                   nodes.set({a, b});
               }); },
         {.resets = 1, .counts = 1}},
        {"nodes: the same count", [&] { return told(nodes, [&] {
                                            nodes.set({b, a});
                                        }); }, {.resets = 1}},
        // New colours for the same rows redraw them in place.
        {"nodes: recoloured",
         [&] { return told(nodes, [&] { nodes.recolor({QColor(Qt::red)}); }); },
         {.data = 1}},
        {"nodes: none", [&] { return told(nodes, [&] { nodes.set({}); }); }, {.resets = 1, .counts = 1}},
        {"nodes: none recoloured",
         [&] { return told(nodes, [&] { nodes.recolor({QColor(Qt::red)}); }); },
         {}},
        {"changes: one row",
         [&] { return told(changes, [&] { changes.set({change("/srv/a", 1, 2)}); }); },
         {.resets = 1, .counts = 1}},
        {"changes: trends", [&] { return told(changes, [&] {
                                      changes.setTrends({{1, 2}});
                                  }); }, {.data = 1}},
        {"changes: the same trends", [&] { return told(changes, [&] {
                                               // Equal trends must be recognised by value and tell
                                               // the views nothing, since this is a new list with
                                               // the same numbers.
                                               changes.setTrends({{1, 2}});
                                           }); }, {}},
        {"changes: another row",
         [&] { return told(changes, [&] { changes.set({change("/srv/b", 1, 2)}); }); },
         {.resets = 1}},
        {"columns: two",
         [&] {
             return told(columns, [&] {
                 // Fills an empty list, so this is a reset; it also leaves the x and y that the
                 // next case marks anew.
                 columns.set({column("x", false, true, true), column("y", true, false, false)});
             });
         },
         {.resets = 1, .counts = 1}},
        // The same columns with new marks keep the strip's keyboard position: no reset.
        {"columns: new marks",
         [&] {
             return told(columns, [&] {
                 columns.set({column("x", false, false, true), column("y", true, true, false)});
             });
         },
         {.data = 1}},
        {"columns: one",
         [&] { return told(columns, [&] { columns.set({column("y", true, false, false)}); }); },
         {.resets = 1, .counts = 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.change(), c.want) << c.label;

    // What the in-place changes left in the rows.
    EXPECT_EQ(nodes.rowCount(), 0);
    EXPECT_EQ(columns.rowCount(), 1);
    EXPECT_EQ(columns.entryAt(0).id(), QStringLiteral("y"));
}

TEST(ListModels, InPlaceChangesCoverEveryRowWithTheirRoles) {
    Tree tree;
    NodeList nodes;
    nodes.set({tree.ref(tree.a), tree.ref(tree.b), tree.ref(tree.c)});
    QSignalSpy recolored(&nodes, &QAbstractItemModel::dataChanged);
    nodes.recolor({QColor(Qt::red), QColor(Qt::green)});
    ASSERT_EQ(recolored.count(), 1);
    // The arguments of `dataChanged` are, in order, the first index, the last index and the
    // changed roles. The range must reach row 2 although just two colours were given, as the rows
    // beyond them are recoloured too, to none.
    EXPECT_EQ(recolored[0][0].toModelIndex().row(), 0);
    EXPECT_EQ(recolored[0][1].toModelIndex().row(), 2);
    // Both roles must be named: a new colour can also change whether the row counts as coloured,
    // and a view rereads just the roles it is told of.
    EXPECT_EQ(recolored[0][2].value<QList<int>>(),
              (QList<int>{NodeList::rowColorRole, NodeList::coloredRole}));
    // The row past the new colours loses its old one.
    EXPECT_EQ(role(nodes, 1, "rowColor").value<QColor>(), QColor(Qt::green));
    EXPECT_FALSE(role(nodes, 2, "colored").toBool());

    ChangeList changes;
    changes.set({change("/srv/a", 1, 2), change("/srv/b", 3, 4)});
    QSignalSpy trended(&changes, &QAbstractItemModel::dataChanged);
    changes.setTrends({{1}, {2, 3}});
    ASSERT_EQ(trended.count(), 1);
    EXPECT_EQ(trended[0][0].toModelIndex().row(), 0);
    EXPECT_EQ(trended[0][1].toModelIndex().row(), 1);
    // Just the trend is named, so views need not reread the name, folder or change.
    EXPECT_EQ(trended[0][2].value<QList<int>>(), QList<int>{ChangeList::trendRole});
    EXPECT_EQ(role(changes, 1, "trend").value<QList<qreal>>(), (QList<qreal>{2, 3}));

    TrendColumnList columns;
    columns.set({column("x", false, true, true), column("y", true, false, false)});
    QSignalSpy marked(&columns, &QAbstractItemModel::dataChanged);
    // The ids stay x and y in the same order, so the rows are updated in place. The base mark
    // moves from x to y and x stops being choosable, yet one signal over rows 0 to 1 tells it all.
    columns.set({column("x", false, false, false), column("y", true, true, false)});
    ASSERT_EQ(marked.count(), 1);
    EXPECT_EQ(marked[0][0].toModelIndex().row(), 0);
    EXPECT_EQ(marked[0][1].toModelIndex().row(), 1);
    EXPECT_FALSE(role(columns, 0, "base").toBool());
    EXPECT_TRUE(role(columns, 1, "base").toBool());
}
