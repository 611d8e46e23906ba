/*
 * Asks Linux through FIEMAP where a file's data lies, and compares two such maps to tell whether
 * the files use the same blocks. extentsOf gathers the list in batches; sameBlocks joins touching
 * pieces in both lists before comparing them.
 */
#include "dupes/extents.h"

#ifdef __linux__
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif

#include <cstdlib>
#include <memory>

namespace tokiro::Dupes {

std::optional<std::vector<Extent>> extentsOf(int fd) {
#ifdef __linux__
    constexpr unsigned batch = 128;
    // The extent array follows the header in the same allocation, so one block holds both.
    const std::size_t bytes = sizeof(fiemap) + batch * sizeof(fiemap_extent);
    std::unique_ptr<fiemap, decltype(&std::free)> map(static_cast<fiemap*>(std::calloc(1, bytes)),
                                                      &std::free);
    if (!map) return std::nullopt;
    std::vector<Extent> out;
    std::uint64_t from = 0;
    for (;;) {
        *map = fiemap{};
        map->fm_start = from;
        map->fm_length = FIEMAP_MAX_OFFSET - from;
        map->fm_extent_count = batch;
        // No FIEMAP_FLAG_SYNC: it would write back dirty pages, and such extents show as unplaced.
        if (::ioctl(fd, FS_IOC_FIEMAP, map.get()) != 0) return std::nullopt;
        // Nothing mapped from here on, as in an empty file or a hole up to the end: what was
        // gathered is complete.
        if (map->fm_mapped_extents == 0) return out;
        for (unsigned i = 0; i < map->fm_mapped_extents; ++i) {
            const fiemap_extent& e = map->fm_extents[i];
            constexpr unsigned unplaced = FIEMAP_EXTENT_UNKNOWN | FIEMAP_EXTENT_DELALLOC |
                                          FIEMAP_EXTENT_DATA_INLINE | FIEMAP_EXTENT_DATA_TAIL |
                                          FIEMAP_EXTENT_NOT_ALIGNED | FIEMAP_EXTENT_UNWRITTEN;
            out.push_back({e.fe_logical, e.fe_physical, e.fe_length, (e.fe_flags & FIEMAP_EXTENT_SHARED) != 0,
                           (e.fe_flags & unplaced) == 0});
            if (e.fe_flags & FIEMAP_EXTENT_LAST) return out;
            // The next batch starts where this extent ends, so 300 extents take three calls: 128,
            // 128 and 44.
            from = e.fe_logical + e.fe_length;
        }
    }
#else
    (void)fd;
    return std::nullopt;
#endif
}

namespace {

// Neighbours that continue one another both in the file and on the device become one, so that
// two files whose shared blocks the file system split differently still compare equal.
std::optional<std::vector<Extent>> joined(const std::vector<Extent>& extents) {
    std::vector<Extent> out;
    for (const Extent& e : extents) {
        // A single extent that is unshared or unplaced rules out the whole file.
        if (!e.shared || !e.placed || e.length == 0) return std::nullopt;
        // Logical 0, physical 1000, length 40 followed by logical 40, physical 1040 becomes one
        // extent; a gap on either side starts a new one.
        if (!out.empty() && out.back().logical + out.back().length == e.logical &&
            out.back().physical + out.back().length == e.physical) {
            out.back().length += e.length;
            continue;
        }
        out.push_back(e);
    }
    return out;
}

} // namespace

bool sameBlocks(const std::vector<Extent>& a, const std::vector<Extent>& b) {
    const auto ja = joined(a);
    const auto jb = joined(b);
    // Two empty lists would compare equal, yet show no shared block.
    return ja && jb && !ja->empty() && *ja == *jb;
}

} // namespace tokiro::Dupes
