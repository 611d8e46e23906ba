#pragma once

#include "scan/exclusions.h"
#include "tree/node.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace tokiro::Scanner {

// Files of at most this many allocated bytes are folded into their folder's `loose`.
inline constexpr std::int64_t smallFile = 1'000'000;

// Called on the thread that called the scan when a folder is entered, at most once per 0.2 s (always for
// the first folder): entries seen so far, bytes counted so far, the folder's path.
using Progress = std::function<void(std::int64_t entries, std::int64_t bytes, const std::string& folder)>;

// Walks `path` (used exactly as given) once: sizes are allocated sizes (st_blocks × 512),
// symbolic links are never followed, other devices are not entered, hard links count once, and
// a folder Tree::maxDepth below the root is kept but not entered (an unreadable place with
// `tooDeepError`). Entries `exclude` matches are left out and counted in the result's `excluded`.
// Nothing when the walk cannot start, when `path` is not a folder, or when
// cancelled.
std::optional<ScanResult> scan(const std::string& path, const CancelFlag& cancel,
                               const Progress& progress = {},
                               std::optional<Category> inherited = std::nullopt,
                               const Exclusions& exclude = {});

// The same walk from `folder`, a descriptor of an open folder, which the caller keeps and closes
// (the walk works on a copy of its own, also while a cancelled walk's thread ends alone).
// `path` only names the root in the tree and the unreadable places: it is never opened, nor is
// any path below it; every folder is reached by openat from the one above, never through a link.
// `depth`: how deep the folder lies in the tree it is walked for (the root of that tree 0), so
// that the walk stops at Tree::maxDepth in that tree's terms. Nothing when `folder` is no
// folder, `depth` is not below Tree::maxDepth, or the walk is cancelled. On Linux the parallel
// walk, elsewhere the serial one.
std::optional<ScanResult> scanAt(int folder, const std::string& path, const CancelFlag& cancel,
                                 const Progress& progress = {},
                                 std::optional<Category> inherited = std::nullopt, int depth = 0,
                                 const Exclusions& exclude = {});

// The system calls of the parallel walk. A member left empty is the system's own; tests give
// ones that fail or block.
struct SystemCalls {
    int (*openAt)(int folder, const char* name, int flags) = nullptr;
    int (*statAt)(int folder, const char* name, struct stat* st, int flags) = nullptr;
    long (*list)(int folder, void* buffer, std::size_t size) = nullptr;
};

// The same walk on several threads, giving the same tree as `scanSerial`. With `threads` 0, one
// per CPU the process may run on (its affinity), and more, up to 64, while they mostly wait on
// the disk (a cold cache); else exactly `threads`. The tree is the same either way:
// the same nodes, sizes, categories, loose bytes, children in listing order and hard-link
// outcome. `progress` is still called only on the calling thread and never after the return;
// its entries and bytes are the threads' running totals, without files that have several
// links, and its folder is one that some thread entered since the previous call.
// Descriptors: the walk holds at most a budget taken from RLIMIT_NOFILE at its start, leaving
// a reserve to the rest of the process. When they run short a folder waits for one, or is
// reached by openat from its nearest open ancestor (paths longer than PATH_MAX included), so
// no folder is lost to a low limit. A cancel returns within a moment even when a thread is
// stuck in a system call (a stalled mount): that thread is left to end on its own and frees
// the walk's state when it does. On platforms without it, the serial walk.
// `inherited`: the category of the folder that holds `path` in a larger tree, so that a folder
// walked again alone is classified as the walk of the whole tree classified it.
std::optional<ScanResult> scanParallel(const std::string& path, const CancelFlag& cancel,
                                       const Progress& progress = {}, unsigned threads = 0,
                                       const SystemCalls& calls = {},
                                       std::optional<Category> inherited = std::nullopt,
                                       const Exclusions& exclude = {});
// `scanAt` on several threads, as `scanParallel`: no folder is opened by its path, so one that
// finds no descriptor free is reached by openat from its nearest open ancestor, at worst `folder`.
std::optional<ScanResult> scanParallelAt(int folder, const std::string& path, const CancelFlag& cancel,
                                         const Progress& progress = {}, unsigned threads = 0,
                                         const SystemCalls& calls = {},
                                         std::optional<Category> inherited = std::nullopt, int depth = 0,
                                         const Exclusions& exclude = {});

// The reference walk on the platform's fts, in the order the file system lists entries. It
// holds one descriptor at a time, so a low limit changes nothing; but glibc's fts opens and
// stats by the full path, so an entry whose path is longer than PATH_MAX counts unreadable
// and is left out, with everything below it.
std::optional<ScanResult> scanSerial(const std::string& path, const CancelFlag& cancel,
                                     const Progress& progress = {},
                                     std::optional<Category> inherited = std::nullopt,
                                     const Exclusions& exclude = {});
// `scanAt` on one thread, for every platform (fts takes only paths): each folder is listed and
// its entries stat'ed as fts does it, then walked in the same pre-order, so it gives the fts
// walk's tree. It holds a descriptor for each folder on the way down while they last, and reopens
// one from the nearest folder still open when they run short; paths play no part, so a path
// longer than PATH_MAX is no limit either.
std::optional<ScanResult> scanSerialAt(int folder, const std::string& path, const CancelFlag& cancel,
                                       const Progress& progress = {},
                                       std::optional<Category> inherited = std::nullopt, int depth = 0,
                                       const Exclusions& exclude = {});

// The CPUs this thread, and the threads it starts, may run on (its affinity mask), at least 1.
unsigned availableCpus();

} // namespace tokiro::Scanner
