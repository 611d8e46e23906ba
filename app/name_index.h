#pragma once

#include "tree/node.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tokiro {

// The names of a tree made ready for a search as users type: each folded once (NFKC, then
// case folding, so that a name stored composed (NFC) or decomposed (NFD), half-width or
// full-width kana and letters, upper or lower case, read alike) into one text, so that a query
// is one pass of memmem over it. Bytes that are not UTF-8 fold to U+FFFD and match only that.
class NameIndex {
public:
    // The nodes of a tree as taken on its thread: their names copied, so that folding them
    // needs no tree, and their sizes then.
    struct Names {
        std::string text;                // the names, each followed by a NUL
        std::vector<std::size_t> starts; // where each begins, and the end
        std::vector<Node*> nodes;        // never followed by the index itself
        std::vector<std::int64_t> sizes;

        std::string_view name(std::size_t i) const {
            return {text.data() + starts[i], starts[i + 1] - starts[i] - 1};
        }
    };

    NameIndex() = default;
    // Folds every name: the slow part, for any thread.
    explicit NameIndex(const Names& names);

    // The nodes below `root` (the root itself left out, its name is a path), in tree order, for
    // the constructor. Called on the tree's thread: a copy of the names, no folding.
    static Names gather(const Node& root);

    // `text` folded as names are.
    static std::string fold(std::string_view text);

    // The nodes whose folded name holds the folded `query`, largest first by their size when
    // gathered (equal sizes in tree order), at most `limit`, each one `keep` accepts (asked only
    // of those that would be among them). None for a query that folds to nothing. The nodes
    // are handed to `keep` and returned as they were gathered: the caller knows whether they
    // still live.
    std::vector<Node*> find(const QString& query, std::size_t limit,
                            const std::function<bool(const Node*)>& keep = {}) const;

    std::size_t size() const { return nodes_.size(); }

private:
    std::string text_;                // the folded names, each followed by a NUL
    std::vector<std::size_t> starts_; // where each begins, and the end
    std::vector<Node*> nodes_;
    std::vector<std::int64_t> sizes_;
};

} // namespace tokiro
