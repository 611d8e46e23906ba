#pragma once

#include "scan/node.h"
#include "scan/target.h"
#include "store/file_ops.h"
#include "store/fold.h"
#include "store/format.h"
#include "store/record.h"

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

// The record files of one store folder. Operations are synchronous; saves and deletes must
// run one after another (the app runs them on one serial queue). Readers tolerate a
// concurrent writer because every file is replaced atomically.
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
    // removed, so a crash between the two leaves unlisted files, never a listed one missing.
    // EINVAL when the root's name or the target's path is no absolute path (Records::isValidPath):
    // readers would refuse such a record.
    std::variant<HistoryEntry, StoreError> save(const ScanResult& result, const Target& target,
                                                const DiskSpace& space, double now) const;
    std::variant<HistoryEntry, StoreError> save(const ScanResult& result, const Target& target,
                                                const DiskSpace& space) const;
    std::vector<HistoryEntry> loadIndex() const; // never fails: empty on any failure
    std::optional<StoreError> writeIndex(const std::vector<HistoryEntry>& entries) const;
    std::optional<ScanResult> load(const HistoryEntry& entry) const;
    // The snapshot's text, under the same checks as `load`, handed to `feed` in pieces; false
    // when the file cannot be read as a whole or `feed` says stop (returns false).
    bool read(const HistoryEntry& entry, const std::function<bool(std::string_view)>& feed) const;
    std::optional<StoreError> remove(const HistoryEntry& entry) const; // `delete` in C++ is taken

    static std::string kind(const Target& target);
    static Target target(const HistoryEntry& entry);

private:
    std::optional<StoreError> makeDirectory() const;
    // Writes `data` to a new temporary file in the folder, synced; returns its path.
    std::variant<std::string, StoreError> writeTemporary(const std::string& data) const;
    // Removes the temporary files that a write cut short by a crash left behind. Only files
    // untouched for an hour before `now`: another process may be writing one right now.
    void removeAbandonedTemporaries(double now) const;

    std::string directory_;
    std::shared_ptr<const FileOps> ops_;
};

} // namespace tokiro
