/*
 * Checks how a folder's children become the list shown on screen: which rows appear and in what
 * order, how much is left over, how long the bars scale, how rows are coloured, and whether a
 * chosen order survives a restart. Most tests build a small tree by hand, pass it to `listed`, and
 * feed the resulting rows to `rest` and `largest`, so those two are checked against real output.
 * The trees set `root.size` themselves where totals matter. The last test shares state through the
 * settings file, and its steps depend on one another.
 */
#include "chart/example_tree.h"
#include "ui/folder_view.h"
#include "ui/settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tokiro::test {
namespace {

using ui::FolderList::crumbs;
using ui::FolderList::largest;
using ui::FolderList::listed;
using ui::FolderList::rest;

// Turns rows into names so that a failed comparison prints something readable. Each pointer is
// dereferenced unchecked, so the nodes must be non-null and their tree must still be alive.
std::vector<std::string> names(const std::vector<const Node*>& nodes) {
    std::vector<std::string> out;
    for (const Node* n : nodes)
        out.push_back(n->name);
    return out;
}

TEST(FolderList, RowsAreLargestFirstAndStable) {
    Node root("/r", true, Category::other, nullptr);
    addFile(root, "p", 10);
    addFile(root, "q", 30);
    addFile(root, "s", 10);
    addFolder(root, "t", 30);
    root.size = 90;
    // The parentheses around the expected vector are needed: the preprocessor does not treat
    // braces as grouping, so the commas between the names would split the macro's arguments.
    EXPECT_EQ(names(listed(root)), (std::vector<std::string>{"q", "t", "p", "s"}));
}

TEST(FolderList, CutAtTwoHundredWithTheRestInTheSmallFilesRow) {
    struct Case {
        const char* what;
        int children;
        std::int64_t loose;
        std::size_t rows;
        std::int64_t rest;
        std::int64_t largest;
    };
    // Child i has 1000 + i bytes: the largest are the last ones added.
    const auto sum = [](int from, int to) {
        // Covers the half-open range from `from` up to but not including `to`: sum(0, 50) is 50 *
        // 1000 + 1225 = 51,225, so the first case expects a rest of 51,925 once its 700 loose
        // bytes are added.
        std::int64_t s = 0;
        for (int i = from; i < to; ++i)
            s += 1000 + i;
        return s;
    };
    const Case cases[] = {
        {"250 children: 50 smallest go to the rest", 250, 700, 200, sum(0, 50) + 700, 1249},
        {"exactly 200 children", 200, 0, 200, 0, 1199},
        {"no children: the whole folder is the rest", 0, 4096, 0, 4096, 1},
    };
    for (const auto& k : cases) {
        Node root("/r", true, Category::other, nullptr);
        for (int i = 0; i < k.children; ++i)
            addFile(root, "c" + std::to_string(i), 1000 + i);
        // Loose bytes belong to no child, so they must be counted in `root.size` as well for the
        // expected rest to hold: folder size minus the listed rows.
        root.loose.add(Category::documents, k.loose);
        root.size = sum(0, k.children) + k.loose;
        const auto rows = listed(root);
        EXPECT_EQ(rows.size(), k.rows) << k.what;
        EXPECT_EQ(rest(root, rows), k.rest) << k.what;
        // With no rows the expected largest is 1, not 0.
        EXPECT_EQ(largest(rows), k.largest) << k.what;
    }
}

TEST(FolderList, AHundredThousandChildrenListTheLargestTwoHundred) {
    // Sizes repeat every 1,000 children, so each size is held by 100 children: the rows are
    // those of the largest size, then those of the next, each in their order.
    Node root("/r", true, Category::other, nullptr);
    std::int64_t total = 0;
    for (int i = 0; i < 100'000; ++i) {
        const std::int64_t size = 1'000 + (i % 1'000);
        addFile(root, "c" + std::to_string(i), size);
        total += size;
    }
    root.size = total;
    const auto rows = listed(root);
    ASSERT_EQ(rows.size(), ui::FolderList::rowLimit);
    // Rows 0 to 99 run c999, c1999 up to c99999, all of 1,999 bytes; rows 100 to 199 run c998 up
    // to c99998, all of 1,998. A selection that lost the insertion order among equal sizes would
    // fail here even with the right sizes.
    for (std::size_t r = 0; r < rows.size(); ++r)
        EXPECT_EQ(rows[r]->name, "c" + std::to_string(r < 100 ? 999 + 1'000 * r : 998 + 1'000 * (r - 100)))
            << r;
    EXPECT_EQ(rest(root, rows), total - 100 * 1'999 - 100 * 1'998);
    EXPECT_EQ(largest(rows), 1'999);
}

TEST(FolderList, CrumbsRunFromTheRootToTheCurrentFolder) {
    auto root = exampleTree();
    Node* a = root->children[0];
    // Hung two levels below the root, so the path has to be followed upwards and then given root
    // first. The folder itself is the last crumb, which is why the root alone yields one.
    Node* deep = addFolder(*a, "deep", 1);
    EXPECT_EQ(names(crumbs(*deep)), (std::vector<std::string>{"/t", "a", "deep"}));
    EXPECT_EQ(names(crumbs(*root)), (std::vector<std::string>{"/t"}));
}

TEST(FolderList, RowColoursTakeRingOneSegmentsWithANode) {
    Node x("x", false, Category::other, nullptr);
    Node y("y", false, Category::other, nullptr);
    const Sunburst::Rgb red{1, 0, 0}, green{0, 1, 0}, blue{0, 0, 1};
    const auto arc = [](const Node* node, int level, Sunburst::Rgb color) {
        Sunburst::Arc a;
        a.node = node;
        a.level = level;
        a.color = color;
        return a;
    };
    // One arc for each rule: y is dropped for being on ring two, the third for having no node, and
    // the two for x share one key, leaving a single entry.
    const std::vector<Sunburst::Arc> arcs = {arc(&x, 1, red), arc(&y, 2, blue), arc(nullptr, 1, blue),
                                             arc(&x, 1, green)};
    const auto colors = ui::FolderList::rowColors(arcs);
    ASSERT_EQ(colors.size(), 1u);
    EXPECT_EQ(colors.at(&x), green); // the later segment wins
}

} // namespace
} // namespace tokiro::test

namespace tokiro::test {
namespace {

using ui::ListOrder::Order;

TEST(FolderList, SortsByAnyColumnEitherWayKeepingTiesInTheTreesOrder) {
    Node root("/r", true, Category::other, nullptr);
    struct Child {
        const char* name;
        bool folder;
        std::int64_t size;
        std::uint32_t files;
        Stamp changed;
    };
    // Insertion order matters, as it settles ties: b10 and 日記 share a size, b10 and B2 a file
    // count, B2 and 日記 a change time.
    const Child kids[] = {
        {"b10", true, 30, 5, 300},         {"B2", true, 20, 5, 100},   {"a.bin", false, 40, 0, 200},
        {"c", true, 10, noCount, noStamp}, {"日記", true, 30, 9, 100},
    };
    for (const Child& k : kids) {
        // The count and time are set after the node is added, so they replace whatever the helper
        // put there.
        Node* n = k.folder ? addFolder(root, k.name, k.size) : addFile(root, k.name, k.size);
        n->files = k.files;
        n->mtime = k.changed;
    }
    struct Case {
        Order order;
        std::vector<std::string> rows;
    };
    // Ascending is not the descending list reversed: by size, b10 stays ahead of 日記 both ways,
    // because only the comparison turns round and not the ties. An unknown time ranks below every
    // known one, so c is last descending and first ascending.
    const Case cases[] = {
        // Case aside and numbers by value: B2 before b10.
        {{ui::ListOrder::byName, false}, {"a.bin", "B2", "b10", "c", "日記"}},
        {{ui::ListOrder::byName, true}, {"日記", "c", "b10", "B2", "a.bin"}},
        {{ui::ListOrder::bySize, true}, {"a.bin", "b10", "日記", "B2", "c"}},
        {{ui::ListOrder::bySize, false}, {"c", "B2", "b10", "日記", "a.bin"}},
        // A file and a folder nobody counted come after every counted folder; ties keep order.
        {{ui::ListOrder::byFiles, true}, {"日記", "b10", "B2", "a.bin", "c"}},
        {{ui::ListOrder::byFiles, false}, {"a.bin", "c", "b10", "B2", "日記"}},
        {{ui::ListOrder::byChanged, true}, {"b10", "a.bin", "B2", "日記", "c"}},
        {{ui::ListOrder::byChanged, false}, {"c", "B2", "日記", "a.bin", "b10"}},
    };
    for (const Case& c : cases) {
        // The same order is then asked for with a limit of 2, which must give the first two rows
        // of the full list. Cutting by size before sorting by the column would fail this.
        EXPECT_EQ(names(listed(root, c.order)), c.rows) << c.order.column << " " << c.order.descending;
        EXPECT_EQ(names(listed(root, c.order, 2)),
                  std::vector<std::string>(c.rows.begin(), c.rows.begin() + 2));
    }
    // The bars stand for the largest row whatever the order.
    EXPECT_EQ(largest(listed(root, {ui::ListOrder::byName, false})), 40);
}

} // namespace
} // namespace tokiro::test

namespace tokiro::test {
namespace {

// The order a list was left in is the next start's, through the settings' file; what the file
// holds that is no order leaves the list largest first.
TEST(FolderViewOrder, AClickedOrderIsTheNextStartsAndDamageGivesTheLargestFirst) {
    // A temporary directory keeps the test away from the real settings and is deleted when the
    // test ends.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    ui::Settings::useFile(path);
    using ui::ListOrder::Order;
    struct Step {
        int column;
        Order after;
    };
    // Each step starts from the order the previous one saved. A newly chosen column takes its own
    // direction, ascending for names and descending for changes, and choosing it again flips it.
    const Step steps[] = {
        {ui::ListOrder::byName, {ui::ListOrder::byName, false}},
        {ui::ListOrder::byName, {ui::ListOrder::byName, true}},
        {ui::ListOrder::byChanged, {ui::ListOrder::byChanged, true}},
        {ui::ListOrder::byChanged, {ui::ListOrder::byChanged, false}},
        {7, {ui::ListOrder::byChanged, false}}, // no such column: nothing changes
    };
    for (const Step& step : steps) {
        // This view is still alive when `next` is built, so the order has to be stored without
        // waiting for the view's destructor.
        ui::FolderView view;
        view.sortBy(step.column);
        ui::Settings::useFile(path); // as the next start reads it
        ui::FolderView next;
        EXPECT_EQ((Order{next.sortColumn(), next.sortDescending()}), step.after) << step.column;
    }
    // Three kinds of damage: JSON cut short, a column name that is not known, and values of the
    // wrong type. Each must fall back to the default order.
    for (const char* text :
         {"{", R"({"folderSort":"colour"})", R"({"folderSort":3,"folderSortDescending":1})"}) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(text);
        // Closing flushes the buffered text to disk; without it the settings could read an empty
        // or partial file.
        out.close();
        ui::Settings::useFile(path);
        ui::FolderView view;
        EXPECT_EQ((Order{view.sortColumn(), view.sortDescending()}), Order{}) << text;
    }
    // A name the file does hold with a direction it does not takes the column's own way.
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The direction is a string where a boolean belongs, so only the column is kept.
    out.write(R"({"folderSort":"name","folderSortDescending":"yes"})");
    out.close();
    ui::Settings::useFile(path);
    ui::FolderView named;
    EXPECT_EQ((Order{named.sortColumn(), named.sortDescending()}),
              ui::ListOrder::natural(ui::ListOrder::byName));
    // The path was set through a static call and would outlast this test, so it is replaced before
    // `dir` removes the file it names.
    ui::Settings::useFile({});
}

} // namespace
} // namespace tokiro::test
