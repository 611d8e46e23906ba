#include "scan/paths.h"
#include "support/fixture.h"
#include "ui/dialogs.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace tokiro::ui {
namespace {

TEST(FolderDialog, OpensAtTheFolderChosenLastWhileItExistsElseAtHome) {
    test::TempDir dir;
    const std::string chosen = dir / "chosen";
    test::makeDir(chosen);
    test::writeFile(dir / "file", 1);
    struct Case {
        std::string last;
        std::string expected;
        const char* why;
    } cases[] = {
        {"", Paths::homeDirectory(), "nothing chosen yet"},
        {chosen, chosen, "the last choice"},
        {dir / "gone", Paths::homeDirectory(), "the last choice no longer exists"},
        {dir / "file", Paths::homeDirectory(), "the last choice is no folder now"},
    };
    for (const auto& c : cases) {
        FolderDialogChooser chooser;
        chooser.setLastChosen(c.last);
        EXPECT_EQ(chooser.startFolder(), c.expected) << c.why;
    }
}

} // namespace
} // namespace tokiro::ui
