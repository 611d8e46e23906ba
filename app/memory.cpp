/*
 * Limits glibc's arenas, and trims its heap once the last holder of a shared scan result lets go.
 */
#include "app/memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tokiro::Memory {

void giveBack() {
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

void shareArenas() {
#if defined(__GLIBC__)
    constexpr int arenas = 4;
    ::mallopt(M_ARENA_MAX, arenas);
#endif
}

std::shared_ptr<const ScanResult> share(ScanResult result) {
    return std::shared_ptr<const ScanResult>(new ScanResult(std::move(result)), [](const ScanResult* r) {
        // Deleted first, since the trim can only return memory that is already free.
        delete r;
        giveBack();
    });
}

} // namespace tokiro::Memory
