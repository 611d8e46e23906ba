#pragma once

#include "tree/node.h"
#include "tree/tree.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

// Reading the JSON exports of ncdu (`ncdu -o`, format major 1) and gdu (`gdu -o`) into a scan
// tree built by the scanner's rules: folders and files above the small-file size are nodes,
// smaller files go into their folder's loose buckets, folders and files are classified as a
// walk would, and each hard-linked file counts once. Exports are untrusted input.
namespace tokiro::Exchange {

// Larger files are refused before a byte is parsed: an export of ten million entries stays
// well below it.
inline constexpr std::int64_t maxImportBytes = 1'000'000'000;
// Folder levels below the root; the parser recurses once per level of JSON nesting.
inline constexpr int maxImportDepth = Tree::maxDepth;
// Nodes (folders and large files) of one tree: a real export of ten million files has about a
// million, while a crafted gigabyte of empty folders would take gigabytes of memory.
inline constexpr std::size_t maxImportNodes = 4'000'000;
// Seconds an export's timestamp may lie ahead of this machine's clock (clocks and time zones
// set wrong): a later one is refused, since its record would stay the newest of its place.
inline constexpr std::int64_t maxTimestampAhead = 86'400;

// Why an export could not be read. Each has one Japanese sentence (`failureText`).
enum class ImportFailure {
    cannotOpen,   // the file could not be opened or read (`code` says why)
    notAFile,     // a folder, a device or a pipe
    tooLarge,     // above maxImportBytes
    compressed,   // ncdu 2's zstd-compressed output
    notAnExport,  // JSON, but not [major, minor, metadata, root]
    version,      // a major version other than 1
    malformed,    // not JSON, or an entry of the wrong shape
    truncated,    // ends before the root folder does
    tooDeep,      // nested deeper than maxImportDepth
    tooMany,      // more than maxImportNodes nodes
    badName,      // a name that no file system holds (empty, ".", "..", "/", NUL)
    badSize,      // a negative, fractional or overlarge size
    relativeRoot, // the root is no absolute path, or longer than a path may be
    futureDate,   // a timestamp more than maxTimestampAhead after now
    cancelled,
};

struct ImportError {
    ImportFailure failure = ImportFailure::malformed;
    int code = 0; // errno for cannotOpen
};

// "読み込めなかった：" and the reason, for the user.
std::string failureText(const ImportError& error);

struct Imported {
    ScanResult result;     // the root node's name is the export's root path
    std::string program;   // the metadata's progname ("ncdu", "gdu", …), may be empty
    double timestamp = -1; // the metadata's timestamp in seconds since 1970, -1 when absent
};

// The export's reading rules, fed in pieces of any size.
class ImportReader {
public:
    // `maxNodes`: the node limit, lower only in tests; `now`: the time timestamps are held to
    // (seconds since 1970), else the clock's when the reader is made.
    explicit ImportReader(std::size_t maxNodes = maxImportNodes, std::optional<double> now = std::nullopt);
    ~ImportReader();
    ImportReader(const ImportReader&) = delete;
    ImportReader& operator=(const ImportReader&) = delete;

    // False once the input is refused; later calls do nothing.
    bool feed(std::string_view piece);
    // The tree when the whole input was an export, else why not. Hands the tree out once.
    std::variant<Imported, ImportError> finish();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

std::variant<Imported, ImportError> importText(std::string_view text);

// Reads the file at `path` in pieces, never holding its text whole. `cancel` is checked
// between pieces.
std::variant<Imported, ImportError> importFile(const std::string& path, const CancelFlag& cancel);

// Where an export came from, for a record's place and title: the file's name without ".json"
// and without a trailing date or time ("nas-2026-12-20.json" gives "nas"), so that next
// week's export of the same machine is the same place. ":" becomes "_" (the place's separator).
std::string originLabel(std::string_view path);

} // namespace tokiro::Exchange
