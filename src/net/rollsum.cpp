// The weak 24-bit block checksum that slides forward one byte at constant cost: the byte-level
// diff builder finds blocks of old data inside new data with it.
#include "net/rollsum.h"

#include <array>
#include <cstdlib>

namespace {

// 256 distinct values. The first eight are fixed; the rest only have to be the same wherever a
// diff is built and checked, and come from a 32-bit xorshift, skipping repeats, so that
// neighbouring byte values land far apart.
constexpr std::array<uint16_t, 256> makeTable() {
    std::array<uint16_t, 256> table{48337, 47973, 17090, 57342, 38502, 17179, 34052, 60230};
    uint32_t x = 0x9E3779B9u;
    for (int i = 8; i < 256;) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        auto v = static_cast<uint16_t>(x >> 8);
        bool seen = false;
        for (int j = 0; j < i; ++j) seen = seen || table[j] == v;
        if (!seen) table[i++] = v;
    }
    return table;
}
constexpr std::array<uint16_t, 256> kTable = makeTable();

constexpr bool allDistinct() {
    for (int i = 0; i < 256; ++i)
        for (int j = i + 1; j < 256; ++j)
            if (kTable[i] == kTable[j]) return false;
    return true;
}
static_assert(allDistinct(), "the substitution table holds 256 distinct values");

inline uint32_t pack(const RollsumState& s) { return static_cast<uint32_t>(s.b & 0xFF) << 16 | s.a; }

}  // namespace

uint32_t rollsumStart(RollsumState* state, int length, const uint8_t* bytes) {
    RollsumState s{0, 0};
    for (int i = 0; i < length; ++i) {
        s.a = static_cast<uint16_t>(s.a + kTable[bytes[i]]);
        s.b = static_cast<uint16_t>(s.b + s.a);
    }
    if (state) *state = s;
    return pack(s);
}

uint32_t rollsumBlock(int length, const uint8_t* bytes) { return rollsumStart(nullptr, length, bytes); }

uint32_t rollsumSlide(RollsumState* state, const uint8_t* windowStart, int length) {
    const uint16_t leaving = kTable[windowStart[-1]];
    const uint16_t entering = kTable[windowStart[length - 1]];
    state->a = static_cast<uint16_t>(state->a + entering - leaving);
    state->b = static_cast<uint16_t>(state->b + state->a - static_cast<uint32_t>(length) * leaving);
    return pack(*state);
}

uint32_t* rollsumBlocks(int length, const uint8_t* bytes, int total) {
    if (length <= 0 || total < length) return nullptr;
    int count = total / length;
    auto* sums = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * static_cast<size_t>(count)));
    if (!sums) return nullptr;
    for (int i = 0; i < count; ++i) sums[i] = rollsumBlock(length, bytes + static_cast<int64_t>(i) * length);
    return sums;
}
