#include "scan/scanner.h"

#ifdef __linux__

#include "scan/classify.h"
#include "scan/paths.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <unordered_set>
#include <vector>

// How this walk matches the fts walk:
// - entries are listed with getdents64 (the order readdir and fts give) and stat'ed with fstatat
//   relative to the open folder, so no path is resolved twice and nothing follows a link;
// - a folder that cannot be opened or listed stays a node with its own size and counts 1
//   unreadable; an entry that cannot be stat'ed counts 1 and is dropped;
// - a folder met again below itself (a bind mount of an ancestor) is treated as a plain entry,
//   as fts reports it as a cycle;
// - files with two or more links are held back and settled after the walk: the one that comes
//   first in pre-order keeps the bytes and the node, whichever thread saw it first;
// - folder sizes are added up once, after the walk.
// Progress: entries seen and bytes counted are the totals of all threads at the moment of the
// call, without files that have several links (those are counted when settled); the folder is
// one entered by some thread since the previous call.

namespace tokiro::Scanner {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto progressInterval = std::chrono::milliseconds(200);
constexpr std::int64_t smallFileBlocks = smallFile / 512;
constexpr std::size_t listingBuffer = 32 * 1024; // one getdents64 call: about a thousand names
// Entry positions are chunk × this + position within the chunk; a chunk holds fewer entries
// than its buffer has bytes.
constexpr std::uint64_t chunkStride = listingBuffer;

// An open folder shared by the tasks that still need it (its sub-folders and listing chunks).
class DirHandle {
public:
    DirHandle(int fd, std::atomic<int>& open)
        : fd(fd)
        , open_(open) {
        open_.fetch_add(1, std::memory_order_relaxed);
    }
    ~DirHandle() {
        ::close(fd);
        open_.fetch_sub(1, std::memory_order_relaxed);
    }
    DirHandle(const DirHandle&) = delete;
    DirHandle& operator=(const DirHandle&) = delete;
    const int fd;

private:
    std::atomic<int>& open_;
};

// A folder's place in the walk: its identity for the cycle check and its position in its
// parent's listing, which orders hard links by pre-order.
struct Frame {
    std::shared_ptr<const Frame> parent;
    std::uint64_t position;
    dev_t dev;
    ino_t ino;
};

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

// The listing of one large folder, stat'ed in chunks by several threads and put back together
// in listing order after the walk.
struct Part {
    std::vector<std::unique_ptr<Node>> children;
    Loose loose;
};
struct BigFolder {
    Node* node;
    std::vector<std::unique_ptr<Part>> parts;
    std::atomic<int> inFlight{0};
};

struct Task {
    Node* node = nullptr;
    std::shared_ptr<const Frame> frame;
    std::shared_ptr<DirHandle> dir; // the parent folder for a folder task (null: open by path)
    // Set for a chunk of a large folder's listing: its entries to stat into `part`.
    BigFolder* big = nullptr;
    Part* part = nullptr;
    std::vector<char> chunk{};
    std::uint64_t firstPosition = 0;
};

// Left uninitialised: the kernel fills what a listing needs, and a worker that never reads
// a large folder never touches its pages.
struct ListingBuffer {
    std::unique_ptr<char[]> bytes{new char[listingBuffer]};
    char* data() { return bytes.get(); }
    static constexpr std::size_t size() { return listingBuffer; }
};

struct alignas(64) Worker {
    ListingBuffer buffer;
    ListingBuffer second;
    std::vector<Link> links;
    std::vector<std::unique_ptr<BigFolder>> bigFolders;
    std::vector<Task> found; // sub-folders of the listing at hand, queued together
    // The folder at hand's path and a sub-folder's, rebuilt here rather than carried in each
    // task: a string made by one thread and freed by another costs both of them.
    std::string path;
    std::string childPath;
    std::vector<const Node*> chain;
    std::int64_t unreadable = 0;
    // Read by the progress report while the worker runs.
    std::atomic<std::int64_t> entries{0};
    std::atomic<std::int64_t> bytes{0};

    void count(std::int64_t allocated) {
        entries.store(entries.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        bytes.store(bytes.load(std::memory_order_relaxed) + allocated, std::memory_order_relaxed);
    }
    void countBytes(std::int64_t allocated) {
        bytes.store(bytes.load(std::memory_order_relaxed) + allocated, std::memory_order_relaxed);
    }
};

// `parent`, then the name, spelled as fts spells it: it drops one trailing slash of the parent
// before it appends "/" and the name.
void appendChild(std::string& out, const std::string& parent, std::string_view name) {
    out.assign(parent);
    if (!out.empty() && out.back() == '/') out.pop_back();
    out += '/';
    out += name;
}

// The path of `node` in the walk's spelling: the root's name is the path as given.
void pathOf(const Node* node, std::string& out, std::vector<const Node*>& chain) {
    chain.clear();
    for (; node->parent; node = node->parent)
        chain.push_back(node);
    out = node->name;
    std::string step;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        appendChild(step, out, (*it)->name);
        out.swap(step);
    }
}

bool isCycle(const Frame* frame, dev_t dev, ino_t ino) {
    for (; frame; frame = frame->parent.get())
        if (frame->ino == ino && frame->dev == dev) return true;
    return false;
}

class Walk {
public:
    Walk(const CancelFlag& cancel, dev_t rootDev, unsigned threads)
        : cancel_(cancel)
        , rootDev_(rootDev)
        , threads_(threads) {
        struct rlimit limit {};
        const rlim_t soft = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 ? limit.rlim_cur : 1024;
        // Keep half the descriptors for the caller; beyond that, sub-folders open by path.
        handleLimit_ = static_cast<int>(std::clamp<rlim_t>(soft / 2, 16, 4096));
        for (unsigned i = 0; i < threads; ++i)
            workers_.push_back(std::make_unique<Worker>());
    }

    // Runs the walk from `root`; calls `progress` on this thread only, never after it returns.
    void run(Task root, const Progress& progress, std::int64_t rootBytes) {
        push(std::move(root));
        std::vector<std::thread> pool;
        try {
            for (unsigned i = 0; i < threads_; ++i)
                pool.emplace_back([this, i] { work(*workers_[i]); });
        } catch (const std::system_error&) {
            // Fewer threads than asked for: the ones that started do the walk.
        }
        if (pool.empty()) {
            work(*workers_[0]);
        } else {
            std::unique_lock lock(mutex_);
            while (!finished_ && !stopped_) {
                if (over_.wait_for(lock, progressInterval, [this] { return finished_ || stopped_; })) break;
                if (!progress) continue;
                lock.unlock();
                report(progress, rootBytes);
                lock.lock();
            }
        }
        for (auto& t : pool)
            t.join();
    }

    std::vector<std::unique_ptr<Worker>>& workers() { return workers_; }

private:
    void report(const Progress& progress, std::int64_t rootBytes) {
        std::string folder;
        {
            std::lock_guard lock(folderMutex_);
            if (!folderFresh_) {
                wantFolder_.store(true, std::memory_order_relaxed);
                return;
            }
            folderFresh_ = false;
            folder.swap(folder_);
        }
        wantFolder_.store(true, std::memory_order_relaxed);
        std::int64_t entries = 1; // the root
        std::int64_t bytes = rootBytes;
        for (const auto& w : workers_) {
            entries += w->entries.load(std::memory_order_relaxed);
            bytes += w->bytes.load(std::memory_order_relaxed);
        }
        progress(entries, bytes, folder);
    }

    void push(Task task) {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(task));
        }
        changed_.notify_one();
    }

    // One lock and only as many wake-ups as there are idle workers to take the tasks.
    void pushAll(std::vector<Task>& tasks) {
        if (tasks.empty()) return;
        std::size_t wake;
        {
            std::lock_guard lock(mutex_);
            std::move(tasks.begin(), tasks.end(), std::back_inserter(queue_));
            wake = std::min<std::size_t>(tasks.size(), idle_);
        }
        tasks.clear();
        while (wake-- > 0)
            changed_.notify_one();
    }

    void stop() {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        changed_.notify_all();
        over_.notify_all();
    }

    void work(Worker& w) {
        for (;;) {
            Task task;
            {
                std::unique_lock lock(mutex_);
                ++idle_;
                changed_.wait(lock, [this] { return stopped_ || finished_ || !queue_.empty(); });
                --idle_;
                if (stopped_ || finished_) return;
                // Newest first: the walk goes deep, which keeps few folders open and few tasks waiting.
                task = std::move(queue_.back());
                queue_.pop_back();
                ++busy_;
            }
            if (task.big)
                statChunk(w, task);
            else
                readFolder(w, task);
            bool done = false;
            {
                std::lock_guard lock(mutex_);
                --busy_;
                if (busy_ == 0 && queue_.empty()) done = finished_ = true;
            }
            if (done) {
                changed_.notify_all();
                over_.notify_all();
            }
        }
    }

    std::shared_ptr<DirHandle> open(Worker& w, const Task& task) {
        constexpr int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        const int fd =
            task.dir ? ::openat(task.dir->fd, task.node->name.c_str(), flags) : ::open(w.path.c_str(), flags);
        if (fd < 0) {
            ++w.unreadable;
            return nullptr;
        }
        return std::make_shared<DirHandle>(fd, openHandles_);
    }

    void announce(const std::string& path) {
        if (!wantFolder_.load(std::memory_order_relaxed) || !wantFolder_.exchange(false)) return;
        std::lock_guard lock(folderMutex_);
        folder_ = path;
        folderFresh_ = true;
    }

    void readFolder(Worker& w, Task& task) {
        pathOf(task.node, w.path, w.chain);
        if (task.frame->parent) announce(w.path); // the root was reported before the walk
        auto dir = open(w, task);
        if (!dir) return;
        task.dir.reset(); // the parent is no longer needed by this folder
        Node* node = task.node;

        const long first = ::getdents64(dir->fd, w.buffer.data(), w.buffer.size());
        if (first <= 0) {
            if (first < 0) ++w.unreadable;
            return;
        }
        const long second = ::getdents64(dir->fd, w.second.data(), w.second.size());
        if (second <= 0) {
            // The common case: the whole listing came in one read.
            statEntries(w, task, dir, w.buffer.data(), first, 0, node->children, node->loose);
            if (second < 0) ++w.unreadable;
            return;
        }

        // A large folder: hand its listing out in chunks while reading on.
        auto big = std::make_unique<BigFolder>();
        big->node = node;
        BigFolder* b = big.get();
        w.bigFolders.push_back(std::move(big));
        std::uint64_t chunkNumber = 0;
        auto handOut = [&](const char* data, long length) {
            auto part = std::make_unique<Part>();
            Part* p = part.get();
            b->parts.push_back(std::move(part));
            const std::uint64_t position = chunkNumber++ * chunkStride;
            // Past a few chunks per thread waiting, stat here: the listing buffers stay bounded.
            if (b->inFlight.load(std::memory_order_acquire) >= static_cast<int>(2 * threads_)) {
                statEntries(w, task, dir, data, length, position, p->children, p->loose);
                return;
            }
            b->inFlight.fetch_add(1, std::memory_order_acq_rel);
            Task chunk{node, task.frame, dir, b, p, std::vector<char>(data, data + length), position};
            push(std::move(chunk));
        };
        handOut(w.buffer.data(), first);
        handOut(w.second.data(), second);
        for (;;) {
            if (cancel_.isCancelled()) return stop();
            const long n = ::getdents64(dir->fd, w.buffer.data(), w.buffer.size());
            if (n <= 0) {
                if (n < 0) ++w.unreadable;
                return;
            }
            handOut(w.buffer.data(), n);
        }
    }

    void statChunk(Worker& w, Task& task) {
        pathOf(task.node, w.path, w.chain);
        statEntries(w, task, task.dir, task.chunk.data(), static_cast<long>(task.chunk.size()),
                    task.firstPosition, task.part->children, task.part->loose);
        task.chunk = {};
        task.big->inFlight.fetch_sub(1, std::memory_order_acq_rel);
    }

    // The one place an entry of a listing becomes part of the tree.
    void statEntries(Worker& w, const Task& task, const std::shared_ptr<DirHandle>& dir, const char* data,
                     long length, std::uint64_t position, std::vector<std::unique_ptr<Node>>& children,
                     Loose& loose) {
        Node* folder = task.node;
        for (long offset = 0; offset < length;) {
            const auto* d = reinterpret_cast<const struct dirent64*>(data + offset);
            offset += d->d_reclen;
            const char* name = d->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
            const std::uint64_t here = position++;
            if (cancel_.isCancelled()) {
                w.found.clear();
                return stop();
            }

            struct stat st {};
            if (::fstatat(dir->fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                ++w.unreadable;
                continue;
            }
            const std::int64_t blocks = static_cast<std::int64_t>(st.st_blocks);
            const std::int64_t allocated = blocks * 512;

            if (S_ISDIR(st.st_mode) && !isCycle(task.frame.get(), st.st_dev, st.st_ino)) {
                w.count(allocated);
                appendChild(w.childPath, w.path, name);
                auto category = Classify::folder(name, w.childPath, folder->category);
                children.push_back(std::make_unique<Node>(name, true, category, folder));
                Node* child = children.back().get();
                child->size = allocated;
                if (st.st_dev != rootDev_) continue; // another device: the folder's own size only
                auto frame = std::make_shared<const Frame>(Frame{task.frame, here, st.st_dev, st.st_ino});
                // Past the descriptor budget the sub-folder opens by its path instead.
                std::shared_ptr<DirHandle> parent;
                if (openHandles_.load(std::memory_order_relaxed) < handleLimit_) parent = dir;
                w.found.push_back(Task{child, std::move(frame), std::move(parent)});
                continue;
            }

            const Category category = folder->category ? *folder->category : Classify::file(name);
            const bool large = blocks > smallFileBlocks;
            if (st.st_nlink >= 2) {
                w.entries.store(w.entries.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
                Node* node = nullptr;
                if (large) {
                    children.push_back(std::make_unique<Node>(name, false, category, folder));
                    node = children.back().get();
                    node->size = allocated;
                }
                w.links.push_back(Link{st.st_ino, task.frame, here, folder, node, category, allocated});
                continue;
            }
            w.count(allocated);
            if (large) {
                children.push_back(std::make_unique<Node>(name, false, category, folder));
                children.back()->size = allocated;
            } else {
                loose.add(category, allocated);
            }
        }
        pushAll(w.found);
    }

    const CancelFlag& cancel_;
    const dev_t rootDev_;
    const unsigned threads_;
    int handleLimit_ = 16;
    std::atomic<int> openHandles_{0};
    std::vector<std::unique_ptr<Worker>> workers_;

    std::mutex mutex_;
    std::condition_variable changed_; // workers: a task arrived, or the walk is over
    std::condition_variable over_;    // the calling thread: the walk is over
    std::vector<Task> queue_;
    int busy_ = 0;
    std::size_t idle_ = 0;
    bool finished_ = false;
    bool stopped_ = false;

    std::atomic<bool> wantFolder_{true};
    std::mutex folderMutex_;
    std::string folder_;
    bool folderFresh_ = false;
};

// Pre-order position of a sighting: the listing positions from the root down to it.
std::vector<std::uint64_t> preorderKey(const Link& link) {
    std::vector<std::uint64_t> key{link.position};
    for (const Frame* f = link.frame.get(); f && f->parent; f = f->parent.get())
        key.push_back(f->position);
    std::reverse(key.begin(), key.end());
    return key;
}

// Of all sightings of one inode, the first in pre-order keeps the bytes and the node.
void settleLinks(std::vector<Link>& links) {
    std::sort(links.begin(), links.end(), [](const Link& a, const Link& b) { return a.ino < b.ino; });
    std::unordered_set<const Node*> dropped;
    std::vector<Node*> touched;
    for (std::size_t i = 0; i < links.size();) {
        std::size_t end = i + 1;
        while (end < links.size() && links[end].ino == links[i].ino)
            ++end;
        std::size_t first = i;
        if (end - i > 1) {
            auto firstKey = preorderKey(links[i]);
            for (std::size_t j = i + 1; j < end; ++j) {
                auto key = preorderKey(links[j]);
                if (key < firstKey) {
                    first = j;
                    firstKey = std::move(key);
                }
            }
        }
        for (std::size_t j = i; j < end; ++j) {
            const Link& l = links[j];
            if (j == first) {
                if (!l.node) l.folder->loose.add(l.category, l.bytes);
            } else if (l.node) {
                dropped.insert(l.node);
                touched.push_back(l.folder);
            }
        }
        i = end;
    }
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    for (Node* folder : touched)
        std::erase_if(folder->children,
                      [&](const std::unique_ptr<Node>& c) { return dropped.count(c.get()) > 0; });
}

// Each folder: its own allocation plus its loose bytes plus its children, deepest first.
void addUpSizes(Node& root) {
    std::vector<std::pair<Node*, std::size_t>> stack{{&root, 0}};
    while (!stack.empty()) {
        auto& [node, next] = stack.back();
        if (next < node->children.size()) {
            Node* child = node->children[next++].get();
            if (child->isDirectory) stack.emplace_back(child, 0);
            continue;
        }
        std::int64_t sum = node->looseTotal();
        for (const auto& c : node->children)
            sum += c->size;
        node->size += sum;
        stack.pop_back();
    }
}

} // namespace

std::optional<ScanResult> scanParallel(const std::string& path, const CancelFlag& cancel,
                                       const Progress& progress, unsigned threads) {
    struct stat st {};
    if (path.empty() || ::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
    if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());

    auto root = std::make_unique<Node>(
        path, true, Classify::folder(Paths::lastPathComponent(path), path, std::nullopt), nullptr);
    const std::int64_t rootBytes = static_cast<std::int64_t>(st.st_blocks) * 512;
    root->size = rootBytes;
    if (cancel.isCancelled()) return std::nullopt;
    if (progress) progress(1, 0, path);

    Walk walk(cancel, st.st_dev, threads);
    walk.run(
        Task{root.get(), std::make_shared<const Frame>(Frame{nullptr, 0, st.st_dev, st.st_ino}), nullptr},
        progress, rootBytes);
    if (cancel.isCancelled()) return std::nullopt;

    std::int64_t unreadable = 0;
    std::vector<Link> links;
    for (auto& w : walk.workers()) {
        unreadable += w->unreadable;
        for (auto& big : w->bigFolders)
            for (auto& part : big->parts) {
                for (auto& c : part->children)
                    big->node->children.push_back(std::move(c));
                for (const auto& [category, bytes] : part->loose.entries())
                    big->node->loose.add(category, bytes);
            }
        w->bigFolders.clear();
        std::move(w->links.begin(), w->links.end(), std::back_inserter(links));
        w->links.clear();
    }
    settleLinks(links);
    addUpSizes(*root);
    if (cancel.isCancelled()) return std::nullopt;
    return ScanResult{std::move(root), unreadable};
}

} // namespace tokiro::Scanner

#else

namespace tokiro::Scanner {

std::optional<ScanResult> scanParallel(const std::string& path, const CancelFlag& cancel,
                                       const Progress& progress, unsigned) {
    return scanSerial(path, cancel, progress);
}

} // namespace tokiro::Scanner

#endif
