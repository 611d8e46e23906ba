/*
 * Pins down the sunburst self-check's verdict and exact text, since the messages and their order
 * are compared whole. The passing run is captured from standard output; failures are provoked by
 * handing sunburstChecks a layout with arcs taken out.
 */
#include "chart/self_check.h"
#include "example_tree.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace tokiro {
namespace {

TEST(SunburstSelfCheck, PassesWithOneLine) {
    ::testing::internal::CaptureStdout();
    const bool ok = sunburstTest();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "輪の試験 OK\n");
    EXPECT_TRUE(ok);
}

TEST(SunburstSelfCheck, ReportsEachFailureInOrder) {
    auto arcs = Sunburst::layout(*test::exampleTree());
    // Dropping this one id leaves the other arcs in place, so only the check on 324 to 360 degrees
    // may fail.
    arcs.erase(std::remove_if(arcs.begin(), arcs.end(), [](const auto& a) { return a.id == "1-5"; }),
               arcs.end());
    std::string out;
    EXPECT_FALSE(sunburstChecks(arcs, out));
    EXPECT_EQ(out, "NG: 残り（小さい分）は324〜360度\n輪の試験 NG\n");

    // Missing segments fail their checks; only the checks that expect nothing still pass.
    out.clear();
    EXPECT_FALSE(sunburstChecks({}, out));
    EXPECT_EQ(out, "NG: aは0〜180度\n"
                   "NG: bは180〜324度\n"
                   "NG: 残り（小さい分）は324〜360度\n"
                   "NG: aの中のfは0〜108度\n"
                   "NG: aの中の残りは144〜180度\n"
                   "NG: 右上の内側はa\n"
                   "NG: 左下の内側はb\n"
                   "NG: 右上の2層目はf\n"
                   "輪の試験 NG\n");
}

} // namespace
} // namespace tokiro
