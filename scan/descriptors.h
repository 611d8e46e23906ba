#pragma once

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <unistd.h>

// The parallel walk's open folders: a budget of descriptors and the handles that give theirs
// back when the last task needing the folder lets go.
namespace tokiro::Scanner {

// The open failed for want of descriptors, not because of the folder.
inline bool isShortage(int error) {
    return error == EMFILE || error == ENFILE;
}

// The descriptors the walk may hold at once. Taking is lock-free while they last; a thread
// that has to wait gets priority over new quick takes, so it cannot starve.
class Descriptors {
public:
    explicit Descriptors(int budget)
        : budget_(budget)
        , free_(budget) {}

    bool tryTake() {
        if (waiters_.load() > 0) return false;
        int f = free_.load();
        while (f > 0)
            if (free_.compare_exchange_weak(f, f - 1)) return true;
        return false;
    }

    // Blocks until `n` are free; false when `halted` says the walk is over. `release` is called
    // while waiting, to close what is only kept open for later.
    template <class Halted, class Release> bool take(int n, const Halted& halted, const Release& release) {
        waiters_.fetch_add(1);
        for (;;) {
            int f = free_.load();
            while (f >= n)
                if (free_.compare_exchange_weak(f, f - n)) {
                    waiters_.fetch_sub(1);
                    return true;
                }
            if (halted()) {
                waiters_.fetch_sub(1);
                return false;
            }
            release();
            std::unique_lock lock(mutex_);
            given_.wait_for(lock, std::chrono::milliseconds(5), [&] { return free_.load() >= n; });
        }
    }

    void give(int n) {
        free_.fetch_add(n);
        if (waiters_.load() > 0) {
            std::lock_guard lock(mutex_);
            given_.notify_all();
        }
    }

    // The rest of the process holds more than the reserve: count on one less, down to the two
    // a walk down a chain needs.
    void shrink() {
        int b = budget_.load();
        while (b > 2)
            if (budget_.compare_exchange_weak(b, b - 1)) {
                free_.fetch_sub(1);
                return;
            }
    }

    int budget() const { return budget_.load(std::memory_order_relaxed); }
    int inUse() const { return budget() - free_.load(std::memory_order_relaxed); }

private:
    std::atomic<int> budget_;
    std::atomic<int> free_;
    std::atomic<int> waiters_{0};
    std::mutex mutex_;
    std::condition_variable given_;
};

// An open folder shared by the tasks that still need it (its sub-folders and listing chunks).
class DirHandle {
public:
    // Takes over `fd` and the one descriptor of `budget` it was opened with.
    DirHandle(int fd, Descriptors& budget)
        : fd(fd)
        , budget_(budget) {}
    ~DirHandle() {
        ::close(fd);
        budget_.give(1);
    }
    DirHandle(const DirHandle&) = delete;
    DirHandle& operator=(const DirHandle&) = delete;
    const int fd;

private:
    Descriptors& budget_;
};

// What the process may open beyond what it already has open, less a reserve for the rest of
// it (the window, the record store): read once at the start of a walk.
int descriptorBudget();

} // namespace tokiro::Scanner
