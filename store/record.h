#pragma once

#include "tree/sizes.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tokiro {

// One saved record as listed in the index.
struct HistoryEntry {
    std::string id;   // the snapshot's file name in the store folder
    double date = 0;  // seconds since 1970-01-01 00:00:00 UTC, fraction kept
    std::string kind; // "whole", "home" or "folder"
    std::string path; // the scanned place; records are counted per path
    // The volume's size and free space at the save, as the header showed them.
    std::int64_t total = 0;
    std::int64_t free = 0;
    // The record's own total, its root's size: none when the index does not give it and the
    // snapshot's head does not either (Store::loadIndex reads it there for older indexes).
    std::optional<std::int64_t> size = std::nullopt;

    std::int64_t used() const { return subtractSizes(total, free); }
    friend bool operator==(const HistoryEntry&, const HistoryEntry&) = default;
};

// One difference between an earlier and a later tree.
struct Change {
    std::string path;
    bool isDirectory = false;
    std::int64_t before = 0; // 0 when absent in the earlier tree
    std::int64_t after = 0;  // 0 when absent in the later tree

    std::int64_t delta() const { return subtractSizes(after, before); }
    friend bool operator==(const Change&, const Change&) = default;
};

} // namespace tokiro
