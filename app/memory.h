#pragma once

#include "tree/node.h"

#include <memory>

namespace tokiro::Memory {

// Hands the pages of freed memory back to the system. A tree is built by the walk's threads,
// each in an allocator arena of its own, and freed on another thread; what it leaves is free
// inside those arenas but stays resident, and rescans added arena after arena. Called after a
// tree is freed, on the thread that freed it. Does nothing where the allocator has no such call.
void giveBack();

// Caps the allocator's arenas at a few for the rest of the process. Every thread that builds a
// tree would otherwise take an arena of its own; a tree freed on another thread leaves its space
// in those arenas, where the next scan's threads, given other arenas, do not reuse it, and each
// rescan left more resident. With a few, the next tree fills the space the last one left. Call
// before the walks start; does nothing where the allocator has no such setting.
void shareArenas();

// `result` shared by the jobs that read it; whichever lets go last frees it and gives back.
std::shared_ptr<const ScanResult> share(ScanResult result);

} // namespace tokiro::Memory
