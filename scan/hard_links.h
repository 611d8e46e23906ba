#pragma once

#include "scan/node.h"

#include <cstdint>
#include <memory>
#include <sys/types.h>
#include <vector>

namespace tokiro::Scanner {

class DirHandle;

// A folder's place in the walk: its identity for the cycle check and its position in its
// parent's listing, which orders hard links by pre-order.
struct Frame {
    std::shared_ptr<const Frame> parent;
    std::uint64_t position;
    dev_t dev;
    ino_t ino;
    // Set once, by the thread that opens the folder, before any task below it is queued.
    mutable std::weak_ptr<DirHandle> handle{};
};

// A folder met again below itself (a bind mount of an ancestor).
inline bool isCycle(const Frame* frame, dev_t dev, ino_t ino) {
    for (; frame; frame = frame->parent.get())
        if (frame->ino == ino && frame->dev == dev) return true;
    return false;
}

// The files with two or more links that a walk met, held back while the walk runs on any
// number of threads (one collection each), and settled once it is over.
class HardLinks {
public:
    // One sighting: the file at `position` in the listing of `folder` (placed at `frame`); `node`
    // is its node when large, already among the folder's children (or a piece of its listing
    // that joins them), otherwise null and its bytes wait here.
    void add(ino_t ino, std::shared_ptr<const Frame> frame, std::uint64_t position, Node* folder, Node* node,
             Category category, std::int64_t bytes) {
        links_.push_back(Link{ino, std::move(frame), position, folder, node, category, bytes});
    }

    // Takes over another thread's sightings.
    void take(HardLinks& other);

    // Of all sightings of one inode, the first in pre-order keeps the node or adds its bytes to
    // its folder's loose bucket; the other sightings' nodes are removed from their folders.
    // Every folder's children must be final. Leaves the collection empty.
    void settle();

private:
    // One sighting of a file with two or more links.
    struct Link {
        ino_t ino;
        std::shared_ptr<const Frame> frame; // the folder holding it
        std::uint64_t position;
        Node* folder;
        Node* node; // its node when large (already among the folder's children), otherwise null
        Category category;
        std::int64_t bytes;
    };

    static std::vector<std::uint64_t> preorderKey(const Link& link);

    std::vector<Link> links_;
};

} // namespace tokiro::Scanner
