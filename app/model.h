#pragma once

#include "app/disk_gate.h"
#include "app/dupes_control.h"
#include "app/record_control.h"
#include "app/records.h"
#include "app/scan_control.h"
#include "app/screen.h"
#include "app/search_control.h"
#include "app/services.h"
#include "app/settings.h"
#include "app/values.h"
#include "store/record.h"
#include "store/store.h"
#include "tree/node.h"
#include "tree/summary.h"
#include "tree/target.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>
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
    // The settings' file; empty: the user's (Settings::defaultFile).
    QString settingsFile = {};
};

// The main window's state and actions as QML reads and calls them: a façade over the screen
// (Screen: the tree on screen, the folder, selection, tab and message), the walks (ScanControl:
// scans, imports, the walk of one folder), the records (RecordControl: the index, open, save,
// compare, delete, trend) and the gate to this machine's disk (DiskGate). Each owns its part of
// the state and is the only writer of it; Model keeps the properties the views bind, passes their
// notifications on, and keeps no state of its own. Main thread only.
class Model : public QObject {
    Q_OBJECT

    Q_PROPERTY(tokiro::SpaceValue space READ space NOTIFY spaceChanged FINAL)
    // `result`: the root of the tree on screen (invalid while none) and its unreadable count.
    Q_PROPERTY(bool hasResult READ hasResult NOTIFY resultChanged FINAL)
    Q_PROPERTY(tokiro::NodeRef root READ root NOTIFY resultChanged FINAL)
    Q_PROPERTY(qint64 unreadable READ unreadable NOTIFY resultChanged FINAL)
    // `summary`: read through categoryTotal/categoryItems.
    Q_PROPERTY(bool hasSummary READ hasSummary NOTIFY summaryChanged FINAL)
    Q_PROPERTY(bool scanning READ scanning NOTIFY scanningChanged FINAL)
    Q_PROPERTY(qint64 scannedCount READ scannedCount NOTIFY scannedCountChanged FINAL)
    Q_PROPERTY(qint64 scannedBytes READ scannedBytes NOTIFY scannedBytesChanged FINAL)
    Q_PROPERTY(QString scannedPath READ scannedPath NOTIFY scannedPathChanged FINAL)
    Q_PROPERTY(int tab READ tab WRITE setTab NOTIFY tabChanged FINAL)
    Q_PROPERTY(tokiro::EntryRef compareBase READ compareBase NOTIFY compareBaseChanged FINAL)
    // Category raw value, -1 for none.
    Q_PROPERTY(int category READ category WRITE setCategory NOTIFY categoryChanged FINAL)
    Q_PROPERTY(tokiro::NodeRef folder READ folder WRITE setFolder NOTIFY folderChanged FINAL)
    // A folder visited before the current one is still in the tree.
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY visitedChanged FINAL)
    Q_PROPERTY(tokiro::NodeRef selected READ selected WRITE setSelected NOTIFY selectedChanged FINAL)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged FINAL)
    // The message tells of a failure or a refusal (drawn as an error), not of something done.
    Q_PROPERTY(bool messageIsError READ messageIsError NOTIFY messageChanged FINAL)
    // Where the records are kept, in its display form.
    Q_PROPERTY(QString recordsFolder READ recordsFolder CONSTANT FINAL)
    Q_PROPERTY(QList<tokiro::EntryRef> history READ history NOTIFY historyChanged FINAL)
    Q_PROPERTY(tokiro::EntryRef currentEntry READ currentEntry NOTIFY currentEntryChanged FINAL)
    // `changes`: none while not computed (hasChanges false), else the list (maybe empty).
    Q_PROPERTY(bool hasChanges READ hasChanges NOTIFY changesChanged FINAL)
    Q_PROPERTY(QList<tokiro::ChangeValue> changes READ changes NOTIFY changesChanged FINAL)
    Q_PROPERTY(QString diffNote READ diffNote NOTIFY diffNoteChanged FINAL)
    // The changed items the list leaves out, and their bytes: with the rows, the note's total.
    Q_PROPERTY(double leftOutCount READ leftOutCount NOTIFY changesChanged FINAL)
    Q_PROPERTY(double leftOutBytes READ leftOutBytes NOTIFY changesChanged FINAL)

    Q_PROPERTY(QString rootTitle READ rootTitle NOTIFY targetChanged FINAL)
    // The tree is another machine's, read from its export: no file action applies to it, and
    // the free and total space of its disk are unknown (`space` is zero).
    Q_PROPERTY(bool imported READ imported NOTIFY targetChanged FINAL)

    // The line under the results: entries, folders, unreadable places, the walk's time and its
    // date; what the result does not know is left out.
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY statusChanged FINAL)
    // The unreadable places the result kept, and whether it holds fewer than its count.
    Q_PROPERTY(QList<tokiro::PlaceValue> unreadablePlaces READ unreadablePlaces NOTIFY resultChanged FINAL)
    Q_PROPERTY(bool unreadableCut READ unreadableCut NOTIFY resultChanged FINAL)
    // A folder of the tree on screen was walked again since it was scanned or opened: it is no
    // longer what its record holds.
    Q_PROPERTY(bool partlyRescanned READ partlyRescanned NOTIFY resultChanged FINAL)
    // How many folder walks are underway.
    Q_PROPERTY(int rescanning READ rescanning NOTIFY rescanningChanged FINAL)
    // Several rows picked at once (Ctrl-click, Shift-click, Shift+arrows): the selection among
    // them, their count and their bytes (one inside another counted once), and where a range
    // starts.
    Q_PROPERTY(QList<tokiro::NodeRef> picks READ picks NOTIFY picksChanged FINAL)
    Q_PROPERTY(int pickCount READ pickCount NOTIFY picksChanged FINAL)
    Q_PROPERTY(qint64 pickedBytes READ pickedBytes NOTIFY picksChanged FINAL)
    Q_PROPERTY(tokiro::NodeRef anchor READ anchor NOTIFY picksChanged FINAL)
    // The search for copies of the same file below a folder, and what it found.
    Q_PROPERTY(tokiro::DupesControl* copies READ copies CONSTANT FINAL)
    // The names of the tree on screen are ready for `findByName`.
    Q_PROPERTY(bool searchReady READ searchReady NOTIFY searchReadyChanged FINAL)
    // The patterns of names and paths the scans to come leave out (the settings window's list).
    Q_PROPERTY(QStringList exclusions READ exclusions NOTIFY exclusionsChanged FINAL)

public:
    static constexpr int differenceTab = Screen::differenceTab;

    // What the views may ask the gate about (see `refusal`).
    enum class FileAction { Trash, Reveal, Open, CopyPath, Rescan, FindCopies };
    Q_ENUM(FileAction)

    explicit Model(Services services, QObject* parent = nullptr);
    ~Model() override;

    // Every field back to its initial value; with `autoload`, reads the index and opens the
    // newest record in the background.
    Q_INVOKABLE void init(bool autoload);

    // Scan lifecycle.
    void start(const Target& target) { scans_.start(target); }
    Q_INVOKABLE void startWholeDisk() { start(Target::wholeDisk()); }
    Q_INVOKABLE void startHome() { start(Target::home()); }
    // The place again; the folder tab stays in the folder shown when the walk still finds it.
    Q_INVOKABLE void rescan();
    // Reads an ncdu or gdu export on the shared pool. Only an export read whole replaces the
    // tree on screen and is kept as a record; otherwise `message` says why and nothing changes.
    void importFile(const std::string& path) { scans_.importFile(path); }
    Q_INVOKABLE void importFile(const QString& path);
    // The file picker, then importFile.
    Q_INVOKABLE void chooseImport();
    Q_INVOKABLE void stop() { scans_.stop(); }
    // Stops the walks of single folders under way (Escape while one runs) and says so; the tree
    // stays as it was.
    Q_INVOKABLE void stopRescans();
    // Puts a finished result on screen; the model takes ownership of the tree. `fromRecord`:
    // its names are a record's text, not the file system's bytes (see trash and reveal).
    // `began`: when the walk that found it began (seconds since 1970), by default now.
    void apply(ScanResult result, Summary summary, bool fromRecord = false, std::optional<double> began = {});
    // Back to the start screen ("another place"): result and summary to none.
    Q_INVOKABLE void leaveResults();

    // Records.
    void open(const HistoryEntry& entry);
    Q_INVOKABLE void open(const tokiro::EntryRef& entry) { open(entry.entry()); }
    Q_INVOKABLE void loadDiff() { records_.loadDiff(); }
    void compare(const std::optional<HistoryEntry>& base) { records_.compare(base); }
    // An invalid entry returns to the automatic choice.
    Q_INVOKABLE void compare(const tokiro::EntryRef& base);
    void deleteRecord(const HistoryEntry& entry) { records_.remove(entry); }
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
    // Several items after one question (how many and how much), each through the gate and the
    // guard; the message names what did not move. The tree is patched once.
    DiskGate::BatchOutcome trashAll(const std::vector<Node*>& nodes);
    Q_INVOKABLE void trashAll(const QList<tokiro::NodeRef>& nodes);
    void reveal(const Node* node);
    Q_INVOKABLE void reveal(const tokiro::NodeRef& node) { reveal(node.node()); }
    // The item a comparison row names, by its stored path (which may no longer exist).
    Q_INVOKABLE void revealChange(const tokiro::ChangeValue& change);
    // The item of the tree on screen that a comparison row names, so that its row offers the
    // same menu and Trash as the other lists; none when it is gone or the tree lacks it.
    Q_INVOKABLE tokiro::NodeRef changeNode(const tokiro::ChangeValue& change) const;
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
    void rescanFolder(Node* folder) { scans_.rescanFolder(folder); }
    Q_INVOKABLE void rescanFolder(const tokiro::NodeRef& folder) { rescanFolder(folder.node()); }
    // Adds the row's item to the picks, or takes it out (a Ctrl-click).
    Q_INVOKABLE void togglePick(const tokiro::NodeRef& node) { screen_.togglePick(node.node()); }
    // The picks become the rows from the anchor to `current`, which the view lists (a Shift-click).
    Q_INVOKABLE void pickRange(const QList<tokiro::NodeRef>& rows, const tokiro::NodeRef& current);
    Q_INVOKABLE bool isPicked(const tokiro::NodeRef& node) const;
    QList<NodeRef> picks() const;
    int pickCount() const { return static_cast<int>(screen_.picks().size()); }
    qint64 pickedBytes() const;
    NodeRef anchor() const { return ref(screen_.anchor()); }
    // Looks for copies of the same file below the folder, on the shared pool; `copies` shows it.
    void findCopies(Node* folder) { copies_.find(folder); }
    Q_INVOKABLE void findCopies(const tokiro::NodeRef& folder) { findCopies(folder.node()); }
    DupesControl* copies() { return &copies_; }
    // The items of the tree on screen whose name holds `query` (NFKC and case folded on both
    // sides), largest first, at most SearchControl::limit; and the folder tab at one of them.
    Q_INVOKABLE QList<tokiro::NodeRef> findByName(const QString& query) const;
    Q_INVOKABLE void goTo(const tokiro::NodeRef& node) { search_.goTo(node.node()); }
    bool searchReady() const { return search_.ready(); }

    // The settings' patterns: empty when done, else why they could not be kept.
    Q_INVOKABLE QString addExclusion(const QString& pattern) { return settings_.addExclusion(pattern); }
    Q_INVOKABLE QString removeExclusion(int index) { return settings_.removeExclusion(index); }
    QStringList exclusions() const;
    const Settings& settings() const { return settings_; }

    // To the folder shown before the current one, passing over those a Trash move took out of
    // the tree; clears the selection. Nothing when there is none.
    Q_INVOKABLE void back();

    // Short texts of records: "M/d HH:mm" in local time, the year first for another year than
    // this one (empty for a date that is no date: not finite or beyond the records' range), and
    // the place.
    static QString when(double seconds) { return RecordTexts::when(seconds); }
    Q_INVOKABLE static QString when(const QDateTime& date) { return dateText(date, true); }
    static QString title(const HistoryEntry& entry) { return RecordTexts::title(entry); }
    Q_INVOKABLE static QString title(const tokiro::EntryRef& entry) { return title(entry.entry()); }
    // "M/d HH:mm　place　size" of a record (without the place unless `withTitle`): its own total,
    // the root's size, left out where an older index did not keep it.
    static QString recordText(const HistoryEntry& entry, bool withTitle = true) {
        return RecordTexts::line(entry, withTitle);
    }
    Q_INVOKABLE static QString format(qint64 bytes) { return RecordTexts::size(bytes); }
    Q_INVOKABLE static QString signedFormat(qint64 delta) { return RecordTexts::signedSize(delta); }

    // The alerts the actions show, exposed so their texts can be checked.
    static Alert trashAlert(const std::string& path, std::int64_t size) {
        return DiskGate::trashAlert(path, size);
    }
    [[nodiscard]] Alert deleteAlert(const HistoryEntry& entry) const { return records_.deleteAlert(entry); }

    // The summary's bytes for one category (raw value), and its largest items.
    Q_INVOKABLE qint64 categoryTotal(int category) const;
    Q_INVOKABLE QList<tokiro::NodeRef> categoryItems(int category) const;
    // A handle on a node of the tree on screen.
    NodeRef ref(const Node* node) const { return screen_.ref(node); }

    // Field readers.
    SpaceValue space() const { return SpaceValue(screen_.space()); }
    const DiskSpace& diskSpace() const { return screen_.space(); }
    bool hasResult() const { return screen_.hasResult(); }
    const ScanResult* result() const { return screen_.result(); }
    NodeRef root() const { return hasResult() ? ref(result()->root.get()) : NodeRef(); }
    qint64 unreadable() const { return hasResult() ? result()->unreadable : 0; }
    bool hasSummary() const { return summary().has_value(); }
    const std::optional<Summary>& summary() const { return screen_.summary(); }
    bool scanning() const { return scans_.scanning(); }
    qint64 scannedCount() const { return scans_.scannedCount(); }
    qint64 scannedBytes() const { return scans_.scannedBytes(); }
    QString scannedPath() const { return QString::fromUtf8(scans_.scannedPath()); }
    int tab() const { return screen_.tab(); }
    EntryRef compareBase() const { return compareBaseEntry() ? EntryRef(*compareBaseEntry()) : EntryRef(); }
    const std::optional<HistoryEntry>& compareBaseEntry() const { return records_.compareBase(); }
    int category() const { return screen_.category() ? id(*screen_.category()) : -1; }
    NodeRef folder() const { return ref(screen_.folder()); }
    Node* folderNode() const { return screen_.folder(); }
    bool canGoBack() const { return screen_.canGoBack(); }
    NodeRef selected() const { return ref(screen_.selected()); }
    Node* selectedNode() const { return screen_.selected(); }
    QString message() const { return screen_.message(); }
    bool messageIsError() const { return screen_.messageIsError(); }
    QString recordsFolder() const;
    QList<EntryRef> history() const;
    const std::vector<HistoryEntry>& historyEntries() const { return records_.history(); }
    EntryRef currentEntry() const { return current() ? EntryRef(*current()) : EntryRef(); }
    const std::optional<HistoryEntry>& current() const { return records_.current(); }
    bool hasChanges() const { return changeList().has_value(); }
    QList<ChangeValue> changes() const;
    const std::optional<std::vector<Change>>& changeList() const { return records_.changes(); }
    QString diffNote() const { return records_.diffNote(); }
    double leftOutCount() const { return static_cast<double>(records_.leftOut().count); }
    double leftOutBytes() const { return static_cast<double>(records_.leftOut().delta); }
    // The trend of the current record's place over the rows of the comparison on screen, while
    // the difference tab shows a comparison and the place has two records or more; else null.
    // Kept per set of the place's records until one of them is saved or deleted.
    const std::shared_ptr<const Records::Trend>& trend() const { return records_.trend(); }
    // The record the comparison on screen was made with (none without one); set with diffNote.
    const std::optional<HistoryEntry>& diffBase() const { return records_.diffBase(); }
    QString rootTitle() const { return QString::fromUtf8(target().rootTitle()); }
    bool imported() const { return screen_.imported(); }
    QString statusLine() const;
    QList<PlaceValue> unreadablePlaces() const;
    bool unreadableCut() const { return hasResult() && result()->placesCut; }
    bool partlyRescanned() const { return hasResult() && screen_.shown()->partial; }
    int rescanning() const { return scans_.rescanning(); }

    const Target& target() const { return screen_.target(); }
    void setTarget(const Target& target) { screen_.setTarget(target); }
    int diffToken() const { return jobs_.diffToken(); }
    std::shared_ptr<CancelFlag> cancel() const { return jobs_.cancel(); }
    const Store& store() const { return jobs_.store(); }

    void setTab(int tab);
    void setCategory(int category);
    void setFolder(const tokiro::NodeRef& node);
    void setSelected(const tokiro::NodeRef& node);

    // The pool that runs saves and deletes one after another.
    QThreadPool& storeQueue() { return jobs_.storeQueue(); }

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
    void picksChanged();
    void exclusionsChanged();
    void searchReadyChanged();
    // The search showed an item on the folder tab (goTo).
    void wentTo();

private:
    Services services_;
    RecordJobs jobs_;
    DiskGate gate_;
    Screen screen_;
    RecordControl records_;
    Settings settings_;
    ScanControl scans_;
    DupesControl copies_;
    SearchControl search_;
};

} // namespace tokiro
