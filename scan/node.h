#pragma once

#include "scan/category.h"
#include "scan/sizes.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tokiro {

// Bytes per category of the small files directly in a folder, in ascending category order;
// an entry may hold 0 bytes (a zero-length file still names its category). Kept compact —
// a bit per category present and exactly as many counts — because every folder has one.
class Loose {
public:
    using Entry = std::pair<Category, std::int64_t>;

    // The entries as a read-only sequence of (category, bytes), valid until the next change.
    class Entries {
    public:
        class iterator {
        public:
            using value_type = Entry;
            using difference_type = std::ptrdiff_t;
            using iterator_category = std::input_iterator_tag;
            using reference = Entry;
            using pointer = void;
            iterator(std::uint16_t mask, const std::int64_t* value)
                : mask_(mask)
                , value_(value) {}
            Entry operator*() const { return {static_cast<Category>(std::countr_zero(mask_)), *value_}; }
            iterator& operator++() {
                mask_ = static_cast<std::uint16_t>(mask_ & (mask_ - 1));
                ++value_;
                return *this;
            }
            bool operator==(const iterator& other) const { return mask_ == other.mask_; }

        private:
            std::uint16_t mask_;
            const std::int64_t* value_;
        };

        Entries(std::uint16_t mask, const std::int64_t* values)
            : mask_(mask)
            , values_(values) {}
        iterator begin() const { return {mask_, values_}; }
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
        const std::int64_t* values_;
    };

    Loose() = default;
    Loose(const Loose& other);
    Loose& operator=(const Loose& other);
    Loose(Loose&&) noexcept = default;
    Loose& operator=(Loose&&) noexcept = default;

    // Buckets built in one allocation: `present` has a bit per category (1 << id), `bytes` one
    // count per category in declared order, of which only the present ones are read.
    static Loose fromDense(std::uint16_t present, const std::int64_t (&bytes)[categoryCount]);

    std::int64_t get(Category c) const;
    void add(Category c, std::int64_t bytes);
    void set(Category c, std::int64_t bytes);
    bool empty() const { return mask_ == 0; }
    std::int64_t total() const;
    Entries entries() const { return {mask_, values_.get()}; }

    friend bool operator==(const Loose& a, const Loose& b);

private:
    std::int64_t& slot(Category c);
    std::size_t count() const { return static_cast<std::size_t>(std::popcount(mask_)); }
    std::size_t index(Category c) const {
        return static_cast<std::size_t>(std::popcount(static_cast<unsigned>(mask_ & ((1u << id(c)) - 1))));
    }

    std::unique_ptr<std::int64_t[]> values_;
    std::uint16_t mask_ = 0;
};

// One file or folder of a scan tree. Owned from the root down; `parent` never owns.
// Names are the file system's bytes (on Linux not necessarily valid UTF-8); the root's name is
// the scanned path exactly as given.
class Node {
public:
    Node(std::string name, bool isDirectory, std::optional<Category> category, Node* parent)
        : name(std::move(name))
        , parent(parent)
        , category(category)
        , isDirectory(isDirectory) {}

    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    // Frees the subtree without recursion: a deep folder chain must not exhaust the stack.
    ~Node();

    // Laid out largest first so a node packs into as few bytes as possible: trees of millions
    // of nodes are kept whole in memory.
    std::string name;
    std::int64_t size = 0;
    Node* parent;
    std::vector<std::unique_ptr<Node>> children;
    [[no_unique_address]] Loose loose; // category and isDirectory fit in its padding
    std::optional<Category> category;
    bool isDirectory;

    // The parent's path joined with the name by one "/"; the name itself for the root.
    // Recomputed on every call.
    std::string path() const;
    std::int64_t looseTotal() const { return loose.total(); }

    // Appends a new child and returns it; the caller sets its size.
    Node* addChild(std::string childName, bool childIsDirectory, std::optional<Category> childCategory);
};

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
