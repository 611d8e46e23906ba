#pragma once

#include "scan/node.h"

#include <memory>

namespace tokiro::Memory {

// Hands the pages of freed memory back to the system. A tree is built by the walk's threads,
// each in an allocator arena of its own, and freed on another thread; what it leaves is free
// inside those arenas but stays resident, and rescans added arena after arena. Called after a
// tree is freed, on the thread that freed it. Does nothing where the allocator has no such call.
void giveBack();

// `result` shared by the jobs that read it; whichever lets go last frees it and gives back.
std::shared_ptr<const ScanResult> share(ScanResult result);

} // namespace tokiro::Memory
