#include "exchange/ncdu_export.h"

#include "scan/paths.h"
#include "scan/scanner.h"
#include "scan/tree.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#ifndef TOKIRO_VERSION
#define TOKIRO_VERSION "0"
#endif

// How the walk keeps its output in tree order: each folder is listed by whichever thread takes
// it, into a text of its files with a cut where each sub-folder goes; the calling thread writes
// the texts in pre-order, splicing in each sub-folder's when it reaches its cut, and lists a
// folder itself when no thread has taken it yet. Threads take the waiting folder that comes
// first in pre-order, the one the writer will want soonest, and stop taking new ones while the
// texts waiting to be written exceed the budget, so memory follows the budget and the widest
// folder, not the tree.

namespace tokiro::Exchange {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto progressInterval = std::chrono::milliseconds(200);
constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr std::size_t listingBuffer = 32 * 1024;
constexpr std::size_t flushAt = 64 * 1024;
// Entries of a large folder stat'ed by one thread at a time.
constexpr std::size_t stretch = 2048;

// A listed folder kept open so that its sub-folders are opened from it rather than by their path
// from the root, which would have every thread resolve the same top folders again; closed with
// the last of them.
struct OpenFolder {
    int fd;
    std::atomic<int>& kept;
    ~OpenFolder() {
        ::close(fd);
        kept.fetch_sub(1, std::memory_order_relaxed);
    }
};

struct Job {
    Job* parent = nullptr;
    std::shared_ptr<OpenFolder> parentFolder; // until it is opened, when its parent was kept
    std::string name;                         // the root's: its absolute path
    std::int64_t asize = 0;
    std::int64_t dsize = 0;
    ino_t ino = 0;
    int depth = 0;                    // below the root (0)
    std::vector<std::uint32_t> order; // its place in pre-order: the cut index at each level
    enum class State { queued, listing, done } state = State::queued; // under the walk's lock
    bool readError = false;
    struct Cut {
        std::size_t at;
        std::unique_ptr<Job> folder;
    };
    // A stretch of the folder's text, each file in it written as ",\n{...}", with a cut where
    // each sub-folder goes; one, or several for a folder stat'ed by several threads.
    struct Segment {
        std::string text;
        std::vector<Cut> cuts;
    };
    std::vector<Segment> segments;
    std::size_t held = 0;     // the segments' text, counted against the budget
    std::int64_t entries = 0; // the files in `text`, the folder itself and its failed entries
    std::int64_t bytes = 0;
    std::int64_t unreadable = 0;
};

int keepLimit() {
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 256;
    return static_cast<int>(std::min<rlim_t>(limit.rlim_cur / 4, 1024));
}

std::int64_t allocated(const struct stat& st) {
    return static_cast<std::int64_t>(st.st_blocks) * 512;
}

class Walk {
public:
    Walk(int rootFd, dev_t rootDev, int out, const ExportOptions& options)
        : rootFd_(rootFd)
        , rootDev_(rootDev)
        , out_(out)
        , options_(options) {
        // The file being written, when it is one that the walk may meet: never listed.
        struct stat st;
        if (::fstat(out, &st) == 0 && S_ISREG(st.st_mode)) self_ = {st.st_dev, st.st_ino};
    }

    ExportOutcome run(std::unique_ptr<Job> root, std::int64_t timestamp) {
        queue_.insert(root.get());
        text_ = "[1,2,{\"progname\":\"tokiro\",\"progver\":\"" TOKIRO_VERSION "\",\"timestamp\":" +
                std::to_string(timestamp) + "},\n";
        writeTree(*root);
        text_ += "]\n";
        flush();
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        workCv_.notify_all();
        for (auto& t : pool_)
            t.join();
        if (writeError_) {
            outcome_.kind = ExportOutcome::Kind::writeFailed;
            outcome_.error = writeError_;
        }
        return outcome_;
    }

private:
    // Pre-order without recursion: the stack holds each open folder and its next cut.
    void writeTree(Job& root) {
        struct Open {
            Job* job;
            std::size_t segment = 0;
            std::size_t cut = 0;
            std::size_t at = 0;
        };
        std::vector<Open> stack;
        auto enter = [&](Job& job) {
            await(job);
            if (&job != &root) text_ += ",\n";
            text_ += '[';
            ExportEntry entry{.name = job.name, .asize = job.asize, .dsize = job.dsize};
            if (&job == &root) entry.dev = static_cast<std::int64_t>(rootDev_);
            entry.readError = job.readError;
            appendEntry(text_, entry);
            outcome_.entries += job.entries;
            outcome_.unreadable += job.unreadable;
            written_ += job.bytes;
            stack.push_back({&job});
            report(job);
        };
        enter(root);
        while (!stack.empty() && !writeError_) {
            if (text_.size() >= flushAt) flush();
            Open& top = stack.back();
            Job& job = *top.job;
            if (top.segment < job.segments.size()) {
                auto& segment = job.segments[top.segment];
                if (top.cut < segment.cuts.size()) {
                    auto& cut = segment.cuts[top.cut++];
                    put(segment.text, top.at, cut.at - top.at);
                    top.at = cut.at;
                    enter(*cut.folder);
                    continue;
                }
                put(segment.text, top.at, segment.text.size() - top.at);
                // Written with every sub-folder in it: let go before the next.
                segment = {};
                ++top.segment;
                top.cut = top.at = 0;
                continue;
            }
            text_ += ']';
            release(job);
            stack.pop_back();
        }
    }

    void report(const Job& job) {
        if (!options_.progress) return;
        const auto now = Clock::now();
        if (reported_ && now - lastReport_ <= progressInterval) return;
        reported_ = true;
        lastReport_ = now;
        std::vector<const Job*> chain;
        for (const Job* j = &job; j; j = j->parent)
            chain.push_back(j);
        std::string path = chain.back()->name;
        for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it)
            path = Paths::join(path, (*it)->name);
        options_.progress(outcome_.entries, written_, path);
    }

    // A long run of a folder's text is written from where it is rather than copied first.
    void put(const std::string& text, std::size_t from, std::size_t length) {
        if (length < flushAt) {
            text_.append(text, from, length);
            return;
        }
        flush();
        writeAll(text.data() + from, length);
    }

    void flush() {
        writeAll(text_.data(), text_.size());
        text_.clear();
    }

    void writeAll(const char* data, std::size_t size) {
        std::size_t done = 0;
        while (!writeError_ && done < size) {
            const auto n = ::write(out_, data + done, size - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                writeError_ = n < 0 ? errno : EIO;
                std::lock_guard lock(mutex_);
                stopping_ = true;
                workCv_.notify_all();
                break;
            }
            done += static_cast<std::size_t>(n);
        }
    }

    // Waits until `job` is listed, listing it here when no thread has taken it, and the folders
    // that wait next while another thread lists it: otherwise a single helper thread would take,
    // each time, the very folder the writer needs, and the two would walk in turns.
    void await(Job& job) {
        std::unique_lock lock(mutex_);
        while (job.state != Job::State::done) {
            Job* next = job.state == Job::State::queued              ? &job
                        : !queue_.empty() && held_ < options_.budget ? *queue_.begin()
                                                                     : nullptr;
            if (!next) {
                // finish() wakes this thread both when a folder is listed and when it queues more.
                doneCv_.wait(lock);
                continue;
            }
            queue_.erase(next);
            next->state = Job::State::listing;
            lock.unlock();
            list(*next, buffer_);
            lock.lock();
            finish(*next);
        }
        // Threads start when there are folders for them, so a small tree costs none.
        const std::size_t wanted = std::min<std::size_t>(threads_ - 1, queue_.size());
        lock.unlock();
        while (!failedToStart_ && pool_.size() < wanted) {
            try {
                pool_.emplace_back([this] { work(); });
            } catch (const std::system_error&) {
                failedToStart_ = true; // the ones that started, and this thread, do the walk
            }
        }
    }

    // Under the lock: its sub-folders become work.
    void finish(Job& job) {
        job.state = Job::State::done;
        std::uint32_t found = 0;
        for (auto& segment : job.segments) {
            job.held += segment.text.size();
            for (auto& cut : segment.cuts) {
                Job& folder = *cut.folder;
                folder.order.reserve(job.order.size() + 1);
                folder.order = job.order;
                folder.order.push_back(found++);
                queue_.insert(&folder);
            }
        }
        held_ += job.held;
        if (found == 1)
            workCv_.notify_one();
        else if (found > 1)
            workCv_.notify_all();
        doneCv_.notify_one(); // only the writer waits there
    }

    void release(Job& job) {
        bool reopened;
        {
            std::lock_guard lock(mutex_);
            reopened = held_ >= options_.budget && held_ - job.held < options_.budget;
            held_ -= job.held;
        }
        if (reopened) workCv_.notify_all();
        job.segments.clear(); // written already, every one
    }

    void work() {
        std::unique_ptr<char[]> buffer(new char[listingBuffer]);
        std::unique_lock lock(mutex_);
        for (;;) {
            workCv_.wait(lock, [&] { return stopping_ || (!queue_.empty() && held_ < options_.budget); });
            if (stopping_) return;
            Job* job = *queue_.begin();
            queue_.erase(queue_.begin());
            job->state = Job::State::listing;
            lock.unlock();
            list(*job, buffer);
            lock.lock();
            finish(*job);
        }
    }

    // The folder of `job`, opened below the root by its path, or one level at a time when the
    // path is too long; -1 with errno. It must still be the folder its parent listed.
    int open(Job& job) {
        if (!job.parent) return ::fcntl(rootFd_, F_DUPFD_CLOEXEC, 0);
        int fd = -1;
        if (const auto parent = std::move(job.parentFolder)) {
            fd = ::openat(parent->fd, job.name.c_str(), folderFlags);
            return fd < 0 ? -1 : checked(job, fd);
        }
        std::vector<const Job*> chain;
        std::size_t length = 0;
        for (const Job* j = &job; j->parent; j = j->parent) {
            chain.push_back(j);
            length += j->name.size() + 1;
        }
        if (length < PATH_MAX) {
            std::string path;
            path.reserve(length);
            for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
                if (!path.empty()) path += '/';
                path += (*it)->name;
            }
            fd = ::openat(rootFd_, path.c_str(), folderFlags);
        } else {
            int at = rootFd_;
            for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
                fd = ::openat(at, (*it)->name.c_str(), folderFlags);
                if (at != rootFd_) ::close(at);
                if (fd < 0) break;
                at = fd;
            }
        }
        return fd < 0 ? -1 : checked(job, fd);
    }

    // `fd`, or -1 when it is not the folder its parent listed: one swapped for another since, or
    // reached through a folder swapped for a link.
    int checked(const Job& job, int fd) {
        struct stat st;
        if (::fstat(fd, &st) != 0 || st.st_ino != job.ino || st.st_dev != rootDev_) {
            ::close(fd);
            errno = ESTALE;
            return -1;
        }
        return fd;
    }

    bool isAncestor(const Job& job, ino_t ino) const {
        for (const Job* j = &job; j; j = j->parent)
            if (j->ino == ino) return true;
        return false;
    }

    // What the entries of a folder, or of a stretch of a large one, come to.
    struct Stretch {
        Job::Segment segment;
        std::int64_t entries = 0;
        std::int64_t bytes = 0;
        std::int64_t unreadable = 0;
    };

    // One entry of `job`'s folder, open as `fd`, into `part`.
    void describe(Job& job, int fd, const char* name, Stretch& part) {
        std::string& out = part.segment.text;
        struct stat st;
        ++part.entries;
        if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            ++part.unreadable;
            out += ",\n";
            ExportEntry entry{.name = name};
            entry.readError = true;
            appendEntry(out, entry);
            return;
        }
        if (self_ && st.st_dev == self_->first && st.st_ino == self_->second) {
            --part.entries; // the export's own file, half written
            return;
        }
        const std::int64_t dsize = allocated(st);
        if (S_ISDIR(st.st_mode) && st.st_dev != rootDev_) {
            out += ",\n[";
            ExportEntry entry{.name = name};
            entry.dev = static_cast<std::int64_t>(st.st_dev);
            entry.otherfs = true;
            appendEntry(out, entry);
            out += ']';
            return;
        }
        // A folder met again below itself (a bind mount of an ancestor) is not entered.
        if (S_ISDIR(st.st_mode) && !isAncestor(job, st.st_ino)) {
            --part.entries; // counted by its own job
            auto folder = std::make_unique<Job>();
            folder->parent = &job;
            folder->name = name;
            folder->asize = st.st_size;
            folder->dsize = dsize;
            folder->ino = st.st_ino;
            folder->depth = job.depth + 1;
            part.segment.cuts.push_back({out.size(), std::move(folder)});
            return;
        }
        part.bytes += dsize;
        out += ",\n";
        ExportEntry entry{.name = name, .asize = st.st_size, .dsize = dsize};
        if (!S_ISDIR(st.st_mode) && st.st_nlink > 1) {
            entry.ino = static_cast<std::int64_t>(st.st_ino);
            entry.nlink = static_cast<std::int64_t>(st.st_nlink);
        }
        entry.notreg = !S_ISREG(st.st_mode);
        appendEntry(out, entry);
    }

    static void join(Job& job, Stretch& part) {
        if (!part.segment.text.empty() || !part.segment.cuts.empty())
            job.segments.push_back(std::move(part.segment));
        job.entries += part.entries;
        job.bytes += part.bytes;
        job.unreadable += part.unreadable;
    }

    // The names of a large folder past its first ones are stat'ed in stretches on threads of
    // their own: a single folder of many files is otherwise one thread's work, whatever the pool.
    void describeMany(Job& job, int fd, const std::vector<char>& names,
                      const std::vector<std::size_t>& starts) {
        const std::size_t stretches = (starts.size() + stretch - 1) / stretch;
        std::vector<Stretch> parts(stretches);
        std::atomic<std::size_t> next{0};
        auto run = [&] {
            for (std::size_t i; (i = next.fetch_add(1)) < stretches;)
                for (std::size_t k = i * stretch; k < std::min(starts.size(), (i + 1) * stretch); ++k)
                    describe(job, fd, names.data() + starts[k], parts[i]);
        };
        std::vector<std::thread> helpers;
        const std::size_t wanted = std::min<std::size_t>(threads_, stretches);
        for (std::size_t i = 1; i < wanted; ++i) {
            try {
                helpers.emplace_back(run);
            } catch (const std::system_error&) {
                break;
            }
        }
        run();
        for (auto& t : helpers)
            t.join();
        for (auto& part : parts)
            join(job, part);
    }

    void list(Job& job, std::unique_ptr<char[]>& buffer) {
        if (!buffer) buffer.reset(new char[listingBuffer]);
        job.entries = 1;
        job.bytes = job.dsize;
        // Deeper than any reader of trees goes: written as a folder that could not be read.
        const bool tooDeep = job.depth >= Tree::maxDepth;
        if (tooDeep) job.parentFolder.reset();
        const int fd = tooDeep ? -1 : open(job);
        if (fd < 0) {
            job.readError = true;
            job.unreadable = 1;
            return;
        }
        Stretch first;
        std::vector<char> names; // past the first `stretch` entries, when several threads may help
        std::vector<std::size_t> starts;
        for (;;) {
            const long n = ::getdents64(fd, buffer.get(), listingBuffer);
            if (n == 0) break;
            if (n < 0) {
                if (errno == EINTR) continue;
                job.readError = true;
                ++job.unreadable;
                break;
            }
            for (long at = 0; at < n;) {
                const auto* e = reinterpret_cast<const struct dirent64*>(buffer.get() + at);
                at += e->d_reclen;
                const char* name = e->d_name;
                if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
                if (threads_ > 1 && first.entries + static_cast<std::int64_t>(first.segment.cuts.size()) >=
                                        static_cast<std::int64_t>(stretch)) {
                    starts.push_back(names.size());
                    names.insert(names.end(), name, name + std::strlen(name) + 1);
                    continue;
                }
                describe(job, fd, name, first);
            }
        }
        join(job, first);
        if (!starts.empty()) describeMany(job, fd, names, starts);
        bool any = false;
        for (const auto& segment : job.segments)
            any = any || !segment.cuts.empty();
        if (any && kept_.fetch_add(1, std::memory_order_relaxed) < keepLimit_) {
            const std::shared_ptr<OpenFolder> folder(new OpenFolder{fd, kept_});
            for (auto& segment : job.segments)
                for (auto& cut : segment.cuts)
                    cut.folder->parentFolder = folder;
        } else {
            if (any) kept_.fetch_sub(1, std::memory_order_relaxed);
            ::close(fd);
        }
    }

    const int rootFd_;
    const dev_t rootDev_;
    const int out_;
    const ExportOptions& options_;
    std::optional<std::pair<dev_t, ino_t>> self_; // the output file's
    // As many as the CPUs the process may run on, but past eight the threads mostly wait on each other and on
    // the kernel's locks: the walk is no faster, and each one holds text and a heap of its own.
    const unsigned threads_ = options_.threads ? options_.threads : std::min(Scanner::availableCpus(), 8u);
    // Folders kept open for their sub-folders, at most a share of what the process may open.
    std::atomic<int> kept_{0};
    const int keepLimit_ = options_.keptFolders >= 0 ? options_.keptFolders : keepLimit();

    std::mutex mutex_;
    std::condition_variable workCv_; // work to take, or the walk ends
    std::condition_variable doneCv_; // a folder is listed, and with it more may wait
    struct InPreOrder {
        bool operator()(const Job* a, const Job* b) const { return a->order < b->order; }
    };
    std::set<Job*, InPreOrder> queue_;
    std::size_t held_ = 0;
    bool stopping_ = false;

    // The writer's, on the calling thread.
    std::vector<std::thread> pool_;
    bool failedToStart_ = false;
    std::unique_ptr<char[]> buffer_;
    std::string text_;
    int writeError_ = 0;
    ExportOutcome outcome_;
    std::int64_t written_ = 0;
    bool reported_ = false;
    Clock::time_point lastReport_{};
};

// The temporary file of an export under way, removed when a signal ends the process.
std::atomic<const char*> pendingFile{nullptr};

extern "C" void removePending(int signal) {
    if (const char* path = pendingFile.load()) ::unlink(path);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// The temporary files of exports to `file` are named this, then "<pid>-<attempt>"; the name is
// cut so that theirs stays within NAME_MAX.
std::string temporaryPrefix(const std::string& file) {
    const auto slash = file.rfind('/');
    return "." + (slash == std::string::npos ? file : file.substr(slash + 1)).substr(0, 200) + ".tokiro-";
}

bool isTemporaryName(std::string_view name, std::string_view prefix) {
    if (!name.starts_with(prefix)) return false;
    name.remove_prefix(prefix.size());
    const auto digits = [&] {
        std::size_t n = 0;
        while (n < name.size() && name[n] >= '0' && name[n] <= '9')
            ++n;
        name.remove_prefix(n);
        return n > 0;
    };
    if (!digits() || name.empty() || name.front() != '-') return false;
    name.remove_prefix(1);
    return digits() && name.empty();
}

// Temporary files of exports to the same file that a killed process left in `dir`: plain files
// of their names untouched for an hour (an export under way writes its own every moment).
void removeAbandoned(const std::string& dir, const std::string& prefix) {
    constexpr std::time_t abandonedAfterSeconds = 3'600;
    DIR* listing = ::opendir(dir.c_str());
    if (!listing) return;
    const std::time_t now = std::time(nullptr);
    std::vector<std::string> abandoned;
    while (const dirent* e = ::readdir(listing)) {
        if (!isTemporaryName(e->d_name, prefix)) continue;
        struct stat st;
        // Only plain files: a link or folder under such a name is nothing an export wrote.
        if (::fstatat(::dirfd(listing), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (st.st_mtime < now - abandonedAfterSeconds) abandoned.emplace_back(e->d_name);
    }
    for (const auto& name : abandoned)
        ::unlinkat(::dirfd(listing), name.c_str(), 0);
    ::closedir(listing);
}

// The owner, group and permission bits of the file `fd` replaces, as far as they may be given:
// an unprivileged process keeps itself as the owner, and the group only when it is one of its own.
void keepOwnerAndMode(int fd, const struct stat& old) {
    [[maybe_unused]] const bool given =
        ::fchown(fd, old.st_uid, old.st_gid) == 0 || ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0;
    // After the owner: a change of owner may clear bits.
    ::fchmod(fd, old.st_mode & 0777);
}

} // namespace

ExportOutcome writeNcduExport(const std::string& folder, int out, const ExportOptions& options) {
    ExportOutcome failed{ExportOutcome::Kind::folderFailed};
    const int rootFd = ::open(folder.c_str(), folderFlags);
    if (rootFd < 0) {
        failed.error = errno == ELOOP ? ENOTDIR : errno;
        return failed;
    }
    struct stat st;
    if (::fstat(rootFd, &st) != 0) {
        failed.error = errno;
        ::close(rootFd);
        return failed;
    }
    auto root = std::make_unique<Job>();
    // Readers take the root's name as where the tree is; the folder's own path, not a link's.
    if (char* real = ::realpath(folder.c_str(), nullptr)) {
        root->name = real;
        std::free(real);
    } else {
        root->name = folder;
    }
    root->asize = st.st_size;
    root->dsize = allocated(st);
    root->ino = st.st_ino;
    Walk walk(rootFd, st.st_dev, out, options);
    const auto outcome =
        walk.run(std::move(root), options.timestamp >= 0 ? options.timestamp : std::time(nullptr));
    ::close(rootFd);
    return outcome;
}

ExportOutcome exportNcdu(const std::string& folder, const std::string& file, const ExportOptions& options) {
    if (file == "-") return writeNcduExport(folder, STDOUT_FILENO, options);
    // A device or a pipe named as the file (/dev/null, /dev/stdout, a FIFO) is written as it is:
    // a rename would put a plain file in its place.
    struct stat existing;
    const bool exists = ::stat(file.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode) && !S_ISDIR(existing.st_mode)) {
        const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) return {ExportOutcome::Kind::writeFailed, errno};
        auto outcome = writeNcduExport(folder, fd, options);
        if (::close(fd) != 0 && outcome.kind == ExportOutcome::Kind::done)
            outcome = {ExportOutcome::Kind::writeFailed, errno};
        return outcome;
    }

    // Beside the file, so that the rename stays on its file system.
    const auto slash = file.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : file.substr(0, slash + 1);
    const std::string prefix = temporaryPrefix(file);
    removeAbandoned(dir, prefix);
    // A file replaced keeps its mode: the new one is private until it has it, never wider.
    const bool replacing = exists && S_ISREG(existing.st_mode);
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = Paths::join(dir, prefix + std::to_string(::getpid()) + "-" + std::to_string(attempt));
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, replacing ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return {ExportOutcome::Kind::writeFailed, errno};
    if (replacing) keepOwnerAndMode(fd, existing);

    pendingFile.store(temporary.c_str());
    auto oldInt = std::signal(SIGINT, removePending);
    auto oldTerm = std::signal(SIGTERM, removePending);
    auto oldHup = std::signal(SIGHUP, removePending);

    auto outcome = writeNcduExport(folder, fd, options);
    if (outcome.kind == ExportOutcome::Kind::done && ::fsync(fd) != 0)
        outcome = {ExportOutcome::Kind::writeFailed, errno};
    if (::close(fd) != 0 && outcome.kind == ExportOutcome::Kind::done)
        outcome = {ExportOutcome::Kind::writeFailed, errno};
    if (outcome.kind == ExportOutcome::Kind::done && ::rename(temporary.c_str(), file.c_str()) != 0)
        outcome = {ExportOutcome::Kind::writeFailed, errno};
    if (outcome.kind != ExportOutcome::Kind::done) ::unlink(temporary.c_str());

    std::signal(SIGINT, oldInt);
    std::signal(SIGTERM, oldTerm);
    std::signal(SIGHUP, oldHup);
    pendingFile.store(nullptr);
    return outcome;
}

} // namespace tokiro::Exchange
