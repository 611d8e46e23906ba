#include "app/record_control.h"

#include "app/memory.h"
#include "tree/tree.h"
#include "words/wording.h"

#include <algorithm>
#include <utility>

namespace tokiro {

RecordControl::RecordControl(RecordJobs& jobs, Screen& screen, Confirmation& confirmation, QObject* parent)
    : QObject(parent)
    , jobs_(jobs)
    , screen_(screen)
    , confirmation_(confirmation) {}

void RecordControl::init(bool autoload, std::shared_ptr<CancelFlag> flag) {
    setCompareBase(std::nullopt);
    setHistory({});
    setCurrent(std::nullopt);
    setChanges(std::nullopt);
    setDiffNote({});
    trends_.clear();
    jobs_.renewTrendToken();
    setTrend(nullptr);
    // The comparison token keeps counting: resetting it could let one from before match again.
    jobs_.renewDiffToken();
    const int token = jobs_.renewIndexToken();
    if (!autoload) return;
    // Read on the store's queue, after any save already queued: a large index must not keep
    // the window from painting. A scan or open started meanwhile keeps the screen.
    jobs_.readIndex([this, flag = std::move(flag), token](std::vector<HistoryEntry> index) {
        if (!jobs_.wantsIndex(token)) return;
        setHistory(std::move(index));
        if (!flag->isCancelled() && !history_.empty()) open(history_.front(), jobs_.renewCancel());
    });
}

void RecordControl::forget() {
    setCurrent(std::nullopt);
    setChanges(std::nullopt);
    jobs_.renewTrendToken();
    setTrend(nullptr);
    jobs_.renewDiffToken(); // a comparison still underway belongs to the tree that was on screen
    setCompareBase(std::nullopt);
}

void RecordControl::open(const HistoryEntry& entry, std::shared_ptr<CancelFlag> flag) {
    jobs_.open(entry, flag, [this, flag, entry](std::shared_ptr<RecordJobs::Loaded> outcome) {
        if (flag->isCancelled()) return;
        if (!outcome->first || !outcome->second) {
            screen_.setMessage(toQString(Wording::cannotOpen));
            return;
        }
        screen_.setTarget(Store::target(entry));
        // The record was saved once its walk was over: the walk began its duration before.
        const double began = entry.date - std::max(0.0, outcome->first->seconds.value_or(0));
        screen_.show(std::move(*outcome->first), std::move(*outcome->second), true, began);
        screen_.setSpace(DiskSpace{entry.total, entry.free});
        setCurrent(entry);
        setChanges(std::nullopt);
        jobs_.renewDiffToken();
        setCompareBase(std::nullopt);
    });
}

void RecordControl::save(std::shared_ptr<const ScanResult> copy, const Target& target,
                         std::optional<double> date) {
    // The store serialises the scan job's copy: the tree on screen may be patched meanwhile.
    jobs_.save(std::move(copy), target, screen_.spaceOf(target), date,
               [this, saved = std::weak_ptr<ShownTree>(screen_.shown())](
                   std::variant<HistoryEntry, StoreError> outcome, std::vector<HistoryEntry> index) {
                   if (auto* error = std::get_if<StoreError>(&outcome)) {
                       screen_.setMessage(toQString(Wording::cannotSave) + toQString(error->description));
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
                   const bool onScreen = still && still == screen_.shown();
                   if (!kept) {
                       if (onScreen) screen_.setMessage(toQString(Wording::notKept));
                       return;
                   }
                   if (!onScreen) {
                       // Another record of the place may be on screen: its strip gains a column.
                       loadTrend();
                       return;
                   }
                   setCurrent(std::get<HistoryEntry>(std::move(outcome)));
                   loadDiff();
               });
}

void RecordControl::loadDiff() {
    const auto& shown = screen_.shown();
    if (!current_ || !screen_.hasResult()) return;
    const HistoryEntry current = *current_;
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
    const int token = jobs_.renewDiffToken();
    if (!base) {
        diffBase_.reset();
        setChanges(std::vector<Change>{});
        setDiffNote(toQString(screen_.imported() ? Wording::noEarlierImport : Wording::noEarlier));
        loadTrend();
        return;
    }
    if (const auto* known = comparedWith(current, *base)) {
        showComparison(current, *base, known->changes, known->total, known->leftOut, known->sameExclusions);
        return;
    }
    setChanges(std::nullopt);
    // The job needs a tree no Trash move patches meanwhile: the scan job's copy while it is
    // still the tree on screen; a record that no Trash move has touched is read again on the
    // job's thread. Only a tree patched since it was posted is copied here.
    std::shared_ptr<const ScanResult> now = shown->copy;
    const bool reread = !now && shown->fromRecord && shown->detached.empty();
    if (!now && !reread) {
        ScanResult copy(Tree::clone(*shown->result.root));
        copy.exclusions = shown->result.exclusions;
        now = Memory::share(std::move(copy));
    }
    std::weak_ptr<ShownTree> compared = shown;
    const std::size_t moved = shown->detached.size();
    jobs_.compare(reread ? nullptr : std::move(now), current, *base,
                  [this, baseEntry = *base, current, token, compared,
                   moved](std::shared_ptr<std::optional<RecordJobs::Compared>> outcome, bool opened) {
                      // Kept even when no longer wanted on screen, while the tree it was made of is
                      // shown as it was.
                      const auto still = compared.lock();
                      if (*outcome && still && still == screen_.shown() && still->detached.size() == moved)
                          still->compared.push_back(**outcome);
                      if (jobs_.diffToken() != token) return;
                      if (!*outcome) {
                          diffBase_ = baseEntry;
                          setChanges(std::vector<Change>{});
                          setDiffNote(toQString(opened ? Wording::baseUnreadable : Wording::cannotOpen));
                          loadTrend();
                          return;
                      }
                      showComparison(current, baseEntry, std::move((*outcome)->changes), (*outcome)->total,
                                     (*outcome)->leftOut, (*outcome)->sameExclusions);
                  });
}

void RecordControl::showComparison(const HistoryEntry& current, const HistoryEntry& base,
                                   std::vector<Change> changes, std::int64_t total,
                                   const Records::LeftOut& leftOut, bool sameExclusions) {
    diffBase_ = base;
    setChanges(std::move(changes), leftOut);
    // A folder walked later than the rest makes the difference span two intervals at once.
    const bool partial = screen_.shown() && screen_.shown()->partial;
    const auto [from, to] = RecordTexts::whenApart(base.date, current.date);
    setDiffNote(from + toQString(Wording::diffArrow) + to + toQString(Wording::diffTotal) +
                RecordTexts::signedSize(total) +
                (partial ? toQString(Wording::partlyRescannedNote) : QString()) +
                (sameExclusions ? QString() : u'\u3000' + toQString(Wording::exclusionsDiffer)));
    loadTrend();
}

void RecordControl::loadTrend() {
    const int token = jobs_.renewTrendToken();
    const auto& shown = screen_.shown();
    if (screen_.tab() != Screen::differenceTab || !current_ || !changes_ || !shown) {
        setTrend(nullptr);
        return;
    }
    std::vector<HistoryEntry> place; // oldest first
    for (auto it = history_.rbegin(); it != history_.rend(); ++it)
        if (it->path == current_->path) place.push_back(*it);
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
    jobs_.trend(std::move(place), std::move(paths), shown->copy, current_->id,
                [this, token](std::shared_ptr<const Records::Trend> trend) {
                    if (!jobs_.wantsTrend(token)) return;
                    // A few sets of rows: choosing another base and back costs no new reading.
                    trends_.push_back(trend);
                    if (trends_.size() > 4) trends_.erase(trends_.begin());
                    setTrend(std::move(trend));
                });
}

void RecordControl::dropTrends(const std::string& path) {
    const auto of = [&path](const std::shared_ptr<const Records::Trend>& t) {
        return t && !t->columns.empty() && t->columns.front().entry.path == path;
    };
    if (!trends_.empty() && of(trends_.front())) trends_.clear();
    if (of(trend_) || (current_ && current_->path == path)) {
        // Whatever is being built read the records as they were.
        jobs_.renewTrendToken();
        setTrend(nullptr);
    }
}

const RecordJobs::Compared* RecordControl::comparedWith(const HistoryEntry& current,
                                                        const HistoryEntry& base) const {
    for (const auto& c : screen_.shown()->compared)
        if (c.current == current.id && c.base == base.id && jobs_.stillSame(c)) return &c;
    return nullptr;
}

void RecordControl::compare(const std::optional<HistoryEntry>& base) {
    setCompareBase(base);
    loadDiff();
}

Alert RecordControl::deleteAlert(const HistoryEntry& entry) const {
    return Alert{std::string(Wording::deleteQuestion),
                 RecordTexts::line(entry).toStdString() + std::string(Wording::deleteNote),
                 std::string(Wording::cancelLabel), std::string(Wording::deleteLabel)};
}

void RecordControl::remove(const HistoryEntry& entry) {
    if (!confirmation_.confirm(deleteAlert(entry))) return;
    jobs_.remove(entry, [this, entry](std::optional<StoreError> error, std::vector<HistoryEntry> index) {
        if (error) {
            screen_.setMessage(toQString(Wording::cannotDelete) + toQString(error->description));
            return;
        }
        setHistory(std::move(index));
        dropTrends(entry.path);
        if (const auto& shown = screen_.shown())
            std::erase_if(shown->compared, [&entry](const RecordJobs::Compared& c) {
                return c.base == entry.id || c.current == entry.id;
            });
        if (compareBase_ && compareBase_->id == entry.id) setCompareBase(std::nullopt);
        if (screen_.tab() == Screen::differenceTab) loadDiff();
        screen_.setNotice(toQString(Wording::deleted));
    });
}

// --- each setter notifies only on a real change

void RecordControl::setHistory(std::vector<HistoryEntry> history) {
    if (history == history_) return;
    history_ = std::move(history);
    emit historyChanged();
}

void RecordControl::setCurrent(std::optional<HistoryEntry> entry) {
    if (entry == current_) return;
    current_ = std::move(entry);
    emit currentChanged();
}

void RecordControl::setCompareBase(std::optional<HistoryEntry> entry) {
    if (entry == compareBase_) return;
    compareBase_ = std::move(entry);
    emit compareBaseChanged();
}

void RecordControl::setChanges(std::optional<std::vector<Change>> changes, const Records::LeftOut& leftOut) {
    if (changes == changes_ && leftOut == leftOut_) return;
    changes_ = std::move(changes);
    leftOut_ = leftOut;
    emit changesChanged();
}

void RecordControl::setDiffNote(const QString& note) {
    if (note == diffNote_) return;
    diffNote_ = note;
    emit diffNoteChanged();
}

void RecordControl::setTrend(std::shared_ptr<const Records::Trend> trend) {
    if (trend == trend_) return;
    trend_ = std::move(trend);
    emit trendChanged();
}

} // namespace tokiro
