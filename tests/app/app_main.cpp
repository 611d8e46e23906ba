// Every test process gets its own home and data folder, set before anything (GIO above all)
// reads and caches them, and a core application for queued calls.
#include "support/fixture.h"

#include <QCoreApplication>
#include <filesystem>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    const std::string home = tokiro::test::makePrivateHome("tokiro-app");
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return status;
}
