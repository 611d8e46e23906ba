#pragma once

#include "tree/category.h"
#include "tree/sizes.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tokiro {

class Node;

// Where the nodes of one tree live: memory handed out in chunks and freed all at once with the
// tree, so that a tree of millions of nodes costs no allocation of its own per node, and freeing
// it walks no node. Not shared between threads: each thread that builds part of a tree fills an
// arena of its own, which the tree adopts at the end.
class Arena {
public:
    Arena() = default;
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;
    ~Arena();

    void* allocate(std::size_t bytes, std::size_t align);
    // Takes over `other`'s memory, which is then freed with this arena; `other` starts afresh.
    void adopt(Arena& other);
    // The arena that holds `node`, a node made by Node::make: found from its address alone, as
    // nodes are only made in chunks aligned to their size.
    static Arena& holding(const void* node);

private:
    struct Chunk {
        Chunk* next;
        Arena* arena;
    };
    // Each chunk is a mapping of its own, and Linux allows a process about 65,000 of them: at
    // 1 MiB that is room for trees of tens of millions of nodes. Pages a chunk has not reached
    // cost nothing, so a large chunk wastes no memory.
    static constexpr std::size_t chunkBytes = 1024 * 1024;
    void* allocateNew(std::size_t bytes, std::size_t align);

    Chunk* chunks_ = nullptr;
    char* at_ = nullptr;
    char* end_ = nullptr;
};

// Bytes per category of the small files directly in a folder, in ascending category order;
// an entry may hold 0 bytes (a zero-length file still names its category). A plain value for
// building and reading; a tree keeps the same bytes packed in its arena (NodeLoose).
class Loose {
public:
    using Entry = std::pair<Category, std::int64_t>;

    // The entries as a read-only sequence of (category, bytes). A copy: it outlives the loose
    // bytes it came from.
    class Entries {
    public:
        class iterator {
        public:
            using value_type = Entry;
            using difference_type = std::ptrdiff_t;
            using iterator_category = std::input_iterator_tag;
            using reference = Entry;
            using pointer = void;
            iterator(std::uint16_t mask, const std::int64_t* bytes)
                : mask_(mask)
                , bytes_(bytes) {}
            Entry operator*() const {
                const int c = std::countr_zero(mask_);
                return {static_cast<Category>(c), bytes_[c]};
            }
            iterator& operator++() {
                mask_ = static_cast<std::uint16_t>(mask_ & (mask_ - 1));
                return *this;
            }
            bool operator==(const iterator& other) const { return mask_ == other.mask_; }

        private:
            std::uint16_t mask_;
            const std::int64_t* bytes_;
        };

        Entries(std::uint16_t mask, const std::int64_t (&bytes)[categoryCount])
            : mask_(mask) {
            std::copy(std::begin(bytes), std::end(bytes), bytes_);
        }
        iterator begin() const { return {mask_, bytes_}; }
        iterator end() const { return {0, nullptr}; }
        std::size_t size() const { return static_cast<std::size_t>(std::popcount(mask_)); }
        bool empty() const { return mask_ == 0; }
        Entry operator[](std::size_t i) const;
        operator std::vector<Entry>() const {
            std::vector<Entry> out;
            out.reserve(size());
            for (auto e : *this)
                out.push_back(e);
            return out;
        }
        friend bool operator==(const Entries& a, const std::vector<Entry>& b) {
            return std::vector<Entry>(a) == b;
        }

    private:
        std::uint16_t mask_;
        std::int64_t bytes_[categoryCount];
    };

    Loose() = default;

    // `present` has a bit per category (1 << id), `bytes` one count per category in declared
    // order, of which only the present ones are read.
    static Loose fromDense(std::uint16_t present, const std::int64_t (&bytes)[categoryCount]);

    std::int64_t get(Category c) const { return mask_ & bit(c) ? bytes_[id(c)] : 0; }
    void add(Category c, std::int64_t bytes);
    void set(Category c, std::int64_t bytes) {
        mask_ = static_cast<std::uint16_t>(mask_ | bit(c));
        bytes_[id(c)] = bytes;
    }
    bool empty() const { return mask_ == 0; }
    std::int64_t total() const;
    Entries entries() const { return {mask_, bytes_}; }
    std::uint16_t present() const { return mask_; }

    friend bool operator==(const Loose& a, const Loose& b);

private:
    static std::uint16_t bit(Category c) { return static_cast<std::uint16_t>(1u << id(c)); }

    std::uint16_t mask_ = 0;
    std::int64_t bytes_[categoryCount] = {};
};

// A node's loose bytes, packed in its tree's arena: the category bits, then each count as a
// varint, in 512-byte blocks where it is a whole number of them (what a walk counts), so most
// take a byte or two. Reads as a Loose; a change packs the new value anew, leaving the old bytes
// to the arena.
class NodeLoose {
public:
    NodeLoose() = default;
    NodeLoose(const NodeLoose&) = delete;
    // Both copy the value into this node's arena.
    NodeLoose& operator=(const NodeLoose& other);
    NodeLoose& operator=(const Loose& value);

    operator Loose() const;
    std::int64_t get(Category c) const;
    void add(Category c, std::int64_t bytes);
    void set(Category c, std::int64_t bytes);
    bool empty() const { return !packed_ || (packed_[0] == 0 && packed_[1] == 0); }
    std::int64_t total() const { return Loose(*this).total(); }
    Loose::Entries entries() const { return Loose(*this).entries(); }

    // For a builder that holds the arena at hand.
    void assign(Arena& arena, const Loose& value);
    void clear() { packed_ = nullptr; }

    friend bool operator==(const NodeLoose& a, const NodeLoose& b) { return Loose(a) == Loose(b); }
    friend bool operator==(const NodeLoose& a, const Loose& b) { return Loose(a) == b; }

private:
    Node& node();

    const unsigned char* packed_ = nullptr;
};

// A node's name: the file system's bytes, followed by a NUL for the calls that take one. Most
// names fit in the node itself, in these bytes and, for a node made in an arena, in a few more
// made with it; a longer or later name lies in the arena, and a root's name (a path of any
// length) in a block beside its arena, which is how a root is known.
class Name {
public:
    Name() = default;
    Name(const Name&) = delete;
    Name& operator=(const Name&) = delete;

    std::string_view view() const {
        if (tag_ < outOfLine) return {reinterpret_cast<const char*>(bytes_), tag_};
        const unsigned char* p = block();
        std::uint32_t n;
        std::memcpy(&n, p, sizeof n);
        return {reinterpret_cast<const char*>(p + sizeof n), n};
    }
    operator std::string_view() const { return view(); }
    operator std::string() const { return str(); }
    std::string str() const { return std::string(view()); }
    const char* c_str() const { return view().data(); }
    const char* data() const { return c_str(); }
    std::size_t size() const { return view().size(); }
    bool empty() const { return view().empty(); }
    char back() const { return view().back(); }
    char front() const { return view().front(); }
    auto begin() const { return view().begin(); }
    auto end() const { return view().end(); }
    bool ownsArena() const { return tag_ == rootMark; }

    friend bool operator==(const Name& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const Name& a, const Name& b) { return a.view() == b.view(); }
    friend auto operator<=>(const Name& a, std::string_view b) { return a.view() <=> b; }
    friend auto operator<=>(const Name& a, const Name& b) { return a.view() <=> b.view(); }
    friend std::ostream& operator<<(std::ostream& out, const Name& name);
    friend std::string operator+(const Name& a, std::string_view b) { return a.str().append(b); }
    friend std::string operator+(std::string_view a, const Name& b) {
        return std::string(a).append(b.view());
    }

private:
    friend class Node;
    static constexpr unsigned char outOfLine =
        254; // `bytes_` holds a pointer to a 32-bit length, the bytes, a NUL
    static constexpr unsigned char rootMark = 255; // the same, with the root's arena just before
    static constexpr std::size_t inlineBytes = 12; // up to 11 bytes and the NUL in place

    // `room` bytes from `bytes_` on belong to the node.
    void set(Arena& arena, std::string_view name, std::size_t room);
    void setRoot(Arena* arena, std::string_view name);
    const unsigned char* block() const {
        const unsigned char* p;
        std::memcpy(&p, bytes_, sizeof p);
        return p;
    }
    Arena* rootArena() const {
        Arena* a;
        std::memcpy(&a, block() - sizeof a, sizeof a);
        return a;
    }
    void freeRoot();

    unsigned char tag_ = 0; // the length of a name in place, else one of the marks
    unsigned char bytes_[inlineBytes] = {};
};

// A folder's children in listing order: an array of node pointers in the arena, after its
// count and capacity. Set whole by the builders, so the array is exact; grown by doubling one
// at a time otherwise.
class Children {
public:
    using iterator = Node* const*;
    using const_iterator = iterator;
    using value_type = Node*;

    Children() = default;
    Children(const Children&) = delete;
    Children& operator=(const Children&) = delete;
    // Hands the array over; the arena that holds it must outlive both.
    Children& operator=(Children&& other) noexcept {
        items_ = std::exchange(other.items_, nullptr);
        return *this;
    }

    std::size_t size() const { return items_ ? header()[0] : 0; }
    bool empty() const { return size() == 0; }
    iterator begin() const { return items_; }
    iterator end() const { return items_ + size(); }
    auto rbegin() const { return std::reverse_iterator<iterator>(end()); }
    auto rend() const { return std::reverse_iterator<iterator>(begin()); }
    Node* operator[](std::size_t i) const { return items_[i]; }
    Node* at(std::size_t i) const { return i < size() ? items_[i] : nullptr; }
    Node* front() const { return items_[0]; }
    Node* back() const { return items_[size() - 1]; }

    // Removes `child` by identity, keeping the order of the rest; false when it is not here.
    bool erase(const Node* child);
    template <class Pred> std::size_t eraseIf(Pred pred) {
        std::size_t kept = 0;
        const std::size_t n = size();
        for (std::size_t i = 0; i < n; ++i)
            if (!pred(items_[i])) items_[kept++] = items_[i];
        if (items_) header()[0] = static_cast<std::uint32_t>(kept);
        return n - kept;
    }
    void clear() { items_ = nullptr; }

private:
    friend class Node;
    std::uint32_t* header() const { return reinterpret_cast<std::uint32_t*>(items_) - 2; }
    void set(Arena& arena, std::span<Node* const> nodes);
    std::span<Node*> make(Arena& arena, std::size_t count);
    void push(Arena& arena, Node* node);

    Node** items_ = nullptr;
};

// A modification time as a tree keeps it: whole seconds since 1970-01-01 00:00 UTC in 32 bits, so
// that a node keeps it and a count of files in the room of one pointer. 0 is unknown (a record or
// an export that did not say); a time before 1970 or after 2106 is held at the nearest end.
using Stamp = std::uint32_t;
inline constexpr Stamp noStamp = 0;
inline constexpr Stamp stampOf(std::int64_t seconds) {
    if (seconds < 1) return 1;
    if (seconds > static_cast<std::int64_t>(UINT32_MAX)) return UINT32_MAX;
    return static_cast<Stamp>(seconds);
}

// A folder's count of files that nobody counted (a record from before counts were kept): it stays
// unknown through every sum. Real counts saturate just below it, as a record may claim any number.
inline constexpr std::uint32_t noCount = UINT32_MAX;
inline std::uint32_t addFiles(std::uint32_t a, std::uint64_t b) {
    if (a == noCount || b == noCount) return noCount;
    const std::uint64_t sum = std::uint64_t{a} + std::min<std::uint64_t>(b, noCount);
    return sum >= noCount ? noCount - 1 : static_cast<std::uint32_t>(sum);
}
inline std::uint32_t subtractFiles(std::uint32_t a, std::uint32_t b) {
    if (a == noCount || b == noCount) return noCount;
    return a - std::min(a, b);
}

// One file or folder of a scan tree. Every node of a tree lives in the arena of its root, which
// owns it and frees it whole; `parent` never owns. Names are the file system's bytes (on Linux
// not necessarily valid UTF-8); the root's name is the scanned path exactly as given.
class Node {
public:
    // A root: a node with an arena of its own, which its subtree is built in. Deleting it (or
    // letting it go out of scope) frees the whole tree in one step.
    Node(std::string_view name, bool isDirectory, std::optional<Category> category, Node* parent);
    // A node of the tree whose arena is `arena`; never deleted on its own.
    static Node* make(Arena& arena, std::string_view name, bool isDirectory, std::optional<Category> category,
                      Node* parent);

    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    ~Node();
    static void* operator new(std::size_t bytes);
    static void* operator new(std::size_t, void* at) { return at; }
    // A node that owns no arena (one taken out of its tree) frees nothing: its tree's arena holds
    // it, so it must not outlive that tree.
    void operator delete(Node* node, std::destroying_delete_t);

    // First, so that the loose bytes find their node (and so its arena) when they change.
    NodeLoose loose;
    std::int64_t size = 0;
    Node* parent;
    Children children;
    // A file's modification time; a folder's is the newest of its own and of anything below it,
    // the small files that its loose bytes hold included (a folder's own time changes when an
    // entry comes or goes, which is a change below it too).
    Stamp mtime = noStamp;
    // For a folder: how many files lie below it, at any depth, small ones included; a file with
    // several links counts in each folder that holds one of them. `noCount` until a builder
    // counts them.
    std::uint32_t files = noCount;
    std::optional<Category> category;
    bool isDirectory;
    // Last: a name in place may run on past the node into bytes made with it.
    Name name;

    // The parent's path joined with the name by one "/"; the name itself for the root.
    // Recomputed on every call.
    std::string path() const;
    std::int64_t looseTotal() const { return loose.total(); }
    // A folder takes in the files and the time of what lies in it (a sub-folder, or a piece of
    // its own listing): the one place where counts and times go up a tree.
    void takeIn(std::uint64_t moreFiles, Stamp time) {
        files = addFiles(files, moreFiles);
        mtime = std::max(mtime, time);
    }

    // The arena of this node's tree: its own for a root, else the one its memory came from.
    Arena& arena();
    void rename(std::string_view newName);
    // The same for a node below the root, by a builder that holds its tree's arena.
    void rename(Arena& arena, std::string_view newName) { name.set(arena, newName, Name::inlineBytes); }
    // The folder's children become `nodes`, in that order, in an exact array; their parents are
    // the caller's to set.
    void setChildren(Arena& arena, std::span<Node* const> nodes) { children.set(arena, nodes); }
    // The same for `count` children that the caller then writes into every slot, in order.
    std::span<Node*> makeChildren(Arena& arena, std::size_t count) { return children.make(arena, count); }

    // Appends a new child and returns it; the caller sets its size.
    Node* addChild(std::string_view childName, bool childIsDirectory, std::optional<Category> childCategory);

private:
    struct InArena {};
    Node(InArena, bool isDirectory, std::optional<Category> category, Node* parent)
        : parent(parent)
        , category(category)
        , isDirectory(isDirectory) {}
};

static_assert(sizeof(Node) <= 56, "trees of millions of nodes are kept whole in memory");

// A place the walk could not read: a folder it could not open or list, or an entry it could not
// stat. `error` is the errno value.
struct UnreadablePlace {
    std::string path;
    int error = 0;
    friend bool operator==(const UnreadablePlace&, const UnreadablePlace&) = default;
};

struct ScanResult {
    // The unreadable places a result keeps; the count goes on past them.
    static constexpr std::size_t placeLimit = 1'000;

    ScanResult() = default;
    explicit ScanResult(std::unique_ptr<Node> root, std::int64_t unreadable = 0)
        : root(std::move(root))
        , unreadable(unreadable) {}

    std::unique_ptr<Node> root;
    std::int64_t unreadable = 0;
    // What the walk met: every entry it stat'ed (the root, folders, files, links, each link of
    // a file with several) and the folders among them, and how long it took. A record from
    // before these were kept, or a tree partly rescanned since, has none.
    std::optional<std::int64_t> entries;
    std::optional<std::int64_t> folders;
    std::optional<double> seconds;
    // The first `placeLimit` unreadable places by path; `placesCut` when the count holds more
    // than the list (also for a record that kept only the count).
    std::vector<UnreadablePlace> places;
    bool placesCut = false;
    // The patterns of names and paths the walk was given to leave out, and how many entries it
    // left out by them.
    std::vector<std::string> exclusions;
    std::int64_t excluded = 0;

    // Sorts `places` by path and keeps the first `placeLimit`, noting a cut.
    void settlePlaces();
    // Adds a place to a walk's list, which holds at most twice `placeLimit` on the way: what is
    // dropped is never among the first `placeLimit` by path, whatever the order places come in.
    static void keepPlace(std::vector<UnreadablePlace>& places, UnreadablePlace place);
};

// Shared between the scanning thread and the one that may cancel. Set once, never reset:
// a new scan takes a new flag.
class CancelFlag {
public:
    void cancel() { value_.store(true, std::memory_order_release); }
    bool isCancelled() const { return value_.load(std::memory_order_acquire); }

private:
    std::atomic<bool> value_{false};
};

struct DiskSpace {
    std::int64_t total = 0;
    std::int64_t free = 0;
    std::int64_t used() const { return subtractSizes(total, free); }

    // The volume holding the whole-disk target; 0 for what cannot be read.
    static DiskSpace current();
    // The volume holding `path`, or the whole disk's when that cannot be read.
    static DiskSpace holding(const std::string& path);
    // The volume holding `path`; nothing when it cannot be read.
    static std::optional<DiskSpace> of(const std::string& path);
    // As df counts a volume of `blocks` fragments of `fragment` bytes: used is what is taken
    // ((blocks − bfree) × fragment), free what an ordinary user can still write (bavail ×
    // fragment), and the blocks reserved for root are neither. Saturates at the limits.
    static DiskSpace fromCounts(std::uint64_t blocks, std::uint64_t bfree, std::uint64_t bavail,
                                std::uint64_t fragment);
};

} // namespace tokiro
