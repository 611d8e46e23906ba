#include "exchange/ncdu_export.h"

#include "scan/parallel_walk.h"
#include "scan/scanner.h"
#include "tree/paths.h"
#include "tree/tree.h"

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
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#ifndef TOKIRO_VERSION
#define TOKIRO_VERSION "0"
#endif

// How the walk keeps its output in tree order: the scanner's parallel walk lists each folder on
// whichever thread takes it, into a text of its entries with a cut where each sub-folder goes;
// the calling thread writes the texts in pre-order, splicing in each sub-folder's when it
// reaches its cut. The threads take the waiting folder that comes first in pre-order, the one
// the writer will want soonest, and while the texts waiting to be written exceed the budget they
// take only the folder the writer waits for, so memory follows the budget and the widest folder,
// not the tree.

namespace tokiro::Exchange {

namespace {

using Clock = std::chrono::steady_clock;
namespace Parallel = Scanner::Parallel;
constexpr auto progressInterval = std::chrono::milliseconds(200);
constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr std::size_t flushAt = 64 * 1024;

std::int64_t allocated(const struct stat& st) {
    return static_cast<std::int64_t>(st.st_blocks) * 512;
}

// A folder of the export: made when its parent's listing meets it, written and let go with its
// parent once its own sub-folders are written.
struct Job {
    Job* parent = nullptr;
    std::string name; // the root's: its absolute path
    std::int64_t asize = 0;
    std::int64_t dsize = 0;
    std::vector<std::uint64_t> order; // its place in pre-order: the listing position at each level
    bool readError = false;
    struct Cut {
        std::size_t at;
        std::unique_ptr<Job> folder;
    };
    // A stretch of the folder's text, each entry in it written as ",\n{...}", with a cut where
    // each sub-folder goes; one, or several for a folder stat'ed by several threads.
    struct Segment {
        std::string text;
        std::vector<Cut> cuts;
    };
    std::vector<Segment> segments;
    std::int64_t entries = 0; // the entries in its text and the folder itself
    std::int64_t bytes = 0;
    std::int64_t unreadable = 0;
    std::atomic<bool> done{false}; // listed: the rest is the writer's to read
};

// What the entries of a folder, or of a piece of a large one, come to.
struct Stretch {
    Job::Segment segment;
    std::int64_t entries = 0;
    std::int64_t bytes = 0;
    std::int64_t unreadable = 0;
};

// The pool's order for the export: the batch whose next folder comes first in pre-order (a
// piece of a large folder's listing comes before the folder's sub-folders). While the text
// waiting to be written is over its budget, only the folder the writer waits for is let go.
template <class Batch> class InPreOrder {
public:
    void push(Batch batch) {
        // The key is read here once, so that ordering the heap under the pool's lock reads only
        // the heap and the folders' own keys, not the batch's folders.
        const Job* at = batch.chunk ? batch.front() : batch.front()->parent; // none for the root
        heap_.push_back({at ? at->order.data() : nullptr, at ? at->order.size() : 0, !batch.chunk,
                         batch.chunk ? 0 : batch.subs[batch.next].position, std::move(batch)});
        std::push_heap(heap_.begin(), heap_.end(), later);
    }
    bool empty() const { return heap_.empty(); }
    // Once over the budget, the threads run ahead again only when half of it is written: a
    // gate that opened for every folder written would wake them for one folder each.
    bool ready() {
        if (heap_.empty()) return false;
        const std::size_t held = held_->load(std::memory_order_relaxed);
        if (held >= budget_)
            open_ = false;
        else if (held < budget_ / 2)
            open_ = true;
        return open_ || heap_.front().batch.front() == wanted_;
    }
    auto take() {
        std::pop_heap(heap_.begin(), heap_.end(), later);
        Entry& first = heap_.back();
        auto task = first.batch.take();
        if (first.batch.left() > 0) {
            first.position = first.batch.subs[first.batch.next].position;
            std::push_heap(heap_.begin(), heap_.end(), later); // with its next folder
        } else {
            heap_.pop_back();
        }
        return task;
    }
    std::size_t size() const { return heap_.size(); }
    template <class F> void forEach(const F& f) {
        for (Entry& e : heap_)
            f(e.batch);
    }

    void limit(const std::atomic<std::size_t>* held, std::size_t budget) {
        held_ = held;
        budget_ = budget;
    }
    void want(const Job* job) { wanted_ = job; }

private:
    // A batch's place in pre-order: that of the folder it lists a sub-folder of, then the
    // sub-folder's position; a piece of a large folder's listing has the folder's alone, and so
    // comes before every sub-folder of it.
    struct Entry {
        const std::uint64_t* prefix;
        std::size_t length;
        bool sub;
        std::uint64_t position;
        Batch batch;

        std::size_t size() const { return length + (sub ? 1 : 0); }
        std::uint64_t operator[](std::size_t i) const { return i < length ? prefix[i] : position; }
    };
    // The heap's top is the batch that comes first.
    static bool later(const Entry& a, const Entry& b) {
        const std::size_t n = std::min(a.size(), b.size());
        for (std::size_t i = 0; i < n; ++i)
            if (a[i] != b[i]) return a[i] > b[i];
        return a.size() > b.size();
    }
    std::vector<Entry> heap_;
    const std::atomic<std::size_t>* held_ = nullptr;
    std::size_t budget_ = 0;
    bool open_ = true;
    const Job* wanted_ = nullptr;
};

// The walk's consumer: each entry becomes its line of text in its folder's, and a folder is
// handed to the writer once listed.
class Sink {
public:
    using Folder = Job;
    using Listing = Stretch;
    struct Local {};
    template <class Task, class Batch> using Pool = Scanner::WorkPool<Task, Batch, InPreOrder<Batch>>;
    using W = Parallel::Worker<Sink>;

    Sink(int out, std::unique_ptr<Job> root)
        : root(std::move(root)) {
        // The file being written, when it is one that the walk may meet: never listed.
        struct stat st;
        if (::fstat(out, &st) == 0 && S_ISREG(st.st_mode)) self_ = {st.st_dev, st.st_ino};
    }

    // Owned here so that it lives as long as the walk's threads.
    std::unique_ptr<Job> root;

    Job* folder(W&, Job& parent, Listing& part, const char* name, const struct stat& st, Parallel::Entry kind,
                std::uint64_t position) {
        std::string& out = part.segment.text;
        ++part.entries;
        if (kind == Parallel::Entry::otherDevice) {
            out += ",\n[";
            ExportEntry entry{.name = name};
            entry.dev = static_cast<std::int64_t>(st.st_dev);
            entry.otherfs = true;
            appendEntry(out, entry);
            out += ']';
            return nullptr;
        }
        const std::int64_t dsize = allocated(st);
        if (kind == Parallel::Entry::tooDeep) {
            // Deeper than any reader of trees goes: written as a folder that could not be read.
            part.bytes += dsize;
            ++part.unreadable;
            out += ",\n[";
            ExportEntry entry{.name = name, .asize = st.st_size, .dsize = dsize};
            entry.readError = true;
            appendEntry(out, entry);
            out += ']';
            return nullptr;
        }
        --part.entries; // counted by its own job
        auto folder = std::make_unique<Job>();
        folder->parent = &parent;
        folder->name = name;
        folder->asize = st.st_size;
        folder->dsize = dsize;
        folder->order.reserve(parent.order.size() + 1);
        folder->order = parent.order;
        folder->order.push_back(position);
        Job* job = folder.get();
        part.segment.cuts.push_back({out.size(), std::move(folder)});
        return job;
    }

    void file(W&, Job&, Listing& part, const char* name, const struct stat& st, const Scanner::Frame*,
              std::uint64_t) {
        if (self_ && st.st_dev == self_->first && st.st_ino == self_->second) return; // half written
        const std::int64_t dsize = allocated(st);
        ++part.entries;
        part.bytes += dsize;
        std::string& out = part.segment.text;
        out += ",\n";
        ExportEntry entry{.name = name, .asize = st.st_size, .dsize = dsize};
        if (!S_ISDIR(st.st_mode) && st.st_nlink > 1) {
            entry.ino = static_cast<std::int64_t>(st.st_ino);
            entry.nlink = static_cast<std::int64_t>(st.st_nlink);
        }
        entry.notreg = !S_ISREG(st.st_mode);
        appendEntry(out, entry);
    }

    void excluded(W&, Job&, Listing& part, const char* name) {
        ++part.entries;
        part.segment.text += ",\n";
        ExportEntry entry{.name = name};
        entry.pattern = true;
        appendEntry(part.segment.text, entry);
    }

    void unstatable(W&, Job&, Listing& part, const char* name, int) {
        ++part.entries;
        ++part.unreadable;
        part.segment.text += ",\n";
        ExportEntry entry{.name = name};
        entry.readError = true;
        appendEntry(part.segment.text, entry);
    }

    // The lister and a thread stat'ing a piece of the same large folder may both find it so.
    void unreadable(W&, Job& job, int) {
        std::lock_guard lock(mutex_);
        job.readError = true;
        ++job.unreadable;
    }

    void listed(W&, Job& job, Listing* part) {
        if (part) {
            join(job, *part);
            *part = {};
        }
        done(job);
    }

    void pieceStated(Listing&) {}

    void bigListed(W&, Parallel::BigFolder<Sink>& big) {
        Job& job = *big.node;
        for (auto& part : big.parts) {
            join(job, *part);
            part.reset();
        }
        done(job);
    }

    // The text of listed folders not yet written.
    std::atomic<std::size_t> held{0};

    // Waits until `job` is listed; false when the walk stopped first.
    bool awaitListed(const Job& job) {
        waitingFor_.store(&job);
        std::unique_lock lock(mutex_);
        listedCv_.wait(lock, [&] { return job.done.load() || stopped_; });
        waitingFor_.store(nullptr, std::memory_order_relaxed);
        return job.done.load();
    }
    static bool isListed(const Job& job) { return job.done.load(std::memory_order_acquire); }
    void stop() {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        listedCv_.notify_all();
    }

private:
    static void join(Job& job, Listing& part) {
        if (!part.segment.text.empty() || !part.segment.cuts.empty())
            job.segments.push_back(std::move(part.segment));
        job.entries += part.entries;
        job.bytes += part.bytes;
        job.unreadable += part.unreadable;
    }

    void done(Job& job) {
        job.entries += 1; // the folder itself
        job.bytes += job.dsize;
        std::size_t text = 0;
        for (const auto& segment : job.segments)
            text += segment.text.size();
        held.fetch_add(text, std::memory_order_relaxed);
        // Either the writer sees the flag before it waits, or this sees that it waits for it.
        job.done.store(true);
        if (waitingFor_.load() != &job) return;
        { std::lock_guard lock(mutex_); }
        listedCv_.notify_one(); // only the writer waits there
    }

    std::optional<std::pair<dev_t, ino_t>> self_; // the output file's
    std::mutex mutex_;                            // for the writer's waits
    std::condition_variable listedCv_;
    std::atomic<const Job*> waitingFor_{nullptr};
    bool stopped_ = false;
};

using Walk = Parallel::Walk<Sink>;

// The calling thread's part: the texts in pre-order, as the walk lists them.
class Writer {
public:
    Writer(Walk& walk, dev_t rootDev, int out, const ExportOptions& options)
        : walk_(walk)
        , sink_(walk.consumer)
        , rootDev_(rootDev)
        , out_(out)
        , options_(options) {}

    ExportOutcome run(std::int64_t timestamp) {
        text_ = "[1,2,{\"progname\":\"tokiro\",\"progver\":\"" TOKIRO_VERSION "\",\"timestamp\":" +
                std::to_string(timestamp) + "},\n";
        writeTree(*sink_.root);
        if (!writeError_ && !stopped_) {
            text_ += "]\n";
            flush();
        }
        if (writeError_) {
            outcome_.kind = ExportOutcome::Kind::writeFailed;
            outcome_.error = writeError_;
        }
        return outcome_;
    }

    // Stops the walk and every wait for it.
    void stop() {
        stopped_ = true;
        walk_.pool().stop();
        sink_.stop();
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
            if (!await(job)) return false;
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
            return true;
        };
        if (!enter(root)) return;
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
                    if (!enter(*cut.folder)) return;
                    continue;
                }
                put(segment.text, top.at, segment.text.size() - top.at);
                // Written with every sub-folder in it: let go before the next.
                release(segment.text.size());
                segment = {};
                ++top.segment;
                top.cut = top.at = 0;
                continue;
            }
            text_ += ']';
            job.segments.clear();
            stack.pop_back();
        }
    }

    // Waits until `job` is listed, letting the walk take it past the budget.
    bool await(const Job& job) {
        if (sink_.isListed(job)) return true;
        walk_.pool().adjust([&](auto& queue) {
            queue.want(&job);
            return 1;
        });
        return sink_.awaitListed(job);
    }

    // Text written: below the budget again, the threads may run ahead.
    void release(std::size_t text) {
        const std::size_t before = sink_.held.fetch_sub(text, std::memory_order_relaxed);
        const std::size_t half = options_.budget / 2;
        if (before >= half && before - text < half)
            walk_.pool().adjust([](auto& queue) { return queue.size(); });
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
                stop();
                break;
            }
            done += static_cast<std::size_t>(n);
        }
    }

    Walk& walk_;
    Sink& sink_;
    const dev_t rootDev_;
    const int out_;
    const ExportOptions& options_;
    bool stopped_ = false;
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
    Job* top = root.get();

    const unsigned threads = options.threads ? options.threads : Scanner::availableCpus();
    const unsigned most = options.threads ? options.threads : Parallel::callsInFlight;
    Parallel::Options walkOptions;
    walkOptions.checkOpened = true;
    walkOptions.keptFolders = options.keptFolders;
    walkOptions.exclude = options.exclude;
    auto walk = std::make_shared<Walk>(st.st_dev, threads, most, Scanner::SystemCalls{}, 0, walkOptions, out,
                                       std::move(root));
    const bool anchored = walk->anchor(rootFd);
    ::close(rootFd);
    if (!anchored) {
        failed.error = errno;
        return failed;
    }
    walk->pool().adjust([&](auto& queue) {
        queue.limit(&walk->consumer.held, options.budget);
        return 0;
    });
    Writer writer(*walk, st.st_dev, out, options);

    // The walk's own thread starts and watches the listing threads, while this one writes.
    Walk::BatchT start;
    start.subs.push_back({top, 0, st.st_ino});
    const CancelFlag never;
    std::thread walking;
    try {
        walking = std::thread([&walk, &never, start = std::move(start)]() mutable {
            Walk::run(walk, std::move(start), never, {}, 0);
        });
    } catch (const std::system_error& e) {
        return {ExportOutcome::Kind::writeFailed, e.code().value()};
    }
    auto outcome = writer.run(options.timestamp >= 0 ? options.timestamp : std::time(nullptr));
    if (outcome.kind != ExportOutcome::Kind::done) writer.stop();
    walking.join();
    for (const auto& w : walk->workers())
        outcome.excluded += w->excluded;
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
