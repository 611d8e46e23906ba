// Any bytes as an index: never a crash, and what is accepted writes back to the same entries.
#include "store/format.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto entries = tokiro::Records::readIndex({reinterpret_cast<const char*>(data), size});
    if (!entries) return 0;
    auto text = tokiro::Records::encodeIndex(*entries);
    if (!text) std::abort();
    auto back = tokiro::Records::readIndex(*text);
    if (!back) std::abort();
    // Names come back repaired when they were not UTF-8; the reader only accepts UTF-8, so
    // everything read must come back unchanged.
    if (*back != *entries) std::abort();
    return 0;
}
