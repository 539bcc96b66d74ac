// The numeric token types: defaults, binary and packet forms, string forms by format kind,
// comparison with and without float rounding.
#include "textparser/tpnumeric.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "core/simplebuf.h"
#include "core/staticdefine.h"
#include "net/packet.h"
#include "support/packetcopy.h"
#include "system/mathutil.h"
#include "textparser/structnet.h"
#include "textparser/structops.h"
#include "textparser/textparser.h"

namespace {

// One field for each numeric form under test. The matrix has nine floats to hold a Mat3, and ip
// keeps the address bytes in memory order.
struct Numbers {
    uint8_t u8;
    int16_t i16;
    int32_t i32;
    int64_t i64;
    float f32;
    float degrees;
    uint8_t flag;
    float matrix[9];
    float rounded;
    uint32_t ip;
    int32_t size;
};

// Row numbers of kTable, in the same order as its rows.
enum Row { kU8, kI16, kI32, kI64, kF32, kDegrees, kBool, kMatrix, kRounded, kIp, kSize };

// The fourth cell is the default, except for Matrix, where it is the element count 9. U8 is given
// 300 on purpose, a value its byte cannot hold.
const ParseTableRow kTable[] = {
    {"U8", TOK_U8, offsetof(Numbers, u8), 300, nullptr, 0},
    {"I16", TOK_INT16 | TOK_MINBITS(4), offsetof(Numbers, i16), 0, nullptr, 0},
    {"I32", TOK_INT, offsetof(Numbers, i32), 7, nullptr, 0},
    {"I64", TOK_INT64, offsetof(Numbers, i64), 0, nullptr, 0},
    {"F32", TOK_F32, offsetof(Numbers, f32), 3, nullptr, 0},
    {"Degrees", TOK_DEGREES, offsetof(Numbers, degrees), 90, nullptr, 0},
    {"Bool", TOK_BOOL, offsetof(Numbers, flag), 0, nullptr, 0},
    {"Matrix", TOK_MATPYR_X | FIXED_ARRAY, offsetof(Numbers, matrix), 9, nullptr, 0},
    {"Rounded", TOK_F32 | TOK_FLOAT_ROUNDING(FLOAT_HUNDRETHS), offsetof(Numbers, rounded), 0,
     nullptr, 0},
    {"Ip", TOK_INT, offsetof(Numbers, ip), 0, nullptr, FORMAT_IP},
    {"Size", TOK_INT, offsetof(Numbers, size), 0, nullptr, FORMAT_KBYTES},
    {},
};

const TokenOps& walkerOf(Row row) {
    return tokenWalker(kTable[row].type);
}

TEST(Numeric, DefaultsComeFromParam) {
    Numbers n;
    // Filled with a nonzero pattern, so the zeros expected below show that initialising wrote
    // those fields.
    std::memset(&n, 0x5A, sizeof n);
    StructInitFields(sizeof n, &n, kTable);
    // 300 is 256 + 44, so 44 is stored.
    EXPECT_EQ(n.u8, 300 & 0xFF);  // truncated to the element's width
    EXPECT_EQ(n.i32, 7);
    EXPECT_EQ(n.f32, 3.0f);
    EXPECT_EQ(n.degrees, 90.0f);  // not converted from degrees
    EXPECT_EQ(n.i16, 0);
    EXPECT_EQ(n.matrix[4], 0.0f);  // array elements get no default
}

TEST(Numeric, BinaryFormsWidenToWholeWords) {
    Numbers n{};
    n.u8 = 200, n.i16 = -2, n.i64 = -3, n.f32 = 1.0f, n.flag = 1;
    Vec3 pyr = {0.1f, 0.2f, 0.3f};
    Mat3 m;
    // The matrix must be a real rotation, since only its three angles are written. Nine arbitrary
    // floats would not come back.
    createMat3PYR(m, pyr);
    std::memcpy(n.matrix, m, sizeof m);
    SimpleBuf* out = SimpleBufOpenWrite(nullptr);
    int bytes = 0;
    for (Row r : {kU8, kI16, kI64, kF32, kBool, kMatrix})
        ASSERT_TRUE(walkerOf(r).writebin(out, kTable, r, &n, 0, &bytes, 0, 0)) << r;
    EXPECT_EQ(bytes, 4 + 4 + 8 + 4 + 4 + 12);  // MATPYR is its three angles
    // The first three values: 200 widened with zeros, -2 widened with its sign, and -3 in eight
    // bytes, low byte first.
    const unsigned char head[] = {200,  0,    0,    0,    0xFE, 0xFF, 0xFF, 0xFF,
                                  0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(std::memcmp(out->data, head, sizeof head), 0);

    Numbers back{};
    SimpleBuf* in = SimpleBufSetData(out->data, out->size);
    bytes = 0;
    for (Row r : {kU8, kI16, kI64, kF32, kBool, kMatrix})
        ASSERT_TRUE(walkerOf(r).readbin(in, kTable, r, &back, 0, &bytes)) << r;
    EXPECT_EQ(back.u8, 200);
    EXPECT_EQ(back.i16, -2);
    EXPECT_EQ(back.i64, -3);
    EXPECT_EQ(back.flag, 1);
    // Compared with a tolerance, because the matrix is rebuilt from its angles.
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(back.matrix[i], n.matrix[i], 1e-5f) << i;
    // The reads above used up the whole image, so one more must fail.
    EXPECT_FALSE(walkerOf(kI32).readbin(in, kTable, kI32, &back, 0, &bytes));  // nothing left
    SimpleBufClose(in);
    SimpleBufClose(out);
}

// Writes one field's difference between two records and reads it back into dest.
struct Wire {
    // Length of the sent stream, which lets tests check the cost of an encoding.
    uint32_t bits;
    explicit Wire(Row row, const Numbers* oldRec, const Numbers& newRec, Numbers* dest,
                  bool absolute, ParseRecvSlot* slot = nullptr, uint32_t id = 1,
                  bool typed = false) {
        packetStartup(0);
        Packet* pkt = pktCreate(__FILE__, __LINE__);
        // Set before sending, as the sender looks at the flag to decide what to write.
        if (typed) pkt->flags |= kPacketFlagTyped;
        tokenWalker(kTable[row].type)
            .senddiff(pkt, kTable, row, oldRec, &newRec, 0, absolute, false, !absolute, 0, 0);
        bits = pkt->stream.bitLength;
        Packet* in = vtrtest::receivedCopy(pkt);
        in->id = id;
        tokenWalker(kTable[row].type).recvdiff(in, kTable, row, dest, 0, absolute, slot);
        // An expectation and not an assertion, so both packets are still freed when it fails.
        EXPECT_TRUE(pktEnd(in)) << "the receiver read what was sent";
        pktFree(in);
        pktFree(pkt);
    }
};

TEST(Numeric, IntegersTravelPackedOrAsDifferences) {
    Numbers old{}, now{}, dest{};
    // The receiver starts from the same value as the old record, since it gets only the change: 95
    // arrives as -5 and is added to 100.
    old.i16 = 100, now.i16 = 100, dest.i16 = 100;
    EXPECT_EQ(Wire(kI16, &old, now, &dest, false).bits, 1u);  // an unchanged value costs a bit
    now.i16 = 95;
    Wire(kI16, &old, now, &dest, false);
    EXPECT_EQ(dest.i16, 95);
    now.i16 = 9;  // start width 4 (MINBITS): 9 fits the first group
    EXPECT_EQ(Wire(kI16, nullptr, now, &dest, true).bits, 4u);
    EXPECT_EQ(dest.i16, 9);

    // A 64-bit difference that borrows from the high word.
    old.i64 = 0x100000000LL, now.i64 = 0xFFFFFFFFLL, dest.i64 = old.i64;
    Wire(kI64, &old, now, &dest, false);
    EXPECT_EQ(dest.i64, 0xFFFFFFFFLL);
    // All the significant bits lie above the low 32, so a value cut to 32 bits would arrive as 0.
    now.i64 = -(int64_t(5) << 40);
    Wire(kI64, nullptr, now, &dest, true);
    EXPECT_EQ(dest.i64, now.i64);

    // An older packet than the slot's is read and dropped; an absolute one takes its id.
    ParseRecvSlot slot = 0;
    now.i32 = 11;
    Wire(kI32, nullptr, now, &dest, true, &slot, 8);
    EXPECT_EQ(slot, 8u);
    now.i32 = 22;
    // Id 7 is below the 8 in the slot, so 22 is consumed and dest keeps 11.
    Wire(kI32, nullptr, now, &dest, true, &slot, 7);
    EXPECT_EQ(dest.i32, 11);
    // The value must still be taken from the stream, or the end check in Wire fails.
    Wire(kI32, nullptr, now, nullptr, true);  // no destination: read and dropped
}

// Values travel in hundredths. 0.004 would round to 0 but is raised to the smallest step, 0.01, so
// a positive value stays positive. -0.004 does become 0, and 1.004 becomes 1.0.
TEST(Numeric, RoundedFloatsNeverLoseAPositiveValue) {
    struct Case {
        float value;
        float received;
    } cases[] = {{0.004f, 0.01f}, {-0.004f, 0.0f}, {1.5f, 1.5f}, {1.004f, 1.0f}};
    for (const Case& c : cases) {
        Numbers now{}, dest{};
        now.rounded = c.value;
        Wire(kRounded, nullptr, now, &dest, true);
        EXPECT_FLOAT_EQ(dest.rounded, c.received) << c.value;
    }
    // A difference adds to the quantised value the receiver holds; a tagged packet also carries
    // the new value, which the receiver reads past.
    for (bool typed : {false, true}) {
        Numbers old{}, now{}, dest{};
        old.rounded = dest.rounded = 2.0f;
        // The difference of 0.25 is exactly 25 steps, so no rounding hides a mistake in the sum.
        now.rounded = 2.25f;
        Wire(kRounded, &old, now, &dest, false, nullptr, 1, typed);
        EXPECT_FLOAT_EQ(dest.rounded, 2.25f) << typed;
    }
    Numbers now{}, dest{};
    now.f32 = 0.123456f;
    // Asked for as a difference but without an old record, the float goes out whole.
    EXPECT_EQ(Wire(kF32, nullptr, now, &dest, false).bits, 32u);  // no rounding: 32 raw bits
    EXPECT_EQ(dest.f32, now.f32);
}

TEST(Numeric, MatricesTravelAsThreeFullFloats) {
    Numbers old{}, now{}, dest{};
    Vec3 pyr = {0.5f, -1.0f, 0.25f};
    Mat3 m;
    createMat3PYR(m, pyr);
    std::memcpy(now.matrix, m, sizeof m);
    // Three angles of 32 bits each make 96.
    EXPECT_EQ(Wire(kMatrix, &old, now, &dest, false).bits, 96u);  // differences asked, floats sent
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(dest.matrix[i], now.matrix[i], 1e-5f) << i;
}

TEST(Numeric, SignedDifferencesCostOneBitForZero) {
    packetStartup(0);
    Packet* pkt = pktCreate(__FILE__, __LINE__);
    // INT32_MIN is here because its magnitude, 2147483648, is one more than an int32 can hold.
    for (int32_t v : {0, -5, 5, INT32_MIN, INT32_MAX})
        pktSendSignedDelta(pkt, v);
    // 0 is one bit; -5 is 1, 0 and then 5 packed from width 1.
    EXPECT_EQ(vtrtest::bitString(pkt, 1), "0");
    // The first bit belongs to the value 0 and is cut off. What remains is 1 for nonzero and 0 for
    // negative.
    EXPECT_EQ(vtrtest::bitString(pkt, 3).substr(1), "10");
    Packet* in = vtrtest::receivedCopy(pkt);
    for (int32_t v : {0, -5, 5, INT32_MIN, INT32_MAX})
        EXPECT_EQ(pktGetSignedDelta(in), v);
    pktFree(in);
    pktFree(pkt);
}

// Gives the value 2 the name Dormant. No other value in the cases below is 2, so sharing this
// table among all their rows changes nothing for them.
constexpr StaticDefine kModes[] = {staticDefineIntRows(), staticDefineInt("Dormant", 2),
                                   staticDefineEnd()};

// Sizes divide by 1024 but move to the next unit from 1000 on: 999 KB stays, while 1024000 MB is
// 1000 GB and shows as 0.98 TB. Microseconds divide by 1000. The address 0x0100007F lies in memory
// as 7F 00 00 01, hence 127.0.0.1.
TEST(Numeric, IntegerStringFormsByFormat) {
    struct Case {
        int format;
        int value;
        const char* text;
    } cases[] = {
        {FORMAT_KBYTES, 2048, "  2.00 MB"},
        {FORMAT_KBYTES, 999, "   999 KB"},
        {FORMAT_KBYTES, -2048, " -2.00 MB"},
        {FORMAT_BYTES, 5, "     5 byte"},
        {FORMAT_BYTES, 1536000, "  1.46 MB"},
        {FORMAT_MBYTES, 1024000, "  0.98 TB"},
        {FORMAT_MICROSECONDS, 1500, "  1.50 ms"},
        {FORMAT_MICROSECONDS, 0, "     0 us"},
        {FORMAT_PERCENT, 5, "05%"},
        {FORMAT_UNSIGNED, -1, "4294967295"},
        {FORMAT_IP, 0x0100007F, "127.0.0.1"},
        {FORMAT_NONE, -12, "-12"},
        {FORMAT_NOPATH, 2, "Dormant"},
    };
    for (const Case& c : cases) {
        // A table of one row at offset 0 is enough, because these functions take the value
        // directly and not from a record.
        ParseTableRow rows[] = {{"F", TOK_INT, 0, 0, kModes, uint32_t(c.format)}, {}};
        char buffer[64];
        ASSERT_TRUE(tpIntToString(rows, 0, c.value, buffer, sizeof buffer)) << c.text;
        EXPECT_STREQ(buffer, c.text);
        int back = 0;
        // Texts with a unit or a percent sign are not read back: 1536000 bytes shown as 1.46 MB
        // has lost its exact value.
        if (c.format != FORMAT_KBYTES && c.format != FORMAT_BYTES && c.format != FORMAT_MBYTES &&
            c.format != FORMAT_MICROSECONDS && c.format != FORMAT_PERCENT) {
            ASSERT_TRUE(tpIntFromString(rows, 0, buffer, &back)) << c.text;
            EXPECT_EQ(back, c.value) << c.text;
        }
    }
    ParseTableRow date[] = {{"F", TOK_INT, 0, 0, nullptr, FORMAT_DATESS2000}, {}};
    char buffer[64];
    // 366 days of 86400 seconds, as 2000 was a leap year. Only the opening quote, the seconds and
    // the closing quote are checked.
    ASSERT_TRUE(tpIntToString(date, 0, 86400 * 366, buffer, sizeof buffer));
    EXPECT_EQ(std::string(buffer).substr(0, 10), "\"31622400 ");
    EXPECT_EQ(buffer[std::strlen(buffer) - 1], '"');
    ParseTableRow friendly[] = {{"F", TOK_INT, 0, 0, nullptr, FORMAT_FRIENDLYDATE}, {}};
    ASSERT_TRUE(tpIntToString(friendly, 0, int(std::time(nullptr)), buffer, sizeof buffer));
    // The rest of the text depends on the time of the run, so only the start is compared.
    EXPECT_EQ(std::string(buffer).substr(0, 7), "Today, ");
    EXPECT_FALSE(tpIntToString(date, 0, 1, buffer, 4));  // too small a buffer
}

TEST(Numeric, StringFormsRefuseWhatTheyCannotStore) {
    Numbers n{};
    n.u8 = 9, n.i16 = 1, n.ip = 5;
    struct Case {
        Row row;
        const char* text;
        bool ok;
    } cases[] = {
        {kU8, "256", false},         {kU8, "-1", false},     {kU8, "x", false},
        {kU8, "255", true},          {kI16, "32768", false}, {kI16, "-32768", true},
        {kBool, "300", false},       {kIp, "0.0.0.0", true}, {kIp, "300.1.2.3", false},
        {kI64, "-9000000000", true}, {kF32, "2.5", true},    {kF32, "", false},
    };
    for (const Case& c : cases) {
        // The whole record is compared, so a refused text may not alter a neighbouring field
        // either. Accepted values stay in n from case to case and are checked after the loop.
        Numbers before = n;
        bool ok = tokenWalker(kTable[c.row].type).fromstring(kTable, c.row, &n, 0, c.text);
        EXPECT_EQ(ok, c.ok) << c.text;
        if (!ok) {
            EXPECT_EQ(std::memcmp(&before, &n, sizeof n), 0) << c.text << " changed the record";
        }
    }
    EXPECT_EQ(n.u8, 255);
    EXPECT_EQ(n.i16, -32768);
    EXPECT_EQ(n.ip, 0u);
    EXPECT_EQ(n.i64, -9000000000LL);
    EXPECT_EQ(n.f32, 2.5f);

    char buffer[32];
    // The field holds radians, and only its text is in degrees: pi / 2 is written as 90, and "180"
    // is stored as pi.
    n.degrees = float(M_PI / 2);
    ASSERT_TRUE(walkerOf(kDegrees).tostring(kTable, kDegrees, &n, 0, buffer, sizeof buffer));
    EXPECT_NEAR(std::atof(buffer), 90.0, 1e-4) << buffer;
    ASSERT_TRUE(walkerOf(kDegrees).fromstring(kTable, kDegrees, &n, 0, "180"));
    EXPECT_FLOAT_EQ(n.degrees, float(M_PI));
    ASSERT_TRUE(walkerOf(kI64).tostring(kTable, kI64, &n, 0, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "-9000000000");
}

TEST(Numeric, Comparisons) {
    Numbers a{}, b{};
    // Read as a signed byte, 200 would be -56 and come out below 100.
    a.u8 = 200, b.u8 = 100;
    EXPECT_GT(walkerOf(kU8).compare(kTable, kU8, &a, &b, 0), 0);  // as unsigned bytes
    a.i16 = -1, b.i16 = 1;
    EXPECT_LT(walkerOf(kI16).compare(kTable, kI16, &a, &b, 0), 0);
    // Plain subtraction would wrap around to a positive number here.
    a.i32 = INT32_MIN, b.i32 = 1;
    EXPECT_LT(walkerOf(kI32).compare(kTable, kI32, &a, &b, 0), 0);  // no overflow into the sign
    // The low 32 bits of the second value are 0, so a difference cut to 32 bits would be 1 and
    // give the wrong sign.
    a.i64 = 1, b.i64 = int64_t(1) << 40;
    EXPECT_EQ(walkerOf(kI64).compare(kTable, kI64, &a, &b, 0), -1);
    // Both are 1.00 in hundredths, so they count as equal. The same two values differ in the
    // unrounded field below.
    a.rounded = 1.004f, b.rounded = 1.001f;
    EXPECT_EQ(walkerOf(kRounded).compare(kTable, kRounded, &a, &b, 0), 0);
    a.f32 = 1.004f, b.f32 = 1.001f;
    EXPECT_EQ(walkerOf(kF32).compare(kTable, kF32, &a, &b, 0), 1);
    // Addresses compare byte by byte in memory order.
    a.ip = 0x0000010A, b.ip = 0x0000000B;  // 10.1.0.0 and 11.0.0.0
    EXPECT_LT(walkerOf(kIp).compare(kTable, kIp, &a, &b, 0), 0);
}

}  // namespace
