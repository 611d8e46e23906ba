#pragma once

#include "app/disk_gate.h"
#include "app/records.h"
#include "app/services.h"
#include "app/values.h"
#include "scan/node.h"
#include "scan/summary.h"
#include "scan/target.h"
#include "store/record.h"
#include "store/store.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QtQmlIntegration/qqmlintegration.h>
#include <memory>
#include <optional>
#include <vector>

namespace tokiro {

// What the model needs from the platform. The services must outlive the model.
struct Services {
    Store store;
    Confirmation& confirmation;
    FolderChooser& folderChooser;
    Revealer& revealer;
    Trasher& trasher;
    Desktop& desktop;
};

// The state of the main window and the actions on it. Lives on the main thread and is the only
// writer of its fields. The record jobs (RecordJobs) and the actions on this machine's disk
// (DiskGate, which alone decides what the tree on screen may act on) are done by collaborators; their
// outcomes come back to the main thread, and each is applied only while still wanted (its job's cancel flag,
// the comparison token, or that the saved tree is still the one on screen).
class Model : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the application")

    Q_PROPERTY(tokiro::SpaceValue space READ space NOTIFY spaceChanged)
    // `result`: the root of the tree on screen (invalid while none) and its unreadable count.
    Q_PROPERTY(bool hasResult READ hasResult NOTIFY resultChanged)
    Q_PROPERTY(tokiro::NodeRef root READ root NOTIFY resultChanged)
    Q_PROPERTY(qint64 unreadable READ unreadable NOTIFY resultChanged)
    // `summary`: read through categoryTotal/categoryItems.
    Q_PROPERTY(bool hasSummary READ hasSummary NOTIFY summaryChanged)
    Q_PROPERTY(bool scanning READ scanning NOTIFY scanningChanged)
    Q_PROPERTY(qint64 scannedCount READ scannedCount NOTIFY scannedCountChanged)
    Q_PROPERTY(qint64 scannedBytes READ scannedBytes NOTIFY scannedBytesChanged)
    Q_PROPERTY(QString scannedPath READ scannedPath NOTIFY scannedPathChanged)
    Q_PROPERTY(int tab READ tab WRITE setTab NOTIFY tabChanged)
    Q_PROPERTY(tokiro::EntryRef compareBase READ compareBase NOTIFY compareBaseChanged)
    // Category raw value, -1 for none.
    Q_PROPERTY(int category READ category WRITE setCategory NOTIFY categoryChanged)
    Q_PROPERTY(tokiro::NodeRef folder READ folder WRITE setFolder NOTIFY folderChanged)
    // A folder visited before the current one is still in the tree.
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY visitedChanged)
    Q_PROPERTY(tokiro::NodeRef selected READ selected WRITE setSelected NOTIFY selectedChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(QList<tokiro::EntryRef> history READ history NOTIFY historyChanged)
    Q_PROPERTY(tokiro::EntryRef currentEntry READ currentEntry NOTIFY currentEntryChanged)
    // `changes`: none while not computed (hasChanges false), else the list (maybe empty).
    Q_PROPERTY(bool hasChanges READ hasChanges NOTIFY changesChanged)
    Q_PROPERTY(QList<tokiro::ChangeValue> changes READ changes NOTIFY changesChanged)
    Q_PROPERTY(QString diffNote READ diffNote NOTIFY diffNoteChanged)

    Q_PROPERTY(QString rootTitle READ rootTitle NOTIFY targetChanged)
    // The tree is another machine's, read from its export: no file action applies to it, and
    // the free and total space of its disk are unknown (`space` is zero).
    Q_PROPERTY(bool imported READ imported NOTIFY targetChanged)

    // The line under the results: entries, folders, unreadable places, the walk's time and its
    // date; what the result does not know is left out.
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY statusChanged)
    // The unreadable places the result kept, and whether it holds fewer than its count.
    Q_PROPERTY(QList<tokiro::PlaceValue> unreadablePlaces READ unreadablePlaces NOTIFY resultChanged)
    Q_PROPERTY(bool unreadableCut READ unreadableCut NOTIFY resultChanged)
    // A folder of the tree on screen was walked again since it was scanned or opened: it is no
    // longer what its record holds.
    Q_PROPERTY(bool partlyRescanned READ partlyRescanned NOTIFY resultChanged)
    // How many folder walks are underway.
    Q_PROPERTY(int rescanning READ rescanning NOTIFY rescanningChanged)

public:
    static constexpr int differenceTab = 2;

    // What the views may ask the gate about (see `refusal`).
    enum class FileAction { Trash, Reveal, Open, CopyPath, Rescan };
    Q_ENUM(FileAction)

    explicit Model(Services services, QObject* parent = nullptr);
    ~Model() override;

    // Every field back to its initial value; with `autoload`, reads the index and opens the
    // newest record in the background.
    Q_INVOKABLE void init(bool autoload);

    // Scan lifecycle.
    void start(const Target& target);
    Q_INVOKABLE void startWholeDisk() { start(Target::wholeDisk()); }
    Q_INVOKABLE void startHome() { start(Target::home()); }
    Q_INVOKABLE void rescan() { start(target_); }
    // Reads an ncdu or gdu export on the shared pool. Only an export read whole replaces the
    // tree on screen and is kept as a record; otherwise `message` says why and nothing changes.
    void importFile(const std::string& path);
    Q_INVOKABLE void importFile(const QString& path);
    // The file picker, then importFile.
    Q_INVOKABLE void chooseImport();
    Q_INVOKABLE void stop();
    // Puts a finished result on screen; the model takes ownership of the tree. `fromRecord`:
    // its names are a record's text, not the file system's bytes (see trash and reveal).
    // `began`: when the walk that found it began (seconds since 1970), by default now.
    void apply(ScanResult result, Summary summary, bool fromRecord = false, std::optional<double> began = {});
    // Back to the start screen ("another place"): result and summary to none.
    Q_INVOKABLE void leaveResults();

    // Records.
    void open(const HistoryEntry& entry);
    Q_INVOKABLE void open(const tokiro::EntryRef& entry) { open(entry.entry()); }
    Q_INVOKABLE void loadDiff();
    void compare(const std::optional<HistoryEntry>& base);
    // An invalid entry returns to the automatic choice.
    Q_INVOKABLE void compare(const tokiro::EntryRef& base);
    void deleteRecord(const HistoryEntry& entry);
    Q_INVOKABLE void deleteRecord(const tokiro::EntryRef& entry) { deleteRecord(entry.entry()); }

    // Files, each through the gate (DiskGate), which refuses what the tree on screen may not act
    // on and says why; the reason is then the message.
    // Why `action` is refused for `node`, empty when it may be offered: what the views show.
    Q_INVOKABLE QString refusal(tokiro::Model::FileAction action, const tokiro::NodeRef& node) const;
    // The same for revealing an item of a comparison or an unreadable place.
    Q_INVOKABLE QString changeRefusal(const tokiro::ChangeValue& change) const;
    Q_INVOKABLE QString placeRefusal(const tokiro::PlaceValue& place) const;
    void trash(Node* node);
    Q_INVOKABLE void trash(const tokiro::NodeRef& node) { trash(node.node()); }
    void reveal(const Node* node);
    Q_INVOKABLE void reveal(const tokiro::NodeRef& node) { reveal(node.node()); }
    // The item a comparison row names, by its stored path (which may no longer exist).
    Q_INVOKABLE void revealChange(const tokiro::ChangeValue& change);
    Q_INVOKABLE void chooseFolder();
    // Shows an unreadable place in the file manager.
    Q_INVOKABLE void revealPlace(const tokiro::PlaceValue& place);
    // Opens the item with the desktop's application for it; never what would run code.
    void openItem(const Node* node);
    Q_INVOKABLE void openItem(const tokiro::NodeRef& node) { openItem(node.node()); }
    void copyPath(const Node* node);
    Q_INVOKABLE void copyPath(const tokiro::NodeRef& node) { copyPath(node.node()); }
    // Walks the folder again alone, in the background, and puts the walk in place of its
    // subtree; sizes, summary and charts follow without a walk of the whole place. The tree on
    // screen is then not saved: a record stands for one walk at one time.
    void rescanFolder(Node* folder);
    Q_INVOKABLE void rescanFolder(const tokiro::NodeRef& folder) { rescanFolder(folder.node()); }
    // To the folder shown before the current one, passing over those a Trash move took out of
    // the tree; clears the selection. Nothing when there is none.
    Q_INVOKABLE void back();

    // Short texts of records: "M/d HH:mm" in local time, the year first for another year
    // than this one (empty for a date that is no date: not
    // finite or beyond the records' range), and the place.
    static QString when(double seconds);
    Q_INVOKABLE static QString when(const QDateTime& date);
    static QString title(const HistoryEntry& entry);
    // "M/d HH:mm　place　size" of a record (without the place unless `withTitle`): its own total,
    // the root's size, left out where an older index did not keep it.
    static QString recordText(const HistoryEntry& entry, bool withTitle = true);
    Q_INVOKABLE static QString title(const tokiro::EntryRef& entry) { return title(entry.entry()); }
    Q_INVOKABLE static QString format(qint64 bytes);
    Q_INVOKABLE static QString signedFormat(qint64 delta);

    // The alerts the actions show, exposed so their texts can be checked.
    static Alert trashAlert(const std::string& path, std::int64_t size);
    Alert deleteAlert(const HistoryEntry& entry) const;

    // The summary's bytes for one category (raw value), and its largest items.
    Q_INVOKABLE qint64 categoryTotal(int category) const;
    Q_INVOKABLE QList<tokiro::NodeRef> categoryItems(int category) const;
    // A handle on a node of the tree on screen.
    NodeRef ref(const Node* node) const;

    // Field readers.
    SpaceValue space() const { return SpaceValue(space_); }
    const DiskSpace& diskSpace() const { return space_; }
    bool hasResult() const { return shown_ && shown_->result.root; }
    const ScanResult* result() const { return hasResult() ? &shown_->result : nullptr; }
    NodeRef root() const;
    qint64 unreadable() const { return hasResult() ? shown_->result.unreadable : 0; }
    bool hasSummary() const { return summary_.has_value(); }
    const std::optional<Summary>& summary() const { return summary_; }
    bool scanning() const { return scanning_; }
    qint64 scannedCount() const { return scannedCount_; }
    qint64 scannedBytes() const { return scannedBytes_; }
    QString scannedPath() const { return QString::fromUtf8(scannedPath_); }
    int tab() const { return tab_; }
    EntryRef compareBase() const { return compareBase_ ? EntryRef(*compareBase_) : EntryRef(); }
    const std::optional<HistoryEntry>& compareBaseEntry() const { return compareBase_; }
    int category() const { return category_ ? id(*category_) : -1; }
    NodeRef folder() const { return ref(folder_); }
    Node* folderNode() const { return folder_; }
    bool canGoBack() const;
    NodeRef selected() const { return ref(selected_); }
    Node* selectedNode() const { return selected_; }
    QString message() const { return message_; }
    QList<EntryRef> history() const;
    const std::vector<HistoryEntry>& historyEntries() const { return history_; }
    EntryRef currentEntry() const { return currentEntry_ ? EntryRef(*currentEntry_) : EntryRef(); }
    const std::optional<HistoryEntry>& current() const { return currentEntry_; }
    bool hasChanges() const { return changes_.has_value(); }
    QList<ChangeValue> changes() const;
    const std::optional<std::vector<Change>>& changeList() const { return changes_; }
    QString diffNote() const { return diffNote_; }
    // The trend of the current record's place over the rows of the comparison on screen, while
    // the difference tab shows a comparison and the place has two records or more; else null.
    // Kept per set of the place's records until one of them is saved or deleted.
    const std::shared_ptr<const Records::Trend>& trend() const { return trend_; }
    // The record the comparison on screen was made with (none without one); set with diffNote.
    const std::optional<HistoryEntry>& diffBase() const { return diffBase_; }
    QString rootTitle() const { return QString::fromUtf8(target_.rootTitle()); }
    bool imported() const { return target_.kind() == Target::Kind::imported; }
    QString statusLine() const;
    QList<PlaceValue> unreadablePlaces() const;
    bool unreadableCut() const { return hasResult() && shown_->result.placesCut; }
    bool partlyRescanned() const { return hasResult() && shown_->partial; }
    int rescanning() const { return rescanning_; }

    const Target& target() const { return target_; }
    void setTarget(const Target& target);
    int diffToken() const { return records_.diffToken(); }
    std::shared_ptr<CancelFlag> cancel() const { return records_.cancel(); }
    const Store& store() const { return records_.store(); }

    void setTab(int tab);
    void setCategory(int category);
    void setFolder(const tokiro::NodeRef& node);
    void setSelected(const tokiro::NodeRef& node);

    // The pool that runs saves and deletes one after another.
    QThreadPool& storeQueue() { return records_.storeQueue(); }

signals:
    void spaceChanged();
    void resultChanged();
    void summaryChanged();
    void scanningChanged();
    void scannedCountChanged();
    void scannedBytesChanged();
    void scannedPathChanged();
    void tabChanged();
    void compareBaseChanged();
    void categoryChanged();
    void folderChanged();
    void visitedChanged();
    void selectedChanged();
    void messageChanged();
    void historyChanged();
    void currentEntryChanged();
    void changesChanged();
    void diffNoteChanged();
    void trendChanged();
    void targetChanged();
    void statusChanged();
    void rescanningChanged();

private:
    // The tree on screen with the subtrees a Trash move took out of it: those stay alive until
    // the result is replaced, because handles and summaries may still point at them.
    struct Shown {
        ScanResult result;
        std::vector<std::unique_ptr<Node>> detached;
        bool fromRecord = false;
        // The tree as scanned, copied by the scan job before it posted the tree here, so that
        // the save and the comparisons read a tree no Trash move patches. Dropped by the first
        // Trash move: the copy no longer matches the tree on screen.
        std::shared_ptr<const ScanResult> copy;
        // Comparisons already made of this tree, by (current record, base record).
        std::vector<RecordJobs::Compared> compared;
        // When the walk ended, for a scan not yet saved, and when it began (seconds since 1970).
        double scanned = 0;
        double began = 0;
        // A folder was walked again since.
        bool partial = false;
    };

    // `date`: the record's time, none for now.
    void save(std::shared_ptr<const ScanResult> copy, const Target& target, std::optional<double> date = {});
    // The volume of the place shown; unknown (zero) for another machine's tree.
    DiskSpace spaceOf(const Target& target) const;
    // The comparison with `base` kept for the tree on screen, when the record files it read are
    // still the same files.
    const RecordJobs::Compared* comparedWith(const HistoryEntry& current, const HistoryEntry& base) const;
    void showComparison(const HistoryEntry& current, const HistoryEntry& base, std::vector<Change> changes,
                        std::int64_t total);
    void setResult(std::shared_ptr<Shown> shown);
    void setSummary(std::optional<Summary> summary);
    void setSpace(const DiskSpace& space);
    void setScanning(bool value);
    void setScanned(std::int64_t count, std::int64_t bytes, const std::string& path);
    void setCompareBase(std::optional<HistoryEntry> entry);
    void setCategoryValue(std::optional<Category> category);
    void setFolderNode(Node* node);
    void setSelectedNode(Node* node);
    void setMessage(const QString& message);
    void setHistory(std::vector<HistoryEntry> history);
    void setCurrentEntry(std::optional<HistoryEntry> entry);
    void setChanges(std::optional<std::vector<Change>> changes);
    void setDiffNote(const QString& note);
    // Builds the trend for the comparison on screen, or takes it from the ones kept.
    void loadTrend();
    // A record of `path` was saved or deleted: the trends of its records no longer hold.
    void dropTrends(const std::string& path);
    void setTrend(std::shared_ptr<const Records::Trend> trend);
    std::shared_ptr<CancelFlag> renewCancel();
    bool owns(const Node* node) const;

    Services services_;
    DiskGate gate_;
    RecordJobs records_;

    DiskSpace space_;
    std::shared_ptr<Shown> shown_;
    std::optional<Summary> summary_;
    bool scanning_ = false;
    std::int64_t scannedCount_ = 0;
    std::int64_t scannedBytes_ = 0;
    std::string scannedPath_;
    int tab_ = 0;
    std::optional<HistoryEntry> compareBase_;
    std::optional<Category> category_;
    Node* folder_ = nullptr;
    // The folders left by navigation, oldest first; all of the tree on screen, cleared with it.
    std::vector<Node*> visited_;
    Node* selected_ = nullptr;
    QString message_;
    std::vector<HistoryEntry> history_;
    std::optional<HistoryEntry> currentEntry_;
    std::optional<std::vector<Change>> changes_;
    QString diffNote_;
    std::optional<HistoryEntry> diffBase_;
    std::shared_ptr<const Records::Trend> trend_;
    // Trends over the same records of one place, one per set of rows, the latest last.
    std::vector<std::shared_ptr<const Records::Trend>> trends_;
    int rescanning_ = 0;

    Target target_ = Target::wholeDisk();
};

} // namespace tokiro
