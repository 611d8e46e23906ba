#include "rig.h"

#include <QSemaphore>
#include <cmath>
#include <fstream>

namespace fs = std::filesystem;
using namespace tokiro;
using namespace tokiro::test;

namespace {

// Records of one place, each scan after the first adding a file of 12 MB; the last on screen.
struct Saved {
    // `elsewhere`: first a record of another place, so the index holds more than one place.
    explicit Saved(int count = 2, bool elsewhere = false) {
        // Scanned first, so the other place's record is older than those in `entries`.
        if (elsewhere) {
            scanAndSave(rig.m(), makePlace("elsewhere"));
            other = *rig.m().current();
        }
        // With a count of 3, entries[0] holds neither grown file, entries[1] holds grown1.bin and
        // entries[2] holds grown1.bin and grown2.bin. Tests tell from the grown files listed which
        // base was used.
        for (int i = 0; i < count; ++i) {
            if (i > 0) writeFile(place + "/grown" + std::to_string(i) + ".bin", 12'000'000);
            scanAndSave(rig.m(), place);
            // Copied out, since the next scan makes another record current.
            entries.push_back(*rig.m().current());
        }
    }
    // The path is put together from the id without a look at the disk, so it also serves for ids
    // that no record has.
    std::string snapshot(const HistoryEntry& e) { return rig.m().store().directory() + "/" + e.id; }
    // Reads the snapshot from disk and uses the result unchecked: call it only while the record's
    // file is there and whole.
    std::int64_t rootSize(const HistoryEntry& e) { return rig.m().store().load(e)->root->size; }

    // Members are built in this order and destroyed in reverse, so the rig is there before the
    // place is made and outlives the entries.
    Rig rig;
    std::string place = makePlace("records");
    std::vector<HistoryEntry> entries; // oldest first
    HistoryEntry other;
};

// Takes its own copy, so the caller's record keeps its id and the two differ in nothing else.
HistoryEntry with(HistoryEntry e, std::string id) {
    e.id = std::move(id);
    return e;
}

// Matches the whole path: a change listed for the folder around a file does not count.
bool hasPath(const std::vector<Change>& changes, const std::string& path) {
    return std::any_of(changes.begin(), changes.end(), [&](const Change& c) { return c.path == path; });
}

} // namespace

TEST(ModelRecords, ASecondScanIsComparedWithTheRecordBefore) {
    Saved t;
    auto& m = t.rig.m();
    const auto& [older, newer] = std::pair(t.entries[0], t.entries[1]);
    ASSERT_EQ(m.historyEntries(), (std::vector<HistoryEntry>{newer, older}));
    ASSERT_TRUE(m.changeList());
    EXPECT_TRUE(hasPath(*m.changeList(), t.place + "/grown1.bin"));
    // Records of one minute are told apart by their seconds.
    const auto [from, to] = RecordTexts::whenApart(older.date, newer.date);
    EXPECT_EQ(m.diffNote(),
              from + " → " + to + "　合計 " + Model::signedFormat(t.rootSize(newer) - t.rootSize(older)));
}

TEST(ModelRecords, AMissingBaseSnapshotIsNotedAndGivesNoChanges) {
    Saved t;
    auto& m = t.rig.m();
    // The index still names this record, so it is chosen as the base and the failure comes when
    // its file is read.
    fs::remove(t.snapshot(t.entries[0]));
    m.loadDiff();
    EXPECT_FALSE(m.hasChanges()); // computing
    ASSERT_TRUE(waitFor([&] { return m.hasChanges(); }));
    // A failed comparison ends in an empty list, not in no list; the note alone tells it from two
    // equal records.
    EXPECT_TRUE(m.changeList()->empty());
    EXPECT_EQ(m.diffNote(), QStringLiteral("前の記録を開けなかった"));
}

TEST(ModelRecords, AStaleCompareBaseFallsBackToTheRecordBefore) {
    Saved t(3, true);
    auto& m = t.rig.m();
    // The note for entries[1] against entries[2], which each stale base below must lead back to.
    const QString automatic = m.diffNote();
    const auto current = t.entries[2];
    // Each base breaks one condition: being in the index, being of the same place, being older
    // than the record on screen.
    const std::vector<std::pair<const char*, HistoryEntry>> stale = {
        {"not in the index", with(t.entries[0], "gone")},
        {"another place", t.other},
        {"newer than the current", current},
    };
    for (const auto& [label, base] : stale) {
        m.compare(base);
        // Checked before any wait: the choice is held as it was given, even though the comparison
        // then uses another base.
        EXPECT_TRUE(m.compareBaseEntry()) << label;
        ASSERT_TRUE(waitFor([&] { return m.hasChanges(); })) << label;
        EXPECT_EQ(m.diffNote(), automatic) << label;
        // grown1.bin is in both entries[1] and entries[2], so it would be listed only if
        // entries[0] had been the base.
        EXPECT_FALSE(hasPath(*m.changeList(), t.place + "/grown1.bin")) << label;
    }
    // A valid choice is honoured: the oldest record shows both grown files.
    m.compare(t.entries[0]);
    ASSERT_TRUE(waitFor([&] { return m.hasChanges(); }));
    EXPECT_TRUE(hasPath(*m.changeList(), t.place + "/grown1.bin"));
    EXPECT_TRUE(m.diffNote().startsWith(Model::when(t.entries[0].date)));
}

TEST(ModelRecords, OnlyTheLatestOfTwoComparisonsIsApplied) {
    Saved t(3);
    auto& m = t.rig.m();
    for (int round = 0; round < 5; ++round) {
        m.compare(t.entries[0]); // would list grown1 too
        m.compare(std::nullopt);
        ASSERT_TRUE(waitFor([&] { return m.hasChanges(); }));
        settle(m);
        EXPECT_FALSE(hasPath(*m.changeList(), t.place + "/grown1.bin")) << round;
        EXPECT_TRUE(hasPath(*m.changeList(), t.place + "/grown2.bin")) << round;
    }
}

TEST(ModelRecords, OpeningShowsTheRecordAndOfTwoQuickOpensOnlyTheSecond) {
    Saved t;
    auto& m = t.rig.m();
    const auto older = t.entries[0];
    const auto newer = t.entries[1];
    std::vector<std::string> shown;
    QObject::connect(&m, &Model::currentEntryChanged, [&] {
        if (m.current()) shown.push_back(m.current()->id);
    });
    m.open(newer);
    m.open(older);
    ASSERT_TRUE(waitFor([&] { return m.current() == older; }));
    settle(m);
    EXPECT_EQ(shown, std::vector<std::string>{older.id});
    EXPECT_EQ(m.target(), Target::folder(t.place));
    EXPECT_EQ(m.result()->root->size, t.rootSize(older));
    EXPECT_EQ(m.diskSpace().total, older.total);
    EXPECT_EQ(m.diskSpace().free, older.free);
    EXPECT_FALSE(m.hasChanges());
    EXPECT_FALSE(m.compareBaseEntry());
    EXPECT_EQ(m.folderNode(), m.result()->root.get());
}

TEST(ModelRecords, OpeningDuringAScanStopsTheScan) {
    Saved t(1);
    auto& m = t.rig.m();
    m.start(Target::folder(t.place));
    m.open(t.entries[0]);
    EXPECT_FALSE(m.scanning());
    ASSERT_TRUE(waitFor([&] { return m.current() == t.entries[0]; }));
    settle(m);
    EXPECT_EQ(m.historyEntries().size(), 1u); // the scan never finished, so nothing was saved
    EXPECT_EQ(m.current(), t.entries[0]);
}

TEST(ModelRecords, ARecordThatCannotBeOpenedChangesNothingButTheMessage) {
    Saved t(1);
    auto& m = t.rig.m();
    // Comparing this address later shows that the very same tree is still on screen, not an equal
    // one read anew.
    const Node* root = m.result()->root.get();
    fs::remove(t.snapshot(t.entries[0]));
    // An id of its own, absent from the index, so the broken file is reached through open alone.
    const auto corrupt = with(t.entries[0], t.entries[0].id + "x");
    std::ofstream(t.snapshot(corrupt)) << "{\"n\": [1,";
    for (const auto& entry : {t.entries[0], corrupt}) {
        m.open(entry);
        // On the second round the first failure's message was still showing; open has to clear it,
        // or the wait below would end on the old text.
        EXPECT_TRUE(m.message().isEmpty());
        ASSERT_TRUE(waitFor([&] { return !m.message().isEmpty(); })) << entry.id;
        EXPECT_EQ(m.message(), QStringLiteral("記録を開けなかった"));
        EXPECT_EQ(m.result()->root.get(), root);
        EXPECT_EQ(m.current(), t.entries[0]);
    }
}

TEST(ModelRecords, ASaveFinishingAfterAnotherRecordWasOpenedOnlyAddsToTheHistory) {
    Saved t(1);
    auto& m = t.rig.m();
    QSemaphore gate;
    m.storeQueue().start([&gate] { gate.acquire(); }); // holds the store queue
    m.start(Target::folder(t.place));
    ASSERT_TRUE(waitFor([&] { return !m.scanning() && m.hasResult(); }));
    m.open(t.entries[0]);
    ASSERT_TRUE(waitFor([&] { return m.current() == t.entries[0]; }));
    gate.release();
    ASSERT_TRUE(waitFor([&] { return m.historyEntries().size() == 2; }));
    settle(m);
    EXPECT_EQ(m.current(), t.entries[0]);
    EXPECT_FALSE(m.hasChanges()); // no comparison started
}

TEST(ModelRecords, AComparisonUnderwayWhenAScanStartsIsDropped) {
    Saved t(2);
    auto& m = t.rig.m();
    const std::string dir = m.store().directory();
    m.loadDiff();
    m.start(Target::folder(t.place)); // before the comparison can report back
    // The new scan's record cannot be saved, so nothing compares it afresh.
    fs::rename(dir, dir + ".away");
    writeFile(dir, 1);
    ASSERT_TRUE(waitFor([&] { return !m.scanning() && !m.message().isEmpty(); }));
    settle(m);
    EXPECT_TRUE(m.message().startsWith(QStringLiteral("記録を残せなかった："))) << m.message().toStdString();
    EXPECT_FALSE(m.hasChanges());
}

TEST(ModelRecords, AStoreFolderThatCannotBeMadeIsReportedAndTheScanStaysShown) {
    TempDir dir;
    writeFile(dir / "file", 1);
    // The store folder would lie beneath a plain file, which no file system call can create.
    Rig rig(dir / "file/ときろ");
    auto& m = rig.m();
    m.start(Target::folder(makePlace("unsaved")));
    ASSERT_TRUE(waitFor([&] { return !m.message().isEmpty(); }));
    EXPECT_TRUE(m.message().startsWith(QStringLiteral("記録を残せなかった："))) << m.message().toStdString();
    // Longer than the fixed opening words, so some reason follows them.
    EXPECT_GT(m.message().size(), QStringLiteral("記録を残せなかった：").size());
    EXPECT_TRUE(m.hasResult());
    EXPECT_TRUE(m.historyEntries().empty());
}

TEST(ModelRecords, InitWithAutoloadOpensTheNewestRecordOrShowsTheStartScreen) {
    Saved t;
    {
        Rig again(t.rig.m().store().directory());
        again.m().init(true);
        ASSERT_TRUE(waitFor([&] { return again.m().current().has_value(); }));
        EXPECT_EQ(again.m().historyEntries().size(), 2u);
        EXPECT_EQ(again.m().current(), t.entries[1]);
    }
    const std::string index = t.rig.m().store().directory() + "/index.json";
    const std::string unreadable = "[{\"id\": 3";
    std::ofstream(index) << unreadable;
    Rig corrupt(t.rig.m().store().directory());
    corrupt.m().init(true);
    // Empty before the read as well: only once it has been read and its outcome delivered does
    // this say that an unreadable index lists nothing and opens nothing.
    settle(corrupt.m());
    EXPECT_TRUE(corrupt.m().historyEntries().empty());
    EXPECT_FALSE(corrupt.m().hasResult());
    EXPECT_FALSE(corrupt.m().scanning());
    EXPECT_TRUE(corrupt.m().message().isEmpty());
    // Nothing lost: the read leaves the index as it was and the records in place.
    std::ifstream in(index);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), unreadable);
    EXPECT_TRUE(fs::exists(t.snapshot(t.entries[0])));
}

TEST(ModelRecords, InitReadsTheIndexOffTheWindowThread) {
    Saved t;
    struct Case {
        const char* label;
        bool scanMeanwhile; // the user starts a scan before the index is read
    } cases[] = {{"nothing else", false}, {"a scan meanwhile", true}};
    // The order of the cases matters: the second saves a third record, after which entries[1]
    // would no longer be the newest.
    for (const auto& c : cases) {
        Rig again(t.rig.m().store().directory());
        auto& m = again.m();
        QSemaphore gate;
        // Holds back the index, which is read on this queue, until the checks below have run.
        m.storeQueue().start([&gate] { gate.acquire(); });
        m.init(true);
        // Back at once, with nothing read yet: the window paints while the index is read.
        EXPECT_TRUE(m.historyEntries().empty()) << c.label;
        if (c.scanMeanwhile) m.start(Target::folder(t.place));
        gate.release();
        // At least two, not exactly two: the meanwhile scan may already have been saved when this
        // is first looked at.
        ASSERT_TRUE(waitFor([&] { return m.historyEntries().size() >= 2 && !m.scanning() && m.current(); }))
            << c.label;
        if (c.scanMeanwhile) {
            // The scan stays on screen and is saved as a record of its own.
            ASSERT_TRUE(waitFor([&] { return m.historyEntries().size() == 3; })) << c.label;
            EXPECT_NE(m.current(), t.entries[1]) << c.label;
            EXPECT_EQ(m.current(), m.historyEntries().front()) << c.label;
        } else {
            EXPECT_EQ(m.current(), t.entries[1]) << c.label;
            EXPECT_EQ(m.result()->root->size, t.rootSize(t.entries[1])) << c.label;
        }
    }
}

TEST(ModelRecords, AnsweringCancelDeletesNothing) {
    Saved t;
    auto& m = t.rig.m();
    const auto entry = t.entries[0];
    m.deleteRecord(entry);
    ASSERT_EQ(t.rig.answers.asked.size(), 1u);
    const Alert& alert = t.rig.answers.asked[0];
    EXPECT_EQ(alert.message, "この記録を消す？");
#ifdef __APPLE__
    const char* note = "\n\nときろの記録だけが消える。Mac上のファイルは消えない。元には戻せない。";
#else
    const char* note = "\n\nときろの記録だけが消える。パソコン上のファイルは消えない。元には戻せない。";
#endif
    // The record's own total, not the volume's used space.
    EXPECT_EQ(QString::fromStdString(alert.informative), Model::when(entry.date) + "　records　" +
                                                             Model::format(t.rootSize(entry)) +
                                                             QString::fromUtf8(note));
    EXPECT_EQ(alert.cancelButton, "やめる");
    EXPECT_EQ(alert.confirmButton, "記録を消す");
    settle(m);
    EXPECT_EQ(m.historyEntries().size(), 2u);
    EXPECT_EQ(m.store().loadIndex().size(), 2u);
    EXPECT_TRUE(fs::exists(t.snapshot(entry)));
    EXPECT_TRUE(m.message().isEmpty());
}

TEST(ModelRecords, DeletingTheChosenBaseReturnsToTheAutomaticChoice) {
    Saved t;
    auto& m = t.rig.m();
    t.rig.answers.answer = [](const Alert&) { return true; };
    m.setTab(Model::differenceTab);
    m.compare(t.entries[0]);
    ASSERT_TRUE(waitFor([&] { return m.hasChanges(); }));
    m.loadDiff(); // still running while the delete lands
    m.deleteRecord(t.entries[0]);
    ASSERT_TRUE(waitFor([&] { return m.message() == QStringLiteral("記録を消した"); }));
    EXPECT_FALSE(m.compareBaseEntry());
    EXPECT_EQ(m.historyEntries(), std::vector<HistoryEntry>{t.entries[1]});
    EXPECT_FALSE(fs::exists(t.snapshot(t.entries[0])));
    settle(m);
    ASSERT_TRUE(m.changeList());
    EXPECT_TRUE(m.changeList()->empty());
    EXPECT_EQ(m.diffNote(), noEarlier);
    EXPECT_EQ(m.current(), t.entries[1]); // the record on screen stays
}

std::vector<std::string> idsOf(const Records::Trend& trend) {
    std::vector<std::string> ids;
    // Keeps the order of the columns, so callers check order and content at once.
    for (const auto& c : trend.columns)
        ids.push_back(c.entry.id);
    return ids;
}

TEST(ModelRecords, TheTrendIsKeptPerSetOfRecordsUntilOneOfThemIsSavedOrDeleted) {
    Saved t(3, true);
    auto& m = t.rig.m();
    t.rig.answers.answer = [](const Alert&) { return true; };
    EXPECT_EQ(m.trend(), nullptr); // built only for the difference tab
    m.setTab(Model::differenceTab);
    m.loadDiff();
    ASSERT_TRUE(waitFor([&] { return m.trend() != nullptr; }));
    // Later checks compare with this pointer: equal means the kept trend was reused, different
    // means it was read again.
    const auto first = m.trend();
    // The place's records only, oldest first, and a row per change on screen.
    EXPECT_EQ(idsOf(*first), (std::vector<std::string>{t.entries[0].id, t.entries[1].id, t.entries[2].id}));
    ASSERT_EQ(m.changeList()->size(), first->paths.size());
    const auto grown = std::find(first->paths.begin(), first->paths.end(), t.place + "/grown2.bin");
    ASSERT_NE(grown, first->paths.end());
    // Sizes are indexed by row and then by column; the row is the place of the path in `paths`.
    const auto& sizes = first->sizes[static_cast<std::size_t>(grown - first->paths.begin())];
    // No value means the record lacks the file: grown2.bin was written just before the third scan.
    EXPECT_FALSE(sizes[0] || sizes[1]);
    EXPECT_GE(sizes[2].value_or(0), 12'000'000);

    // Other rows are another trend; the first is still kept for its own rows.
    m.compare(t.entries[0]);
    // The trend may be null while it is being read, so a null must not pass for the other trend.
    ASSERT_TRUE(waitFor([&] { return m.trend() && m.trend() != first; }));
    m.compare(std::nullopt);
    EXPECT_EQ(m.trend(), first) << "kept, not read again";

    // A save of the place: its records changed, so the trend is read again over all four.
    writeFile(t.place + "/grown3.bin", 12'000'000);
    scanAndSave(m, t.place);
    ASSERT_TRUE(waitFor([&] { return m.trend() && idsOf(*m.trend()).size() == 4; }));
    const auto afterSave = m.trend();
    m.loadDiff();
    EXPECT_EQ(m.trend(), afterSave);

    // A delete of one of them: read again without it.
    m.deleteRecord(t.entries[1]);
    ASSERT_TRUE(waitFor([&] { return m.trend() && m.trend() != afterSave; }));
    // The record saved above is not in `entries`; it is the current one.
    EXPECT_EQ(idsOf(*m.trend()),
              (std::vector<std::string>{t.entries[0].id, t.entries[2].id, m.current()->id}));

    // A place of one record has no trend.
    m.open(t.other);
    ASSERT_TRUE(waitFor([&] { return m.current() == t.other; }));
    m.loadDiff();
    ASSERT_TRUE(waitFor([&] { return m.hasChanges(); }));
    EXPECT_EQ(m.trend(), nullptr);
}

TEST(ModelTexts, ARecordIsNamedByItsOwnTotalWhereTheIndexKeepsIt) {
    HistoryEntry e{"20240101-000000.json", 1.7e9, "home", "/home/u", 500'000'000'000, 452'620'000'000};
    // What the volume held is no figure of the record.
    EXPECT_EQ(Model::recordText(e), Model::when(e.date) + QStringLiteral("　ホーム"));
    e.size = 783'100'000;
    EXPECT_EQ(Model::recordText(e), Model::when(e.date) + QStringLiteral("　ホーム　783.1 MB"));
    EXPECT_EQ(Model::recordText(e, false), Model::when(e.date) + QStringLiteral("　783.1 MB"));
}

TEST(ModelTexts, WhenAndTitle) {
    const int year = QDate::currentDate().year();
    const QDateTime local(QDate(year, 6, 5), QTime(9, 3, 30));
    EXPECT_EQ(Model::when(static_cast<double>(local.toSecsSinceEpoch()) + 0.5), QStringLiteral("6/5 09:03"));
    // A date of another year, far off or just past, names its year.
    EXPECT_EQ(Model::when(QDateTime(QDate(year - 1, 12, 31), QTime(23, 59))),
              QString::number(year - 1) + QStringLiteral("/12/31 23:59"));
    EXPECT_EQ(Model::when(QDateTime(QDate(9892, 3, 8), QTime(12, 26))), QStringLiteral("9892/3/8 12:26"));
    // Dates from a crafted index: no text rather than a wrapped number of milliseconds.
    const double noDates[] = {1e300, -1e300, 1e13, std::nan(""), HUGE_VAL};
    for (double seconds : noDates) {
        EXPECT_TRUE(Model::when(seconds).isEmpty()) << seconds;
        HistoryEntry e;
        e.date = seconds;
        EXPECT_FALSE(EntryRef(e).date().isValid()) << seconds;
    }
    EXPECT_FALSE(Model::when(8.64e12).isEmpty()); // the last date records keep
    EXPECT_EQ(EntryRef(HistoryEntry{"x", -0.5, "folder", "/x", 0, 0}).date().toMSecsSinceEpoch(), -500);
    EXPECT_EQ(Model::when(QDateTime(QDate(year, 12, 25), QTime(23, 59))), QStringLiteral("12/25 23:59"));
    struct Case {
        std::string kind, path;
        QString title;
    } cases[] = {
        {"whole", "/", QString::fromStdString(Target::wholeDisk().rootTitle())},
        {"home", "/home/me", QStringLiteral("ホーム")},
        {"folder", "/home/me/Movies", QStringLiteral("Movies")},
        {"folder", "/home/me/Movies/", QStringLiteral("Movies")},
    };
    for (const auto& c : cases) {
        HistoryEntry e;
        e.kind = c.kind;
        e.path = c.path;
        EXPECT_EQ(Model::title(e), c.title) << c.path;
    }
}

TEST(ModelRecords, AnOpenedRecordIsComparedAsReadAgainFromItsFile) {
    Saved t(3);
    auto& m = t.rig.m();
    const auto middle = t.entries[1];
    m.open(middle);
    ASSERT_TRUE(waitFor([&] { return m.current() == middle; }));
    m.loadDiff();
    ASSERT_TRUE(waitFor([&] { return m.hasChanges(); }));
    EXPECT_TRUE(hasPath(*m.changeList(), t.place + "/grown1.bin"));
    const auto [from, to] = RecordTexts::whenApart(t.entries[0].date, middle.date);
    EXPECT_EQ(m.diffNote(), from + " → " + to + "　合計 " +
                                Model::signedFormat(t.rootSize(middle) - t.rootSize(t.entries[0])));

    // The tree is not copied on the window's thread but read again: with its file gone that fails.
    fs::remove(t.snapshot(middle));
    m.loadDiff();
    ASSERT_TRUE(waitFor([&] { return m.hasChanges(); }));
    EXPECT_TRUE(m.changeList()->empty());
    EXPECT_EQ(m.diffNote(), QStringLiteral("記録を開けなかった"));
}

TEST(ModelRecords, AComparisonIsKeptForItsPairOfRecordsWhileTheirFilesStayTheSame) {
    Saved t(3);
    auto& m = t.rig.m();
    // A copy, as the model's own list is replaced by the steps below.
    const auto first = *m.changeList();
    const QString note = m.diffNote();
    ASSERT_FALSE(hasPath(first, t.place + "/grown1.bin"));
    // Visiting the tab again shows the same comparison without computing it again.
    m.loadDiff();
    ASSERT_TRUE(m.hasChanges());
    EXPECT_EQ(*m.changeList(), first);
    EXPECT_EQ(m.diffNote(), note);
    // What each step shows at once (a kept comparison) or only after computing, and whether
    // the earliest file's growth is among the changes then.
    struct Step {
        const char* label;
        std::function<void()> act;
        bool atOnce;
        bool listsGrown1;
    };
    // The steps build on each other: the second and third are instant only because an earlier
    // comparison was kept.
    const Step steps[] = {
        {"another base for the first time", [&] { m.compare(t.entries[0]); }, false, true},
        {"that base again", [&] { m.compare(t.entries[0]); }, true, true},
        {"back to the automatic base", [&] { m.compare(std::nullopt); }, true, false},
        {"the base's file replaced by the oldest record's",
         [&] {
             // Copying aside and renaming puts a different file under the base's unchanged id. It
             // holds the oldest tree, without grown1.bin, so that file now counts as a change and
             // a kept comparison would be wrong.
             const std::string copy = t.snapshot(t.entries[1]) + ".new";
             fs::copy_file(t.snapshot(t.entries[0]), copy);
             fs::rename(copy, t.snapshot(t.entries[1]));
             m.loadDiff();
         },
         false, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.label);
        step.act();
        // Checked before the event loop runs again, so a comparison computed in the background
        // cannot pass for a kept one.
        EXPECT_EQ(m.hasChanges(), step.atOnce);
        ASSERT_TRUE(waitFor([&] { return m.hasChanges(); }));
        EXPECT_EQ(hasPath(*m.changeList(), t.place + "/grown1.bin"), step.listsGrown1);
    }
}
