#pragma once

#include "scan/node.h"
#include "store/record.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tokiro::Records {

// What a name below the root reads back as when it could not be a file name.
inline constexpr std::string_view invalidName = "（不正な名前）";

// Snapshots are refused above this size before a byte is read.
inline constexpr std::int64_t maxSnapshotBytes = 64'000'000;

// Nodes at this depth (the root is 0) are read without their children.
inline constexpr int maxDepth = 64;

// A plain file name: not empty, not "." or "..", no "/".
bool isValidName(std::string_view name);

// A stored name as a node gets it: the root keeps its path, a name below it that is no file
// name becomes `invalidName`.
std::string nodeName(std::string stored, int depth);

// "yyyyMMdd-HHmmss" of `seconds` in the local time zone, then "-n" for n ≥ 2, then ".json".
// Nothing when the time is not finite or outside what the calendar functions take.
std::optional<std::string> fileName(double seconds, int suffix = 1);

// `text` as a record keeps it: well-formed UTF-8 unchanged, each byte that starts no character
// replaced by U+FFFD. A path read back from a record equals the scanned one put through this.
std::string storedText(std::string_view text);

// Compact UTF-8 JSON of the compacted tree. Invalid UTF-8 in names is written as U+FFFD, so
// any tree encodes; nodes below `maxDepth` are left out, as readers would drop them anyway.
std::string encodeSnapshot(const ScanResult& result);
// Nothing when a date is not finite (JSON has no such number).
std::optional<std::string> encodeIndex(const std::vector<HistoryEntry>& entries);

// The reading rules of the snapshot format, fed in pieces of any size.
class SnapshotReader {
public:
    SnapshotReader();
    ~SnapshotReader();
    SnapshotReader(const SnapshotReader&) = delete;
    SnapshotReader& operator=(const SnapshotReader&) = delete;

    // False once the input is rejected; later calls do nothing.
    bool feed(std::string_view piece);
    // The tree when the whole input was a valid snapshot, else nothing.
    std::optional<ScanResult> finish();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

std::optional<ScanResult> readSnapshot(std::string_view text);
// Sorted newest first (stable); nothing when rejected.
std::optional<std::vector<HistoryEntry>> readIndex(std::string_view text);

// Newest first; equal dates keep their order.
void sortNewestFirst(std::vector<HistoryEntry>& entries);

} // namespace tokiro::Records
