#pragma once

#include "store/store.h"

#include <functional>
#include <variant>

namespace tokiro {

// One save as `Store::save` makes it.
using SaveRecord = std::function<std::variant<HistoryEntry, StoreError>(
    const Store& store, const ScanResult& result, const Target& target, const DiskSpace& space, double now)>;

// Saves, prunes, reopens and compares records in a temporary folder that is removed
// afterwards. Prints one "NG: …" line per failed check and a verdict on standard output;
// true when every check passed. What the saves leave is counted on disk and in the index
// file's own text, not through the index reader, which keeps five per place whatever the file
// holds.
bool storeTest();
// The same with every save made by `save` instead of `Store::save`: a test breaks the saves
// through it to see the checks fail.
bool storeTest(const SaveRecord& save);

} // namespace tokiro
