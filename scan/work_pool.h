#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

namespace tokiro::Scanner {

// The order in which a pool hands out its batches, unless told otherwise: the newest batch gives
// its tasks first, so a walk goes deep, which keeps few folders open and few tasks waiting; a
// batch whose `Batch::canWait()` is true (the next piece of a long listing, which would only make
// more tasks) is taken only when no other one is queued.
template <class Batch> class NewestFirst {
public:
    void push(Batch batch) { (batch.canWait() ? later_ : queue_).push_back(std::move(batch)); }
    bool empty() const { return queue_.empty() && later_.empty(); }
    // Whether a task may be taken now: any queued one.
    bool ready() const { return !empty(); }
    auto take() {
        auto& from = queue_.empty() ? later_ : queue_;
        Batch& newest = from.back();
        auto task = newest.take();
        if (newest.left() == 0) from.pop_back();
        return task;
    }
    std::size_t size() const { return queue_.size() + later_.size(); }
    template <class F> void forEach(const F& f) {
        for (auto* batches : {&queue_, &later_})
            for (Batch& b : *batches)
                f(b);
    }

private:
    std::vector<Batch> queue_;
    std::vector<Batch> later_;
};

// The tasks a fixed set of threads share, and the end of their work: finished once no task is
// queued and none is at hand, or stopped when told to. Tasks are queued in batches (a
// folder's sub-folders, say), each held once however many tasks it gives: `Batch::take()` hands
// out the next task, `Batch::left()` counts the rest. `Queue` orders the batches; it may also
// hold tasks back (its `ready()` false while it is not empty), and then the pool is not finished
// until it lets them go, which `adjust` tells it.
template <class Task, class Batch, class Queue = NewestFirst<Batch>> class WorkPool {
public:
    // One lock and only as many wake-ups as there are idle threads to take the tasks.
    void push(Batch batch) {
        const std::size_t tasks = batch.left();
        if (tasks == 0) return;
        std::size_t wake;
        {
            std::lock_guard lock(mutex_);
            queue_.push(std::move(batch));
            wake = queue_.ready() ? std::min<std::size_t>(tasks, idle_) : 0;
        }
        while (wake-- > 0)
            changed_.notify_one();
    }

    // Every thread leaves after the task at hand; tasks still queued are never done.
    void stop() {
        halt_.store(true, std::memory_order_relaxed);
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        changed_.notify_all();
        over_.notify_all();
    }

    // Without a lock, for a task to look at between its steps.
    bool stopping() const { return halt_.load(std::memory_order_relaxed); }

    // Does tasks on this thread with `handle(Task&)` until the pool is finished or stopped. A task
    // done and the next one taken are one hold of the lock, which every thread takes between tasks.
    template <class Handle> void serve(const Handle& handle) {
        std::unique_lock lock(mutex_);
        ++running_;
        for (;;) {
            ++idle_;
            changed_.wait(lock, [this] { return stopped_ || finished_ || queue_.ready(); });
            --idle_;
            if (stopped_ || finished_) break;
            {
                Task task = queue_.take();
                ++busy_;
                lock.unlock();
                handle(task);
            } // what the task holds is let go before the lock is taken again
            lock.lock();
            --busy_;
            if (busy_ == 0 && queue_.empty()) {
                finished_ = true;
                changed_.notify_all();
                over_.notify_all();
            }
        }
        --running_;
        lock.unlock();
        over_.notify_all();
    }

    // For a thread that does no tasks: waits at most `timeout`; true once finished or stopped.
    bool waitForEnd(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        if (finished_ || stopped_) return true;
        over_.wait_for(lock, timeout);
        return finished_ || stopped_;
    }

    // All tasks were done and the pool was never stopped.
    bool finishedWhole() {
        std::lock_guard lock(mutex_);
        return finished_ && !stopped_;
    }

    bool stopped() {
        std::lock_guard lock(mutex_);
        return stopped_;
    }

    // Batches with tasks waiting for a thread, and threads at a task.
    std::size_t queued() {
        std::lock_guard lock(mutex_);
        return queue_.size();
    }
    int working() {
        std::lock_guard lock(mutex_);
        return busy_;
    }

    // Waits at most `timeout` for every serving thread to leave; true when none is left.
    bool waitForLeave(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        return over_.wait_for(lock, timeout, [this] { return running_ == 0; });
    }

    // Calls `f(Batch&)` on every queued batch, under the pool's lock.
    template <class F> void forEachQueued(const F& f) {
        std::lock_guard lock(mutex_);
        queue_.forEach(f);
    }

    // Calls `f(Queue&)` under the pool's lock, for a queue whose `ready()` follows something it
    // was just told (or that changed outside it); `f` returns how many tasks that may have let
    // go, and as many idle threads are woken.
    template <class F> void adjust(const F& f) {
        std::size_t wake;
        {
            std::lock_guard lock(mutex_);
            wake = std::min<std::size_t>(f(queue_), idle_);
        }
        while (wake-- > 0)
            changed_.notify_one();
    }

private:
    std::atomic<bool> halt_{false};
    std::mutex mutex_;
    std::condition_variable changed_; // serving threads: a task arrived, or the work is over
    std::condition_variable over_;    // others: the work is over, or a thread left
    Queue queue_;
    int busy_ = 0;
    int running_ = 0;
    std::size_t idle_ = 0;
    bool finished_ = false;
    bool stopped_ = false;
};

} // namespace tokiro::Scanner
