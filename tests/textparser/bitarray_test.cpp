// Bit sets with a moving upper limit: single bits, ranges, and combinations that respect top.
#include "textparser/bitarray.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Passing baDestroy to unique_ptr as the deleter frees every array at the end of its scope, also
// when a failed assertion leaves a test early.
struct Free {
    void operator()(BitArray* a) const { baDestroy(a); }
};
using Bits = std::unique_ptr<BitArray, Free>;
Bits make(int bytes) { return Bits(baCreate(bytes)); }

// Reads through baTestBit, not the raw bytes, so a bit stored above top does not appear. The
// result is in ascending order and can be compared with a plain list.
std::vector<int> setBits(const BitArray* a) {
    std::vector<int> out;
    for (int b = 0; b < baMaxBits(a); ++b)
        if (baTestBit(a, b)) out.push_back(b);
    return out;
}

TEST(BitArray, SingleBitsReportWhatTheyChanged) {
    Bits one = make(1);
    // The result tells three cases apart: 2 when the bit changed, 1 when it already had that
    // value, 0 when the index is outside the array. One byte holds bits 0 to 7, so 8 and -1 are
    // refused.
    EXPECT_EQ(baSetBit(one.get(), 7), 2);
    EXPECT_EQ(baSetBit(one.get(), 7), 1);
    EXPECT_EQ(baSetBit(one.get(), 8), 0);
    EXPECT_EQ(baSetBit(one.get(), -1), 0);
    EXPECT_EQ(baClearBit(one.get(), 8), 0);
    EXPECT_EQ(baClearBit(one.get(), 6), 1);
    EXPECT_GT(baClearBit(one.get(), 7), 1);
    EXPECT_EQ(baSetBitValue(one.get(), 3, true), 2);
    EXPECT_GT(baSetBitValue(one.get(), 3, false), 1);
    EXPECT_EQ(baMaxBits(one.get()), 8);
    EXPECT_EQ(baCreate(0), nullptr);
}

TEST(BitArray, TopFollowsTheHighestUsedByte) {
    Bits a = make(3);
    // A fresh array has top on its last byte, index 2 of 3, so tests that watch top rise call
    // baClearAll first.
    EXPECT_EQ(a->top, 2);
    baClearAll(a.get());
    EXPECT_EQ(a->top, 0);
    EXPECT_EQ(baSetBit(a.get(), 3), 2);
    // Bit 20 lies in byte 20 / 8 = 2. Clearing it again drops top past the empty byte 1 to byte 0,
    // where bit 3 is still set.
    EXPECT_EQ(baSetBit(a.get(), 20), 2);
    EXPECT_EQ(a->top, 2);
    baClearBit(a.get(), 20);
    EXPECT_EQ(a->top, 0);
    EXPECT_EQ(baCountSetBits(a.get()), 1);
    baClearBit(a.get(), 3);
    EXPECT_EQ(a->top, 0);  // never below 0

    // A byte written directly above top is not seen until top covers it.
    baBytes(a.get())[2] = 0x01;
    EXPECT_EQ(baTestBit(a.get(), 16), 0);
    EXPECT_EQ(baCountSetBits(a.get()), 0);
}

TEST(BitArray, RangesWriteWholeMiddleBytes) {
    struct Case {
        // Only zero or nonzero matters in result: 0 marks a range that must write nothing.
        int first, count, result;
        std::vector<int> bits;
    };
    auto range = [](int from, int to) {
        std::vector<int> v;
        for (int b = from; b <= to; ++b) v.push_back(b);
        return v;
    };
    // 5+30 covers bits 5 to 34: the end of byte 0, bytes 1 to 3 whole, and three bits of byte 4.
    // 39+2 would need bit 40 of an array that ends at 39, so even bit 39 stays clear.
    const Case cases[] = {
        {0, 0, 0, {}},            {3, 1, 1, {3}},           {3, 3, 1, {3, 4, 5}},
        {6, 4, 1, range(6, 9)},   {5, 30, 1, range(5, 34)}, {0, 40, 1, range(0, 39)},
        {39, 2, 0, {}},           {-1, 2, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << "+" << c.count);
        Bits a = make(5);
        baClearAll(a.get());
        EXPECT_EQ(baSetRange(a.get(), c.first, c.count) != 0, c.result != 0);
        EXPECT_EQ(setBits(a.get()), c.bits);
        EXPECT_EQ(baCountSetBits(a.get()), int(c.bits.size()));
        // Clearing the same range empties it again and brings top back down.
        if (c.result) {
            EXPECT_NE(baClearRange(a.get(), c.first, c.count), 0);
            EXPECT_TRUE(setBits(a.get()).empty());
            EXPECT_EQ(a->top, 0);
        }
    }
    Bits b = make(5);
    baSetAll(b.get());
    // Bits 8 to 23 are exactly bytes 1 and 2, which leaves 40 - 16 = 24 set.
    EXPECT_NE(baClearRange(b.get(), 8, 16), 0);
    EXPECT_EQ(baCountSetBits(b.get()), 24);
    EXPECT_EQ(baClearRange(b.get(), 30, 20), 0);
}

TEST(BitArray, CombinationsAndComparisons) {
    Bits a = make(4), b = make(2), d = make(4);
    baClearAll(a.get());
    baClearAll(b.get());
    // Starting d full shows whether a combination leaves old bits behind.
    baSetAll(d.get());
    baSetBit(a.get(), 1);
    baSetBit(a.get(), 25);
    baSetBit(b.get(), 1);
    baSetBit(b.get(), 9);

    // Only the two bytes that a and b share are combined, so bit 25 of a, in byte 3, is lost.
    EXPECT_EQ(baOr(d.get(), a.get(), b.get()), 1);
    EXPECT_EQ(d->top, 1);  // limited by b's last byte
    EXPECT_EQ(setBits(d.get()), (std::vector<int>{1, 9}));
    baSetBit(d.get(), 30);  // raising top again finds no stale bits in between
    EXPECT_EQ(setBits(d.get()), (std::vector<int>{1, 9, 30}));

    EXPECT_EQ(baAnd(d.get(), a.get(), b.get()), 1);
    EXPECT_EQ(d->top, 1);
    EXPECT_EQ(setBits(d.get()), (std::vector<int>{1}));
    EXPECT_EQ(baCountSetBits(d.get()), 1);

    EXPECT_EQ(baCopy(d.get(), a.get()), 1);
    EXPECT_EQ(setBits(d.get()), (std::vector<int>{1, 25}));
    EXPECT_EQ(baEqual(d.get(), a.get()), 1);
    // Works in place: {1, 25} without {1, 9} leaves {25} and returns 2 for a change; the repeat
    // finds nothing to remove and returns 1.
    EXPECT_EQ(baAndNot(d.get(), b.get()), 2);
    EXPECT_EQ(setBits(d.get()), (std::vector<int>{25}));
    EXPECT_EQ(baAndNot(d.get(), b.get()), 1);
    EXPECT_EQ(baEqual(d.get(), a.get()), 0);

    // A larger source copied into a smaller array keeps top within it.
    Bits big = make(8);
    baSetAll(big.get());
    EXPECT_EQ(baCopy(b.get(), big.get()), 1);
    EXPECT_EQ(b->top, b->last);
    EXPECT_EQ(baCountSetBits(b.get()), 16);
    EXPECT_EQ(baEqual(b.get(), big.get()), 1);  // over the smaller one's bytes

    // Inverting sixteen set bits leaves none, yet top stays on the last byte: unlike clearing,
    // this does not lower it.
    baInvert(b.get());
    EXPECT_EQ(b->top, b->last);
    EXPECT_EQ(baCountSetBits(b.get()), 0);
}

}  // namespace
