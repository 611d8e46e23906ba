#include "app/model.h"

#include "app/memory.h"
#include "scan/format.h"
#include "scan/paths.h"
#include "scan/scanner.h"
#include "scan/tree.h"
#include "scan/wording.h"

#include <QLocale>
#include <utility>

namespace tokiro {

namespace {

QString text(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

} // namespace

Model::Model(Services services, QObject* parent)
    : QObject(parent)
    , services_(std::move(services))
    , files_(services_.confirmation, services_.folderChooser, services_.revealer, services_.trasher)
    , records_(services_.store, this)
    , space_(DiskSpace::current()) {
    Memory::shareArenas();
}

Model::~Model() = default;

void Model::init(bool autoload) {
    renewCancel();
    setSpace(DiskSpace::current());
    setResult(nullptr);
    setSummary(std::nullopt);
    setScanning(false);
    setScanned(0, 0, {});
    setTab(0);
    setCompareBase(std::nullopt);
    setCategoryValue(std::nullopt);
    setFolderNode(nullptr);
    setSelectedNode(nullptr);
    setMessage({});
    setHistory({});
    setCurrentEntry(std::nullopt);
    setChanges(std::nullopt);
    setDiffNote({});
    setTarget(Target::wholeDisk());
    // The comparison token keeps counting: resetting it could let one from before match again.
    records_.renewDiffToken();
    const int token = records_.renewIndexToken();
    if (!autoload) return;
    // Read on the store's queue, after any save already queued: a large index must not keep
    // the window from painting. A scan or open started meanwhile keeps the screen.
    records_.readIndex([this, flag = records_.cancel(), token](std::vector<HistoryEntry> index) {
        if (!records_.wantsIndex(token)) return;
        setHistory(std::move(index));
        if (!flag->isCancelled() && !history_.empty()) open(history_.front());
    });
}

std::shared_ptr<CancelFlag> Model::renewCancel() {
    return records_.renewCancel();
}

// --- scan lifecycle

void Model::start(const Target& target) {
    setTarget(target);
    auto flag = renewCancel();
    setScanning(true);
    setScanned(0, 0, {});
    setResult(nullptr);
    setSummary(std::nullopt);
    setCurrentEntry(std::nullopt);
    setChanges(std::nullopt);
    records_.renewDiffToken(); // a comparison still underway belongs to the tree that was on screen
    setCompareBase(std::nullopt);
    setMessage({});

    launch(*QThreadPool::globalInstance(), [this, outbox = records_.outbox(), flag, target] {
        auto progress = [this, &outbox, &flag](std::int64_t count, std::int64_t bytes,
                                               const std::string& folder) {
            outbox->post([this, flag, count, bytes, folder] {
                if (!flag->isCancelled()) setScanned(count, bytes, folder);
            });
        };
        auto found = Scanner::scan(target.path(), *flag, progress);
        struct Outcome {
            std::optional<ScanResult> result;
            std::optional<Summary> summary;
            std::shared_ptr<const ScanResult> copy;
        };
        auto outcome = std::make_shared<Outcome>();
        if (found && found->root && !flag->isCancelled()) {
            outcome->summary.emplace(*found->root);
            // Copied here, while this job still owns the tree: once posted, the window's thread
            // may patch it, and copying it there would hold the window.
            outcome->copy = Memory::share(ScanResult{Tree::clone(*found->root), found->unreadable});
            outcome->result = std::move(found);
        }
        outbox->post([this, flag, target, outcome] {
            if (flag->isCancelled()) return;
            setScanning(false);
            if (outcome->result && outcome->summary) {
                apply(std::move(*outcome->result), std::move(*outcome->summary));
                shown_->copy = outcome->copy;
                save(std::move(outcome->copy), target);
            } else {
                setMessage(text(Wording::cannotScan));
            }
        });
    });
}

void Model::stop() {
    records_.cancel()->cancel();
    setScanning(false);
}

void Model::apply(ScanResult result, Summary summary, bool fromRecord) {
    auto shown = std::make_shared<Shown>();
    shown->result = std::move(result);
    shown->fromRecord = fromRecord;
    setResult(std::move(shown));
    // Choose before the summary moves in; the first declared category wins a tie.
    std::optional<Category> largest;
    std::int64_t best = 0;
    for (Category c : allCategories) {
        const auto it = summary.totals.find(c);
        const std::int64_t total = it == summary.totals.end() ? 0 : it->second;
        if (!largest || total > best) {
            largest = c;
            best = total;
        }
    }
    setSummary(std::move(summary));
    setFolderNode(shown_->result.root.get());
    setSelectedNode(nullptr);
    setCategoryValue(largest);
    // The volume of the place shown: a folder may sit on a volume of its own.
    setSpace(DiskSpace::holding(target_.path()));
}

void Model::leaveResults() {
    setResult(nullptr);
    setSummary(std::nullopt);
}

// --- records

void Model::open(const HistoryEntry& entry) {
    auto flag = renewCancel();
    setScanning(false);
    setMessage({});
    records_.open(entry, flag, [this, flag, entry](std::shared_ptr<RecordJobs::Loaded> outcome) {
        if (flag->isCancelled()) return;
        if (!outcome->first || !outcome->second) {
            setMessage(text(Wording::cannotOpen));
            return;
        }
        setTarget(Store::target(entry));
        apply(std::move(*outcome->first), std::move(*outcome->second), true);
        setSpace(DiskSpace{entry.total, entry.free});
        setCurrentEntry(entry);
        setChanges(std::nullopt);
        records_.renewDiffToken();
        setCompareBase(std::nullopt);
    });
}

void Model::save(std::shared_ptr<const ScanResult> copy, const Target& target) {
    // The store serialises the scan job's copy: the tree on screen may be patched meanwhile.
    records_.save(std::move(copy), target, DiskSpace::holding(target.path()),
                  [this, saved = std::weak_ptr<Shown>(shown_)](std::variant<HistoryEntry, StoreError> outcome,
                                                               std::vector<HistoryEntry> index) {
                      if (auto* error = std::get_if<StoreError>(&outcome)) {
                          setMessage(text(Wording::cannotSave) + text(error->description));
                          return;
                      }
                      setHistory(std::move(index));
                      // Only while the saved tree is still the one on screen.
                      const auto still = saved.lock();
                      if (!still || still != shown_) return;
                      setCurrentEntry(std::get<HistoryEntry>(std::move(outcome)));
                      loadDiff();
                  });
}

void Model::loadDiff() {
    if (!currentEntry_ || !hasResult()) return;
    const HistoryEntry current = *currentEntry_;
    const auto earlier = [&current](const HistoryEntry& e) {
        return e.path == current.path && e.date < current.date;
    };
    const HistoryEntry* base = nullptr;
    if (compareBase_) {
        for (const auto& e : history_)
            if (e.id == compareBase_->id && earlier(e)) {
                base = &e;
                break;
            }
    }
    if (!base)
        for (const auto& e : history_)
            if (earlier(e)) {
                base = &e;
                break;
            }
    // Every outcome takes a new token, so a comparison still running cannot overwrite this one.
    const int token = records_.renewDiffToken();
    if (!base) {
        setChanges(std::vector<Change>{});
        setDiffNote(text(Wording::noEarlier));
        return;
    }
    if (const auto* known = comparedWith(current, *base)) {
        showComparison(current, *base, known->changes, known->total);
        return;
    }
    setChanges(std::nullopt);
    // The job needs a tree no Trash move patches meanwhile: the scan job's copy while it is
    // still the tree on screen; a record that no Trash move has touched is read again on the
    // job's thread. Only a tree patched since it was posted is copied here.
    std::shared_ptr<const ScanResult> now = shown_->copy;
    const bool reread = !now && shown_->fromRecord && shown_->detached.empty();
    if (!now && !reread) {
        now = Memory::share(ScanResult{Tree::clone(*shown_->result.root)});
    }
    std::weak_ptr<Shown> compared = shown_;
    const std::size_t moved = shown_->detached.size();
    records_.compare(reread ? nullptr : std::move(now), current, *base,
                     [this, baseEntry = *base, current, token, compared,
                      moved](std::shared_ptr<std::optional<RecordJobs::Compared>> outcome, bool opened) {
                         // Kept even when no longer wanted on screen, while the tree it was made of is shown
                         // as it was.
                         const auto still = compared.lock();
                         if (*outcome && still && still == shown_ && still->detached.size() == moved)
                             still->compared.push_back(**outcome);
                         if (records_.diffToken() != token) return;
                         if (!*outcome) {
                             setChanges(std::vector<Change>{});
                             setDiffNote(text(opened ? Wording::baseUnreadable : Wording::cannotOpen));
                             return;
                         }
                         showComparison(current, baseEntry, std::move((*outcome)->changes),
                                        (*outcome)->total);
                     });
}

void Model::showComparison(const HistoryEntry& current, const HistoryEntry& base, std::vector<Change> changes,
                           std::int64_t total) {
    setChanges(std::move(changes));
    setDiffNote(when(base.date) + text(Wording::diffArrow) + when(current.date) + text(Wording::diffTotal) +
                signedFormat(total));
}

const RecordJobs::Compared* Model::comparedWith(const HistoryEntry& current, const HistoryEntry& base) const {
    for (const auto& c : shown_->compared)
        if (c.current == current.id && c.base == base.id && records_.stillSame(c)) return &c;
    return nullptr;
}

void Model::compare(const std::optional<HistoryEntry>& base) {
    setCompareBase(base);
    loadDiff();
}

void Model::compare(const EntryRef& base) {
    compare(base.valid() ? std::optional<HistoryEntry>(base.entry()) : std::nullopt);
}

Alert Model::deleteAlert(const HistoryEntry& entry) const {
    return Alert{
        std::string(Wording::deleteQuestion),
        (when(entry.date) + QStringLiteral("　") + title(entry) + QStringLiteral("　") + format(entry.used()))
                .toStdString() +
            std::string(Wording::deleteNote),
        std::string(Wording::cancelLabel), std::string(Wording::deleteLabel)};
}

void Model::deleteRecord(const HistoryEntry& entry) {
    if (!services_.confirmation.confirm(deleteAlert(entry))) return;
    records_.remove(entry, [this, entry](std::optional<StoreError> error, std::vector<HistoryEntry> index) {
        if (error) {
            setMessage(text(Wording::cannotDelete) + text(error->description));
            return;
        }
        setHistory(std::move(index));
        if (shown_)
            std::erase_if(shown_->compared, [&entry](const RecordJobs::Compared& c) {
                return c.base == entry.id || c.current == entry.id;
            });
        if (compareBase_ && compareBase_->id == entry.id) setCompareBase(std::nullopt);
        if (tab_ == differenceTab) loadDiff();
        setMessage(text(Wording::deleted));
    });
}

QString Model::when(double seconds) {
    return when(dateOf(seconds));
}

QString Model::when(const QDateTime& date) {
    if (!date.isValid()) return {};
    return QLocale(QLocale::Japanese, QLocale::Japan)
        .toString(date.toLocalTime(), QStringLiteral("M/d HH:mm"));
}

QString Model::title(const HistoryEntry& entry) {
    if (entry.kind == "whole") return text(Target::wholeDisk().rootTitle());
    if (entry.kind == "home") return text(Wording::home);
    return text(Paths::lastPathComponent(entry.path));
}

QString Model::format(qint64 bytes) {
    return text(tokiro::format(bytes));
}
QString Model::signedFormat(qint64 delta) {
    return text(tokiro::signedFormat(delta));
}

// --- files

Alert Model::trashAlert(const std::string& path, std::int64_t size) {
    return FileActions::trashAlert(path, size);
}

void Model::trash(Node* node) {
    if (!node) return;
    // The alert runs a nested event loop in which a finished open or scan may replace the tree:
    // afterwards the node is reached again through a handle that knows whether it still lives.
    const NodeRef handle = ref(node);
    auto outcome = files_.trash(Paths::plain(node->path()), node->size, node->isDirectory, storedNames());
    if (!outcome.moved && !outcome.gone) {
        if (!outcome.message.empty()) setMessage(text(outcome.message));
        return;
    }
    Node* live = handle.node();
    if (live && hasResult() && Tree::attached(live, shown_->result.root.get())) {
        Node* parent = live->parent;
        if (auto owned = Tree::detach(live)) {
            shown_->detached.push_back(std::move(owned));
            // Comparisons and the scan job's copy are of the tree before the move.
            shown_->copy.reset();
            shown_->compared.clear();
            emit resultChanged();
            if (folder_ && Tree::within(folder_, live)) {
                setFolderNode(parent);
                setSelectedNode(nullptr);
            }
            if (selected_ && Tree::within(selected_, live)) setSelectedNode(nullptr);
            setSummary(Summary(*shown_->result.root));
            setSpace(DiskSpace::holding(target_.path()));
        }
    }
    setMessage(text(outcome.message));
}

void Model::reveal(const Node* node) {
    if (!node) return;
    if (auto refused = files_.reveal(Paths::plain(node->path()), storedNames())) setMessage(text(*refused));
}

void Model::revealChange(const ChangeValue& change) {
    // Nothing to show once it is gone.
    if (change.change().after <= 0) return;
    // A change names its item by the scanned bytes only when the tree on screen is a scan.
    if (auto refused = files_.reveal(Paths::plain(change.change().path), storedNames()))
        setMessage(text(*refused));
}

void Model::chooseFolder() {
    if (auto path = files_.chooseFolder()) start(Target::folder(*path));
}

// --- reading

NodeRef Model::ref(const Node* node) const {
    if (!node || !shown_) return {};
    return NodeRef(const_cast<Node*>(node), std::weak_ptr<const void>(shown_));
}

NodeRef Model::root() const {
    return hasResult() ? ref(shown_->result.root.get()) : NodeRef();
}

qint64 Model::categoryTotal(int raw) const {
    const auto c = categoryFromRaw(raw);
    if (!c || !summary_) return 0;
    const auto it = summary_->totals.find(*c);
    return it == summary_->totals.end() ? 0 : it->second;
}

QList<NodeRef> Model::categoryItems(int raw) const {
    QList<NodeRef> out;
    const auto c = categoryFromRaw(raw);
    if (!c || !summary_ || !hasResult()) return out;
    const auto it = summary_->items.find(*c);
    if (it == summary_->items.end()) return out;
    for (const Node* n : it->second)
        out.append(ref(n));
    return out;
}

QList<EntryRef> Model::history() const {
    QList<EntryRef> out;
    for (const auto& e : history_)
        out.append(EntryRef(e));
    return out;
}

QList<ChangeValue> Model::changes() const {
    QList<ChangeValue> out;
    if (changes_)
        for (const auto& c : *changes_)
            out.append(ChangeValue(c));
    return out;
}

bool Model::storedNames() const {
    return !shown_ || shown_->fromRecord;
}

bool Model::owns(const Node* node) const {
    return hasResult() && Tree::attached(node, shown_->result.root.get());
}

// --- writing; each setter notifies only on a real change

void Model::setResult(std::shared_ptr<Shown> shown) {
    if (shown == shown_) return;
    // Handles into the old tree must not outlive it: the old summary's items and the folder
    // and selection go first, while the old tree still exists.
    if (summary_) {
        summary_.reset();
        emit summaryChanged();
    }
    setFolderNode(nullptr);
    setSelectedNode(nullptr);
    auto old = std::exchange(shown_, std::move(shown));
    emit resultChanged();
    // Freed here unless a job still holds it (a copy held by a job gives back when it goes).
    if (old && old.use_count() == 1) {
        old.reset();
        Memory::giveBack();
    }
}

void Model::setSummary(std::optional<Summary> summary) {
    if (!summary && !summary_) return;
    summary_ = std::move(summary);
    emit summaryChanged();
}

void Model::setSpace(const DiskSpace& space) {
    if (space.total == space_.total && space.free == space_.free) return;
    space_ = space;
    emit spaceChanged();
}

void Model::setScanning(bool value) {
    if (value == scanning_) return;
    scanning_ = value;
    emit scanningChanged();
}

void Model::setScanned(std::int64_t count, std::int64_t bytes, const std::string& path) {
    if (count != scannedCount_) {
        scannedCount_ = count;
        emit scannedCountChanged();
    }
    if (bytes != scannedBytes_) {
        scannedBytes_ = bytes;
        emit scannedBytesChanged();
    }
    if (path != scannedPath_) {
        scannedPath_ = path;
        emit scannedPathChanged();
    }
}

void Model::setTab(int tab) {
    if (tab < 0 || tab > differenceTab || tab == tab_) return;
    tab_ = tab;
    emit tabChanged();
}

void Model::setCompareBase(std::optional<HistoryEntry> entry) {
    if (entry == compareBase_) return;
    compareBase_ = std::move(entry);
    emit compareBaseChanged();
}

void Model::setCategory(int raw) {
    setCategoryValue(raw < 0 ? std::nullopt : categoryFromRaw(raw));
}

void Model::setCategoryValue(std::optional<Category> category) {
    if (category == category_) return;
    category_ = category;
    emit categoryChanged();
}

void Model::setFolder(const NodeRef& node) {
    Node* n = node.node();
    if (n && !owns(n)) return;
    setFolderNode(n);
}

void Model::setSelected(const NodeRef& node) {
    Node* n = node.node();
    if (n && !owns(n)) return;
    setSelectedNode(n);
}

void Model::setFolderNode(Node* node) {
    if (node == folder_) return;
    folder_ = node;
    emit folderChanged();
}

void Model::setSelectedNode(Node* node) {
    if (node == selected_) return;
    selected_ = node;
    emit selectedChanged();
}

void Model::setMessage(const QString& message) {
    if (message == message_) return;
    message_ = message;
    emit messageChanged();
}

void Model::setHistory(std::vector<HistoryEntry> history) {
    if (history == history_) return;
    history_ = std::move(history);
    emit historyChanged();
}

void Model::setCurrentEntry(std::optional<HistoryEntry> entry) {
    if (entry == currentEntry_) return;
    currentEntry_ = std::move(entry);
    emit currentEntryChanged();
}

void Model::setChanges(std::optional<std::vector<Change>> changes) {
    if (changes == changes_) return;
    changes_ = std::move(changes);
    emit changesChanged();
}

void Model::setDiffNote(const QString& note) {
    if (note == diffNote_) return;
    diffNote_ = note;
    emit diffNoteChanged();
}

void Model::setTarget(const Target& target) {
    if (target == target_) return;
    target_ = target;
    emit targetChanged();
}

} // namespace tokiro
