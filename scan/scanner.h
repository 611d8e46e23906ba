#pragma once

#include "scan/node.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tokiro::Scanner {

// Files of at most this many allocated bytes are folded into their folder's `loose`.
inline constexpr std::int64_t smallFile = 1'000'000;

// Called on the thread that called the scan when a folder is entered, at most once per 0.2 s (always for
// the first folder): entries seen so far, bytes counted so far, the folder's path.
using Progress = std::function<void(std::int64_t entries, std::int64_t bytes, const std::string& folder)>;

// Walks `path` (used exactly as given) once: sizes are allocated sizes (st_blocks × 512),
// symbolic links are never followed, other devices are not entered, hard links count once.
// Nothing when the walk cannot start, when `path` is not a folder, or when cancelled.
std::optional<ScanResult> scan(const std::string& path, const CancelFlag& cancel,
                               const Progress& progress = {});

// The same walk on several threads (0: one per core), giving the same tree as `scanSerial`:
// the same nodes, sizes, categories, loose bytes, children in listing order and hard-link
// outcome. `progress` is still called only on the calling thread and never after the return;
// its entries and bytes are the threads' running totals, without files that have several
// links, and its folder is one that some thread entered since the previous call. On
// platforms without it, the serial walk.
std::optional<ScanResult> scanParallel(const std::string& path, const CancelFlag& cancel,
                                       const Progress& progress = {}, unsigned threads = 0);

// The reference walk on the platform's fts, in the order the file system lists entries.
std::optional<ScanResult> scanSerial(const std::string& path, const CancelFlag& cancel,
                                     const Progress& progress = {});

} // namespace tokiro::Scanner
