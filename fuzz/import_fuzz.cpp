// Any bytes as an ncdu or gdu export: never a crash, split reads agree with whole ones, and an
// accepted tree is a tree of ours: its categories add up to its size and it saves as a record.
#include "chart_checks.h"
#include "exchange/ncdu_import.h"
#include "store/format.h"
#include "tree/summary.h"

#include <cstdlib>
#include <ctime>
#include <string_view>
#include <variant>

namespace {

// The failure, or the root's size and the unreadable count: what a reader made of the input.
std::string outcome(const std::variant<tokiro::Exchange::Imported, tokiro::Exchange::ImportError>& got) {
    if (auto* e = std::get_if<tokiro::Exchange::ImportError>(&got)) return tokiro::Exchange::failureText(*e);
    const auto& r = std::get<tokiro::Exchange::Imported>(got).result;
    return std::to_string(r.root->size) + "/" + std::to_string(r.unreadable);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // One clock for both readers: a timestamp a day ahead of it is refused by each alike.
    const auto now = static_cast<double>(std::time(nullptr));
    tokiro::Exchange::ImportReader pieces(tokiro::Exchange::maxImportNodes, now);
    const std::size_t cut = size ? data[0] % size : 0;
    pieces.feed(text.substr(0, cut));
    pieces.feed(text.substr(cut));
    auto split = pieces.finish();
    tokiro::Exchange::ImportReader reader(tokiro::Exchange::maxImportNodes, now);
    reader.feed(text);
    auto whole = reader.finish();
    if (outcome(split) != outcome(whole)) std::abort();
    auto* imported = std::get_if<tokiro::Exchange::Imported>(&whole);
    if (!imported) return 0;
    const tokiro::Node& root = *imported->result.root;
    if (root.size < 0) std::abort();
    const tokiro::Summary summary(root);
    // Sizes saturate at 2^63 − 1; below that every byte is in exactly one category.
    if (root.size < (std::int64_t(1) << 62)) {
        std::int64_t sum = 0;
        for (const auto& [c, bytes] : summary.totals)
            sum += bytes;
        if (sum != root.size) std::abort();
    }
    if (!tokiro::Records::readSnapshot(tokiro::Records::encodeSnapshot(imported->result))) std::abort();
    const tokiro::DiskSpace space{0, 0};
    tokiro::fuzz::checkSegments(
        tokiro::Charts::segments(&summary, false, space, tokiro::Target::Kind::imported, true), space.total);
    tokiro::fuzz::checkRings(root);
    return 0;
}
