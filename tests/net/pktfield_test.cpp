// Packet field helpers: compact floats, compact transforms rebuilt bit for bit, byte and zipped
// blocks against hostile sizes and damaged streams, quantisers, float accuracy rows and string
// tables.
#include "net/pktfield.h"

#include "core/stashtable.h"
#include "net/packet.h"
#include "support/packetcopy.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using vtrtest::bitString;
using vtrtest::fieldBits;

// Lets PacketPtr release its packet through pktFree, so a packet is given back even when an ASSERT
// leaves the test early.
struct PacketDeleter {
    void operator()(Packet* p) const { pktFree(p); }
};
using PacketPtr = std::unique_ptr<Packet, PacketDeleter>;
// Blocks returned by pktGetByteBlock and pktGetZipped belong to the caller and are released with
// std::free, not delete; Buffer does that.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
using Buffer = std::unique_ptr<void, FreeDeleter>;

PacketPtr newPacket() { return PacketPtr(pktCreate(__FILE__, __LINE__)); }
// Reads go through a copy, so the packet that was sent keeps its read position and can be copied
// again for a second reading. The argument is only borrowed; the caller owns the copy.
PacketPtr copyOf(const PacketPtr& p) { return PacketPtr(vtrtest::receivedCopy(p.get())); }
std::string allBits(const PacketPtr& p) { return bitString(p.get(), p->stream.bitLength); }

// Takes the bit pattern by memcpy rather than converting the value, so -0.0 and 0.0 give different
// strings.
std::string floatBits(float x) {
    uint32_t u;
    std::memcpy(&u, &x, sizeof(u));
    return fieldBits(u, 32);
}

// Compares memory because == would call 0.0 and -0.0 equal and would call a NaN different from
// itself.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof(a)) == 0; }

class PktFieldTest : public testing::Test {
protected:
    void SetUp() override {
        packetStartup(kPacketDefaultMaxSize);
        // The tests compare exact bit strings and lengths, so debug info is set to 0 before each
        // of them.
        pktSetDebugInfo(0);
    }
};

// ---- compact floats

TEST_F(PktFieldTest, CompactFloatsSendHalvesAsSmallIntegers) {
    struct Case {
        float x;
        std::string bits;
    };
    // The first bit says whether twice the value is a whole number that fits in 32 bits. If so, a
    // sign bit and the doubled magnitude follow: 2.5 gives 1, 0, then 5. Otherwise the raw 32 bits
    // follow: 0.3 doubles to 0.6, so it goes whole. -0.0 keeps its sign bit beside a magnitude of
    // 0.
    const Case cases[] = {
        {2.5f, "10" + fieldBits(5, 5)},
        {-0.5f, "11" + fieldBits(1, 5)},
        {0.3f, "0" + floatBits(0.3f)},
        {0.0f, "10" + fieldBits(0, 5)},
        {-0.0f, "11" + fieldBits(0, 5)},
        {1e10f, "0" + floatBits(1e10f)},  // 2x beyond 32 bits
    };
    for (const Case& c : cases) {
        PacketPtr p = newPacket();
        pktSendF32Compact(p.get(), c.x);
        EXPECT_EQ(allBits(p), c.bits) << c.x;
    }
}

TEST_F(PktFieldTest, CompactFloatsReadBackBitForBit) {
    // The large values sit around the limit of the short form: 1e9 doubles to 2e9 and fits in 32
    // bits, while 2147483648 doubles to exactly 2^32, one too many. 4294967040 is the largest
    // float below 2^32.
    const float values[] = {0.0f, -0.0f, 2.5f, -0.5f, 0.3f, 1e9f, -1e9f, 2147483648.0f, 1e10f, -1e30f,
                            std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::max(), 4294967040.0f};
    // All values share one packet, so a read that took the wrong number of bits would spoil every
    // value after it, and pktEnd would notice bits left over.
    PacketPtr p = newPacket();
    for (float x : values) pktSendF32Compact(p.get(), x);
    PacketPtr r = copyOf(p);
    for (float x : values) {
        const float back = pktGetF32Compact(r.get());
        EXPECT_TRUE(sameBits(back, x)) << x << " came back as " << back;
    }
    EXPECT_TRUE(pktEnd(r.get()));
}

// ---- transforms

void translationOnly(Mat4 m, float x, float y, float z) {
    // Row 3 of a Mat4 holds the translation; the identity must be set first because it overwrites
    // that row too.
    identityMat4(m);
    setVec3(m[3], x, y, z);
}

TEST_F(PktFieldTest, CompactTransformsSendOnlyTheirPresentParts) {
    Mat4 identity;
    identityMat4(identity);
    PacketPtr p = newPacket();
    pktSendMat4(p.get(), identity);
    // Four flags: usable for the compact form, then translation, rotation and scale, all absent
    // for the identity.
    EXPECT_EQ(allBits(p), "1000");

    Mat4 moved;
    translationOnly(moved, 1.5f, -2.0f, 1000.25f);
    PacketPtr q = newPacket(), expected = newPacket();
    pktSendMat4(q.get(), moved);
    pktSendBitsRaw(expected.get(), 4, 0x3);  // usable, translation, no rotation, no scale
    // 1.5 and -2 are multiples of a half and go short; 1000.25 doubles to 2000.5 and goes as a raw
    // float.
    for (float x : moved[3]) pktSendF32Compact(expected.get(), x);
    EXPECT_EQ(allBits(q), allBits(expected));

    // A shear is no rotation and scale: the 12 floats go.
    Mat4 sheared;
    identityMat4(sheared);
    // Row 0 becomes (1, 0.5, 0), no longer at right angles to row 1, which no rotation with a
    // scale for each row can produce.
    sheared[0][1] = 0.5f;
    setVec3(sheared[3], 3, 4, 5);
    PacketPtr s = newPacket();
    pktSendMat4(s.get(), sheared);
    // One clear flag bit and 12 raw floats make 385 bits.
    EXPECT_EQ(s->stream.bitLength, 1u + 12 * 32);
    EXPECT_EQ(bitString(s.get(), 1), "0");

    for (PacketPtr* sent : {&p, &q, &s}) {
        PacketPtr r = copyOf(*sent);
        Mat4 back;
        pktGetMat4(r.get(), back);
        // The loop runs over addresses so that each packet can be matched to its source matrix.
        // want is only a pointer to rows, so the comparison must take its size from Mat4.
        const float(*want)[3] = sent == &p ? identity : sent == &q ? moved : sheared;
        EXPECT_EQ(std::memcmp(back, want, sizeof(Mat4)), 0);
        EXPECT_TRUE(pktEnd(r.get()));
    }
}

TEST_F(PktFieldTest, RandomTransformsComeBackBitForBit) {
    // The fixed seed repeats the same sequence on each run, so the transform number in a failure
    // message leads back to the same matrix.
    std::mt19937 rng(20240611);
    std::uniform_real_distribution<float> angle(-kPi, kPi), scale(0.25f, 4.0f), position(-5000.0f, 5000.0f);
    int compact = 0;
    const int kTransforms = 2000;
    for (int i = 0; i < kTransforms; ++i) {
        Mat4 m;
        identityMat4(m);
        // Kind 0 is a translation alone, kind 1 a rotation alone, and kinds 2 and 3 have rotation,
        // scale and translation, with kind 3 adding a z of -0.0 whose sign must survive.
        const int kind = i % 4;
        if (kind >= 1) {
            const Vec3 pyr = {angle(rng), angle(rng), angle(rng)};
            createMat3PYR(m, pyr);
        }
        if (kind >= 2) {
            const Vec3 s = {scale(rng), scale(rng), scale(rng)};
            scaleMat3Rows(m, s);
        }
        // x is rounded to a half, so 12.3 becomes 12.5 and takes the short float form, while y is
        // left arbitrary and mostly needs the raw form.
        if (kind != 1) setVec3(m[3], std::round(position(rng) * 2) / 2, position(rng), kind == 3 ? -0.0f : 0.25f);
        PacketPtr p = newPacket();
        pktSendMat4(p.get(), m);
        // Anything shorter than the 385 bits of the full form must have gone compactly. Rotated
        // matrices may take either form, so only kind 0, 500 of the 2000, is counted on below.
        if (p->stream.bitLength < 1 + 12 * 32) ++compact;
        PacketPtr r = copyOf(p);
        Mat4 back;
        pktGetMat4(r.get(), back);
        ASSERT_EQ(std::memcmp(back, m, sizeof(Mat4)), 0) << "transform " << i;
        EXPECT_TRUE(pktEnd(r.get()));

        PacketPtr full = newPacket();
        pktSendMat4Full(full.get(), m);
        PacketPtr f = copyOf(full);
        pktGetMat4Full(f.get(), back);
        ASSERT_EQ(std::memcmp(back, m, sizeof(Mat4)), 0);
    }
    // At least the unrotated ones travel compactly.
    EXPECT_GE(compact, kTransforms / 4);
}

// ---- byte blocks

TEST_F(PktFieldTest, ByteBlocksCarryTheirCountAndTag) {
    const uint8_t bytes[5] = {10, 20, 30, 40, 50};
    PacketPtr p = newPacket();
    pktSendBitsRaw(p.get(), 3, 1);  // not on a byte boundary
    pktSendByteBlock(p.get(), bytes, 5, 77);
    // A null pointer is accepted with a count of 0. Such a block still reads back as a non-null
    // buffer with its tag, which keeps it distinct from a refused block, where the result is null.
    pktSendByteBlock(p.get(), nullptr, 0, 3);
    PacketPtr r = copyOf(p);
    // The reader has to skip the same 3 bits that were sent ahead of the block; the second copy
    // below does so too.
    pktGetBits(r.get(), 3);
    int count = -1, tag = -1;
    Buffer got(pktGetByteBlock(r.get(), &count, &tag));
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(tag, 77);
    EXPECT_EQ(std::memcmp(got.get(), bytes, 5), 0);
    Buffer empty(pktGetByteBlock(r.get(), &count, &tag));
    EXPECT_NE(empty, nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(tag, 3);
    EXPECT_TRUE(pktEnd(r.get()));

    // The relay needs a fresh copy because r has already been read to its end. Only the first
    // block is passed on, from the first argument to the second.
    PacketPtr again = copyOf(p), relayed = newPacket();
    pktGetBits(again.get(), 3);
    pktCopyByteBlock(again.get(), relayed.get());
    PacketPtr rr = copyOf(relayed);
    Buffer relayedBytes(pktGetByteBlock(rr.get(), &count, &tag));
    ASSERT_NE(relayedBytes, nullptr);
    EXPECT_EQ(std::memcmp(relayedBytes.get(), bytes, 5), 0);
}

// A block header claiming `count` bytes with `present` bytes behind it.
PacketPtr hostileBlock(uint32_t count, uint32_t tag, uint32_t present) {
    PacketPtr p = newPacket();
    // Writes the header fields by hand, because the count must be free to disagree with the bytes
    // that follow. A count of 41 with 40 present sends 320 bits of data.
    pktSendBitsPackRaw(p.get(), 1, count);
    pktSendBitsPackRaw(p.get(), 1, tag);
    std::vector<uint8_t> bytes(present, 0xAB);
    pktSendBitsArrayRaw(p.get(), int(present * 8), bytes.data());
    return p;
}

TEST_F(PktFieldTest, HostileBlockCountsAreRefusedBeforeAnythingIsAllocated) {
    struct Case {
        uint32_t count;
        uint32_t present;
        bool taken;
    };
    // 40 of 40 is the last count that fits and 41 is one byte too many. 0xFFFFFFFF is -1 as an
    // int, and 2^30 bytes are 2^33 bits, which would wrap to 0 in 32-bit arithmetic.
    const Case cases[] = {
        {40, 40, true},
        {41, 40, false},
        {0xFFFFFFFFu, 40, false},
        {kPktMaxBlockBytes + 1, 40, false},
        {1u << 30, 2000, false},
    };
    for (const Case& c : cases) {
        // The temporary packet is freed at the end of this statement; r is a copy with a life of
        // its own.
        PacketPtr r = copyOf(hostileBlock(c.count, 9, c.present));
        int count = -1, tag = -1;
        Buffer got(pktGetByteBlock(r.get(), &count, &tag));
        EXPECT_EQ(got != nullptr, c.taken) << c.count;
        // count and tag start at -1, so a 0 here shows that a refusal writes both outputs.
        EXPECT_EQ(count, c.taken ? int(c.count) : 0);
        EXPECT_EQ(tag, c.taken ? 9 : 0);
        if (!c.taken) {
            EXPECT_EQ(r->stream.errorFlags, kBsErrorReadOverflow) << c.count;
            // After a refusal the packet counts as fully read, even though the bytes of the block
            // were never taken.
            EXPECT_TRUE(pktEnd(r.get()));
        }
    }
}

std::vector<uint8_t> zlibOf(const std::string& text) {
    // compressBound gives the worst-case size. compress2 then replaces n with the size it really
    // used, and the buffer is cut to that.
    uLongf n = compressBound(uLong(text.size()));
    std::vector<uint8_t> out(n);
    EXPECT_EQ(compress2(out.data(), &n, reinterpret_cast<const Bytef*>(text.data()), uLong(text.size()), 5), Z_OK);
    out.resize(n);
    return out;
}

TEST_F(PktFieldTest, ZippedBlocksReadBackZeroTerminated) {
    std::string big;
    // The text repeats every 50 parts, 790 bytes at a time, and comes to 316,000 bytes that
    // compress very strongly, so an honest block must still pass the limit on the inflate ratio.
    for (int i = 0; i < 20000; ++i) big += "costume part " + std::to_string(i % 50) + ";";
    for (const std::string& text : {std::string("abc"), std::string(), big}) {
        PacketPtr p = newPacket();
        pktSendZipped(p.get(), text.data(), int(text.size()));
        PacketPtr r = copyOf(p);
        int size = -1;
        Buffer got(pktGetZipped(&size, r.get()));
        ASSERT_NE(got, nullptr) << text.size();
        EXPECT_EQ(size, int(text.size()));
        // The string is built from a bare pointer and ends at the first zero byte. As the texts
        // contain none, equality proves that the terminator directly follows the data.
        EXPECT_EQ(std::string(static_cast<const char*>(got.get())), text);
        EXPECT_TRUE(pktEnd(r.get()));
    }
}

TEST_F(PktFieldTest, DamagedOrLyingZippedBlocksGiveNothing) {
    const std::string text = "the quick brown fox jumps over the lazy dog, again and again and again";
    const std::vector<uint8_t> good = zlibOf(text);
    std::vector<uint8_t> damaged = good;
    damaged[damaged.size() / 2] ^= 0x55;
    // A zlib stream ends in a 4-byte checksum, so dropping 6 bytes removes that and the last 2
    // bytes of compressed data.
    const std::vector<uint8_t> truncated(good.begin(), good.end() - 6);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        uint32_t claimed;
        int error;
    };
    // The text is 70 bytes long, so the third case claims 69 and leaves the last byte no room. The
    // next two claim one byte more than a limit allows, first the fixed block limit and then the
    // ratio limit for this number of compressed bytes.
    const Case cases[] = {
        {"damaged stream", damaged, uint32_t(text.size()), kBsErrorCompression},
        {"truncated stream", truncated, uint32_t(text.size()), kBsErrorCompression},
        {"size claimed too small", good, uint32_t(text.size() - 1), kBsErrorCompression},
        {"size beyond the limit", good, kPktMaxBlockBytes + 1, kBsErrorCompression},
        {"size beyond what zlib makes of the bytes", good, uint32_t(good.size() * kBsMaxInflateRatio + 1),
         kBsErrorCompression},
        {"size of all bits", good, 0xFFFFFFFFu, kBsErrorCompression},
    };
    for (const Case& c : cases) {
        PacketPtr p = newPacket();
        // Sends bytes that are already compressed, with the claimed unzipped size in the place of
        // the tag, so that the claim can differ from the truth.
        pktSendByteBlockRaw(p.get(), c.bytes.data(), int(c.bytes.size()), int(c.claimed));
        PacketPtr r = copyOf(p);
        int size = -1;
        Buffer got(pktGetZipped(&size, r.get()));
        EXPECT_EQ(got, nullptr) << c.name;
        EXPECT_EQ(size, 0) << c.name;
        EXPECT_EQ(r->stream.errorFlags, c.error) << c.name;
    }

    // A size claimed too large is only room to spare: the real size comes back.
    PacketPtr p = newPacket();
    // Claims 170 bytes for a text of 70.
    pktSendByteBlockRaw(p.get(), good.data(), int(good.size()), int(text.size() + 100));
    PacketPtr r = copyOf(p);
    int size = -1;
    Buffer got(pktGetZipped(&size, r.get()));
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(size, int(text.size()));
    EXPECT_EQ(std::string(static_cast<const char*>(got.get())), text);

    // A block header beyond the data is a read past the end.
    PacketPtr beyond = copyOf(hostileBlock(500, 10, 20));
    EXPECT_EQ(pktGetZipped(&size, beyond.get()), nullptr);
    EXPECT_EQ(beyond->stream.errorFlags, kBsErrorReadOverflow);
}

// ---- quantisers

TEST(PktFieldQuantize, AnglesOnFourteenBits) {
    struct Case {
        float angle;
        int code;
    };
    // 16384 codes cover one turn with 0 in the middle, so a quarter turn is 4096 codes: 8192 +
    // 4096 = 12288. pi would be 16384 and stops at 16383, and -pi gets the same code. 4.0 is
    // brought back by one turn; 100 is still out of range after that and stops at the top.
    const Case cases[] = {{0, 8192}, {kPi, 16383}, {-kPi, 16383}, {kHalfPi, 12288}, {-kHalfPi, 4096},
                          {4.0f, quantizeAngle14(4.0f - kTwoPi)}, {100.0f, 16383}};
    for (const Case& c : cases) EXPECT_EQ(quantizeAngle14(c.angle), c.code) << c.angle;
    EXPECT_EQ(unquantizeAngle14(8192), 0.0f);
    EXPECT_FLOAT_EQ(unquantizeAngle14(0), -kPi);
    // The range stays short of -pi, which would read back near +pi, almost a whole turn away. The
    // tolerance is one code step plus a little for float rounding.
    for (float a = -3.1f; a < 3.1f; a += 0.037f)
        EXPECT_NEAR(unquantizeAngle14(quantizeAngle14(a)), a, kTwoPi / 16384 + 1e-5f) << a;
}

TEST(PktFieldQuantize, SinAnglesClampAndRoundTripWithinAStep) {
    EXPECT_EQ(quantizeSinAngle(8, 1.0f), 255);
    EXPECT_EQ(quantizeSinAngle(8, -1.0f), 0);
    EXPECT_EQ(quantizeSinAngle(8, 2.0f), 0);  // no angle has that sine
    EXPECT_EQ(unquantizeSinAngle(0, 8), -1.0f);
    EXPECT_EQ(unquantizeSinAngle(128, 8), 0.0f);  // within 0.00001 of 0: exactly 0
    // The code divides the angle, not the sine, into 256 steps over half a turn, each pi / 256. A
    // sine never changes faster than its angle, so the same bound holds for s.
    for (float s = -1.0f; s <= 1.0f; s += 0.01f)
        EXPECT_NEAR(unquantizeSinAngle(quantizeSinAngle(8, s), 8), s, kPi / 256) << s;

    // Here 4096 codes span only -pi/4 to pi/4, with 2048 in the middle. The top angle would be
    // 4096 and stops at 4095, and reading a code above the range, such as 5000, gives the top
    // angle.
    EXPECT_EQ(quantizeSinAngleQuarter(12, std::sin(kPi / 4)), 4095);
    EXPECT_EQ(quantizeSinAngleQuarter(12, std::sin(-kPi / 4)), 0);
    EXPECT_EQ(unquantizeSinAngleQuarter12(2048), 0.0f);
    EXPECT_FLOAT_EQ(unquantizeSinAngleQuarter12(0), std::sin(-kPi / 4));
    EXPECT_FLOAT_EQ(unquantizeSinAngleQuarter12(5000), std::sin(kPi / 4));
    for (float a = -kPi / 4; a <= kPi / 4; a += 0.01f) {
        const float s = std::sin(a);
        EXPECT_NEAR(unquantizeSinAngleQuarter12(quantizeSinAngleQuarter(12, s)), s, kHalfPi / 4096) << s;
    }
}

TEST(PktFieldQuantize, FixedSixTruncatesSixtyFourths) {
    struct Case {
        float x;
        int code;
        float rounded;
    };
    // The code is 8388608 plus x times 64, cut towards zero. 1.26 * 64 = 80.64 gives 80, which
    // reads back as 80 / 64 = 1.25; -1.26 gives -80, not -81, and 0.01 becomes 0 from either side.
    const Case cases[] = {
        {1.0f, 8388672, 1.0f},      {-1.0f, 8388544, -1.0f},  {0.015625f, 8388609, 0.015625f},
        {0.01f, 8388608, 0.0f},     {1.26f, 8388608 + 80, 1.25f}, {-1.26f, 8388608 - 80, -1.25f},
        {-0.01f, 8388608, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quantizeFixed6(c.x), c.code) << c.x;
        EXPECT_EQ(unquantizeFixed6(c.code), c.rounded) << c.x;
        EXPECT_EQ(roundFixed6(c.x), c.rounded) << c.x;
    }
    // Far outside the range the code stays an int.
    EXPECT_EQ(quantizeFixed6(1e30f), std::numeric_limits<int>::max());
    // A NaN gets the code of 0.
    EXPECT_EQ(quantizeFixed6(std::numeric_limits<float>::quiet_NaN()), 8388608);
}

TEST(PktFieldAccuracy, RowsScaleRoundAndKeepPositivesAboveZero) {
    struct Case {
        int row;
        float x;
        int n;
    };
    // Row 1 counts hundredths, row 2 tenths and row 4 fives: 1.26 gives 12.6 and so 13, and 12 / 5
    // = 2.4 gives 2. 0.001 would round to 0 but is raised to 1, so a positive value never reads as
    // nothing, while zero and negatives give 0. Rows 9 and -1 do not exist and count whole numbers
    // as row 0 does.
    const Case cases[] = {
        {1, 0.001f, 1}, {1, 0.004f, 1}, {1, 0.5f, 50}, {2, 1.26f, 13}, {3, 2.5f, 3}, {4, 12.0f, 2},
        {5, 0.0f, 0},   {5, -3.0f, 0},  {0, 2.7f, 3},  {9, 2.7f, 3},    {-1, 0.2f, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(floatAccuracyFromFloat(c.row, c.x), c.n) << c.row << " " << c.x;
    const int bits[] = {32, 8, 6, 7, 5, 4};
    for (int row = 0; row < kFloatAccuracyRowCount; ++row) EXPECT_EQ(floatAccuracyBits(row), bits[row]);
    // A row past the last gets the 32 bits of row 0.
    EXPECT_EQ(floatAccuracyBits(6), 32);
    EXPECT_FLOAT_EQ(floatAccuracyToFloat(1, 50), 0.5f);
    EXPECT_FLOAT_EQ(floatAccuracyToFloat(4, 2), 10.0f);
    EXPECT_STREQ(kFloatAccuracyRows[1].keyword, "HUNDRETHS");
}

// ---- string tables

StashTable g_words = nullptr;

TEST_F(PktFieldTest, StringTablesTravelAsACountAndTheirStrings) {
    PacketPtr none = newPacket();
    pktSetProfanityWordsHook(nullptr);
    pktSendStringTable(none.get());
    EXPECT_EQ(allBits(none), "0");

    g_words = stashTableCreateWithStringKeys(8, kStashCreateCopyKeys, __FILE__, __LINE__);
    stashAddInt(g_words, "darn", 1, false);
    stashAddInt(g_words, "heck", 1, false);
    pktSetProfanityWordsHook([] { return g_words; });
    PacketPtr p = newPacket();
    pktSendStringTable(p.get());
    // The hook must be cleared before the table is destroyed, or a later send could be handed the
    // dead table. The packet already holds the strings.
    pktSetProfanityWordsHook(nullptr);
    stashTableDestroy(g_words);

    PacketPtr r = copyOf(p);
    StashTable got = pktGetStringTable(r.get());
    EXPECT_EQ(stashGetValidElementCount(got), 2u);
    EXPECT_TRUE(stashFindInt(got, "darn", nullptr));
    // The word was sent in lower case, so this shows that the received table ignores case. The
    // caller owns that table and destroys it.
    EXPECT_TRUE(stashFindInt(got, "HECK", nullptr));
    EXPECT_TRUE(pktEnd(r.get()));
    stashTableDestroy(got);

    // A count far beyond the strings present sizes nothing by it.
    PacketPtr hostile = newPacket();
    // Unlike a byte block with a false count, this still yields a table holding the strings that
    // were there.
    pktSendBitsPackRaw(hostile.get(), 1, 0xFFFFFFFFu);
    pktSendStringRaw(hostile.get(), "one");
    pktSendStringRaw(hostile.get(), "two");
    PacketPtr h = copyOf(hostile);
    StashTable partial = pktGetStringTable(h.get());
    // Both strings, and at most the empty one that the cleared byte after the data reads as.
    EXPECT_TRUE(stashFindInt(partial, "one", nullptr));
    EXPECT_TRUE(stashFindInt(partial, "two", nullptr));
    EXPECT_LE(stashGetValidElementCount(partial), 3u);
    EXPECT_LE(stashGetMaxSize(partial), 64u);
    EXPECT_TRUE(pktEnd(h.get()));
    stashTableDestroy(partial);
}

}  // namespace
