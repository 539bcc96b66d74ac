// lookup2 hashes: known answers computed with an independent implementation of the algorithm.
#include "system/hash.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(HashJenkins, KnownAnswers) {
    // The columns are the hash with seed 0, the hash with kHashSeed, and the case-folded hash with
    // kHashSeed. The last two agree when each byte already has bit 5 set, as in "exactly12byt";
    // "Hello World" differs because folding changes H and W.
    struct Case { const char* text; uint32_t seed0, seedFace, folded; };
    const Case cases[] = {
        {"", 0xbd49d10d, 0xc132c0b4, 0xc132c0b4},
        {"a", 0x29eec818, 0x56143141, 0x56143141},
        {"Hello World", 0x3f9df7ca, 0x209245ac, 0xedb29dcc},
        {"exactly12byt", 0x4d11656b, 0xc656ba1f, 0xc656ba1f},   // one full round, empty tail
        {"The quick brown fox jumps over the lazy dog", 0xfc1558de, 0x5024cc13, 0xdb4befbe},
    };
    for (const Case& c : cases) {
        size_t n = std::strlen(c.text);
        EXPECT_EQ(hashJenkinsSeeded(0, c.text, n), c.seed0) << c.text;
        EXPECT_EQ(hashJenkinsSeeded(kHashSeed, c.text, n), c.seedFace) << c.text;
        EXPECT_EQ(hashBytes(n, c.text, kHashSeed), c.seedFace) << c.text;
        EXPECT_EQ(hashString(c.text, true), c.seedFace) << c.text;
        EXPECT_EQ(hashJenkins(c.text, n), c.folded) << c.text;
        EXPECT_EQ(hashStringNoCase(c.text), c.folded) << c.text;
    }
}

// The textbook form: the last bytes added one by one after the 12-byte rounds.
uint32_t referenceLookup2(const uint8_t* k, size_t length, uint32_t c, uint8_t fold) {
    uint32_t a = 0x9e3779b9, b = 0x9e3779b9;
    auto mix = [&] {
        a -= b; a -= c; a ^= (c >> 13); b -= c; b -= a; b ^= (a << 8); c -= a; c -= b; c ^= (b >> 13);
        a -= b; a -= c; a ^= (c >> 12); b -= c; b -= a; b ^= (a << 16); c -= a; c -= b; c ^= (b >> 5);
        a -= b; a -= c; a ^= (c >> 3); b -= c; b -= a; b ^= (a << 10); c -= a; c -= b; c ^= (b >> 15);
    };
    // The fold mask is ORed into each byte: 0 leaves it alone, 0x20 turns 'A' (0x41) into 'a'
    // (0x61). The result is widened to 32 unsigned bits so that the shift by 24 is well defined.
    auto at = [&](size_t i) { return uint32_t(k[i] | fold); };
    size_t len = length;
    for (; len >= 12; k += 12, len -= 12) {
        a += at(0) | at(1) << 8 | at(2) << 16 | at(3) << 24;
        b += at(4) | at(5) << 8 | at(6) << 16 | at(7) << 24;
        c += at(8) | at(9) << 8 | at(10) << 16 | at(11) << 24;
        mix();
    }
    // The whole key length goes in here, not the bytes left over. It takes the low byte of c,
    // which is why tail bytes 8 to 10 are shifted up one byte more.
    c += uint32_t(length);
    for (size_t i = 0; i < len; ++i) {
        const uint32_t v = at(i) << (8 * (i % 4));
        if (i < 4) a += v;
        else if (i < 8) b += v;
        else c += v << 8;
    }
    // This mix runs even with no tail, so an empty key is mixed once and a 12-byte key twice.
    mix();
    return c;
}

TEST(HashJenkins, EveryTailLengthMatchesTheByteByByteForm) {
    uint8_t bytes[64];
    uint32_t state = 12345;
    for (int round = 0; round < 200; ++round) {
        // The fixed start value makes each run repeat the same bytes. The state left after filling
        // the buffer is also the seed for this round.
        for (uint8_t& b : bytes) b = uint8_t((state = state * 1103515245u + 12345u) >> 16);
        // Lengths 0 to 40 meet each tail of 0 to 11 bytes after none, one and two full rounds, and
        // the shorter tails after three.
        for (size_t n = 0; n <= 40; ++n) {
            ASSERT_EQ(hashJenkinsSeeded(state, bytes, n), referenceLookup2(bytes, n, state, 0)) << n;
            ASSERT_EQ(hashJenkins(bytes, n), referenceLookup2(bytes, n, kHashSeed, 0x20)) << n;
        }
    }
}

TEST(HashJenkins, CaseFoldingSeesBothCasesAsOne) {
    EXPECT_EQ(hashStringNoCase("Data/Powers.BIN"), hashStringNoCase("data/powers.bin"));
    EXPECT_EQ(hashString("ABC", false), hashString("abc", false));
    EXPECT_NE(hashString("ABC", true), hashString("abc", true));
    // Bit 5 folding also pairs '[' with '{': the tables tell them apart by comparing keys.
    EXPECT_EQ(hashStringNoCase("["), hashStringNoCase("{"));
}

TEST(HashJenkins, WordForm) {
    const uint32_t words[] = {1, 2, 3, 4, 5};
    EXPECT_EQ(hashJenkinsWords(7, words, 5), 0x28f09e08u);
    EXPECT_EQ(hashJenkinsWords(0, nullptr, 0), 0xbd49d10du);  // same as the empty byte key
}

}  // namespace
