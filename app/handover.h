#pragma once

#include <QMetaObject>
#include <QObject>
#include <QRunnable>
#include <QThreadPool>
#include <mutex>
#include <utility>

namespace tokiro {

// Qt's thread pool and event queue order their hand-overs with futexes that ThreadSanitizer
// does not see, so every capture read on the other side would be reported as a race. Jobs and
// outcomes also cross this lock, which it does see. Recursive because a moved-from outcome is
// destroyed while its poster still holds the lock.
inline std::recursive_mutex& handOverLock() {
    static std::recursive_mutex lock;
    return lock;
}

// A job for a pool, built whole before it is handed over.
template <class F> class HandedJob final : public QRunnable {
public:
    explicit HandedJob(F f)
        : f_(std::move(f)) {}
    void run() override {
        { std::lock_guard lock(handOverLock()); }
        f_();
    }

private:
    F f_;
};

template <class F> void launch(QThreadPool& pool, F f) {
    auto* job = new HandedJob<F>(std::move(f));
    { std::lock_guard lock(handOverLock()); }
    pool.start(job);
}

// An outcome for `receiver`'s thread; it is also destroyed there when never delivered.
template <class F> class Delivery {
public:
    explicit Delivery(F f)
        : f_(std::move(f)) {}
    Delivery(Delivery&&) = default;
    Delivery(const Delivery&) = default;
    ~Delivery() { std::lock_guard lock(handOverLock()); }
    void operator()() {
        { std::lock_guard lock(handOverLock()); }
        f_();
    }

private:
    F f_;
};

template <class F> void deliver(QObject* receiver, F f) {
    std::lock_guard handing(handOverLock());
    QMetaObject::invokeMethod(receiver, Delivery<F>(std::move(f)), Qt::QueuedConnection);
}

} // namespace tokiro
