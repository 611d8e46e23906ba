#include "store/store.h"
#include "support/fixture.h"
#include "trees.h"

#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace tokiro {
namespace {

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
