/*
 * Drives a real Model through scans, stops, failed scans and direct apply calls, and checks what a
 * view would read from it. Walks run on the global thread pool and their outcome reaches the model
 * through the event queue, so a test that blocks on waitForDone without running events holds a
 * finished walk undelivered and can start or stop on top of it. scanAndSave waits for a saved
 * record and its comparison; settle drains the queues before a check that something did not
 * happen.
 */
#include "rig.h"

#include <QThreadPool>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace tokiro;
using namespace tokiro::test;

// --- scan lifecycle

TEST(ModelScan, AFinishedScanIsShownSavedAndComparedWithNothingTheFirstTime) {
    Rig rig;
    auto& m = rig.m();
    const std::string place = makePlace("first");
    // Set before the scan, so that reading 1 afterwards shows that a finished scan leaves the tab
    // alone.
    m.setTab(1);
    scanAndSave(m, place);
    ASSERT_TRUE(m.result());
    EXPECT_EQ(m.result()->root->name, place);
    EXPECT_EQ(m.folderNode(), m.result()->root.get());
    EXPECT_EQ(m.tab(), 1);
    EXPECT_EQ(m.rootTitle(), "first");
    ASSERT_EQ(m.historyEntries().size(), 1u);
    EXPECT_EQ(*m.current(), m.historyEntries()[0]);
    EXPECT_TRUE(m.changeList()->empty());
    EXPECT_EQ(m.diffNote(), noEarlier);
    EXPECT_TRUE(m.message().isEmpty());
}

TEST(ModelScan, OnlyTheSecondOfTwoOverlappingStartsReachesTheModel) {
    Rig rig;
    auto& m = rig.m();
    const std::string one = makePlace("one");
    const std::string two = makePlace("two");
    m.start(Target::folder(one));
    // The first walk has ended: its progress and completion wait in the queue, undelivered.
    QThreadPool::globalInstance()->waitForDone();
    std::vector<QString> seen;
    // Connected after the wait and before any event runs, so a path of `one` still in the queue
    // would be caught in `seen` if it got through.
    QObject::connect(&m, &Model::scannedPathChanged, [&] { seen.push_back(m.scannedPath()); });
    m.start(Target::folder(two));
    ASSERT_TRUE(waitFor([&] { return !m.scanning() && m.current(); }));
    EXPECT_EQ(m.result()->root->name, two);
    for (const auto& p : seen)
        EXPECT_TRUE(p.startsWith(QString::fromStdString(two))) << p.toStdString();
    ASSERT_EQ(m.historyEntries().size(), 1u);
    EXPECT_EQ(m.historyEntries()[0].path, two);
}

TEST(ModelScan, StopDropsProgressAlreadyQueued) {
    Rig rig;
    auto& m = rig.m();
    const std::string place = makePlace("stopped");
    m.start(Target::folder(place));
    QThreadPool::globalInstance()->waitForDone(); // progress and completion wait in the queue
    m.stop();
    EXPECT_FALSE(m.scanning());
    // A late completion could still bring a result after stop, so the queues must be drained
    // before its absence means anything.
    settle(m);
    EXPECT_FALSE(m.scanning());
    EXPECT_FALSE(m.hasResult());
    EXPECT_EQ(m.scannedCount(), 0);
    EXPECT_TRUE(m.scannedPath().isEmpty());
    EXPECT_TRUE(m.message().isEmpty());
    EXPECT_TRUE(m.historyEntries().empty());
}

TEST(ModelScan, APlaceThatCannotBeOpenedEndsOnTheStartScreenWithItsMessage) {
    Rig rig;
    auto& m = rig.m();
    writeFile(home() + "/not-a-folder", 10);
    for (const std::string& path : {home() + "/missing", home() + "/not-a-folder"}) {
        m.start(Target::folder(path));
        ASSERT_TRUE(waitFor([&] { return !m.scanning(); }));
        EXPECT_FALSE(m.hasResult()) << path;
        EXPECT_EQ(m.message(), QStringLiteral("調べられなかった。フォルダが開けるか確認してね")) << path;
    }
}

TEST(ModelScan, StartClearsTheRecordStateButKeepsTheTab) {
    Rig rig;
    auto& m = rig.m();
    const std::string place = makePlace("again");
    scanAndSave(m, place);
    // Picks a base by hand, so that start has a chosen comparison to clear as well.
    m.compare(m.historyEntries()[0]);
    m.setTab(2);
    m.start(Target::folder(place));
    // The test has run no events since start, so these checks see what start itself cleared, not
    // what the scan brought later.
    EXPECT_TRUE(m.scanning());
    EXPECT_FALSE(m.hasResult());
    EXPECT_FALSE(m.hasSummary());
    EXPECT_FALSE(m.current());
    EXPECT_FALSE(m.hasChanges());
    EXPECT_FALSE(m.compareBaseEntry());
    EXPECT_EQ(m.tab(), 2);
    ASSERT_TRUE(waitFor([&] { return m.current() && m.hasChanges(); }));
}

// On a tie the category declared earlier wins: 5 MB of videos against 5 MB of photos gives photos,
// though videos is listed first. With no bytes at all the choice falls on apps.
TEST(ModelApply, PicksTheLargestCategoryFirstDeclaredOnATie) {
    struct Case {
        const char* label;
        std::initializer_list<std::pair<Category, std::int64_t>> files;
        Category expected;
    } cases[] = {
        {"nothing", {}, Category::apps},
        {"all zero", {{Category::videos, 0}}, Category::apps},
        {"tie", {{Category::videos, 5'000'000}, {Category::photos, 5'000'000}}, Category::photos},
        {"largest", {{Category::apps, 2'000'000}, {Category::cache, 9'000'000}}, Category::cache},
    };
    Rig rig;
    auto& m = rig.m();
    for (const auto& c : cases) {
        ScanResult r = treeOf(c.files);
        // Summed while `r` still owns the tree; the move below hands that tree over.
        Summary s(*r.root);
        m.apply(std::move(r), std::move(s));
        EXPECT_EQ(m.category(), id(c.expected)) << c.label;
    }
}

TEST(ModelApply, ResetsFolderAndSelectionToTheNewRoot) {
    Rig rig;
    auto& m = rig.m();
    ScanResult first = treeOf({{Category::apps, 2'000'000}});
    // The raw pointer stays good when `first` is moved into the model, since the move hands over
    // the nodes' owner and not the nodes.
    Node* deep = first.root->addChild("deep", true, std::nullopt);
    Summary s1(*first.root);
    m.apply(std::move(first), std::move(s1));
    m.setFolder(m.ref(deep));
    m.setSelected(m.ref(deep));
    ASSERT_EQ(m.folderNode(), deep);
    const NodeRef old = m.folder();

    ScanResult second = treeOf({{Category::music, 2'000'000}});
    Summary s2(*second.root);
    m.apply(std::move(second), std::move(s2));
    EXPECT_EQ(m.folderNode(), m.result()->root.get());
    EXPECT_EQ(m.selectedNode(), nullptr);
    EXPECT_FALSE(old.valid()); // a handle into the replaced tree reads as gone
}

TEST(ModelTarget, RootTitleNamesThePlace) {
    Rig rig;
    auto& m = rig.m();
    m.setTarget(Target::folder("/home/x/Documents"));
    EXPECT_EQ(m.rootTitle(), "Documents");
    m.setTarget(Target::home());
    EXPECT_EQ(m.rootTitle(), "ホーム");
    m.setTarget(Target::wholeDisk());
    EXPECT_EQ(m.rootTitle(), QString::fromStdString(Target::wholeDisk().rootTitle()));
}

TEST(ModelScan, AFolderOnAVolumeOfItsOwnIsShownAndSavedWithThatVolume) {
    // /dev/shm is a memory file system on most Linux machines: another volume than "/".
    struct stat shm {
    }, top{};
    if (::stat("/dev/shm", &shm) != 0 || ::stat("/", &top) != 0 || shm.st_dev == top.st_dev ||
        ::access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no writable /dev/shm on a volume of its own";
    std::string place = "/dev/shm/tokiro-volume-XXXXXX";
    // mkdtemp overwrites the six X in the string's own buffer, so `place` holds the real folder
    // name from here on.
    ASSERT_NE(::mkdtemp(place.data()), nullptr);
    writeFile(place + "/one.bin", 2'000'000);
    const auto volume = DiskSpace::of(place);
    ASSERT_TRUE(volume);
    // If both volumes had the same size, the checks below could not tell which of them the model
    // shows.
    ASSERT_NE(volume->total, DiskSpace::current().total);

    Rig rig;
    auto& m = rig.m();
    EXPECT_EQ(m.diskSpace().total, DiskSpace::current().total); // the start screen shows "/"
    scanAndSave(m, place);
    // A memory file system's size is fixed; what is free may move with other programs.
    EXPECT_EQ(m.diskSpace().total, volume->total);
    ASSERT_TRUE(m.current());
    EXPECT_EQ(m.current()->total, volume->total);
    std::filesystem::remove_all(place);
}
