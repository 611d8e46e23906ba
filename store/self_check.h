#pragma once

namespace tokiro {

// Saves, prunes, reopens and compares records in a temporary folder that is removed
// afterwards. Prints one "NG: …" line per failed check and a verdict on standard output;
// true when every check passed.
bool storeTest();

} // namespace tokiro
