#pragma once

#include "tree/node.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace tokiro::Scanner {

class DirHandle;
class FrameRef;

// A folder's place in the walk: its identity for the cycle check and its position in its
// parent's listing, which orders hard links by pre-order. Every frame of a walk is on the walk's
// own device, so the inode alone tells a folder met again.
//
// Two kinds of holders keep a frame: the walk (the folder's own task, its queued sub-folders,
// the frames below it) and the sightings of files with several links in it, which need its
// positions only once the walk is over. When the walk lets go, the frame drops its handle at
// once, and it stays, without it, only as long as some sighting needs it; a frame holds its
// parent the same way it is held.
class Frame {
public:
    static FrameRef make(FrameRef parent, std::uint64_t position, ino_t ino);

    const Frame* parent() const { return parent_; }
    const std::uint64_t position;
    const ino_t ino;
    // Set once, by the thread that opens the folder, before any task below it is queued; only
    // looked at while the walk holds the frame.
    mutable std::weak_ptr<DirHandle> handle{};

    // For a sighting: held until `releaseSighting`, which only runs once the walk is over.
    const Frame* holdForSighting() const {
        sightings_.fetch_add(1, std::memory_order_relaxed);
        return this;
    }
    static void releaseSighting(const Frame* frame);

private:
    friend class FrameRef;
    Frame(Frame* parent, std::uint64_t position, ino_t ino)
        : position(position)
        , ino(ino)
        , parent_(parent) {}
    static void releaseWalk(Frame* frame);

    Frame* parent_;
    mutable std::atomic<std::uint32_t> walks_{1};
    mutable std::atomic<std::uint32_t> sightings_{0};
};

// The walk's hold on a frame, shared between threads like a shared_ptr.
class FrameRef {
public:
    FrameRef() = default;
    FrameRef(const FrameRef& other)
        : frame_(other.frame_) {
        if (frame_) frame_->walks_.fetch_add(1, std::memory_order_relaxed);
    }
    FrameRef(FrameRef&& other) noexcept
        : frame_(std::exchange(other.frame_, nullptr)) {}
    FrameRef& operator=(FrameRef other) noexcept {
        std::swap(frame_, other.frame_);
        return *this;
    }
    ~FrameRef() { Frame::releaseWalk(frame_); }

    const Frame* get() const { return frame_; }
    const Frame* operator->() const { return frame_; }
    explicit operator bool() const { return frame_ != nullptr; }

private:
    friend class Frame;
    explicit FrameRef(Frame* frame)
        : frame_(frame) {}
    Frame* frame_ = nullptr;
};

// A folder met again below itself (a bind mount of an ancestor); `frame` is the folder being
// listed, and the entry is on the walk's device.
inline bool isCycle(const Frame* frame, ino_t ino) {
    for (; frame; frame = frame->parent())
        if (frame->ino == ino) return true;
    return false;
}

// The files with two or more links that a walk met, held back while the walk runs on any
// number of threads (one collection each), and settled once it is over.
class HardLinks {
public:
    HardLinks() = default;
    HardLinks(const HardLinks&) = delete;
    HardLinks& operator=(const HardLinks&) = delete;
    ~HardLinks();

    // One sighting: the file at `position` in the listing of `folder` (placed at `frame`); `node`
    // is its node when large, already among the folder's children (or a piece of its listing
    // that joins them), otherwise null and its bytes wait here.
    void add(ino_t ino, const Frame* frame, std::uint64_t position, Node* folder, Node* node,
             Category category, std::int64_t bytes) {
        if (runs_.empty()) runs_.emplace_back();
        runs_.back().push_back(Link{ino, frame->holdForSighting(), position, node ? node : folder, bytes,
                                    category, node != nullptr});
    }

    // Takes over another thread's sightings, without copying them.
    void take(HardLinks& other);

    // Of all sightings of one inode, the first in pre-order keeps the node or adds its bytes to
    // its folder's loose bucket; the other sightings' nodes are removed from their folders.
    // Every folder's children must be final. Leaves the collection empty.
    void settle();

private:
    // One sighting of a file with two or more links.
    struct Link {
        ino_t ino;
        const Frame* frame; // the folder holding it
        std::uint64_t position;
        Node* at; // its node when large (already among the folder's children), otherwise its folder
        std::int64_t bytes;
        Category category;
        bool large;

        Node* folder() const { return large ? at->parent : at; }
    };

    // Each thread's sightings as it made them; sorted by inode and merged only when settled, so
    // a scan with many links never holds two copies of them, nor a list's room to grow.
    std::vector<std::deque<Link>> runs_;
};

} // namespace tokiro::Scanner
