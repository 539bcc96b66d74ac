// Big integers: the byte and word forms, then every operation checked against Crypto++'s
// Integer on random operands, and the RSA wrappers with their refusals.
#include "net/bigint.h"

#include "support/errorcapture.h"

#include <cryptopp/integer.h>
#include <cryptopp/nbtheory.h>
#include <cryptopp/osrng.h>
#include <cryptopp/rsa.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using CryptoPP::Integer;

// Owns a number for the length of a test.
struct Num {
    // Owned, and null until something is written. The BigNum functions take its address and create
    // the number when there is none, so a default Num can serve as an output, and one that is
    // still null shows that nothing was written.
    BigNum* n = nullptr;
    Num() = default;
    explicit Num(const Integer& v) { set(v); }
    ~Num() { BigNum_Destroy(&n); }
    // A copy would hold the same pointer, and both destructors would free it.
    Num(const Num&) = delete;
    Num& operator=(const Num&) = delete;
    // Passes the value over as big-endian bytes, replacing what was there. At least one byte is
    // sent even for zero, because BigNum_FromBytesBE does nothing for a length of 0 and the old
    // value would remain.
    void set(const Integer& v) {
        std::vector<uint8_t> bytes(std::max<size_t>(v.MinEncodedSize(), 1));
        v.Encode(bytes.data(), bytes.size());
        BigNum_FromBytesBE(&n, bytes.data(), int(bytes.size()));
    }
};

Integer toInteger(const BigNum* n) {
    int length = 0;
    uint8_t* bytes = nullptr;
    BigNum_ToBytes(&length, &bytes, n);
    // The bytes have the lowest first and carry no sign. Read as signed, a value such as 0x80
    // would come out negative.
    Integer v(bytes, size_t(length), Integer::UNSIGNED, CryptoPP::LITTLE_ENDIAN_ORDER);
    std::free(bytes);
    return v;
}

std::string decimal(const BigNum* n) {
    char* text = nullptr;
    BigNum_ToDecimal(n, &text);
    // Zero is written as an empty string, so a missing result needs a text of its own to be told
    // apart from it.
    std::string s = text ? text : "(null)";
    std::free(text);
    return s;
}

std::string decimal(const Integer& v) {
    std::ostringstream out;
    out << v;
    std::string s = out.str();
    return s.substr(0, s.size() - 1);  // Crypto++ ends with a '.'
}

// Trimmed form: the top word in use is non-zero, or the value is a single 0 word.
void expectNormalised(const BigNum* n) {
    // msd counts the words in use: 5 has one and 2^32 has two. A failed ASSERT leaves just this
    // helper, which is enough to keep the index below in range; the calling test carries on.
    ASSERT_GE(n->msd, 1);
    ASSERT_LE(n->msd, n->capacity);
    if (n->msd > 1) {
        EXPECT_NE(n->data[n->msd - 1], 0u);
    }
}

// Random value of up to maxBytes bytes, sometimes with zero top bytes in its byte form.
Integer randomInteger(std::mt19937& rng, size_t maxBytes) {
    // Picks 1 to maxBytes bytes. The first one is the most significant, so clearing it below gives
    // a number shorter than its byte form.
    std::vector<uint8_t> bytes(1 + rng() % maxBytes);
    for (auto& b : bytes)
        b = uint8_t(rng());
    if (rng() % 4 == 0) bytes[0] = 0;
    return Integer(bytes.data(), bytes.size());
}

TEST(BigNum, ByteAndWordForms) {
    Num n;
    BigNum_SetU32(&n.n, 0);
    EXPECT_EQ(BigNum_NumBytes(n.n), 1);
    EXPECT_EQ(BigNum_IsZero(n.n), 1);
    BigNum_SetU32(&n.n, 0xaa);
    EXPECT_EQ(BigNum_NumBytes(n.n), 1);
    BigNum_SetU32(&n.n, 0xddccbbaa);
    int length = 0;
    uint8_t* bytes = nullptr;
    BigNum_ToBytes(&length, &bytes, n.n);
    ASSERT_EQ(length, 4);
    // Five bytes are read although the length is 4: a zero byte follows the number and is not
    // counted in the length.
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 5),
              (std::vector<uint8_t>{0xaa, 0xbb, 0xcc, 0xdd, 0}));
    BigNum_ToBytesBE(n.n, &length, &bytes);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4),
              (std::vector<uint8_t>{0xdd, 0xcc, 0xbb, 0xaa}));

    const uint8_t ten[10] = {0x00, 0x09, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01};
    BigNum_FromBytes(&n.n, ten, 10);
    // Ten bytes fill two words and half of a third. The first four, 00 09 08 07, are lowest first
    // and give 0x07080900; the last two, 02 01, give 0x0102.
    ASSERT_EQ(n.n->msd, 3);
    EXPECT_EQ(n.n->data[0], 0x07080900u);
    EXPECT_EQ(n.n->data[1], 0x03040506u);
    EXPECT_EQ(n.n->data[2], 0x0102u);
    EXPECT_EQ(BigNum_NumBytes(n.n), 10);

    // Leading zero bytes of the big-endian form are dropped, and come back minimal.
    const uint8_t be[6] = {0, 0, 0, 0x01, 0x02, 0x03};
    BigNum_FromBytesBE(&n.n, be, 6);
    EXPECT_EQ(n.n->msd, 1);
    BigNum_ToBytesBE(n.n, &length, &bytes);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + length), (std::vector<uint8_t>{1, 2, 3}));
    std::free(bytes);
    // The pointer is passed to BigNum_ToBytes again further down, so it must not still refer to
    // the freed buffer.
    bytes = nullptr;

    // The low word comes first. With a high word of 0 the number is trimmed to one word; with 7 it
    // is 7 * 2^32 + 5.
    BigNum_SetU64(&n.n, 5, 0);
    EXPECT_EQ(n.n->msd, 1);
    BigNum_SetU64(&n.n, 5, 7);
    EXPECT_EQ(toInteger(n.n), Integer(7) * Integer::Power2(32) + 5);

    // Nothing happens for missing bytes or a length that is not positive.
    BigNum_FromBytes(&n.n, nullptr, 4);
    BigNum_FromBytes(&n.n, ten, 0);
    BigNum_FromBytesBE(&n.n, be, -1);
    EXPECT_EQ(toInteger(n.n), Integer(7) * Integer::Power2(32) + 5);

    // A newly created number has room but no words in use, so it has 0 bytes. That differs from a
    // stored zero, which has one word and counts as 1 byte.
    BigNum* fresh = BigNum_Create(4);
    EXPECT_EQ(fresh->msd, 0);
    EXPECT_EQ(BigNum_NumBytes(fresh), 0);
    BigNum_ToBytes(&length, &bytes, fresh);
    EXPECT_EQ(length, 0);
    std::free(bytes);
    BigNum_Destroy(&fresh);
    EXPECT_EQ(fresh, nullptr);
    // Destroying cleared the pointer, so a second call finds null and does nothing.
    BigNum_Destroy(&fresh);
}

TEST(BigNum, Comparisons) {
    Num two(Integer::Power2(40)), one(Integer(7)), seven(Integer(7));
    // The result is a sign, as with strcmp: positive when the first is larger, 0 when equal. A
    // null operand gives 0 as well, so 0 alone does not prove that two numbers exist. Note that
    // `one` holds 7.
    EXPECT_GT(BigNum_Eq(two.n, one.n), 0);
    EXPECT_LT(BigNum_Eq(one.n, two.n), 0);
    EXPECT_EQ(BigNum_Eq(one.n, one.n), 0);
    EXPECT_EQ(BigNum_Eq(one.n, seven.n), 0);
    EXPECT_EQ(BigNum_Eq(one.n, nullptr), 0);
    EXPECT_EQ(BigNum_EqU32(one.n, 7), 0);
    EXPECT_LT(BigNum_EqU32(one.n, 8), 0);
    EXPECT_GT(BigNum_EqU32(one.n, 6), 0);
    EXPECT_GT(BigNum_EqU32(two.n, 0xFFFFFFFF), 0);
    // As a signed 32-bit difference, 0x80000000 - 0 is negative and would put the larger number
    // below 0.
    Num big(Integer(0x80000000u));
    EXPECT_GT(BigNum_EqU32(big.n, 0), 0);  // a real comparison, not a wrapped difference
}

TEST(BigNum, ShiftsAndBits) {
    Num n(Integer(0x80000000u));
    // The top bit moves out of the only word, so the number grows to the words 0 and 1, which is
    // 2^32. Shifting back empties the upper word, and it has to be dropped again.
    BigNum_Shl1(&n.n);
    ASSERT_EQ(n.n->msd, 2);
    EXPECT_EQ(n.n->data[0], 0u);
    EXPECT_EQ(n.n->data[1], 1u);
    BigNum_Shr1(&n.n);
    EXPECT_EQ(n.n->msd, 1);
    EXPECT_EQ(n.n->data[0], 0x80000000u);
    // Bit 100 is bit 4 of word 3. The number has one word, so it must grow, and the words in
    // between must read as zero.
    BigNum_SetBit(&n.n, 100);
    EXPECT_EQ(toInteger(n.n), Integer::Power2(100) + Integer(0x80000000u));
    BigNum* fresh = nullptr;
    BigNum_SetBit(&fresh, 33);
    EXPECT_EQ(toInteger(fresh), Integer::Power2(33));
    BigNum_Destroy(&fresh);
}

TEST(BigNum, DivisionEdgeCases) {
    struct Case {
        uint32_t dividend, divisor, quotient, remainder;
    };
    const Case cases[] = {{21, 20, 1, 1}, {999, 1000, 0, 999}, {0, 7, 0, 0}, {1000, 1000, 1, 0}};
    for (const Case& c : cases) {
        Num q, r, d;
        BigNum_SetU32(&r.n, c.dividend);
        BigNum_SetU32(&d.n, c.divisor);
        // The second argument is the dividend on the way in and the remainder on the way out, so a
        // caller that still needs the dividend must pass a copy.
        BigNum_DivMod(&q.n, &r.n, d.n);
        EXPECT_EQ(BigNum_EqU32(q.n, c.quotient), 0) << c.dividend << "/" << c.divisor;
        EXPECT_EQ(BigNum_EqU32(r.n, c.remainder), 0) << c.dividend << "/" << c.divisor;
    }
    // Fewer words than the divisor: the dividend is the remainder.
    Num q, r(Integer(5)), d(Integer::Power2(64) + 1);
    BigNum_DivMod(&q.n, &r.n, d.n);
    EXPECT_EQ(toInteger(q.n), Integer::Zero());
    EXPECT_EQ(toInteger(r.n), Integer(5));
}

TEST(BigNum, DecimalText) {
    Num n(Integer(10));
    EXPECT_EQ(decimal(n.n), "10");
    n.set(Integer("100000000000000000000000000000000000000"));
    EXPECT_EQ(decimal(n.n), "100000000000000000000000000000000000000");
    n.set(Integer::Zero());
    EXPECT_EQ(decimal(n.n), "");       // zero writes no digits
    // The value has 617 digits in 64 words, about 9.64 a word, so room for 9 digits a word would
    // be too little.
    n.set(Integer::Power2(2048) - 1);  // the widest value a buffer is sized for per word
    EXPECT_EQ(decimal(n.n), decimal(Integer::Power2(2048) - 1));
}

TEST(BigNum, ArithmeticAgreesWithCryptoPP) {
    // A fixed seed gives the same operands in each run, so a failure can be repeated.
    std::mt19937 rng(20240601);
    for (int iter = 0; iter < 300; iter++) {
        Integer x = randomInteger(rng, 96), y = randomInteger(rng, 96);
        // BigNum_Sub refuses a negative result, so the larger operand goes first.
        if (x < y) std::swap(x, y);
        Num a(x), b(y), out;
        SCOPED_TRACE(decimal(x) + " and " + decimal(y));

        BigNum_Add(&out.n, a.n, b.n);
        EXPECT_EQ(toInteger(out.n), x + y);
        expectNormalised(out.n);

        BigNum_Mul(&out.n, a.n, b.n);
        EXPECT_EQ(toInteger(out.n), x * y);
        expectNormalised(out.n);

        // Subtracts in place from a copy, which also covers an output that is the first operand.
        // `a` must keep its value for the steps that follow.
        BigNum_Copy(&out.n, a.n);
        BigNum_Sub(&out.n, out.n, b.n);
        EXPECT_EQ(toInteger(out.n), x - y);
        expectNormalised(out.n);

        if (!y.IsZero()) {
            Num q, r;
            BigNum_Copy(&r.n, a.n);
            BigNum_DivMod(&q.n, &r.n, b.n);
            EXPECT_EQ(toInteger(q.n), x / y);
            EXPECT_EQ(toInteger(r.n), x % y);
            expectNormalised(q.n);
            expectNormalised(r.n);
        }

        uint32_t small = uint32_t(rng());
        int at = int(rng() % 6);  // also past the top word
        // Adds small * 2^(32 * at). When x is short, for example one word with `at` at 4, the
        // words skipped in between have to be filled with zeros.
        BigNum_AddU32At(&out.n, a.n, small, at);
        EXPECT_EQ(toInteger(out.n), x + Integer(small) * Integer::Power2(32 * at));
        expectNormalised(out.n);

        EXPECT_EQ(decimal(a.n), x.IsZero() ? "" : decimal(x));
        EXPECT_EQ(BigNum_NumBytes(a.n), int(std::max<size_t>(x.MinEncodedSize(), 1)));
    }
}

TEST(BigNum, SubU32AtBorrowsUpward) {
    // 2^96 is a 1 in word 3 above three zero words. Taking 1 from word 1 borrows through word 2
    // from word 3, which leaves words 1 and 2 all ones. Word 3 becomes 0 and must be trimmed.
    Num a(Integer::Power2(96)), out;
    BigNum_SubU32At(a.n, &out.n, 1, 1);
    EXPECT_EQ(toInteger(out.n), Integer::Power2(96) - Integer::Power2(32));
    expectNormalised(out.n);
}

TEST(BigNum, ModExpAgreesWithCryptoPP) {
    std::mt19937 rng(99);
    for (int iter = 0; iter < 12; iter++) {
        Integer base = randomInteger(rng, 40), exponent = randomInteger(rng, 32);
        Integer modulus = randomInteger(rng, 32);
        // A zero modulus is refused, so it is swapped for a small valid one. Random moduli may be
        // even here, unlike in the tests of the fast path below.
        if (modulus.IsZero()) modulus = 3;
        Num b(base), e(exponent), m(modulus), out;
        // The exponent comes first, then the output, the base and the modulus. The result is 1 on
        // success and 0 on refusal.
        ASSERT_EQ(BigNum_ModExp(e.n, &out.n, b.n, m.n), 1);
        EXPECT_EQ(toInteger(out.n), a_exp_b_mod_c(base, exponent, modulus))
            << decimal(base) << "^" << decimal(exponent) << " mod " << decimal(modulus);
    }
    // x^0 mod 1 is 0; 0^0 is 1.
    Num zero(Integer::Zero()), one(Integer::One()), five(Integer(5)), out;
    // An exponent of 0 skips all the multiplying, so the starting value 1 must itself be reduced:
    // 1 mod 1 is 0.
    BigNum_ModExp(zero.n, &out.n, five.n, one.n);
    EXPECT_EQ(toInteger(out.n), Integer::Zero());
    BigNum_ModExp(zero.n, &out.n, zero.n, five.n);
    EXPECT_EQ(toInteger(out.n), Integer::One());
}

// Square and multiply out of the plain products and divisions: the reference for the fast path.
Integer schoolbookPower(const Integer& base, const Integer& exponent, const Integer& modulus) {
    Num b(base), m(modulus), result(Integer::One());
    // Reduced before the loop for the same reason: with an exponent of 0 the loop does not run at
    // all.
    BigNum_Mod(&result.n, m.n);
    BigNum_Mod(&b.n, m.n);
    // Goes from the lowest bit up, with b holding base^(2^i) in pass i. For the exponent 13,
    // binary 1101, the result collects base^1, base^4 and base^8.
    for (unsigned i = 0; i < exponent.BitCount(); i++) {
        if (exponent.GetBit(i)) {
            BigNum_Mul(&result.n, result.n, b.n);
            BigNum_Mod(&result.n, m.n);
        }
        BigNum_Mul(&b.n, b.n, b.n);
        BigNum_Mod(&b.n, m.n);
    }
    return toInteger(result.n);
}

Integer randomBits(std::mt19937& rng, unsigned bits) {
    std::vector<uint8_t> bytes((bits + 7) / 8);
    for (auto& b : bytes) b = uint8_t(rng());
    // The first byte is the top one and keeps just the bits asked for: 33 bits take 5 bytes, and
    // the first keeps 1 bit. For a multiple of 8 the mask would be 0 and wipe the whole byte,
    // hence the condition.
    if (bits % 8) bytes[0] &= uint8_t((1u << (bits % 8)) - 1);
    return Integer(bytes.data(), bytes.size());
}

// Odd moduli go through Montgomery products over 64-bit limbs and a sliding window: every
// limb count (odd word counts leave half a limb empty), the sizes with unrolled products,
// bases above the modulus and at its edges, and each window width.
TEST(BigNum, FastModExpAgreesWithSchoolbook) {
    std::mt19937 rng(4141);
    struct Size {
        unsigned modulusBits, exponentBits;
    } sizes[] = {{2, 8},     {33, 20},   {64, 64},   {65, 30},   {127, 90},  {255, 250},
                 {512, 40},  {700, 24},  {1023, 17}, {1024, 80}, {1024, 17}, {1056, 33},
                 {2048, 12}, {2080, 9}};
    for (const Size& size : sizes) {
        for (int iter = 0; iter < 2; iter++) {
            Integer modulus = randomBits(rng, size.modulusBits);
            // Random bits may begin with zeros, so the top bit is set to make the width exact. Bit
            // 0 makes the modulus odd, which the fast path needs.
            modulus.SetBit(size.modulusBits - 1);
            modulus.SetBit(0);
            Integer exponent = randomBits(rng, size.exponentBits);
            // The second base is more than twice as wide as the modulus, so it has to be reduced
            // first. The modulus itself reduces to 0, and modulus - 1 acts as -1, giving 1 or
            // modulus - 1 by the parity of the exponent.
            Integer bases[] = {randomBits(rng, size.modulusBits), randomBits(rng, 2 * size.modulusBits + 40),
                               modulus - 1, modulus, Integer::One(), Integer::Zero()};
            for (const Integer& base : bases) {
                Num b(base), e(exponent), m(modulus), out;
                ASSERT_EQ(BigNum_ModExp(e.n, &out.n, b.n, m.n), 1);
                expectNormalised(out.n);
                EXPECT_EQ(toInteger(out.n), schoolbookPower(base, exponent, modulus))
                    << decimal(base) << "^" << decimal(exponent) << " mod " << decimal(modulus);
            }
        }
    }
}

// Full-width private exponents at RSA sizes, where the widest windows are used.
TEST(BigNum, FastModExpAgreesWithCryptoPPAtRsaSizes) {
    std::mt19937 rng(4142);
    for (unsigned bits : {512u, 1024u, 2048u}) {
        Integer modulus = randomBits(rng, bits);
        modulus.SetBit(bits - 1);
        modulus.SetBit(0);
        // Eight bits shorter than the modulus, whose top bit is set, so the base is already below
        // it.
        Integer base = randomBits(rng, bits - 8), exponent = randomBits(rng, bits);
        Num b(base), e(exponent), m(modulus), out;
        ASSERT_EQ(BigNum_ModExp(e.n, &out.n, b.n, m.n), 1);
        EXPECT_EQ(toInteger(out.n), a_exp_b_mod_c(base, exponent, modulus)) << bits;
    }
}

// Moduli whose limbs are all ones (or nearly) make every column sum and the last carry limb of
// a product as large as they get; a modulus just above a power of two makes the reductions' top
// limbs nearly empty.
TEST(BigNum, FastModExpAgreesAtTheModulusEdges) {
    std::mt19937 rng(4143);
    for (unsigned bits : {64u, 192u, 512u, 1024u, 2048u}) {
        const Integer top = Integer::Power2(bits);
        // All four are odd and so take the fast path. For 64 bits they are 2^64 - 1, 2^64 - 3,
        // 2^64 - 2^32 - 1 and 2^63 + 1.
        for (const Integer& modulus : {top - 1, top - 3, top - Integer::Power2(bits / 2) - 1,
                                       Integer::Power2(bits - 1) + 1}) {
            Integer exponent = randomBits(rng, bits);
            for (const Integer& base : {modulus - 1, modulus - 2, randomBits(rng, bits - 1)}) {
                Num b(base), e(exponent), m(modulus), out;
                ASSERT_EQ(BigNum_ModExp(e.n, &out.n, b.n, m.n), 1);
                EXPECT_EQ(toInteger(out.n), a_exp_b_mod_c(base, exponent, modulus))
                    << decimal(base) << "^" << decimal(exponent) << " mod " << decimal(modulus);
            }
        }
    }
}

// A modulus or exponent whose top words in use are zero (not trimmed) means the same number.
TEST(BigNum, ModExpTakesUntrimmedOperands) {
    Integer modulus("1000000000000000000000000000057"), base("123456789012345678901"), exponent(65537);
    Num m(modulus), b(base), e(exponent), out;
    for (BigNum* n : {m.n, e.n}) {
        BigNum_Resize(&n, n->msd + 3);
        // The address is taken after the resize, which may move the words. The new words are
        // cleared before msd counts them as in use, since growing is not relied on to zero them.
        std::memset(n->data + n->msd, 0, 3 * sizeof(uint32_t));
        n->msd += 3;
    }
    ASSERT_EQ(BigNum_ModExp(e.n, &out.n, b.n, m.n), 1);
    EXPECT_EQ(toInteger(out.n), a_exp_b_mod_c(base, exponent, modulus));
}

TEST(BigNum, ResultsMayOverwriteAnOperand) {
    Integer x("123456789012345678901234567890"), y("98765432109876543210");
    Num a(x), b(y);
    BigNum_Add(&a.n, a.n, b.n);
    EXPECT_EQ(toInteger(a.n), x + y);
    // Output and both operands are the same number, so no word of the input may be overwritten
    // while it is still needed. The product with b further down covers an output that is the
    // second operand.
    BigNum_Mul(&a.n, a.n, a.n);
    EXPECT_EQ(toInteger(a.n), (x + y) * (x + y));
    BigNum_Sub(&a.n, a.n, b.n);
    EXPECT_EQ(toInteger(a.n), (x + y) * (x + y) - y);
    BigNum_Mul(&b.n, a.n, b.n);
    EXPECT_EQ(toInteger(b.n), ((x + y) * (x + y) - y) * y);

    Num e(Integer(65537)), m(Integer("1000000000000000000000000000057")), base(x);
    BigNum_ModExp(e.n, &base.n, base.n, m.n);
    // The modulus is read back from m, so this check has to come before the next call overwrites
    // it.
    EXPECT_EQ(toInteger(base.n), a_exp_b_mod_c(x, Integer(65537), toInteger(m.n)));
    BigNum_ModExp(e.n, &m.n, base.n, m.n);  // the modulus itself as the result
    EXPECT_LT(toInteger(m.n), Integer("1000000000000000000000000000057"));
}

TEST(BigNum, BadArgumentsAreRefused) {
    // The refused calls must leave their outputs alone: an `out` or `q` that was null stays null,
    // and `a` keeps its 5 throughout.
    Num a(Integer(5)), b(Integer(9)), zero(Integer::Zero()), out;
    vtrtest::ErrorCapture errors;

    BigNum_Sub(&a.n, a.n, b.n);  // would be negative
    EXPECT_EQ(toInteger(a.n), Integer(5));
    EXPECT_TRUE(errors.saw("BigNum_Sub"));

    // Word 3 stands for 2^96, so this would take 2^96 from 5.
    BigNum_SubU32At(a.n, &out.n, 1, 3);
    EXPECT_EQ(out.n, nullptr);
    EXPECT_TRUE(errors.saw("BigNum_SubU32At"));

    Num q;
    BigNum_DivMod(&q.n, &a.n, zero.n);
    EXPECT_EQ(toInteger(a.n), Integer(5));
    EXPECT_EQ(q.n, nullptr);
    // Works in place like BigNum_DivMod, so a refusal must leave the dividend whole.
    BigNum_Mod(&a.n, zero.n);
    EXPECT_EQ(toInteger(a.n), Integer(5));
    EXPECT_EQ(BigNum_ModExp(b.n, &out.n, a.n, zero.n), 0);
    EXPECT_TRUE(errors.saw("BigNum_DivMod"));
    EXPECT_TRUE(errors.saw("BigNum_ModExp"));

    EXPECT_EQ(BigNum_ModExp(nullptr, &out.n, a.n, b.n), 0);
    BigNum_Add(nullptr, a.n, b.n);
    BigNum_Mul(&out.n, nullptr, b.n);
    BigNum_SetBit(&out.n, -1);
    EXPECT_EQ(out.n, nullptr);
    // A missing number does not count as zero, and it has no bytes.
    EXPECT_EQ(BigNum_IsZero(nullptr), 0);
    EXPECT_EQ(BigNum_NumBytes(nullptr), 0);
}

TEST(BigNum, RsaRoundTrips) {
    // The textbook key n = 61 * 53, e = 17, d = 2753.
    Num n(Integer(3233)), e(Integer(17)), d(Integer(2753)), m(Integer(65)), c, back;
    ASSERT_TRUE(RsaEncrypt(n.n, e.n, &c.n, m.n));
    EXPECT_EQ(toInteger(c.n), Integer(2790));
    // The argument order differs from RsaEncrypt: here the data comes before the output and the
    // exponent last.
    ASSERT_TRUE(RsaDecrypt(n.n, c.n, &back.n, d.n));
    EXPECT_EQ(toInteger(back.n), Integer(65));

    CryptoPP::AutoSeededRandomPool rng;
    CryptoPP::InvertibleRSAFunction key;
    key.GenerateRandomWithKeySize(rng, 512);
    // At most 500 bits against a 512-bit modulus, so the message is below the modulus and is not
    // refused as too large.
    Integer message = Integer(rng, 500);
    Num kn(key.GetModulus()), ke(key.GetPublicExponent()), kd(key.GetPrivateExponent()),
        km(message), kc, kb;
    ASSERT_TRUE(RsaEncrypt(kn.n, ke.n, &kc.n, km.n));
    EXPECT_EQ(toInteger(kc.n), key.ApplyFunction(message));
    ASSERT_TRUE(RsaDecrypt(kn.n, kc.n, &kb.n, kd.n));
    EXPECT_EQ(toInteger(kb.n), message);
}

TEST(BigNum, RsaRefusals) {
    Num n(Integer(3233)), e(Integer(17)), out;
    // Data equal to the modulus is refused too: it must be strictly smaller, since 3233 mod 3233
    // would come back as 0.
    Num atModulus(Integer(3233)), bigExponent(Integer(4000));
    // Has its highest bit at 32 * kBigNumMaxModulusWords - 1, so it fills exactly that many words,
    // and a modulus of that length is already refused.
    Num huge(Integer::Power2(32 * kBigNumMaxModulusWords - 1) + 1), small(Integer(3));
    struct Case {
        const char* message;
        const BigNum* modulus;
        const BigNum* exponent;
        const BigNum* data;
    };
    const Case cases[] = {
        {"RsaEncrypt error: \"key smaller than exponent.\"", n.n, bigExponent.n, small.n},
        {"RsaEncrypt error: \"data larger than modulus\"", n.n, e.n, atModulus.n},
        {"RsaEncrypt error: \"modulus cannot be longer than 2048 bytes\"", huge.n, e.n, small.n},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so the message of an earlier refusal cannot pass for this
        // one.
        vtrtest::ErrorCapture errors;
        EXPECT_FALSE(RsaEncrypt(c.modulus, c.exponent, &out.n, c.data)) << c.message;
        EXPECT_TRUE(errors.saw(c.message)) << c.message;
        EXPECT_EQ(out.n, nullptr);
    }
    vtrtest::ErrorCapture errors;
    EXPECT_FALSE(RsaDecrypt(n.n, atModulus.n, &out.n, e.n));
    EXPECT_TRUE(errors.saw("RsaDecrypt: private mod smaller than message, impossible."));
    EXPECT_FALSE(RsaEncrypt(nullptr, e.n, &out.n, small.n));
}

}  // namespace
