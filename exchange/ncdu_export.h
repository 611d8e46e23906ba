#pragma once

#include "exchange/ncdu_entry.h"
#include "scan/exclusions.h"

#include <cstdint>
#include <functional>
#include <string>

// Writes a folder tree in ncdu's JSON export format (major 1, minor 2), which ncdu -f and
// gdu -f read. The walk keeps the scanner's rules: one device (a mount point is written as
// excluded "otherfs"), sizes as allocated (dsize = st_blocks × 512, asize = st_size), links
// never followed, and a folder or entry that cannot be read is kept with read_error and
// counted. Files with several links carry ino, hlnkc and nlink, so readers count them once.
//
// Each entry is written by ncdu_entry.h's writer, names as the file system's bytes.
//
// A folder at Tree::maxDepth below the root is not entered: it is written with its own size and
// read_error, as an unreadable folder, so that every export is one that readers of trees accept.
// The output file itself, when it lies in the tree, is left out.
//
// The walk is the scanner's parallel walk (scan/parallel_walk.h), with its descriptor budget,
// its entry rules and its threads. The output is streamed in tree order: the walk runs ahead on
// several threads while the calling thread writes, but what it holds in memory is capped by a
// budget of text not yet written, plus the text of the folder being listed (about 60 bytes an
// entry), not by the size of the tree.
namespace tokiro::Exchange {

struct ExportOptions {
    // Threads that list, beside the calling thread, which writes. 0: the scan's choice (one per
    // CPU, more while they wait on the disk).
    unsigned threads = 0;
    // Called on the calling thread at most every 0.2 s: entries and bytes (dsize, a hard link at
    // each sighting) written so far and the folder being written.
    std::function<void(std::int64_t entries, std::int64_t bytes, const std::string& folder)> progress;
    std::size_t budget = 1u << 20; // bytes of text the walk may hold ahead of the writer
    std::int64_t timestamp = -1;   // the metadata's; -1: now
    // Open folders past which listed folders are no longer kept open for their sub-folders,
    // which then open level by level from the nearest folder still open. -1: the walk's own
    // share of RLIMIT_NOFILE.
    int keptFolders = -1;
    // Entries left out, written as ncdu writes them: the name with excluded "pattern" and no
    // sizes (they are not stat'ed).
    Scanner::Exclusions exclude;
};

struct ExportOutcome {
    enum class Kind { done, folderFailed, writeFailed };
    Kind kind = Kind::done;
    int error = 0;               // errno of the failure
    std::int64_t entries = 0;    // items written, the root included
    std::int64_t unreadable = 0; // folders and entries written with read_error
    std::int64_t excluded = 0;   // entries written as excluded by a pattern
};

// The export of `folder` written to the open descriptor `out`. The root's name is the folder's
// absolute path with its links resolved. folderFailed when `folder` cannot be opened or is not
// a folder (a link to one included); nothing is written then. When `out` is a plain file inside
// the tree, the walk leaves it out (by its device and inode).
ExportOutcome writeNcduExport(const std::string& folder, int out, const ExportOptions& options = {});

// The same into `file`, or to standard output for "-". The text goes to a new file beside
// `file` that is renamed over it only when complete; on any failure it is removed and `file`
// is as it was. The new file takes the mode of the file it replaces (and its owner and group
// as far as the process may give them). Temporary files of earlier exports to `file` that were
// cut short (their process killed) are removed once they are an hour old.
ExportOutcome exportNcdu(const std::string& folder, const std::string& file,
                         const ExportOptions& options = {});

} // namespace tokiro::Exchange
