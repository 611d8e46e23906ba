// A GUI application for the view tests: off-screen, with its own home and data folder set
// before anything (GIO above all) reads and caches them.
#include "support/fixture.h"

#include <QApplication>
#include <filesystem>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Test discovery runs this binary too, outside CTest's environment.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::string home = tokiro::test::makePrivateHome("tokiro-ui");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return status;
}
