/*
 * Wraps OpenSSL's SHA-256 and adds a cheap hash for splitting candidates. A ContentHash owns one
 * context, used in the order start, add as often as needed, finish.
 */
#include "dupes/digest.h"

#include <cstring>
#include <new>
#include <openssl/evp.h>

namespace tokiro::Dupes {

namespace {

// Fetched once: an implicit fetch on every start takes a lock the reading threads would share.
const EVP_MD* sha256() {
    static EVP_MD* const md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    return md;
}

} // namespace

ContentHash::ContentHash()
    : context_(EVP_MD_CTX_new()) {
    if (!context_ || !sha256()) throw std::bad_alloc();
}

ContentHash::~ContentHash() {
    EVP_MD_CTX_free(context_);
}

void ContentHash::start() {
    if (EVP_DigestInit_ex2(context_, sha256(), nullptr) != 1) throw std::bad_alloc();
}

void ContentHash::add(const void* bytes, std::size_t size) {
    EVP_DigestUpdate(context_, bytes, size);
}

Digest ContentHash::finish() {
    Digest out{};
    unsigned int size = 0;
    EVP_DigestFinal_ex(context_, out.data(), &size);
    return out;
}

std::uint64_t quickHash(std::span<const unsigned char> bytes) {
    constexpr std::uint64_t k = 0x9e3779b97f4a7c15ull;
    // Starting from the length sets apart inputs that differ only in trailing zero bytes.
    std::uint64_t h = bytes.size() * k;
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t w;
        // Copied because the bytes may not be aligned for a 64-bit load.
        std::memcpy(&w, bytes.data() + i, sizeof w);
        h = (h ^ w) * k;
        h ^= h >> 29;
    }
    // The last zero to seven bytes go in singly: 20 bytes make two words and four of these steps.
    for (; i < bytes.size(); ++i)
        h = (h ^ bytes[i]) * k;
    h ^= h >> 32;
    return h;
}

} // namespace tokiro::Dupes
