#include "dupes/finder.h"

#include "dupes/digest.h"
#include "dupes/extents.h"
#include "scan/scanner.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#ifndef O_NOATIME
#define O_NOATIME 0
#endif

namespace tokiro::Dupes {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto progressEvery = std::chrono::milliseconds(200);
// Large enough that a read costs little beside its copy, small enough to stay in the caches.
constexpr std::size_t readBytes = 1 << 20;
// Each end of a file that the quick hash looks at.
constexpr std::size_t endBytes = 4096;
constexpr unsigned maxThreads = 16;

// What the first stat saw: any later look at the file must see the same, or it changed.
struct Seen {
    dev_t dev = 0;
    ino_t ino = 0;
    std::int64_t length = 0;
    std::int64_t mtimeSeconds = 0;
    long mtimeNanoseconds = 0;
    std::uint64_t links = 1;
    bool regular = false;

    static Seen of(const struct stat& st) {
#ifdef __APPLE__
        const auto& m = st.st_mtimespec;
#else
        const auto& m = st.st_mtim;
#endif
        return {st.st_dev,
                st.st_ino,
                static_cast<std::int64_t>(st.st_size),
                static_cast<std::int64_t>(m.tv_sec),
                static_cast<long>(m.tv_nsec),
                static_cast<std::uint64_t>(st.st_nlink),
                S_ISREG(st.st_mode)};
    }
    bool sameFile(const Seen& o) const {
        return dev == o.dev && ino == o.ino && length == o.length && mtimeSeconds == o.mtimeSeconds &&
               mtimeNanoseconds == o.mtimeNanoseconds && regular == o.regular;
    }
};

enum class State : unsigned char { fine, unreadable, changed };

struct Candidate {
    std::vector<std::string> paths;
    Seen seen;
    State state = State::fine;
    int error = 0;
    std::uint64_t quick = 0;
    Digest digest{};
    std::optional<std::vector<Extent>> extents;

    void fail(int code) {
        // A file that is gone was there at the walk: it changed, it is not unreadable.
        state = code == ENOENT || code == ENOTDIR ? State::changed : State::unreadable;
        error = code;
    }
};

// What a reading thread keeps from one file to the next.
struct Reader {
    std::unique_ptr<unsigned char[]> buffer{new unsigned char[readBytes]};
    ContentHash hash;
};

// Runs `work(i, reader)` for every i below `count` on at most `threads` threads of its own, each
// taking the next index, while the calling thread calls `tick` every `progressEvery`. False
// when cancelled; every thread has ended either way.
template <class Work>
bool inParallel(std::size_t count, unsigned threads, const CancelFlag& cancel, const Work& work,
                const std::function<void()>& tick = {}) {
    if (cancel.isCancelled()) return false;
    if (count == 0) return true;
    const unsigned n = static_cast<unsigned>(std::min<std::size_t>(threads, count));
    std::atomic<std::size_t> next{0};
    std::mutex mutex;
    std::condition_variable ended;
    unsigned running = n;
    std::vector<std::thread> pool;
    pool.reserve(n);
    for (unsigned t = 0; t < n; ++t)
        pool.emplace_back([&] {
            Reader reader;
            while (!cancel.isCancelled()) {
                const std::size_t i = next.fetch_add(1, std::memory_order_relaxed);
                if (i >= count) break;
                work(i, reader);
            }
            std::lock_guard lock(mutex);
            if (--running == 0) ended.notify_all();
        });
    {
        std::unique_lock lock(mutex);
        auto due = Clock::now() + progressEvery;
        while (running > 0) {
            if (ended.wait_until(lock, due, [&] { return running == 0; })) break;
            due = Clock::now() + progressEvery;
            if (tick) {
                lock.unlock();
                tick();
                lock.lock();
            }
        }
    }
    for (auto& t : pool)
        t.join();
    return !cancel.isCancelled();
}

// Read-only, never through a link, and without blocking on a FIFO put in the file's place;
// O_NOATIME only where the process owns the file (EPERM otherwise).
int openForReading(const std::string& path) {
    constexpr int flags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    int fd = ::open(path.c_str(), flags | O_NOATIME);
    if (fd < 0 && errno == EPERM && O_NOATIME != 0) fd = ::open(path.c_str(), flags);
    return fd;
}

class Descriptor {
public:
    explicit Descriptor(int fd)
        : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Opens the candidate and checks that it is still the file first seen; -1 after marking it.
int openSame(Candidate& c) {
    const int fd = openForReading(c.paths.front());
    if (fd < 0) {
        c.fail(errno);
        return -1;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        c.fail(errno);
        ::close(fd);
        return -1;
    }
    if (!Seen::of(st).sameFile(c.seen)) {
        c.state = State::changed;
        ::close(fd);
        return -1;
    }
    return fd;
}

// Reads exactly `size` bytes at `offset`; false after marking the candidate.
bool readAt(Candidate& c, int fd, unsigned char* into, std::size_t size, std::int64_t offset) {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n =
            ::pread(fd, into + got, size - got, static_cast<off_t>(offset) + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            c.fail(errno);
            return false;
        }
        if (n == 0) { // shorter than it was
            c.state = State::changed;
            return false;
        }
        got += static_cast<std::size_t>(n);
    }
    return true;
}

void hashEnds(Candidate& c, Reader& reader) {
    Descriptor fd(openSame(c));
    if (fd.get() < 0) return;
    const std::int64_t length = c.seen.length;
    const std::size_t head = static_cast<std::size_t>(std::min<std::int64_t>(length, endBytes));
    const std::size_t tail = static_cast<std::size_t>(std::min<std::int64_t>(length - head, endBytes));
    if (!readAt(c, fd.get(), reader.buffer.get(), head, 0)) return;
    if (!readAt(c, fd.get(), reader.buffer.get() + head, tail, length - static_cast<std::int64_t>(tail)))
        return;
    c.quick = quickHash({reader.buffer.get(), head + tail});
}

// The whole file through the digest; `done` grows by every byte read, and by what is left of a
// file given up, so that it ends at the total.
void hashWhole(Candidate& c, Reader& reader, const CancelFlag& cancel, std::atomic<std::int64_t>& done,
               std::atomic<std::int64_t>& read, const Options& options) {
    std::int64_t got = 0;
    struct Settle {
        const Candidate& c;
        std::atomic<std::int64_t>& done;
        const std::int64_t& got;
        ~Settle() {
            if (got < c.seen.length) done.fetch_add(c.seen.length - got, std::memory_order_relaxed);
        }
    } settle{c, done, got};
    Descriptor fd(openSame(c));
    if (fd.get() < 0) return;
#ifdef POSIX_FADV_SEQUENTIAL
    ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
    reader.hash.start();
    for (;;) {
        if (cancel.isCancelled()) return;
        const ssize_t n = ::read(fd.get(), reader.buffer.get(), readBytes);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            c.fail(errno);
            return;
        }
        if (n == 0) break;
        reader.hash.add(reader.buffer.get(), static_cast<std::size_t>(n));
        const std::int64_t counted =
            std::min<std::int64_t>(n, std::max<std::int64_t>(c.seen.length - got, 0));
        got += n;
        done.fetch_add(counted, std::memory_order_relaxed);
        read.fetch_add(n, std::memory_order_relaxed);
    }
    if (options.afterRead) options.afterRead(c.paths.front());
    // The file read must be unchanged, and its name must still lead to it: a name that leads
    // elsewhere now would have the caller act on bytes nobody read.
    struct stat st;
    struct stat named;
    if (got != c.seen.length || ::fstat(fd.get(), &st) != 0 || !Seen::of(st).sameFile(c.seen) ||
        ::fstatat(AT_FDCWD, c.paths.front().c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !Seen::of(named).sameFile(c.seen)) {
        c.state = State::changed;
        return;
    }
    c.digest = reader.hash.finish();
}

void readExtents(Candidate& c) {
    Descriptor fd(openSame(c));
    if (fd.get() >= 0) c.extents = extentsOf(fd.get());
}

// Calls `f(begin, end)` for each run of `items` (sorted) that are equal by `same`.
template <class T, class Same, class F>
void forEachRun(const std::vector<T>& items, const Same& same, const F& f) {
    for (std::size_t i = 0; i < items.size();) {
        std::size_t j = i + 1;
        while (j < items.size() && same(items[i], items[j]))
            ++j;
        f(i, j);
        i = j;
    }
}

void settlePlaces(Result& r) {
    std::sort(r.places.begin(), r.places.end(),
              [](const UnreadablePlace& a, const UnreadablePlace& b) { return a.path < b.path; });
    if (r.places.size() > ScanResult::placeLimit) {
        r.places.resize(ScanResult::placeLimit);
        r.placesCut = true;
    }
    r.placesCut = r.placesCut || static_cast<std::int64_t>(r.places.size()) < r.unreadable;
}

} // namespace

std::int64_t freedBy(const Group& g) {
    // A file frees its blocks when deleted only if the group holds all its names; files sharing
    // blocks free them together, once.
    std::vector<bool> frees(g.files.size(), true);
    for (std::size_t i = 0; i < g.files.size(); ++i) {
        const File& f = g.files[i];
        const bool own = f.links <= f.paths.size();
        const std::size_t holder = f.sharesBlocksWith < 0 ? i : static_cast<std::size_t>(f.sharesBlocksWith);
        frees[holder] = frees[holder] && own;
    }
    std::int64_t kinds = 0;
    bool all = true;
    for (std::size_t i = 0; i < g.files.size(); ++i) {
        if (g.files[i].sharesBlocksWith >= 0) continue;
        kinds += frees[i] ? 1 : 0;
        all = all && frees[i];
    }
    return g.length * (kinds - (all ? 1 : 0));
}

std::optional<Result> find(const Node& root, const CancelFlag& cancel, const Progress& progress,
                           const Options& options) {
    const unsigned threads =
        options.threads ? options.threads : std::min(Scanner::availableCpus(), maxThreads);
    Result result;

    // Every file node: the tree holds a file only when its allocation reaches about a megabyte.
    std::vector<Candidate> all;
    {
        std::vector<const Node*> stack{&root};
        while (!stack.empty()) {
            const Node* node = stack.back();
            stack.pop_back();
            for (const Node* child : node->children) {
                if (child->isDirectory)
                    stack.push_back(child);
                else {
                    all.emplace_back();
                    all.back().paths.push_back(child->path());
                }
            }
        }
    }
    if (!inParallel(all.size(), threads, cancel, [&](std::size_t i, Reader&) {
            struct stat st;
            if (::fstatat(AT_FDCWD, all[i].paths.front().c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                all[i].fail(errno);
            else
                all[i].seen = Seen::of(st);
        }))
        return std::nullopt;

    // Note what failed; keep regular files long enough, one candidate per inode with all its names.
    auto note = [&](const Candidate& c) {
        if (c.state == State::changed) ++result.changed;
        if (c.state != State::unreadable) return;
        ++result.unreadable;
        result.places.push_back({c.paths.front(), c.error});
    };
    std::vector<Candidate> files;
    for (Candidate& c : all) {
        if (c.state != State::fine) {
            note(c);
            continue;
        }
        if (c.seen.regular && c.seen.length >= minimumLength) files.push_back(std::move(c));
    }
    all = {};
    std::sort(files.begin(), files.end(), [](const Candidate& a, const Candidate& b) {
        if (a.seen.length != b.seen.length) return a.seen.length < b.seen.length;
        if (a.seen.dev != b.seen.dev) return a.seen.dev < b.seen.dev;
        if (a.seen.ino != b.seen.ino) return a.seen.ino < b.seen.ino;
        return a.paths.front() < b.paths.front();
    });
    std::vector<Candidate> inodes;
    forEachRun(
        files,
        [](const Candidate& a, const Candidate& b) {
            return a.seen.dev == b.seen.dev && a.seen.ino == b.seen.ino;
        },
        [&](std::size_t i, std::size_t j) {
            inodes.push_back(std::move(files[i]));
            for (std::size_t k = i + 1; k < j; ++k)
                inodes.back().paths.push_back(std::move(files[k].paths.front()));
        });
    files = {};
    result.candidates = static_cast<std::int64_t>(inodes.size());

    // Only lengths that two inodes share are worth opening.
    auto byLength = [](const Candidate& a, const Candidate& b) { return a.seen.length == b.seen.length; };
    std::vector<Candidate> alike;
    forEachRun(inodes, byLength, [&](std::size_t i, std::size_t j) {
        if (j - i < 2) return;
        for (std::size_t k = i; k < j; ++k)
            alike.push_back(std::move(inodes[k]));
    });
    inodes = {};
    if (!inParallel(alike.size(), threads, cancel, [&](std::size_t i, Reader& r) { hashEnds(alike[i], r); }))
        return std::nullopt;

    // Then those whose ends agree too are read whole, the longest first so the threads end together.
    std::vector<Candidate> whole;
    for (Candidate& c : alike)
        if (c.state != State::fine) note(c);
    std::erase_if(alike, [](const Candidate& c) { return c.state != State::fine; });
    std::stable_sort(alike.begin(), alike.end(), [](const Candidate& a, const Candidate& b) {
        return a.seen.length != b.seen.length ? a.seen.length > b.seen.length : a.quick < b.quick;
    });
    auto byEnds = [](const Candidate& a, const Candidate& b) {
        return a.seen.length == b.seen.length && a.quick == b.quick;
    };
    forEachRun(alike, byEnds, [&](std::size_t i, std::size_t j) {
        if (j - i < 2) return;
        for (std::size_t k = i; k < j; ++k)
            whole.push_back(std::move(alike[k]));
    });
    alike = {};
    std::int64_t toRead = 0;
    for (const Candidate& c : whole)
        toRead = addSizes(toRead, c.seen.length);
    std::atomic<std::int64_t> done{0};
    std::atomic<std::int64_t> read{0};
    auto tell = [&] {
        if (progress) progress(done.load(std::memory_order_relaxed), toRead);
    };
    tell();
    const bool finished = inParallel(
        whole.size(), threads, cancel,
        [&](std::size_t i, Reader& r) { hashWhole(whole[i], r, cancel, done, read, options); }, tell);
    if (!finished) return std::nullopt;
    tell();
    result.bytesRead = read.load();

    // A group is what the digest confirms; then the file system says which share their blocks.
    for (Candidate& c : whole)
        if (c.state != State::fine) note(c);
    std::erase_if(whole, [](const Candidate& c) { return c.state != State::fine; });
    std::stable_sort(whole.begin(), whole.end(), [](const Candidate& a, const Candidate& b) {
        if (a.seen.length != b.seen.length) return a.seen.length > b.seen.length;
        return a.digest < b.digest;
    });
    std::vector<Candidate> confirmed;
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    forEachRun(
        whole,
        [](const Candidate& a, const Candidate& b) {
            return a.seen.length == b.seen.length && a.digest == b.digest;
        },
        [&](std::size_t i, std::size_t j) {
            if (j - i < 2) return;
            runs.emplace_back(confirmed.size(), confirmed.size() + (j - i));
            for (std::size_t k = i; k < j; ++k)
                confirmed.push_back(std::move(whole[k]));
        });
    whole = {};
    if (!inParallel(confirmed.size(), threads, cancel,
                    [&](std::size_t i, Reader&) { readExtents(confirmed[i]); }))
        return std::nullopt;

    for (auto [begin, end] : runs) {
        std::vector<Candidate*> members;
        for (std::size_t k = begin; k < end; ++k) {
            if (confirmed[k].state == State::fine)
                members.push_back(&confirmed[k]);
            else
                note(confirmed[k]);
        }
        if (members.size() < 2) continue;
        std::sort(members.begin(), members.end(),
                  [](const Candidate* a, const Candidate* b) { return a->paths.front() < b->paths.front(); });
        Group g;
        g.length = members.front()->seen.length;
        for (std::size_t i = 0; i < members.size(); ++i) {
            File f{std::move(members[i]->paths), members[i]->seen.links, -1};
            std::sort(f.paths.begin(), f.paths.end());
            for (std::size_t j = 0; j < i && members[i]->extents; ++j)
                if (members[j]->extents && g.files[j].sharesBlocksWith < 0 &&
                    sameBlocks(*members[i]->extents, *members[j]->extents)) {
                    f.sharesBlocksWith = static_cast<int>(j);
                    break;
                }
            if (f.links > f.paths.size()) ++result.linked;
            g.files.push_back(std::move(f));
        }
        g.frees = freedBy(g);
        result.frees = addSizes(result.frees, g.frees);
        result.groups.push_back(std::move(g));
    }
    std::sort(result.groups.begin(), result.groups.end(), [](const Group& a, const Group& b) {
        if (a.frees != b.frees) return a.frees > b.frees;
        if (a.length != b.length) return a.length > b.length;
        return a.files.front().paths.front() < b.files.front().paths.front();
    });
    settlePlaces(result);
    return result;
}

std::optional<Result> findIn(const std::string& folder, const CancelFlag& cancel, const Progress& progress,
                             const Options& options) {
    auto scan = Scanner::scan(folder, cancel);
    if (!scan || !scan->root) return std::nullopt;
    auto result = find(*scan->root, cancel, progress, options);
    if (!result) return std::nullopt;
    result->unreadable = addSizes(result->unreadable, scan->unreadable);
    result->places.insert(result->places.end(), scan->places.begin(), scan->places.end());
    result->placesCut = result->placesCut || scan->placesCut;
    settlePlaces(*result);
    return result;
}

} // namespace tokiro::Dupes
