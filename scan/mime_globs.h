#pragma once

#include "tree/category.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tokiro::MimeGlobs {

// The category a media type falls in, from the one table of them; `other` for the rest.
Category categoryOf(std::string_view mediaType);

// The extension globs of the shared MIME database (`mime/globs2`), each reduced to the category
// of its media type. Only "*.ext" globs count, "*.tar.zst" too; names are never opened.
class Table {
public:
    // Reads `mime/globs2` below each folder, the most important first. A folder whose file is
    // missing, unreadable, not a plain file or too large adds nothing, and lines that do not
    // parse are skipped: those names keep the answer they had without the database.
    static Table load(const std::vector<std::string>& dataDirs);

    // The category of the heaviest glob matching the last component of `name`, the longest
    // among equals; `other` when globs tied at that weight and length name different
    // categories. Nothing when no glob matches.
    std::optional<Category> find(std::string_view name) const;

    std::size_t size() const { return globs_; }

    // Bounds on what a database may make this hold.
    static constexpr std::size_t maxFileBytes = 4 << 20;
    static constexpr std::size_t maxGlobs = 65536;
    static constexpr std::size_t maxSuffixBytes = 32;
    static constexpr std::size_t maxFolders = 32;

private:
    struct Entry {
        std::uint8_t weight = 0;
        Category category = Category::other;
    };
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    // The globs of one lower-cased suffix: the one that ignores case, and the case-sensitive
    // ones by their spelling (there are a handful in all), so that a lookup hashes once.
    struct Slot {
        std::optional<Entry> folded;
        std::vector<std::pair<std::string, Entry>> exact;
    };
    using Map = std::unordered_map<std::string, Slot, Hash, std::equal_to<>>;

    static void merge(Entry& have, Entry e);

    Map slots_;
    std::size_t globs_ = 0;
    std::size_t maxDots_ = 0;
};

// Where the database is looked for: `dataHome` (else `home`/.local/share), then each folder of
// the colon-separated `dataDirs` (else /usr/local/share:/usr/share). Relative entries are
// ignored, as the base directory rules ask. Null stands for unset.
std::vector<std::string> dataDirs(const char* dataHome, const char* dataDirs, const char* home);

// The table of this machine, from $XDG_DATA_HOME, $XDG_DATA_DIRS and $HOME, read once on first
// use by whichever thread needs it first.
const Table& shared();

} // namespace tokiro::MimeGlobs
