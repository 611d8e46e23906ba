#include "scan/scanner.h"
#include "store/format.h"
#include "support/fixture.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <random>
#include <sched.h>
#include <sstream>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

using namespace tokiro;
using tokiro::test::TempDir;

namespace {

// The first difference between two trees, or "" when they match node for node.
std::string difference(const Node& a, const Node& b) {
    const std::string where = a.path();
    if (a.name != b.name) return where + ": name differs from " + b.name.str();
    if (a.isDirectory != b.isDirectory) return where + ": kind differs";
    if (a.size != b.size) return where + ": size " + std::to_string(a.size) + " vs " + std::to_string(b.size);
    if (a.category != b.category) return where + ": category differs";
    if (!(a.loose == b.loose)) return where + ": loose differs";
    if (a.files != b.files)
        return where + ": files " + std::to_string(a.files) + " vs " + std::to_string(b.files);
    if (a.mtime != b.mtime) return where + ": time differs";
    if (a.children.size() != b.children.size())
        return where + ": " + std::to_string(a.children.size()) + " vs " + std::to_string(b.children.size()) +
               " children";
    for (std::size_t i = 0; i < a.children.size(); ++i) {
        if (a.children[i]->parent != &a || b.children[i]->parent != &b) return where + ": broken parent link";
        if (auto d = difference(*a.children[i], *b.children[i]); !d.empty()) return d;
    }
    return {};
}

// What differs between two walks of the same folder, or "".
std::string difference(ScanResult& serial, ScanResult& parallel) {
    if (serial.unreadable != parallel.unreadable)
        return "unreadable " + std::to_string(serial.unreadable) + " vs " +
               std::to_string(parallel.unreadable);
    if (serial.entries != parallel.entries || serial.folders != parallel.folders)
        return "entries " + std::to_string(serial.entries.value_or(-1)) + " vs " +
               std::to_string(parallel.entries.value_or(-1)) + ", folders " +
               std::to_string(serial.folders.value_or(-1)) + " vs " +
               std::to_string(parallel.folders.value_or(-1));
    if (serial.placesCut != parallel.placesCut) return "cut differs";
    if (serial.places != parallel.places) {
        std::size_t i = 0;
        while (i < serial.places.size() && i < parallel.places.size() &&
               serial.places[i] == parallel.places[i])
            ++i;
        auto at = [i](const ScanResult& r) { return i < r.places.size() ? r.places[i].path : "(none)"; };
        return "unreadable place " + std::to_string(i) + ": " + at(serial) + " vs " + at(parallel);
    }
    if (auto d = difference(*serial.root, *parallel.root); !d.empty()) return d;
    // What a record keeps of the two trees must be the same text too, but for their times.
    serial.seconds.reset();
    parallel.seconds.reset();
    if (Records::encodeSnapshot(serial) != Records::encodeSnapshot(parallel))
        return "record snapshots differ";
    return "";
}

// Both walks of `root`, and both from a descriptor of it when it can be opened: "" when they
// agree, else what differs.
std::string compareWalks(const std::string& root, unsigned threads) {
    CancelFlag flag;
    auto serial = Scanner::scanSerial(root, flag);
    auto parallel = Scanner::scanParallel(root, flag, {}, threads);
    if (!serial || !parallel) return std::string("no result from ") + (serial ? "parallel" : "serial");
    if (auto d = difference(*serial, *parallel); !d.empty()) return d;
    const int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return ""; // a locked root: there is no descriptor to start from
    auto serialAt = Scanner::scanSerialAt(fd, root, flag);
    auto parallelAt = Scanner::scanParallelAt(fd, root, flag, {}, threads);
    ::close(fd);
    if (!serialAt || !parallelAt)
        return std::string("no result from ") + (serialAt ? "parallel" : "serial") + " at";
    if (auto d = difference(*serial, *serialAt); !d.empty()) return "serial at: " + d;
    if (auto d = difference(*serial, *parallelAt); !d.empty()) return "parallel at: " + d;
    return "";
}

// Real blocks without writing them all: the walk only reads st_blocks.
void makeFile(const std::string& path, std::int64_t bytes) {
    if (bytes == 0) return test::writeFile(path, 0);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path;
    const bool allocated = ::posix_fallocate(fd, 0, bytes) == 0;
    ::close(fd);
    if (!allocated) test::writeFile(path, bytes);
}

struct TreeShape {
    int depth;
    int fanOut;
    int filesPerFolder;
    int bigFolderEntries; // 0: none; otherwise one folder whose listing needs several reads
    int locked;           // folders made unreadable (000) or unsearchable (444)
};

// A random tree from `seed`: folders and files with names of every kind, sizes on both sides
// of the small-file limit, hard links within and across folders, symbolic links.
void buildTree(const std::string& root, std::uint32_t seed, const TreeShape& shape) {
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const std::string stems[] = {"a", "写真", "ファイル 名", std::string("bad\xff\xfe"), "x y", "データ"};
    const std::string exts[] = {".txt", ".mp4", ".jpg", ".zip", ".mp3", "", ".JPG", ".bin"};
    const std::string folderNames[] = {
        "d", "Tool.app", "node_modules", "Caches", "資料", std::string("\xe3\x81"), "Library", "empty"};
    const std::int64_t sizes[] = {0, 1, 4096, 500'000, 999'936, 1'000'448, 1'500'000, 3'000'000};

    std::vector<std::string> folders{root};
    std::vector<std::string> files;
    int counter = 0;
    auto fill = [&](const std::string& dir, int count) {
        for (int i = 0; i < count; ++i) {
            std::string path = dir + "/" + stems[pick(6)] + std::to_string(counter++) + exts[pick(8)];
            // Mostly small files, as on a real disk.
            makeFile(path, sizes[pick(10) < 7 ? pick(4) : pick(8)]);
            files.push_back(path);
        }
    };
    std::vector<std::pair<std::string, int>> pending{{root, 0}};
    while (!pending.empty()) {
        auto [dir, level] = pending.back();
        pending.pop_back();
        fill(dir, pick(shape.filesPerFolder + 1));
        if (level >= shape.depth) continue;
        for (int i = pick(shape.fanOut + 1); i > 0; --i) {
            std::string sub = dir + "/" + folderNames[pick(8)] + std::to_string(counter++);
            test::makeDir(sub);
            folders.push_back(sub);
            pending.emplace_back(sub, level + 1);
        }
    }
    if (shape.bigFolderEntries > 0) {
        const std::string big = root + "/big";
        test::makeDir(big);
        folders.push_back(big);
        for (int i = 0; i < shape.bigFolderEntries; ++i) {
            std::string path = big + "/entry-with-a-longish-name-" + std::to_string(i) + exts[pick(8)];
            if (i % 97 == 0) {
                test::makeDir(path);
                fill(path, 2);
            } else {
                makeFile(path, i % 53 == 0 ? 1'500'000 : (i % 3) * 4096);
                files.push_back(path);
            }
        }
    }
    // Hard links: some to files that may be large, into folders before and after the original.
    const std::size_t links = files.size() / 5 + 2;
    for (std::size_t i = 0; i < links && !files.empty(); ++i) {
        const std::string& target = files[rng() % files.size()];
        test::makeHardLink(target, folders[rng() % folders.size()] + "/link" + std::to_string(counter++));
    }
    for (int i = 0; i < 4 && !files.empty(); ++i) {
        const std::string& dir = folders[rng() % folders.size()];
        test::makeSymlink(files[rng() % files.size()], dir + "/sym" + std::to_string(counter++) + ".mp4");
        test::makeSymlink(folders[rng() % folders.size()], dir + "/dirlink" + std::to_string(counter++));
        test::makeSymlink("/nonexistent/target", dir + "/dangling" + std::to_string(counter++));
    }
    for (int i = 0; i < shape.locked && folders.size() > 1; ++i) {
        const std::string& dir = folders[1 + rng() % (folders.size() - 1)];
        ::chmod(dir.c_str(), i % 2 == 0 ? 0 : 0444);
    }
}

std::size_t entriesOf(const char* folder) {
    std::size_t n = 0;
    if (DIR* d = ::opendir(folder)) {
        while (::readdir(d))
            ++n;
        ::closedir(d);
    }
    return n;
}

std::size_t openDescriptors() {
    return entriesOf("/proc/self/fd");
}

// A file of `bytes` allocated bytes in the folder open as `dir`.
void makeFileAt(int dir, const char* name, std::int64_t bytes) {
    const int fd = ::openat(dir, name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << name;
    if (bytes > 0 && ::posix_fallocate(fd, 0, bytes) != 0) {
        std::vector<char> block(static_cast<std::size_t>(bytes), 'x');
        ASSERT_EQ(::write(fd, block.data(), block.size()), bytes);
    }
    ::close(fd);
}

// The folders and allocated bytes below `name` in `dir`, counted by descriptors.
void countAt(int dir, const char* name, int& folders, std::int64_t& bytes) {
    struct stat st {};
    if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return;
    bytes += static_cast<std::int64_t>(st.st_blocks) * 512;
    if (!S_ISDIR(st.st_mode)) return;
    ++folders;
    const int fd = ::openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    DIR* d = ::fdopendir(fd);
    std::vector<std::string> entries;
    while (const dirent* e = ::readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            entries.emplace_back(e->d_name);
    for (const auto& entry : entries)
        countAt(fd, entry.c_str(), folders, bytes);
    ::closedir(d);
}

// At `root`: a chain of folders with names of 200 bytes reaching well past PATH_MAX, each
// level holding a file above and one below the small-file limit and a leaf folder that keeps
// the level waiting while the walk goes down; beside it, wide folders of leaves. Made by
// descriptors, as no path reaches the chain's bottom, and removed the same way.
class DeepTree {
public:
    explicit DeepTree(const std::string& root)
        : root_(root) {
        test::makeDir(root);
        const int top = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const std::string name(200, 'd');
        int level = ::dup(top);
        for (std::size_t length = root.size(); length < PATH_MAX + 1000; length += name.size() + 1) {
            makeFileAt(level, "movie.mp4", 1'500'000);
            makeFileAt(level, "note.txt", 40'000);
            leaf(level);
            ::mkdirat(level, name.c_str(), 0755);
            const int next = ::openat(level, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(level);
            level = next;
        }
        makeFileAt(level, "bottom.bin", 2'000'000);
        ::close(level);
        for (int i = 0; i < 24; ++i) {
            const std::string wide = "wide" + std::to_string(i);
            ::mkdirat(top, wide.c_str(), 0755);
            const int w = ::openat(top, wide.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            for (int j = 0; j < 4; ++j)
                leaf(w);
            ::close(w);
        }
        countAt(top, ".", folders, bytes);
        ::close(top);
    }
    ~DeepTree() {
        const auto slash = root_.rfind('/');
        const int parent = ::open(root_.substr(0, slash).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        test::removeAt(parent, root_.substr(slash + 1).c_str());
        ::close(parent);
    }
    DeepTree(const DeepTree&) = delete;
    DeepTree& operator=(const DeepTree&) = delete;

    int folders = 0;
    std::int64_t bytes = 0;

private:
    void leaf(int dir) {
        const std::string name = "leaf" + std::to_string(leaves_++);
        ::mkdirat(dir, name.c_str(), 0755);
        const int fd = ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        makeFileAt(fd, "big.bin", 1'200'000);
        makeFileAt(fd, "small.txt", 8'192);
        ::close(fd);
    }

    std::string root_;
    int leaves_ = 0;
};

int foldersIn(const Node& n) {
    int count = n.isDirectory ? 1 : 0;
    for (const auto& c : n.children)
        count += foldersIn(*c);
    return count;
}

} // namespace

TEST(ParallelScanner, GivesTheSerialWalksTreeOnRandomTrees) {
    const TreeShape shapes[] = {
        {1, 3, 6, 0, 0},    // shallow
        {4, 3, 5, 0, 2},    // deep, with locked folders
        {2, 6, 8, 0, 3},    // wide
        {2, 2, 4, 3000, 1}, // one folder listed in several reads
        {3, 4, 3, 6000, 2}, // several reads, deep, locked
    };
    for (std::uint32_t seed = 1; seed <= 10; ++seed) {
        const TreeShape& shape = shapes[seed % std::size(shapes)];
        TempDir dir;
        const std::string root = dir / "root";
        test::makeDir(root);
        buildTree(root, seed, shape);
        for (unsigned threads : {1u, 3u, 8u}) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(threads) + " threads");
            EXPECT_EQ(compareWalks(root, threads), "");
            // Without privileges the locked folders really are unreadable.
            EXPECT_EQ(test::runUnprivileged([&] { return "ok:" + compareWalks(root, threads); }), "ok:");
        }
    }
}

TEST(ParallelScanner, HardLinkKeptWhereThePreorderWalkMeetsItFirst) {
    // The original sits deep in the first folder; a later link in the root's listing must lose
    // even when its thread gets there first, and the first folder's sizes keep the bytes.
    TempDir dir;
    test::makeDir(dir / "a");
    test::makeDir(dir / "a/b");
    test::makeDir(dir / "a/b/c");
    makeFile(dir / "a/b/c/movie.mp4", 3'000'000);
    makeFile(dir / "a/b/c/note.txt", 4096);
    makeFile(dir / "z-small", 4096);
    test::makeHardLink(dir / "a/b/c/movie.mp4", dir / "z.mp4");
    test::makeHardLink(dir / "a/b/c/note.txt", dir / "z.txt");
    test::makeHardLink(dir / "z-small", dir / "a/b/c/z-small-again.txt");
    for (unsigned threads : {1u, 2u, 8u})
        EXPECT_EQ(compareWalks(dir.path(), threads), "") << threads;
}

TEST(ParallelScanner, FallsBackToPathsWhenDescriptorsRunShort) {
    // A comb: every folder of a deep chain also holds a leaf folder, so that while the walk goes
    // down, each level still has a sub-folder waiting and keeps its descriptor open.
    TempDir dir;
    std::string level = dir / "root";
    test::makeDir(level);
    for (int i = 0; i < 80; ++i) {
        test::makeDir(level + "/leaf");
        makeFile(level + "/leaf/f.txt", 4096);
        level += "/c";
        test::makeDir(level);
    }
    // With few descriptors allowed, most folders must be opened by their path.
    for (unsigned threads : {1u, 8u})
        EXPECT_EQ(test::runUnprivileged([&] {
                      struct rlimit limit {
                          32, 32
                      };
                      if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return std::string("setrlimit failed");
                      return "ok:" + compareWalks(dir / "root", threads);
                  }),
                  "ok:")
            << threads;
}

// A walk from a descriptor that runs short of descriptors goes down from a folder it holds,
// never by a path: a path that now leads elsewhere changes nothing of its tree.
TEST(ParallelScanner, AWalkFromADescriptorShortOfDescriptorsOpensNoPath) {
    TempDir dir;
    // Two combs of the same shape, of different content.
    for (const char* top : {"shown", "other"}) {
        std::string level = dir / top;
        test::makeDir(level);
        for (int i = 0; i < 60; ++i) {
            test::makeDir(level + "/leaf");
            makeFile(level + "/leaf/" + (top[0] == 's' ? "mine.txt" : "theirs.mp4"),
                     top[0] == 's' ? 4096 : 1'500'000);
            level += "/c";
            test::makeDir(level);
        }
    }
    const std::string path = dir / "shown";
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    CancelFlag flag;
    auto reference = Scanner::scanParallelAt(fd, path, flag, {}, 4);
    ASSERT_TRUE(reference);
    ASSERT_EQ(reference->unreadable, 0);
    ASSERT_EQ(::rename(path.c_str(), (dir / "moved").c_str()), 0);
    test::makeSymlink(dir / "other", path);
    for (unsigned threads : {1u, 8u})
        EXPECT_EQ(test::runUnprivileged([&] {
                      struct rlimit limit {
                          24, 24
                      };
                      if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return std::string("setrlimit failed");
                      CancelFlag f;
                      auto parallel = Scanner::scanParallelAt(fd, path, f, {}, threads);
                      auto serial = Scanner::scanSerialAt(fd, path, f);
                      if (!parallel || !serial) return std::string("none");
                      return std::to_string(parallel->unreadable) + ":" +
                             difference(*reference->root, *parallel->root) + ":" +
                             std::to_string(serial->unreadable) + ":" +
                             difference(*reference->root, *serial->root);
                  }),
                  "0::0:")
            << threads;
    ::close(fd);
}

TEST(ParallelScanner, FewDescriptorsLoseNoFolderEvenPastPathMax) {
    TempDir dir;
    const std::string root = dir / "root";
    DeepTree tree(root);
    CancelFlag flag;
    auto reference = Scanner::scanParallel(root, flag, {}, 4);
    ASSERT_TRUE(reference);
    // The walk at the normal limit is whole: every folder and byte counted as the tree was made.
    ASSERT_EQ(reference->unreadable, 0);
    ASSERT_EQ(foldersIn(*reference->root), tree.folders);
    ASSERT_EQ(reference->root->size, tree.bytes);
    auto serial = Scanner::scanSerial(root, flag);
    ASSERT_TRUE(serial);
    EXPECT_GT(serial->unreadable, 0); // fts cannot follow the chain past PATH_MAX

    // `held`: descriptors the rest of the process has open before the walk starts.
    struct Case {
        rlim_t limit;
        unsigned threads;
        int held;
    } cases[] = {{24, 1, 0}, {24, 4, 6}, {24, 16, 6},  {24, 16, 0},
                 {32, 1, 0}, {32, 8, 8}, {32, 16, 12}, {32, 16, 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE("limit " + std::to_string(c.limit) + ", " + std::to_string(c.threads) + " threads, " +
                     std::to_string(c.held) + " held");
        EXPECT_EQ(test::runUnprivileged([&] {
                      struct rlimit limit {
                          c.limit, c.limit
                      };
                      if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return std::string("setrlimit failed");
                      for (int i = 0; i < c.held; ++i)
                          if (::dup(0) < 0) return std::string("dup failed");
                      CancelFlag f;
                      auto result = Scanner::scanParallel(root, f, {}, c.threads);
                      if (!result) return std::string("none");
                      // The serial walk uses one descriptor at a time: the limit changes nothing.
                      auto low = Scanner::scanSerial(root, f);
                      std::string serialDiff = !low ? "no serial"
                                               : low->unreadable != serial->unreadable
                                                   ? "serial unreadable"
                                                   : difference(*serial->root, *low->root);
                      // From a descriptor, no path is too long: both walks are whole.
                      const int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                      if (fd < 0) return std::string("no descriptor");
                      auto parallelAt = Scanner::scanParallelAt(fd, root, f, {}, c.threads);
                      auto serialAt = Scanner::scanSerialAt(fd, root, f);
                      ::close(fd);
                      if (!parallelAt || !serialAt) return std::string("none at");
                      return std::to_string(result->unreadable) + ":" +
                             difference(*reference->root, *result->root) + ":" + serialDiff + ":" +
                             std::to_string(parallelAt->unreadable) + ":" +
                             difference(*reference->root, *parallelAt->root) + ":" +
                             std::to_string(serialAt->unreadable) + ":" +
                             difference(*reference->root, *serialAt->root);
                  }),
                  "0:::0::0:");
    }
}

namespace {

// Opens fail with EMFILE or ENFILE now and then, as when the rest of the process holds more
// descriptors than the walk left it.
std::atomic<int> opens{0};
int shortOpenAt(int folder, const char* name, int flags) {
    const int n = opens.fetch_add(1);
    if (n % 3 == 1) {
        errno = n % 2 ? EMFILE : ENFILE;
        return -1;
    }
    return ::openat(folder, name, flags);
}

} // namespace

TEST(ParallelScanner, OpensThatFindNoDescriptorAreRetried) {
    TempDir dir;
    const std::string root = dir / "root";
    test::makeDir(root);
    buildTree(root, 7, {3, 4, 3, 3000, 0});
    CancelFlag flag;
    auto reference = Scanner::scanSerial(root, flag);
    ASSERT_TRUE(reference);
    Scanner::SystemCalls calls;
    calls.openAt = shortOpenAt;
    for (unsigned threads : {1u, 8u}) {
        auto result = Scanner::scanParallel(root, flag, {}, threads, calls);
        ASSERT_TRUE(result) << threads;
        EXPECT_EQ(result->unreadable, reference->unreadable) << threads;
        EXPECT_EQ(difference(*reference->root, *result->root), "") << threads;
    }
    EXPECT_GT(opens.load(), 3);
}

namespace {

// A stat that takes as long as one on a cold disk, and the most calls that were waiting at once.
std::atomic<int> slowInFlight{0};
std::atomic<int> slowMostInFlight{0};
int slowStatAt(int folder, const char* name, struct stat* st, int flags) {
    const int now = slowInFlight.fetch_add(1) + 1;
    for (int most = slowMostInFlight.load();
         now > most && !slowMostInFlight.compare_exchange_weak(most, now);) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    const int rc = ::fstatat(folder, name, st, flags);
    slowInFlight.fetch_sub(1);
    return rc;
}

} // namespace

// Threads that wait in their calls leave the CPUs idle: the walk keeps more calls in flight
// than there are CPUs, and still gives the serial walk's tree.
TEST(ParallelScanner, MoreCallsInFlightThanCpusWhileTheyWait) {
    const unsigned cpus = Scanner::availableCpus();
    if (cpus >= 64) GTEST_SKIP() << "as many CPUs as calls the walk keeps in flight";
    TempDir dir;
    const std::string root = dir / "root";
    test::makeDir(root);
    // Many more folders than threads, so that some always wait for one.
    for (int i = 0; i < 300; ++i) {
        const std::string folder = root + "/d" + std::to_string(i);
        test::makeDir(folder);
        test::writeFile(folder + "/a", 10);
        test::writeFile(folder + "/b", 0);
    }
    CancelFlag flag;
    auto reference = Scanner::scanSerial(root, flag);
    ASSERT_TRUE(reference);
    Scanner::SystemCalls calls;
    calls.statAt = slowStatAt;
    auto result = Scanner::scanParallel(root, flag, {}, 0, calls);
    ASSERT_TRUE(result);
    EXPECT_EQ(difference(*reference->root, *result->root), "");
    EXPECT_GT(slowMostInFlight.load(), static_cast<int>(cpus));
}

TEST(ParallelScanner, CountsTheCpusOfTheAffinityMask) {
    // On a thread of its own, so that the test's other threads keep their mask.
    std::thread([] {
        cpu_set_t all;
        ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
        EXPECT_EQ(Scanner::availableCpus(), static_cast<unsigned>(CPU_COUNT(&all)));
        int first = 0;
        while (!CPU_ISSET(first, &all))
            ++first;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
        EXPECT_EQ(Scanner::availableCpus(), 1u);
    }).join();
}

namespace {

// A stat that blocks on the entry named "stalled" until it is let go, like a call into a mount
// whose server no longer answers.
std::mutex stallMutex;
std::condition_variable stallChanged;
bool stallEntered = false;
bool stallReleased = false;
int stallingStatAt(int folder, const char* name, struct stat* st, int flags) {
    if (std::strcmp(name, "stalled") == 0) {
        std::unique_lock lock(stallMutex);
        stallEntered = true;
        stallChanged.notify_all();
        stallChanged.wait(lock, [] { return stallReleased; });
    }
    return ::fstatat(folder, name, st, flags);
}

} // namespace

TEST(ParallelScanner, CancelReturnsWhileAThreadIsStuckInASystemCall) {
    TempDir dir;
    const std::string root = dir / "root";
    test::makeDir(root);
    buildTree(root, 3, {2, 3, 4, 0, 0});
    test::makeDir(root + "/stalled");
    // A sanitizer starts a thread of its own with the process's first thread: count after it.
    std::thread([] {}).join();
    const std::size_t threadsBefore = entriesOf("/proc/self/task");

    {
        std::lock_guard lock(stallMutex);
        stallEntered = stallReleased = false;
    }
    Scanner::SystemCalls calls;
    calls.statAt = stallingStatAt;
    CancelFlag flag;
    auto scan =
        std::async(std::launch::async, [&] { return Scanner::scanParallel(root, flag, {}, 4, calls); });
    {
        std::unique_lock lock(stallMutex);
        ASSERT_TRUE(stallChanged.wait_for(lock, std::chrono::seconds(30), [] { return stallEntered; }));
    }
    flag.cancel();
    // Joining the stuck thread would never return.
    const bool returned = scan.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    {
        std::lock_guard lock(stallMutex);
        stallReleased = true;
    }
    stallChanged.notify_all();
    ASSERT_TRUE(returned);
    EXPECT_FALSE(scan.get());
    // Let go, the thread left behind ends by itself (and, under the sanitizers, touches nothing freed).
    for (int i = 0; i < 3000 && entriesOf("/proc/self/task") > threadsBefore; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(entriesOf("/proc/self/task"), threadsBefore);
}

TEST(ParallelScanner, MountPointsAndTheRootItselfFollowTheSerialRules) {
    TempDir dir;
    test::writeFile(dir / "file", 10);
    test::makeDir(dir / "real");
    test::makeSymlink(dir / "real", dir / "link");
    CancelFlag flag;
    for (const std::string& path : {dir / "missing", dir / "file", dir / "link", std::string()})
        EXPECT_FALSE(Scanner::scanParallel(path, flag)) << path;
    // A root that cannot be listed is itself the one unreadable folder.
    test::makeDir(dir / "locked");
    test::writeFile(dir / "locked/inside", 10);
    ::chmod((dir / "locked").c_str(), 0);
    EXPECT_EQ(test::runUnprivileged([&] {
                  CancelFlag f;
                  auto r = Scanner::scanParallel(dir / "locked", f);
                  return (r ? std::to_string(r->unreadable) : "none") + ":" + compareWalks(dir / "locked", 2);
              }),
              "1:");
    ::chmod((dir / "locked").c_str(), 0755);
    // A trailing slash makes the link's target the root, as for the serial walk.
    EXPECT_EQ(compareWalks(dir / "link/", 4), "");
    // /dev holds mount points of other file systems (shm, pts): both walks stop at them.
    EXPECT_EQ(compareWalks("/dev", 4), "");
    auto devices = Scanner::scanParallel("/dev", flag, {}, 4);
    ASSERT_TRUE(devices);
    const dev_t own = test::statOf("/dev").st_dev;
    for (const auto& c : devices->root->children)
        if (c->isDirectory && test::statOf(c->path()).st_dev != own) {
            EXPECT_TRUE(c->children.empty() && c->loose.empty()) << c->path();
            EXPECT_EQ(c->size, test::allocated(c->path())) << c->path();
        }
}

TEST(ParallelScanner, CancelAtRandomMomentsLeavesNothingBehind) {
    TempDir dir;
    const std::string root = dir / "root";
    test::makeDir(root);
    buildTree(root, 5, {3, 5, 20, 4000, 0});
    CancelFlag never;
    auto reference = Scanner::scanSerial(root, never);
    ASSERT_TRUE(reference);

    const std::size_t descriptors = openDescriptors();
    std::mt19937 rng(42);
    int cancelled = 0;
    for (int round = 0; round < 40; ++round) {
        CancelFlag flag;
        const auto caller = std::this_thread::get_id();
        std::atomic<bool> otherThread{false};
        auto progress = [&](std::int64_t, std::int64_t, const std::string&) {
            if (std::this_thread::get_id() != caller) otherThread = true;
        };
        const auto delay = std::chrono::microseconds(rng() % 20'000);
        std::thread canceller([&] {
            std::this_thread::sleep_for(delay);
            flag.cancel();
        });
        const int fd = round % 2 ? ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
        auto result = fd >= 0 ? Scanner::scanParallelAt(fd, root, flag, progress, 1 + rng() % 8)
                              : Scanner::scanParallel(root, flag, progress, 1 + rng() % 8);
        if (fd >= 0) ::close(fd);
        canceller.join();
        EXPECT_FALSE(otherThread);
        // A walk that got done before the cancel is whole; one cancelled in time gives nothing.
        if (result)
            EXPECT_EQ(difference(*reference->root, *result->root), "");
        else
            ++cancelled;
        EXPECT_EQ(openDescriptors(), descriptors) << "round " << round;
    }
    // With delays of up to 20 ms on a tree of this size, some rounds must have been cut short.
    EXPECT_GT(cancelled, 0);
}
