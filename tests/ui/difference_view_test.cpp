/*
 * Checks the texts and values behind the view of differences between scan records, with no window:
 * which earlier records can be compared, how times, rows, columns and left-out changes are worded,
 * and which categories changed most. The functions are called directly on records built in memory
 * by `entry` and `column`, so no scan or saved file is needed. Expected texts are compared whole,
 * down to full-width spaces and the minus sign.
 */
#include "tree/paths.h"
#include "ui/difference_view.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace tokiro::test {
namespace {

// The kind and the two numbers are the same in all records, so tests tell them apart by id, time
// and path.
HistoryEntry entry(std::string id, double date, std::string path) {
    return HistoryEntry{std::move(id), date, "folder", std::move(path), 100, 40};
}

TEST(Differences, CandidatesAreEarlierRecordsOfTheSamePlaceNewestFirst) {
    const HistoryEntry current = entry("c", 500, "/p");
    // With the current record at 500, "later" (600) and "same" (500) are out because a candidate
    // must be strictly earlier. "other" has another path, and "case" differs by a capital letter,
    // which makes it another place. That leaves "n" at 450 and "o" at 100.
    const std::vector<HistoryEntry> history = {
        entry("later", 600, "/p"), current,
        entry("other", 400, "/q"), entry("n", 450, "/p"),
        entry("same", 500, "/p"),  entry("o", 100, "/p"),
        entry("case", 300, "/P"),
    };
    std::vector<std::string> ids;
    for (const auto& e : ui::Differences::candidates(history, current))
        ids.push_back(e.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"n", "o"}));
}

// The summary text itself decides: one with two times and a total means a comparison was made,
// while a message that there is no earlier record, or no text, must not claim that nothing
// changed.
TEST(Differences, EmptyTextOnlyWhenTheComparisonRan) {
    EXPECT_EQ(ui::Differences::emptyText(QStringLiteral("6/1 10:00 → 6/2 10:00　合計 +0 バイト")),
              QStringLiteral("10MB以上の変化はなかった"));
    EXPECT_EQ(ui::Differences::emptyText(QStringLiteral("比べられる前の記録がまだない。")), QString());
    EXPECT_EQ(ui::Differences::emptyText(QString()), QString());
}

TEST(Differences, TheLeftOutLineNamesTheCountAndTheSum) {
    // The sum uses decimal units, so 12,300,000 reads 12.3 MB, and a shrink carries the sign −,
    // not a hyphen. A count of 0 drops the count but keeps the sum; with both at 0 there is no
    // line.
    struct Case {
        std::int64_t count, delta;
        QString text;
    } cases[] = {
        {1, -6'000'000, QStringLiteral("一覧にない変化：1件、合わせて −6 MB")},
        {1'234, 12'300'000, QStringLiteral("一覧にない変化：1,234件、合わせて +12.3 MB")},
        // A folder's own small files changed, no item of their own.
        {0, 4'000, QStringLiteral("一覧にない変化：合わせて +4 KB")},
        {0, 0, QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::Differences::leftOutText(c.count, c.delta), c.text) << c.count;
}

TEST(Differences, RecordsOfOneMinuteAreToldApartBySeconds) {
    // Times in the current year are written without a year, so the expected texts hold whenever
    // the test runs.
    const int year = QDate::currentDate().year();
    const auto at = [&](int month, int day, int h, int m, int s) {
        return static_cast<double>(QDateTime(QDate(year, month, day), QTime(h, m, s)).toSecsSinceEpoch());
    };
    // Seconds appear on both sides when the two share a minute but differ within it. 14:27:05 and
    // 14:28:01 are under a minute apart yet read differently already. Identical times stay short,
    // as seconds would not tell them apart.
    struct Case {
        double first, second;
        QString a, b;
    } cases[] = {
        {at(6, 1, 14, 27, 5), at(6, 1, 14, 27, 48), "6/1 14:27:05", "6/1 14:27:48"},
        {at(6, 1, 14, 27, 5), at(6, 1, 14, 28, 1), "6/1 14:27", "6/1 14:28"},
        {at(6, 1, 14, 27, 5), at(6, 2, 14, 27, 5), "6/1 14:27", "6/2 14:27"},
        {at(6, 1, 14, 27, 5), at(6, 1, 14, 27, 5), "6/1 14:27", "6/1 14:27"},
    };
    for (const auto& c : cases) {
        const auto [a, b] = RecordTexts::whenApart(c.first, c.second);
        EXPECT_EQ(a, c.a);
        EXPECT_EQ(b, c.b);
    }
}

TEST(Differences, RowNamesAndTheirFolders) {
    const std::string home = Paths::homeDirectory();
    struct Case {
        std::string path;
        QString name;
        QString folder;
    };
    // Home has a name of its own and no folder, while an entry right under the root has "/" as its
    // folder. Bytes that are not UTF-8 must come out as fromUtf8 turns them, not be dropped. That
    // literal is split because "bad" consists of hex digits, which the \xfe escape would otherwise
    // swallow.
    const Case cases[] = {
        {home + "/Downloads/movie.mkv", "movie.mkv", QString::fromUtf8(Paths::display(home + "/Downloads"))},
        {home, "ホーム", ""},
        {"/srv/data", "data", "/srv"},
        {"/top", "top", "/"},
        {"/srv/\xff\xfe"
         "bad",
         QString::fromUtf8("\xff\xfe"
                           "bad"),
         "/srv"},
    };
    for (const auto& k : cases) {
        const Change change{k.path, false, 1, 2};
        EXPECT_EQ(ui::Differences::name(change), k.name) << k.path;
        EXPECT_EQ(ui::Differences::folder(change), k.folder) << k.path;
    }
}

// Builds a column whose total is the sum of the bytes given. Name a category once at most: a
// second value would replace the first in its slot but still be added to the total.
Records::TrendColumn column(double date, std::initializer_list<std::pair<Category, std::int64_t>> bytes,
                            bool read = true) {
    Records::TrendColumn c;
    c.entry = entry("r", date, "/p");
    c.read = read;
    for (auto [category, n] : bytes) {
        c.categories[static_cast<std::size_t>(id(category))] = n;
        c.total += n;
    }
    return c;
}

TEST(Differences, TheCategoriesThatChangedMostFromOneRecordToTheNext) {
    using Steps = std::vector<ui::Differences::CategoryStep>;
    // Cache is not listed here and counts as 0. In the first case videos grow by 3,100,000,000,
    // cache by 4,000,000 and music shrinks by 300; photos are unchanged, and dev's +2 does not
    // make the list of three.
    const auto before = column(0, {{Category::videos, 5'000'000'000},
                                   {Category::photos, 1'000'000},
                                   {Category::music, 300},
                                   {Category::dev, 7}});
    const struct {
        const char* label;
        Records::TrendColumn after;
        Steps steps;
    } cases[] = {
        {"largest change first, a shrink counted by its size",
         column(1, {{Category::videos, 8'100'000'000},
                    {Category::photos, 1'000'000},
                    {Category::music, 0},
                    {Category::dev, 9},
                    {Category::cache, 4'000'000}}),
         {{Category::videos, 3'100'000'000}, {Category::cache, 4'000'000}, {Category::music, -300}}},
        {"equal changes in declared order",
         column(1, {{Category::videos, 5'000'000'000},
                    {Category::photos, 1'000'010},
                    {Category::music, 310},
                    {Category::dev, 7}}),
         {{Category::photos, 10}, {Category::music, 10}}},
        {"nothing changed", before, {}},
        {"a record that could not be read", column(1, {}, false), {}},
    };
    // The unread record has no bytes at all, so without its `read` flag it would look as if each
    // category had shrunk to nothing.
    for (const auto& k : cases)
        EXPECT_EQ(ui::Differences::largestSteps(before, k.after), k.steps) << k.label;
}

TEST(Differences, AColumnIsNamedByItsDayItsTotalAndWhatChangedMost) {
    // A day of this year reads without its year.
    const int year = QDate::currentDate().year();
    const double date = static_cast<double>(QDateTime(QDate(year, 12, 14), QTime(9, 30)).toSecsSinceEpoch());
    // One day earlier, 86,400 seconds, with 409.2 GB of videos against 412.3 GB after: the +3.1 GB
    // expected below.
    const auto before = column(date - 86'400, {{Category::videos, 409'200'000'000}});
    const auto after = column(date, {{Category::videos, 412'300'000'000}});
    EXPECT_EQ(ui::Differences::columnLabel(after, &before), QStringLiteral("12/14 412.3 GB、動画 +3.1 GB"));
    EXPECT_EQ(ui::Differences::columnTip(after, &before),
              QStringLiteral("12/14 09:30　412.3 GB\n動画 +3.1 GB"));
    // With no record before it, a column has nothing to compare with and shows its day and total
    // alone.
    EXPECT_EQ(ui::Differences::columnLabel(before, nullptr), QStringLiteral("12/13 409.2 GB"));
    // An unread record says so in place of a total and a change, even though a readable one
    // precedes it.
    const auto unread = column(date, {}, false);
    EXPECT_EQ(ui::Differences::columnLabel(unread, &before), QStringLiteral("12/14 読めなかった記録"));
    // One of another year says which.
    const double lastYear =
        static_cast<double>(QDateTime(QDate(year - 1, 12, 31), QTime(23, 0)).toSecsSinceEpoch());
    EXPECT_EQ(ui::Differences::columnLabel(column(lastYear, {{Category::videos, 409'200'000'000}}), nullptr),
              QString::number(year - 1) + QStringLiteral("/12/31 409.2 GB"));
}

TEST(Differences, AnItemsSeriesHasAGapWhereItWasAbsent) {
    Records::Trend trend;
    trend.paths = {"/p/a"};
    // A missing size becomes −1 so that it stays distinct from a real size of 0. Index 1 lies past
    // the single item and gives an empty series.
    trend.sizes = {{std::nullopt, 10, 0, std::nullopt}};
    EXPECT_EQ(ui::Differences::series(trend, 0), (QList<qreal>{-1, 10, 0, -1}));
    EXPECT_TRUE(ui::Differences::series(trend, 1).isEmpty());
}

} // namespace
} // namespace tokiro::test
