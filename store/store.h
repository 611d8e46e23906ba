#pragma once

#include "scan/node.h"
#include "scan/target.h"
#include "store/record.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tokiro {

// A failed write: the errno value and a readable description, shown after "：".
struct StoreError {
    int code = 0;
    std::string description;
};

// The record files of one store folder. Operations are synchronous; saves and deletes must
// run one after another (the app runs them on one serial queue). Readers tolerate a
// concurrent writer because every file is replaced atomically.
class Store {
public:
    static constexpr int keep = 5;
    static constexpr std::int64_t keepMin = 1'000'000;

    // $XDG_DATA_HOME/ときろ, else ~/.local/share/ときろ (macOS: ~/Library/Application Support/ときろ).
    static std::string defaultDirectory();

    explicit Store(std::string directory = defaultDirectory());
    const std::string& directory() const { return directory_; }

    std::variant<HistoryEntry, StoreError> save(const ScanResult& result, const Target& target,
                                                const DiskSpace& space, double now) const;
    std::variant<HistoryEntry, StoreError> save(const ScanResult& result, const Target& target,
                                                const DiskSpace& space) const;
    std::vector<HistoryEntry> loadIndex() const;  // never fails: empty on any failure
    std::optional<StoreError> writeIndex(const std::vector<HistoryEntry>& entries) const;
    std::optional<ScanResult> load(const HistoryEntry& entry) const;
    std::optional<StoreError> remove(const HistoryEntry& entry) const; // `delete` in C++ is taken

    static std::string kind(const Target& target);
    static Target target(const HistoryEntry& entry);

private:
    std::string directory_;
};

} // namespace tokiro
