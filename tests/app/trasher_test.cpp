/*
 * Moves real files under the test's $HOME with SystemTrasher and then looks at the Trash itself:
 * the item under files, its .trashinfo under info, and what trash-list and trash-restore make of
 * them. moveToTrash returns nothing on success and an error text otherwise, and where an item
 * existed the failure tests also check that it is still there. The tests share one Trash, so the
 * one that blocks it with a plain file takes that file away again. trashFailureText is checked
 * alone, with GIO codes passed straight in.
 */
#include "app/trasher.h"
#include "support/fixture.h"

#include <filesystem>
#include <fstream>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace tokiro;
using namespace tokiro::test;

namespace {

std::string home() {
    return ::getenv("HOME");
}
// XDG_DATA_HOME has to be set, as a null pointer cannot be made into a std::string.
std::string trashDir() {
    return std::string(::getenv("XDG_DATA_HOME")) + "/Trash";
}

struct NameCase {
    const char* label;
    std::string name;
    std::string escaped; // how the .trashinfo Path= must spell it
};

class TrashNames : public ::testing::TestWithParam<NameCase> {};

} // namespace

TEST_P(TrashNames, MovesIntoTheHomeTrashWithAnEscapedInfoFile) {
    const auto& c = GetParam();
    const std::string dir = home() + "/work";
    fs::create_directories(dir);
    const std::string item = dir + "/" + c.name;
    writeFile(item, 4096);

    SystemTrasher trasher;
    const auto error = trasher.moveToTrash(item);
    ASSERT_FALSE(error) << *error;
    EXPECT_FALSE(exists(item));
    EXPECT_TRUE(exists(trashDir() + "/files/" + c.name));
    const std::string info = test::contents(trashDir() + "/info/" + c.name + ".trashinfo");
    // The closing newline makes the match run to the end of the value: `a b%c.bin` has to be
    // spelled `a%20b%25c.bin`, the percent sign itself escaped so that decoding gives the name
    // back.
    EXPECT_NE(info.find("Path=" + dir + "/" + c.escaped + "\n"), std::string::npos) << info;
}

// GoogleTest builds the test names from these labels and accepts only letters, digits and
// underscores in them.
INSTANTIATE_TEST_SUITE_P(Names, TrashNames,
                         ::testing::Values(NameCase{"plain", "plain.bin", "plain.bin"},
                                           NameCase{"spaces", "a b%c.bin", "a%20b%25c.bin"},
                                           NameCase{"japanese", "写真.jpg", "%E5%86%99%E7%9C%9F.jpg"},
                                           NameCase{"notUtf8", "bad\xff.bin", "bad%FF.bin"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(Trasher, ARealClientListsAndRestoresWhatWeMoved) {
    const std::string dir = home() + "/keep";
    fs::create_directories(dir + "/album");
    writeFile(dir + "/album/one.bin", 10000);
    SystemTrasher trasher;
    ASSERT_FALSE(trasher.moveToTrash(dir + "/album"));
    ASSERT_FALSE(exists(dir + "/album"));

    int status = -1;
    const std::string listed = run("trash-list 2>&1", &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(listed.find(dir + "/album"), std::string::npos) << listed;

    // trash-restore asks which item to restore; 0 is the only one under `dir`.
    run("cd '" + dir + "' && echo 0 | trash-restore '" + dir + "' 2>&1", &status);
    EXPECT_EQ(status, 0);
    ASSERT_TRUE(exists(dir + "/album/one.bin"));
    EXPECT_EQ(statOf(dir + "/album/one.bin").st_size, 10000);
    EXPECT_EQ(run("trash-list 2>&1").find(dir + "/album"), std::string::npos);
}

TEST(Trasher, FailsWithoutDeletingWhenTheTrashCannotBeMade) {
    // A file where the Trash folder belongs: no Trash can be made, even by root.
    fs::remove_all(trashDir());
    writeFile(trashDir(), 1);
    const std::string item = home() + "/stays.bin";
    writeFile(item, 4096);

    SystemTrasher trasher;
    const auto error = trasher.moveToTrash(item);
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->empty());
    EXPECT_TRUE(exists(item));
    EXPECT_EQ(statOf(item).st_size, 4096);
    // Without this, later moves to the Trash in the same $HOME would fail as well.
    fs::remove(trashDir());
}

TEST(Trasher, AMissingItemIsAnErrorInJapanese) {
    SystemTrasher trasher;
    const auto error = trasher.moveToTrash(home() + "/no such file");
    ASSERT_TRUE(error);
    // rfind from position 0 finds the text only at the very start. The next check asks for more
    // than the two brackets, so some detail must stand between them.
    EXPECT_EQ(error->rfind("見つからない（", 0), 0u) << *error;
    EXPECT_GT(error->size(), std::string("見つからない（）").size()) << *error;
}

TEST(Trasher, APathWithANulIsRefusedUntouched) {
    // Read up to the NUL, the path names the folder itself.
    const std::string dir = home() + "/kept";
    fs::create_directories(dir);
    writeFile(dir + "/inside.bin", 4096);
    SystemTrasher trasher;
    // The length keeps all three bytes, NUL, slash and x; from the bare literal std::string would
    // stop at the NUL and add nothing to `dir`.
    const auto error = trasher.moveToTrash(dir + std::string("\0/x", 3));
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->empty());
    EXPECT_TRUE(exists(dir + "/inside.bin"));
    EXPECT_EQ(run("trash-list 2>&1").find(dir), std::string::npos);
}

TEST(Trasher, FailureTextsNameTheCommonReasonsInJapanese) {
    struct Case {
        int code;
        std::string expected;
    } cases[] = {
        {G_IO_ERROR_NO_SPACE, "空き容量が足りない（GIO text）"},
        {G_IO_ERROR_PERMISSION_DENIED, "書き込む権限がない（GIO text）"},
        {G_IO_ERROR_READ_ONLY, "読み出し専用の場所（GIO text）"},
        {G_IO_ERROR_NOT_FOUND, "見つからない（GIO text）"},
        {G_IO_ERROR_NOT_SUPPORTED, "この場所にはゴミ箱がない（GIO text）"},
        {G_IO_ERROR_FAILED, "GIO text"},
        {G_IO_ERROR_IS_DIRECTORY, "GIO text"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(trashFailureText(c.code, "GIO text"), c.expected) << c.code;
    // With no GIO text the brackets go too, and a code without a phrase of its own still gives
    // some text.
    EXPECT_EQ(trashFailureText(G_IO_ERROR_NOT_SUPPORTED, ""), "この場所にはゴミ箱がない");
    EXPECT_FALSE(trashFailureText(G_IO_ERROR_FAILED, "").empty());
}
