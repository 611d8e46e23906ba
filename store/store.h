#pragma once

#include "store/file_ops.h"
#include "store/fold.h"
#include "store/format.h"
#include "store/record.h"
#include "tree/node.h"
#include "tree/target.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tokiro {

// A failed write: the errno value and a readable description, shown after "：".
struct StoreError {
    int code = 0;
    std::string description;

    static StoreError of(int code);
};

// The record files of one store folder. Operations are synchronous. Saves and deletes take the
// folder's lock (an advisory lock on its ".lock" file, which the kernel releases with the process
// that holds it, however it ends) around reading the index, writing it and removing files, so
// that saves and deletes of several processes, or threads, never lose each other's entries.
// Readers need no lock: every file is replaced atomically.
class Store {
public:
    static constexpr int keep = Records::keepPerPlace;
    static constexpr std::int64_t keepMin = Records::keepMin;

    // $XDG_DATA_HOME/ときろ, else ~/.local/share/ときろ (macOS: ~/Library/Application Support/ときろ).
    static std::string defaultDirectory();

    // `ops` carries every write; none means the real system calls.
    explicit Store(std::string directory = defaultDirectory(), std::shared_ptr<const FileOps> ops = nullptr);
    const std::string& directory() const { return directory_; }

    // `now` in seconds since 1970 (UTC). The index is written before pruned snapshots are
    // removed, so a crash between the two leaves unlisted files, never a listed one missing;
    // a later save removes such files, once untouched for an hour.
    // EINVAL when the root's name or the target's path is no absolute path (Records::isValidPath):
    // readers would refuse such a record. A tree deeper than `Tree::maxDepth` is refused with
    // `Wording::recordTooDeep`, a record larger than readers take with `Wording::recordTooLarge`;
    // neither writes anything.
    std::variant<HistoryEntry, StoreError> save(const ScanResult& result, const Target& target,
                                                const DiskSpace& space, double now) const;
    std::variant<HistoryEntry, StoreError> save(const ScanResult& result, const Target& target,
                                                const DiskSpace& space) const;
    // Never fails: empty on any failure. An entry whose size the index does not give gets it from
    // the head of its snapshot, where the writer puts the root's size (none when that cannot be
    // read there).
    std::vector<HistoryEntry> loadIndex() const;
    // Replaces the index, under the folder's lock.
    std::optional<StoreError> writeIndex(const std::vector<HistoryEntry>& entries) const;
    std::optional<ScanResult> load(const HistoryEntry& entry) const;
    // The snapshot's text, under the same checks as `load`, handed to `feed` in pieces; false
    // when the file cannot be read as a whole or `feed` says stop (returns false).
    bool read(const HistoryEntry& entry, const std::function<bool(std::string_view)>& feed) const;
    std::optional<StoreError> remove(const HistoryEntry& entry) const; // `delete` in C++ is taken

    static std::string kind(const Target& target);
    static Target target(const HistoryEntry& entry);

    // The lock file's name in the store folder: neither a record nor a temporary.
    static constexpr const char* lockName = ".lock";

private:
    class Lock;

    std::optional<StoreError> makeDirectory() const;
    // The store folder 0700 when it is the user's own folder (not a link) and is not already.
    void makePrivate() const;
    // The index as the file gives it; nothing when there is none or it is refused.
    std::optional<std::vector<HistoryEntry>> readIndexFile() const;
    std::optional<StoreError> replaceIndex(const std::vector<HistoryEntry>& entries) const;
    // Each entry without a size gets its snapshot's root size, where the head of the file gives it.
    void fillSizes(std::vector<HistoryEntry>& entries) const;
    // Writes `data` to a new temporary file in the folder, synced; returns its path.
    std::variant<std::string, StoreError> writeTemporary(const std::string& data) const;
    // Removes the temporary files that a write cut short by a crash left behind. Only files
    // untouched for an hour before `now`: another process may be writing one right now.
    void removeAbandonedTemporaries(double now) const;
    // Removes the snapshots that no entry of `listed` names, of the same age: a save killed
    // between taking its name and writing the index leaves one. Under the lock only.
    void removeUnlistedRecords(double now, const std::vector<HistoryEntry>& listed) const;

    std::string directory_;
    std::shared_ptr<const FileOps> ops_;
};

} // namespace tokiro
