/*
 * Runs --import in the built binary and reads the resulting records back through Store. Both sides
 * meet in one temporary data folder, which the binary is given as XDG_DATA_HOME and which the
 * fixture's Store opens directly. The cases cover a kept record, input that cannot be read, a
 * store that cannot be written and an export too old to keep.
 */
#include "command.h"
#include "store/store.h"
#include "support/fixture.h"
#include "words/format.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace tokiro;

namespace {

// An ncdu export of another machine's /srv: the root folder and one file large enough to be an item.
std::string exportOf(double timestamp) {
    // asize and dsize are equal in each entry, so the expected total does not depend on which one
    // is read: 4096 + 3,000,000 = 3,004,096.
    return "[1,2,{\"progname\":\"ncdu\",\"progver\":\"1.18\",\"timestamp\":" + std::to_string(timestamp) +
           "},[{\"name\":\"/srv\",\"asize\":4096,\"dsize\":4096},"
           "{\"name\":\"disk.img\",\"asize\":3000000,\"dsize\":3000000}]]";
}

// The temporary stream is closed at the end of the statement, so the text is on disk before the
// binary is started.
void write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Members are initialised in the order declared, and each is built from the one before: `dir`,
// then `data`, then `store`. The store's path must stay the one the binary derives from
// XDG_DATA_HOME, or the tests would look in an empty place.
struct Imports {
    test::TempDir dir;
    std::string data = dir / "data";
    Store store{data + "/ときろ"};

    Imports() { test::makeDir(data); }
    // `words` is appended as it stands, so it needs its own leading space, as in " --bytes".
    test::Ran import(const std::string& file, const std::string& words = {}) const {
        return test::runTokiro("--import " + test::shellQuoted(file) + words, {},
                               "XDG_DATA_HOME=" + test::shellQuoted(data));
    }
};

} // namespace

// Kept as the window's import keeps it: the same place and time, so each compares with the other.
TEST(ImportRecord, KeepsTheExportAsARecordOfItsPlace) {
    Imports imports;
    // The record's place is named "nas" after this file name without its date, while the record's
    // date is the timestamp inside the export.
    const std::string file = imports.dir / "nas-2026-12-20.json";
    write(file, exportOf(1'766'200'000));
    const auto ran = imports.import(file);
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.out, "合計 " + format(3'004'096) + "・読めなかった 0件・記録した場所 nas：/srv\n");
    EXPECT_EQ(ran.err, "");
    const auto index = imports.store.loadIndex();
    ASSERT_EQ(index.size(), 1u);
    EXPECT_EQ(Store::target(index[0]), Target::imported("/srv", "nas"));
    EXPECT_EQ(index[0].date, 1'766'200'000);
    const auto loaded = imports.store.load(index[0]);
    ASSERT_TRUE(loaded && loaded->root);
    EXPECT_EQ(loaded->root->size, 3'004'096);

    // With --bytes the entry and folder counts are "-" for an import. The second import of the
    // same file adds a record and does not replace the first, hence two in the index.
    const auto exact = imports.import(file, " --bytes");
    EXPECT_EQ(exact.status, 0);
    EXPECT_EQ(exact.out, "3004096\t0\t-\t-\n");
    EXPECT_EQ(imports.store.loadIndex().size(), 2u);
}

TEST(ImportRecord, WhatCannotBeReadIsSaidAndKeepsNothing) {
    Imports imports;
    write(imports.dir / "notes.json", "{\"not\": \"an export\"}");
    const struct {
        std::string file, err;
    } cases[] = {
        {imports.dir / "missing.json", "tokiro: 読み込めなかった："},
        {imports.dir / "notes.json", "tokiro: 読み込めなかった："},
        {imports.dir.path(), "tokiro: 読み込めなかった："},
    };
    for (const auto& c : cases) {
        const auto ran = imports.import(c.file);
        EXPECT_EQ(ran.status, 1) << c.file;
        EXPECT_EQ(ran.out, "") << c.file;
        // rfind with position 0 tests for a prefix; the rest of the line, the reason, is left
        // open, but it has to be a single line.
        EXPECT_EQ(ran.err.rfind(c.err, 0), 0u) << ran.err;
        EXPECT_EQ(std::count(ran.err.begin(), ran.err.end(), '\n'), 1) << ran.err;
    }
    // The next step puts a plain file at the store's path, which works only if the failed imports
    // created no folder there.
    EXPECT_TRUE(imports.store.loadIndex().empty());

    // A store that cannot be written: the export was read, but no record is made.
    write(imports.data + "/ときろ", "a file where the store's folder would be");
    write(imports.dir / "nas.json", exportOf(1'766'200'000));
    const auto ran = imports.import(imports.dir / "nas.json");
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.out, "");
    EXPECT_EQ(ran.err.rfind("tokiro: 記録を残せなかった：", 0), 0u) << ran.err;
}

// An export older than the five newest records of its place is not kept: said, and not a failure.
TEST(ImportRecord, AnExportOlderThanThePlacesNewestFiveIsNotKept) {
    Imports imports;
    // Five exports one day apart. Their names differ only in the date, so all belong to the place
    // "nas" and fill its five records.
    for (int day = 1; day <= 5; ++day) {
        const std::string file = imports.dir / ("nas-2026-12-0" + std::to_string(day) + ".json");
        write(file, exportOf(1'764'547'200 + day * 86'400));
        ASSERT_EQ(imports.import(file).status, 0);
    }
    const auto before = imports.store.loadIndex();
    ASSERT_EQ(before.size(), 5u);
    // This timestamp is 31 days before the earliest of the five.
    write(imports.dir / "nas-2026-11-01.json", exportOf(1'761'955'200));
    const auto ran = imports.import(imports.dir / "nas-2026-11-01.json");
    EXPECT_EQ(ran.status, 0);
    EXPECT_EQ(ran.err, "tokiro: この場所の新しい5件より古いので、記録には残さなかった\n");
    // The whole index is compared, so the old export must neither be added nor push out one of the
    // five.
    EXPECT_EQ(imports.store.loadIndex(), before);
}
