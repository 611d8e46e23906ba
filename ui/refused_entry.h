#pragma once

namespace tokiro::ui {

// Makes screen readers see a refused menu entry as disabled. Qt 6.4 never reports a Quick item
// disabled (not even one with `enabled: false`), and a disabled item cannot hold the keys, so
// a reader could neither hear why nor tell it from one that works. An entry with the properties
// `available` and `why` (ItemMenuEntry) stays enabled and reachable by the keys; its accessible
// object says disabled while it is not available, with the reason as its description. Call
// once before the window is made; later calls do nothing.
void installRefusedEntryAccess();

} // namespace tokiro::ui
