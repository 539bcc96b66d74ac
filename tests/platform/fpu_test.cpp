#include "platform/fpu.h"

#include <gtest/gtest.h>

namespace {

#if defined(__x86_64__) || defined(__i386__)
TEST(Fpu, SinglePrecisionNearestAndMasked) {
    uint16_t x87Before = fpuControlWord();
    uint32_t sseBefore = fpuSseControl();
    fpuSetSinglePrecision();
    uint16_t x87 = fpuControlWord();
    uint32_t sse = fpuSseControl();
    EXPECT_EQ(x87 & 0x300, 0);      // precision: single
    EXPECT_EQ(x87 & 0xC00, 0);      // rounding: nearest
    EXPECT_EQ(x87 & 0x3F, 0x3F);    // every exception masked
    EXPECT_EQ(sse & 0x1F80, 0x1F80u);
    EXPECT_EQ(sse & 0x6000, 0u);
    EXPECT_EQ(sse & 0x8040, 0u);    // no flush- or denormals-to-zero

    // x87 arithmetic now rounds to a float's 24 bits.
    volatile long double one = 1.0L;
    long double third = one / 3.0L;
    EXPECT_EQ(static_cast<long double>(static_cast<float>(third)), third);

    volatile float zero = 0.0f;
    EXPECT_TRUE(1.0f / zero > 1e30f);   // division by zero is masked: no trap
    asm volatile("fldcw %0" : : "m"(x87Before));
    asm volatile("ldmxcsr %0" : : "m"(sseBefore));
}

TEST(Fpu, FullPrecisionForACallAndBack) {
    uint16_t before = fpuControlWord();
    fpuSetSinglePrecision();
    uint16_t single = fpuControlWord();
    uint16_t saved = fpuSetFullPrecision();
    EXPECT_EQ(saved, single);
    EXPECT_EQ(fpuControlWord() & 0x300, 0x300);              // 64-bit mantissa
    EXPECT_EQ(fpuControlWord() & ~0x300, single & ~0x300);   // rounding and masks kept
    fpuRestoreControlWord(saved);
    EXPECT_EQ(fpuControlWord(), single);
    fpuRestoreControlWord(before);
}
#endif

}  // namespace
