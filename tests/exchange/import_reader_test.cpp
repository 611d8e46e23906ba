#include "exchange/ncdu_import.h"
#include "support/fixture.h"
#include "tree/summary.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <variant>

namespace tokiro {
namespace {

using Exchange::ImportFailure;

// Searches direct children only. A small file is not found either, because its bytes go into a
// loose bucket and no node carries its name.
const Node* child(const Node& n, const std::string& name) {
    for (const auto& c : n.children)
        if (c->name == name) return c;
    return nullptr;
}

// A refusal is recorded with ADD_FAILURE, which does not stop the test, and an empty Imported
// comes back. A test that reads the tree afterwards needs ASSERT_TRUE on result.root to stop
// there.
Exchange::Imported imported(const std::string& text) {
    auto got = Exchange::importText(text);
    if (auto* e = std::get_if<Exchange::ImportError>(&got)) {
        ADD_FAILURE() << "refused: " << Exchange::failureText(*e);
        return {};
    }
    // Moved, because the result owns its tree through root and is handed on instead of copied.
    return std::get<Exchange::Imported>(std::move(got));
}

// Third element of the outer array. The program and timestamp that the importer reports are read
// from here.
constexpr const char* meta = R"({"progname":"ncdu","progver":"1.18","timestamp":1700000000})";

// Expects the root folder's whole array, whose first element is the folder's own entry. The result
// has the form [1,2,{meta},[root]], with the major and minor format version in front.
std::string ncdu(const std::string& root) {
    return std::string("[1,2,") + meta + "," + root + "]";
}

// ncdu's folder sizes are each folder's own entry; the tree adds its contents once, as a scan
// does, small files going into the loose buckets by the scanner's classification.
TEST(ImportReader, FoldsAnNcduExportWithTheScannersRules) {
    // The entries mix the two size fields on purpose: dsize is what counts, so a.txt adds 4096 and
    // not its asize of 5, and sparse.img, which has no dsize, adds nothing.
    auto in = imported(ncdu(R"([{"name":"/srv","asize":4096,"dsize":4096,"dev":64},
        {"name":"a.txt","asize":5,"dsize":4096},
        {"name":"b.txt","asize":9,"dsize":8192},
        {"name":"movie.mp4","asize":3000000,"dsize":3002368},
        {"name":"edge.bin","dsize":999936},
        [{"name":"node_modules","asize":4096,"dsize":4096},
         {"name":"x.js","dsize":4096},
         {"name":"y.png","dsize":2000896}],
        [{"name":"locked","dsize":4096,"read_error":true}],
        {"name":"sparse.img","asize":10485760}])"));
    ASSERT_TRUE(in.result.root);
    const Node& root = *in.result.root;
    EXPECT_EQ(in.program, "ncdu");
    EXPECT_EQ(in.timestamp, 1700000000);
    EXPECT_EQ(root.name, "/srv");
    // Only "locked" carries read_error. It is counted here and still keeps its own 4096 bytes in
    // the tree.
    EXPECT_EQ(in.result.unreadable, 1);
    EXPECT_EQ(root.loose.get(Category::documents), 4096 + 8192);
    // The largest multiple of 512 below a million; one block more would be 1000448.
    EXPECT_EQ(root.loose.get(Category::other), 999936); // 1953 blocks stay loose
    ASSERT_TRUE(child(root, "movie.mp4"));
    EXPECT_EQ(child(root, "movie.mp4")->category, Category::videos);
    const Node* dev = child(root, "node_modules");
    ASSERT_TRUE(dev);
    EXPECT_EQ(dev->category, Category::dev);
    // Inside a categorised folder a file takes the folder's category, whatever its name.
    ASSERT_TRUE(child(*dev, "y.png"));
    EXPECT_EQ(child(*dev, "y.png")->category, Category::dev);
    // Own entry, then x.js from the loose bucket, then y.png as a node: 2009088 in all.
    EXPECT_EQ(dev->size, 4096 + 4096 + 2000896);
    EXPECT_EQ(child(root, "locked")->size, 4096);
    // Adds up to 6031872. The size of node_modules already holds its contents, so they must not be
    // added a second time.
    EXPECT_EQ(root.size, 4096 + 4096 + 8192 + 3002368 + 999936 + dev->size + 4096);
    // The summary covers every byte, as for a scan.
    std::int64_t sum = 0;
    for (const auto& [c, bytes] : Summary(root).totals)
        sum += bytes;
    EXPECT_EQ(sum, root.size);
}

// ncdu -e writes "mtime"; gdu and plain ncdu do not, and their times read as unknown.
TEST(ImportReader, CountsFilesAndTakesTheTimesAnExportGives) {
    auto in = imported(ncdu(R"([{"name":"/srv","dsize":4096,"mtime":100},
        {"name":"a.txt","dsize":4096,"mtime":3000},
        {"name":"big.bin","dsize":2000896,"mtime":2000},
        [{"name":"sub","dsize":4096,"mtime":500},
         {"name":"b.txt","dsize":4096,"mtime":9000.5},
         {"name":"c.txt","dsize":4096,"mtime":-7}],
        [{"name":"none","dsize":4096}]])"));
    ASSERT_TRUE(in.result.root);
    const Node& root = *in.result.root;
    const Node* sub = child(root, "sub");
    const Node* none = child(root, "none");
    const Node* big = child(root, "big.bin");
    ASSERT_TRUE(sub && none && big);
    EXPECT_EQ(big->mtime, 2000u);
    EXPECT_EQ(sub->files, 2u);
    EXPECT_EQ(sub->mtime, 500u); // a fraction is no time; one before 1970 the earliest
    EXPECT_EQ(none->files, 0u);
    EXPECT_EQ(none->mtime, noStamp);
    EXPECT_EQ(root.files, 4u);
    EXPECT_EQ(root.mtime, 3000u);
}

TEST(ImportReader, CountsEachHardLinkOnce) {
    // ncdu marks every sighting; the first in the export keeps the bytes, as in a walk. The same
    // inode on another device is another file.
    auto n = imported(ncdu(R"([{"name":"/h","dsize":0,"dev":1},
        {"name":"a.bin","dsize":2000896,"ino":7,"hlnkc":true,"nlink":2},
        [{"name":"sub","dsize":0}, {"name":"b.bin","dsize":2000896,"ino":7,"hlnkc":true,"nlink":2}],
        [{"name":"mnt","dsize":0,"dev":2}, {"name":"c.bin","dsize":2000896,"ino":7,"nlink":2}]])"));
    ASSERT_TRUE(n.result.root);
    // a.bin and c.bin count, 4001792 together. The entry of "sub" names no device, so b.bin is on
    // device 1 like the root and repeats inode 7 there; "mnt" switches to device 2, where inode 7
    // is new.
    EXPECT_EQ(n.result.root->size, 2 * 2000896);
    EXPECT_TRUE(child(*n.result.root, "a.bin"));
    // A repeated link leaves no node behind, not even one of size zero.
    EXPECT_TRUE(child(*child(*n.result.root, "sub"), "b.bin") == nullptr);
    EXPECT_TRUE(child(*child(*n.result.root, "mnt"), "c.bin"));

    // gdu counts a linked file where it first met it and marks only the later sightings.
    auto g = imported(R"([1,2,{"progname":"gdu"},[{"name":"/h"},
        {"name":"a.bin","asize":5,"dsize":2000896},
        [{"name":"sub"},{"name":"b.bin","dsize":2000896,"ino":7,"hlnkc":true}]]])");
    ASSERT_TRUE(g.result.root);
    // b.bin is dropped although no earlier entry carries inode 7: a.bin came without a number, so
    // the mark alone has to decide.
    EXPECT_EQ(g.result.root->size, 2000896);
    EXPECT_EQ(child(*g.result.root, "sub")->size, 0);
}

TEST(ImportReader, KeepsNamesAsBytesAndToleratesWhatReadersMayIgnore) {
    // ncdu writes a name that is not UTF-8 as the file system's bytes.
    auto in =
        imported(std::string("[1,0,{},[{\"name\":\"/n\",\"future\":{\"a\":[1,2]}},{\"name\":\"caf\xe9.txt\","
                             "\"dsize\":4096,\"excluded\":\"pattern\",\"notreg\":false},"
                             "{\"name\":\"caf\xe9.txt\",\"dsize\":4096}],\"more\"]\n"));
    // Accepted in this text are an unknown key with a nested value, an "excluded" mark, a false
    // "notreg", an extra element after the root and a final newline.
    ASSERT_TRUE(in.result.root);
    // An empty meta object is no error; the program name just stays empty.
    EXPECT_EQ(in.program, "");
    EXPECT_EQ(in.result.root->loose.get(Category::documents), 8192); // duplicate names both count
    // The root entry gives no size and adds zero, and the entry marked "excluded" still counts its
    // 4096 bytes.
    EXPECT_EQ(in.result.root->size, 8192);
}

TEST(ImportReader, RefusesBadInputWithItsReason) {
    // The loop runs maxImportDepth + 2 times. The first pass opens the root and each later one a
    // folder inside the last, so the limit is passed while the text is still opening folders.
    const std::string deep = [] {
        std::string s = "[1,2,{},";
        for (int i = 0; i <= Exchange::maxImportDepth + 1; ++i)
            s += i ? "[{\"name\":\"d\"}," : "[{\"name\":\"/\"},";
        s += "{\"name\":\"f\"}";
        s.append(Exchange::maxImportDepth + 3, ']');
        return s + "]";
    }();
    // A text without the expected outer outline is notAnExport, broken JSON or a wrong type among
    // the entries is malformed, and a text that stops early is truncated. The size
    // 18446744073709551615 is 2^64 - 1: it would fit an unsigned 64-bit integer but not the signed
    // one used for sizes, hence badSize.
    const struct {
        const char* label;
        // A std::string, since the zstd row contains a zero byte at which a plain C string would
        // end.
        std::string text;
        ImportFailure want;
    } cases[] = {
        {"empty", "", ImportFailure::notAnExport},
        {"an object", R"({"root":1})", ImportFailure::notAnExport},
        {"a bare number", "1", ImportFailure::notAnExport},
        {"no root", "[1,2,{}]", ImportFailure::notAnExport},
        {"a string for the version", R"(["1",2,{},[{"name":"/"}]])", ImportFailure::notAnExport},
        {"major 2", R"([2,0,{},[{"name":"/"}]])", ImportFailure::version},
        {"negative minor", R"([1,-1,{},[{"name":"/"}]])", ImportFailure::version},
        {"not JSON", "[1,2,{},[{\"name\":\"/\"}]]x", ImportFailure::malformed},
        {"a folder without its entry", R"([1,2,{},[[{"name":"a"}]]])", ImportFailure::malformed},
        {"an empty folder", R"([1,2,{},[{"name":"/"},[]]])", ImportFailure::malformed},
        {"a nameless entry", R"([1,2,{},[{"name":"/"},{"dsize":1}]])", ImportFailure::malformed},
        {"a number for a name", R"([1,2,{},[{"name":"/"},{"name":5}]])", ImportFailure::malformed},
        {"a scalar in a folder", R"([1,2,{},[{"name":"/"},7]])", ImportFailure::malformed},
        {"a string for a size", R"([1,2,{},[{"name":"/"},{"name":"a","dsize":"9"}]])",
         ImportFailure::malformed},
        {"cut short", R"([1,2,{},[{"name":"/"},{"name":"a","dsi)", ImportFailure::truncated},
        {"cut after the root", R"([1,2,{},[{"name":"/"},{"name":"a"}])", ImportFailure::truncated},
        {"a negative size", R"([1,2,{},[{"name":"/"},{"name":"a","dsize":-4096}]])", ImportFailure::badSize},
        {"a size beyond 64 bits", R"([1,2,{},[{"name":"/"},{"name":"a","dsize":18446744073709551615}]])",
         ImportFailure::badSize},
        {"a size beyond any integer", R"([1,2,{},[{"name":"/"},{"name":"a","dsize":1e400}]])",
         ImportFailure::badSize},
        {"a fractional size", R"([1,2,{},[{"name":"/"},{"name":"a","dsize":1.5}]])", ImportFailure::badSize},
        {"a name with a slash", R"([1,2,{},[{"name":"/"},{"name":"../etc"}]])", ImportFailure::badName},
        {"a dot-dot folder", R"([1,2,{},[{"name":"/"},[{"name":".."}]]])", ImportFailure::badName},
        {"an empty name", R"([1,2,{},[{"name":"/"},{"name":""}]])", ImportFailure::badName},
        {"a NUL in a name", R"([1,2,{},[{"name":"/"},{"name":"a\u0000b"}]])", ImportFailure::badName},
        {"a relative root", R"([1,2,{},[{"name":"srv"}]])", ImportFailure::relativeRoot},
        // 1,500 bytes that are not UTF-8 become 4,500 as a record keeps them: no path.
        {"a root too long for a record", "[1,2,{},[{\"name\":\"/" + std::string(1'500, '\xe9') + "\"}]]",
         ImportFailure::relativeRoot},
        {"zstd", std::string("\x28\xb5\x2f\xfd\x00\x58", 6), ImportFailure::compressed},
        {"too deep", deep, ImportFailure::tooDeep},
    };
    for (const auto& c : cases) {
        auto got = Exchange::importText(c.text);
        auto* error = std::get_if<Exchange::ImportError>(&got);
        // Fatal, unlike the checks after it, because they dereference error.
        ASSERT_TRUE(error) << c.label;
        // Compared as integers, so a mismatch prints as two numbers beside the label.
        EXPECT_EQ(static_cast<int>(error->failure), static_cast<int>(c.want))
            << c.label << ": " << Exchange::failureText(*error);
        // Each refusal text begins with the same Japanese words for "could not be read:".
        // Rewording them in the importer means changing them here too.
        EXPECT_TRUE(Exchange::failureText(*error).starts_with("読み込めなかった：")) << c.label;
    }
}

TEST(ImportReader, RefusesMoreNodesThanItsLimit) {
    // Folders and large files are nodes; small files are not.
    const std::string text = ncdu(R"([{"name":"/l"},[{"name":"a"}],{"name":"b.bin","dsize":2000896},
        {"name":"c.txt","dsize":4096},{"name":"d.txt","dsize":4096}])");
    // The folder "a" and b.bin make two nodes. A limit of 2 accepts them, so the root is not
    // counted against it; a limit of 1 refuses.
    for (std::size_t limit : {2u, 1u}) {
        Exchange::ImportReader reader(limit);
        // The result of feed is not looked at, because finish must report the refusal in any case.
        reader.feed(text);
        auto got = reader.finish();
        auto* error = std::get_if<Exchange::ImportError>(&got);
        EXPECT_EQ(error == nullptr, limit == 2) << limit;
        if (error) {
            EXPECT_EQ(error->failure, ImportFailure::tooMany);
        }
    }
}

TEST(ImportReader, ReadsInPiecesOfAnySize) {
    const std::string text = ncdu(R"([{"name":"/p","dsize":4096},{"name":"long-name.mp4","dsize":3002368},
        [{"name":"s","dsize":4096},{"name":"t.txt","dsize":4096}]])");
    // The one-call import is the yardstick: 4096 + 3002368 + 4096 + 4096 = 3014656.
    const std::int64_t whole = imported(text).result.root->size;
    // With one byte at a time each token longer than a byte is split, names and numbers included.
    // The last piece may be shorter, as substr stops at the end of the text.
    for (std::size_t piece : {1u, 2u, 3u, 7u}) {
        Exchange::ImportReader reader;
        for (std::size_t i = 0; i < text.size(); i += piece)
            ASSERT_TRUE(reader.feed(std::string_view(text).substr(i, piece))) << piece;
        auto got = reader.finish();
        ASSERT_TRUE(std::holds_alternative<Exchange::Imported>(got)) << piece;
        EXPECT_EQ(std::get<Exchange::Imported>(got).result.root->size, whole) << piece;
    }
}

// Every node's name and size in pre-order, and the loose buckets of each folder.
std::string shape(const Node& n) {
    std::string out = n.name + "=" + std::to_string(n.size);
    for (auto [c, bytes] : n.loose.entries())
        out += " " + std::to_string(id(c)) + ":" + std::to_string(bytes);
    // Children are written in stored order, so two trees that differ in order alone give different
    // texts.
    for (const auto& c : n.children)
        out += "\n" + shape(*c);
    return out;
}

// A file is read into one buffer, each piece overwriting the last: what the tree keeps must not
// point into a piece once it has been fed.
TEST(ImportReader, KeepsNothingOfAPieceItWasFed) {
    const std::string text = ncdu(R"([{"name":"/pieces","dsize":4096},
        {"name":"a film of some length.mp4","dsize":3002368},{"name":"short.mov","dsize":3002368},
        [{"name":"a folder","dsize":4096},{"name":"caf\u00e9 au lait.bin","dsize":3002368},
         {"name":"small.txt","dsize":4096}]])");
    const std::string whole = shape(*imported(text).result.root);
    for (std::size_t piece : {1u, 5u, 16u, 40u}) {
        Exchange::ImportReader reader;
        std::string buffer(piece, '\0');
        for (std::size_t i = 0; i < text.size(); i += piece) {
            const std::string_view part = std::string_view(text).substr(i, piece);
            // Replaces as many bytes as it writes, so the buffer keeps its length and each piece
            // starts at the same address.
            buffer.replace(0, part.size(), part);
            ASSERT_TRUE(reader.feed(std::string_view(buffer).substr(0, part.size()))) << piece;
            // Wipes the piece as soon as feed returns. A view kept into the buffer would now read
            // as '#' and change the shape compared below.
            buffer.assign(piece, '#');
        }
        auto got = reader.finish();
        ASSERT_TRUE(std::holds_alternative<Exchange::Imported>(got)) << piece;
        EXPECT_EQ(shape(*std::get<Exchange::Imported>(got).result.root), whole) << piece;
    }
}

// Wherever a slash or a NUL stands in a name, short or long, the name is refused.
TEST(ImportReader, RefusesASlashOrANulAnywhereInAName) {
    // The lengths lie just below, on and just above 8 and 16, so a check working in chunks of
    // those sizes would be tried on both sides of each edge.
    for (std::size_t length : {1u, 7u, 8u, 9u, 15u, 16u, 17u, 255u}) {
        const std::string fine(length, '\xe9');
        // The filler byte is not UTF-8, and the name must pass as it is; otherwise the refusals
        // below would prove nothing about the slash or the NUL.
        auto kept = Exchange::importText(ncdu(R"([{"name":"/"},{"name":")" + fine + R"("}])"));
        EXPECT_TRUE(std::holds_alternative<Exchange::Imported>(kept)) << length;
        for (std::size_t at = 0; at < length; ++at)
            for (std::string bad : {"/", "\\u0000"}) {
                // Swaps one filler byte for the bad one. The NUL goes in as a JSON escape, so it
                // appears only once the name is decoded.
                const std::string name = fine.substr(0, at) + bad + fine.substr(at + 1);
                auto got = Exchange::importText(ncdu(R"([{"name":"/"},{"name":")" + name + R"("}])"));
                auto* error = std::get_if<Exchange::ImportError>(&got);
                ASSERT_TRUE(error) << length << " " << at << " " << bad;
                EXPECT_EQ(error->failure, ImportFailure::badName) << length << " " << at << " " << bad;
            }
    }
}

TEST(ImportFile, RefusesWhatIsNoExportFileBeforeParsing) {
    test::TempDir dir;
    const CancelFlag never;
    // Gives -1 for a file that was imported, so an unexpected success shows up as a mismatch.
    auto failureOf = [&](const std::string& path) {
        auto got = Exchange::importFile(path, never);
        auto* e = std::get_if<Exchange::ImportError>(&got);
        return e ? static_cast<int>(e->failure) : -1;
    };
    EXPECT_EQ(failureOf(dir / "missing.json"), static_cast<int>(ImportFailure::cannotOpen));
    EXPECT_EQ(failureOf(dir.path()), static_cast<int>(ImportFailure::notAFile));
    // An ordinary blocking open of a FIFO for reading waits for a writer. None exists here, so an
    // importer that opened it that way would hang.
    ASSERT_EQ(::mkfifo((dir / "fifo.json").c_str(), 0600), 0);
    EXPECT_EQ(failureOf(dir / "fifo.json"), static_cast<int>(ImportFailure::notAFile));
    // A 2 GB file, sparse so the test writes nothing, is refused by its size alone.
    const int fd = ::open((dir / "huge.json").c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 2'000'000'000), 0);
    ::close(fd);
    EXPECT_EQ(failureOf(dir / "huge.json"), static_cast<int>(ImportFailure::tooLarge));

    CancelFlag cancelled;
    // Set before the import starts, so the flag has to be noticed even for a file this small.
    cancelled.cancel();
    const std::string good = dir / "good.json";
    {
        const int out = ::open(good.c_str(), O_CREAT | O_WRONLY, 0600);
        const std::string text = ncdu(R"([{"name":"/g","dsize":4096}])");
        ASSERT_EQ(::write(out, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        ::close(out);
    }
    // The same file imports with the other flag, so the refusal that follows comes from the
    // cancellation alone.
    EXPECT_TRUE(std::holds_alternative<Exchange::Imported>(Exchange::importFile(good, never)));
    auto got = Exchange::importFile(good, cancelled);
    ASSERT_TRUE(std::holds_alternative<Exchange::ImportError>(got));
    EXPECT_EQ(std::get<Exchange::ImportError>(got).failure, ImportFailure::cancelled);
}

// Only a trailing date (with or without a time) is left out, so that two machines told apart by
// their digits stay two places: "server1" and "server2" pruned each other's records.
TEST(ImportFile, LabelsTheOriginByTheFileNameWithoutItsDate) {
    const struct {
        const char* path;
        const char* label;
    } cases[] = {
        {"/backups/nas-2026-12-20.json", "nas"},
        {"/backups/nas-2026-12-27.json", "nas"},
        {"server1-2026-12-20.json", "server1"},
        {"server2-2026-12-20.json", "server2"},
        {"nas_20261220.json", "nas"},
        {"nas.2026-12-20.json", "nas"},
        {"nas_2026_12_20.json", "nas"},
        {"nas 2026.12.20.json", "nas"},
        {"nas2026-12-20.json", "nas"},
        {"nas-2026-12-20T14-30.json", "nas"},
        {"nas-2026-12-20T14:30:05Z.json", "nas"},
        {"nas-2026-12-20_14.30.json", "nas"},
        {"nas-2026-12-20 143005.json", "nas"},
        {"nas-20261220-1430.json", "nas"},
        {"nas_20261220T0300.json", "nas"},
        {"nas-202612201430.json", "nas"},
        {"web-01-2026-12-20.json", "web-01"},
        {"nas--2026-12-20.json", "nas"},
        // No date: the name stays whole, digits and all.
        {"/x/server1.json", "server1"},
        {"/x/server12.json", "server12"},
        {"web-2048.json", "web-2048"},
        {"backup-12345678.json", "backup-12345678"}, // no month 56
        {"db-2026-13-01.json", "db-2026-13-01"},
        {"db-2026-12-32.json", "db-2026-12-32"},
        {"db-2026-12-20T25-00.json", "db-2026-12-20T25-00"},
        {"db-2026-12-20-2.json", "db-2026-12-20-2"},
        {"db-2026-12_20.json", "db-2026-12_20"},     // two separators: no date
        {"host12026-12-20.json", "host12026-12-20"}, // "host1" or "host12026"? Kept whole.
        // A name that is only a date keeps it, as before.
        {"/x/2026-12-20.json", "2026-12-20"},
        {"/x/20261220T0300.json", "20261220T0300"},
        {"/x/-2026-12-20.json", "-2026-12-20"},
        {"/x/a:b.json", "a_b"},
        {"/x/a:b-2026-12-20T14:30.json", "a_b"},
        {"/x/.json", ".json"},
        {"/x/plain", "plain"},
        {"/x/plain-2026-12-20", "plain"},
        {"", "export"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Exchange::originLabel(c.path), c.label) << c.path;
}

// A record's time is its export's timestamp: one dated years ahead (a clock set wrong, or a
// crafted file) would stay the newest record of its place at every start.
TEST(ImportReader, RefusesAnExportDatedMoreThanADayAhead) {
    const auto at = [](const std::string& timestamp) {
        return std::string(R"([1,2,{"progname":"ncdu","timestamp":)") + timestamp + R"(},[{"name":"/t"}]])";
    };
    const double now = 1'800'000'000;
    const struct {
        std::string timestamp;
        bool refused;
    } cases[] = {
        {"1800000000", false},   {"1800086400", false}, // a day ahead: clocks and zones set wrong
        {"1800086400.0", false}, {"1800086401", true},
        {"1800090000.5", true},  {"250000000000", true}, // the year 9892
        {"1e300", true},         {"18446744073709551615", true},
        {"1e400", true},         {"1700000000", false},
        {"-5", false},
    };
    for (const auto& c : cases) {
        Exchange::ImportReader reader(Exchange::maxImportNodes, now);
        reader.feed(at(c.timestamp));
        auto got = reader.finish();
        auto* error = std::get_if<Exchange::ImportError>(&got);
        EXPECT_EQ(error != nullptr, c.refused) << c.timestamp;
        if (error) {
            EXPECT_EQ(error->failure, ImportFailure::futureDate) << c.timestamp;
        }
    }
    // A crafted file of the year 9892, against this machine's clock.
    test::TempDir dir;
    const std::string path = dir / "far-9892-01-01.json";
    {
        const std::string text = at("250000000000");
        const int out = ::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
        ASSERT_EQ(::write(out, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        ::close(out);
    }
    const CancelFlag never;
    auto got = Exchange::importFile(path, never);
    auto* error = std::get_if<Exchange::ImportError>(&got);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->failure, ImportFailure::futureDate);
    EXPECT_EQ(Exchange::failureText(*error),
              "読み込めなかった：書き出した日時が先すぎる（いまから1日先まで）");
    // Today's is read, by the clock too.
    EXPECT_TRUE(std::holds_alternative<Exchange::Imported>(
        Exchange::importText(at(std::to_string(static_cast<long long>(std::time(nullptr)) + 3'600)))));
}

// A path through a file, or a folder where a file should be: the reason in Japanese, the
// system's text after it.
TEST(ImportFile, SaysInJapaneseWhenThePathRunsThroughAFile) {
    test::TempDir dir;
    test::writeFile(dir / "a.json", 10);
    const CancelFlag never;
    auto got = Exchange::importFile(dir / "a.json/b.json", never);
    auto* error = std::get_if<Exchange::ImportError>(&got);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->failure, ImportFailure::cannotOpen);
    EXPECT_EQ(Exchange::failureText(*error),
              "読み込めなかった：ファイルを開けなかった：フォルダのはずのものがフォルダではない（" +
                  std::generic_category().message(ENOTDIR) + "）");
    EXPECT_EQ(Exchange::failureText({ImportFailure::cannotOpen, EISDIR}),
              "読み込めなかった：ファイルを開けなかった：ファイルではなくフォルダ（" +
                  std::generic_category().message(EISDIR) + "）");
}

} // namespace
} // namespace tokiro
