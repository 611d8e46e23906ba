// Any bytes as an index: never a crash, and what is accepted writes back to the same entries.
#include "chart_checks.h"
#include "store/format.h"
#include "tree/summary.h"

#include <cstdlib>
#include <limits>
#include <memory>
#include <string_view>

namespace {

// Two small trees: one of ordinary sizes, so that the entry's own numbers decide the sums, and
// one whose categories already fill 64 bits.
const tokiro::Summary& fixedSummary(bool full) {
    const auto make = [](std::int64_t big) {
        auto r = std::make_unique<tokiro::Node>("/f", true, tokiro::Category::other, nullptr);
        r->size = big;
        r->addChild("a.jpg", false, tokiro::Category::photos)->size = big;
        r->addChild("b.mp3", false, tokiro::Category::music)->size = big / 2;
        r->addChild("c.txt", false, tokiro::Category::documents)->size = 4096;
        return r;
    };
    static const auto ordinary = make(1'000'000);
    static const auto limit = make(std::numeric_limits<std::int64_t>::max());
    static const tokiro::Summary summaries[] = {tokiro::Summary(*ordinary), tokiro::Summary(*limit)};
    return summaries[full ? 1 : 0];
}

tokiro::Target::Kind kindOf(const std::string& kind) {
    if (kind == "whole") return tokiro::Target::Kind::wholeDisk;
    if (kind == "home") return tokiro::Target::Kind::home;
    return tokiro::Target::Kind::folder;
}

// What the window computes from an entry: the used space, the header bar and the file name.
void checkEntry(const tokiro::HistoryEntry& entry) {
    const tokiro::DiskSpace space{entry.total, entry.free};
    if (space.used() != entry.used()) std::abort();
    const auto kind = kindOf(entry.kind);
    for (bool full : {false, true})
        tokiro::fuzz::checkSegments(tokiro::Charts::segments(&fixedSummary(full), false, space, kind, full),
                                    entry.total);
    // Before the first result, or while a scan runs, the bar shows the used space alone.
    tokiro::fuzz::checkSegments(tokiro::Charts::segments(nullptr, false, space, kind, true), entry.total);
    (void)tokiro::Charts::freeColor(space);
    for (int suffix : {1, 2})
        if (auto name = tokiro::Records::fileName(entry.date, suffix);
            name && !tokiro::Records::isValidName(*name))
            std::abort();
}

} // namespace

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
    for (const auto& entry : *entries)
        checkEntry(entry);
    return 0;
}
