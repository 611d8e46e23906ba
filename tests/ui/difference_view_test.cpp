#include "scan/paths.h"
#include "ui/difference_view.h"

#include <gtest/gtest.h>

namespace tokiro::test {
namespace {

HistoryEntry entry(std::string id, double date, std::string path) {
    return HistoryEntry{std::move(id), date, "folder", std::move(path), 100, 40};
}

TEST(Differences, CandidatesAreEarlierRecordsOfTheSamePlaceNewestFirst) {
    const HistoryEntry current = entry("c", 500, "/p");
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

TEST(Differences, EmptyTextOnlyWhenTheComparisonRan) {
    EXPECT_EQ(ui::Differences::emptyText(QStringLiteral("6/1 10:00 → 6/2 10:00　合計 +0 バイト")),
              QStringLiteral("10MB以上の変化はなかった"));
    EXPECT_EQ(ui::Differences::emptyText(QStringLiteral("比べられる前の記録がまだない。")), QString());
    EXPECT_EQ(ui::Differences::emptyText(QString()), QString());
}

TEST(Differences, RowNamesAndTheirFolders) {
    const std::string home = Paths::homeDirectory();
    struct Case {
        std::string path;
        QString name;
        QString folder;
    };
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

} // namespace
} // namespace tokiro::test
