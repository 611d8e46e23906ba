#pragma once

#include "dupes/finder.h"

#include <cstdint>
#include <set>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace tokiro::test {

// Writes `length` bytes of a pattern that `seed` fixes, with the byte at `flip` changed when given.
void writeContent(const std::string& path, std::int64_t length, unsigned seed, std::int64_t flip = -1);

// A folder of copies (groups of 2, 3 and 4 with an unreadable one, a name that is not UTF-8),
// near-copies of one length that differ in their first, middle or last byte, hard links within
// it and to a file outside it, a pair of exactly the minimum length, copies below it (empty,
// tiny, 999,999 bytes), and a reflink copy where the file system makes one.
struct CopiesTree {
    std::string folder;  // what to look in: `outside` holds a link to one of its files
    std::string outside; // beside it
    bool reflinked = false;
    std::string reflinkSkip; // why there is no reflink copy
};
CopiesTree makeCopiesTree(const std::string& base);

// Groups as sets of (device, inode), those of fewer than two inodes left out, so that tools that
// list hard links differently compare equal.
using InodeGroups = std::set<std::set<std::pair<dev_t, ino_t>>>;
InodeGroups inodeGroups(const std::vector<std::vector<std::string>>& groups);
InodeGroups inodeGroups(const Dupes::Result& result);

// Every group's paths relative to `folder`, in the result's order, each group's files by first path.
std::vector<std::vector<std::string>> relativeGroups(const Dupes::Result& result, const std::string& folder);

} // namespace tokiro::test
