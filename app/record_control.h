#pragma once

#include "app/records.h"
#include "app/screen.h"
#include "app/services.h"
#include "store/record.h"
#include "store/store.h"
#include "store/trend.h"

#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tokiro {

// The records of the window: the index as listed, the record on screen, the one it is compared
// with and the comparison, its note and the trend of the place. It opens, saves and deletes
// records through the record jobs (RecordJobs) and puts what they bring on the screen (Screen);
// each outcome is applied only while still wanted. Main thread only.
class RecordControl : public QObject {
    Q_OBJECT

public:
    RecordControl(RecordJobs& jobs, Screen& screen, Confirmation& confirmation, QObject* parent = nullptr);

    const std::vector<HistoryEntry>& history() const { return history_; }
    const std::optional<HistoryEntry>& current() const { return current_; }
    const std::optional<HistoryEntry>& compareBase() const { return compareBase_; }
    const std::optional<std::vector<Change>>& changes() const { return changes_; }
    const QString& diffNote() const { return diffNote_; }
    // What the changes on screen leave out; nothing while there are none.
    const Records::LeftOut& leftOut() const { return leftOut_; }
    const std::optional<HistoryEntry>& diffBase() const { return diffBase_; }
    const std::shared_ptr<const Records::Trend>& trend() const { return trend_; }

    // Every field back to its initial value; with `autoload`, reads the index and opens the
    // newest record in the background, unless `flag` is cancelled first.
    void init(bool autoload, std::shared_ptr<CancelFlag> flag);
    // A new tree is coming: no record, comparison or trend of the old one stays.
    void forget();

    // Opens the record under `flag` (a later scan or open cancels it).
    void open(const HistoryEntry& entry, std::shared_ptr<CancelFlag> flag);
    // Saves the scan job's copy of the tree on screen as a record of `target`; `date` is the
    // record's time, none for now. Once saved, it is the current record while that tree is still
    // on screen, unless the save pruned it at once (an import older than its place's newest).
    void save(std::shared_ptr<const ScanResult> copy, const Target& target, std::optional<double> date = {});
    // Compares the current record with the chosen base, else the one before it.
    void loadDiff();
    // An empty base returns to the automatic choice.
    void compare(const std::optional<HistoryEntry>& base);
    // Asks, then deletes the record.
    void remove(const HistoryEntry& entry);
    [[nodiscard]] Alert deleteAlert(const HistoryEntry& entry) const;
    // Builds the trend for the comparison on screen, or takes it from the ones kept.
    void loadTrend();

signals:
    void historyChanged();
    void currentChanged();
    void compareBaseChanged();
    void changesChanged();
    void diffNoteChanged();
    void trendChanged();

private:
    // The comparison with `base` kept for the tree on screen, when the record files it read are
    // still the same files.
    const RecordJobs::Compared* comparedWith(const HistoryEntry& current, const HistoryEntry& base) const;
    void showComparison(const HistoryEntry& current, const HistoryEntry& base, std::vector<Change> changes,
                        std::int64_t total, const Records::LeftOut& leftOut, bool sameExclusions);
    // A record of `path` was saved or deleted: the trends of its records no longer hold.
    void dropTrends(const std::string& path);
    void setHistory(std::vector<HistoryEntry> history);
    void setCurrent(std::optional<HistoryEntry> entry);
    void setCompareBase(std::optional<HistoryEntry> entry);
    void setChanges(std::optional<std::vector<Change>> changes, const Records::LeftOut& leftOut = {});
    void setDiffNote(const QString& note);
    void setTrend(std::shared_ptr<const Records::Trend> trend);

    RecordJobs& jobs_;
    Screen& screen_;
    Confirmation& confirmation_;

    std::vector<HistoryEntry> history_;
    std::optional<HistoryEntry> current_;
    std::optional<HistoryEntry> compareBase_;
    std::optional<std::vector<Change>> changes_;
    Records::LeftOut leftOut_;
    QString diffNote_;
    std::optional<HistoryEntry> diffBase_;
    std::shared_ptr<const Records::Trend> trend_;
    // Trends over the same records of one place, one per set of rows, the latest last.
    std::vector<std::shared_ptr<const Records::Trend>> trends_;
};

} // namespace tokiro
