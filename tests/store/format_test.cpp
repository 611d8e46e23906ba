/*
 * Pins the JSON text of snapshots and of the index: what is written byte for byte, what reading
 * accepts, repairs, skips or refuses, and where depth and length are cut. Most tests either encode
 * hand-built data and read it back, or run a table of texts through a reader, using small builders
 * that vary one part of a text. Some snapshot texts also go through the piecewise reader and the
 * trend's reader, which must come to the same result as reading the whole text. Record names come
 * from local time, so a test that compares a name made from a time holds a Utc while it does.
 */
#include "store/format.h"
#include "store/trend.h"
#include "tree/tree.h"
#include "trees.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <gtest/gtest.h>

namespace tokiro {
namespace {

// The numbers under "c" and first in each "l" pair are categories: 1 is photos, 6 dev, 7 cache, 11
// other. The root's 5,014,068 bytes less 780, 5,096 and a's 5,004,096 leave 4,096 of its own,
// which no key states.
constexpr const char* exampleSnapshot =
    R"({"version":1,"unreadable":3,"root":{"n":"/t","d":true,"s":5014068,"l":[[1,780],[7,5096]],)"
    R"("k":[{"n":"a","d":true,"s":5004096,"c":6,"k":[{"n":"big.bin","d":false,"s":5000000,"c":11}]}]}})";
// The id follows from the date: 1,000,006 seconds are 11 days and 49,606 seconds, which is
// 13:46:46 on 12 January 1970 in UTC.
constexpr const char* exampleIndex =
    R"([{"id":"19700112-134646.json","date":1000006,"kind":"folder","path":"/t","total":1000,"free":400}])";

// Runs a block with the process's time zone set to UTC.
class Utc {
public:
    // The old value is copied because the pointer from getenv may not survive the setenv. tzset
    // makes the C library take up the change.
    Utc() {
        if (const char* tz = std::getenv("TZ")) saved_ = tz;
        setenv("TZ", "UTC", 1);
        tzset();
    }
    // Runs also when an ASSERT returns early from a test, so later tests in the process get back
    // the zone they started with.
    ~Utc() {
        if (saved_)
            setenv("TZ", saved_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Empty when TZ was not set at all, which is not the same as TZ set to empty text; the
    // destructor then removes the variable.
    std::optional<std::string> saved_;
};

TEST(RecordFormat, WritesTheExamplesByteForByte) {
    ScanResult result{test::exampleTree(), 3};
    EXPECT_EQ(Records::encodeSnapshot(result), exampleSnapshot);

    // The snapshot above holds no name made from a time, so the zone matters only from here on.
    Utc utc;
    auto name = Records::fileName(1'000'006);
    ASSERT_TRUE(name);
    // The entry is given no size of its own, so its text has no "size" key.
    HistoryEntry entry{*name, 1'000'006, "folder", "/t", 1'000, 400};
    EXPECT_EQ(Records::encodeIndex({entry}), exampleIndex);
}

TEST(RecordFormat, ExampleSnapshotReadsBack) {
    auto result = Records::readSnapshot(exampleSnapshot);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->unreadable, 3);
    const Node& root = *result->root;
    EXPECT_EQ(root.name, "/t");
    EXPECT_EQ(root.size, 5'014'068);
    EXPECT_EQ(root.category, std::nullopt);
    EXPECT_EQ(root.loose.get(Category::photos), 780);
    EXPECT_EQ(root.loose.get(Category::cache), 5'096);
    ASSERT_EQ(root.children.size(), 1u);
    const Node& a = *root.children[0];
    // Reading has to set the parent links too: path() below climbs them to put "/t", "a" and
    // "big.bin" together.
    EXPECT_EQ(a.parent, &root);
    EXPECT_EQ(a.category, Category::dev);
    ASSERT_EQ(a.children.size(), 1u);
    EXPECT_EQ(a.children[0]->name, "big.bin");
    EXPECT_FALSE(a.children[0]->isDirectory);
    EXPECT_EQ(a.children[0]->path(), "/t/a/big.bin");
}

TEST(RecordFormat, BareNodeHasOnlyItsThreeKeys) {
    // No category, loose pairs, children, time or count: their keys are left out, not written as
    // null or zero.
    ScanResult result{std::make_unique<Node>("/x", true, std::nullopt, nullptr), 0};
    EXPECT_EQ(Records::encodeSnapshot(result),
              R"({"version":1,"unreadable":0,"root":{"n":"/x","d":true,"s":0}})");
}

TEST(RecordFormat, WhatTheWalkMetReadsBack) {
    ScanResult result{std::make_unique<Node>("/x", true, std::nullopt, nullptr), 2};
    result.entries = 12;
    result.folders = 3;
    result.seconds = 0.1;
    // The byte 0xFF cannot occur in UTF-8, so the second path goes through the repair. The error
    // numbers are stored as they are, 13 for EACCES and 2 for ENOENT.
    result.places = {{"/x/a", EACCES}, {"/x/b\xff", ENOENT}};
    // The middle piece is an ordinary literal, since a raw one would keep \xEF as four characters
    // instead of one byte.
    EXPECT_EQ(Records::encodeSnapshot(result),
              R"({"version":1,"unreadable":2,"entries":12,"folders":3,"seconds":0.1,)"
              "\"places\":[[\"/x/a\",13],[\"/x/b\xEF\xBF\xBD\",2]],"
              R"("root":{"n":"/x","d":true,"s":0}})");
    auto back = Records::readSnapshot(Records::encodeSnapshot(result));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->entries, 12);
    EXPECT_EQ(back->folders, 3);
    // Compared without tolerance: the digits written must read back as the very same double.
    EXPECT_EQ(back->seconds, 0.1);
    // A name that was not UTF-8 reads back mended, as names in the tree do.
    EXPECT_EQ(back->places, (std::vector<UnreadablePlace>{{"/x/a", EACCES}, {"/x/b\xEF\xBF\xBD", ENOENT}}));
    // Two places for a count of 2, so the list is whole. A count of 3 with no places reads as cut
    // in the table of reading rules.
    EXPECT_FALSE(back->placesCut);
}

TEST(RecordFormat, ThePatternsOfAWalkReadBackAndRecordsWithoutThemHaveNone) {
    ScanResult result{std::make_unique<Node>("/x", true, std::nullopt, nullptr), 0};
    // Plain text, a byte that is not UTF-8 (the lone 0xE9 becomes U+FFFD) and a quote that JSON
    // must escape.
    result.exclusions = {"*.iso", "caf\xe9", "a\"b"};
    result.excluded = 7;
    const std::string text = Records::encodeSnapshot(result);
    EXPECT_EQ(text, "{\"version\":1,\"unreadable\":0,\"exclude\":[\"*.iso\",\"caf\xEF\xBF\xBD\",\"a\\\"b\"],"
                    "\"excluded\":7,\"root\":{\"n\":\"/x\",\"d\":true,\"s\":0}}");
    auto back = Records::readSnapshot(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->exclusions, (std::vector<std::string>{"*.iso", "caf\xEF\xBF\xBD", "a\"b"}));
    EXPECT_EQ(back->excluded, 7);

    // Five more than the limit go in and exactly the limit comes back, without the record being
    // refused. This checks the round trip and does not tell which side cut the list.
    std::vector<std::string> many(Records::exclusionLimit + 5, "p");
    result.exclusions = many;
    back = Records::readSnapshot(Records::encodeSnapshot(result));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->exclusions.size(), static_cast<std::size_t>(Records::exclusionLimit));
}

TEST(RecordFormat, DatesReadBackExactly) {
    std::vector<HistoryEntry> entries;
    // Gives each date a place of its own, so that the cap of five per place drops none, and a
    // suffix from 2 up, since -1 is no record name. Braces evaluate left to right, so the id sees
    // n before the place's n++ raises it.
    int n = 0;
    // 1'712'345'678.0000002 becomes the double next above the whole second, about 0.00000024
    // later, which a fixed six decimals would lose.
    for (double d : {0.0, -1.5, 1e-7, 1'712'345'678.123456, 1'712'345'678.0000002, 0.1 + 0.2,
                     8'639'999'999'999.999, -8.64e12, 4.9e-324})
        entries.push_back({"20000101-000000-" + std::to_string(2 + n) + ".json", d, "folder",
                           "/p" + std::to_string(n++), 1, 0});
    auto text = Records::encodeIndex(entries);
    ASSERT_TRUE(text);
    auto back = Records::readIndex(*text);
    ASSERT_TRUE(back);
    // readIndex returns the newest first, so the originals need the same order before they are
    // compared one by one.
    Records::sortNewestFirst(entries);
    ASSERT_EQ(back->size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ((*back)[i].date, entries[i].date) << *text;

    // What a reader would leave out is not written.
    for (double bad : {std::nan(""), 8.64e12 + 0.01, -1e300, std::numeric_limits<double>::infinity()})
        EXPECT_FALSE(Records::encodeIndex({{"20000101-000000.json", bad, "folder", "/p", 0, 0}})) << bad;
}

TEST(RecordFormat, NamesThatAreNotUtf8AreRepairedNotRefused) {
    auto root = std::make_unique<Node>("/t/\xff", true, std::nullopt, nullptr);
    // The child below is large enough not to be folded into this root, so its name is there to
    // check after reading.
    root->size = 3'000'000;
    // Each bad byte becomes one U+FFFD: two for the cut-off sequence E9 80, three for ED A0 80, an
    // encoded surrogate, which UTF-8 forbids. The quote, the backslash and 0x01 are valid and must
    // survive JSON escaping, and the last three bytes are one well-formed character.
    root->addChild("caf\xe9\x80-\xed\xa0\x80\"\\\x01\xe6\x97\xa5", false, Category::other)->size = 2'000'000;
    ScanResult result{std::move(root), 0};
    std::string text = Records::encodeSnapshot(result);
    auto back = Records::readSnapshot(text);
    ASSERT_TRUE(back) << text;
    EXPECT_EQ(back->root->name, "/t/\uFFFD");
    ASSERT_EQ(back->root->children.size(), 1u);
    EXPECT_EQ(back->root->children[0]->name, "caf\uFFFD\uFFFD-\uFFFD\uFFFD\uFFFD\"\\\x01日");
    EXPECT_EQ(back->root->children[0]->size, 2'000'000);
    EXPECT_EQ(back->root->children[0]->category, Category::other);
}

TEST(RecordFormat, FileNamesFromLocalTime) {
    Utc utc;
    // The fraction is dropped, not rounded: 46.9 seconds stay 46.
    EXPECT_EQ(Records::fileName(1'000'006.9), "19700112-134646.json");
    EXPECT_EQ(Records::fileName(1'000'006, 2), "19700112-134646-2.json");
    // Neither value is a calendar time, so there is no name, and a caller has to handle the empty
    // result.
    EXPECT_EQ(Records::fileName(std::nan("")), std::nullopt);
    EXPECT_EQ(Records::fileName(1e300), std::nullopt);
}

TEST(RecordFormat, ValidNames) {
    // The text with a NUL is given its length, since a string made from the bare literal would end
    // at the NUL and test "a" instead. A name may have 255 bytes, and 256 is the first length
    // refused.
    for (const std::string& bad : std::vector<std::string>{"", ".", "..", "../x.json", "a/b", "/",
                                                           std::string("a\0b", 3), std::string(256, 'x')})
        EXPECT_FALSE(Records::isValidName(bad)) << bad;
    for (const std::string& good :
         std::vector<std::string>{"19700112-134646.json", "...", ".json", "a b", std::string(255, 'x')})
        EXPECT_TRUE(Records::isValidName(good));

    // The slash counts: with 4,094 more bytes a path has 4,095 and passes, with 4,095 more it has
    // 4,096 and does not.
    for (const std::string& bad : std::vector<std::string>{"", "relative", "./x", std::string("/a\0b", 4),
                                                           "/" + std::string(4'095, 'x')})
        EXPECT_FALSE(Records::isValidPath(bad)) << bad;
    for (const std::string& good : std::vector<std::string>{"/", "/Users/me", "/" + std::string(4'094, 'x')})
        EXPECT_TRUE(Records::isValidPath(good));
}

// Only what fileName makes: everything else in the folder (the index, temporaries, a user's
// files) is never opened or removed as a record.
TEST(RecordFormat, RecordNamesAreExactlyWhatFileNameMakes) {
    // Second 60 is good, as in a leap second, and a year is padded to four digits, as in 0068. A
    // suffix may go up to 2,147,483,647, the largest signed 32-bit number.
    for (const char* good : {"19700112-134646.json", "19700112-134646-2.json", "99991231-235960-100000.json",
                             "00681231-000000-2147483647.json"})
        EXPECT_TRUE(Records::isRecordName(good)) << good;
    // The near misses matter most: -1 and -02 would be second spellings of names that fileName
    // writes differently, and 2147483648 is one past the largest suffix. Month 13, days 0 and 32,
    // hour 24, minute 60 and second 61 are just out of range.
    for (const char* bad : {"index.json",
                            ".tmp-Ab3xQz",
                            "x.json",
                            "",
                            "19700112-134646",
                            "19700112-134646.JSON",
                            "19700112-134646-1.json",
                            "19700112-134646-02.json",
                            "19700112-134646--2.json",
                            "19700112-134646-+2.json",
                            "19700112-134646-2147483648.json",
                            "19700112-134646-.json",
                            "19701312-134646.json",
                            "19700132-134646.json",
                            "19700100-134646.json",
                            "19700112-244646.json",
                            "19700112-136046.json",
                            "19700112-134661.json",
                            "197001121-34646.json",
                            "119700112-134646.json",
                            "1970011a-134646.json",
                            "../19700112-134646.json",
                            "19700112-134646.json/",
                            "19700112_134646.json"})
        EXPECT_FALSE(Records::isRecordName(bad)) << bad;

    Utc utc;
    // The times reach from about the year 68 to about 9892, so the year fits four digits. Suffix 1
    // has to give a name without a number, since isRecordName refuses -1.
    for (double t : {-6.0e10, 0.0, 1'000'006.0, 2.5e11})
        for (int suffix : {1, 2, 17})
            if (auto name = Records::fileName(t, suffix)) {
                EXPECT_TRUE(Records::isRecordName(*name)) << *name;
            }
}

// Snapshots around one node, to vary one thing at a time.
std::string snapshotWithRoot(const std::string& root) {
    return R"({"version":1,"unreadable":0,"root":)" + root + "}";
}
std::string snapshotWithChild(const std::string& child) {
    // The text is pasted between the brackets, so it may hold several nodes with commas between
    // them. The root's size stays 9 whatever the children's sizes are.
    return snapshotWithRoot(R"({"n":"/r","d":true,"s":9,"k":[)" + child + "]}");
}

TEST(RecordFormat, CountsAndTimesAreOptionalKeysOlderRecordsLack) {
    ScanResult result{std::make_unique<Node>("/x", true, std::nullopt, nullptr), 0};
    result.root->files = 12;
    result.root->mtime = 1'700'000'100;
    Node* big = result.root->addChild("big.bin", false, Category::other);
    big->size = 2'000'000;
    // The file gets a time but no count, so its text has "m" and no "f".
    big->mtime = 1'700'000'000;
    result.root->size = big->size;
    const std::string text = Records::encodeSnapshot(result);
    EXPECT_EQ(text,
              R"({"version":1,"unreadable":0,"root":{"n":"/x","d":true,"s":2000000,"m":1700000100,"f":12,)"
              R"("k":[{"n":"big.bin","d":false,"s":2000000,"c":11,"m":1700000000}]}})");
    auto back = Records::readSnapshot(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->root->files, 12u);
    EXPECT_EQ(back->root->mtime, 1'700'000'100u);
    EXPECT_EQ(back->root->children.at(0)->mtime, 1'700'000'000u);
    // The trend reads the same text.
    Records::TrendBuilder builder({HistoryEntry{}}, {"/x"});
    Records::TrendBuilder::Reader trend(builder, 0);
    trend.feed(text);
    // The "m" and "f" keys must not make this second reader refuse the text.
    EXPECT_EQ(trend.finish(), Records::TrendBuilder::Reader::Outcome::read);

    // A value they cannot be leaves them unknown instead of refusing the record.
    struct Case {
        const char* keys;
        std::uint32_t files;
        Stamp mtime;
    };
    // A wrong type or a fraction leaves the value unknown, and so does a negative count. A time of
    // -5 is raised to 1 instead. 99,999,999,999 does not fit 32 bits and is lowered: a time to the
    // largest value, a count to one below noCount, so that it is not mistaken for unknown.
    const Case cases[] = {
        {"", noCount, noStamp},
        {R"(,"f":0,"m":5)", 0, 5},
        {R"(,"f":-1,"m":-5)", noCount, 1},
        {R"(,"f":"3","m":"5")", noCount, noStamp},
        {R"(,"f":1.5,"m":2.5)", noCount, noStamp},
        {R"(,"f":null,"m":[1])", noCount, noStamp},
        {R"(,"f":99999999999,"m":99999999999)", noCount - 1, UINT32_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        auto r =
            Records::readSnapshot(snapshotWithRoot(std::string(R"({"n":"/","d":true,"s":0)") + c.keys + "}"));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->root->files, c.files);
        EXPECT_EQ(r->root->mtime, c.mtime);
    }
}

TEST(RecordFormat, SnapshotReadingRules) {
    struct Case {
        const char* what;
        std::string text;
        bool accepted;
        // Left out where a case is only about accepting or refusing. An empty function tests
        // false, and calling one would throw, hence the check in the loop below.
        std::function<void(const ScanResult&)> expect = {};
    };
    auto child = [](const ScanResult& r) -> const Node& { return *r.root->children.at(0); };
    // A record is refused when version, unreadable, root or a node's n, d or s is missing or of
    // the wrong type, and when c, l or k has a wrong type other than null. A value of the right
    // type that cannot be used, such as category 12, costs only itself. The root's name is
    // stricter: it must be a valid absolute path, while a bad child name is replaced.
    std::vector<Case> cases = {
        {"not JSON", "{", false},
        {"trailing junk", snapshotWithRoot(R"({"n":"/","d":true,"s":0})") + "x", false},
        {"an array", "[]", false},
        {"a bare number", "1", false},
        {"empty", "", false},
        {"no version", R"({"unreadable":0,"root":{"n":"/","d":true,"s":0}})", false},
        {"no unreadable", R"({"version":1,"root":{"n":"/","d":true,"s":0}})", false},
        {"no root", R"({"version":1,"unreadable":0})", false},
        {"version is text", R"({"version":"1","unreadable":0,"root":{"n":"/","d":true,"s":0}})", false},
        {"unreadable is fractional", R"({"version":1,"unreadable":0.5,"root":{"n":"/","d":true,"s":0}})",
         false},
        {"root is an array", R"({"version":1,"unreadable":0,"root":[]})", false},
        {"root without size", snapshotWithRoot(R"({"n":"/","d":true})"), false},
        {"root without name", snapshotWithRoot(R"({"d":true,"s":0})"), false},
        {"root without folder flag", snapshotWithRoot(R"({"n":"/","s":0})"), false},
        {"folder flag is a number", snapshotWithRoot(R"({"n":"/","d":1,"s":0})"), false},
        {"size is text", snapshotWithRoot(R"({"n":"/","d":true,"s":"0"})"), false},
        {"size beyond 64 bits", snapshotWithRoot(R"({"n":"/","d":true,"s":18446744073709551615})"), false},
        {"name is null", snapshotWithRoot(R"({"n":null,"d":true,"s":0})"), false},
        {"category is text", snapshotWithRoot(R"({"n":"/","d":true,"s":0,"c":"6"})"), false},
        {"children is an object", snapshotWithRoot(R"({"n":"/","d":true,"s":0,"k":{}})"), false},
        {"a child is a number", snapshotWithChild("1"), false},
        {"one bad child rejects all", snapshotWithChild(R"({"n":"a","d":false,"s":1},{"n":"b","d":false})"),
         false},
        {"loose is an object", snapshotWithRoot(R"({"n":"/","d":true,"s":0,"l":{}})"), false},
        {"string invalid UTF-8", snapshotWithRoot("{\"n\":\"/\xff\",\"d\":true,\"s\":0}"), false},
        {"version 2 and unknown keys",
         R"({"version":2,"x":[{"y":[1]}],"unreadable":4,"root":{"n":"/","z":{},"d":true,"s":7}})", true,
         [](const ScanResult& r) {
             // A higher version is read as long as the required keys are there; the unknown "x"
             // and "z" are skipped with all they contain.
             EXPECT_EQ(r.unreadable, 4);
             EXPECT_EQ(r.root->size, 7);
         }},
        {"what the walk met",
         R"({"version":1,"unreadable":2,"entries":412345,"folders":41001,"seconds":2.125,)"
         R"("places":[["/r/b",13],["/r/a",2]],"root":{"n":"/r","d":true,"s":0}})",
         true,
         [](const ScanResult& r) {
             EXPECT_EQ(r.entries, 412345);
             EXPECT_EQ(r.folders, 41001);
             EXPECT_EQ(r.seconds, 2.125);
             // Places come back sorted by path, though the text has /r/b first.
             EXPECT_EQ(r.places, (std::vector<UnreadablePlace>{{"/r/a", 2}, {"/r/b", 13}}));
             EXPECT_FALSE(r.placesCut);
         }},
        {"a record from before the counts", snapshotWithRoot(R"({"n":"/","d":true,"s":0})"), true,
         [](const ScanResult& r) {
             EXPECT_FALSE(r.entries || r.folders || r.seconds);
             EXPECT_TRUE(r.places.empty());
             // A count of 0 needs no places, so their absence does not mean that any were cut.
             EXPECT_FALSE(r.placesCut);
         }},
        {"a count without its places", R"({"version":1,"unreadable":3,"root":{"n":"/","d":true,"s":0}})",
         true,
         [](const ScanResult& r) {
             EXPECT_TRUE(r.places.empty());
             // Three places could not be read and none is named, so the list is marked as cut.
             EXPECT_TRUE(r.placesCut);
         }},
        {"counts that cannot be are unknown",
         R"({"version":1,"unreadable":1,"entries":-1,"folders":"9","seconds":[1],)"
         R"("places":[["/a"],["/b",1,2],[1,"/c"],"x",{},["rel",1],["/d",99999],[["/e"],1],["/ok",13]],)"
         R"("root":{"n":"/","d":true,"s":0}})",
         true,
         [](const ScanResult& r) {
             EXPECT_FALSE(r.entries || r.folders || r.seconds);
             // Only the last pair is good. The others lack the number, have three items, are the
             // wrong way round, are no list, have a relative path, a number out of range or a list
             // as path.
             EXPECT_EQ(r.places, (std::vector<UnreadablePlace>{{"/ok", 13}}));
         }},
        {"the patterns the walk left out by",
         R"({"version":1,"unreadable":0,"exclude":["*.iso","node_modules"],"root":{"n":"/","d":true,"s":0}})",
         true,
         [](const ScanResult& r) {
             EXPECT_EQ(r.exclusions, (std::vector<std::string>{"*.iso", "node_modules"}));
         }},
        {"what is no pattern is left out",
         R"({"version":1,"unreadable":0,"exclude":[1,"a",["b"],{"c":"d"},null,"e"],"root":{"n":"/","d":true,"s":0}})",
         true,
         [](const ScanResult& r) {
             // Items that are not text are skipped one by one, and the others keep their order.
             EXPECT_EQ(r.exclusions, (std::vector<std::string>{"a", "e"}));
         }},
        {"a count that cannot be is none",
         R"({"version":1,"unreadable":0,"exclude":["a"],"excluded":-3,"root":{"n":"/","d":true,"s":0}})",
         true, [](const ScanResult& r) { EXPECT_EQ(r.excluded, 0); }},
        {"patterns that are no list",
         R"({"version":1,"unreadable":0,"exclude":"a","root":{"n":"/","d":true,"s":0}})", true,
         [](const ScanResult& r) { EXPECT_TRUE(r.exclusions.empty()); }},
        {"escaped slash", snapshotWithRoot(R"({"n":"\/Users\/me","d":true,"s":0})"), true,
         [](const ScanResult& r) { EXPECT_EQ(r.root->name, "/Users/me"); }},
        {"category out of range", snapshotWithRoot(R"({"n":"/","d":true,"s":0,"c":12})"), true,
         [](const ScanResult& r) { EXPECT_EQ(r.root->category, std::nullopt); }},
        {"category negative", snapshotWithRoot(R"({"n":"/","d":true,"s":0,"c":-1})"), true,
         [](const ScanResult& r) { EXPECT_EQ(r.root->category, std::nullopt); }},
        {"later loose pair replaces", snapshotWithRoot(R"({"n":"/","d":true,"s":0,"l":[[7,100],[7,200]]})"),
         true,
         [](const ScanResult& r) {
             // The second pair replaces the first instead of adding to it: 200, not 300.
             EXPECT_EQ(r.root->loose.entries(), (std::vector<Loose::Entry>{{Category::cache, 200}}));
         }},
        {"malformed pairs skipped",
         snapshotWithRoot(R"({"n":"/","d":true,"s":0,"l":[[7],[3,5,9],[12,40],[1,"2"],5,{},[[1],2],[2,9]]})"),
         true,
         [](const ScanResult& r) {
             // Of the eight items only [2,9] is left. 12 is past the last category, and the others
             // have the wrong length or type.
             EXPECT_EQ(r.root->loose.entries(), (std::vector<Loose::Entry>{{Category::videos, 9}}));
         }},
        {"child names that are no file names",
         snapshotWithChild(
             R"({"n":"a/b","d":false,"s":1},{"n":"..","d":false,"s":1},{"n":"","d":false,"s":1},{"n":".","d":false,"s":1})"),
         true,
         [](const ScanResult& r) {
             // A bad name does not cost the node: all four children stay in the tree, under the
             // one name invalidName.
             ASSERT_EQ(r.root->children.size(), 4u);
             for (const auto& c : r.root->children)
                 EXPECT_EQ(c->name, Records::invalidName);
         }},
        {"root keeps a path", snapshotWithRoot(R"({"n":"/Users/me","d":true,"s":0})"), true,
         [](const ScanResult& r) { EXPECT_EQ(r.root->name, "/Users/me"); }},
        // Cut at the NUL, "Documents\0x" would name the real ~/Documents.
        {"child names a file system cannot hold",
         snapshotWithChild(R"({"n":"Documents\u0000x","d":false,"s":1},{"n":")" + std::string(256, 'x') +
                           R"(","d":false,"s":1},{"n":")" + std::string(255, 'y') + R"(","d":false,"s":1})"),
         true,
         [](const ScanResult& r) {
             ASSERT_EQ(r.root->children.size(), 3u);
             EXPECT_EQ(r.root->children[0]->name, Records::invalidName);
             EXPECT_EQ(r.root->children[1]->name, Records::invalidName);
             // 255 bytes is the longest a child's name may be; the 256 before it are one too many.
             EXPECT_EQ(r.root->children[2]->name, std::string(255, 'y'));
         }},
        {"root with NUL", snapshotWithRoot(R"({"n":"/home/me/.ssh\u0000/../Downloads","d":true,"s":0})"),
         false},
        {"root not absolute", snapshotWithRoot(R"({"n":"home/me","d":true,"s":0})"), false},
        {"root empty", snapshotWithRoot(R"({"n":"","d":true,"s":0})"), false},
        {"root longer than a path",
         snapshotWithRoot(R"({"n":"/)" + std::string(4'095, 'x') + R"(","d":true,"s":0})"), false},
        {"root as long as a path can be",
         snapshotWithRoot(R"({"n":"/)" + std::string(4'094, 'x') + R"(","d":true,"s":0})"), true},
        {"null optional keys are absent",
         snapshotWithChild(R"({"n":"f","d":false,"s":2,"c":null,"l":null,"k":null})"), true,
         [&](const ScanResult& r) {
             // null counts as absent for an optional key, while a name that is null refuses the
             // record.
             EXPECT_EQ(child(r).category, std::nullopt);
             EXPECT_TRUE(child(r).loose.empty());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto result = Records::readSnapshot(c.text);
        EXPECT_EQ(result.has_value(), c.accepted);
        if (result && c.expect) c.expect(*result);
    }
}

TEST(RecordFormat, ReadsInAnyPieces) {
    std::string text = exampleSnapshot;
    // Steps of 1 break every key, number and word of the text, so nothing may be taken for
    // complete just because a piece ends.
    for (std::size_t step : {1u, 2u, 7u}) {
        Records::SnapshotReader reader;
        for (std::size_t i = 0; i < text.size(); i += step)
            ASSERT_TRUE(reader.feed(text.substr(i, step)));
        auto result = reader.finish();
        ASSERT_TRUE(result) << step;
        // Encoding again compares the whole tree at once, which works because the example is
        // exactly what the encoder writes.
        EXPECT_EQ(Records::encodeSnapshot(*result), text);
    }
}

// A chain of `levels` nested folders, each 1 byte larger than its child.
std::string chain(int levels) {
    std::string open, close;
    for (int i = 0; i < levels; ++i) {
        // chain(2) makes the root {"n":"/f0","d":true,"s":1000,"k":[{"n":"f1","d":true,"s":999}]}.
        // Only the first name has a slash, since a root must be a path and a child must not.
        open += std::string(i ? R"({"n":"f)" : R"({"n":"/f)") + std::to_string(i) + R"(","d":true,"s":)" +
                std::to_string(1000 - i) + (i + 1 < levels ? R"(,"k":[)" : "");
        // Added in front, as the innermost level closes first. The deepest node has no list, so a
        // brace alone closes it.
        close = (i + 1 < levels ? "]}" : "}") + close;
    }
    return snapshotWithRoot(open + close);
}

TEST(RecordFormat, DepthIsBounded) {
    // Folders f0 to f69 go in, but nodes are built only down to 64 below the root. What lies
    // deeper is dropped without refusing the record, so the last node is f64 with 1,000 - 64 = 936
    // bytes.
    auto result = Records::readSnapshot(chain(70));
    ASSERT_TRUE(result);
    int depth = 0;
    const Node* n = result->root.get();
    while (!n->children.empty()) {
        n = n->children[0];
        ++depth;
    }
    EXPECT_EQ(depth, 64);
    EXPECT_EQ(n->size, 1000 - 64);
    EXPECT_EQ(n->name, "f64");

    // A deeper tree of ours is written only as deep as it reads back.
    auto root = std::make_unique<Node>("/", true, std::nullopt, nullptr);
    Node* last = root.get();
    for (int i = 0; i < 100; ++i) {
        // A folder at depth k gets 200,000,000 - k bytes, so the one at depth 64 has 199,999,936.
        // The sizes are large so that the depth cuts the tree, not the folding of small items.
        last->size = 200'000'000 - i;
        last = last->addChild("d" + std::to_string(i), true, std::nullopt);
    }
    last->size = 2'000'000;
    auto written = Records::readSnapshot(Records::encodeSnapshot(ScanResult{std::move(root), 0}));
    ASSERT_TRUE(written);
    depth = 0;
    for (n = written->root.get(); !n->children.empty(); n = n->children[0])
        ++depth;
    EXPECT_EQ(depth, 64);
    EXPECT_EQ(n->size, 200'000'000 - 64);

    // Nesting deep enough to exhaust a recursive parser is refused, not followed.
    std::string deep(200'000, '[');
    EXPECT_FALSE(Records::readSnapshot(snapshotWithRoot(R"({"n":"/","d":true,"s":0,"x":)" + deep)));
    EXPECT_FALSE(Records::readSnapshot(chain(2'000)));
}

// Each node of a chain deeper than what is rebuilt keeps its parent and its loose pairs, also
// the one at the cut, whose pair of no known category is left out.
TEST(RecordFormat, TheNodeAtTheCutKeepsItsParentAndItsPairs) {
    std::string open, close;
    // 71 nested folders with a file in the last one; folder i has 170 - i bytes.
    for (int i = 0; i <= 70; ++i) {
        open += std::string(i ? R"({"n":"d","d":true,"s":)" : R"({"n":"/r","d":true,"s":)") +
                std::to_string(170 - i) + R"(,"l":[[7,5],[40,1]],"k":[)";
        close = "]}" + close;
    }
    auto result =
        Records::readSnapshot(snapshotWithRoot(open + R"({"n":"leaf","d":false,"s":1,"c":3})" + close));
    ASSERT_TRUE(result);
    int depth = 0;
    const Node* n = result->root.get();
    for (; !n->children.empty(); n = n->children[0]) {
        EXPECT_EQ(n->children[0]->parent, n);
        ++depth;
    }
    EXPECT_EQ(depth, Records::maxDepth);
    EXPECT_EQ(n->size, 170 - Records::maxDepth);
    // The pair of category 40 is gone, and nothing from below the cut was added to the 5 bytes of
    // cache.
    EXPECT_EQ(n->loose.entries(), (std::vector<Loose::Entry>{{Category::cache, 5}}));
}

// A chain of `levels` folders as `chain` makes it, each node also holding loose pairs, a file
// before the next folder and values of keys no version writes, with lists and objects in them,
// before and after its children.
std::string busyChain(int levels) {
    std::string open, close;
    // The children of folder i are at level i + 1, so those of folder maxDepth - 1 are the last to
    // be rebuilt. From folder maxDepth on, the list also holds a number and a list, which would
    // refuse the record higher up.
    for (int i = 0; i < levels; ++i) {
        // The value of "x" looks like a node with children, so a reader that took "k" or "n"
        // without regard to where they stand would build nodes from it. The pair [2,[3]] has a
        // list for its bytes and is skipped.
        open += std::string(i ? R"({"n":"f)" : R"({"n":"/f)") + std::to_string(i) +
                R"(","x":{"k":[{"n":"no node","d":true,"s":1,"k":[[]]}]},"d":true,"s":)" +
                std::to_string(1000 - i) + R"(,"l":[[1,5],[2,[3]]])" +
                (i + 1 == levels         ? ""
                 : i < Records::maxDepth ? R"(,"k":[{"n":"x","d":false,"s":1},)"
                                         // Below what is rebuilt, what is no node is ignored.
                                         : R"(,"k":[1,[2],{"n":"x","d":false,"s":1},)");
        // "y" comes after the children, so the reader has to return to this node's own keys once
        // the list has ended.
        close = (i + 1 < levels ? R"(],"y":[[[]]]})" : R"(,"y":[[[]]]})") + close;
    }
    return snapshotWithRoot(open + close);
}

int depthOf(const ScanResult& result) {
    int depth = 0;
    // busyChain puts a file before each nested folder, so the way down is the last child; the
    // first would end the walk at once.
    for (const Node* n = result.root.get(); !n->children.empty(); n = n->children.back())
        ++depth;
    return depth;
}

// Every record as deep as a tree may be (Tree::maxDepth below the root) opens, rebuilt to
// `maxDepth` as ever; a deeper one is refused whole, whatever it holds.
TEST(RecordFormat, ATreeAsDeepAsAnyOpensAndADeeperOneIsRefused) {
    struct Case {
        const char* what;
        std::string text;
        bool accepted;
    };
    // `levels` counts the root, so Tree::maxDepth + 1 levels are a root with maxDepth folders
    // below it, the deepest that opens.
    const std::vector<Case> cases = {
        {"200 levels", chain(200), true},
        {"as deep as a tree", chain(Tree::maxDepth + 1), true},
        {"as deep, with loose pairs and unknown values", busyChain(Tree::maxDepth + 1), true},
        {"one level deeper", chain(Tree::maxDepth + 2), false},
        {"one level deeper, with loose pairs and unknown values", busyChain(Tree::maxDepth + 2), false},
        {"600 levels", chain(600), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto whole = Records::readSnapshot(c.text);
        ASSERT_EQ(whole.has_value(), c.accepted);
        // In pieces, the parser stops and resumes at every depth.
        Records::SnapshotReader reader;
        bool fed = true;
        // A refused text may fail while it is still being fed; the loop then stops and finish is
        // not called.
        for (std::size_t i = 0; fed && i < c.text.size(); i += 7)
            fed = reader.feed(std::string_view(c.text).substr(i, 7));
        auto pieces = fed ? reader.finish() : std::nullopt;
        ASSERT_EQ(pieces.has_value(), c.accepted);
        // The trend's reader takes the same texts.
        Records::TrendBuilder builder({HistoryEntry{}}, {"/f0"});
        Records::TrendBuilder::Reader trend(builder, 0);
        trend.feed(c.text);
        EXPECT_EQ(trend.finish() == Records::TrendBuilder::Reader::Outcome::read, c.accepted);
        // A refused text has no tree, so the comparisons below are for accepted ones only.
        if (!whole) continue;
        EXPECT_EQ(depthOf(*whole), Records::maxDepth);
        EXPECT_EQ(depthOf(*pieces), Records::maxDepth);
        const Node* last = whole->root.get();
        while (!last->children.empty())
            last = last->children.back();
        EXPECT_EQ(last->size, 1000 - Records::maxDepth) << "read with its size";
        EXPECT_EQ(Records::encodeSnapshot(*whole), Records::encodeSnapshot(*pieces));
        // The trend read straight from the text must equal the one taken from the rebuilt tree.
        // The text goes deeper than that tree, so the levels below the cut must leave no trace in
        // the trend.
        auto trendOfText = std::move(builder).finish();
        Records::TrendBuilder fromTree({HistoryEntry{}}, {"/f0"});
        fromTree.add(0, *whole->root);
        EXPECT_EQ(trendOfText, std::move(fromTree).finish());
    }
}

// `entry` with a "size" of `value` after its other keys.
std::string withSize(std::string entry, const std::string& value) {
    // The last character is the entry's closing brace, so {"a":1} with 7 becomes {"a":1,"size":7}.
    // The value is raw JSON, which lets a case pass text, an object or a number too large for 64
    // bits.
    entry.insert(entry.size() - 1, R"(,"size":)" + value);
    return entry;
}

TEST(RecordFormat, IndexReadingRules) {
    auto entry = [](std::string id, std::string path = "\"/h\"", std::string date = "5",
                    std::string kind = "home") {
        return R"({"id":")" + id + R"(","date":)" + date + R"(,"kind":")" + kind + R"(","path":)" + path +
               R"(,"total":10,"free":4})";
    };
    const std::string good = entry("20000101-000000.json");
    struct Case {
        const char* what;
        std::string text;
        std::optional<std::size_t> kept; // entries read; nothing when the index is rejected
    };
    // A missing key or a wrong type rejects the whole index. An entry with the right types but a
    // value that cannot be used, such as a date of 1e400 or an id that is no record name, is left
    // out and the others stay. The last case has five entries of one place, just as many as the
    // cap per place lets through.
    std::vector<Case> cases = {
        {"not JSON", "[", std::nullopt},
        {"an object", "{}", std::nullopt},
        {"empty text", "", std::nullopt},
        {"an entry without free", R"([{"id":"a.json","date":5,"kind":"home","path":"/h","total":10}])",
         std::nullopt},
        {"one bad entry among good ones",
         "[" + good + R"(,{"id":1,"date":5,"kind":"home","path":"/h","total":10,"free":4}])", std::nullopt},
        {"date as text", R"([{"id":"a","date":"5","kind":"home","path":"/h","total":10,"free":4}])",
         std::nullopt},
        {"total fractional", R"([{"id":"a","date":5,"kind":"home","path":"/h","total":1.5,"free":4}])",
         std::nullopt},
        {"a number in the list", "[" + good + ",3]", std::nullopt},
        {"text after the list", "[" + good + "]x", std::nullopt},
        {"a second list", "[" + good + "][]", std::nullopt},
        {"empty list", "[]", 0},
        {"white space around the list", " \n[]\n ", 0},
        {"unknown keys",
         R"([{"x":{"y":[]},"id":"20000101-000000-2.json","date":5.25,"kind":"k","path":"/h","total":10,"free":4,"z":null}])",
         1},
        // Entries the store must not use are left out; the others stay listed.
        {"id of the index", "[" + entry("index.json") + "," + good + "]", 1},
        {"id of a temporary", "[" + entry(".tmp-Ab3xQz") + "]", 0},
        {"id outside the folder", "[" + entry("../20000101-000000.json") + "]", 0},
        {"id with NUL", "[" + entry("20000101-000000.json\\u0000") + "]", 0},
        {"path with NUL", "[" + entry("20000101-000000.json", R"("/h\u0000/x")") + "]", 0},
        {"path not absolute", "[" + entry("20000101-000000.json", R"("h")") + "]", 0},
        {"path empty", "[" + entry("20000101-000000.json", R"("")") + "]", 0},
        {"date beyond any calendar",
         "[" + entry("20000101-000000.json", R"("/h")", "1e300") + "," + good + "]", 1},
        {"date far before", "[" + entry("20000101-000000.json", R"("/h")", "-8.64000001e12") + "]", 0},
        {"date past a double", "[" + entry("20000101-000000.json", R"("/h")", "1e400") + "]", 0},
        // An import's place is "origin:root", never a path of this machine.
        {"an import", "[" + entry("20000101-000000.json", R"("nas:/srv")", "5", "import") + "]", 1},
        {"an import's place as a folder",
         "[" + entry("20000101-000000.json", R"("nas:/srv")", "5", "folder") + "]", 0},
        {"an import of a local path", "[" + entry("20000101-000000.json", R"("/srv")", "5", "import") + "]",
         0},
        {"an import without origin", "[" + entry("20000101-000000.json", R"(":/srv")", "5", "import") + "]",
         0},
        {"an import of a relative root",
         "[" + entry("20000101-000000.json", R"("nas:srv")", "5", "import") + "]", 0},
        {"latest date there is", "[" + entry("20000101-000000.json", R"("/h")", "8.64e12") + "]", 1},
        // The record's own total is optional: what it cannot be leaves it unknown.
        {"sizes of every kind",
         "[" + withSize(entry("20000101-000000.json"), "7") + "," +
             withSize(entry("20000101-000001.json"), "\"7\"") + "," +
             withSize(entry("20000101-000002.json"), "1.5") + "," +
             withSize(entry("20000101-000003.json"), R"({"s":[1]})") + "," +
             withSize(entry("20000101-000004.json"), "18446744073709551615") + "]",
         5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto read = Records::readIndex(c.text);
        // Rejected and empty are different results: "[]" gives a list of none, "[" gives no list.
        ASSERT_EQ(read.has_value(), c.kept.has_value());
        if (read) {
            EXPECT_EQ(read->size(), *c.kept);
        }
    }
}

TEST(RecordFormat, TheIndexKeepsEachRecordsOwnTotalWhereItIsKnown) {
    Utc utc;
    HistoryEntry known{"19700112-134646.json", 1'000'006, "home", "/h", 47'380'000'000, 1'000, 783'100'000};
    HistoryEntry unknown{"19700112-134647.json", 1'000'007, "home", "/h", 47'380'000'000, 1'000};
    auto text = Records::encodeIndex({unknown, known});
    ASSERT_TRUE(text);
    // After the keys every version reads, which those before it skip; absent where unknown.
    EXPECT_EQ(*text, R"([{"id":"19700112-134647.json","date":1000007,"kind":"home","path":"/h",)"
                     R"("total":47380000000,"free":1000},)"
                     R"({"id":"19700112-134646.json","date":1000006,"kind":"home","path":"/h",)"
                     R"("total":47380000000,"free":1000,"size":783100000}])");
    auto read = Records::readIndex(*text);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, (std::vector<HistoryEntry>{unknown, known}));
    EXPECT_EQ((*read)[1].size, 783'100'000);
    // 47,380,000,000 - 1,000: used() goes by total and free, and the record's own 783,100,000
    // plays no part.
    EXPECT_EQ((*read)[1].used(), 47'379'999'000) << "the volume's figures stay as they were";

    // "size" stands first in one entry and last in the other, as the order of keys must not
    // matter.
    auto odd = Records::readIndex(R"([{"size":"x","id":"19700112-134646.json","date":1,"kind":"home",)"
                                  R"("path":"/h","total":1,"free":0},{"id":"19700112-134647.json","date":2,)"
                                  R"("kind":"home","path":"/h","total":1,"free":0,"size":-5}])");
    ASSERT_TRUE(odd);
    ASSERT_EQ(odd->size(), 2u);
    EXPECT_EQ((*odd)[0].size, -5); // newest first; taken as stored, as the snapshot's "s" is
    // The text "x" leaves the size unknown without rejecting the index. This entry came first in
    // the text but is the older one, date 1 against 2.
    EXPECT_EQ((*odd)[1].size, std::nullopt);
}

TEST(RecordFormat, TheRootsSizeIsReadFromTheHeadAlone) {
    struct Case {
        const char* what;
        std::string text;
        std::optional<std::int64_t> size;
    };
    // Only an "s" directly in the top-level "root" counts: the 1 under "x" and the 3 under "z" are
    // passed over and 7 is found. Children met before the size end the search without an answer,
    // even though the size follows.
    const std::vector<Case> cases = {
        {"the example", exampleSnapshot, 5'014'068},
        // What follows the size is never read: here it is no JSON at all.
        {"cut after the size",
         R"({"version":1,"unreadable":0,"root":{"n":"/r","d":true,"s":42,)" + std::string(9, '\0'), 42},
        {"after the walk's figures",
         R"({"version":1,"unreadable":2,"entries":5,"places":[["/r/a",13],["/r/b",2]],"x":{"root":{"s":1}},)"
         R"("root":{"n":"/r","z":{"s":3},"d":true,"s":7}})",
         7},
        {"the children first", R"({"version":1,"unreadable":0,"root":{"n":"/r","d":true,"k":[],"s":7}})",
         std::nullopt},
        {"a size that is none", R"({"version":1,"unreadable":0,"root":{"n":"/r","d":true,"s":7.5}})",
         std::nullopt},
        {"a root that is none", R"({"version":1,"unreadable":0,"root":7})", std::nullopt},
        {"no root", R"({"version":1,"unreadable":0})", std::nullopt},
        {"an array", R"([{"root":{"s":7}}])", std::nullopt},
        {"nothing", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Fed byte by byte, the 42 must not be reported as 4 after its first digit. The other step
        // passes the whole text in one piece.
        for (std::size_t step : {std::size_t(1), c.text.size() + 1}) {
            Records::RootSizeReader reader;
            // feed returns false once the answer is settled, found or not, and that ends the loop.
            for (std::size_t i = 0;
                 i < c.text.size() && reader.feed(std::string_view(c.text).substr(i, step)); i += step) {
            }
            EXPECT_EQ(reader.size(), c.size) << step;
            // This holds for the empty text too, where the brace is the first byte fed and cannot
            // start a snapshot.
            EXPECT_FALSE(reader.feed("}")) << "done once known";
        }
    }
}

TEST(RecordFormat, IndexSortsNewestFirstKeepingTies) {
    auto entry = [](const char* place, double date) {
        // All four entries have the same id and all stay: reading an index does not drop repeated
        // ids. to_string writes 5 as 5.000000, which is a valid JSON number.
        return std::string(R"({"id":"20000101-000000.json","date":)") + std::to_string(date) +
               R"(,"kind":"folder","path":"/)" + place + R"(","total":1,"free":0})";
    };
    // tie1 and tie2 share date 5, so they come out as they went in only if the sort is stable.
    auto read = Records::readIndex("[" + entry("old", 1) + "," + entry("tie1", 5) + "," + entry("new", 9) +
                                   "," + entry("tie2", 5) + "]");
    ASSERT_TRUE(read);
    std::vector<std::string> places;
    for (const auto& e : *read)
        places.push_back(e.path);
    EXPECT_EQ(places, (std::vector<std::string>{"/new", "/tie1", "/tie2", "/old"}));
}

// What the menus can show: five per place, a thousand in all, the newest; the rest is ignored
// however long the file is.
TEST(RecordFormat, IndexKeepsTheNewestFivePerPlaceAndAThousandInAll) {
    auto entry = [](std::size_t i, double date, const std::string& place) {
        // The comma goes before each entry but the first, and the id's number starts at 2, the
        // lowest suffix. The date passes through an integer so that it is written without
        // decimals.
        return std::string(i ? "," : "") + R"({"id":"20000101-000000-)" + std::to_string(i + 2) +
               R"(.json","date":)" + std::to_string(static_cast<long long>(date)) +
               R"(,"kind":"folder","path":")" + place + R"(","total":1,"free":0})";
    };
    {
        SCOPED_TRACE("one place, out of order");
        std::string text = "[";
        // The dates come in as 0, 3, 6, 2, 5, 1, 4, so older entries have to give way to newer
        // ones that follow them; 0 and 1 are dropped.
        for (std::size_t i = 0; i < 7; ++i)
            text += entry(i, static_cast<double>((i * 3) % 7), "/p");
        auto read = Records::readIndex(text + "]");
        ASSERT_TRUE(read);
        std::vector<double> dates;
        for (const auto& e : *read)
            dates.push_back(e.date);
        EXPECT_EQ(dates, (std::vector<double>{6, 5, 4, 3, 2}));
    }
    {
        // 100,000 entries (about 11 MB) in scrambled order; the ten newest are of one place.
        SCOPED_TRACE("a huge index");
        std::string text = "[";
        for (std::size_t i = 0; i < 100'000; ++i) {
            // 7,919 shares no factor with 100,000, so each date from 0 to 99,999 comes up exactly
            // once. Places other than /hot get at most two entries, so only /hot meets the cap of
            // five.
            const std::size_t date = (i * 7'919) % 100'000;
            text += entry(i, static_cast<double>(date),
                          date >= 99'990 ? "/hot" : "/p" + std::to_string(i % 50'000));
        }
        auto read = Records::readIndex(text + "]");
        ASSERT_TRUE(read);
        ASSERT_EQ(read->size(), Records::maxIndexEntries);
        for (std::size_t i = 0; i < read->size(); ++i) {
            const auto& e = (*read)[i];
            // /hot has dates 99,990 to 99,999 and keeps 99,999 down to 99,995. Its other five must
            // not take up room in the thousand, so position 5 has 99,989, the newest of another
            // place, and position 999 has 98,995.
            EXPECT_EQ(e.path == "/hot", i < 5) << i;
            EXPECT_EQ(e.date,
                      i < 5 ? 99'999.0 - static_cast<double>(i) : 99'989.0 - static_cast<double>(i - 5))
                << i;
        }
    }
    {
        SCOPED_TRACE("equal dates keep the file's order past the cap");
        std::string text = "[";
        // Each entry has a place of its own, so only the overall cap applies. With one date for
        // all 9,000, the first thousand in the file must be kept, in their order.
        for (std::size_t i = 0; i < 9'000; ++i)
            text += entry(i, 7, "/p" + std::to_string(i));
        auto read = Records::readIndex(text + "]");
        ASSERT_TRUE(read);
        ASSERT_EQ(read->size(), Records::maxIndexEntries);
        for (std::size_t i = 0; i < read->size(); ++i)
            ASSERT_EQ((*read)[i].path, "/p" + std::to_string(i));
    }
}

} // namespace
} // namespace tokiro
