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
    // One node as taken on the tree's thread: its name (which must stay as it is, with its node,
    // while the index is built and used) and its size then.
    struct Entry {
        Node* node;
        std::string_view name;
        std::int64_t size;
    };

    NameIndex() = default;
    // Folds every name: the slow part, for a background thread.
    explicit NameIndex(const std::vector<Entry>& entries);

    // The nodes below `root` (the root itself left out, its name is a path), in tree order, for
    // the constructor. Called on the tree's thread.
    static std::vector<Entry> gather(Node& root);

    // `text` folded as names are.
    static std::string fold(std::string_view text);

    // The nodes whose folded name holds the folded `query`, largest first by their size when
    // gathered (equal sizes in tree order), at most `limit`, each one `keep` accepts (asked only
    // of those that would be among them). None for a query that folds to nothing.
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
