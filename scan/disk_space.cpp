#include "scan/node.h"
#include "scan/paths.h"

#include <sys/statvfs.h>

namespace tokiro {

DiskSpace DiskSpace::of(const std::string& path) {
    struct statvfs vfs {};
    if (statvfs(path.c_str(), &vfs) != 0) return {};
    return DiskSpace{static_cast<std::int64_t>(vfs.f_blocks) * static_cast<std::int64_t>(vfs.f_frsize),
                     static_cast<std::int64_t>(vfs.f_bavail) * static_cast<std::int64_t>(vfs.f_frsize)};
}

DiskSpace DiskSpace::current() {
    return of(Paths::wholeDiskPath());
}

} // namespace tokiro
