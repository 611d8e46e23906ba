/*
 * Checks how file names, folder paths and MIME types are turned into categories, and how the glob
 * table that backs up the built-in extension lists is loaded and searched. A file name is tried
 * against the built-in lists first and against a MimeGlobs::Table after that, while a folder is
 * judged by its name, its path and the category it inherits. The database tests write small globs2
 * files below a temporary folder and load them, so their results do not hang on what the machine
 * has installed. The last test does the reverse: it passes no table, lets several threads look
 * names up at once, and skips where no database is found.
 */
#include "scan/classify.h"
#include "scan/mime_globs.h"
#include "support/fixture.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

using namespace tokiro;
using C = Category;

// The extension is what follows the last dot of the last path component, compared without regard
// to ASCII case. So "archive.tar.gz" is judged by "gz" and "photo.jpeg.bak" by "bak", while the
// dot in "dir.v2/README" belongs to a folder and counts for nothing. A slash at the end is passed
// over, as "saved.zip/" shows. The long "jpegjpeg..." name guards against matching on a known
// beginning, and "\xff\xfe.zip" shows that the stem need not be valid UTF-8.
TEST(ClassifyFile, ByLastExtensionLowerCased) {
    struct Case {
        const char* name;
        Category expected;
    } cases[] = {
        {"IMG_0001.JPG", C::photos},
        {"Makefile", C::other},
        {"archive.tar.gz", C::archives},
        {"movie.mov", C::videos},
        {"song.FLAC", C::music},
        {"report.pdf", C::documents},
        {"/a/b/notes.txt", C::documents},
        {"dir.v2/README", C::other},
        {"trailing.", C::other},
        {"photo.jpeg.bak", C::other},
        {"x.7z", C::archives},
        {"image.svg", C::photos},
        {"", C::other},
        {"\xff\xfe.zip", C::archives},
        {"名前.mp4", C::videos},
        {".zip", C::other}, // a hidden name, not an extension
        {"a/.zip", C::other},
        {"a.b/.zip", C::other},
        {"saved.zip/", C::archives},
        {"x.jpegjpegjpegjpeg", C::other},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Classify::file(c.name), c.expected) << c.name;
    // Names are bytes: a NUL after a known extension makes another one.
    EXPECT_EQ(Classify::file(std::string_view("x.jpg\0", 6)), C::other);
}

// The order of the rules shows where two of them apply to one folder. "node_modules" turns
// inherited app data into dev, yet below an app or a photo library the inherited category stands
// whatever the name says. "Logs" below documents becomes cache, so a cache name beats that
// category as well. The rules for top-level places go by the path: "/System/Volumes/Data/Library"
// is treated like "/Library", but "/home/usr" is not "/usr".
TEST(ClassifyFolder, RulesApplyInOrder) {
    struct Case {
        const char* name;
        const char* path;
        // The category passed down from the parent folder; nullopt means that nothing above has
        // decided one.
        std::optional<Category> inherited;
        // Here nullopt means that no rule matched and nothing was inherited, which is a different
        // answer from Category::other.
        std::optional<Category> expected;
        const char* why;
    } cases[] = {
        {"node_modules", "/Users/x/Library/x/node_modules", C::appData, C::dev,
         "a developer folder name beats the inherited category"},
        {"node_modules", "/Applications/A.app/node_modules", C::apps, C::apps,
         "inside an app everything is the app"},
        {"Caches", "/Users/x/Library/Caches", C::appData, C::cache, "cache name"},
        {"caches", "/Users/x/Library/caches", C::appData, C::appData, "case-sensitive"},
        {"Library", "/System/Volumes/Data/Library", std::nullopt, C::appData,
         "the top-level Library is app data"},
        {"Applications", "/System/Volumes/Data/Applications", std::nullopt, C::apps,
         "/Applications under the data-volume prefix"},
        {"Applications", "/Applications", std::nullopt, C::apps, "/Applications is apps"},
        {"Library", "/x/node_modules/Library", C::dev, C::dev, "a Library inside developer files inherits"},
        {"local", "/x/node_modules/local", C::dev, C::dev, "inherits dev"},
        {"Foo.app", "/Users/x/Foo.app", std::nullopt, C::apps, "bundle"},
        {"Foo.APP", "/Users/x/Foo.APP", std::nullopt, std::nullopt, "suffix is case-sensitive"},
        {".Trash", "/Users/x/.Trash", std::nullopt, C::trash, "trash"},
        {"Anything", "/Users/x/.Trash/Anything", C::trash, C::trash, "inside the trash"},
        {"Photos.photoslibrary", "/Users/x/Pictures/Photos.photoslibrary", std::nullopt, C::photos,
         "library"},
        {"Caches", "/x/Photos.photoslibrary/Caches", C::photos, C::photos,
         "inside a photo library a cache name stays photos"},
        {".git", "/Users/x/work/.git", std::nullopt, C::dev, "dev name"},
        {".cache", "/Users/x/.cache", std::nullopt, C::cache, "hidden cache"},
        {"Logs", "/x/Logs", C::documents, C::cache, "logs inside a category"},
        {"sub", "/x/sub", C::cache, C::cache, "inherits"},
        {"private", "/private", std::nullopt, C::system, "a system folder at the top"},
        {"System", "/System", std::nullopt, C::system, "a system folder at the top"},
        {"usr", "/home/usr", std::nullopt, std::nullopt, "path, not name"},
        {"Users", "/Users", std::nullopt, std::nullopt, "nothing"},
        {"bin", "/System/x/bin", C::system, C::system, "inside system"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Classify::folder(c.name, c.path, c.inherited), c.expected) << c.path << " — " << c.why;
}

// The same folder can mean different things on each platform, so the preprocessor picks the table:
// "/usr" is system on Linux and dev elsewhere. Several Linux rows need the path and not just the
// name. "app" is apps below a flatpak folder, but "/var/lib/other/app" gets no category at all.
// "/var" itself gets none either, so "/var/log" and "/var/cache" must be recognised with nothing
// inherited.
TEST(ClassifyFolder, PlatformPlaces) {
    struct Case {
        const char* name;
        const char* path;
        std::optional<Category> inherited;
        std::optional<Category> expected;
    } cases[] = {
#ifdef __linux__
        {".Trash-1000", "/media/usb/.Trash-1000", std::nullopt, C::trash},
        {"Trash", "/home/u/.local/share/Trash", C::appData, C::trash},
        {"files", "/home/u/.local/share/Trash/files", C::trash, C::trash},
        {"app", "/home/u/.local/share/flatpak/app", C::appData, C::apps},
        {"app", "/var/lib/flatpak/app", std::nullopt, C::apps},
        {"app", "/var/lib/other/app", std::nullopt, std::nullopt},
        {"snap", "/snap", std::nullopt, C::apps},
        {"opt", "/opt", std::nullopt, C::apps},
        {".config", "/home/u/.config", std::nullopt, C::appData},
        {".local", "/home/u/.local", std::nullopt, C::appData},
        {".var", "/home/u/.var", std::nullopt, C::appData},
        {".config", "/x/node_modules/.config", C::dev, C::dev},
        {"node_modules", "/home/u/.config/x/node_modules", C::appData, C::dev},
        {".cache", "/home/u/.cache", std::nullopt, C::cache},
        {"boot", "/boot", std::nullopt, C::system},
        {"etc", "/etc", std::nullopt, C::system},
        {"usr", "/usr", std::nullopt, C::system},
        {"local", "/usr/local", C::system, C::system},
        {"cache", "/var/cache", std::nullopt, C::cache},
        {"log", "/var/log", std::nullopt, C::cache},
        {"tmp", "/var/tmp", std::nullopt, C::cache},
        {"var", "/var", std::nullopt, std::nullopt},
        {".Trash-1000", "/x/Photos.photoslibrary/.Trash-1000", C::photos, C::photos},
#else
        {"usr", "/usr", std::nullopt, C::dev},
        {"opt", "/opt", std::nullopt, C::dev},
        {"local", "/usr/local", C::dev, C::dev},
        {".config", "/Users/x/.config", std::nullopt, std::nullopt},
#endif
    };
    for (const auto& c : cases)
        EXPECT_EQ(Classify::folder(c.name, c.path, c.inherited), c.expected) << c.path;
}

// Package suffixes count as archives on Linux, apart from AppImage, which is a program in itself
// and goes to apps. Elsewhere the same ".deb" falls through to other.
TEST(ClassifyFile, PlatformPackages) {
#ifdef __linux__
    EXPECT_EQ(Classify::file("tool_1.0_amd64.deb"), C::archives);
    EXPECT_EQ(Classify::file("x.rpm"), C::archives);
    EXPECT_EQ(Classify::file("org.app.flatpakref"), C::archives);
    EXPECT_EQ(Classify::file("org.app.FLATPAKREF"), C::archives);
    // The first nine letters agree with "flatpakref", so a comparison that stopped at eight bytes
    // would wrongly take this name for an archive.
    EXPECT_EQ(Classify::file("org.app.flatpakrex"), C::other); // differs past its eighth byte
    EXPECT_EQ(Classify::file("core.snap"), C::archives);
    EXPECT_EQ(Classify::file("Editor.AppImage"), C::apps);
#else
    EXPECT_EQ(Classify::file("x.deb"), C::other);
#endif
}

namespace {

// A data folder holding `globs2` as its mime/globs2.
std::string dataDir(const test::TempDir& tmp, const std::string& name, const std::string& globs2) {
    // The returned path is the data folder itself and not its mime subfolder, because Table::load
    // is given data folders and looks for mime/globs2 below each. Tests that need several folders
    // in one TempDir give each a name of its own.
    const std::string dir = tmp / name;
    test::makeDir(dir);
    test::makeDir(dir + "/mime");
    // Binary mode and a std::string keep NUL bytes and CRLF line ends just as the case wrote them.
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // a caller can load the file.
    std::ofstream(dir + "/mime/globs2", std::ios::binary) << globs2;
    return dir;
}

// Lines as update-mime-database writes them, for the kinds the built-in lists miss, with the
// ties, weights and multi-dot globs that decide between them.
constexpr const char* desktopGlobs = "# generated\n"
                                     "50:application/vnd.oasis.opendocument.text:*.odt\n"
                                     "50:application/vnd.oasis.opendocument.spreadsheet:*.ods\n"
                                     "50:application/vnd.oasis.opendocument.presentation:*.odp\n"
                                     "50:audio/ogg:*.opus\n"
                                     "50:audio/x-opus+ogg:*.opus\n"
                                     "50:audio/ogg:*.oga\n"
                                     "50:audio/x-matroska:*.mka\n"
                                     "50:video/ogg:*.ogv\n"
                                     "50:video/ogg:*.ogg\n"
                                     "50:application/zstd:*.zst\n"
                                     "50:application/x-zstd-compressed-tar:*.tar.zst\n"
                                     "50:application/x-lz4:*.lz4\n"
                                     "50:image/avif:*.avif\n"
                                     "50:image/jxl:*.jxl\n"
                                     "50:image/x-xcf:*.xcf\n"
                                     "50:image/x-olympus-orf:*.orf\n"
                                     "50:application/vnd.rar:*.rar\n"
                                     "50:text/vnd.trolltech.linguist:*.ts\n"
                                     "50:video/mp2t:*.ts\n"
                                     "50:application/x-trash:*.crashed\n"
                                     "50:application/x-abiword:*.abw.crashed\n"
                                     "50:application/x-lzip:*.lz\n"
                                     "50:application/x-lzpdf:*.pdf.lz\n"
                                     "40:audio/x-light:*.qq\n"
                                     "60:image/x-heavy:*.qq\n"
                                     "40:video/x-long:*.b.qq\n"
                                     "50:image/x-capital:*.Qz:cs\n"
                                     "50:text/x-python:*.py\n"
                                     "50:audio/x-mod:*.mod\n"
                                     "40:application/x-object:*.mod\n"
                                     "50:text/x-makefile:makefile\n"
                                     "50:video/x-any:*\n"
                                     "60:application/x-sharedlib:*.so.[0-9]*\n";

} // namespace

// Each line of the table reads weight, type, glob and an optional flag. The heaviest matching glob
// wins, and length decides only among equal weights: "a.b.qq" matches "*.b.qq" at 40 and "*.qq" at
// 60, and the image type at 60 wins. When weight and length both tie, as for "*.ts", types of
// different categories give other, whereas the two audio types of "*.opus" agree and give music.
TEST(ClassifyFile, KindsOfTheSharedMimeDatabase) {
    test::TempDir tmp;
    // A single folder is loaded here, so that weight, length and case decide alone; merging
    // several folders has a test of its own.
    const auto globs = MimeGlobs::Table::load({dataDir(tmp, "share", desktopGlobs)});
    struct Case {
        const char* name;
        Category expected;
    } cases[] = {
        {"letter.odt", C::documents},
        {"Budget.ODS", C::documents},
        {"talk.odp", C::documents},
        {"voice.opus", C::music}, // two audio types tie: the same category either way
        {"take.oga", C::music},
        {"live.mka", C::music},
        {"clip.ogv", C::videos},
        {"dump.zst", C::archives},
        {"src.tar.zst", C::archives},
        {"logs.lz4", C::archives},
        {"a.avif", C::photos},
        {"a.jxl", C::photos},
        {"layers.xcf", C::photos},
        {"P1010001.ORF", C::photos},
        {"/home/u/Pictures/P1010001.orf/", C::photos},
        {"app_ja.ts", C::other},             // a translation or a video: the name cannot tell
        {"notes.abw.crashed", C::documents}, // the longer glob beats "*.crashed"
        {"core.crashed", C::other},
        {"paper.pdf.lz", C::archives},
        {"x.qq", C::photos},   // the heavier glob, wherever it stands
        {"a.b.qq", C::photos}, // weight before length
        {"a.Qz", C::photos},
        {"a.qz", C::other}, // that glob is case-sensitive
        {"tool.py", C::other},
        {"go.mod", C::other},
        {"Makefile", C::other}, // names given whole and patterns are not extensions
        {"libz.so.1", C::other},
        {".ogv", C::other}, // a hidden name, not an extension
        {"clip.", C::other},
        // The built-in lists come first, whatever the database says.
        {"song.ogg", C::music},
        {"old.rar", C::archives},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Classify::file(c.name, globs), c.expected) << c.name;
}

// Gives every extension used below a wrong type at weight 100 and expects no answer to change. The
// names are classified once with that table and once with an empty one, and the two results must
// agree.
TEST(ClassifyFile, BuiltInListsWinOverAnyDatabase) {
    const char* names[] = {"IMG_0001.JPG", "archive.tar.gz", "movie.mov", "song.FLAC", "report.pdf",
                           "notes.txt",    "x.7z",           "image.svg", "名前.mp4",  "saved.zip/"};
    std::string hostile;
    // Each extension gets two lines, one plain and one marked case-sensitive, so that neither kind
    // of glob can slip past the built-in lists. "tar.gz" is there beside "gz" because a longer
    // glob must not win over the built-in "gz" either.
    for (const char* ext : {"jpg", "tar.gz", "gz", "mov", "flac", "pdf", "txt", "7z", "svg", "mp4", "zip"})
        hostile += std::string("100:audio/x-wrong:*.") + ext + "\n100:audio/x-wrong:*." + ext + ":cs\n";
    test::TempDir tmp;
    const auto globs = MimeGlobs::Table::load({dataDir(tmp, "share", hostile)});
    // If the loader had refused these lines, both sides of the comparison below would use an empty
    // table and the test would pass without proving anything.
    ASSERT_GT(globs.size(), 0u);
    for (const char* name : names)
        EXPECT_EQ(Classify::file(name, globs), Classify::file(name, MimeGlobs::Table{})) << name;
    // The loop only compares two results with each other, which would also agree if both were
    // wrong. This line ties one of them to a fixed category.
    EXPECT_EQ(Classify::file("IMG_0001.JPG", globs), C::photos);
}

// A bad line is dropped on its own and the good ones around it still count. The first case
// surrounds one valid line with weights out of range, types lacking a half or holding a space,
// empty or malformed extensions, a control byte, and overlong lines, and expects exactly one glob.
// Its first string is given a length of 7 because it begins with a NUL, where a plain C string
// would end at once.
TEST(MimeGlobs, DamagedOrMissingDatabaseAddsNothing) {
    test::TempDir tmp;
    const std::string valid = "50:image/jxl:*.jxl\n";
    struct Case {
        const char* what;
        std::string globs2;
        // How many globs the table must hold after loading, which counts the lines that were
        // accepted and not the lines in the file.
        std::size_t globs;
    } cases[] = {
        {"garbage lines around one good one",
         std::string("\x00\xff\xfe:::\n", 7) +
             "abc\n50:image/avif\n500:image/avif:*.avif\n-1:image/avif:*.avif\n"
             "50::*.avif\n50:image:*.avif\n50:/x:*.avif\n50:image/ avif:*.avif\n50:image/avif:*.\n"
             "50:image/avif:*..x\n50:image/avif:*.a.\n50:image/avif:*.a\x01"
             "b\n50:image/avif:\n" +
             valid + std::string(100000, 'x') + "\n50:image/avif:*." + std::string(100, 'a') + "\n",
         1},
        {"CRLF line ends", "50:image/jxl:*.jxl\r\n50:image/avif:*.avif\r\n", 2},
        {"no line end at the end", "50:image/jxl:*.jxl", 1},
        {"empty", "", 0},
        {"all binary",
         std::string("\x7f"
                     "ELF\x02\x01\x01\x00\x00",
                     9),
         0},
    };
    for (const auto& c : cases) {
        // The description doubles as the folder name, so two cases must not share the same text.
        const auto globs = MimeGlobs::Table::load({dataDir(tmp, c.what, c.globs2)});
        EXPECT_EQ(globs.size(), c.globs) << c.what;
        // Every case that keeps a glob keeps the jxl one, so a single lookup serves them all. For
        // the CRLF case it also proves that the carriage return was cut off, since "*.jxl\r" would
        // not match; the capitals show that case is ignored.
        if (c.globs > 0) {
            EXPECT_EQ(globs.find("a.JXL"), C::photos) << c.what;
        }
    }

    // Nothing there, a folder in the file's place, a FIFO (which must not block), a file over
    // the bound: no glob, and names stay where the built-in lists put them.
    const std::string none = tmp / "none";
    // The helper always writes a regular file, which is removed again here so that a folder can
    // take its name.
    const std::string folder = dataDir(tmp, "folder", "");
    std::filesystem::remove(folder + "/mime/globs2");
    test::makeDir(folder + "/mime/globs2");
    const std::string fifo = dataDir(tmp, "fifo", "");
    // mkfifo fails with EEXIST when the name is taken, so the regular file has to go first.
    std::filesystem::remove(fifo + "/mime/globs2");
    ASSERT_EQ(::mkfifo((fifo + "/mime/globs2").c_str(), 0644), 0);
    std::string big;
    // Repeats a valid line until the size first passes the bound. With nothing wrong in the lines
    // themselves, the size is the one ground for refusing this file.
    while (big.size() <= MimeGlobs::Table::maxFileBytes)
        big += valid;
    const std::string large = dataDir(tmp, "large", big);
    // All four bad places go into one load, so none of them may end it early or add a glob.
    const auto globs = MimeGlobs::Table::load({none, folder, fifo, large});
    EXPECT_EQ(globs.size(), 0u);
    // The table answers nullopt for a name it does not know; Classify::file turns that into other
    // in the line after.
    EXPECT_EQ(globs.find("a.jxl"), std::nullopt);
    EXPECT_EQ(Classify::file("a.jxl", globs), C::other);
    EXPECT_EQ(Classify::file("a.jpg", globs), C::photos);
}

// The order of the folders matters for the __NOGLOBS__ mark but not for weights. The user's folder
// comes first and its mark removes the system's "*.oldv", while "*.both" goes to the system's
// image type, because its 60 outweighs the user's 40.
TEST(MimeGlobs, FoldersMergeAndTheFirstCanDropAType) {
    test::TempDir tmp;
    const std::string user = dataDir(tmp, "user",
                                     "50:application/x-mine:*.mine\n"
                                     "50:video/x-old:__NOGLOBS__\n"
                                     "40:audio/x-user:*.both\n");
    const std::string system = dataDir(tmp, "system",
                                       "50:video/x-old:*.oldv\n"
                                       "50:video/x-kept:*.kept\n"
                                       "60:image/x-system:*.both\n");
    const auto globs = MimeGlobs::Table::load({user, system});
    // The glob is found, but its type fits no category. That gives other, and not the nullopt of
    // the next line, where no glob is left.
    EXPECT_EQ(globs.find("a.mine"), C::other);
    EXPECT_EQ(globs.find("a.oldv"), std::nullopt);
    EXPECT_EQ(globs.find("a.kept"), C::videos);
    EXPECT_EQ(globs.find("a.both"), C::photos);
    // The mark holds only for the folders after it.
    EXPECT_EQ(MimeGlobs::Table::load({system, user}).find("a.oldv"), C::videos);
}

// The category does not follow from the part before the slash alone: image/vnd.djvu is a document,
// image/x-gzeps an archive and audio/x-mod other. Some types are recognised by how they begin, as
// "application/msword-template" shows, yet "application/pdfx" must not pass for a PDF. An empty
// type gives other.
TEST(MimeGlobs, TypesToCategories) {
    struct Case {
        const char* type;
        Category expected;
    } cases[] = {
        {"image/png", C::photos},
        {"image/vnd.djvu+multipage", C::documents},
        {"image/x-gzeps", C::archives},
        {"video/mp2t", C::videos},
        {"audio/flac", C::music},
        {"audio/x-mod", C::other},
        {"application/vnd.oasis.opendocument.text-template", C::documents},
        {"application/vnd.openxmlformats-officedocument.wordprocessingml.document", C::documents},
        {"application/vnd.ms-excel.sheet.macroEnabled.12", C::documents},
        {"application/msword-template", C::documents},
        {"application/pdf", C::documents},
        {"application/x-xzpdf", C::archives},
        {"application/rtf", C::documents},
        {"text/markdown", C::documents},
        {"application/zstd", C::archives},
        {"application/x-lz4-compressed-tar", C::archives},
        {"application/x-xz", C::archives},
        {"application/x-7z-compressed", C::archives},
        {"application/vnd.rar", C::archives},
        {"application/vnd.flatpak.ref", C::archives},
        {"application/x-archive", C::other}, // "*.a": static libraries
        {"application/x-sharedlib", C::other},
        {"application/x-qemu-disk", C::other},
        {"text/x-python", C::other},
        {"font/otf", C::other},
        {"application/pdfx", C::other},
        {"", C::other},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MimeGlobs::categoryOf(c.type), c.expected) << c.type;
}

// The arguments are the values of XDG_DATA_HOME, XDG_DATA_DIRS and the home folder, where a null
// pointer stands for a variable that is not set. The user's folder comes first in the result,
// which is the order Table::load needs for its __NOGLOBS__ marks.
TEST(MimeGlobs, DataFolders) {
    using V = std::vector<std::string>;
    EXPECT_EQ(MimeGlobs::dataDirs(nullptr, nullptr, "/home/u"),
              (V{"/home/u/.local/share", "/usr/local/share", "/usr/share"}));
    // Relative and empty entries are dropped from "/a:rel::/b/", and those that stay are kept as
    // written, trailing slash included.
    EXPECT_EQ(MimeGlobs::dataDirs("/d", "/a:rel::/b/", "/home/u"), (V{"/d", "/a", "/b/"}));
    // A relative data home is ignored, and without a home folder there is nothing to put in its
    // place. An empty list of folders counts as unset and brings the defaults back.
    EXPECT_EQ(MimeGlobs::dataDirs("rel", "", nullptr), (V{"/usr/local/share", "/usr/share"}));
    // A list that is set but holds no absolute path does not bring the defaults back, so only the
    // user's folder remains.
    EXPECT_EQ(MimeGlobs::dataDirs("", "rel", "/h"), (V{"/h/.local/share"}));
}

TEST(ClassifyFile, ThisMachinesMimeDatabase) {
#ifndef __linux__
    GTEST_SKIP() << "the shared MIME database is consulted on Linux only";
#endif
    // The first lookups race to load the database, as the walk's threads do.
    std::vector<std::thread> threads;
    // Each thread writes its own element, so the array needs no lock.
    std::array<Category, 8> seen{};
    // The index is captured by value because the loop goes on changing it while the threads run.
    // The array is captured by reference and outlives them, as they are joined below.
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = Classify::file("letter.odt"); });
    for (auto& t : threads)
        t.join();
    // Asked only after the join, because an earlier call could load the database and leave the
    // threads nothing to race for.
    if (MimeGlobs::shared().size() == 0)
        GTEST_SKIP() << "no mime/globs2 in $XDG_DATA_HOME or $XDG_DATA_DIRS (shared-mime-info not installed)";
    for (Category c : seen)
        EXPECT_EQ(c, C::documents);
    struct Case {
        const char* name;
        Category expected;
    } cases[] = {
        {"a.ods", C::documents}, {"a.odp", C::documents}, {"a.opus", C::music},   {"a.oga", C::music},
        {"a.mka", C::music},     {"a.ogv", C::videos},    {"a.zst", C::archives}, {"a.tar.zst", C::archives},
        {"a.lz4", C::archives},  {"a.avif", C::photos},   {"a.jxl", C::photos},   {"a.xcf", C::photos},
        {"P1.ORF", C::photos},   {"a.jpg", C::photos},    {"Makefile", C::other}, {"a.py", C::other},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Classify::file(c.name), c.expected) << c.name;
}
