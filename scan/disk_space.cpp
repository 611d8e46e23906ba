/*
 * Turns the file system's block counts into byte sizes that stop at the largest signed 64-bit
 * value, falling back from a given path to the whole disk, then to a default DiskSpace.
 */
#include "tree/node.h"
#include "tree/paths.h"

#include <limits>
#include <sys/statvfs.h>

namespace tokiro {

namespace {

std::int64_t bytes(std::uint64_t count, std::uint64_t fragment) {
    std::uint64_t product;
    constexpr auto most = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (__builtin_mul_overflow(count, fragment, &product) || product > most)
        return static_cast<std::int64_t>(most);
    return static_cast<std::int64_t>(product);
}

} // namespace

DiskSpace DiskSpace::fromCounts(std::uint64_t blocks, std::uint64_t bfree, std::uint64_t bavail,
                                std::uint64_t fragment) {
    // Blocks kept back from ordinary users count as neither used nor free: with 100 blocks, bfree
    // 30 and bavail 20, 70 are used, 20 free, and the total is built from 90. A bfree above blocks
    // gives 0 instead of wrapping.
    const std::int64_t used = bytes(blocks > bfree ? blocks - bfree : 0, fragment);
    const std::int64_t free = bytes(bavail, fragment);
    return DiskSpace{addSizes(used, free), free};
}

std::optional<DiskSpace> DiskSpace::of(const std::string& path) {
    struct statvfs vfs {};
    if (path.empty() || statvfs(path.c_str(), &vfs) != 0) return std::nullopt;
    return fromCounts(vfs.f_blocks, vfs.f_bfree, vfs.f_bavail, vfs.f_frsize);
}

DiskSpace DiskSpace::current() {
    return of(Paths::wholeDiskPath()).value_or(DiskSpace{});
}

DiskSpace DiskSpace::holding(const std::string& path) {
    if (auto space = of(path)) return *space;
    return current();
}

} // namespace tokiro
