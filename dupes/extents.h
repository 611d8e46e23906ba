#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace tokiro::Dupes {

// Where a piece of a file lies on its device, as the file system tells it (FIEMAP on Linux).
struct Extent {
    std::uint64_t logical = 0;
    std::uint64_t physical = 0;
    std::uint64_t length = 0;
    bool shared = false; // the file system says other files use these blocks too
    bool placed = true;  // false: no fixed place yet (delayed allocation, inline, unknown)
    friend bool operator==(const Extent&, const Extent&) = default;
};

// The extents of the open file `fd`, in file order; nothing where the system or the file system
// cannot tell them (macOS, tmpfs, an error).
std::optional<std::vector<Extent>> extentsOf(int fd);

// Two files whose data is the same blocks (a reflink copy): every extent of both is shared and
// placed, and joined where they touch, both cover the same places in the same order. Deleting
// one of them frees nothing.
bool sameBlocks(const std::vector<Extent>& a, const std::vector<Extent>& b);

} // namespace tokiro::Dupes
