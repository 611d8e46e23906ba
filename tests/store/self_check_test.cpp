#include "store/format.h"
#include "store/self_check.h"
#include "support/fixture.h"

#include <algorithm>
#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <sstream>
#include <unistd.h>

namespace tokiro {
namespace {

// The check's output and result with the temporary folder at `folder`, its saves made by
// `save` when given.
std::pair<bool, std::string> runIn(const std::string& folder, const SaveRecord* save = nullptr) {
    const char* saved = std::getenv("TMPDIR");
    std::string keep = saved ? saved : "";
    setenv("TMPDIR", folder.c_str(), 1);
    testing::internal::CaptureStdout();
    bool ok = save ? storeTest(*save) : storeTest();
    std::string out = testing::internal::GetCapturedStdout();
    if (saved)
        setenv("TMPDIR", keep.c_str(), 1);
    else
        unsetenv("TMPDIR");
    return {ok, out};
}

TEST(StoreSelfCheck, PassesAndLeavesNothingBehind) {
    test::TempDir tmp;
    auto [ok, out] = runIn(tmp.path());
    EXPECT_TRUE(ok);
    EXPECT_EQ(out, "記録の試験 OK\n");
    EXPECT_TRUE(test::namesIn(tmp.path()).empty());
}

// Record files are left where they are; everything else is written and removed as usual.
class KeepsRecordFiles : public FileOps {
public:
    int remove(const std::string& path) const override {
        if (Records::isRecordName(path.substr(path.rfind('/') + 1))) return 0;
        return FileOps::remove(path);
    }
};

// Store::save as it would be if it kept `keep` records of a place instead of five: the
// store's own save with its removals of record files left out, then the index rewritten to
// the newest `keep` entries and the files of the others removed.
SaveRecord keeping(int keep) {
    auto entries = std::make_shared<std::vector<HistoryEntry>>(); // newest first
    return [entries, keep](const Store& store, const ScanResult& result, const Target& target,
                           const DiskSpace& space, double now) -> std::variant<HistoryEntry, StoreError> {
        const Store lenient(store.directory(), std::make_shared<KeepsRecordFiles>());
        auto outcome = lenient.save(result, target, space, now);
        auto* entry = std::get_if<HistoryEntry>(&outcome);
        if (!entry) return outcome;
        entries->insert(entries->begin(), *entry);
        for (std::size_t i = static_cast<std::size_t>(keep); i < entries->size(); ++i)
            ::unlink((store.directory() + "/" + (*entries)[i].id).c_str());
        if (entries->size() > static_cast<std::size_t>(keep)) entries->resize(static_cast<std::size_t>(keep));
        if (auto error = store.writeIndex(*entries)) return *error;
        return outcome;
    };
}

// The seam itself changes nothing: the store's own save, passed in, passes as before.
TEST(StoreSelfCheck, TheStoresOwnSavePassedInPasses) {
    test::TempDir tmp;
    const SaveRecord save = [](const Store& store, const ScanResult& result, const Target& target,
                               const DiskSpace& space,
                               double now) { return store.save(result, target, space, now); };
    auto [ok, out] = runIn(tmp.path(), &save);
    EXPECT_TRUE(ok);
    EXPECT_EQ(out, "記録の試験 OK\n");
    EXPECT_TRUE(test::namesIn(tmp.path()).empty());
    // And so does a save that keeps five the long way round, as the faults below are made.
    const SaveRecord five = keeping(5);
    std::tie(ok, out) = runIn(tmp.path(), &five);
    EXPECT_TRUE(ok);
    EXPECT_EQ(out, "記録の試験 OK\n");
    EXPECT_TRUE(test::namesIn(tmp.path()).empty());
}

// A save that keeps six records of a place fails both the count of what is listed and the
// removal of old files, though the index reader, which keeps five, hides the sixth.
TEST(StoreSelfCheck, ASaveThatKeepsSixFailsBothPruningChecks) {
    test::TempDir tmp;
    const SaveRecord six = keeping(6);
    auto [ok, out] = runIn(tmp.path(), &six);
    EXPECT_FALSE(ok);
    EXPECT_EQ(out, "NG: 同じ場所は5件だけ残る（6件）\n"
                   "NG: 古いファイルが消える\n"
                   "記録の試験 NG\n");
    EXPECT_TRUE(test::namesIn(tmp.path()).empty());
}

// A save that lists five but removes no file fails the second alone.
TEST(StoreSelfCheck, ASaveThatRemovesNoFileFailsTheRemovalCheck) {
    test::TempDir tmp;
    const SaveRecord save = [](const Store& store, const ScanResult& result, const Target& target,
                               const DiskSpace& space, double now) {
        return Store(store.directory(), std::make_shared<KeepsRecordFiles>())
            .save(result, target, space, now);
    };
    auto [ok, out] = runIn(tmp.path(), &save);
    EXPECT_FALSE(ok);
    EXPECT_EQ(out, "NG: 古いファイルが消える\n記録の試験 NG\n");
    EXPECT_TRUE(test::namesIn(tmp.path()).empty());
}

// Someone else's folder, or a link to one, under a name the check could have guessed.
TEST(StoreSelfCheck, LeavesWhatIsAlreadyThereAlone) {
    const std::string guessable = "tokiro-test-" + std::to_string(::getpid());
    for (bool link : {false, true}) {
        SCOPED_TRACE(link ? "a link" : "a folder");
        test::TempDir tmp;
        const std::string theirs = tmp / "theirs";
        test::makeDir(theirs);
        std::ofstream(theirs + "/index.json") << "their index";
        // Named as a snapshot dated 1,000,000 would be in UTC: 11 days, 13 hours, 46 minutes and
        // 40 seconds after the epoch.
        std::ofstream(theirs + "/19700112-134640.json") << "their file";
        if (link)
            test::makeSymlink(theirs, tmp / guessable);
        else
            std::rename(theirs.c_str(), (tmp / guessable).c_str());
        // With a link the files stay in `theirs`; without one the rename has moved them to the
        // guessable name.
        const std::string planted = link ? theirs : tmp / guessable;

        auto [ok, out] = runIn(tmp.path());
        EXPECT_TRUE(ok);
        EXPECT_EQ(out, "記録の試験 OK\n");
        EXPECT_EQ(test::namesIn(planted), (std::set<std::string>{"index.json", "19700112-134640.json"}));
        EXPECT_EQ(test::contents(planted + "/index.json"), "their index");
        EXPECT_EQ(test::contents(planted + "/19700112-134640.json"), "their file");
        const std::set<std::string> before =
            link ? std::set<std::string>{guessable, "theirs"} : std::set<std::string>{guessable};
        EXPECT_EQ(test::namesIn(tmp.path()), before);
    }
}

} // namespace
} // namespace tokiro
