#include "store/self_check.h"
#include "support/fixture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tokiro {
namespace {

TEST(StoreSelfCheck, PassesAndCleansUp) {
    test::TempDir tmp;
    const char* saved = std::getenv("TMPDIR");
    std::string keep = saved ? saved : "";
    setenv("TMPDIR", tmp.path().c_str(), 1);
    testing::internal::CaptureStdout();
    bool ok = storeTest();
    std::string out = testing::internal::GetCapturedStdout();
    if (saved)
        setenv("TMPDIR", keep.c_str(), 1);
    else
        unsetenv("TMPDIR");

    EXPECT_TRUE(ok);
    EXPECT_EQ(out, "記録の試験 OK\n");
    struct stat st;
    EXPECT_NE(::stat((tmp / ("tokiro-test-" + std::to_string(::getpid()))).c_str(), &st), 0);
}

} // namespace
} // namespace tokiro
