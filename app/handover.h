#pragma once

#include <QMetaObject>
#include <QObject>
#include <QRunnable>
#include <QThreadPool>
#include <utility>

#if defined(__SANITIZE_THREAD__)
#define TOKIRO_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TOKIRO_THREAD_SANITIZER 1
#endif
#endif
#ifdef TOKIRO_THREAD_SANITIZER
#include <mutex>
#endif

namespace tokiro {

// Qt's thread pool and event queue order their hand-overs with futexes that ThreadSanitizer
// does not see, so every capture read on the other side would be reported as a race. Under that
// sanitizer jobs and outcomes also cross one lock, which it does see: held across the post, it
// also orders what Qt allocates for the event. Recursive because a moved-from outcome is
// destroyed while its poster still holds it. Elsewhere a HandOver is nothing, so a release build
// neither locks nor serialises its posters.
#ifdef TOKIRO_THREAD_SANITIZER
inline std::recursive_mutex& handOverLock() {
    static std::recursive_mutex lock;
    return lock;
}
struct HandOver {
    std::lock_guard<std::recursive_mutex> held{handOverLock()};
};
#else
struct HandOver {};
#endif

// A job for a pool, built whole before it is handed over.
template <class F> class HandedJob final : public QRunnable {
public:
    explicit HandedJob(F f)
        : f_(std::move(f)) {}
    void run() override {
        { [[maybe_unused]] HandOver taken; }
        f_();
    }

private:
    F f_;
};

template <class F> void launch(QThreadPool& pool, F f) {
    auto* job = new HandedJob<F>(std::move(f));
    { [[maybe_unused]] HandOver given; }
    pool.start(job);
}

// An outcome for `receiver`'s thread; it is also destroyed there when never delivered.
template <class F> class Delivery {
public:
    explicit Delivery(F f)
        : f_(std::move(f)) {}
    Delivery(Delivery&&) = default;
    Delivery(const Delivery&) = default;
    ~Delivery() { [[maybe_unused]] HandOver taken; }
    void operator()() {
        { [[maybe_unused]] HandOver taken; }
        f_();
    }

private:
    F f_;
};

template <class F> void deliver(QObject* receiver, F f) {
    [[maybe_unused]] HandOver handing;
    QMetaObject::invokeMethod(receiver, Delivery<F>(std::move(f)), Qt::QueuedConnection);
}

} // namespace tokiro
