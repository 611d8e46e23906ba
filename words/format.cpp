/*
 * Turns byte counts, durations and timestamps into the text the user reads, with unit names and
 * printf patterns taken from Wording. Both size functions strip the sign first and share one
 * unsigned path that picks a unit, rounds and groups the digits, so they differ only in the sign
 * they put in front. The two time functions pick a pattern by range. Nothing here keeps state, but
 * the dates depend on the process's local time zone.
 */
#include "words/format.h"

#include "words/wording.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string_view>

namespace tokiro {

namespace {

std::string grouped(std::uint64_t whole) {
    std::string digits = std::to_string(whole);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever the digits still to come are a multiple of three: "1234567"
        // gets one before the 2 and one before the 5.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// `magnitude` in units of 10^(3·unit), rounded to `digits` fraction digits, trailing zeros dropped.
std::string number(std::uint64_t magnitude, int unit, int digits) {
    const double scaled = static_cast<double>(magnitude) / std::pow(1000.0, unit);
    const double factor = std::pow(10.0, digits);
    const double rounded = std::round(scaled * factor) / factor;
    auto whole = static_cast<std::uint64_t>(rounded);
    // Rounds because the binary difference can fall just under the whole number, and truncating
    // would lose a digit.
    auto fraction = static_cast<std::uint64_t>(std::llround((rounded - static_cast<double>(whole)) * factor));
    std::string out = grouped(whole);
    if (fraction > 0) {
        char buf[32];
        // Zero padding keeps the place value: 1,050,000,000 in GB leaves fraction 5, which must
        // read "05" to give "1.05".
        std::snprintf(buf, sizeof buf, "%0*llu", digits, static_cast<unsigned long long>(fraction));
        std::string frac(buf);
        while (!frac.empty() && frac.back() == '0')
            frac.pop_back();
        out += '.' + frac;
    }
    return out;
}

std::string formatMagnitude(std::uint64_t magnitude) {
    static constexpr std::array<std::string_view, 7> units = {
        Wording::bytesUnit, "KB", "MB", "GB", "TB", "PB", "EB"};
    if (magnitude < 1000) return std::to_string(magnitude) + " " + std::string(Wording::bytesUnit);
    int unit = 1;
    // Stops at EB, so the cast never sees 1000^7, which does not fit 64 bits.
    while (unit + 1 < static_cast<int>(units.size()) &&
           magnitude >= static_cast<std::uint64_t>(std::pow(1000.0, unit + 1)))
        ++unit;
    auto digitsFor = [](int u) { return u == 1 ? 0 : u == 2 ? 1 : 2; };
    // A value that rounds up to 1,000 of its unit reads better in the next one ("1 MB", not "1,000 KB").
    while (unit + 1 < static_cast<int>(units.size())) {
        const double factor = std::pow(10.0, digitsFor(unit));
        const double scaled = static_cast<double>(magnitude) / std::pow(1000.0, unit);
        // Uses the same rounding as `number`: 999,500 bytes round to 1,000 KB, so the unit moves
        // on to "1 MB".
        if (std::round(scaled * factor) / factor < 1000.0) break;
        ++unit;
    }
    return number(magnitude, unit, digitsFor(unit)) + " " +
           std::string(units[static_cast<std::size_t>(unit)]);
}

std::uint64_t magnitudeOf(std::int64_t v) {
    // Negating INT64_MIN overflows; its magnitude still fits an unsigned 64-bit value.
    return v < 0 ? static_cast<std::uint64_t>(-(v + 1)) + 1 : static_cast<std::uint64_t>(v);
}

} // namespace

std::string format(std::int64_t bytes) {
    std::string text = formatMagnitude(magnitudeOf(bytes));
    return bytes < 0 ? "-" + text : text;
}

std::string signedFormat(std::int64_t delta) {
    return (delta < 0 ? "\u2212" : "+") + formatMagnitude(magnitudeOf(delta));
}

std::string durationText(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) return {};
    char buf[64];
    // The limits sit where rounding would spill over: 9.95 could print as "10.0", 59.5 as 60
    // seconds, and 3599.5 as 60 minutes.
    if (seconds < 9.95) {
        std::snprintf(buf, sizeof buf, Wording::secondsTenths.data(), seconds);
    } else if (seconds < 59.5) {
        std::snprintf(buf, sizeof buf, Wording::secondsWhole.data(), seconds);
    } else if (seconds < 3599.5) {
        const long s = std::lround(seconds);
        std::snprintf(buf, sizeof buf, Wording::minutesSeconds.data(), s / 60, s % 60);
    } else {
        // The cap keeps the conversion to an integer in range for huge finite inputs.
        const double minutes = std::min(std::round(seconds / 60), 1e15);
        const auto m = static_cast<long long>(minutes);
        std::snprintf(buf, sizeof buf, Wording::hoursMinutes.data(), m / 60, m % 60);
    }
    return buf;
}

std::string changedText(std::int64_t seconds, std::int64_t now) {
    if (seconds == 0) return std::string(Wording::notKnown);
    constexpr std::int64_t minute = 60, hour = 60 * minute, day = 24 * hour, skew = 5 * minute;
    char buf[64];
    const std::int64_t ago = now - seconds;
    // Later divisions truncate, so 119 seconds is still one minute ago. A time over five minutes
    // ahead matches no range and falls through to the date.
    if (ago >= -skew && ago < minute) return std::string(Wording::changedJustNow);
    if (ago >= minute && ago < hour) {
        std::snprintf(buf, sizeof buf, Wording::changedMinutesAgo.data(),
                      static_cast<long long>(ago / minute));
        return buf;
    }
    if (ago >= hour && ago < day) {
        std::snprintf(buf, sizeof buf, Wording::changedHoursAgo.data(), static_cast<long long>(ago / hour));
        return buf;
    }
    if (ago >= day && ago < 30 * day) {
        std::snprintf(buf, sizeof buf, Wording::changedDaysAgo.data(), static_cast<long long>(ago / day));
        return buf;
    }
    const auto t = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (!::localtime_r(&t, &local)) return std::string(Wording::notKnown);
    std::snprintf(buf, sizeof buf, Wording::changedDate.data(), local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday);
    return buf;
}

} // namespace tokiro
