#include "store/format.h"
#include "store/store.h"
#include "support/fixture.h"
#include "tree/paths.h"
#include "trees.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tokiro {
namespace {

// The record files in a store folder.
std::set<std::string> recordsIn(const std::string& dir) {
    std::set<std::string> records;
    for (const auto& name : test::namesIn(dir))
        if (Records::isRecordName(name)) records.insert(name);
    return records;
}

std::set<std::string> idsOf(const std::vector<HistoryEntry>& index) {
    std::set<std::string> ids;
    for (const auto& e : index)
        ids.insert(e.id);
    return ids;
}

double secondsNow() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// The real writes less their syncs, which only make them durable: a test of many saves stays fast.
class UnsyncedOps : public FileOps {
public:
    int sync(int) const override { return 0; }
    int syncDirectory(const std::string&) const override { return 0; }
};

// Two windows saving to one store at the same time: every save that says it succeeded stays
// listed, and no file is left that no entry lists. Every save is of a place of its own, so that
// none is pruned; both take the same times, so that they also race for the same names.
TEST(StoreConcurrency, TwoProcessesSavingToOneStoreLoseNoEntry) {
    test::TempDir tmp;
    const std::string dir = tmp / "store";
    constexpr int saves = 200;
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    struct Writer {
        pid_t pid;
        int out;
    };
    std::vector<Writer> writers;
    for (int w = 0; w < 2; ++w) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            ::close(go[1]);
            char c;
            if (::read(go[0], &c, 1) < 0) ::_exit(1); // both start together, when the pipe closes
            Store store(dir, std::make_shared<UnsyncedOps>());
            ScanResult result{test::exampleTree(w), 1};
            std::string report;
            for (int i = 0; i < saves; ++i) {
                const std::string place = "/w" + std::to_string(w) + "/" + std::to_string(i);
                auto outcome = store.save(result, Target::folder(place), {}, 1'000'000.0 + i);
                if (auto* e = std::get_if<HistoryEntry>(&outcome))
                    report += e->id + "\n";
                else
                    report += "!" + std::get<StoreError>(outcome).description + "\n";
            }
            if (::write(fds[1], report.data(), report.size()) != static_cast<ssize_t>(report.size()))
                ::_exit(1);
            ::_exit(0);
        }
        ::close(fds[1]);
        writers.push_back({pid, fds[0]});
    }
    ::close(go[0]);
    ::close(go[1]);

    std::vector<std::string> reported;
    for (const auto& w : writers) {
        std::string text;
        char buf[4096];
        for (ssize_t n; (n = ::read(w.out, buf, sizeof buf)) > 0;)
            text.append(buf, static_cast<std::size_t>(n));
        ::close(w.out);
        int status = 0;
        ::waitpid(w.pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            reported.push_back(text.substr(start, end - start));
    }
    ASSERT_EQ(reported.size(), 2u * saves);
    const std::set<std::string> saved(reported.begin(), reported.end());
    ASSERT_EQ(saved.size(), reported.size()) << "every save named its own record";
    for (const auto& id : saved)
        ASSERT_TRUE(Records::isRecordName(id)) << id; // no "!" failure among them

    Store store(dir);
    const auto index = store.loadIndex();
    EXPECT_EQ(index.size(), 2u * saves);
    const std::set<std::string> listed = idsOf(index);
    std::size_t lost = 0;
    for (const auto& id : saved)
        lost += !listed.count(id);
    EXPECT_EQ(lost, 0u) << "saves that said they succeeded but are listed nowhere";
    // Every record on disk is listed, and every listed one is there.
    EXPECT_EQ(recordsIn(dir), listed);
}

// A record that no entry lists (a save killed after naming its record, before listing it) is
// removed by a later save once an hour old; a younger one is left, since a version without the
// lock may still be about to list it.
TEST(StoreConcurrency, KilledSavesLeaveNoUnlistedRecordsPastAnHour) {
    test::TempDir tmp;
    const std::string dir = tmp / "store";
    std::mt19937 random(20270102);
    for (int round = 0; round < 20; ++round) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            Store store(dir, std::make_shared<UnsyncedOps>());
            ScanResult result{test::exampleTree(), 1};
            for (int i = 0;; ++i)
                store.save(result, Target::folder("/p" + std::to_string(i % 7)), {}, round * 100'000.0 + i);
        }
        // A random moment of the saves to kill them at: the delay is the case, not a wait.
        ::usleep(std::uniform_int_distribution<useconds_t>(1'000, 20'000)(random));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    // Every file as if written two hours ago, then one fresh unlisted record planted.
    const double now = secondsNow();
    const timespec old[2] = {{static_cast<time_t>(now - 7'200), 0}, {static_cast<time_t>(now - 7'200), 0}};
    for (const auto& name : test::namesIn(dir))
        ASSERT_EQ(::utimensat(AT_FDCWD, Paths::join(dir, name).c_str(), old, AT_SYMLINK_NOFOLLOW), 0) << name;
    const std::string fresh = "20000101-000000.json";
    const std::string stale = "20000101-000001.json";
    std::FILE* f = std::fopen(Paths::join(dir, fresh).c_str(), "w");
    ASSERT_TRUE(f);
    std::fclose(f);
    f = std::fopen(Paths::join(dir, stale).c_str(), "w");
    ASSERT_TRUE(f);
    std::fclose(f);
    ASSERT_EQ(::utimensat(AT_FDCWD, Paths::join(dir, stale).c_str(), old, 0), 0);

    Store store(dir);
    ScanResult result{test::exampleTree(), 1};
    auto outcome = store.save(result, Target::folder("/last"), {}, now);
    ASSERT_TRUE(std::holds_alternative<HistoryEntry>(outcome));
    std::set<std::string> expected = idsOf(store.loadIndex());
    expected.insert(fresh);
    EXPECT_EQ(recordsIn(dir), expected);
    EXPECT_TRUE(test::namesIn(dir).count(Store::lockName));
}

// A writer killed at any instant must leave a store whose index reads, lists only records
// that open, and still lists every record that a finished save kept.
TEST(StoreCrash, KilledWhileSavingLosesNothingListed) {
    test::TempDir tmp;
    const std::string dir = tmp / "store";
    const std::vector<std::string> places = {"/a", "/b", "/c"};
    std::map<std::string, std::vector<std::string>> finished; // per place, in save order
    std::mt19937 random(20240601);

    for (int round = 0; round < 25; ++round) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            Store store(dir);
            ScanResult result{test::exampleTree(), 1};
            for (int i = 0;; ++i) {
                const std::string& place = places[static_cast<std::size_t>(i) % places.size()];
                auto outcome = store.save(result, Target::folder(place), {}, round * 100'000.0 + i);
                if (auto* e = std::get_if<HistoryEntry>(&outcome)) {
                    std::string line = place + "\t" + e->id + "\n";
                    if (::write(fds[1], line.data(), line.size()) < 0) ::_exit(1);
                }
            }
        }
        ::close(fds[1]);
        // As above, a random moment to kill at.
        ::usleep(std::uniform_int_distribution<useconds_t>(2'000, 60'000)(random));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        std::string reported;
        char buf[4096];
        for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
            reported.append(buf, static_cast<std::size_t>(n));
        ::close(fds[0]);
        for (std::size_t start = 0, end; (end = reported.find('\n', start)) != std::string::npos;
             start = end + 1) {
            std::string line = reported.substr(start, end - start);
            auto tab = line.find('\t');
            finished[line.substr(0, tab)].push_back(line.substr(tab + 1));
        }

        SCOPED_TRACE("round " + std::to_string(round));
        Store store(dir);
        auto index = store.loadIndex();
        if (!finished.empty()) {
            ASSERT_FALSE(index.empty());
        }
        std::map<std::string, int> perPlace;
        std::set<std::string> listed;
        for (const auto& e : index) {
            ++perPlace[e.path];
            listed.insert(e.id);
            EXPECT_TRUE(store.load(e)) << e.id;
        }
        for (const auto& [place, count] : perPlace)
            EXPECT_LE(count, Store::keep) << place;
        // A save cut short may have pushed out one older record of its place, no more.
        for (const auto& [place, ids] : finished) {
            for (std::size_t i = ids.size() > 4 ? ids.size() - 4 : 0; i < ids.size(); ++i) {
                EXPECT_TRUE(listed.count(ids[i])) << place << " " << ids[i];
            }
        }
        // A save killed after its index was written but before it reported counts as finished.
        for (auto it = index.rbegin(); it != index.rend(); ++it) {
            auto& ids = finished[it->path];
            if (std::find(ids.begin(), ids.end(), it->id) == ids.end()) ids.push_back(it->id);
        }
    }
    EXPECT_FALSE(finished.empty());
}

} // namespace
} // namespace tokiro
