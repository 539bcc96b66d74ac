// Jenkins lookup2 hashes over bytes and 32-bit words, with the program's seed and case folding.
#include "system/hash.h"

#include <bit>
#include <cstring>

namespace {

constexpr uint32_t kGoldenRatio = 0x9e3779b9;

inline void mix(uint32_t& a, uint32_t& b, uint32_t& c) {
    a -= b; a -= c; a ^= (c >> 13);
    b -= c; b -= a; b ^= (a << 8);
    c -= a; c -= b; c ^= (b >> 13);
    a -= b; a -= c; a ^= (c >> 12);
    b -= c; b -= a; b ^= (a << 16);
    c -= a; c -= b; c ^= (b >> 5);
    a -= b; a -= c; a ^= (c >> 3);
    b -= c; b -= a; b ^= (a << 10);
    c -= a; c -= b; c ^= (b >> 15);
}

// fold is OR-ed into every byte: 0 for the plain hash, 0x20 for the case-folding one.
template <uint8_t fold>
uint32_t lookup2(const uint8_t* k, size_t length, uint32_t initval) {
    uint32_t a = kGoldenRatio, b = kGoldenRatio, c = initval;
    // Folding every byte of a word at once is the same as folding each byte.
    constexpr uint32_t kFoldWord = uint32_t(fold) * 0x01010101u;
    auto word = [&k](size_t i) -> uint32_t {
        uint32_t w;
        std::memcpy(&w, k + i, sizeof(w));
        if constexpr (std::endian::native != std::endian::little) w = __builtin_bswap32(w);
        return w | kFoldWord;
    };
    size_t len = length;
    while (len >= 12) {
        a += word(0);
        b += word(4);
        c += word(8);
        mix(a, b, c);
        k += 12;
        len -= 12;
    }
    // The length wraps at 32 bits in the original word arithmetic.
    c += uint32_t(length);
    // The last 0-11 bytes as three little-endian words with zeros after the end (the first
    // byte of c is reserved for the length): the same sums as adding byte by byte, without a
    // jump on the length.
    if (len) {
        uint8_t tail[12] = {};
        std::memcpy(tail, k, len);
        if constexpr (fold != 0)
            for (size_t i = 0; i < len; ++i) tail[i] |= fold;
        uint32_t w[3];
        std::memcpy(w, tail, sizeof w);
        if constexpr (std::endian::native != std::endian::little)
            for (uint32_t& x : w) x = __builtin_bswap32(x);
        a += w[0];
        b += w[1];
        c += w[2] << 8;
    }
    mix(a, b, c);
    return c;
}

}  // namespace

uint32_t hashJenkinsSeeded(uint32_t seed, const void* bytes, size_t length) {
    return lookup2<0>(static_cast<const uint8_t*>(bytes), length, seed);
}

uint32_t hashJenkins(const void* bytes, size_t length) {
    return lookup2<0x20>(static_cast<const uint8_t*>(bytes), length, kHashSeed);
}

uint32_t hashJenkinsWords(uint32_t seed, const uint32_t* k, size_t count) {
    uint32_t a = kGoldenRatio, b = kGoldenRatio, c = seed;
    size_t len = count;
    while (len >= 3) {
        a += k[0];
        b += k[1];
        c += k[2];
        mix(a, b, c);
        k += 3;
        len -= 3;
    }
    c += uint32_t(count);
    switch (len) {
        case 2: b += k[1]; [[fallthrough]];
        case 1: a += k[0]; [[fallthrough]];
        default: break;
    }
    mix(a, b, c);
    return c;
}

uint32_t hashString(const char* text, bool caseSensitive) {
    size_t n = std::strlen(text);
    return caseSensitive ? hashJenkinsSeeded(kHashSeed, text, n) : hashJenkins(text, n);
}

uint32_t hashStringNoCase(const char* text) { return hashJenkins(text, std::strlen(text)); }

uint32_t hashBytes(size_t length, const void* bytes, uint32_t seed) {
    return hashJenkinsSeeded(seed, bytes, length);
}
