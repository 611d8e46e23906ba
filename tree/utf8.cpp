/*
 * Makes any byte string well-formed UTF-8 in one forward pass: valid sequences are copied and
 * other bytes become U+FFFD.
 */
#include "tree/utf8.h"

namespace tokiro::Utf8 {

// `p` must be before `end`, since the first byte is read unchecked. ASCII also yields 0, so
// callers handle it first.
std::size_t sequenceLength(const unsigned char* p, const unsigned char* end) {
    unsigned char b = *p;
    auto cont = [&](std::size_t i, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
        return p + i < end && p[i] >= lo && p[i] <= hi;
    };
    if (b >= 0xC2 && b <= 0xDF) return cont(1) ? 2 : 0;
    // The narrowed second byte shuts out overlong forms here and after F0, surrogates after ED,
    // and values past U+10FFFF after F4.
    if (b == 0xE0) return cont(1, 0xA0) && cont(2) ? 3 : 0;
    if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) return cont(1) && cont(2) ? 3 : 0;
    if (b == 0xED) return cont(1, 0x80, 0x9F) && cont(2) ? 3 : 0;
    if (b == 0xF0) return cont(1, 0x90) && cont(2) && cont(3) ? 4 : 0;
    if (b >= 0xF1 && b <= 0xF3) return cont(1) && cont(2) && cont(3) ? 4 : 0;
    if (b == 0xF4) return cont(1, 0x80, 0x8F) && cont(2) && cont(3) ? 4 : 0;
    return 0;
}

std::string mended(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    std::string out;
    out.reserve(text.size());
    while (p < end) {
        if (*p < 0x80) {
            out.push_back(static_cast<char>(*p++));
        } else if (std::size_t n = sequenceLength(p, end)) {
            out.append(reinterpret_cast<const char*>(p), n);
            p += n;
        } else {
            out.append("\xEF\xBF\xBD");
            // Skipping one byte lets the next be tried as a start: E2 82 41 becomes two U+FFFD and
            // then "A".
            ++p;
        }
    }
    return out;
}

} // namespace tokiro::Utf8
