// Any bytes as a snapshot: never a crash, and what is accepted writes back to a fixed point.
#include "chart_checks.h"
#include "store/compare.h"
#include "store/format.h"
#include "store/trend.h"
#include "tree/summary.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The trend read from the text without its tree gives what the tree gives, or asks for the tree.
void checkTrend(std::string_view text, const tokiro::ScanResult* tree) {
    using tokiro::Records::TrendBuilder;
    std::vector<std::string> paths = {"/", "/a"};
    if (tree) {
        std::vector<const tokiro::Node*> pending = {tree->root.get()};
        while (!pending.empty() && paths.size() < 64) {
            const tokiro::Node* node = pending.back();
            pending.pop_back();
            paths.push_back(node->path());
            for (const auto& child : node->children)
                pending.push_back(child);
        }
    }
    TrendBuilder fromText({tokiro::HistoryEntry{}}, paths);
    TrendBuilder::Reader reader(fromText, 0);
    if (reader.feed(text.substr(0, text.size() / 2))) reader.feed(text.substr(text.size() / 2));
    const auto outcome = reader.finish();
    if (outcome == TrendBuilder::Reader::Outcome::needsTree) return;
    if ((outcome == TrendBuilder::Reader::Outcome::read) != (tree != nullptr)) std::abort();
    if (!tree) return;
    TrendBuilder fromTree({tokiro::HistoryEntry{}}, paths);
    fromTree.add(0, *tree->root);
    if (std::move(fromText).finish() != std::move(fromTree).finish()) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // Split reads must agree with whole ones.
    tokiro::Records::SnapshotReader pieces;
    bool fed = pieces.feed(text.substr(0, size / 2)) && pieces.feed(text.substr(size / 2));
    auto split = fed ? pieces.finish() : std::nullopt;
    auto result = tokiro::Records::readSnapshot(text);
    if (result.has_value() != split.has_value()) std::abort();
    checkTrend(text, result ? &*result : nullptr);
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
