#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// One entry of ncdu's JSON export format as tokiro's export writes it: the walk's writer, kept
// apart from the walk so that it can be driven without a disk (the export fuzz target does).
//
// Names are written as the file system's bytes: '"', '\', the control characters and DEL (every
// byte ncdu refuses unescaped) are escaped, every other byte is copied, so a name that is not
// UTF-8 reaches ncdu as the same bytes (ncdu itself writes them so; a \u escape would come back
// from ncdu as other bytes).
namespace tokiro::Exchange {

// `name` as the body of a JSON string in the export's spelling, appended to `out`.
void appendName(std::string& out, std::string_view name);

// One entry's info object as the walk writes it, keys in this order; sizes of zero are left out.
struct ExportEntry {
    std::string_view name = {};
    std::int64_t asize = 0;
    std::int64_t dsize = 0;
    std::optional<std::int64_t> dev = {}; // the root's, and a mount point's
    // A file with several links: its inode and link count, with hlnkc, when nlink > 1.
    std::int64_t ino = 0;
    std::int64_t nlink = 0;
    bool readError = false;
    bool otherfs = false; // excluded "otherfs": a mount point, not entered
    bool pattern = false; // excluded "pattern": left out by a pattern, not stat'ed
    bool notreg = false;
};

// `{"name":…}` for `entry`, appended to `out`.
void appendEntry(std::string& out, const ExportEntry& entry);

} // namespace tokiro::Exchange
