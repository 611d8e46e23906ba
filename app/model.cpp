#include "app/model.h"

#include "app/memory.h"
#include "exchange/ncdu_import.h"
#include "scan/format.h"
#include "scan/paths.h"
#include "scan/rescan.h"
#include "scan/scanner.h"
#include "scan/tree.h"
#include "scan/wording.h"

#include <QFile>
#include <QLocale>
#include <algorithm>
#include <chrono>
#include <utility>

namespace tokiro {

namespace {

QString text(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Seconds since 1970, for the start of a walk: an item changed after it is not the one found.
double now() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

QString count(std::int64_t n) {
    return QLocale(QLocale::Japanese, QLocale::Japan).toString(static_cast<qlonglong>(n));
}

// A copy of the tree with everything the walk found out about it.
std::shared_ptr<const ScanResult> copyOf(const ScanResult& r) {
    ScanResult copy(Tree::clone(*r.root), r.unreadable);
    copy.entries = r.entries;
    copy.folders = r.folders;
    copy.seconds = r.seconds;
    copy.places = r.places;
    copy.placesCut = r.placesCut;
    return Memory::share(std::move(copy));
}

} // namespace

Model::Model(Services services, QObject* parent)
    : QObject(parent)
    , services_(std::move(services))
    , gate_(services_.confirmation, services_.folderChooser, services_.revealer, services_.trasher,
            services_.desktop)
    , records_(services_.store, this)
    , space_(DiskSpace::current()) {
    Memory::shareArenas();
    connect(this, &Model::resultChanged, this, &Model::statusChanged);
    connect(this, &Model::currentEntryChanged, this, &Model::statusChanged);
    // A Trash move or any other change of the tree may take visited folders out of it.
    connect(this, &Model::resultChanged, this, &Model::visitedChanged);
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
    trends_.clear();
    records_.renewTrendToken();
    setTrend(nullptr);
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
    if (auto refused = gate_.walkRefusal(target)) {
        setMessage(text(*refused));
        return;
    }
    setTarget(target);
    auto flag = renewCancel();
    setScanning(true);
    setScanned(0, 0, {});
    setResult(nullptr);
    setSummary(std::nullopt);
    setCurrentEntry(std::nullopt);
    setChanges(std::nullopt);
    records_.renewTrendToken();
    setTrend(nullptr);
    records_.renewDiffToken(); // a comparison still underway belongs to the tree that was on screen
    setCompareBase(std::nullopt);
    setMessage({});

    launch(*QThreadPool::globalInstance(), [this, outbox = records_.outbox(), flag, target, began = now()] {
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
            outcome->copy = copyOf(*found);
            outcome->result = std::move(found);
        }
        outbox->post([this, flag, target, outcome, began] {
            if (flag->isCancelled()) return;
            setScanning(false);
            if (outcome->result && outcome->summary) {
                apply(std::move(*outcome->result), std::move(*outcome->summary), false, began);
                shown_->copy = outcome->copy;
                shown_->scanned = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000;
                emit statusChanged();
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

void Model::apply(ScanResult result, Summary summary, bool fromRecord, std::optional<double> began) {
    auto shown = std::make_shared<Shown>();
    shown->result = std::move(result);
    shown->fromRecord = fromRecord;
    shown->began = began.value_or(now());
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
    setSpace(spaceOf(target_));
}

DiskSpace Model::spaceOf(const Target& target) const {
    if (target.kind() == Target::Kind::imported) return DiskSpace{};
    // The volume of the place shown: a folder may sit on a volume of its own.
    return DiskSpace::holding(target.path());
}

void Model::leaveResults() {
    setResult(nullptr);
    setSummary(std::nullopt);
    // Another machine's disk is unknown; the start screen shows this one's again, as for the
    // whole disk, not the other machine's place.
    if (imported()) {
        setTarget(Target::wholeDisk());
        setSpace(DiskSpace::current());
    }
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
        // The record was saved once its walk was over: the walk began its duration before.
        const double began = entry.date - std::max(0.0, outcome->first->seconds.value_or(0));
        apply(std::move(*outcome->first), std::move(*outcome->second), true, began);
        setSpace(DiskSpace{entry.total, entry.free});
        setCurrentEntry(entry);
        setChanges(std::nullopt);
        records_.renewDiffToken();
        setCompareBase(std::nullopt);
    });
}

void Model::importFile(const QString& path) {
    importFile(QFile::encodeName(path).toStdString());
}

void Model::chooseImport() {
    if (auto path = services_.folderChooser.chooseExport()) importFile(*path);
}

void Model::importFile(const std::string& path) {
    // Like an open: it stops a scan or an open underway, and a later one drops it.
    auto flag = renewCancel();
    setScanning(false);
    setMessage(text(Wording::importing));
    launch(*QThreadPool::globalInstance(), [this, outbox = records_.outbox(), flag, path] {
        struct Outcome {
            std::optional<ScanResult> result;
            std::optional<Summary> summary;
            std::shared_ptr<const ScanResult> copy;
            std::optional<Target> target;
            std::optional<double> date;
            std::string failure;
        };
        auto outcome = std::make_shared<Outcome>();
        auto read = Exchange::importFile(path, *flag);
        if (auto* error = std::get_if<Exchange::ImportError>(&read)) {
            outcome->failure = Exchange::failureText(*error);
        } else {
            auto& imported = std::get<Exchange::Imported>(read);
            outcome->summary.emplace(*imported.result.root);
            outcome->copy =
                Memory::share(ScanResult(Tree::clone(*imported.result.root), imported.result.unreadable));
            outcome->target = Target::imported(imported.result.root->name.str(), Exchange::originLabel(path));
            // The record's time is when the other machine was scanned, so that exports imported
            // out of order still compare oldest to newest.
            if (imported.timestamp > 0 && Records::isValidDate(imported.timestamp))
                outcome->date = imported.timestamp;
            outcome->result = std::move(imported.result);
        }
        outbox->post([this, flag, outcome] {
            if (flag->isCancelled()) return;
            if (!outcome->result) {
                setMessage(text(outcome->failure));
                return;
            }
            setTarget(*outcome->target);
            // Its names are another machine's: nothing here may be acted on by them.
            apply(std::move(*outcome->result), std::move(*outcome->summary), true);
            shown_->copy = outcome->copy;
            setCurrentEntry(std::nullopt);
            setChanges(std::nullopt);
            records_.renewDiffToken();
            setCompareBase(std::nullopt);
            setMessage({});
            save(std::move(outcome->copy), *outcome->target, outcome->date);
        });
    });
}

void Model::save(std::shared_ptr<const ScanResult> copy, const Target& target, std::optional<double> date) {
    // The store serialises the scan job's copy: the tree on screen may be patched meanwhile.
    records_.save(std::move(copy), target, spaceOf(target), date,
                  [this, saved = std::weak_ptr<Shown>(shown_)](std::variant<HistoryEntry, StoreError> outcome,
                                                               std::vector<HistoryEntry> index) {
                      if (auto* error = std::get_if<StoreError>(&outcome)) {
                          setMessage(text(Wording::cannotSave) + text(error->description));
                          return;
                      }
                      const HistoryEntry& entry = std::get<HistoryEntry>(outcome);
                      // An import older than its place's newest records is pruned by its own save.
                      const bool kept = std::ranges::any_of(
                          index, [&entry](const HistoryEntry& e) { return e.id == entry.id; });
                      setHistory(std::move(index));
                      dropTrends(entry.path);
                      // Only while the saved tree is still the one on screen.
                      const auto still = saved.lock();
                      if (!kept) {
                          if (still && still == shown_) setMessage(text(Wording::notKept));
                          return;
                      }
                      if (!still || still != shown_) {
                          // Another record of the place may be on screen: its strip gains a column.
                          loadTrend();
                          return;
                      }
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
        diffBase_.reset();
        setChanges(std::vector<Change>{});
        setDiffNote(text(Wording::noEarlier));
        loadTrend();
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
        now = Memory::share(ScanResult(Tree::clone(*shown_->result.root)));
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
                             diffBase_ = baseEntry;
                             setChanges(std::vector<Change>{});
                             setDiffNote(text(opened ? Wording::baseUnreadable : Wording::cannotOpen));
                             loadTrend();
                             return;
                         }
                         showComparison(current, baseEntry, std::move((*outcome)->changes),
                                        (*outcome)->total);
                     });
}

void Model::showComparison(const HistoryEntry& current, const HistoryEntry& base, std::vector<Change> changes,
                           std::int64_t total) {
    diffBase_ = base;
    setChanges(std::move(changes));
    setDiffNote(when(base.date) + text(Wording::diffArrow) + when(current.date) + text(Wording::diffTotal) +
                signedFormat(total));
    loadTrend();
}

void Model::loadTrend() {
    const int token = records_.renewTrendToken();
    if (tab_ != differenceTab || !currentEntry_ || !changes_ || !shown_) {
        setTrend(nullptr);
        return;
    }
    std::vector<HistoryEntry> place; // oldest first
    for (auto it = history_.rbegin(); it != history_.rend(); ++it)
        if (it->path == currentEntry_->path) place.push_back(*it);
    if (place.size() < 2) {
        setTrend(nullptr);
        return;
    }
    std::vector<std::string> paths;
    for (const auto& c : *changes_)
        paths.push_back(c.path);
    const auto ofPlace = [&place](const Records::Trend& t) {
        return std::equal(t.columns.begin(), t.columns.end(), place.begin(), place.end(),
                          [](const Records::TrendColumn& c, const HistoryEntry& e) { return c.entry == e; });
    };
    if (!trends_.empty() && !ofPlace(*trends_.front())) trends_.clear();
    for (const auto& t : trends_)
        if (t->paths == paths) {
            setTrend(t);
            return;
        }
    // Another place's strip would mislead meanwhile; the same records' stays until the rows come.
    if (trend_ && !ofPlace(*trend_)) setTrend(nullptr);
    records_.trend(std::move(place), std::move(paths), shown_->copy, currentEntry_->id,
                   [this, token](std::shared_ptr<const Records::Trend> trend) {
                       if (!records_.wantsTrend(token)) return;
                       // A few sets of rows: choosing another base and back costs no new reading.
                       trends_.push_back(trend);
                       if (trends_.size() > 4) trends_.erase(trends_.begin());
                       setTrend(std::move(trend));
                   });
}

void Model::dropTrends(const std::string& path) {
    const auto of = [&path](const std::shared_ptr<const Records::Trend>& t) {
        return t && !t->columns.empty() && t->columns.front().entry.path == path;
    };
    if (!trends_.empty() && of(trends_.front())) trends_.clear();
    if (of(trend_) || (currentEntry_ && currentEntry_->path == path)) {
        // Whatever is being built read the records as they were.
        records_.renewTrendToken();
        setTrend(nullptr);
    }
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
    return Alert{std::string(Wording::deleteQuestion),
                 recordText(entry).toStdString() + std::string(Wording::deleteNote),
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
        dropTrends(entry.path);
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
    return dateText(date, true);
}

QString Model::title(const HistoryEntry& entry) {
    if (entry.kind == "whole") return text(Target::wholeDisk().rootTitle());
    if (entry.kind == "home") return text(Wording::home);
    if (entry.kind == Records::importKind) return text(Store::target(entry).rootTitle());
    return text(Paths::lastPathComponent(entry.path));
}

QString Model::recordText(const HistoryEntry& entry, bool withTitle) {
    QString out = when(entry.date);
    if (withTitle) out += QStringLiteral("　") + title(entry);
    if (entry.size) out += QStringLiteral("　") + format(*entry.size);
    return out;
}

QString Model::format(qint64 bytes) {
    return text(tokiro::format(bytes));
}
QString Model::signedFormat(qint64 delta) {
    return text(tokiro::signedFormat(delta));
}

// --- files

Alert Model::trashAlert(const std::string& path, std::int64_t size) {
    return DiskGate::trashAlert(path, size);
}

namespace {

DiskGate::Action actionOf(Model::FileAction action) {
    switch (action) {
    case Model::FileAction::Trash:
        return DiskGate::Action::trash;
    case Model::FileAction::Reveal:
        return DiskGate::Action::reveal;
    case Model::FileAction::Open:
        return DiskGate::Action::open;
    case Model::FileAction::CopyPath:
        return DiskGate::Action::copyPath;
    case Model::FileAction::Rescan:
        return DiskGate::Action::rescan;
    }
    return DiskGate::Action::reveal;
}

QString reason(const std::optional<std::string_view>& refused) {
    return refused ? text(*refused) : QString();
}

} // namespace

QString Model::refusal(FileAction action, const NodeRef& node) const {
    const Node* n = node.node();
    if (!n) return text(Wording::openGone);
    return reason(gate_.refusal(actionOf(action), *n));
}

QString Model::changeRefusal(const ChangeValue& change) const {
    return reason(gate_.refusal(DiskGate::Action::reveal, Paths::plain(change.change().path)));
}

QString Model::placeRefusal(const PlaceValue& place) const {
    return reason(gate_.refusal(DiskGate::Action::reveal, Paths::plain(place.place().path)));
}

void Model::trash(Node* node) {
    if (!node) return;
    // The alert runs a nested event loop in which a finished open or scan may replace the tree:
    // afterwards the node is reached again through a handle that knows whether it still lives.
    const NodeRef handle = ref(node);
    auto outcome = gate_.trash(*node);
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
            setSpace(spaceOf(target_));
        }
    }
    setMessage(text(outcome.message));
}

void Model::reveal(const Node* node) {
    if (!node) return;
    if (auto refused = gate_.reveal(*node)) setMessage(text(*refused));
}

void Model::revealChange(const ChangeValue& change) {
    // Nothing to show once it is gone.
    if (change.change().after <= 0) return;
    // A change names its item by the scanned bytes only when the tree on screen is a scan.
    if (auto refused = gate_.reveal(Paths::plain(change.change().path))) setMessage(text(*refused));
}

void Model::chooseFolder() {
    if (auto path = gate_.chooseFolder()) start(Target::folder(*path));
}

void Model::revealPlace(const PlaceValue& place) {
    if (auto refused = gate_.reveal(Paths::plain(place.place().path))) setMessage(text(*refused));
}

void Model::openItem(const Node* node) {
    if (!node) return;
    if (auto refused = gate_.open(*node)) setMessage(text(*refused));
}

void Model::copyPath(const Node* node) {
    if (!node) return;
    if (auto refused = gate_.copyPath(*node)) {
        setMessage(text(*refused));
        return;
    }
    setMessage(text(Wording::pathCopied) + QString::fromUtf8(Paths::display(Paths::plain(node->path()))));
}

void Model::rescanFolder(Node* folder) {
    if (!folder) return;
    auto allowed = gate_.rescan(*folder);
    if (auto* refused = std::get_if<std::string_view>(&allowed)) {
        setMessage(text(*refused));
        return;
    }
    const NodeRef handle = ref(folder);
    std::weak_ptr<Shown> on = shown_;
    // A new scan or record open cancels this flag, and so this walk.
    auto flag = records_.cancel();
    ++rescanning_;
    emit rescanningChanged();
    launch(*QThreadPool::globalInstance(), [this, outbox = records_.outbox(), flag, handle, on,
                                            request = std::get<Rescan::Request>(allowed), began = now()] {
        auto fresh = std::make_shared<Rescan::Outcome>(Rescan::walk(request, *flag));
        outbox->post([this, flag, handle, on, fresh, began, path = request.path] {
            --rescanning_;
            emit rescanningChanged();
            const auto still = on.lock();
            if (flag->isCancelled() || !still || still != shown_) return;
            Node* live = handle.node();
            // Taken out meanwhile (a Trash move, or a walk of a folder above it).
            if (!live || !Tree::attached(live, shown_->result.root.get())) return;
            if (const auto* refused = std::get_if<Rescan::Refusal>(fresh.get())) {
                setMessage(text(refused->reason));
                return;
            }
            auto* walked = std::get_if<ScanResult>(fresh.get());
            if (!walked) {
                setMessage(text(Wording::cannotRescan));
                return;
            }
            const std::int64_t before = live->size;
            shown_->detached.push_back(Rescan::graft(shown_->result, *live, std::move(*walked)));
            shown_->partial = true;
            gate_.walkedAgain(live, began);
            // Comparisons and the scan job's copy are of the tree before the walk.
            shown_->copy.reset();
            shown_->compared.clear();
            emit resultChanged();
            const Node* root = shown_->result.root.get();
            if (folder_ && !Tree::attached(folder_, root)) setFolderNode(live);
            if (selected_ && !Tree::attached(selected_, root)) setSelectedNode(nullptr);
            setSummary(Summary(*root));
            setSpace(DiskSpace::holding(target_.path()));
            setMessage(text(Wording::rescanned) + QString::fromUtf8(Paths::display(path)) + "（" +
                       signedFormat(subtractSizes(live->size, before)) + "）");
            if (tab_ == differenceTab) loadDiff();
        });
    });
}

QString Model::statusLine() const {
    if (!hasResult()) return {};
    const ScanResult& r = shown_->result;
    QStringList parts;
    if (r.entries) parts << count(*r.entries) + text(Wording::entriesUnit);
    if (r.folders) parts << text(Wording::foldersLabel) + count(*r.folders);
    if (r.unreadable >= 1)
        parts << text(Wording::unreadableLabel) + count(r.unreadable) + text(Wording::unreadableUnit);
    if (r.seconds) parts << text(durationText(*r.seconds));
    const QString date = when(currentEntry_ ? currentEntry_->date : shown_->scanned);
    if (!date.isEmpty() && (currentEntry_ || shown_->scanned > 0)) parts << date;
    return parts.join(text(Wording::statusSeparator));
}

QList<PlaceValue> Model::unreadablePlaces() const {
    QList<PlaceValue> out;
    if (hasResult())
        for (const auto& p : shown_->result.places)
            out.append(PlaceValue(p));
    return out;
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
    visited_.clear();
    auto old = std::exchange(shown_, std::move(shown));
    // What the new tree may act on: nothing once no tree is shown, nothing here for another
    // machine's, and a record's names only where the record did not mend them.
    const auto origin = !shown_                                    ? DiskGate::Origin::none
                        : target_.kind() == Target::Kind::imported ? DiskGate::Origin::imported
                        : shown_->fromRecord                       ? DiskGate::Origin::record
                                                                   : DiskGate::Origin::scan;
    gate_.setTree(origin, shown_ ? shown_->result.root.get() : nullptr, shown_ ? shown_->began : 0);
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
    if (!folder_ || n == folder_) {
        setFolderNode(n);
        return;
    }
    // A long walk keeps its recent steps only.
    constexpr std::size_t kept = 100;
    if (visited_.size() == kept) visited_.erase(visited_.begin());
    visited_.push_back(folder_);
    setFolderNode(n);
    emit visitedChanged();
}

bool Model::canGoBack() const {
    if (!hasResult()) return false;
    // Newest first: the last step is nearly always still there, and the check walks its siblings.
    const Node* root = shown_->result.root.get();
    for (auto it = visited_.rbegin(); it != visited_.rend(); ++it)
        if (*it != folder_ && Tree::attached(*it, root)) return true;
    return false;
}

void Model::back() {
    if (!hasResult()) return;
    const Node* root = shown_->result.root.get();
    while (!visited_.empty()) {
        Node* n = visited_.back();
        visited_.pop_back();
        if (n != folder_ && Tree::attached(n, root)) {
            setFolderNode(n);
            setSelectedNode(nullptr);
            break;
        }
    }
    emit visitedChanged();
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

void Model::setTrend(std::shared_ptr<const Records::Trend> trend) {
    if (trend == trend_) return;
    trend_ = std::move(trend);
    emit trendChanged();
}

void Model::setTarget(const Target& target) {
    if (target == target_) return;
    target_ = target;
    if (shown_ && target_.kind() == Target::Kind::imported) gate_.setOrigin(DiskGate::Origin::imported);
    emit targetChanged();
}

} // namespace tokiro
