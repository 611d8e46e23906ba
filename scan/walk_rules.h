#pragma once

#include "scan/scanner.h"
#include "tree/node.h"
#include "tree/tree.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

// What every walk does with an entry it has stat'ed and with a folder once its contents are
// known, so that the walks differ only in how they list and open.
namespace tokiro::Scanner::WalkRules {

// st_blocks counts 512-byte units whatever the file system's own block size.
inline constexpr std::int64_t blockBytes = 512;
// A file of more blocks than this is a node of its own: 1953 × 512 ≤ smallFile < 1954 × 512.
inline constexpr std::int64_t smallFileBlocks = smallFile / blockBytes;

inline std::int64_t allocatedBytes(const struct stat& st) {
    return static_cast<std::int64_t>(st.st_blocks) * blockBytes;
}

// A file with several links is counted once, by its first sighting in pre-order; the walk holds
// it back until it knows which sighting that is.
inline bool isHeldBack(const struct stat& st) {
    return st.st_nlink >= 2;
}

// A folder that lies `depth` below the root of its tree (the root 0) is not entered: it stays a
// node of its own allocation and an unreadable place with `tooDeepError`, so that no tree a walk
// makes is deeper than the readers of trees take. (A folder the walk would not enter anyway, on
// another device, is no unreadable place.)
inline bool tooDeep(std::size_t depth) {
    return depth >= static_cast<std::size_t>(Tree::maxDepth);
}

// `out` becomes the path of `name` in the folder at `parent`, spelled as fts spells it: one
// trailing slash of the parent dropped before "/" and the name.
void appendChild(std::string& out, const std::string& parent, std::string_view name);

// A modification time as a tree keeps it.
inline Stamp mtimeOf(const struct stat& st) {
    return stampOf(static_cast<std::int64_t>(st.st_mtime));
}

// A file as the walk counts it. `category` is the folder's when it has one: a package's files
// are the package's, whatever their extension.
struct File {
    Category category;
    std::int64_t bytes;
    bool large; // a node of its own; otherwise bytes in its folder's loose bucket
    Stamp mtime = noStamp;
};
File file(const Node& folder, std::string_view name, const struct stat& st);
// The same for a file known only by its allocated bytes and maybe its time (read from another
// program's export).
File file(const Node& folder, std::string_view name, std::int64_t bytes, Stamp mtime = noStamp);

// What a builder gathers for one folder until its listing is over, when the folder takes it in
// one step: its children in listing order, its loose bytes, and how many files it holds and the
// newest of their times.
struct Pending {
    std::vector<Node*> children;
    Loose loose;
    std::uint64_t files = 0;
    Stamp newest = noStamp;

    // A file seen in the folder, each link of one with several included (its bytes count once,
    // but every folder that holds it holds a file).
    void saw(Stamp mtime) {
        ++files;
        newest = std::max(newest, mtime);
    }
    // A piece of the folder's listing joins it.
    void join(const Pending& piece) {
        files += piece.files;
        newest = std::max(newest, piece.newest);
    }

    // `folder`'s children and loose bytes become these, in `arena`; this starts afresh.
    void settle(Arena& arena, Node& folder);
};

// A new child of `folder` of `bytes` own size, made in `arena` and appended to `children` (the
// folder's pending ones, or those of a piece of its listing that joins it later).
Node* addNode(Arena& arena, Node& folder, std::vector<Node*>& children, std::string_view name,
              bool isDirectory, std::optional<Category> category, std::int64_t bytes);

// A counted file: a node among `children` when large (returned), otherwise its bytes in
// `loose`'s bucket for its category (null).
Node* place(Arena& arena, Node& folder, std::vector<Node*>& children, Loose& loose, std::string_view name,
            const File& f);

// A sub-folder of `folder` whose path in the walk's spelling is `path`, at its own allocation;
// the folder-size pass adds its contents.
Node* addFolder(Arena& arena, Node& folder, std::vector<Node*>& children, std::string_view name,
                std::string_view path, const struct stat& st);

// The folder-size pass for one folder whose children are all final: its size, until now its own
// allocation, becomes that plus its loose bytes plus every child, saturating; it takes in the
// files and times of its sub-folders (its own files it took in when its listing settled).
void finishFolder(Node& folder);

// The same pass over a whole tree whose folders hold only their own allocation, deepest first
// and without recursion.
void finishTree(Node& root);

} // namespace tokiro::Scanner::WalkRules
