#pragma once

#include "tree/node.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Copies of the same file: files of at least `minimumLength` bytes below a folder whose contents
// are identical, found by length, then a hash of their first and last bytes, then a digest of
// their whole contents. Only reads; never writes, moves or deletes anything.
namespace tokiro::Dupes {

// The apparent length (st_size) from which a file is looked at: the scan tree holds every file
// whose allocation reaches about as far, and no smaller one.
inline constexpr std::int64_t minimumLength = 1'000'000;

// One file of a group: an inode, with the names it was met under below the folder.
struct File {
    std::vector<std::string> paths; // sorted; more than one when the tree reached it twice
    std::uint64_t links = 1;        // st_nlink: its names anywhere on the device
    // The index in its group of an earlier file whose data is the same blocks (a reflink copy),
    // so deleting either frees nothing; -1 when it has blocks of its own.
    int sharesBlocksWith = -1;
    friend bool operator==(const File&, const File&) = default;
};

// Files of the same length and the same bytes, each a different inode.
struct Group {
    std::int64_t length = 0;
    std::vector<File> files; // at least two, sorted by their first path
    // What deleting all but one would free: the length once for each file with blocks of its own
    // and no names outside the group (a file with other links keeps its blocks), less the one kept.
    std::int64_t frees = 0;
    friend bool operator==(const Group&, const Group&) = default;
};

struct Result {
    // By what they free, largest first; then by length, then by the first path.
    std::vector<Group> groups;
    std::int64_t frees = 0;
    // Files of the groups that have other names (hard links) as well: deleting them frees nothing.
    std::int64_t linked = 0;
    // Files that could not be looked at, with the first `ScanResult::placeLimit` by path: opening,
    // reading or stat'ing failed (`error` the errno value). For a folder, also the places its walk
    // could not read.
    std::int64_t unreadable = 0;
    std::vector<UnreadablePlace> places;
    bool placesCut = false;
    // Files dropped because they changed (length or modification time) or went away while they
    // were looked at: no group holds them.
    std::int64_t changed = 0;
    // Candidates of at least `minimumLength` bytes, and the bytes read whole to compare them.
    std::int64_t candidates = 0;
    std::int64_t bytesRead = 0;
};

// What deleting all but one file of `group` would free (see `Group::frees`).
std::int64_t freedBy(const Group& group);

// Called on the calling thread, at most every 0.2 s and once when reading ends: bytes read so
// far and bytes to read, of the files that must be read whole.
using Progress = std::function<void(std::int64_t read, std::int64_t toRead)>;

struct Options {
    // Reading threads: 0 is one per CPU the process may run on, at most 16.
    unsigned threads = 0;
    // Tests change a file here: called on a reading thread when a file was read whole, before it
    // is checked for changes.
    std::function<void(const std::string& path)> afterRead;
};

// The copies among the files of the scan tree `root` (a tree of this machine, as the scanner
// made it; its paths are stat'ed and read again). Nothing when cancelled.
std::optional<Result> find(const Node& root, const CancelFlag& cancel, const Progress& progress = {},
                           const Options& options = {});

// The same for `folder`, walked first as a scan walks it (one device, links not followed). Nothing
// when the folder cannot be walked, or when cancelled.
std::optional<Result> findIn(const std::string& folder, const CancelFlag& cancel,
                             const Progress& progress = {}, const Options& options = {});

} // namespace tokiro::Dupes
