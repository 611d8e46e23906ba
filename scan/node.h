#pragma once

#include "scan/category.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tokiro {

// Bytes per category of the small files directly in a folder. Entries are kept in ascending
// category order; an entry may hold 0 bytes (a zero-length file still names its category).
class Loose {
public:
    using Entry = std::pair<Category, std::int64_t>;

    std::int64_t get(Category c) const;
    void add(Category c, std::int64_t bytes);
    void set(Category c, std::int64_t bytes);
    bool empty() const { return entries_.empty(); }
    std::int64_t total() const;
    const std::vector<Entry>& entries() const { return entries_; }

    friend bool operator==(const Loose&, const Loose&) = default;

private:
    std::int64_t& slot(Category c);
    std::vector<Entry> entries_;
};

// One file or folder of a scan tree. Owned from the root down; `parent` never owns.
// Names are the file system's bytes (on Linux not necessarily valid UTF-8); the root's name is
// the scanned path exactly as given.
class Node {
public:
    Node(std::string name, bool isDirectory, std::optional<Category> category, Node* parent)
        : name(std::move(name)), isDirectory(isDirectory), category(category), parent(parent) {}

    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    std::string name;
    bool isDirectory;
    std::int64_t size = 0;
    std::optional<Category> category;
    Node* parent;
    std::vector<std::unique_ptr<Node>> children;
    Loose loose;

    // The parent's path joined with the name by one "/"; the name itself for the root.
    // Recomputed on every call.
    std::string path() const;
    std::int64_t looseTotal() const { return loose.total(); }

    // Appends a new child and returns it; the caller sets its size.
    Node* addChild(std::string childName, bool childIsDirectory, std::optional<Category> childCategory);
};

struct ScanResult {
    std::unique_ptr<Node> root;
    std::int64_t unreadable = 0;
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
    std::int64_t used() const { return total - free; }

    // The volume holding the whole-disk target; 0 for what cannot be read.
    static DiskSpace current();
    static DiskSpace of(const std::string& path);
};

} // namespace tokiro
