#include "scan/classify.h"

#include <gtest/gtest.h>

using namespace tokiro;
using C = Category;

TEST(ClassifyFile, ByLastExtensionLowerCased) {
    struct Case {
        const char* name;
        Category expected;
    } cases[] = {
        {"IMG_0001.JPG", C::photos},      {"Makefile", C::other},        {"archive.tar.gz", C::archives},
        {"movie.mov", C::videos},         {"song.FLAC", C::music},       {"report.pdf", C::documents},
        {"/a/b/notes.txt", C::documents}, {"dir.v2/README", C::other},   {"trailing.", C::other},
        {"photo.jpeg.bak", C::other},     {"x.7z", C::archives},         {"image.svg", C::photos},
        {"", C::other},                   {"\xff\xfe.zip", C::archives}, {"名前.mp4", C::videos},
    };
    for (const auto& c : cases) EXPECT_EQ(Classify::file(c.name), c.expected) << c.name;
}

TEST(ClassifyFolder, RulesApplyInOrder) {
    struct Case {
        const char* name;
        const char* path;
        std::optional<Category> inherited;
        std::optional<Category> expected;
        const char* why;
    } cases[] = {
        {"node_modules", "/Users/x/Library/x/node_modules", C::appData, C::dev, "rule 5 before rule 7"},
        {"node_modules", "/Applications/A.app/node_modules", C::apps, C::apps, "rule 1 wins"},
        {"Caches", "/Users/x/Library/Caches", C::appData, C::cache, "cache name"},
        {"caches", "/Users/x/Library/caches", C::appData, C::appData, "case-sensitive"},
        {"Library", "/System/Volumes/Data/Library", std::nullopt, C::appData, "rule 9 at the top"},
        {"Applications", "/System/Volumes/Data/Applications", std::nullopt, C::apps, "rule 8 via plain"},
        {"Applications", "/Applications", std::nullopt, C::apps, "rule 8"},
        {"Library", "/x/node_modules/Library", C::dev, C::dev, "rule 7 before 9"},
        {"local", "/usr/local", C::dev, C::dev, "inherits dev"},
        {"Foo.app", "/Users/x/Foo.app", std::nullopt, C::apps, "bundle"},
        {"Foo.APP", "/Users/x/Foo.APP", std::nullopt, std::nullopt, "suffix is case-sensitive"},
        {".Trash", "/Users/x/.Trash", std::nullopt, C::trash, "trash"},
        {"Anything", "/Users/x/.Trash/Anything", C::trash, C::trash, "inside the trash"},
        {"Photos.photoslibrary", "/Users/x/Pictures/Photos.photoslibrary", std::nullopt, C::photos, "library"},
        {"Caches", "/x/Photos.photoslibrary/Caches", C::photos, C::photos, "rule 1 before 6"},
        {".git", "/Users/x/work/.git", std::nullopt, C::dev, "dev name"},
        {".cache", "/Users/x/.cache", std::nullopt, C::cache, "hidden cache"},
        {"Logs", "/x/Logs", C::documents, C::cache, "logs inside a category"},
        {"sub", "/x/sub", C::cache, C::cache, "inherits"},
        {"private", "/private", std::nullopt, C::system, "rule 10"},
        {"System", "/System", std::nullopt, C::system, "rule 10"},
        {"usr", "/usr", std::nullopt, C::dev, "rule 11"},
        {"opt", "/opt", std::nullopt, C::dev, "rule 11"},
        {"usr", "/home/usr", std::nullopt, std::nullopt, "path, not name"},
        {"Users", "/Users", std::nullopt, std::nullopt, "nothing"},
        {"bin", "/System/x/bin", C::system, C::system, "inside system"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Classify::folder(c.name, c.path, c.inherited), c.expected) << c.path << " — " << c.why;
}
