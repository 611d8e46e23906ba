/*
 * Runs the record store against real temporary folders. A save writes a scan result as a snapshot
 * file and lists it in index.json; the tests then check the index, the folder's file names and the
 * file contents. StoreTest gives a test its own folder, which does not exist until something
 * creates it, so tests that plant files first make a save or create the folder by hand. Save times
 * are passed in as arguments, which fixes ids, sort order and pruning without waiting. FailingOps
 * and LockCheckingOps replace single file operations under a Store to inject errors and to watch
 * the lock.
 */
#include "store/format.h"
#include "store/store.h"
#include "support/fixture.h"
#include "tree/paths.h"
#include "tree/tree.h"
#include "trees.h"
#include "words/wording.h"

#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <poll.h>
#include <set>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tokiro {
namespace {

using test::TempDir;

// Replaces whatever the file held. The stream is a temporary, so the text is flushed and the file
// closed by the end of the statement, and the next line may already read or re-date it. The parent
// folder has to exist, as an open that fails goes unreported here.
void spit(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Saves and returns the index entry, for tests where the save is only setup. On an error
// ADD_FAILURE records the description, then std::get throws because the variant holds no entry, so
// the test stops instead of going on with a made-up one. Without a `result` it saves the example
// tree with 3 unreadable items.
HistoryEntry saved(const Store& store, const Target& target, double now, ScanResult* result = nullptr) {
    ScanResult local{test::exampleTree(), 3};
    auto outcome = store.save(result ? *result : local, target, DiskSpace{1'000, 400}, now);
    if (auto* e = std::get_if<StoreError>(&outcome)) ADD_FAILURE() << e->description;
    return std::get<HistoryEntry>(outcome);
}

// Reduces entries to their ids in the same order, so that one comparison checks both the selection
// and the sorting.
std::vector<std::string> idsOf(const std::vector<HistoryEntry>& entries) {
    std::vector<std::string> ids;
    for (const auto& e : entries)
        ids.push_back(e.id);
    return ids;
}

// The member order matters: `dir` is built from `tmp`, and `store` from `dir`. Destruction runs
// the other way, so the store is gone before its folder. Neither "share" nor the folder inside it
// exists at first, so the first save also tests creating both.
class StoreTest : public ::testing::Test {
protected:
    TempDir tmp;
    std::string dir = tmp / "share/ときろ";
    Store store{dir};
};

// Five records per place survive. Of saves 0 to 6, an hour apart, the index must hold 6, 5, 4, 3,
// 2 in that order, and the files of 0 and 1 must be gone.
TEST_F(StoreTest, SevenSavesLeaveFiveNewestFirst) {
    // A place whose path is not UTF-8 counts as the index gives its path back.
    for (const std::string place : {"/t", "/t/caf\xe9"}) {
        SCOPED_TRACE(place);
        // The second place gets a folder of its own, since the file count below would otherwise
        // include the records of the first.
        const std::string folder = place == "/t" ? dir : dir + "-other";
        Store store{folder};
        std::vector<HistoryEntry> all;
        for (int i = 0; i < 7; ++i)
            all.push_back(saved(store, Target::folder(place), 1'000'000 + i * 3'600));
        auto index = store.loadIndex();
        ASSERT_EQ(index.size(), 5u);
        // Whole entries are compared, not just ids: index[0] is the seventh save and index[4] the
        // third, with date, path, kind and sizes as save returned them.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(index[i], all[6 - i]);
        auto files = test::namesIn(folder);
        // Five records, the index and the lock file.
        EXPECT_EQ(files.size(), 7u);
        EXPECT_TRUE(files.count("index.json"));
        EXPECT_TRUE(files.count(Store::lockName));
        EXPECT_FALSE(files.count(all[0].id));
        EXPECT_FALSE(files.count(all[1].id));

        auto opened = store.load(index[0]);
        ASSERT_TRUE(opened);
        EXPECT_EQ(opened->unreadable, 3);
        EXPECT_EQ(opened->root->size, 5'014'068);
        // used() is derived from the disk space given to the save: 1,000 in total less 400 free.
        EXPECT_EQ(index[0].used(), 600);
    }
}

TEST_F(StoreTest, FolderAndFilesArePrivate) {
    // Whatever the umask: one that takes the owner's write and search bits must not lock us out.
    const mode_t mask = ::umask(0277);
    // With this mask a plain mkdir asking for 0700 yields 0500, a folder its owner cannot create
    // files in. Two saves are made so that the second has to work with the folder, index and lock
    // file the first one left. The mask belongs to the whole process, so it is put back before
    // anything else runs.
    saved(store, Target::folder("/t"), 1'000'000);
    saved(store, Target::folder("/t"), 1'000'001);
    ::umask(mask);
    EXPECT_EQ(store.loadIndex().size(), 2u);
    // 07777 drops the file type but keeps setuid, setgid and sticky next to the permission bits,
    // so a stray special bit fails the comparison too.
    EXPECT_EQ(test::statOf(dir).st_mode & 07777, 0700u);
    EXPECT_EQ(test::statOf(tmp / "share").st_mode & 07777, 0700u); // a missing parent too
    for (const auto& name : test::namesIn(dir))
        EXPECT_EQ(test::statOf(dir + "/" + name).st_mode & 07777, 0600u) << name;
}

// Pruning groups by path, not by kind. The home folder gets five records, three saved as a folder
// and two as home, dated 1,000 to 1,004, and "/p" gets five dated 2,000 to 2,004. A sixth home
// save at 1,010 must push out the home record of 1,000 and leave "/p" alone, although the home
// records are the older ones.
TEST_F(StoreTest, PlacesAreCountedByPath) {
    std::string home = Paths::homeDirectory();
    for (int i = 0; i < 5; ++i) {
        saved(store, Target::folder("/p"), 2'000 + i);
        // A folder scan of the home folder and home scans are one place.
        saved(store, i % 2 ? Target::home() : Target::folder(home), 1'000 + i);
    }
    EXPECT_EQ(store.loadIndex().size(), 10u);
    auto sixth = saved(store, Target::home(), 1'010);
    auto index = store.loadIndex();
    ASSERT_EQ(index.size(), 10u);
    int ofHome = 0;
    for (const auto& e : index) {
        ofHome += e.path == home;
        EXPECT_NE(e.date, 1'000.0); // the oldest home-folder record went
    }
    EXPECT_EQ(ofHome, 5);
    // Ten records plus two files of the store's own, which shows that the pruned record's file
    // went along with its entry.
    EXPECT_EQ(test::namesIn(dir).size(), 12u); // and the index and the lock file
    auto newestHome =
        std::find_if(index.begin(), index.end(), [&](const HistoryEntry& e) { return e.path == home; });
    // The index is sorted newest first, so the first entry with the home path is the newest of
    // that place, even though the "/p" entries stand before it.
    ASSERT_NE(newestHome, index.end());
    EXPECT_EQ(newestHome->id, sixth.id);
}

TEST_F(StoreTest, ImportsAreKeptAsPlacesOfTheirOrigin) {
    // The same root path as a local folder and from two machines: three places of five each.
    for (int i = 0; i < 6; ++i) {
        saved(store, Target::folder("/t"), 1'000 + i);
        saved(store, Target::imported("/t", "nas"), 2'000 + i);
        saved(store, Target::imported("/t", "web"), 3'000 + i);
    }
    // Eighteen saves, six for each place, so one is pruned from each and fifteen remain. Were the
    // origin left out of the path, the two machines would share one allowance of five.
    auto index = store.loadIndex();
    ASSERT_EQ(index.size(), 15u);
    std::map<std::string, int> perPlace;
    for (const auto& e : index)
        ++perPlace[e.kind + " " + e.path];
    EXPECT_EQ(perPlace,
              (std::map<std::string, int>{{"folder /t", 5}, {"import nas:/t", 5}, {"import web:/t", 5}}));
    // The last save of the loop, dated 3,005, came from "web". Its entry stores "web:/t" as the
    // path, and Store::target has to split that into origin and path again.
    const HistoryEntry& newest = index.front();
    EXPECT_EQ(Store::target(newest), Target::imported("/t", "web"));
    EXPECT_EQ(Store::target(newest).rootTitle(), "web：t");
    auto opened = store.load(newest);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->root->name, "/t");
}

// Ids come from the local time to the second, so the time zone is pinned to get fixed names.
// 1,000,006 seconds are 11 days, 13 hours, 46 minutes and 46 seconds, hence 19700112-134646. The
// half second of the second save does not reach the name, so all three want the same one and the
// later two get -2 and -3.
TEST_F(StoreTest, SameSecondGetsSuffixes) {
    setenv("TZ", "UTC", 1);
    tzset();
    auto first = saved(store, Target::folder("/t"), 1'000'006);
    auto second = saved(store, Target::folder("/t"), 1'000'006.5);
    auto third = saved(store, Target::folder("/t"), 1'000'006);
    unsetenv("TZ");
    tzset();
    EXPECT_EQ(first.id, "19700112-134646.json");
    EXPECT_EQ(second.id, "19700112-134646-2.json");
    EXPECT_EQ(third.id, "19700112-134646-3.json");
    // Equal dates: the later save sorts after the earlier one.
    EXPECT_EQ(idsOf(store.loadIndex()), (std::vector<std::string>{second.id, first.id, third.id}));
}

TEST_F(StoreTest, SavingRemovesOnlyTemporariesAbandonedForAnHour) {
    // A fixed time far from the real clock. File ages below are set relative to it, so the
    // clean-up has to measure them against the time given to the save.
    const double now = 2'000'000'000;
    // Creates the folder the cases are planted in. A day lies between this save and the next, yet
    // the record stays, because it is listed.
    saved(store, Target::folder("/t"), now - 86'400);
    test::writeFile(tmp / "outside", 10);
    struct Case {
        const char* name;
        double age; // seconds before `now`
        bool link;
        bool kept;
    };
    // Three of the names have exactly six characters after ".tmp-", so they differ only in age and
    // file type. The long name and notes.txt are old enough to go but do not fit the pattern.
    const Case cases[] = {
        {".tmp-Ab3xQz", 7'200, false, false},
        {".tmp-fresh1", 600, false, true},  // another process may still be writing it
        {".tmp-linked", 7'200, true, true}, // not a file we wrote
        {".tmp-toolongname", 7'200, false, true},
        {"notes.txt", 7'200, false, true},
    };
    for (const auto& c : cases) {
        std::string path = Paths::join(dir, c.name);
        if (c.link)
            test::makeSymlink(tmp / "outside", path);
        else
            spit(path, "partial");
        // utimensat takes the access time first and the modification time second; both get the
        // same age.
        const timespec times[2] = {{static_cast<time_t>(now - c.age), 0},
                                   {static_cast<time_t>(now - c.age), 0}};
        // Without AT_SYMLINK_NOFOLLOW the call would date the link's target and leave the link
        // itself new. It would then be kept for its age, and the case would no longer show that
        // links are spared.
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << c.name;
    }

    saved(store, Target::folder("/t"), now);
    auto files = test::namesIn(dir);
    for (const auto& c : cases)
        EXPECT_EQ(files.count(c.name), c.kept ? 1u : 0u) << c.name;
    // The link's target still has its 10 bytes, so the clean-up did not reach through the link.
    EXPECT_EQ(test::contents(tmp / "outside").size(), 10u);
    EXPECT_EQ(store.loadIndex().size(), 2u);
}

TEST_F(StoreTest, CorruptIndexListsOnlyTheNextSaveAndPrunesNothing) {
    std::vector<HistoryEntry> old;
    for (int i = 0; i < 5; ++i)
        old.push_back(saved(store, Target::folder("/t"), 1'000 + i));
    // Well-formed JSON, but the entry has neither kind nor path. The index is refused as a whole,
    // not read as an entry with gaps.
    spit(dir + "/index.json", R"([{"id":"x.json","date":1}])");
    EXPECT_TRUE(store.loadIndex().empty());
    // Six records of "/t" now lie in the folder, one more than a place may keep. Since the index
    // lists only the new one, the save has no sixth entry to prune and the five old files stay.
    auto fresh = saved(store, Target::folder("/t"), 9'000);
    EXPECT_EQ(store.loadIndex(), std::vector<HistoryEntry>{fresh});
    for (const auto& e : old)
        EXPECT_TRUE(test::namesIn(dir).count(e.id)) << e.id;
}

// The planted entries are the oldest of "/t", so the five saves that follow push them past the
// limit. If their ids were joined to the folder unchecked, "../../victim" would lead from
// share/ときろ up to the file in the temporary root.
TEST_F(StoreTest, PruningTouchesOnlyValidNamesListedInTheIndex) {
    saved(store, Target::folder("/t"), 1'000);
    // Five listed entries with names that point outside the folder or at nothing valid.
    spit(tmp / "victim", "keep me");
    std::vector<HistoryEntry> hostile;
    for (const char* id : {"../../victim", "..", "", ".", "a/b"})
        hostile.push_back({id, 1.0, "folder", "/t", 0, 0});
    // writeIndex and remove return an optional error, so false means success here and in the other
    // tests.
    ASSERT_FALSE(store.writeIndex(hostile));
    spit(dir + "/unlisted.json", "{}");
    for (int i = 0; i < 5; ++i)
        saved(store, Target::folder("/t"), 2'000 + i);
    EXPECT_EQ(test::contents(tmp / "victim"), "keep me");
    EXPECT_TRUE(test::namesIn(dir).count("unlisted.json"));
    for (const auto& e : store.loadIndex())
        EXPECT_TRUE(Records::isValidName(e.id));
}

// Snapshots of the store's own making, and nothing else, are ever listed, removed or pruned.
TEST_F(StoreTest, PruningRemovesOnlyRecordsNoKeptEntryLists) {
    // `plant` fills a fresh store and leaves an index in which the next save must drop an entry
    // whose id names a file that has to survive. `place` and `at` describe that save.
    struct Case {
        const char* what;
        // Saves and plants records; returns the entries whose records must still open afterwards.
        std::function<std::vector<HistoryEntry>(const Store&)> plant;
        std::string place; // of the next save
        double at;
    };
    const std::vector<Case> cases = {
        {"an entry naming the index, oldest of its place",
         [](const Store& s) {
             // With the save at 3,000 the place has seven entries, of which 3,000 and 2,004 down
             // to 2,001 stay. The entry naming the index and the record of 2,000 fall out, which
             // is why the returned range begins at the third element. Removing by id alone would
             // delete index.json.
             std::vector<HistoryEntry> listed{{"index.json", 1, "folder", "/t", 0, 0}};
             for (int i = 0; i < 5; ++i)
                 listed.push_back(saved(s, Target::folder("/t"), 2'000 + i));
             EXPECT_FALSE(s.writeIndex(listed));
             return std::vector<HistoryEntry>(listed.begin() + 2, listed.end());
         },
         "/t", 3'000},
        {"an entry of another place naming a record that stays",
         [](const Store& s) {
             // "/b" ends up with entries dated 1 and 10 to 13, and the save at 20 makes six, so
             // the one dated 1 goes. Its id is that of a record "/a" still lists, so only the
             // entry may go and not the file.
             std::vector<HistoryEntry> listed;
             for (int i = 0; i < 5; ++i)
                 listed.push_back(saved(s, Target::folder("/a"), 2'000 + i));
             std::vector<HistoryEntry> ofA = listed;
             // The oldest of "/b" claims the newest record of "/a".
             listed.push_back({ofA.back().id, 1, "folder", "/b", 0, 0});
             for (int i = 0; i < 4; ++i)
                 listed.push_back(
                     {"20000101-00000" + std::to_string(i) + ".json", 10.0 + i, "folder", "/b", 0, 0});
             EXPECT_FALSE(s.writeIndex(listed));
             return ofA;
         },
         "/b", 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets an empty folder, so entries planted for one cannot count towards the
        // limits of another.
        TempDir where;
        Store s(where / "store");
        auto mustOpen = c.plant(s);
        auto fresh = saved(s, Target::folder(c.place), c.at);
        auto index = s.loadIndex();
        EXPECT_TRUE(test::namesIn(s.directory()).count("index.json"));
        ASSERT_FALSE(index.empty());
        // Searched for instead of taken from the front: in the second case the new record is dated
        // 20 and sorts behind those of "/a".
        EXPECT_NE(std::find(index.begin(), index.end(), fresh), index.end());
        for (const auto& e : mustOpen) {
            EXPECT_TRUE(s.load(e)) << e.id;
            EXPECT_NE(std::find(index.begin(), index.end(), e), index.end()) << e.id;
        }
    }
}

// The index lists a name with no file behind it, and a new save takes that name because it is free
// on disk. If the old entry stayed, two entries would share the id, and the one for "/elsewhere"
// would open the record of "/t".
TEST_F(StoreTest, ANewRecordReplacesAnEntryThatNamedAMissingFile) {
    setenv("TZ", "UTC", 1);
    tzset();
    test::makeDir(tmp / "share");
    test::makeDir(dir);
    // The name is worked out by the function for record names, under the same time zone as the
    // save, so the clash is certain. The assertion on fresh.id below confirms it.
    const std::string name = *Records::fileName(1'000'006);
    ASSERT_FALSE(store.writeIndex({{name, 5, "folder", "/elsewhere", 0, 0}}));
    auto fresh = saved(store, Target::folder("/t"), 1'000'006);
    unsetenv("TZ");
    tzset();
    ASSERT_EQ(fresh.id, name);
    EXPECT_EQ(store.loadIndex(), std::vector<HistoryEntry>{fresh});
}

TEST_F(StoreTest, ASaveListsAtMostAThousandAndRemovesOnlyItsPlacesOldest) {
    std::vector<HistoryEntry> listed;
    // Dates fall by one for each entry and five consecutive entries share a place, so no place is
    // over its own limit. With the last index at 999 the final entry is dated 1 and belongs to
    // "/p199".
    for (int i = 0; i < static_cast<int>(Records::maxIndexEntries); ++i)
        listed.push_back({"20000101-000000-" + std::to_string(i + 2) + ".json", 1'000.0 - i, "folder",
                          "/p" + std::to_string(i / 5), 0, 0});
    test::makeDir(tmp / "share");
    test::makeDir(dir);
    ASSERT_FALSE(store.writeIndex(listed));
    const HistoryEntry& oldest = listed.back(); // the fifth of its place: no sixth yet
    // Gives the entry about to be dropped a real file, so that the last check can tell unlisting
    // from deleting.
    spit(dir + "/" + oldest.id, "{}");
    auto fresh = saved(store, Target::folder("/new"), 2'000);

    const std::string text = test::contents(dir + "/index.json");
    std::size_t written = 0;
    // Counts the keys in the raw text, because a limit applied while loading would hide an index
    // that was written too long.
    for (std::size_t at = text.find("\"id\":"); at != std::string::npos; at = text.find("\"id\":", at + 1))
        ++written;
    EXPECT_EQ(written, Records::maxIndexEntries);
    auto index = store.loadIndex();
    ASSERT_EQ(index.size(), Records::maxIndexEntries);
    EXPECT_EQ(index.front(), fresh);
    EXPECT_EQ(std::find(index.begin(), index.end(), oldest), index.end());
    EXPECT_TRUE(test::namesIn(dir).count(oldest.id)) << "an entry over the cap is unlisted, its file kept";
}

// Checks that save validates the root name and the place before it writes. Each case breaks one of
// the two and leaves the other valid; each must give EINVAL and no file, not even the lock file or
// a temporary.
TEST_F(StoreTest, ARecordNoReaderWouldTakeIsNotWritten) {
    struct Case {
        const char* what;
        std::string root;
        std::string place;
    };
    // The NUL case passes the length 4 explicitly, since a string built from the bare literal
    // would end at the NUL and be the valid "/t". The last place is 5,001 characters long.
    for (const auto& c : std::vector<Case>{{"relative root", "t", "/t"},
                                           {"relative place", "/t", "t"},
                                           {"root with NUL", std::string("/t\0x", 4), "/t"},
                                           {"place too long", "/t", "/" + std::string(5'000, 'x')}}) {
        SCOPED_TRACE(c.what);
        auto root = test::exampleTree();
        root->rename(c.root);
        ScanResult result{std::move(root), 0};
        auto outcome = store.save(result, Target::folder(c.place), DiskSpace{1, 0}, 1'000);
        ASSERT_TRUE(std::holds_alternative<StoreError>(outcome));
        EXPECT_EQ(std::get<StoreError>(outcome).code, EINVAL);
        EXPECT_TRUE(test::namesIn(dir).empty());
    }
}

// A folder of `count` files of 2 MB whose names are all `nameBytes` long, the first one
// `extra` bytes longer: the encoding grows by exactly one byte per byte of name.
ScanResult wideFolder(std::size_t count, std::size_t nameBytes, std::size_t extra) {
    auto root = std::make_unique<Node>("/t", true, std::nullopt, nullptr);
    for (std::size_t i = 0; i < count; ++i) {
        // Counting from 1,000,000 makes the names distinct and seven digits long before they are
        // padded with 'x'. `nameBytes` must therefore be at least 7, or resize would cut the
        // digits that tell them apart.
        std::string name = std::to_string(1'000'000 + i);
        name.resize(nameBytes + (i == 0 ? extra : 0), 'x');
        root->addChild(std::move(name), false, Category::other)->size = 2'000'000;
    }
    // The total is part of the encoding, so its number of digits affects the length. 100,000 files
    // give 200,000,000,000, which has twelve digits, as has any count from 50,000 to 499,999.
    root->size = static_cast<std::int64_t>(count) * 2'000'000;
    return ScanResult{std::move(root), 0};
}

// Finds a folder whose encoding is exactly at the limit by measuring instead of assuming a format.
// Two encodings one file apart give the cost of a file, the rest is the fixed part, and a longer
// first name fills what is left. That tree must be saved and opened; one more byte must be refused
// without a trace.
TEST_F(StoreTest, ASnapshotPastTheReadingLimitIsRefusedAndTheEarlierRecordsStay) {
    // Measured on folders whose total has as many digits as the one at the limit.
    constexpr std::size_t nameBytes = 100;
    constexpr std::int64_t probe = 100'000;
    const auto one =
        static_cast<std::int64_t>(Records::encodeSnapshot(wideFolder(probe, nameBytes, 0)).size());
    const auto two =
        static_cast<std::int64_t>(Records::encodeSnapshot(wideFolder(probe + 1, nameBytes, 0)).size());
    // With made-up figures: a limit of 1,000, 150 bytes per file and a fixed part of 200 give a
    // count of 5 and a pad of 50, and 200 + 5 * 150 + 50 is 1,000 again.
    const std::int64_t perItem = two - one;
    const std::int64_t base = one - probe * perItem;
    const auto count = static_cast<std::size_t>((Records::maxSnapshotBytes - base) / perItem);
    const auto pad =
        static_cast<std::size_t>(Records::maxSnapshotBytes - base) % static_cast<std::size_t>(perItem);
    // The first name grows by the pad, and by one more byte in the refused tree. It must stay a
    // valid name even then, or the save would fail for the name and not for the size.
    ASSERT_LE(nameBytes + pad + 1, Records::maxNameBytes);

    auto earlier = saved(store, Target::folder("/t"), 1'000);
    {
        // Built in a scope of its own so that this very large tree is freed before the next one is
        // made.
        ScanResult atLimit = wideFolder(count, nameBytes, pad);
        // Confirms the arithmetic. A change in the encoding that breaks the even cost per file
        // shows up here and not as a puzzling result of the save.
        ASSERT_EQ(static_cast<std::int64_t>(Records::encodeSnapshot(atLimit).size()),
                  Records::maxSnapshotBytes);
        auto kept = saved(store, Target::folder("/t"), 2'000, &atLimit);
        auto opened = store.load(kept);
        ASSERT_TRUE(opened) << "a record of exactly the limit opens";
        EXPECT_EQ(opened->root->children.size(), count);
    }
    const auto filesBefore = test::namesIn(dir);
    const std::string indexBefore = test::contents(dir + "/index.json");

    // One byte over the limit, with the same files and the same total as the tree that was
    // accepted.
    ScanResult over = wideFolder(count, nameBytes, pad + 1);
    auto outcome = store.save(over, Target::folder("/t"), DiskSpace{1, 0}, 3'000);
    ASSERT_TRUE(std::holds_alternative<StoreError>(outcome));
    EXPECT_EQ(std::get<StoreError>(outcome).code, EFBIG);
    EXPECT_EQ(std::get<StoreError>(outcome).description, Wording::recordTooLarge);
    EXPECT_EQ(test::namesIn(dir), filesBefore);
    EXPECT_EQ(test::contents(dir + "/index.json"), indexBefore);
    ASSERT_EQ(store.loadIndex().size(), 2u);
    EXPECT_TRUE(store.load(earlier));
}

TEST_F(StoreTest, InvalidIdsTouchNothing) {
    // The planted .json files are copies of this valid record. A load that accepted one of these
    // ids would therefore succeed, so a refusal can come only from the name or from the entry not
    // matching the store's pattern.
    auto kept = saved(store, Target::folder("/t"), 1'000);
    spit(tmp / "share/x.json", test::contents(dir + "/" + kept.id));
    spit(dir + "/.tmp-Ab3xQz", "being written");
    spit(dir + "/notes.json", test::contents(dir + "/" + kept.id));
    std::string indexBefore = test::contents(dir + "/index.json");
    for (const char* id : {"", ".", "..", "../x.json", "index.json", ".tmp-Ab3xQz", "notes.json"}) {
        SCOPED_TRACE(id);
        HistoryEntry e{id, 1'000, "folder", "/t", 0, 0};
        EXPECT_FALSE(store.load(e));
        // Removing such an entry reports no error and changes nothing: the index keeps its exact
        // text and the planted files stay.
        EXPECT_FALSE(store.remove(e));
        EXPECT_EQ(test::contents(dir + "/index.json"), indexBefore);
    }
    EXPECT_TRUE(test::namesIn(tmp / "share").count("x.json"));
    EXPECT_EQ(test::namesIn(dir),
              (std::set<std::string>{kept.id, "index.json", Store::lockName, ".tmp-Ab3xQz", "notes.json"}));
}

TEST_F(StoreTest, DeleteRemovesEntryAndFileAndToleratesMissingOnes) {
    auto a = saved(store, Target::folder("/t"), 1'000);
    auto b = saved(store, Target::folder("/t"), 2'000);
    // Removes the older of the two, so the remaining entry must be the newer one, unchanged.
    EXPECT_FALSE(store.remove(a));
    EXPECT_EQ(store.loadIndex(), std::vector<HistoryEntry>{b});
    EXPECT_FALSE(test::namesIn(dir).count(a.id));
    // Gone already: the index is rewritten unchanged, the missing file is no error.
    std::string before = test::contents(dir + "/index.json");
    EXPECT_FALSE(store.remove(a));
    EXPECT_EQ(test::contents(dir + "/index.json"), before);
}

TEST_F(StoreTest, LoadRefusesWhatIsNoSnapshot) {
    saved(store, Target::folder("/t"), 1'000);
    struct Case {
        const char* id;
        // The functions return void because a gtest ASSERT leaves its function with a plain
        // return. A failed one ends only the planting, not the test.
        std::function<void(const std::string&)> make;
    };
    // Names of the store's pattern: the file's contents are what is refused.
    std::vector<Case> cases = {
        {"20000101-000000-2.json",
         [](const std::string& p) {
             // Valid JSON start, then a hole: too large whatever it holds.
             spit(p, R"({"version":1,"unreadable":0,"root":{"n":"/","d":true,"s":0}})");
             ASSERT_EQ(::truncate(p.c_str(), Records::maxSnapshotBytes + 1), 0);
         }},
        {"20000101-000000-3.json", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"20000101-000000-4.json", [](const std::string& p) { test::makeDir(p); }},
        {"20000101-000000-5.json",
         [&](const std::string& p) { spit(p, R"({"version":1,"unreadable":0,"root":{"n":"/")"); }},
        {"20000101-000000-6.json", [](const std::string&) {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        c.make(dir + "/" + c.id);
        EXPECT_FALSE(store.load({c.id, 1, "folder", "/t", 0, 0}));
    }
}

TEST_F(StoreTest, FolderThatCannotBeMadeIsAnError) {
    spit(tmp / "file", "");
    // The parent of this store folder is a regular file, so no folder can be made beneath it
    // whatever the permissions are, and the system's ENOTDIR must reach the caller.
    Store blocked(tmp / "file/ときろ");
    ScanResult result{test::exampleTree(), 0};
    auto outcome = blocked.save(result, Target::folder("/t"), {}, 1'000);
    ASSERT_TRUE(std::holds_alternative<StoreError>(outcome));
    EXPECT_EQ(std::get<StoreError>(outcome).code, ENOTDIR);
    EXPECT_FALSE(std::get<StoreError>(outcome).description.empty());
}

// Fails one kind of write with `code` once armed; everything else is real.
class FailingOps : public FileOps {
public:
    // Names the one operation that fails. `rename` replaces the index and `renameNoReplace` gives
    // a new record its name, so failing one or the other stops a save at different points.
    enum class Step { write, sync, rename, renameNoReplace, createTemporary, makeDirectory };
    FailingOps(Step step, int code)
        : step_(step)
        , code_(code) {}
    // Starts false so that a test can fill the store with real saves first. The test keeps a
    // shared pointer to the same object and switches the failure on for a single call.
    mutable bool armed = false;

    int makeDirectory(const std::string& p, mode_t m) const override {
        // The operations return an errno value, with 0 for success, so returning `code_` looks to
        // the store like a real failure of that call.
        return fail(Step::makeDirectory) ? code_ : FileOps::makeDirectory(p, m);
    }
    int createTemporary(std::string& t, int& fd) const override {
        return fail(Step::createTemporary) ? code_ : FileOps::createTemporary(t, fd);
    }
    int write(int fd, const char* d, std::size_t n) const override {
        if (!fail(Step::write)) return FileOps::write(fd, d, n);
        // Half the bytes really reach the file, so the store is left with a partial temporary that
        // it has to clean up, not an empty one.
        FileOps::write(fd, d, n / 2); // a disk that fills up halfway
        return code_;
    }
    int sync(int fd) const override { return fail(Step::sync) ? code_ : FileOps::sync(fd); }
    int rename(const std::string& a, const std::string& b) const override {
        return fail(Step::rename) ? code_ : FileOps::rename(a, b);
    }
    int renameNoReplace(const std::string& a, const std::string& b) const override {
        return fail(Step::renameNoReplace) ? code_ : FileOps::renameNoReplace(a, b);
    }

private:
    bool fail(Step s) const { return armed && s == step_; }
    Step step_;
    int code_;
};

// Breaks a save at each of six steps and expects the same outcome: the error with its code and
// wording, an unchanged index and five old records that still open. The place is already full, so
// a save that pruned before its index was written would lose the oldest one.
TEST_F(StoreTest, FailedWritesLeaveTheIndexAndRecordsIntact) {
    using Step = FailingOps::Step;
    struct Case {
        Step step;
        int code;
        std::string description; // what the user reads after "記録を残せなかった："
    };
    const std::string denied = "書き込む権限がない（" + std::generic_category().message(EACCES) + "）";
    // The makeDirectory case fails although five saves have already created the folder, so a save
    // goes through that call every time.
    for (auto [step, code, description] : std::vector<Case>{
             {Step::write, ENOSPC, "空き容量が足りない（" + std::generic_category().message(ENOSPC) + "）"},
             {Step::sync, EIO, std::generic_category().message(EIO)},
             {Step::rename, EACCES, denied},
             {Step::renameNoReplace, EROFS,
              "読み出し専用の場所（" + std::generic_category().message(EROFS) + "）"},
             {Step::createTemporary, EDQUOT,
              "空き容量が足りない（" + std::generic_category().message(EDQUOT) + "）"},
             {Step::makeDirectory, EACCES, denied}}) {
        TempDir where;
        std::string d = where / "store";
        auto ops = std::make_shared<FailingOps>(step, code);
        Store failing(d, ops);
        std::vector<HistoryEntry> before;
        for (int i = 0; i < 5; ++i)
            before.push_back(saved(failing, Target::folder("/t"), 1'000 + i));
        // Taken before the failure is armed, so the comparisons below cover nothing but the
        // failing save.
        std::string indexBefore = test::contents(d + "/index.json");
        auto filesBefore = test::namesIn(d);

        ops->armed = true;
        ScanResult result{test::exampleTree(), 0};
        auto outcome = failing.save(result, Target::folder("/t"), {}, 9'000);
        ops->armed = false;

        SCOPED_TRACE(static_cast<int>(step));
        ASSERT_TRUE(std::holds_alternative<StoreError>(outcome));
        EXPECT_EQ(std::get<StoreError>(outcome).code, code);
        EXPECT_EQ(std::get<StoreError>(outcome).description, description);
        EXPECT_EQ(test::contents(d + "/index.json"), indexBefore);
        // The oldest record was not pruned for a save that failed.
        for (const auto& e : before)
            EXPECT_TRUE(failing.load(e)) << e.id;
        // No temporary leftovers; only a failed index leaves the new snapshot, unlisted.
        for (const auto& f : test::namesIn(d)) {
            if (filesBefore.count(f)) continue;
            // The record gets its name before the index is replaced. If that replacement fails,
            // the finished snapshot is already in place but unlisted; a failure at an earlier step
            // must leave no new file.
            EXPECT_EQ(step, Step::rename) << f;
            EXPECT_NE(f.rfind(".tmp", 0), 0u) << f;
        }
    }
}

// A delete writes the index before it removes the file. When the write fails the file must still
// be there, or the index would list a record that cannot be opened.
TEST_F(StoreTest, DeleteThatCannotWriteTheIndexKeepsTheRecord) {
    auto ops = std::make_shared<FailingOps>(FailingOps::Step::write, ENOSPC);
    Store failing(dir, ops);
    auto entry = saved(failing, Target::folder("/t"), 1'000);
    ops->armed = true;
    auto error = failing.remove(entry);
    ops->armed = false;
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, ENOSPC);
    EXPECT_EQ(failing.loadIndex(), std::vector<HistoryEntry>{entry});
    EXPECT_TRUE(failing.load(entry));
}

// Whether another holder could take the store folder's lock right now.
bool lockIsFree(const std::string& dir) {
    // A separate open gives a separate file description, and flock locks belong to descriptions.
    // The probe therefore conflicts with a lock held by this very process, which is what lets
    // LockCheckingOps use it from inside a save.
    int fd = ::open(Paths::join(dir, Store::lockName).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return true; // no lock file, no holder
    // LOCK_NB makes the probe return at once instead of waiting for the holder, which here may be
    // its own caller. If it does get the lock, closing the descriptor gives it up again.
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

// Checks, at every change to the folder's names, that the folder's lock is held.
class LockCheckingOps : public FileOps {
public:
    explicit LockCheckingOps(std::string dir)
        : dir_(std::move(dir)) {}
    // Mutable because the overridden operations are const. Changes are collected as text, so a
    // failed comparison prints which ones were made without the lock.
    mutable std::vector<std::string> unlocked; // the changes made without the lock

    int renameNoReplace(const std::string& a, const std::string& b) const override {
        // Noted before the real call, so the lock is probed while the change is still to come and
        // not after a caller might have released it.
        note("take a name " + b);
        return FileOps::renameNoReplace(a, b);
    }
    int rename(const std::string& a, const std::string& b) const override {
        note("replace " + b);
        return FileOps::rename(a, b);
    }
    int remove(const std::string& p) const override {
        // Removing a temporary is exempt: no index entry names one, so the lock is not demanded
        // for it.
        if (p.find("/.tmp-") == std::string::npos) note("remove " + p);
        return FileOps::remove(p);
    }

private:
    // A free lock at this moment means that the store is about to change a name without holding
    // it.
    void note(const std::string& what) const {
        if (lockIsFree(dir_)) unlocked.push_back(what);
    }
    std::string dir_;
};

// Covers the ways the store changes names: taking a record name, replacing the index, pruning,
// deleting and writing an index directly. Seven saves leave five entries and one delete leaves
// four.
TEST_F(StoreTest, TheIndexIsReadAndWrittenAndRecordsRemovedUnderTheLock) {
    auto ops = std::make_shared<LockCheckingOps>(dir);
    Store locked(dir, ops);
    std::vector<HistoryEntry> all;
    for (int i = 0; i < 7; ++i) // the last two prune
        all.push_back(saved(locked, Target::folder("/t"), 1'000 + i));
    EXPECT_FALSE(locked.remove(all.back()));
    EXPECT_FALSE(locked.writeIndex(locked.loadIndex()));
    EXPECT_EQ(ops->unlocked, std::vector<std::string>{});
    EXPECT_TRUE(lockIsFree(dir)) << "released once done";
    EXPECT_EQ(locked.loadIndex().size(), 4u);
    // Private, and nothing else: no entry names it, no clean-up takes it.
    EXPECT_EQ(test::statOf(Paths::join(dir, Store::lockName)).st_mode & 07777, 0600u);
    EXPECT_FALSE(Records::isRecordName(Store::lockName));
}

// This process holds the lock while a child tries to save. The child must stay silent until the
// lock is released and then succeed, and the pipe carries its answer.
TEST_F(StoreTest, ASaveWaitsForTheLockAnotherHolds) {
    saved(store, Target::folder("/t"), 1'000);
    int fd = ::open(Paths::join(dir, Store::lockName).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(fds[0]);
        ::close(fd); // the parent's lock stays: the description is shared, but the parent holds it
        // The child makes a Store of its own, which opens the lock file again and so competes with
        // the parent's lock. The inherited descriptor would share that lock and not wait.
        ScanResult result{test::exampleTree(), 0};
        const bool ok =
            std::holds_alternative<HistoryEntry>(Store(dir).save(result, Target::folder("/u"), {}, 2'000));
        // One byte tells the parent how the save ended. The child then leaves through _exit,
        // because a normal return would run the fixture's destructors and delete the folder the
        // parent is still using.
        const char c = ok ? 'y' : 'n';
        ::_exit(::write(fds[1], &c, 1) == 1 ? 0 : 1);
    }
    ::close(fds[1]);
    // A poll result of 0 means that 300 milliseconds went by without an answer, as expected of a
    // save that is blocked.
    pollfd ready{fds[0], POLLIN, 0};
    EXPECT_EQ(::poll(&ready, 1, 300), 0) << "the save went ahead while the lock was held";
    // Reading the index works while the lock is held, so loadIndex does not wait for it.
    EXPECT_EQ(store.loadIndex().size(), 1u);
    ::close(fd); // releases it
    char c = 0;
    // Blocks until the child answers. The parent has closed its own writing end, so if the child
    // died the read would return 0 and fail the test instead of hanging.
    EXPECT_EQ(::read(fds[0], &c, 1), 1);
    EXPECT_EQ(c, 'y');
    ::close(fds[0]);
    // Reaps the child. The entry count that follows is 2 because the child saved another place,
    // "/u", into the same folder.
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_EQ(store.loadIndex().size(), 2u);
}

// The lock file must be a regular file. A link could lead the store to a file elsewhere, and
// opening a FIFO can block, so both must end the save with an error before a record or temporary
// is left behind.
TEST_F(StoreTest, ALockFileThatIsNoFileRefusesTheSaveAndTouchesNothing) {
    saved(store, Target::folder("/t"), 1'000);
    const std::string indexBefore = test::contents(dir + "/index.json");
    ASSERT_EQ(::unlink(Paths::join(dir, Store::lockName).c_str()), 0);
    test::writeFile(tmp / "elsewhere", 3);
    for (bool link : {true, false}) {
        SCOPED_TRACE(link ? "a link" : "a FIFO");
        // Clears what the previous round planted. In the first round the name is already gone and
        // the unlink simply fails.
        const std::string lock = Paths::join(dir, Store::lockName);
        ::unlink(lock.c_str());
        if (link)
            test::makeSymlink(tmp / "elsewhere", lock);
        else
            ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0);
        const auto before = test::namesIn(dir);
        ScanResult result{test::exampleTree(), 0};
        auto outcome = store.save(result, Target::folder("/t"), {}, 2'000);
        ASSERT_TRUE(std::holds_alternative<StoreError>(outcome));
        EXPECT_FALSE(std::get<StoreError>(outcome).description.empty());
        EXPECT_EQ(test::namesIn(dir), before) << "no record, no temporary left";
        EXPECT_EQ(test::contents(dir + "/index.json"), indexBefore);
    }
    // The file behind the link keeps its 3 bytes, so it was neither truncated nor written to.
    EXPECT_EQ(test::contents(tmp / "elsewhere").size(), 3u);
}

// Records that no entry lists go once an hour old; nothing else in the folder does.
TEST_F(StoreTest, ASaveRemovesRecordsNoEntryListsOnceTheyAreAnHourOld) {
    // The real time, so files written during the test count as new until their times are set back
    // below.
    const double now = static_cast<double>(std::time(nullptr));
    // A listed record a day old. It must survive the clean-up because the index names it, although
    // its file is given the same age as those that are removed.
    auto listedOld = saved(store, Target::folder("/t"), now - 86'400);
    test::writeFile(tmp / "outside", 10);
    struct Case {
        const char* name;
        double age; // seconds before `now`
        enum { file, link, folder } what;
        bool kept;
    };
    // A file goes only if three things hold together: a record name, a regular file and an age
    // over an hour. The second case is 3,700 seconds old, 100 more than the hour, and each kept
    // case misses one condition.
    const Case cases[] = {
        {"20000101-000000.json", 7'200, Case::file, false},   // unlisted, two hours old
        {"20000101-000000-2.json", 3'700, Case::file, false}, // just past the hour
        {"20000101-000001.json", 600, Case::file, true},      // another process may yet list it
        {"20000101-000002.json", 7'200, Case::link, true},    // no file of ours
        {"20000101-000003.json", 7'200, Case::folder, true},
        {"20000101-000004.json.bak", 7'200, Case::file, true}, // not a name the store writes
        {"notes.json", 7'200, Case::file, true},
    };
    for (const auto& c : cases) {
        const std::string path = Paths::join(dir, c.name);
        if (c.what == Case::link)
            test::makeSymlink(tmp / "outside", path);
        else if (c.what == Case::folder)
            test::makeDir(path);
        else
            spit(path, "{}");
    }
    // The listed record, the index and the lock file are as old.
    for (const std::string& name : {listedOld.id, std::string("index.json"), std::string(Store::lockName)})
        ASSERT_TRUE(test::namesIn(dir).count(name)) << name;
    // Goes through the real folder and not just the cases, so the listed record, the index and the
    // lock file are set back two hours as well. That way their age cannot be what saves them.
    for (const auto& name : test::namesIn(dir)) {
        double age = 7'200;
        for (const auto& c : cases)
            if (name == c.name) age = c.age;
        const timespec times[2] = {{static_cast<time_t>(now - age), 0}, {static_cast<time_t>(now - age), 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, Paths::join(dir, name).c_str(), times, AT_SYMLINK_NOFOLLOW), 0)
            << name;
    }

    // This one save runs the clean-up, and its own record is of course listed from then on.
    auto fresh = saved(store, Target::folder("/u"), now);
    auto files = test::namesIn(dir);
    for (const auto& c : cases)
        EXPECT_EQ(files.count(c.name), c.kept ? 1u : 0u) << c.name;
    for (const std::string& name :
         {listedOld.id, fresh.id, std::string("index.json"), std::string(Store::lockName)})
        EXPECT_TRUE(files.count(name)) << name;
    EXPECT_EQ(test::contents(tmp / "outside").size(), 10u);
    EXPECT_EQ(store.loadIndex().size(), 2u);
}

// With the index missing or refused every record is unlisted: then none is removed.
TEST_F(StoreTest, UnlistedRecordsStayWhenTheIndexCouldNotBeRead) {
    // The record is aged two hours below, so by age, name and file type it qualifies for removal.
    // What must protect it is that the save could not read the index and so cannot know what was
    // listed.
    const double now = static_cast<double>(std::time(nullptr));
    for (const char* index : {"", "[{\"id\":"}) {
        SCOPED_TRACE(index[0] ? "refused" : "missing");
        TempDir where;
        Store s(where / "store");
        auto old = saved(s, Target::folder("/t"), now - 86'400);
        if (index[0])
            spit(where / "store/index.json", index);
        else
            ASSERT_EQ(::unlink((where / "store/index.json").c_str()), 0);
        const timespec times[2] = {{static_cast<time_t>(now - 7'200), 0},
                                   {static_cast<time_t>(now - 7'200), 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, (where / "store/" + old.id).c_str(), times, 0), 0);
        saved(s, Target::folder("/t"), now);
        EXPECT_TRUE(test::namesIn(where / "store").count(old.id));
        // Nor, for a refused index, by a later save, which finds an index it can read again: the
        // one it could not read is kept beside it, and while it is there the records it listed
        // are not taken for lost. (An index someone removed lists nothing to keep.)
        if (!index[0]) continue;
        // The save before this one wrote a readable index that does not list the old record.
        // Without index.json.unread this save would take the record for an abandoned one and
        // delete it.
        saved(s, Target::folder("/t"), now + 1);
        EXPECT_TRUE(test::namesIn(where / "store").count(old.id));
        EXPECT_EQ(test::contents(where / "store/index.json.unread"), index);
    }
}

TEST_F(StoreTest, AStoreFolderFoundOpenToOthersIsMadePrivate) {
    test::makeDir(tmp / "share");
    test::makeDir(dir);
    // chmod after creating the folder, because the mode given to mkdir is reduced by the umask.
    ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
    saved(store, Target::folder("/t"), 1'000);
    EXPECT_EQ(test::statOf(dir).st_mode & 07777, 0700u);
    EXPECT_EQ(test::statOf(tmp / "share").st_mode & 07777, 0755u) << "only the store's own folder";

    // A delete too writes to it.
    auto kept = saved(store, Target::folder("/t"), 2'000);
    ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
    EXPECT_FALSE(store.remove(kept));
    EXPECT_EQ(test::statOf(dir).st_mode & 07777, 0700u);
}

// The store folder is a link to a folder open to everyone. Records are written and read through
// it, but neither the link nor the mode of its target may change.
TEST_F(StoreTest, AStoreFolderThatIsALinkIsUsedButNotChanged) {
    test::makeDir(tmp / "share");
    test::makeDir(tmp / "real", 0777);
    ASSERT_EQ(::chmod((tmp / "real").c_str(), 0777), 0);
    test::makeSymlink(tmp / "real", dir);
    auto kept = saved(store, Target::folder("/t"), 1'000);
    EXPECT_TRUE(store.load(kept));
    EXPECT_EQ(test::statOf(tmp / "real").st_mode & 07777, 0777u);
    // statOf reports on the link itself, so this shows that the store did not replace it with a
    // folder of its own.
    EXPECT_TRUE(S_ISLNK(test::statOf(dir).st_mode));
}

TEST_F(StoreTest, AStoreFolderOfAnotherUserIsNotChanged) {
    // Giving a folder to another user takes root's rights. Root can still save there, so the save
    // succeeds and only the mode is under test.
    if (!test::isRoot()) GTEST_SKIP() << "needs root, to give the folder away";
    test::makeDir(tmp / "share");
    test::makeDir(dir, 0777);
    ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
    ASSERT_EQ(::chown(dir.c_str(), 65534, 65534), 0);
    saved(store, Target::folder("/t"), 1'000);
    EXPECT_EQ(test::statOf(dir).st_mode & 07777, 0777u);
}

// A chain of folders `depth` levels below the root, each large enough to stay a node.
ScanResult chainOf(int depth) {
    // Builds the chain from the top, setting a folder's size before stepping into its child. After
    // `depth` steps `last` is the deepest folder, so the tree has depth + 1 nodes.
    auto root = std::make_unique<Node>("/t", true, std::nullopt, nullptr);
    Node* last = root.get();
    for (int i = 0; i < depth; ++i) {
        // Sizes shrink by one per level, so no folder is larger than the one that holds it.
        last->size = 2'000'000'000 - i;
        last = last->addChild("d" + std::to_string(i), true, Category::other);
    }
    last->size = 2'000'000;
    return ScanResult{std::move(root), 0};
}

// Tests both sides of the depth limit. A tree of Tree::maxDepth levels is saved and opens whole;
// one more level gives EINVAL before the store touches the disk.
TEST_F(StoreTest, ATreeDeeperThanAnyRecordIsRefusedBeforeAnythingIsWritten) {
    {
        ScanResult deepest = chainOf(Tree::maxDepth);
        auto outcome = store.save(deepest, Target::folder("/t"), DiskSpace{1, 0}, 1'000);
        ASSERT_TRUE(std::holds_alternative<HistoryEntry>(outcome)) << "a tree as deep as any is kept";
        auto opened = store.load(std::get<HistoryEntry>(outcome));
        ASSERT_TRUE(opened);
        int depth = 0;
        // Counts steps down the chain, not nodes, so a root without children has depth 0. Reaching
        // Records::maxDepth shows that no level was cut off on the way through the file.
        for (const Node* n = opened->root.get(); !n->children.empty(); n = n->children[0])
            ++depth;
        EXPECT_EQ(depth, Records::maxDepth);
    }
    const auto filesBefore = test::namesIn(dir);
    const std::string indexBefore = test::contents(dir + "/index.json");
    // Tried once in the folder already in use and once in one that does not exist, since a save
    // that checked too late would leave the first changed or the second created.
    for (const std::string& folder : {dir, tmp / "new/ときろ"}) {
        SCOPED_TRACE(folder);
        Store s(folder);
        ScanResult tooDeep = chainOf(Tree::maxDepth + 1);
        auto outcome = s.save(tooDeep, Target::folder("/t"), DiskSpace{1, 0}, 2'000);
        ASSERT_TRUE(std::holds_alternative<StoreError>(outcome));
        EXPECT_EQ(std::get<StoreError>(outcome).code, EINVAL);
        EXPECT_EQ(std::get<StoreError>(outcome).description, Wording::recordTooDeep);
    }
    EXPECT_EQ(test::namesIn(dir), filesBefore);
    EXPECT_EQ(test::contents(dir + "/index.json"), indexBefore);
    EXPECT_TRUE(test::namesIn(tmp.path()).count("new") == 0) << "not even the folder is made";
}

// The records menu shows a record's own total: its root's size, in the index, and read from the
// head of the snapshot for an index from before it was kept there.
TEST_F(StoreTest, TheIndexGivesEachRecordsOwnTotal) {
    auto a = saved(store, Target::folder("/t"), 1'000);
    EXPECT_EQ(a.size, 5'014'068);
    ASSERT_EQ(store.loadIndex(), std::vector<HistoryEntry>{a});
    // Checks the text of the index, as loadIndex alone could not tell a stored size from one read
    // out of the snapshot.
    EXPECT_NE(test::contents(dir + "/index.json").find(R"("free":400,"size":5014068})"), std::string::npos);

    // An older index, without the key; snapshots of several heads.
    auto b = saved(store, Target::folder("/t"), 2'000);
    // The places stand before the root, so the size can be far into the file. A thousand of them
    // at up to 114 bytes make about 114,000 bytes to get past before "s":77.
    const std::string head = R"({"version":1,"unreadable":0,"places":[)";
    std::string manyPlaces;
    for (int i = 0; i < 1'000; ++i)
        manyPlaces += (i ? ",[\"/r/" : "[\"/r/") + std::string(100, 'p') + std::to_string(i) + "\",13]";
    struct Planted {
        const char* id;
        std::string text;
        std::optional<std::int64_t> size;
    };
    // A size counts only if it is a number that stands before the children. A string, a size after
    // the children, text that is no record and an empty file give none. The last case shows that
    // the other keys may come in a different order and that a negative number is passed on as it
    // is.
    const std::vector<Planted> planted = {
        {"20000101-000001.json", head + manyPlaces + R"(],"root":{"n":"/r","d":true,"s":77,"k":[]}})", 77},
        // The writer puts the size before the children; a text that does not is not read through.
        {"20000101-000002.json",
         R"({"version":1,"unreadable":0,"root":{"n":"/r","d":true,"k":[{"n":"a","d":false,"s":5}],"s":9}})",
         std::nullopt},
        {"20000101-000003.json", R"({"version":1,"unreadable":0,"root":{"n":"/r","d":true,"s":"9"}})",
         std::nullopt},
        {"20000101-000004.json", "not a record", std::nullopt},
        {"20000101-000005.json", std::string(), std::nullopt},
        {"20000101-000006.json", R"({"version":1,"root":{"n":"/r","s":-3,"d":true},"unreadable":0})", -3},
    };
    // Only six fields are given, so `size` stays unset and the index is written without it. The
    // third entry has no file, which must leave its size empty and still keep it listed.
    std::vector<HistoryEntry> older{{a.id, a.date, a.kind, a.path, a.total, a.free},
                                    {b.id, b.date, b.kind, b.path, b.total, b.free},
                                    {"20000101-000009.json", 5, "folder", "/gone", 0, 0}};
    for (std::size_t i = 0; i < planted.size(); ++i) {
        spit(Paths::join(dir, planted[i].id), planted[i].text);
        older.push_back(
            {planted[i].id, 10.0 + static_cast<double>(i), "folder", "/p" + std::to_string(i), 0, 0});
    }
    ASSERT_FALSE(store.writeIndex(older));
    // Makes sure the planted index has no size at all, so the sizes checked next can only come
    // from the snapshots.
    ASSERT_EQ(test::contents(dir + "/index.json").find("\"size\""), std::string::npos);
    auto index = store.loadIndex();
    ASSERT_EQ(index.size(), older.size());
    std::map<std::string, std::optional<std::int64_t>> sizes;
    for (const auto& e : index)
        sizes[e.id] = e.size;
    EXPECT_EQ(sizes[a.id], 5'014'068);
    EXPECT_EQ(sizes[b.id], 5'014'068);
    EXPECT_EQ(sizes["20000101-000009.json"], std::nullopt) << "no snapshot";
    for (const auto& p : planted)
        EXPECT_EQ(sizes[p.id], p.size) << p.id;
    // The next save keeps what it read.
    saved(store, Target::folder("/u"), 3'000);
    const std::string text = test::contents(dir + "/index.json");
    EXPECT_NE(text.find(R"("id":")" + b.id + R"(",)"), std::string::npos);
    // The size 77 was read from a snapshot by an earlier load, and the save of another place has
    // now written it into the index, so it need not be looked up again.
    EXPECT_NE(text.find(R"("path":"/p0","total":0,"free":0,"size":77})"), std::string::npos);
}

TEST(StorePlaces, KindAndTargetRoundTrip) {
    EXPECT_EQ(Store::kind(Target::wholeDisk()), "whole");
    EXPECT_EQ(Store::kind(Target::home()), "home");
    EXPECT_EQ(Store::kind(Target::folder("/x")), "folder");
    EXPECT_EQ(Store::kind(Target::imported("/x", "nas")), "import");
    struct Case {
        const char* kind;
        Target expected;
    };
    // Kinds are compared exactly, so "Whole" is not "whole". A kind that is not known becomes a
    // folder with the entry's path, whereas "import" stays an import even when its path names no
    // origin.
    for (const auto& c : std::vector<Case>{{"whole", Target::wholeDisk()},
                                           {"home", Target::home()},
                                           {"folder", Target::folder("/p")},
                                           {"Whole", Target::folder("/p")},
                                           // Never a local folder, even without an origin.
                                           {"import", Target::imported("/p", "")},
                                           {"", Target::folder("/p")}})
        EXPECT_EQ(Store::target({"x.json", 0, c.kind, "/p", 0, 0}), c.expected) << c.kind;
}

TEST(StorePlaces, DefaultDirectoryFollowsXdgDataHome) {
    const char* saved = std::getenv("XDG_DATA_HOME");
    // Copied before the first setenv, because changing the variable may invalidate the pointer
    // getenv returned.
    std::optional<std::string> keep = saved ? std::optional<std::string>(saved) : std::nullopt;
    setenv("XDG_DATA_HOME", "/data/me", 1);
    EXPECT_EQ(Store::defaultDirectory(), "/data/me/ときろ");
    // A relative value is ignored and not resolved against the working directory, so the result is
    // the same as with the variable unset.
    setenv("XDG_DATA_HOME", "relative", 1);
    EXPECT_EQ(Store::defaultDirectory(), Paths::homeDirectory() + "/.local/share/ときろ");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(Store::defaultDirectory(), Paths::homeDirectory() + "/.local/share/ときろ");
    // Restores the value for later tests in this process. If there was none, the unsetenv above
    // has already left things as they were.
    if (keep) setenv("XDG_DATA_HOME", keep->c_str(), 1);
}

} // namespace
} // namespace tokiro
