#include "scan/hard_links.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <queue>
#include <unordered_set>

namespace tokiro::Scanner {

FrameRef Frame::make(FrameRef parent, std::uint64_t position, ino_t ino) {
    // The new frame takes over the caller's hold on its parent.
    return FrameRef(new Frame(std::exchange(parent.frame_, nullptr), position, ino));
}

// Iterative, so that letting go of a deep chain does not recurse once per level.
void Frame::releaseWalk(Frame* frame) {
    while (frame && frame->walks_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        // Nothing below can open down through it any more.
        frame->handle.reset();
        Frame* parent = frame->parent_;
        if (frame->sightings_.load(std::memory_order_acquire) > 0) {
            // Kept for its sightings, and its ancestors with it.
            if (parent) parent->sightings_.fetch_add(1, std::memory_order_relaxed);
        } else {
            delete frame;
        }
        frame = parent;
    }
}

void Frame::releaseSighting(const Frame* frame) {
    while (frame && frame->sightings_.fetch_sub(1, std::memory_order_acq_rel) == 1 &&
           frame->walks_.load(std::memory_order_acquire) == 0) {
        const Frame* parent = frame->parent_;
        delete frame;
        frame = parent;
    }
}

HardLinks::~HardLinks() {
    for (const auto& run : runs_)
        for (const Link& l : run)
            Frame::releaseSighting(l.frame);
}

void HardLinks::take(HardLinks& other) {
    for (auto& run : other.runs_)
        if (!run.empty()) runs_.push_back(std::move(run));
    other.runs_.clear();
}

namespace {

// Pre-order position of a sighting: the listing positions from the root down to it.
void preorderKey(const Frame* frame, std::uint64_t position, std::vector<std::uint64_t>& key) {
    key.assign(1, position);
    for (const Frame* f = frame; f && f->parent(); f = f->parent())
        key.push_back(f->position);
    std::reverse(key.begin(), key.end());
}

} // namespace

void HardLinks::settle() {
    for (auto& run : runs_)
        std::sort(run.begin(), run.end(), [](const Link& a, const Link& b) { return a.ino < b.ino; });
    // The runs merged by inode, one group of sightings at a time.
    using Cursor = std::pair<ino_t, std::size_t>; // the run's next inode, the run
    std::priority_queue<Cursor, std::vector<Cursor>, std::greater<>> next;
    std::vector<std::size_t> at(runs_.size(), 0);
    for (std::size_t r = 0; r < runs_.size(); ++r)
        if (!runs_[r].empty()) next.emplace(runs_[r][0].ino, r);

    std::unordered_set<const Node*> dropped;
    std::vector<Node*> touched;
    std::vector<const Link*> group;
    std::vector<std::uint64_t> firstKey, key;
    while (!next.empty()) {
        const ino_t ino = next.top().first;
        group.clear();
        while (!next.empty() && next.top().first == ino) {
            const std::size_t r = next.top().second;
            next.pop();
            auto& run = runs_[r];
            while (at[r] < run.size() && run[at[r]].ino == ino)
                group.push_back(&run[at[r]++]);
            if (at[r] < run.size()) next.emplace(run[at[r]].ino, r);
        }
        const Link* first = group[0];
        if (group.size() > 1) {
            preorderKey(first->frame, first->position, firstKey);
            for (std::size_t j = 1; j < group.size(); ++j) {
                preorderKey(group[j]->frame, group[j]->position, key);
                if (key < firstKey) {
                    first = group[j];
                    firstKey.swap(key);
                }
            }
        }
        for (const Link* l : group) {
            if (l == first) {
                if (!l->large) l->at->loose.add(l->category, l->bytes);
            } else if (l->large) {
                dropped.insert(l->at);
                touched.push_back(l->folder());
            }
        }
    }
    for (const auto& run : runs_)
        for (const Link& l : run)
            Frame::releaseSighting(l.frame);
    runs_.clear();
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    for (Node* folder : touched)
        folder->children.eraseIf([&](const Node* c) { return dropped.count(c) > 0; });
}

} // namespace tokiro::Scanner
