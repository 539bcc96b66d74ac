// The element walkers: arrays to and from strings, comparison, measuring, layout, binary and
// packet forms of arrays, receive-id slots, and field access by keyword.
#include "textparser/textparser.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/earray.h"
#include "core/simplebuf.h"
#include "core/staticdefine.h"
#include "net/packet.h"
#include "support/errorcapture.h"
#include "support/packetcopy.h"
#include "system/mathutil.h"
#include "textparser/tokenstore.h"

namespace {

// The nested record used both in place and through a pointer, so that the two storage forms can be
// compared on one type.
struct Inner {
    int x;
};

struct Record {
    int fixed[3];
    int* list;
    char** names;
    int16_t shorts[3];
    float ratio;
    int level;
    char title[16];
    Inner inPlace;
    Inner* optional;
};

// These values are used as row indexes into kTable, so both lists must keep the same order.
// Inserting a row in one of them alone would pair later names with the wrong field.
enum Row { kFixed, kList, kNames, kShorts, kRatio, kLevel, kTitle, kInPlace, kOptional };

// The fourth value is param, whose sense follows the type: the element count for fixed arrays, the
// buffer size for Title and the record size for the two Inner fields. Growing arrays leave it 0,
// as their count is kept with the data.
const ParseTableRow kTable[] = {
    {"Fixed", TOK_INT | FIXED_ARRAY, offsetof(Record, fixed), 3, nullptr, 0},
    {"List", TOK_INT | EARRAY, offsetof(Record, list), 0, nullptr, 0},
    {"Names", TOK_FIXEDSTRING | INDIRECT | EARRAY, offsetof(Record, names), 0, nullptr, 0},
    {"Shorts", TOK_INT16 | FIXED_ARRAY, offsetof(Record, shorts), 3, nullptr, 0},
    {"Ratio", TOK_F32, offsetof(Record, ratio), 0, nullptr, 0},
    {"Level", TOK_INT, offsetof(Record, level), 0, nullptr, 0},
    {"Title", TOK_FIXEDSTRING, offsetof(Record, title), sizeof(Record::title), nullptr, 0},
    {"InPlace", TOK_EMBEDDEDSTRUCT, offsetof(Record, inPlace), sizeof(Inner), nullptr, 0},
    {"Optional", TOK_EMBEDDEDSTRUCT | INDIRECT, offsetof(Record, optional), sizeof(Inner), nullptr,
     0},
    {},
};

// Looks the walker up by the whole type word, storage flags included, since the flags tell a
// single value from a fixed or growing array.
const TokenOps& walkerOf(Row row) {
    return tokenWalker(kTable[row].type);
}

class WalkerTest : public ::testing::Test {
protected:
    // Frees only the two growing arrays of a and b. Records local to a test must destroy their own
    // lists, and optional is not freed here because it points to memory the fixture does not own.
    void TearDown() override {
        for (Record* rec : {&a, &b}) {
            walkerOf(kList).destroy(kTable, kList, rec, 0);
            walkerOf(kNames).destroy(kTable, kNames, rec, 0);
        }
    }
    // Appends: index -1 adds a new element at the end. Filling a list that already has elements
    // makes it longer instead of replacing it.
    void fillList(Record* rec, std::initializer_list<int> values) {
        for (int v : values)
            tokenStoreSetInt(kList, kTable, rec, -1, v);
    }
    // Zeroed, so every pointer starts null, which the walkers take as an empty array.
    Record a{}, b{};
};

TEST_F(WalkerTest, ArraysToStrings) {
    a.fixed[0] = 1, a.fixed[1] = 2, a.fixed[2] = 3;
    char buffer[32];
    EXPECT_TRUE(walkerOf(kFixed).tostring(kTable, kFixed, &a, 0, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "1, 2, 3");
    // The full text has seven characters and needs an eighth byte for its terminator. With a size
    // of 7 the last element no longer fits, and the call reports failure.
    EXPECT_FALSE(walkerOf(kFixed).tostring(kTable, kFixed, &a, 0, buffer, 7));  // no room for "3"
    EXPECT_TRUE(walkerOf(kList).tostring(kTable, kList, &a, 0, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "");  // an empty array
}

TEST_F(WalkerTest, StringsToFixedArrays) {
    struct Case {
        const char* text;
        bool ok;
        // The contents after the call, checked for failing cases too. Elements converted before
        // the stop keep their new values, so a false result does not mean an untouched array.
        int expected[3];
    } cases[] = {
        {"4, 5, 6", true, {4, 5, 6}},    {"4,5", false, {4, 5, 0}},
        {"4,,6", false, {4, 0, 0}},       // stops at the empty piece
        {"4, 5, 6, 7", true, {4, 5, 6}},  // param pieces are taken
        {"  9", false, {9, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh zeroed record for each case, so an element that was not written shows as 0 and
        // not as a value left by the case before.
        Record r{};
        std::string text = c.text;
        EXPECT_EQ(walkerOf(kFixed).fromstring(kTable, kFixed, &r, 0, text.c_str()), c.ok);
        // Splitting at the commas must not write into the string passed in, which callers may hold
        // as a literal.
        EXPECT_EQ(text, c.text);  // the caller's text is left as it was
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(r.fixed[i], c.expected[i]) << i;
    }
}

TEST_F(WalkerTest, StringsToGrowingArraysShrinkThem) {
    fillList(&a, {1, 2, 3, 4, 5});
    // Two pieces replace five elements: the first two are overwritten and the array is cut to the
    // number of pieces.
    EXPECT_TRUE(walkerOf(kList).fromstring(kTable, kList, &a, 0, "7, 8"));
    ASSERT_EQ(eaSize(&a.list), 2);
    EXPECT_EQ(a.list[0], 7);
    EXPECT_EQ(a.list[1], 8);

    for (const char* n : {"one", "two", "three"})
        tokenStoreSetString(kNames, kTable, &a, -1, n, nullptr, nullptr);
    // Text without a comma is one piece. It takes the place of "one", and the strings past the new
    // count have to be freed along with their slots, or they would leak.
    EXPECT_TRUE(walkerOf(kNames).fromstring(kTable, kNames, &a, 0, "Veraviri"));
    ASSERT_EQ(eaSize(&a.names), 1);  // the others are freed (checked by the sanitizer run)
    EXPECT_STREQ(a.names[0], "Veraviri");
}

TEST_F(WalkerTest, ComparingArrays) {
    fillList(&a, {1, 2});
    fillList(&b, {9, 9, 9, 9, 9});
    // The counts differ, so the result is 2 - 5 = -3 and the elements do not matter.
    EXPECT_EQ(walkerOf(kList).compare(kTable, kList, &a, &b, 0), -3);  // counts first
    // With equal counts the comparison moves on to the elements. The first pair is equal and the
    // second decides; the result is again -3, this time from values instead of counts.
    eaiSetSize(&b.list, 2);
    b.list[0] = 1, b.list[1] = 5;
    EXPECT_EQ(walkerOf(kList).compare(kTable, kList, &a, &b, 0), -3);  // 2 - 5 at element 1
    a.fixed[2] = 4;
    // b.fixed is all zeros, so elements 0 and 1 match and element 2 gives 4 - 0.
    EXPECT_EQ(walkerOf(kFixed).compare(kTable, kFixed, &a, &b, 0), 4);
    EXPECT_EQ(walkerOf(kFixed).compare(kTable, kFixed, &b, &b, 0), 0);
}

TEST_F(WalkerTest, MeasuringGrowingArrays) {
    // A null array costs nothing, not even a header.
    EXPECT_EQ(walkerOf(kList).memsize(kTable, kList, &a, 0), 0u);
    fillList(&a, {1, 2, 3});
    // The header of the array is counted together with its elements, as both belong to the one
    // allocation.
    EXPECT_EQ(walkerOf(kList).memsize(kTable, kList, &a, 0),
              kEArrayHeaderBytes<int> + 3 * sizeof(int));
    for (const char* n : {"ab", "cde"})
        tokenStoreSetString(kNames, kTable, &a, -1, n, nullptr, nullptr);
    // For strings the pointers and the texts both count: "ab" takes 3 bytes and "cde" takes 4 with
    // their terminators.
    EXPECT_EQ(walkerOf(kNames).memsize(kTable, kNames, &a, 0),
              kEArrayHeaderBytes<char*> + 2 * sizeof(char*) + 3 + 4);
}

TEST_F(WalkerTest, LayoutOfArrays) {
    // Not const, and with every offset at 0, because layout writes the computed offsets into the
    // rows.
    ParseTableRow rows[] = {
        {"Shorts", TOK_INT16 | FIXED_ARRAY, 0, 3, nullptr, 0},
        {"List", TOK_INT | EARRAY, 0, 0, nullptr, 0},
        {"Title", TOK_FIXEDSTRING, 0, 5, nullptr, 0},
        {"Names", TOK_FIXEDSTRING | INDIRECT | EARRAY, 0, 0, nullptr, 0},
        {},
    };
    // Starts at an odd offset to force alignment. With 8-byte pointers the trace is: Shorts moves
    // from 1 to 2 and ends at 8, List takes 8 to 16, Title takes 16 to 21, and Names is rounded up
    // to 24 and ends at 32.
    uint32_t offset = 1;
    for (int i = 0; i < 4; ++i)
        tokenWalker(rows[i].type).layout(rows, i, &offset);
    EXPECT_EQ(rows[0].offset, 2u);  // aligned once, then three elements
    EXPECT_EQ(rows[1].offset, 8u);
    EXPECT_EQ(rows[2].offset, 8u + sizeof(void*));  // in place, no alignment
    EXPECT_EQ(rows[3].offset,
              (8u + sizeof(void*) + 5 + alignof(void*) - 1) / alignof(void*) * alignof(void*));
    EXPECT_EQ(offset, rows[3].offset + sizeof(void*));
}

TEST_F(WalkerTest, BinaryFormOfArrays) {
    fillList(&a, {5, -6});
    a.shorts[0] = 1, a.shorts[1] = 2, a.shorts[2] = 3;
    SimpleBuf* out = SimpleBufOpenWrite(nullptr);
    int bytes = 0;
    EXPECT_TRUE(walkerOf(kList).writebin(out, kTable, kList, &a, 0, &bytes, 0, 0));
    EXPECT_TRUE(walkerOf(kShorts).writebin(out, kTable, kShorts, &a, 0, &bytes, 0, 0));
    // The list costs 4 bytes for its count and 4 for each of two elements. The fixed array writes
    // no count, as the table gives it, and each 16-bit element takes a full 4 bytes.
    EXPECT_EQ(bytes, 4 + 2 * 4 + 3 * 4);
    // Little-endian words: the count 2, then 5, then -6 as 0xFFFFFFFA.
    const unsigned char expected[] = {2, 0, 0, 0, 5, 0, 0, 0, 0xFA, 0xFF, 0xFF, 0xFF};
    // Must hold before memcmp, which would otherwise read past the end of the buffer.
    ASSERT_GE(out->size, sizeof expected);
    EXPECT_EQ(std::memcmp(out->data, expected, sizeof expected), 0);

    SimpleBuf* in = SimpleBufSetData(out->data, out->size);
    // The walkers add to bytes and do not set it, so it goes back to 0 before each separate
    // measurement.
    bytes = 0;
    // Fields carry no names or tags in this form, so they must be read in the order they were
    // written.
    EXPECT_TRUE(walkerOf(kList).readbin(in, kTable, kList, &b, 0, &bytes));
    EXPECT_TRUE(walkerOf(kShorts).readbin(in, kTable, kShorts, &b, 0, &bytes));
    EXPECT_EQ(bytes, 24);
    EXPECT_EQ(walkerOf(kList).compare(kTable, kList, &a, &b, 0), 0);
    EXPECT_EQ(b.shorts[2], 3);
    SimpleBufClose(in);

    // Cut inside the fixed array: the read stops at the first element that fails.
    Record c{};
    in = SimpleBufSetData(out->data + 12, 6);
    bytes = 0;
    // The view starts after the 12 bytes of the list and holds 6: one whole element and half of
    // the next. The first is stored, the second fails and keeps its 0, and bytes still includes
    // the 2 bytes of the partial read.
    EXPECT_FALSE(walkerOf(kShorts).readbin(in, kTable, kShorts, &c, 0, &bytes));
    EXPECT_EQ(c.shorts[0], 1);
    EXPECT_EQ(c.shorts[1], 0);
    EXPECT_EQ(bytes, 6);
    SimpleBufClose(in);
    SimpleBufClose(out);

    // A growing array is made at once with room for the count, but never for more elements
    // than the data left can hold: a damaged count of a billion with two words behind it.
    EXPECT_EQ(eaiCapacity(&b.list), 2);
    const unsigned char damaged[] = {0, 0xCA, 0x9A, 0x3B, 1, 0, 0, 0, 2, 0, 0, 0};
    Record d{};
    in = SimpleBufSetData(damaged, sizeof damaged);
    bytes = 0;
    // Eight bytes follow the count, room for two 4-byte elements. Both are read, the third fails,
    // and the array keeps the two that arrived.
    EXPECT_FALSE(walkerOf(kList).readbin(in, kTable, kList, &d, 0, &bytes));
    EXPECT_EQ(eaSize(&d.list), 2);
    EXPECT_LE(eaiCapacity(&d.list), 2);
    SimpleBufClose(in);
    // A failed read still leaves an allocated array behind. d is not known to TearDown, so it is
    // freed here.
    walkerOf(kList).destroy(kTable, kList, &d, 0);
}

// Sends the list of b against a, receives it into dest with slot, and answers the bits used.
uint32_t sendAndReceive(const Record& oldRec, const Record& newRec, Record* dest,
                        ParseRecvSlot* slot, uint32_t id, bool absolute) {
    Packet* pkt = pktCreate(__FILE__, __LINE__);
    tokenWalker(kTable[kList].type)
        .senddiff(pkt, kTable, kList, &oldRec, &newRec, 0, absolute, false, true, 0, 0);
    // Taken from the packet that was written, before it is freed, so that callers can compare the
    // cost of two sends.
    uint32_t bits = pkt->stream.bitLength;
    Packet* in = vtrtest::receivedCopy(pkt);
    // Sets the id by hand, which lets a test deliver packets in any order it likes. The receiving
    // walker checks this id against the slots.
    in->id = id;
    // absolute must match the value given to senddiff, since both sides have to agree on how the
    // values are written.
    tokenWalker(kTable[kList].type).recvdiff(in, kTable, kList, dest, 0, absolute, slot);
    pktFree(in);
    pktFree(pkt);
    return bits;
}

TEST_F(WalkerTest, GrowingArraysOverPackets) {
    packetStartup(0);
    fillList(&a, {10, 20, 30});
    fillList(&b, {10, 21, 30});
    Record dest{};
    // Differences are applied to what the receiver already has, so dest must start equal to the
    // old record. Starting from an empty list would not lead to the values of b.
    fillList(&dest, {10, 20, 30});
    ParseRecvSlot slot = 0;
    // Same count: each element travels as its own difference (0, +1, 0).
    uint32_t sameCount = sendAndReceive(a, b, &dest, &slot, 5, false);
    EXPECT_EQ(walkerOf(kList).compare(kTable, kList, &dest, &b, 0), 0);
    // For a growing array the slot itself holds a growing array, with one receive id per element.
    ASSERT_EQ(eaSize(reinterpret_cast<void***>(&slot)), 3);

    // A changed count sends every element whole; a shrink frees the slots past the new count.
    Record shorter{};
    fillList(&shorter, {1000, 2000});
    // The count goes from 3 to 2, so 1000 and 2000 travel whole although absolute is false. That
    // costs more bits than three small differences did.
    uint32_t changedCount = sendAndReceive(b, shorter, &dest, &slot, 6, false);
    EXPECT_GT(changedCount, sameCount);
    EXPECT_EQ(walkerOf(kList).compare(kTable, kList, &dest, &shorter, 0), 0);
    EXPECT_EQ(eaSize(reinterpret_cast<void***>(&slot)), 2);
    auto* slots = *reinterpret_cast<void***>(&slot);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(slots[0]), 6u);  // absolute values take the packet's id

    // An older packet is read and dropped.
    Record stale{};
    fillList(&stale, {1, 2});
    // Id 4 is lower than the 6 recorded in the slots, so the values 1 and 2 must not replace the
    // newer ones in dest.
    sendAndReceive(shorter, stale, &dest, &slot, 4, true);
    EXPECT_EQ(dest.list[0], 1000);
    // Frees the array of ids and sets the slot back to 0, so it can be used again as if nothing
    // had been received.
    walkerOf(kList).freerecvids(kTable, kList, &slot);
    EXPECT_EQ(slot, 0u);
    walkerOf(kList).destroy(kTable, kList, &dest, 0);
    walkerOf(kList).destroy(kTable, kList, &shorter, 0);
    walkerOf(kList).destroy(kTable, kList, &stale, 0);
}

TEST_F(WalkerTest, FixedArraySlotsAreMadeOnFirstReceive) {
    packetStartup(0);
    a.fixed[0] = 3, a.fixed[1] = 4, a.fixed[2] = 5;
    Packet* pkt = pktCreate(__FILE__, __LINE__);
    // An absolute send needs no old record, so null is passed for it.
    walkerOf(kFixed).senddiff(pkt, kTable, kFixed, nullptr, &a, 0, true, true, false, 0, 0);
    Packet* in = vtrtest::receivedCopy(pkt);
    in->id = 9;
    ParseRecvSlot slot = 0;
    // The slot is 0 going in, and the walker allocates one id per element and stores the block's
    // address in it.
    walkerOf(kFixed).recvdiff(in, kTable, kFixed, &b, 0, true, &slot);
    EXPECT_EQ(b.fixed[2], 5);
    // Must hold before the next line, which uses the slot as a pointer. Unlike the slot of a
    // growing array, this one is a plain block of ParseRecvSlot values indexed by element.
    ASSERT_NE(slot, 0u);
    EXPECT_EQ(reinterpret_cast<ParseRecvSlot*>(slot)[1], 9u);
    walkerOf(kFixed).freerecvids(kTable, kFixed, &slot);
    EXPECT_EQ(slot, 0u);
    pktFree(in);
    pktFree(pkt);
}

TEST_F(WalkerTest, WholeArrayTypesKeepAPlainIdInTheirSlot) {
    packetStartup(0);
    struct Turn {
        float matrix[9];
    } from{}, to{};
    // The nine floats form one value and are sent as a unit, so a single receive id is enough
    // despite FIXED_ARRAY. Offset 0 is right because matrix is the only member of Turn.
    const ParseTableRow rows[] = {{"Turn", TOK_MATPYR_X | FIXED_ARRAY, 0, 9, nullptr, 0}, {}};
    identityMat3(reinterpret_cast<Vec3*>(from.matrix));
    Packet* pkt = pktCreate(__FILE__, __LINE__);
    tokenWalker(rows[0].type).senddiff(pkt, rows, 0, nullptr, &from, 0, true, true, false, 0, 0);
    Packet* in = vtrtest::receivedCopy(pkt);
    in->id = 12;
    ParseRecvSlot slot = 0;
    tokenWalker(rows[0].type).recvdiff(in, rows, 0, &to, 0, true, &slot);
    // The slot holds the id 12 itself, not an address. Freeing the ids by the storage flags alone
    // would treat 12 as a pointer.
    EXPECT_EQ(slot, 12u);
    // Element 4 is the middle of the diagonal, 1 in an identity matrix and 0 in the zeroed target,
    // so it shows that the matrix arrived.
    EXPECT_FLOAT_EQ(to.matrix[4], 1.0f);
    tokenWalker(rows[0].type)
        .freerecvids(rows, 0, &slot);  // nothing to free: not an array of slots
    pktFree(in);
    pktFree(pkt);
}

constexpr StaticDefine kLevels[] = {staticDefineIntRows(), staticDefineInt("Veteran", 3),
                                    staticDefineEnd()};

TEST_F(WalkerTest, FieldsByKeyword) {
    // Keywords ignore case, and setting a growing string array appends, so these two calls leave
    // two names in order.
    ParserSetFieldByName(kTable, "names", "Ulami", &a, nullptr);
    ParserSetFieldByName(kTable, "NAMES", "Boveru", &a, nullptr);
    ParserSetFieldByName(kTable, "title", "Soroki", &a, nullptr);
    ParserSetFieldByName(kTable, "level", "veteran", &a, kLevels);
    EXPECT_EQ(a.level, 3);
    // The defines are tried first. This text matches none, so it is read as a number: leading
    // spaces are skipped and reading stops at the first letter, giving -12.
    ParserSetFieldByName(kTable, "level", "  -12abc", &a, kLevels);  // not a define: a number
    EXPECT_EQ(a.level, -12);
    ParserSetFieldByName(kTable, "ratio", "0.25", &a, nullptr);
    Inner inner{42};
    // For a record field the text argument is really the address of a record. An optional record
    // stores that pointer as it is, without a copy, so inner has to outlive its use through a.
    ParserSetFieldByName(kTable, "Optional", reinterpret_cast<const char*>(&inner), &a, nullptr);
    ParserSetFieldByName(kTable, "InPlace", reinterpret_cast<const char*>(&inner), &a, nullptr);
    ASSERT_EQ(eaSize(&a.names), 2);
    EXPECT_STREQ(a.names[1], "Boveru");
    EXPECT_STREQ(a.title, "Soroki");
    EXPECT_EQ(a.ratio, 0.25f);
    EXPECT_EQ(a.optional, &inner);
    EXPECT_EQ(a.inPlace.x, 0);  // an in-place record is left alone

    EXPECT_STREQ(static_cast<const char*>(ParserGetFieldByName("Title", kTable, &a, nullptr)),
                 "Soroki");
    // A growing array has no single value to return, so the result is null, the same as for an
    // unknown keyword.
    EXPECT_EQ(ParserGetFieldByName("Names", kTable, &a, nullptr), nullptr);
    // No define has the value -12, so the number comes back as text. Once level is 3, the same
    // call returns the define's name instead.
    EXPECT_STREQ(static_cast<const char*>(ParserGetFieldByName("Level", kTable, &a, kLevels)),
                 "-12");
    a.level = 3;
    EXPECT_STREQ(static_cast<const char*>(ParserGetFieldByName("Level", kTable, &a, kLevels)),
                 "Veteran");
    EXPECT_STREQ(static_cast<const char*>(ParserGetFieldByName("Ratio", kTable, &a, nullptr)),
                 "0.25");
    // Record fields return an address and not text: the stored pointer for an optional record, and
    // the place inside a for one held in place.
    EXPECT_EQ(ParserGetFieldByName("Optional", kTable, &a, nullptr), &inner);
    EXPECT_EQ(ParserGetFieldByName("InPlace", kTable, &a, nullptr), &a.inPlace);
    EXPECT_EQ(ParserGetFieldByName("Missing", kTable, &a, nullptr), nullptr);
    // inner ends with this function, while a lives on until the fixture is gone, so the pointer is
    // cleared first.
    a.optional = nullptr;
}

}  // namespace
