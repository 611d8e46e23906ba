// The floor for the parallel scan: the same system calls (openat, getdents64, fstatat relative
// to the folder, a large folder's listing handed out in chunks) with nothing built, only
// st_blocks summed, a file with several links once as the scan counts it. Prints the total
// allocated bytes and the entries seen. THREADS (default: one per core) sets the walkers.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {

constexpr std::size_t bufferSize = 32 * 1024;

struct Fd {
    int fd = -1;
    Fd() = default;
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { ::close(fd); }
};

struct Task {
    std::shared_ptr<Fd> dir; // parent for a folder, the folder itself for a chunk
    std::string name;
    std::vector<char> chunk; // non-empty: entries to stat
};

std::mutex mutex;
std::condition_variable changed;
std::vector<Task> queue;
int busy = 0;
bool finished = false;
dev_t rootDev;
std::atomic<long long> total{0}, entries{0};

// Files with several links, each thread's own set: an inode's bytes are added once when the
// sets are joined after the walk.
std::mutex linkedMutex;
std::unordered_map<ino_t, long long> linked;

void push(Task t) {
    {
        std::lock_guard lock(mutex);
        queue.push_back(std::move(t));
    }
    changed.notify_one();
}

std::size_t idle = 0;

void pushAll(std::vector<Task>& tasks) {
    std::size_t wake;
    {
        std::lock_guard lock(mutex);
        std::move(tasks.begin(), tasks.end(), std::back_inserter(queue));
        wake = std::min(tasks.size(), idle);
    }
    tasks.clear();
    while (wake-- > 0)
        changed.notify_one();
}

void statAll(const std::shared_ptr<Fd>& dir, const char* data, long length, long long& sum, long long& seen,
             std::unordered_map<ino_t, long long>& links) {
    std::vector<Task> found;
    for (long off = 0; off < length;) {
        auto* d = reinterpret_cast<const dirent64*>(data + off);
        off += d->d_reclen;
        const char* n = d->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
        struct stat st;
        if (::fstatat(dir->fd, n, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        ++seen;
        if (!S_ISDIR(st.st_mode) && st.st_nlink > 1)
            links.emplace(st.st_ino, st.st_blocks * 512);
        else
            sum += st.st_blocks * 512;
        if (S_ISDIR(st.st_mode) && st.st_dev == rootDev) found.push_back(Task{dir, n, {}});
    }
    pushAll(found);
}

void run(Task& t, std::vector<char>& a, std::vector<char>& b, std::unordered_map<ino_t, long long>& links) {
    long long sum = 0, seen = 0;
    if (!t.chunk.empty()) {
        statAll(t.dir, t.chunk.data(), static_cast<long>(t.chunk.size()), sum, seen, links);
    } else {
        const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        int fd = t.dir ? ::openat(t.dir->fd, t.name.c_str(), flags) : ::open(t.name.c_str(), flags);
        if (fd < 0) return;
        auto dir = std::make_shared<Fd>();
        dir->fd = fd;
        t.dir.reset();
        long n1 = ::getdents64(fd, a.data(), a.size());
        long n2 = n1 > 0 ? ::getdents64(fd, b.data(), b.size()) : 0;
        if (n2 <= 0) {
            if (n1 > 0) statAll(dir, a.data(), n1, sum, seen, links);
        } else {
            push(Task{dir, {}, std::vector<char>(a.data(), a.data() + n1)});
            push(Task{dir, {}, std::vector<char>(b.data(), b.data() + n2)});
            for (long n; (n = ::getdents64(fd, a.data(), a.size())) > 0;)
                push(Task{dir, {}, std::vector<char>(a.data(), a.data() + n)});
        }
    }
    total += sum;
    entries += seen;
}

void work() {
    std::vector<char> a(bufferSize), b(bufferSize);
    std::unordered_map<ino_t, long long> links;
    for (;;) {
        Task t;
        {
            std::unique_lock lock(mutex);
            ++idle;
            changed.wait(lock, [] { return finished || !queue.empty(); });
            --idle;
            if (finished) break;
            t = std::move(queue.back());
            queue.pop_back();
            ++busy;
        }
        run(t, a, b, links);
        std::lock_guard lock(mutex);
        if (--busy == 0 && queue.empty()) {
            finished = true;
            changed.notify_all();
        }
    }
    std::lock_guard lock(linkedMutex);
    linked.merge(links);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: [THREADS=N] floor_walk PATH\n");
        return 2;
    }
    struct stat st;
    if (::lstat(argv[1], &st) != 0 || !S_ISDIR(st.st_mode)) return 1;
    rootDev = st.st_dev;
    total = st.st_blocks * 512;
    push(Task{nullptr, argv[1], {}});
    std::vector<std::thread> pool;
    unsigned n = std::max(1u, std::thread::hardware_concurrency());
    if (const char* threads = std::getenv("THREADS"))
        n = static_cast<unsigned>(std::max(1, std::atoi(threads)));
    for (unsigned i = 0; i < n; ++i)
        pool.emplace_back(work);
    for (auto& t : pool)
        t.join();
    for (const auto& [ino, bytes] : linked)
        total += bytes;
    std::printf("%lld bytes, %lld entries\n", total.load(), entries.load());
    return 0;
}
