#pragma once

#include "store/record.h"
#include "tree/node.h"
#include "tree/tree.h"
#include "words/wording.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tokiro::Records {

// What a name below the root reads back as when it could not be a file name.
inline constexpr std::string_view invalidName = Wording::invalidName;

// Snapshots are refused above this size before a byte is read.
inline constexpr std::int64_t maxSnapshotBytes = 64'000'000;

// Nodes at this depth (the root is 0) are read without their children.
inline constexpr int maxDepth = 64;

// The JSON nesting a record of `Tree::maxDepth` levels takes: each level of the tree is two
// levels of JSON (a node and its list of children), below the top object and the root; the
// deepest node's loose pairs and a little room for values a later version adds. The readers of
// records follow nothing deeper.
inline constexpr std::size_t maxJsonDepth = 2 * static_cast<std::size_t>(Tree::maxDepth) + 16;

// Linux's NAME_MAX and PATH_MAX (the latter counts the terminating NUL): no file system holds
// a longer name, and no system call takes a longer path.
inline constexpr std::size_t maxNameBytes = 255;
inline constexpr std::size_t maxPathBytes = 4'096;

// What the index keeps when read, newest first: at most `keepPerPlace` entries of one place
// and `maxIndexEntries` in all, as many as the menus can show. The rest is ignored.
inline constexpr int keepPerPlace = 5;
inline constexpr std::size_t maxIndexEntries = 1'000;

// Dates outside ±8.64e12 seconds (the range of an ECMAScript date) are no dates of ours: within
// it a date in milliseconds is a whole 64-bit count and a calendar date.
inline constexpr double maxDateSeconds = 8.64e12;

// A plain file name: not empty, not "." or "..", no "/", no NUL, at most `maxNameBytes`.
bool isValidName(std::string_view name);

// A path as a record may name its place or root: absolute, no NUL, shorter than `maxPathBytes`.
bool isValidPath(std::string_view path);

// The place of an imported tree: "origin:root", which no path of this machine can be (those
// begin with "/"), so records of another machine never count or compare with local ones.
// `origin` holds no ":"; `root` is the export's root path on the other machine.
std::string importPlace(std::string_view origin, std::string_view root);
// The origin and root of an import's place; nothing when `place` is none.
std::optional<std::pair<std::string, std::string>> splitImportPlace(std::string_view place);
// The record kind of an imported tree.
inline constexpr std::string_view importKind = "import";
// A place as an index entry of `kind` may name it: an import's place, or else a valid path.
bool isValidPlace(std::string_view kind, std::string_view place);

// A name `fileName` can produce: "yyyyMMdd-HHmmss.json", or "yyyyMMdd-HHmmss-N.json" with N ≥ 2.
// Only such files are ever opened or removed as snapshots.
bool isRecordName(std::string_view name);

// Finite and within ±maxDateSeconds.
bool isValidDate(double seconds);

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
// The patterns of a result's `exclusions` a snapshot keeps, written and read.
inline constexpr int exclusionLimit = 1'000;
// Nothing when a date is not valid (`isValidDate`): it would not read back.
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

// The root's size ("s") from the head of a snapshot's text, fed in pieces. The writer puts it
// before the root's children, so a reader stops there: the size, once read, or nothing when the
// root's children come first or the head is no snapshot's (the whole text is not checked).
class RootSizeReader {
public:
    RootSizeReader();
    ~RootSizeReader();
    RootSizeReader(const RootSizeReader&) = delete;
    RootSizeReader& operator=(const RootSizeReader&) = delete;

    // False once the size is read or cannot be: feed no more.
    bool feed(std::string_view piece);
    std::optional<std::int64_t> size() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
// Sorted newest first (stable) and capped as `maxIndexEntries` says; nothing when rejected. An
// entry the store must not use (an id that is no record name, a path that is no valid path, a
// date that is not valid) is left out, not a reason to reject the others.
std::optional<std::vector<HistoryEntry>> readIndex(std::string_view text);

// Newest first; equal dates keep their order.
void sortNewestFirst(std::vector<HistoryEntry>& entries);

} // namespace tokiro::Records
