#pragma once

#include <cstdint>
#include <string>

namespace tokiro {

// Every size shown to the user. Decimal units (1 KB = 1,000 bytes) in Japanese conventions:
// "512 バイト", "1,234 KB" style grouping, 0 fraction digits for bytes and KB, 1 for MB,
// 2 for GB and above, trailing zeros dropped; a value that rounds to 1,000 of a unit is
// shown in the next one.
std::string format(std::int64_t bytes);

// A change with its sign: "+" (zero included) or U+2212 "−", then `format` of the magnitude.
// (`signed` itself is a keyword in C++.)
std::string signedFormat(std::int64_t delta);

// How long a walk took: "0.4秒", "2.1秒" and "12秒" (one decimal below ten seconds), then
// "3分05秒" and "1時間02分". Empty for a time that is negative or not finite.
std::string durationText(double seconds);

// When an item last changed, as the lists show it, `seconds` and `now` since 1970: "たった今"
// within a minute, then "12分前", "5時間前" and "3日前" up to 30 days, else the local date
// "2025/11/02". A time ahead of `now` by up to five minutes (clocks of two machines that
// disagree) is "たった今"; one further ahead, a file dated in the future, shows its date. 0 is
// no time: "—".
std::string changedText(std::int64_t seconds, std::int64_t now);

} // namespace tokiro
