/*
 * Reads, saves, deletes and compares records on background threads and hands each outcome to a
 * callback posted through the outbox. Index reads, saves, removals and trends share a queue of one
 * thread and so run one at a time; open and compare go to the global pool and need not wait for
 * them. The jobs hold copies of the store and of the outbox pointer rather than the object itself.
 * A failed or cancelled job posts its callback too, with an empty or error outcome, and the caller
 * decides by flag or token whether the result is still wanted.
 */
#include "app/records.h"

#include "app/memory.h"
#include "scan/scanner.h"
#include "store/compare.h"
#include "tree/paths.h"
#include "tree/sizes.h"

#include <algorithm>
#include <sys/stat.h>

namespace tokiro {

RecordJobs::RecordJobs(Store store, QObject* receiver)
    : store_(std::move(store))
    , outbox_(std::make_shared<Outbox>(receiver)) {
    storeQueue_.setMaxThreadCount(1);
    storeQueue_.setObjectName(QStringLiteral("tokiro.store"));
    // A save in progress must finish: the store queue's thread is not dropped when idle.
    storeQueue_.setExpiryTimeout(-1);
}

// The wait comes last and lets the store jobs run to their end, saves included. Jobs in the global
// pool are not waited for: they work on their own copies and may outlive this object.
RecordJobs::~RecordJobs() {
    cancel_->cancel();
    outbox_->close();
    storeQueue_.waitForDone();
}

// The flag is replaced, not reset: a job already started holds the old one and goes on seeing it
// cancelled.
std::shared_ptr<CancelFlag> RecordJobs::renewCancel() {
    cancel_->cancel();
    cancel_ = std::make_shared<CancelFlag>();
    return cancel_;
}

// Must come before trend(), which captures the flag made here. The next renewal cancels that job
// and raises the token, so a late result can be told from a current one.
int RecordJobs::renewTrendToken() {
    trendCancel_->cancel();
    trendCancel_ = std::make_shared<CancelFlag>();
    return ++trendToken_;
}

// Describes a file by device, inode, size and modification time in nanoseconds: 2 s and 5 ns
// become 2'000'000'005. A file that stat cannot reach has no stamp.
std::optional<RecordJobs::FileStamp> RecordJobs::stampOf(const Store& store, const std::string& id) {
    struct stat st {};
    if (::stat(Paths::join(store.directory(), id).c_str(), &st) != 0) return std::nullopt;
    return FileStamp{st.st_dev, st.st_ino, st.st_size,
                     static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

// A base without a stamp can't be vouched for, so it counts as changed. A missing current stamp is
// accepted, since a comparison made from a tree in memory read no file for that side.
bool RecordJobs::stillSame(const Compared& compared) const {
    if (!compared.baseFile || stampOf(store_, compared.base) != compared.baseFile) return false;
    return !compared.currentFile || stampOf(store_, compared.current) == compared.currentFile;
}

void RecordJobs::readIndex(std::function<void(std::vector<HistoryEntry>)> done) {
    launch(storeQueue_, [outbox = outbox_, store = store_, done = std::move(done)] {
        auto index = store.loadIndex();
        // Without mutable the captured index would be const, and the move into done would silently
        // copy it.
        outbox->post([done, index = std::move(index)]() mutable { done(std::move(index)); });
    });
}

void RecordJobs::open(const HistoryEntry& entry, std::shared_ptr<CancelFlag> flag,
                      std::function<void(std::shared_ptr<Loaded>)> done) {
    launch(*QThreadPool::globalInstance(),
           [outbox = outbox_, flag, entry, store = store_, done = std::move(done)] {
               auto outcome = std::make_shared<Loaded>();
               if (!flag->isCancelled()) {
                   auto loaded = store.load(entry);
                   if (loaded && loaded->root) {
                       // Built from the root while loaded still owns it; the move on the next line
                       // empties loaded of its tree. Both halves stay empty if the load fails,
                       // which is how the caller notices.
                       outcome->second.emplace(*loaded->root);
                       outcome->first = std::move(loaded);
                   }
               }
               outbox->post([done, outcome] { done(outcome); });
           });
}

void RecordJobs::save(
    std::shared_ptr<const ScanResult> tree, const Target& target, const DiskSpace& space,
    std::optional<double> date,
    std::function<void(std::variant<HistoryEntry, StoreError>, std::vector<HistoryEntry>)> done) {
    launch(
        storeQueue_, [outbox = outbox_, store = store_, tree, target, space, date, done = std::move(done)] {
            auto outcome = date ? store.save(*tree, target, space, *date) : store.save(*tree, target, space);
            std::vector<HistoryEntry> index;
            // Read within the same job, so no other job of this queue can come between the save
            // and the list. After an error the list is empty and says nothing about the store, so
            // the outcome must be looked at first.
            if (std::holds_alternative<HistoryEntry>(outcome)) index = store.loadIndex();
            outbox->post([done, outcome = std::move(outcome), index = std::move(index)]() mutable {
                done(std::move(outcome), std::move(index));
            });
        });
}

void RecordJobs::remove(const HistoryEntry& entry,
                        std::function<void(std::optional<StoreError>, std::vector<HistoryEntry>)> done) {
    launch(storeQueue_, [outbox = outbox_, store = store_, entry, done = std::move(done)] {
        auto error = store.remove(entry);
        std::vector<HistoryEntry> index;
        if (!error) index = store.loadIndex();
        outbox->post([done, error = std::move(error), index = std::move(index)]() mutable {
            done(std::move(error), std::move(index));
        });
    });
}

// A null now means that the current record is read from its file. An empty outcome has two causes,
// which the flag given to done separates: false if the current tree could not be had, true if the
// base could not be read.
void RecordJobs::compare(std::shared_ptr<const ScanResult> now, const HistoryEntry& current,
                         const HistoryEntry& base,
                         std::function<void(std::shared_ptr<std::optional<Compared>>, bool)> done) {
    launch(*QThreadPool::globalInstance(), [outbox = outbox_, store = store_, now, current, base,
                                            done = std::move(done)] {
        std::optional<FileStamp> currentFile;
        std::optional<ScanResult> again;
        const Node* tree = now ? now->root.get() : nullptr;
        if (!now) {
            // Stamped before reading: a file replaced meanwhile then fails the stamp later.
            currentFile = stampOf(store, current.id);
            again = store.load(current);
            tree = again && again->root ? again->root.get() : nullptr;
        }
        // Without a current tree the base is not read at all. Its stamp, too, is taken ahead of
        // the load.
        const auto baseFile = tree ? stampOf(store, base.id) : std::nullopt;
        auto loaded = tree ? store.load(base) : std::nullopt;
        auto outcome = std::make_shared<std::optional<Compared>>();
        if (loaded && loaded->root) {
            // Exclusions are compared as sets, so order and repeats don't matter: b, a, a equals
            // a, b.
            auto sorted = [](std::vector<std::string> v) {
                std::sort(v.begin(), v.end());
                v.erase(std::unique(v.begin(), v.end()), v.end());
                return v;
            };
            const auto& mine = now ? now->exclusions : again->exclusions;
            auto compared = Records::compare(*loaded->root, *tree);
            outcome->emplace(Compared{current.id, base.id, currentFile, baseFile, std::move(compared.changes),
                                      subtractSizes(tree->size, loaded->root->size), compared.leftOut,
                                      sorted(mine) == sorted(loaded->exclusions)});
        }
        // Settled before the resets below, as tree may point into again and would then dangle.
        const bool opened = tree != nullptr;
        // The trees loaded here are destroyed first, so that their memory is already free when
        // giveBack runs; a tree passed in as now is left alone.
        if (loaded || again) {
            loaded.reset();
            again.reset();
            Memory::giveBack();
        }
        outbox->post([done, outcome, opened] { done(outcome, opened); });
    });
}

void RecordJobs::trend(std::vector<HistoryEntry> records, std::vector<std::string> paths,
                       std::shared_ptr<const ScanResult> known, std::string knownId,
                       std::function<void(std::shared_ptr<const Records::Trend>)> done) {
    // The flag is captured when the job is queued, so a later renewal stops this job and not its
    // successor. That matters because saves and removals wait behind it on the same queue.
    launch(storeQueue_, [outbox = outbox_, store = store_, flag = trendCancel_, records = std::move(records),
                         paths = std::move(paths), known = std::move(known), knownId = std::move(knownId),
                         done = std::move(done)]() mutable {
        // A text read for the trend holds little memory: each record on a thread of its own,
        // as far as the CPUs go.
        const int parallel =
            static_cast<int>(std::min<unsigned>(Records::keepPerPlace, Scanner::availableCpus()));
        auto trend = std::make_shared<const Records::Trend>(Records::readTrend(
            std::move(records), std::move(paths),
            // No longer wanted: its outcome is dropped.
            [&](const HistoryEntry& e) { return !flag->isCancelled() && e.id == knownId ? known : nullptr; },
            [&](const HistoryEntry& e, const std::function<bool(std::string_view)>& feed) {
                // Checked before the file is opened and again at each piece, so a cancelled trend
                // stops in the middle of a record. A false from feed ends up as the piece's result
                // as well.
                return !flag->isCancelled() && store.read(e, [&](std::string_view piece) {
                    return !flag->isCancelled() && feed(piece);
                });
            },
            parallel));
        // Posted even after a cancellation, when the rows may be incomplete; the receiver has to
        // compare its token before using them.
        outbox->post([done, trend] { done(trend); });
    });
}

} // namespace tokiro
