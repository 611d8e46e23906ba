/*
 * Pins the exact Japanese text that sizes, durations, ages and system errors are turned into. Each
 * test runs a table of inputs and expected strings through one function and adds the input to the
 * failure message, so a broken row names itself. Rows sit on both sides of the points where unit
 * or wording switches, so a moved limit or changed rounding shows up here. The tests share no
 * data, but the one for dates needs its time zone set before it asks for any text.
 */
#include "support/fixture.h"
#include "words/failure.h"
#include "words/format.h"

#include <cerrno>
#include <climits>
#include <gtest/gtest.h>
#include <limits>
#include <system_error>

using namespace tokiro;

// Units step by 1000, with no decimals for KB, up to one for MB and up to two from GB on, trailing
// zeros dropped. Rounding comes before the choice of unit: 999'499 gives 999 KB, but 999'500 would
// round to 1000 KB and so becomes 1 MB. Halves round away from zero, hence -1500 is -2 KB.
TEST(Format, UnitsDigitsAndBoundaries) {
    struct Case {
        std::int64_t bytes;
        const char* expected;
    } cases[] = {
        {0, "0 バイト"},
        {1, "1 バイト"},
        {512, "512 バイト"},
        {999, "999 バイト"},
        {1000, "1 KB"},
        {1499, "1 KB"},
        {1500, "2 KB"},
        {4096, "4 KB"},
        {999'499, "999 KB"},
        {999'500, "1 MB"},
        {999'999, "1 MB"},
        {1'000'000, "1 MB"},
        {1'234'567, "1.2 MB"},
        {12'345'678, "12.3 MB"},
        {100'000'000, "100 MB"},
        {999'949'999, "999.9 MB"},
        {999'950'000, "1 GB"},
        {1'500'000'000, "1.5 GB"},
        {1'234'567'890, "1.23 GB"},
        {10'000'000'000, "10 GB"},
        {999'995'000'000, "1 TB"},
        {1'000'000'000'000, "1 TB"},
        {2'500'000'000'000, "2.5 TB"},
        {1'230'000'000'000'000, "1.23 PB"},
        {INT64_MAX, "9.22 EB"},
        {-1500, "-2 KB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format(c.bytes), c.expected) << c.bytes;
}

TEST(Format, SignedUsesPlusOrTheMinusSign) {
    EXPECT_EQ(signedFormat(0), "+0 バイト");
    EXPECT_EQ(signedFormat(30'000'000), "+30 MB");
    // The sign is U+2212, not the ASCII hyphen format() puts before a negative size, so the text
    // is built from the positive amount.
    EXPECT_EQ(signedFormat(-1'500'000), "\u2212" + format(1'500'000));
    EXPECT_EQ(signedFormat(-1'500'000), "−1.5 MB");
    // INT64_MIN has no positive counterpart in 64 bits, so a plain negation would overflow before
    // formatting.
    EXPECT_EQ(signedFormat(INT64_MIN), "−9.22 EB");
}

// One decimal is shown below ten seconds, judged after rounding: 9.96 would read 10.0 and so
// becomes 10秒. Likewise 59.6 rounds to 60 and moves on to 1分00秒. From an hour on the seconds are
// dropped, so 3725 (1 h 2 min 5 s) gives 1時間02分. Negative and non-finite values give an empty
// text.
TEST(Format, DurationsInSecondsMinutesAndHours) {
    struct Case {
        double seconds;
        const char* expected;
    };
    const Case cases[] = {
        {0, "0.0秒"},
        {0.04, "0.0秒"},
        {2.14, "2.1秒"},
        {9.94, "9.9秒"},
        {9.96, "10秒"},
        {59.4, "59秒"},
        {59.6, "1分00秒"},
        {185, "3分05秒"},
        {3599.4, "59分59秒"},
        {3600, "1時間00分"},
        {3725, "1時間02分"},
        {-1, ""},
        {std::numeric_limits<double>::infinity(), ""},
        {std::numeric_limits<double>::quiet_NaN(), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(durationText(c.seconds), c.expected) << c.seconds;
}

TEST(ChangedText, HowLongAgoWithinAMonthThenTheLocalDate) {
    // Fixes the local zone, as the expected dates would otherwise depend on the machine. Thirty
    // days before now is 00:30 on October 3 in Tokyo but still October 2 in UTC.
    const test::TimeZone tokyo("Asia/Tokyo");
    // 2026-11-02 00:30 in Tokyo (15:30 UTC the day before).
    const std::int64_t now = 1'793'547'000;
    constexpr std::int64_t m = 60, h = 3600, d = 86400;
    struct Case {
        std::int64_t seconds;
        const char* expected;
    };
    // Ages are cut down, not rounded: 59 minutes and 59 seconds is still 59分前. Zero means no known
    // time and gives a dash, while 1 is a real date.
    const Case cases[] = {
        {0, "—"},
        {now, "たった今"},
        {now - 59, "たった今"},
        {now - m, "1分前"},
        {now - 59 * m - 59, "59分前"},
        {now - h, "1時間前"},
        {now - d + 1, "23時間前"},
        {now - d, "1日前"},
        {now - 3 * d - 5 * h, "3日前"},
        {now - 30 * d + 1, "29日前"},
        // From 30 days on, the date in local time: the Tokyo day, not the UTC one.
        {now - 30 * d, "2026/10/03"},
        {1'762'000'000, "2025/11/01"},
        {1, "1970/01/01"},
        // Clocks that disagree by a little are now; a file dated ahead shows its date.
        {now + 5 * m, "たった今"},
        {now + 5 * m + 1, "2026/11/02"},
        {now + 400 * d, "2027/12/07"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(changedText(c.seconds, now), c.expected) << c.seconds;
}

TEST(FailureText, CommonErrorsAreJapaneseWithTheSystemTextAfter) {
    struct Case {
        int code;
        const char* system;
        std::string expected;
    } cases[] = {
        {ENOSPC, "No space left on device", "空き容量が足りない（No space left on device）"},
        {EACCES, "Permission denied", "書き込む権限がない（Permission denied）"},
        {EPERM, "x", "書き込む権限がない（x）"},
        {EROFS, "Read-only file system", "読み出し専用の場所（Read-only file system）"},
        {ENOENT, "No such file or directory", "見つからない（No such file or directory）"},
        // Rare errors keep the system's words alone rather than a vague Japanese one.
        {EXDEV, "Invalid cross-device link", "Invalid cross-device link"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failureText(c.code, c.system), c.expected) << c.code;
    // Without a text of its own the call falls back on the system's message for the code.
    EXPECT_EQ(failureText(ENOSPC), "空き容量が足りない（" + std::generic_category().message(ENOSPC) + "）");
}

TEST(FailureText, AWalkSaysWhyItCouldNotRead) {
    // The C library supplies this part at run time, so the rows don't depend on its exact wording.
    auto system = [](int code) { return std::generic_category().message(code); };
    struct Case {
        int code;
        std::string expected;
    } cases[] = {
        // Reading, not writing: a locked folder is no write permission.
        {EACCES, "読む権限がない（" + system(EACCES) + "）"},
        {ENOENT, "調べている間に消えた（" + system(ENOENT) + "）"},
        {EMFILE, "同時に開けるファイルの数が足りない（" + system(EMFILE) + "）"},
        {ENAMETOOLONG, "パスが長すぎる（" + system(ENAMETOOLONG) + "）"},
        {EXDEV, system(EXDEV)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readFailureText(c.code), c.expected) << c.code;
}
