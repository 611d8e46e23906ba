// A GUI application for the view tests: off-screen, with its own home and data folder set
// before anything (GIO above all) reads and caches them.
#include "support/fixture.h"

#include <QApplication>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    const std::string home = tokiro::test::makePrivateHome("tokiro-ui");
    // Test discovery runs this binary too, outside CTest's environment. The off-screen screen
    // is a small laptop's rather than the default 800 × 600, below the window's minimum.
    // Beside the home folder, not in it, where scans of the home would meet it.
    const std::string screens = home + "-screens.json";
    std::ofstream(screens) << R"({"screens": [{"name": "laptop", "x": 0, "y": 0, "width": 1366, "height": 768,
                                  "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screens).c_str(), 0);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    std::filesystem::remove(screens, ignored);
    return status;
}
