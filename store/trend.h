#pragma once

#include "store/record.h"
#include "tree/category.h"
#include "tree/node.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tokiro::Records {

// One record of a place as the trend shows it.
struct TrendColumn {
    HistoryEntry entry;
    bool read = false;      // the snapshot was read; without it the figures are 0
    std::int64_t total = 0; // the root's size
    // Bytes per category (by raw value), counted as the category summary counts them.
    std::array<std::int64_t, categoryCount> categories{};

    friend bool operator==(const TrendColumn&, const TrendColumn&) = default;
};

// How a place's records developed: each record's figures, and the size of each item asked for
// in every record.
struct Trend {
    std::vector<TrendColumn> columns; // oldest first
    std::vector<std::string> paths;   // the items, as asked for
    // sizes[item][column]: none where the record has no such item or was not read.
    std::vector<std::vector<std::optional<std::int64_t>>> sizes;

    friend bool operator==(const Trend&, const Trend&) = default;
};

// Collects a trend from the records' trees, each walked once. Items are named by their paths as
// a comparison of two of the trees names them (`diff`) and found by name from the root down,
// only where a path asked for leads: a walk costs at most the tree's nodes, whatever the number
// of items. Of siblings that share a name the later counts, as in a comparison.
class TrendBuilder {
public:
    TrendBuilder(std::vector<HistoryEntry> records, std::vector<std::string> paths);

    // The tree of `records[column]`. Calls for different columns may run at the same time.
    void add(std::size_t column, const Node& root);

    // Reads the snapshot text of one record, fed in pieces, straight into its column, without
    // building the tree: the column gets what `add` takes from the tree `readSnapshot` makes of
    // the same text, and stays unread where that reader refuses the text. A text whose figures
    // a single pass cannot settle (a name given after its children, children given twice, sums
    // that reach the limits of 64 bits) asks for its tree instead, and leaves the column as it
    // was. Readers of different columns may run at the same time; the builder must outlive them.
    class Reader {
    public:
        enum class Outcome { read, refused, needsTree };

        Reader(TrendBuilder& builder, std::size_t column);
        ~Reader();
        Reader(const Reader&) = delete;
        Reader& operator=(const Reader&) = delete;

        // False once the text is refused or needs its tree; later calls do nothing.
        bool feed(std::string_view piece);
        // After the last piece; `whole` false when the text was cut short (a read failed).
        Outcome finish(bool whole = true);

    private:
        struct Impl;
        std::unique_ptr<Impl> impl_;
    };

    Trend finish() &&;

private:
    Trend trend_;
    std::vector<std::string> keys_; // the paths as a record keeps them
};

// A record's text: handed to `feed` in pieces; false when it cannot be read as a whole or
// `feed` said stop.
using RecordText =
    std::function<bool(const HistoryEntry&, const std::function<bool(std::string_view)>& feed)>;

// The trend of `records` (oldest first): each tree read by `load` (none when it cannot be
// read), walked and dropped before the next, at most `parallel` trees held at once.
Trend buildTrend(std::vector<HistoryEntry> records, std::vector<std::string> paths,
                 const std::function<std::shared_ptr<const ScanResult>(const HistoryEntry&)>& load,
                 int parallel = 2);

// The trend of `records` (oldest first) as `buildTrend` gives it, from their texts: a tree that
// `known` has in memory (none for the others) is walked, every other record is read by `text`
// without building its tree, at most `parallel` at once. A record that needs its tree after
// all is built from its text again, one such tree at a time.
Trend readTrend(std::vector<HistoryEntry> records, std::vector<std::string> paths,
                const std::function<std::shared_ptr<const ScanResult>(const HistoryEntry&)>& known,
                const RecordText& text, int parallel);

} // namespace tokiro::Records
