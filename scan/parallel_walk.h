#pragma once

#ifdef __linux__

#include "scan/descriptors.h"
#include "scan/exclusions.h"
#include "scan/hard_links.h"
#include "scan/scanner.h"
#include "scan/walk_rules.h"
#include "scan/work_pool.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

// The parallel walk, and what it hands each entry to. The walk lists folders with getdents64,
// stats each entry with fstatat relative to the open folder, holds the descriptors, decides which
// entries are folders to enter, splits a large listing between threads, and stops; a consumer
// (the tree builder, the export writer) makes of each entry what it wants.
//
// How this walk matches the fts walk:
// - entries are listed with getdents64 (the order readdir and fts give) and stat'ed with fstatat
//   relative to the open folder, so no path is resolved twice and nothing follows a link;
// - a folder that cannot be opened or listed is the consumer's as it is, and counts unreadable;
//   an entry that cannot be stat'ed is the consumer's too;
// - a folder met again below itself (a bind mount of an ancestor) is handed over as a plain
//   entry, as fts reports it as a cycle.
// Descriptors: every open takes one from a budget and the close gives it back. A sub-folder
// keeps its parent open while the budget is ample; otherwise it is opened by its path, or,
// when the path is too long for that, by openat down from the nearest folder still open. A
// thread that must wait for descriptors holds none, and the ones kept open only for queued
// tasks are closed for it, so the walk cannot stall on itself. A walk started from an open
// folder keeps that one open beyond the budget for its whole length and opens nothing by a path:
// a folder that finds no ancestor open is reached by openat down from it.
// Depth: a folder Tree::maxDepth below the root of its tree is handed over but not listed; the
// depth of the folder at hand comes with its path, which is rebuilt for every task anyway.
// Threads: one per CPU the process may run on, or as many as asked. A cold disk leaves them
// waiting in their calls with the CPUs idle, so while they spend more than a quarter of their time
// neither on a CPU nor waiting for one, and folders are queued, more are started, up to
// `callsInFlight`: a disk answers more requests at once than it answers one by one. Contended
// locks count as waiting too; on this walk that costs no time, only the threads' stacks and
// buffers.
//
// A consumer `C` gives:
//   Folder            a folder as the consumer keeps it, with `Folder* parent` (null for the root)
//                     and `name` (the root's: the walk's path), which has c_str(), size(), back()
//                     and empty() and is a string_view;
//   Local             what each thread keeps for itself;
//   Listing           what a folder's listing, or a piece of a large one, becomes;
//   Pool<Task, Batch> the pool the threads share (its queue sets the order folders are taken in);
// and, each called on the thread that met it, with that thread's Worker<C> (`w.local`, `w.path`):
//   folder(w, parent, part, name, st, kind, position) -> Folder*   a sub-folder, entered when
//                                                       `kind` is Entry::enter and the result is
//                                                       not null; `position` orders it among its
//                                                       parent's entries, as for file();
//   file(w, parent, part, name, st, frame, position)    any other entry;
//   unstatable(w, parent, part, name, error)            an entry fstatat failed on;
//   excluded(w, parent, part, name)                      an entry the walk's exclusions leave out,
//                                                       neither stat'ed nor entered;
//   unreadable(w, folder, error)                         the folder could not be opened or listed;
//   listed(w, folder, part)                              the folder's listing is over (`part` null
//                                                       when nothing was listed); its last call;
//   pieceStated(part)                                    a piece of a large folder is stat'ed;
//   bigListed(w, big)                                    every piece of a large folder is stat'ed,
//                                                       on the thread that finished last.
namespace tokiro::Scanner::Parallel {

using Clock = std::chrono::steady_clock;
inline constexpr auto progressInterval = std::chrono::milliseconds(200);
// How often the calling thread looks at the cancel flag, and how long a cancelled walk waits
// for its threads before it leaves the stuck ones behind.
inline constexpr auto cancelPoll = std::chrono::milliseconds(10);
inline constexpr auto leaveGrace = std::chrono::milliseconds(200);
inline constexpr unsigned callsInFlight = 64;
inline constexpr int openFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
inline constexpr std::size_t listingBuffer = 32 * 1024; // one getdents64 call: about a thousand names
// Entry positions are chunk × this + position within the chunk; a chunk holds fewer entries
// than its buffer has bytes.
inline constexpr std::uint64_t chunkStride = listingBuffer;

inline int systemOpenAt(int folder, const char* name, int flags) {
    return ::openat(folder, name, flags);
}
inline int systemStatAt(int folder, const char* name, struct stat* st, int flags) {
    return ::fstatat(folder, name, st, flags);
}
inline long systemList(int folder, void* buffer, std::size_t size) {
    return ::getdents64(folder, buffer, size);
}

// What a sub-folder met in a listing is to the walk.
enum class Entry {
    enter,       // listed in its turn
    otherDevice, // a mount point: not entered
    tooDeep,     // Tree::maxDepth below the root of its tree: not entered, an unreadable place
};

// The listing of one large folder is stat'ed in chunks by several threads; each chunk's part is
// kept apart and joined to the folder in listing order by the consumer.
template <class C> struct BigFolder {
    typename C::Folder* node;
    std::vector<std::unique_ptr<typename C::Listing>> parts;
    std::atomic<int> inFlight{0};
    // The listing itself and each chunk handed out, until done.
    std::atomic<int> unfinished{1};
};

// A part of a large folder's listing, to stat into `part`.
template <class C> struct Chunk {
    BigFolder<C>* big;
    typename C::Listing* part;
    std::vector<char> bytes;
    std::uint64_t firstPosition;
};

// A sub-folder met in a listing: its frame is made when a thread takes it, so a folder waiting
// in the queue costs only this.
template <class C> struct SubFolder {
    typename C::Folder* node;
    std::uint64_t position;
    ino_t ino;
};

// What a thread takes: a folder to read, or a chunk of a large folder's listing.
template <class C> struct Task {
    typename C::Folder* node = nullptr;
    // A folder's parent's (none for the root) until the folder makes its own; a chunk's folder's.
    FrameRef frame;
    std::shared_ptr<DirHandle> dir; // the folder a sub-folder opens from (null: open by path)
    std::uint64_t position = 0;
    ino_t ino = 0;
    std::unique_ptr<Chunk<C>> chunk;
};

// The sub-folders of one listing, or one chunk, queued together.
template <class C> struct Batch {
    FrameRef frame; // of the folder listed
    std::shared_ptr<DirHandle> dir;
    std::vector<SubFolder<C>> subs;
    std::size_t next = 0;
    std::unique_ptr<Chunk<C>> chunk;

    std::size_t left() const { return chunk ? 1 : subs.size() - next; }
    // Each chunk makes sub-folders to read: those go first, so that they do not pile up.
    bool canWait() const { return chunk != nullptr; }
    // The folder the next task is for: the one to list, or the large one a chunk is of.
    const typename C::Folder* front() const { return chunk ? chunk->big->node : subs[next].node; }
    Task<C> take() {
        if (chunk) {
            auto* node = chunk->big->node;
            return Task<C>{node, std::move(frame), std::move(dir), 0, 0, std::move(chunk)};
        }
        const SubFolder<C>& s = subs[next++];
        if (next < subs.size()) return Task<C>{s.node, frame, dir, s.position, s.ino, nullptr};
        return Task<C>{s.node, std::move(frame), std::move(dir), s.position, s.ino, nullptr};
    }
};

// Left uninitialised: the kernel fills what a listing needs, and a worker that never reads
// a large folder never touches its pages.
struct ListingBuffer {
    std::unique_ptr<char[]> bytes{new char[listingBuffer]};
    char* data() { return bytes.get(); }
    static constexpr std::size_t size() { return listingBuffer; }
};

template <class C> struct alignas(64) Worker {
    typename C::Local local;
    typename C::Listing part; // of the folder at hand, when its listing comes in one read
    ListingBuffer buffer;
    ListingBuffer second;
    std::vector<std::unique_ptr<BigFolder<C>>> bigFolders;
    std::vector<SubFolder<C>> found; // of the listing at hand, queued together
    // The folder at hand's path and a sub-folder's, rebuilt here rather than carried in each
    // task: a string made by one thread and freed by another costs both of them.
    std::string path;
    std::size_t depth = 0; // of the folder at hand, in the tree the walk is for
    std::string childPath;
    std::string openPath;
    std::vector<const typename C::Folder*> chain;
    std::vector<const typename C::Folder*> openChain;
    std::vector<const Frame*> frames;
    std::vector<std::size_t> lengths;
    std::int64_t unreadable = 0;
    std::vector<UnreadablePlace> places;
    std::int64_t folders = 0;
    std::int64_t excluded = 0;
    std::atomic<pid_t> tid{0}; // of the thread serving it, once it runs
    // Read by the progress report while the worker runs.
    std::atomic<std::int64_t> entries{0};
    std::atomic<std::int64_t> bytes{0};

    void count(std::int64_t allocated) {
        entries.store(entries.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        bytes.store(bytes.load(std::memory_order_relaxed) + allocated, std::memory_order_relaxed);
    }
    void unreadableAt(std::string_view place, int error) {
        ++unreadable;
        ScanResult::keepPlace(places, {std::string(place), error});
    }
    void countBytes(std::int64_t allocated) {
        bytes.store(bytes.load(std::memory_order_relaxed) + allocated, std::memory_order_relaxed);
    }
};

// The path of `node` in the walk's spelling (the root's name is the path as given), and how many
// levels it lies below the walk's root.
template <class F> std::size_t pathOf(const F* node, std::string& out, std::vector<const F*>& chain) {
    chain.clear();
    for (; node->parent; node = node->parent)
        chain.push_back(node);
    out = std::string_view(node->name);
    std::string step;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        WalkRules::appendChild(step, out, std::string_view((*it)->name));
        out.swap(step);
    }
    return chain.size();
}

struct Options {
    // Each folder opened is checked to be the one its parent listed (same inode, the walk's
    // device): one swapped for another since is unreadable (ESTALE) rather than listed.
    bool checkOpened = false;
    // How many folders may be open before sub-folders stop keeping their parent open; -1: what
    // the budget leaves beyond the threads' own opens.
    int keptFolders = -1;
    // Entries left out before they are stat'ed; kept by the walk, which may outlive its caller.
    Exclusions exclude;
};

template <class C> class Walk {
public:
    using Folder = typename C::Folder;
    using TaskT = Task<C>;
    using BatchT = Batch<C>;
    using WorkerT = Worker<C>;
    using Pool = typename C::template Pool<TaskT, BatchT>;

    // `threads` to start with, up to `most` when they wait on the disk; the root lies `depth`
    // below the root of the tree the walk is for. `args` make the consumer.
    template <class... Args>
    Walk(dev_t rootDev, unsigned threads, unsigned most, const SystemCalls& calls, int depth,
         const Options& options, Args&&... args)
        : consumer(std::forward<Args>(args)...)
        , rootDev_(rootDev)
        , rootDepth_(static_cast<std::size_t>(depth))
        , threads_(threads)
        , most_(std::max(threads, most))
        , checkOpened_(options.checkOpened)
        , exclude_(options.exclude)
        , openAt_(calls.openAt ? calls.openAt : systemOpenAt)
        , statAt_(calls.statAt ? calls.statAt : systemStatAt)
        , list_(calls.list ? calls.list : systemList)
        , descriptors_(descriptorBudget()) {
        // Beyond this many open, sub-folders stop keeping their parent open: what is left is
        // what the threads need for their own opens.
        pinLimit_ = options.keptFolders >= 0 ? options.keptFolders
                                             : descriptors_.budget() - 2 * static_cast<int>(most_);
        // All made now: the progress report reads the started ones while others start.
        for (unsigned i = 0; i < most_; ++i)
            workers_.push_back(std::make_unique<WorkerT>());
    }

    // It belongs to the walk so that a thread left behind by a cancel never writes into what it
    // freed.
    C consumer;

    // Starts the walk from the open folder `fd` instead of the root's path: the walk keeps a
    // copy of it, at the start of its listing, until the last thread is done.
    bool anchor(int fd) {
        const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (own < 0) return false;
        ::lseek(own, 0, SEEK_SET); // a copy shares its listing position with `fd`
        anchorBudget_.tryTake();
        anchor_ = std::make_shared<DirHandle>(own, anchorBudget_);
        return true;
    }

    // Runs the walk from `start`; calls `progress` on this thread only, never after it returns.
    // True when the walk went through to the end, false when cancelled.
    static bool run(const std::shared_ptr<Walk>& self, BatchT start, const CancelFlag& cancel,
                    const Progress& progress, std::int64_t rootBytes) {
        Walk& walk = *self;
        walk.pool_.push(std::move(start));
        std::vector<std::thread> pool;
        walk.start(self, pool, walk.threads_);
        if (pool.empty()) {
            // The walk runs here, so it looks at the flag itself.
            walk.inlineCancel_ = &cancel;
            walk.work(*walk.workers_[0]);
            return !walk.pool_.stopped() && !cancel.isCancelled();
        }
        auto lastReport = Clock::now();
        Load load;
        while (!walk.pool_.waitForEnd(cancelPoll)) {
            if (cancel.isCancelled()) {
                walk.pool_.stop();
                break;
            }
            if (pool.size() < walk.most_ && load.waiting(walk.workers_, pool.size(), walk.pool_.working()) &&
                walk.pool_.queued() > 0)
                walk.start(self, pool, std::min(pool.size(), walk.most_ - pool.size()));
            if (!progress || Clock::now() - lastReport < progressInterval) continue;
            lastReport = Clock::now();
            walk.report(progress, rootBytes);
        }
        const bool whole = walk.pool_.finishedWhole();
        // A thread stuck in a system call would hold the caller here: after a short wait it is
        // left to finish alone, keeping the walk alive through its share of `self`.
        const bool allOut = walk.pool_.waitForLeave(leaveGrace);
        for (auto& t : pool)
            if (whole || allOut)
                t.join();
            else
                t.detach();
        return whole;
    }

    std::vector<std::unique_ptr<WorkerT>>& workers() { return workers_; }
    Pool& pool() { return pool_; }

private:
    // Whether the threads at work spent more than a quarter of the time since the last look
    // neither on a CPU nor waiting for one (the scheduler's own account of each thread), that
    // is, waiting in their calls. A busy machine keeps them waiting for a CPU, which more
    // threads would not help.
    class Load {
    public:
        bool waiting(const std::vector<std::unique_ptr<WorkerT>>& workers, std::size_t started, int working) {
            const auto wall = Clock::now();
            std::int64_t ran = 0;
            for (std::size_t i = 0; i < started; ++i)
                ran += scheduled(workers[i]->tid.load(std::memory_order_acquire));
            const double accounted = static_cast<double>(ran - ran_) * 1e-9;
            const double elapsed = std::chrono::duration<double>(wall - wall_).count();
            const bool first = wall_ == Clock::time_point{};
            ran_ = ran;
            wall_ = wall;
            return !first && working > 0 && accounted < 0.75 * elapsed * working;
        }

    private:
        // Nanoseconds on a CPU plus waiting for one, from /proc; 0 while the thread has no id yet.
        static std::int64_t scheduled(pid_t tid) {
            if (tid == 0) return 0;
            char path[64];
            std::snprintf(path, sizeof path, "/proc/self/task/%d/schedstat", static_cast<int>(tid));
            const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
            if (fd < 0) return 0;
            char text[128];
            const ssize_t n = ::read(fd, text, sizeof text - 1);
            ::close(fd);
            if (n <= 0) return 0;
            text[n] = '\0';
            long long onCpu = 0, queued = 0;
            if (std::sscanf(text, "%lld %lld", &onCpu, &queued) != 2) return 0;
            return onCpu + queued;
        }
        Clock::time_point wall_{};
        std::int64_t ran_ = 0;
    };

    // `count` more threads, each with the next worker; fewer when the system has no more.
    void start(const std::shared_ptr<Walk>& self, std::vector<std::thread>& pool, std::size_t count) {
        try {
            for (std::size_t i = 0; i < count; ++i) {
                const std::size_t n = pool.size();
                pool.emplace_back([self, n] { self->work(*self->workers_[n]); });
                started_.store(pool.size(), std::memory_order_release);
            }
        } catch (const std::system_error&) {
            // Fewer threads than asked for: the ones that started do the walk.
        }
    }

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
        for (std::size_t i = 0, n = started_.load(std::memory_order_acquire); i < n; ++i) {
            entries += workers_[i]->entries.load(std::memory_order_relaxed);
            bytes += workers_[i]->bytes.load(std::memory_order_relaxed);
        }
        progress(entries, bytes, folder);
    }

    bool halted() {
        if (inlineCancel_ && inlineCancel_->isCancelled() && !pool_.stopping()) pool_.stop();
        return pool_.stopping();
    }

    // Closes the folders that stay open only for queued tasks; those tasks open by path instead.
    void unpinQueued() {
        std::vector<std::shared_ptr<DirHandle>> dropped; // closed once the pool's lock is let go
        pool_.forEachQueued([&](BatchT& b) {
            if (b.dir) dropped.push_back(std::move(b.dir));
        });
    }

    void work(WorkerT& w) {
        w.tid.store(static_cast<pid_t>(::syscall(SYS_gettid)), std::memory_order_release);
        pool_.serve([&](TaskT& task) {
            if (task.chunk)
                statChunk(w, task);
            else
                readFolder(w, task);
        });
    }

    // The folder of `task` (for a chunk, the large folder itself), or null: unreadable when it
    // cannot be opened, not when the walk is stopping.
    std::shared_ptr<DirHandle> open(WorkerT& w, TaskT& task, bool itself) {
        int unanswered = 0;
        for (;;) {
            int error = 0;
            if (!itself && task.dir && descriptors_.tryTake()) {
                const int fd = openAt_(task.dir->fd, task.node->name.c_str(), openFlags);
                if (fd >= 0) return checked(w, task, itself, std::make_shared<DirHandle>(fd, descriptors_));
                error = errno;
                descriptors_.give(1);
            } else {
                task.dir.reset(); // hold nothing while waiting
                if (!descriptors_.take(
                        2, [this] { return halted(); }, [this] { unpinQueued(); }))
                    return nullptr;
                if (auto handle = openDown(w, task, itself, error))
                    return checked(w, task, itself, std::move(handle));
            }
            if (!isShortage(error)) {
                consumer.unreadable(w, *task.node, error);
                return nullptr;
            }
            task.dir.reset();
            descriptors_.shrink();
            // Short with none of ours open, for about a second: the rest of the process holds
            // them all, and the folder is reported as unreadable rather than waited for forever.
            if (descriptors_.inUse() == 0 && ++unanswered > 200) {
                consumer.unreadable(w, *task.node, error);
                return nullptr;
            }
            if (halted()) return nullptr;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // `dir`, or null when it is not the folder its parent listed: one swapped for another since,
    // or reached through a folder swapped for a link.
    std::shared_ptr<DirHandle> checked(WorkerT& w, const TaskT& task, bool itself,
                                       std::shared_ptr<DirHandle> dir) {
        if (!checkOpened_ || itself || !task.node->parent) return dir;
        struct stat st {};
        if (::fstat(dir->fd, &st) == 0 && st.st_ino == task.ino && st.st_dev == rootDev_) return dir;
        consumer.unreadable(w, *task.node, ESTALE);
        return nullptr;
    }

    // With two descriptors taken: opens the folder from its deepest ancestor that is still open
    // or can be opened by its path, one openat per level. Gives back what it does not keep.
    std::shared_ptr<DirHandle> openDown(WorkerT& w, const TaskT& task, bool itself, int& error) {
        w.openChain.clear();
        w.frames.clear();
        const Frame* f = task.frame.get();
        for (const Folder* n = task.node; n; n = n->parent, f = f->parent()) {
            w.openChain.push_back(n);
            w.frames.push_back(f);
        }
        // The length of each one's path, spelled as pathOf spells it.
        const std::size_t depth = w.openChain.size();
        w.lengths.assign(depth, 0);
        w.lengths[depth - 1] = w.openChain[depth - 1]->name.size();
        for (std::size_t i = depth - 1; i-- > 0;) {
            const auto& above = w.openChain[i + 1]->name;
            const bool slash = i + 2 == depth && !above.empty() && above.back() == '/';
            w.lengths[i] = w.lengths[i + 1] - (slash ? 1 : 0) + 1 + w.openChain[i]->name.size();
        }

        std::shared_ptr<DirHandle> held;
        std::size_t from = depth;
        for (std::size_t i = itself ? 0 : 1; i < depth; ++i)
            if ((held = w.frames[i]->handle.lock())) {
                from = i;
                break;
            }
        std::size_t byPath = 0;
        while (byPath < depth && w.lengths[byPath] >= PATH_MAX)
            ++byPath;
        if (anchor_) {
            // Never by a path: at worst down from the root, which stays open.
            byPath = depth;
            if (!held) {
                held = anchor_;
                from = depth - 1;
            }
        }
        int taken = 2;
        int fd = -1; // ours, counted in `taken`, or -1 while `held` is where we are
        if (!held || byPath < from) {
            held.reset();
            if (byPath == depth) {
                descriptors_.give(taken);
                error = ENAMETOOLONG;
                return nullptr;
            }
            pathOf(w.openChain[byPath], w.openPath, w.chain);
            fd = openAt_(AT_FDCWD, w.openPath.c_str(), openFlags);
            if (fd < 0) {
                error = errno;
                descriptors_.give(taken);
                return nullptr;
            }
            from = byPath;
        }
        for (std::size_t i = from; i-- > 0;) {
            const int next = openAt_(fd >= 0 ? fd : held->fd, w.openChain[i]->name.c_str(), openFlags);
            const int why = errno;
            if (fd >= 0) ::close(fd);
            held.reset();
            fd = next;
            if (fd < 0) {
                error = why;
                descriptors_.give(taken);
                return nullptr;
            }
        }
        if (fd < 0) { // the folder itself was still open
            descriptors_.give(taken);
            return held;
        }
        descriptors_.give(taken - 1);
        return std::make_shared<DirHandle>(fd, descriptors_);
    }

    void announce(const std::string& path) {
        if (!wantFolder_.load(std::memory_order_relaxed) || !wantFolder_.exchange(false)) return;
        std::lock_guard lock(folderMutex_);
        folder_ = path;
        folderFresh_ = true;
    }

    // Queues the sub-folders `w` found in a listing of the folder at `frame`.
    void queueFound(WorkerT& w, const FrameRef& frame, const std::shared_ptr<DirHandle>& dir) {
        if (w.found.empty()) return;
        BatchT batch;
        batch.frame = frame;
        // Past the descriptors kept for the threads' own opens, the sub-folders open by their
        // paths instead of keeping this folder open.
        if (descriptors_.inUse() < pinLimit_) batch.dir = dir;
        batch.subs.swap(w.found);
        pool_.push(std::move(batch));
    }

    void readFolder(WorkerT& w, TaskT& task) {
        w.depth = rootDepth_ + pathOf(task.node, w.path, w.chain);
        if (task.node->parent) announce(w.path); // the root was reported before the walk
        task.frame = Frame::make(std::move(task.frame), task.position, task.ino);
        auto dir = !task.node->parent && anchor_ ? anchor_ : open(w, task, false);
        Folder* node = task.node;
        if (!dir) {
            if (!halted()) consumer.listed(w, *node, nullptr);
            return;
        }
        task.frame->handle = dir;
        task.dir.reset(); // the parent is no longer needed by this folder

        const long first = list_(dir->fd, w.buffer.data(), w.buffer.size());
        if (first <= 0) {
            if (first < 0) consumer.unreadable(w, *node, errno);
            consumer.listed(w, *node, nullptr);
            return;
        }
        const long second = list_(dir->fd, w.second.data(), w.second.size());
        if (second <= 0) {
            const int why = errno;
            // The common case: the whole listing came in one read.
            statEntries(w, task, dir, w.buffer.data(), first, 0, w.part);
            if (halted()) return;
            if (second < 0) consumer.unreadable(w, *node, why);
            queueFound(w, task.frame, dir);
            consumer.listed(w, *node, &w.part);
            return;
        }

        // A large folder: hand its listing out in chunks while reading on.
        auto big = std::make_unique<BigFolder<C>>();
        big->node = node;
        BigFolder<C>* b = big.get();
        w.bigFolders.push_back(std::move(big));
        std::uint64_t chunkNumber = 0;
        auto handOut = [&](const char* data, long length) {
            auto part = std::make_unique<typename C::Listing>();
            auto* p = part.get();
            b->parts.push_back(std::move(part));
            const std::uint64_t position = chunkNumber++ * chunkStride;
            // Past a chunk per thread waiting, stat here: the copies of the listing stay bounded.
            const auto most =
                static_cast<int>(std::max<std::size_t>(1, started_.load(std::memory_order_acquire)));
            if (b->inFlight.load(std::memory_order_acquire) >= most) {
                statPart(w, task, dir, data, length, position, *p);
                return;
            }
            b->inFlight.fetch_add(1, std::memory_order_acq_rel);
            b->unfinished.fetch_add(1, std::memory_order_acq_rel);
            BatchT chunk;
            chunk.frame = task.frame;
            chunk.dir = dir;
            chunk.chunk.reset(new Chunk<C>{b, p, std::vector<char>(data, data + length), position});
            pool_.push(std::move(chunk));
        };
        handOut(w.buffer.data(), first);
        handOut(w.second.data(), second);
        for (;;) {
            if (halted()) return pool_.stop();
            const long n = list_(dir->fd, w.buffer.data(), w.buffer.size());
            if (n <= 0) {
                if (n < 0) consumer.unreadable(w, *node, errno);
                break;
            }
            handOut(w.buffer.data(), n);
        }
        pieceDone(w, *b);
    }

    // The listing or one of the chunks of `big` is over: the last one hands the folder over.
    void pieceDone(WorkerT& w, BigFolder<C>& big) {
        if (big.unfinished.fetch_sub(1, std::memory_order_acq_rel) != 1 || halted()) return;
        consumer.bigListed(w, big);
    }

    void statChunk(WorkerT& w, TaskT& task) {
        w.depth = rootDepth_ + pathOf(task.node, w.path, w.chain);
        // A chunk whose folder was closed for want of descriptors opens it again.
        std::shared_ptr<DirHandle> dir = task.dir ? task.dir : open(w, task, true);
        Chunk<C>& chunk = *task.chunk;
        if (dir)
            statPart(w, task, dir, chunk.bytes.data(), static_cast<long>(chunk.bytes.size()),
                     chunk.firstPosition, *chunk.part);
        BigFolder<C>* big = chunk.big;
        task.chunk.reset();
        big->inFlight.fetch_sub(1, std::memory_order_acq_rel);
        pieceDone(w, *big);
    }

    // A piece of a large folder's listing into its part, which is kept until the folder is
    // over; the sub-folders met are queued.
    void statPart(WorkerT& w, const TaskT& task, const std::shared_ptr<DirHandle>& dir, const char* data,
                  long length, std::uint64_t position, typename C::Listing& part) {
        statEntries(w, task, dir, data, length, position, part);
        consumer.pieceStated(part);
        queueFound(w, task.frame, dir);
    }

    // The one place an entry of a listing is told apart: a folder to enter or not, or another.
    void statEntries(WorkerT& w, const TaskT& task, const std::shared_ptr<DirHandle>& dir, const char* data,
                     long length, std::uint64_t position, typename C::Listing& part) {
        Folder* folder = task.node;
        const bool subFoldersTooDeep = WalkRules::tooDeep(w.depth + 1);
        const bool excluding = !exclude_.empty();
        for (long offset = 0; offset < length;) {
            const auto* d = reinterpret_cast<const struct dirent64*>(data + offset);
            offset += d->d_reclen;
            const char* name = d->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
            const std::uint64_t here = position++;
            if (halted()) {
                w.found.clear();
                return pool_.stop();
            }

            if (excluding) {
                WalkRules::appendChild(w.childPath, w.path, name);
                if (exclude_.matches(w.childPath)) {
                    ++w.excluded;
                    consumer.excluded(w, *folder, part, name);
                    continue;
                }
            }
            struct stat st {};
            if (statAt_(dir->fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                consumer.unstatable(w, *folder, part, name, errno);
                continue;
            }
            if (S_ISDIR(st.st_mode) && (st.st_dev != rootDev_ || !isCycle(task.frame.get(), st.st_ino))) {
                const Entry kind = st.st_dev != rootDev_ ? Entry::otherDevice
                                   : subFoldersTooDeep   ? Entry::tooDeep
                                                         : Entry::enter;
                Folder* child = consumer.folder(w, *folder, part, name, st, kind, here);
                if (kind == Entry::enter && child) w.found.push_back(SubFolder<C>{child, here, st.st_ino});
                continue;
            }
            consumer.file(w, *folder, part, name, st, task.frame.get(), here);
        }
    }

    const dev_t rootDev_;
    const std::size_t rootDepth_;
    const unsigned threads_;
    const unsigned most_;
    const bool checkOpened_;
    const Exclusions exclude_;
    std::atomic<std::size_t> started_{0};
    int (*const openAt_)(int, const char*, int);
    int (*const statAt_)(int, const char*, struct stat*, int);
    long (*const list_)(int, void*, std::size_t);
    const CancelFlag* inlineCancel_ = nullptr;
    // Declared before everything that can hold an open folder, so it goes last.
    Descriptors descriptors_;
    // The folder the walk started from, when it was given open: beyond the budget, so that a
    // walk short of descriptors can always go down from it.
    Descriptors anchorBudget_{1};
    std::shared_ptr<DirHandle> anchor_;
    int pinLimit_ = 0;
    std::vector<std::unique_ptr<WorkerT>> workers_;

    Pool pool_;

    std::atomic<bool> wantFolder_{true};
    std::mutex folderMutex_;
    std::string folder_;
    bool folderFresh_ = false;
};

} // namespace tokiro::Scanner::Parallel

#endif
