#include "scan/work_pool.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace tokiro::Scanner;

namespace {

// A task names itself; a batch hands out its names in order and may say it can wait.
struct Batch {
    std::vector<std::string> names;
    bool waits = false;
    std::size_t next = 0;

    std::size_t left() const { return names.size() - next; }
    bool canWait() const { return waits; }
    // Has no check of its own, so it may be called only while left() is above 0.
    std::string take() { return names[next++]; }
};
using Pool = WorkPool<std::string, Batch>;

} // namespace

TEST(WorkPool, ServesTheNewestBatchFirstAndThoseThatCanWaitLast) {
    // What each task queues when it is served, keyed by its name.
    struct Case {
        const char* why;
        std::vector<Batch> start;
        std::vector<std::pair<std::string, Batch>> makes;
        // In the third case x is served first because both c batches can wait. Then c2, the newer,
        // goes ahead of c1, and the y it queues cannot wait, so it also overtakes c1.
        std::vector<std::string> served;
    } cases[] = {
        {"a batch is served whole, in order", {{{"a", "b", "c"}}}, {}, {"a", "b", "c"}},
        {"what a task queues comes before the rest of its own batch",
         {{{"a", "b"}}},
         {{"a", {{"a1", "a2"}}}},
         {"a", "a1", "a2", "b"}},
        {"a batch that can wait goes after every other, even an older one",
         {{{"x"}}, {{"c1"}, true}, {{"c2"}, true}},
         {{"c2", {{"y"}}}},
         {"x", "c2", "y", "c1"}},
        {"an empty batch queues nothing", {{{}}, {{"a"}}}, {{"a", {{}}}}, {"a"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.why);
        Pool pool;
        for (auto& b : c.start)
            pool.push(std::move(b));
        std::vector<std::string> served;
        pool.serve([&](std::string& task) {
            served.push_back(task);
            for (auto& [name, batch] : c.makes)
                if (name == task) pool.push(batch);
        });
        EXPECT_EQ(served, c.served);
        EXPECT_TRUE(pool.finishedWhole());
    }
}

TEST(WorkPool, ManyThreadsServeEveryTaskOnce) {
    Pool pool;
    constexpr int batches = 50, perBatch = 40;
    std::mutex m;
    // Room for 4,000 tasks: 0 to 1999 are pushed up front, and each queues the one 2,000 higher,
    // which queues nothing more.
    std::vector<int> seen(batches * perBatch * 2, 0);
    for (int b = 0; b < batches; ++b) {
        // Every third batch can wait, so both kinds are mixed.
        Batch batch{{}, b % 3 == 0};
        for (int i = 0; i < perBatch; ++i)
            batch.names.push_back(std::to_string(b * perBatch + i));
        pool.push(std::move(batch));
    }
    auto serve = [&] {
        pool.serve([&](std::string& task) {
            const int n = std::stoi(task);
            // Each first-round task queues one more, so tasks arrive while others are served.
            if (n < batches * perBatch) pool.push(Batch{{std::to_string(n + batches * perBatch)}});
            // Guards the shared counters only; the push above is made without this lock.
            std::lock_guard lock(m);
            ++seen[static_cast<std::size_t>(n)];
        });
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back(serve);
    for (auto& t : threads)
        t.join();
    EXPECT_TRUE(pool.finishedWhole());
    // Read without the lock, as all threads have been joined.
    for (std::size_t n = 0; n < seen.size(); ++n)
        ASSERT_EQ(seen[n], 1) << "task " << n;
}

namespace {

// Holds every task back until it is let go, as a queue with a budget does.
class Gated : public NewestFirst<Batch> {
public:
    bool ready() const { return open && !empty(); }
    bool open = false;
};

} // namespace

// Tasks a queue holds back are neither served nor lost, and the pool is not finished while it
// holds them; letting them go through adjust wakes the threads waiting for them.
TEST(WorkPool, TasksHeldBackWaitUntilTheQueueLetsThemGo) {
    WorkPool<std::string, Batch, Gated> pool;
    pool.push(Batch{{"a", "b"}});
    std::mutex m;
    std::vector<std::string> served;
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&] {
            pool.serve([&](std::string& task) {
                std::lock_guard lock(m);
                served.push_back(task);
            });
        });
    EXPECT_FALSE(pool.waitForEnd(std::chrono::milliseconds(50)));
    {
        std::lock_guard lock(m);
        EXPECT_TRUE(served.empty());
    }
    EXPECT_EQ(pool.queued(), 1u);
    pool.adjust([](Gated& queue) {
        queue.open = true;
        return std::size_t{2};
    });
    for (auto& t : threads)
        t.join();
    EXPECT_TRUE(pool.finishedWhole());
    std::sort(served.begin(), served.end());
    EXPECT_EQ(served, (std::vector<std::string>{"a", "b"}));
}
