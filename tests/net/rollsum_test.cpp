// The rolling block checksum: sliding gives what computing afresh gives, block lists cover
// whole blocks only.
#include "net/rollsum.h"

#include "support/randombytes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

namespace {

const uint8_t* bytesOf(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

TEST(Rollsum, SlidingEqualsRecomputingAtEveryPosition) {
    // Random bytes, and long runs of one byte value (where 16-bit sums wrap the most).
    const std::string inputs[] = {vtrtest::randomBytes(5000, 3), std::string(3000, '\xFF') + std::string(3000, '\0'),
                                  vtrtest::packableText(4000, 9)};
    for (const std::string& data : inputs) {
        for (int length : {1, 2, 7, 64, 700, 2048}) {
            SCOPED_TRACE(length);
            const uint8_t* p = bytesOf(data);
            RollsumState state;
            ASSERT_EQ(rollsumStart(&state, length, p), rollsumBlock(length, p));
            for (size_t at = 1; at + size_t(length) <= data.size(); ++at) {
                uint32_t slid = rollsumSlide(&state, p + at, length);
                ASSERT_EQ(slid, rollsumBlock(length, p + at)) << "at " << at;
                ASSERT_LT(slid, 1u << 24);
            }
        }
    }
}

TEST(Rollsum, KnownValuesAndEmptyBlocks) {
    EXPECT_EQ(rollsumBlock(0, nullptr), 0u);
    // The first table values are fixed: byte 0 is 48337 (0xBCD1), so a = 0xBCD1 and b = a.
    const uint8_t zero[2] = {0, 0};
    EXPECT_EQ(rollsumBlock(1, zero), 0xD1BCD1u);
    // Two of them: a = 2 x 48337 mod 2^16 = 31138, b = 48337 + 31138 = 79475 mod 2^16 = 13939.
    EXPECT_EQ(rollsumBlock(2, zero), (uint32_t(13939 & 0xFF) << 16) | 31138u);
    // Every byte value gives its own single-byte checksum: the table is 256 distinct values.
    std::set<uint32_t> singles;
    for (int v = 0; v < 256; ++v) {
        uint8_t b = uint8_t(v);
        singles.insert(rollsumBlock(1, &b) & 0xFFFF);
    }
    EXPECT_EQ(singles.size(), 256u);
}

TEST(Rollsum, BlockListsCoverWholeBlocksOnly) {
    std::string data = vtrtest::randomBytes(100, 5);
    uint32_t* sums = rollsumBlocks(32, bytesOf(data), 100);
    ASSERT_NE(sums, nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(sums[i], rollsumBlock(32, bytesOf(data) + 32 * i));
    std::free(sums);
    EXPECT_EQ(rollsumBlocks(32, bytesOf(data), 31), nullptr);
    EXPECT_EQ(rollsumBlocks(0, bytesOf(data), 100), nullptr);
}

}  // namespace
