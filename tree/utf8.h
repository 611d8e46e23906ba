#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Names are the file system's bytes, which need not be UTF-8; what is kept as text is mended.
namespace tokiro::Utf8 {

// Length of the well-formed UTF-8 sequence at `p`, or 0 when its first byte starts none.
std::size_t sequenceLength(const unsigned char* p, const unsigned char* end);

// `text` with each byte that starts no character replaced by U+FFFD; well-formed text unchanged.
std::string mended(std::string_view text);

} // namespace tokiro::Utf8
