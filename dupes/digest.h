#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

struct evp_md_ctx_st;

namespace tokiro::Dupes {

// The cryptographic digest that decides that two files hold the same bytes: SHA-256, which
// runs on the CPU's own instructions where it has them (x86 SHA, ARMv8).
using Digest = std::array<unsigned char, 32>;

// One digest at a time, fed piece by piece; reused for the next file after `finish`. Not shared
// between threads.
class ContentHash {
public:
    ContentHash();
    ~ContentHash();
    ContentHash(const ContentHash&) = delete;
    ContentHash& operator=(const ContentHash&) = delete;

    void start();
    void add(const void* bytes, std::size_t size);
    Digest finish();

private:
    evp_md_ctx_st* context_;
};

// A fast 64-bit hash, only to split candidates before they are read whole: two files with the
// same value are merely worth reading; never taken as proof that they are the same.
std::uint64_t quickHash(std::span<const unsigned char> bytes);

} // namespace tokiro::Dupes
