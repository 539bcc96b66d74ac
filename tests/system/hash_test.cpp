// lookup2 hashes: known answers computed with an independent implementation of the algorithm.
#include "system/hash.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(HashJenkins, KnownAnswers) {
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
