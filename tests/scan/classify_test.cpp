/*
 * Pins down how files and folders are sorted into categories, using tables of inputs and expected
 * results. Files are judged by the last extension of their name alone. Folders are judged by name,
 * full path and the category inherited from the parent, where an empty result means that no rule
 * applied. The tables hold cases in which several rules could match, so they fix which one wins.
 * Places and package formats that differ between Linux and other systems have their own tests.
 */
#include "scan/classify.h"

#include <gtest/gtest.h>

using namespace tokiro;
using C = Category;

// Only the text after the last dot of the last path component counts: "archive.tar.gz" is judged
// by "gz", "photo.jpeg.bak" by "bak", and the dot in "dir.v2/README" belongs to the folder. A
// trailing slash is ignored, so "saved.zip/" is still an archive. The name need not be valid
// UTF-8, and an overlong extension must not match on its beginning.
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

// An inherited apps, photos, trash or system category holds against the names tried here, so
// "Caches" inside a photo library stays photos. App data and documents give way: "node_modules"
// under app data becomes dev, and "Logs" under documents becomes cache. Names such as "Library"
// count by their place, so the one at the top is app data while one inside developer files stays
// dev.
TEST(ClassifyFolder, RulesApplyInOrder) {
    struct Case {
        const char* name;
        const char* path;
        std::optional<Category> inherited;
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
    // The path and the reason are printed on failure, since several rows share a folder name and
    // differ only in path or inherited category.
    for (const auto& c : cases)
        EXPECT_EQ(Classify::folder(c.name, c.path, c.inherited), c.expected) << c.path << " — " << c.why;
}

// The same path can mean different things: /usr is system on Linux and dev elsewhere, and
// /usr/local follows its parent in both. On Linux an "app" folder counts as apps under flatpak,
// while /var/lib/other/app gives nothing. ".config" gives app data at home but stays dev inside
// node_modules, whereas node_modules inside ".config" turns dev. A ".Trash-1000" inside a photo
// library stays photos.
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

TEST(ClassifyFile, PlatformPackages) {
#ifdef __linux__
    // The underscores and the dot inside the version do not matter, as only "deb" after the last
    // dot is compared.
    EXPECT_EQ(Classify::file("tool_1.0_amd64.deb"), C::archives);
    EXPECT_EQ(Classify::file("x.rpm"), C::archives);
    EXPECT_EQ(Classify::file("org.app.flatpakref"), C::archives);
    // Lower-casing has to cover the whole ten-letter extension, not just its first eight bytes.
    EXPECT_EQ(Classify::file("org.app.FLATPAKREF"), C::archives);
    EXPECT_EQ(Classify::file("org.app.flatpakrex"), C::other); // differs past its eighth byte
    EXPECT_EQ(Classify::file("core.snap"), C::archives);
    // An AppImage is the program itself rather than an installer for one, so it counts as an app,
    // unlike the package formats above.
    EXPECT_EQ(Classify::file("Editor.AppImage"), C::apps);
#else
    // Outside Linux a Debian package has no category of its own and falls back to other.
    EXPECT_EQ(Classify::file("x.deb"), C::other);
#endif
}
