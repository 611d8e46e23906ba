#pragma once

#include "app/handover.h"
#include "store/compare.h"
#include "store/store.h"
#include "store/trend.h"
#include "tree/node.h"
#include "tree/summary.h"
#include "tree/target.h"

#include <QMetaObject>
#include <QObject>
#include <QThreadPool>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <variant>
#include <vector>

namespace tokiro {

// Carries outcomes from background threads to one object's thread. Closed when that object
// goes, so a late job posts into nothing rather than at a dead object.
class Outbox {
public:
    explicit Outbox(QObject* receiver)
        : receiver_(receiver) {}

    template <class F> void post(F f) {
        std::lock_guard lock(mutex_);
        if (!receiver_) return;
        deliver(receiver_, std::move(f));
    }

    void close() {
        std::lock_guard lock(mutex_);
        receiver_ = nullptr;
    }

private:
    std::mutex mutex_;
    QObject* receiver_;
};

// The record jobs behind the window, and the tokens that tell a late outcome from a wanted one.
// Saves, deletes and index reads run one after another on the store's queue; opens and
// comparisons on the shared pool. Every `done` runs on the receiver's thread, and none after
// this object is gone. Lives on the receiver's thread.
class RecordJobs {
public:
    RecordJobs(Store store, QObject* receiver);
    // Cancels the running scan or open and waits for a save in progress.
    ~RecordJobs();
    RecordJobs(const RecordJobs&) = delete;
    RecordJobs& operator=(const RecordJobs&) = delete;

    const Store& store() const { return store_; }
    QThreadPool& storeQueue() { return storeQueue_; }
    const std::shared_ptr<Outbox>& outbox() const { return outbox_; }

    // One flag per scan or open: a new one cancels the one before.
    std::shared_ptr<CancelFlag> cancel() const { return cancel_; }
    std::shared_ptr<CancelFlag> renewCancel();
    // Only the latest comparison's outcome is wanted; taking a new token drops every earlier one.
    int diffToken() const { return diffToken_; }
    int renewDiffToken() { return ++diffToken_; }
    // Tells the index read of the latest start from an earlier one's.
    int renewIndexToken() { return ++indexToken_; }
    bool wantsIndex(int token) const { return token == indexToken_; }
    // Only the latest trend asked for is wanted: a new token also stops the reading of the one
    // before, so that choices in quick succession do not queue reads ahead of the saves.
    int renewTrendToken();
    bool wantsTrend(int token) const { return token == trendToken_; }

    // A record file as it was when read: replaced or removed, it is another file.
    struct FileStamp {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        std::int64_t modified = 0; // nanoseconds
        friend bool operator==(const FileStamp&, const FileStamp&) = default;
    };
    // One comparison's outcome and the record files it read.
    struct Compared {
        std::string current, base;
        std::optional<FileStamp> currentFile; // none when the tree itself was compared
        std::optional<FileStamp> baseFile;
        std::vector<Change> changes;
        std::int64_t total = 0;
        Records::LeftOut leftOut;
        // Both walks left out the same patterns (in any order): otherwise part of the
        // difference is only what one of them did not count.
        bool sameExclusions = true;
    };
    // The files `compared` read are still the same files.
    bool stillSame(const Compared& compared) const;

    using Loaded = std::pair<std::optional<ScanResult>, std::optional<Summary>>;

    void readIndex(std::function<void(std::vector<HistoryEntry>)> done);
    // The record and its summary; nothing in either when it cannot be read. Skipped once `flag`
    // is cancelled.
    void open(const HistoryEntry& entry, std::shared_ptr<CancelFlag> flag,
              std::function<void(std::shared_ptr<Loaded>)> done);
    // `date`: the record's time in seconds since 1970, none for now.
    void
    save(std::shared_ptr<const ScanResult> tree, const Target& target, const DiskSpace& space,
         std::optional<double> date,
         std::function<void(std::variant<HistoryEntry, StoreError>, std::vector<HistoryEntry> index)> done);
    void remove(const HistoryEntry& entry,
                std::function<void(std::optional<StoreError>, std::vector<HistoryEntry> index)> done);
    // Compares `now` (none: `current` read again from its file) with `base`. `done` gets the
    // outcome, none when a record could not be read, and whether the current tree was there.
    void compare(std::shared_ptr<const ScanResult> now, const HistoryEntry& current, const HistoryEntry& base,
                 std::function<void(std::shared_ptr<std::optional<Compared>>, bool opened)> done);

    // The trend of `records` (oldest first) over the items at `paths`, on the store's queue after
    // the saves and deletes queued before it. `known`, when given, is the tree of the record
    // `knownId` (a scan's own copy) and is not read again.
    void trend(std::vector<HistoryEntry> records, std::vector<std::string> paths,
               std::shared_ptr<const ScanResult> known, std::string knownId,
               std::function<void(std::shared_ptr<const Records::Trend>)> done);

private:
    static std::optional<FileStamp> stampOf(const Store& store, const std::string& id);

    Store store_;
    QThreadPool storeQueue_;
    std::shared_ptr<Outbox> outbox_;
    std::shared_ptr<CancelFlag> cancel_ = std::make_shared<CancelFlag>();
    int diffToken_ = 0;
    int indexToken_ = 0;
    int trendToken_ = 0;
    std::shared_ptr<CancelFlag> trendCancel_ = std::make_shared<CancelFlag>();
};

} // namespace tokiro
