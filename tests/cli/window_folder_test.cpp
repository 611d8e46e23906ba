/*
 * Starts the real window in the background on Qt's offscreen platform, with its home and data
 * folders inside a temporary directory. The test then polls the store there until a record
 * appears, stops the process, and loads the record to check its target and size.
 */
#include "store/store.h"
#include "support/fixture.h"

#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <thread>

using namespace tokiro;

// `tokiro FOLDER` opens the window on a walk of that folder, given relative to where it starts; the
// walk's record, kept once it ends, shows the window walked it as the absolute folder.
TEST(WindowOnAFolder, ScansItAndKeepsTheRecord) {
    test::TempDir dir;
    const std::string home = dir / "home";
    test::makeDir(home);
    test::makeDir(home + "/data");
    test::makeDir(dir / "tree");
    test::writeFile(dir / "tree/big.bin", 2'000'000);
    const std::string pidFile = dir / "pid";
    // The shell changes folder first, so the argument "tree" is relative. The redirections keep
    // the background job from holding the shell's own output open.
    test::run("cd " + test::shellQuoted(dir.path()) + " && env -u DISPLAY -u WAYLAND_DISPLAY HOME=" +
              test::shellQuoted(home) + " XDG_DATA_HOME=" + test::shellQuoted(home + "/data") +
              " XDG_CONFIG_HOME=" + test::shellQuoted(home + "/config") + " QT_QPA_PLATFORM=offscreen " +
              test::shellQuoted(test::tokiroBinary()) + " tree >/dev/null 2>&1 </dev/null & echo $! >" +
              test::shellQuoted(pidFile));
    const pid_t pid = std::stoi(test::contents(pidFile));
    const Store store(home + "/data/ときろ");
    std::vector<HistoryEntry> index;
    // Ends on the first record, after 60 seconds, or as soon as the process is gone; signal 0 only
    // asks whether it exists.
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         index.empty() && std::chrono::steady_clock::now() < until && ::kill(pid, 0) == 0;)
        if ((index = store.loadIndex()).empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::kill(pid, SIGKILL);
    // Waits at most 100 × 20 ms, about 2 seconds, for the process to disappear.
    for (int i = 0; i < 100 && ::kill(pid, 0) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Must stop the test on failure, since index[0] is read below.
    ASSERT_EQ(index.size(), 1u) << "the window kept no record of the folder";
    EXPECT_EQ(Store::target(index[0]), Target::folder(dir / "tree"));
    const auto loaded = store.load(index[0]);
    ASSERT_TRUE(loaded && loaded->root);
    EXPECT_GE(loaded->root->size, 2'000'000);
}
