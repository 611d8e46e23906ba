// Any bytes as a snapshot: never a crash, and what is accepted writes back to a fixed point.
#include "chart_checks.h"
#include "scan/summary.h"
#include "store/fold.h"
#include "store/format.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // Split reads must agree with whole ones.
    tokiro::Records::SnapshotReader pieces;
    bool fed = pieces.feed(text.substr(0, size / 2)) && pieces.feed(text.substr(size / 2));
    auto split = fed ? pieces.finish() : std::nullopt;
    auto result = tokiro::Records::readSnapshot(text);
    if (result.has_value() != split.has_value()) std::abort();
    if (!result) return 0;
    std::string once = tokiro::Records::encodeSnapshot(*result);
    if (tokiro::Records::encodeSnapshot(*split) != once) std::abort();
    auto again = tokiro::Records::readSnapshot(once);
    if (!again) std::abort();
    // Writing drops children below the keep size, so only the second trip must be exact.
    std::string twice = tokiro::Records::encodeSnapshot(*again);
    auto third = tokiro::Records::readSnapshot(twice);
    if (!third || tokiro::Records::encodeSnapshot(*third) != twice) std::abort();
    if (!tokiro::Records::diff(*result->root, *result->root).empty()) std::abort();
    // Sizes are taken as stored: what is computed from them must stay defined (UBSan checks).
    const tokiro::Summary summary(*result->root);
    if (summary.totals.size() > static_cast<std::size_t>(tokiro::categoryCount)) std::abort();
    // The record's own numbers as the disk, so that the input decides both sides of the bar.
    const tokiro::DiskSpace space{result->root->size, result->unreadable};
    tokiro::fuzz::checkSegments(
        tokiro::Charts::segments(&summary, false, space, tokiro::Target::Kind::wholeDisk, true), space.total);
    tokiro::fuzz::checkRings(*result->root);
    return 0;
}
