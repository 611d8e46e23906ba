#include "scan/descriptors.h"

#include <algorithm>
#include <dirent.h>
#include <sys/resource.h>

namespace tokiro::Scanner {

// What the process may open beyond what it already has open, less a reserve for the rest of
// it (the window, the record store): read once at the start of a walk.
int descriptorBudget() {
    struct rlimit limit {};
    rlim_t soft = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 ? limit.rlim_cur : 1024;
    soft = std::min<rlim_t>(soft, 1 << 20);
    long open = 16;
    if (DIR* d = ::opendir("/proc/self/fd")) {
        open = -3; // ".", ".." and this listing's own descriptor
        while (::readdir(d))
            ++open;
        ::closedir(d);
    }
    const long reserve = std::max<long>(8, static_cast<long>(soft / 8));
    return static_cast<int>(std::clamp<long>(static_cast<long>(soft) - open - reserve, 2, 4096));
}

} // namespace tokiro::Scanner
