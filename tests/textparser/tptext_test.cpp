// The text, raw and pointer token types: defaults, binary and packet forms, string forms,
// file-name normalising, comparison, copies, the used-field bits and hash-table fields.
#include "textparser/textparser.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/earray.h"
#include "core/simplebuf.h"
#include "core/stashtable.h"
#include "net/packet.h"
#include "support/packetcopy.h"
#include "textparser/structops.h"
#include "textparser/tokenstore.h"

namespace {

// Record for the rows of kTable. inPlace needs room for a terminator and chars does not. block and
// blockSize form a pair and must change together.
struct Texts {
    char inPlace[8];
    char* text;
    char* withDefault;
    char** list;
    char* fileName;
    char chars[4];
    unsigned char raw[6];
    int32_t blockSize;
    void* block;
    StashTable stash;
};

// Indexes into kTable, so the order here must follow the order of its rows.
enum Row { kInPlace, kText, kWithDefault, kList, kFileName, kChars, kRaw, kBlock, kStash };

// The fourth column holds a byte count for InPlace, Chars and Raw, the address of the default text
// for WithDefault, and for Block the offset of the member with its size.
const ParseTableRow kTable[] = {
    {"InPlace", TOK_FIXEDSTRING, offsetof(Texts, inPlace), 8, nullptr, 0},
    {"Text", TOK_FIXEDSTRING | INDIRECT, offsetof(Texts, text), 0, nullptr, 0},
    {"WithDefault", TOK_FIXEDSTRING | INDIRECT, offsetof(Texts, withDefault), intptr_t("Ayomi"),
     nullptr, 0},
    {"List", TOK_FIXEDSTRING | INDIRECT | EARRAY, offsetof(Texts, list), 0, nullptr, 0},
    {"FileName", TOK_FIXEDFILENAME | INDIRECT, offsetof(Texts, fileName), 0, nullptr, 0},
    {"Chars", TOK_FIXEDCHAR, offsetof(Texts, chars), 4, nullptr, 0},
    {"Raw", TOK_RAW, offsetof(Texts, raw), 6, nullptr, 0},
    {"Block", TOK_POINTER_X | INDIRECT, offsetof(Texts, block), offsetof(Texts, blockSize), nullptr,
     0},
    {"Stash", TOK_STASHTABLE_X | INDIRECT, offsetof(Texts, stash), 0, nullptr, 0},
    {},
};

const TokenOps& walkerOf(Row row) {
    return tokenWalker(kTable[row].type);
}

class TextTypes : public ::testing::Test {
protected:
    // Clears both records after each test, so a and b must never share a pointer or hold one that
    // was not allocated. Further records made inside a test have to be cleared there.
    void TearDown() override {
        for (Texts* t : {&a, &b})
            StructClearFields(kTable, t);
    }
    // Replaces the block and its size together. The old block may come from an earlier setBlock or
    // from a handler such as readbin, and is released with free in either case.
    void setBlock(Texts* t, const std::string& bytes) {
        std::free(t->block);
        t->block = std::malloc(bytes.size());
        std::memcpy(t->block, bytes.data(), bytes.size());
        t->blockSize = int32_t(bytes.size());
    }
    Texts a{}, b{};
};

TEST_F(TextTypes, OnlyPointerStringsTakeADefault) {
    StructInitFields(sizeof a, &a, kTable);
    EXPECT_STREQ(a.withDefault, "Ayomi");
    EXPECT_EQ(a.text, nullptr);
    EXPECT_STREQ(a.inPlace, "");
    // Junk in the array first, so that the zeros checked below must come from setdefault.
    std::memcpy(a.chars, "abcd", 4);
    walkerOf(kChars).setdefault(kTable, kChars, &a, 0);
    EXPECT_EQ(std::memcmp(a.chars, "\0\0\0\0", 4), 0);
    // Destroying twice is safe: the first clears what it freed.
    StructClearFields(kTable, &a);
    StructClearFields(kTable, &a);
    EXPECT_EQ(a.withDefault, nullptr);
}

TEST_F(TextTypes, StringsInBinaryFormAndOverPackets) {
    std::strcpy(a.inPlace, "Ulvo");
    a.text = strdup("Serpa Imvel");
    // Index -1 appends, so the list ends up with "x" and an empty string.
    for (const char* t : {"x", ""})
        tokenStoreSetString(kList, kTable, &a, -1, t, nullptr, nullptr);
    SimpleBuf* out = SimpleBufOpenWrite(nullptr);
    int bytes = 0;
    // One counter collects the sizes of the four rows, because writebin adds to it. Each string is
    // padded to a multiple of four bytes, which is why "x" and the empty string both take 4.
    for (Row r : {kInPlace, kText, kList, kFileName})
        ASSERT_TRUE(walkerOf(r).writebin(out, kTable, r, &a, 0, &bytes, 0, 0));
    // "Ulvo" 8, "Serpa Imvel" 16, the list's count and two strings 4 + 4 + 4, an absent name 4.
    EXPECT_EQ(bytes, 8 + 16 + 12 + 4);
    SimpleBuf* in = SimpleBufSetData(out->data, out->size);
    // readbin adds to the counter as well, so it restarts at 0 and must arrive at the same 40
    // bytes.
    bytes = 0;
    for (Row r : {kInPlace, kText, kList, kFileName})
        ASSERT_TRUE(walkerOf(r).readbin(in, kTable, r, &b, 0, &bytes));
    EXPECT_EQ(bytes, 40);
    EXPECT_EQ(StructCompare(kTable, &a, &b), 0);
    // The reader was set up over the writer's data, so it is closed first.
    SimpleBufClose(in);
    SimpleBufClose(out);

    packetStartup(0);
    Packet* pkt = pktCreate(__FILE__, __LINE__);
    walkerOf(kText).senddiff(pkt, kTable, kText, nullptr, &a, 0, false, false, true, 0, 0);
    Packet* received = vtrtest::receivedCopy(pkt);
    // The id is what recvdiff records in the slot, as the check for 3 below shows.
    received->id = 3;
    Texts c{};
    ParseRecvSlot slot = 0;
    walkerOf(kText).recvdiff(received, kTable, kText, &c, 0, false, &slot);
    EXPECT_STREQ(c.text, "Serpa Imvel");
    EXPECT_EQ(slot, 3u);  // texts always travel whole, so any packet sets the slot
    pktFree(received);
    pktFree(pkt);
    // c is not covered by TearDown.
    StructClearFields(kTable, &c);
}

TEST_F(TextTypes, StringFormsAndComparison) {
    char buffer[8];
    a.text = strdup("Longer than eight");
    // Eight bytes hold seven characters and the terminator, so the text is cut after the space of
    // "Longer ". The call still answers true.
    ASSERT_TRUE(walkerOf(kText).tostring(kTable, kText, &a, 0, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "Longer ");  // cut to the buffer
    // An empty string is stored as a null pointer, and tostring turns that back into an empty
    // string.
    EXPECT_TRUE(walkerOf(kText).fromstring(kTable, kText, &a, 0, ""));
    EXPECT_EQ(a.text, nullptr);
    EXPECT_TRUE(walkerOf(kText).tostring(kTable, kText, &a, 0, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "");

    // Case is ignored, null sorts below any text, and two nulls are equal.
    struct Case {
        const char* x;
        const char* y;
        int sign;
    } cases[] = {{"abc", "ABC", 0},
                 {nullptr, "a", -1},
                 {"a", nullptr, 1},
                 {nullptr, nullptr, 0},
                 {"b", "A", 1}};
    for (const Case& c : cases) {
        Texts x{}, y{};
        // x and y point at literals, so they must not be passed to StructClearFields.
        x.text = const_cast<char*>(c.x);
        y.text = const_cast<char*>(c.y);
        int got = walkerOf(kText).compare(kTable, kText, &x, &y, 0);
        // Only the sign is compared, as the size of the result is not fixed.
        EXPECT_EQ((got > 0) - (got < 0), c.sign)
            << (c.x ? c.x : "null") << " " << (c.y ? c.y : "null");
    }
}

TEST_F(TextTypes, FileNamesAreStoredUpperCaseWithForwardSlashes) {
    EXPECT_TRUE(
        walkerOf(kFileName).fromstring(kTable, kFileName, &a, 0, "Defs\\Powers//Blast.def"));
    EXPECT_STREQ(a.fileName, "DEFS/POWERS/BLAST.DEF");
    char buffer[32];
    // tostring also changes the stored name, as the check of a.fileName below shows, so the record
    // no longer holds the upper-case form after it.
    ASSERT_TRUE(walkerOf(kFileName).tostring(kTable, kFileName, &a, 0, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "defs/powers/blast.def");
    EXPECT_STREQ(a.fileName, "defs/powers/blast.def");  // lower-cased in place
    EXPECT_TRUE(walkerOf(kFileName).fromstring(kTable, kFileName, &a, 0, ""));
    EXPECT_EQ(a.fileName, nullptr);
}

TEST_F(TextTypes, RawBlocksArePaddedToWholeWords) {
    std::memcpy(a.raw, "\x01\x02\x03\x04\x05\x06", 6);
    SimpleBuf* out = SimpleBufOpenWrite(nullptr);
    int bytes = 0;
    // Six bytes are rounded up to eight, and the two added ones are zero.
    ASSERT_TRUE(walkerOf(kRaw).writebin(out, kTable, kRaw, &a, 0, &bytes, 0, 0));
    EXPECT_EQ(bytes, 8);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out->data), out->size),
              std::string("\1\2\3\4\5\6\0\0", 8));
    SimpleBuf* in = SimpleBufSetData(out->data, out->size);
    bytes = 0;
    ASSERT_TRUE(walkerOf(kRaw).readbin(in, kTable, kRaw, &b, 0, &bytes));
    EXPECT_EQ(bytes, 8);
    EXPECT_EQ(walkerOf(kRaw).compare(kTable, kRaw, &a, &b, 0), 0);
    SimpleBufClose(in);
    in = SimpleBufSetData(out->data, 5);
    // Five bytes cannot fill the six of the field, so the read is refused.
    EXPECT_FALSE(walkerOf(kRaw).readbin(in, kTable, kRaw, &b, 0, &bytes));
    SimpleBufClose(in);
    SimpleBufClose(out);

    b.raw[2] = 9;
    EXPECT_LT(walkerOf(kRaw).compare(kTable, kRaw, &a, &b, 0), 0);  // 3 - 9 at the first difference
    // The answer is 5 - 2 = 3. This is the opposite order to the row's compare above, where the
    // first record's byte comes first.
    EXPECT_EQ(bytesCompare("\1\2", 2, "\1\5"), 3);                  // second minus first

    packetStartup(0);
    Packet* pkt = pktCreate(__FILE__, __LINE__);
    walkerOf(kRaw).senddiff(pkt, kTable, kRaw, nullptr, &a, 0, true, true, false, 0, 0);
    // 6 * 8 = 48 bits: a packet carries the bare bytes, without the padding of the binary form.
    EXPECT_EQ(pkt->stream.bitLength, 48u);
    Packet* received = vtrtest::receivedCopy(pkt);
    // b.raw still has the 9 written above, so equality shows that the bytes were received.
    walkerOf(kRaw).recvdiff(received, kTable, kRaw, &b, 0, true, nullptr);
    EXPECT_EQ(std::memcmp(a.raw, b.raw, 6), 0);
    pktFree(received);
    pktFree(pkt);
}

TEST_F(TextTypes, PointedToBlocksCarryTheirSize) {
    setBlock(&a, "Veraviri");
    SimpleBuf* out = SimpleBufOpenWrite(nullptr);
    int bytes = 0;
    ASSERT_TRUE(walkerOf(kBlock).writebin(out, kTable, kBlock, &a, 0, &bytes, 0, 0));
    // Four bytes of size and eight of data.
    EXPECT_EQ(bytes, 12);
    SimpleBuf* in = SimpleBufSetData(out->data, out->size);
    bytes = 0;
    ASSERT_TRUE(walkerOf(kBlock).readbin(in, kTable, kBlock, &b, 0, &bytes));
    EXPECT_EQ(b.blockSize, 8);
    EXPECT_EQ(walkerOf(kBlock).compare(kTable, kBlock, &a, &b, 0), 0);
    EXPECT_EQ(walkerOf(kBlock).memsize(kTable, kBlock, &b, 0), 8u);
    SimpleBufClose(in);
    // A size larger than the data left is refused before anything is allocated.
    const unsigned char lie[] = {0xFF, 0xFF, 0xFF, 0x7F, 1, 2};
    in = SimpleBufSetData(lie, sizeof lie);
    Texts c{};
    EXPECT_FALSE(walkerOf(kBlock).readbin(in, kTable, kBlock, &c, 0, &bytes));
    EXPECT_EQ(c.block, nullptr);
    SimpleBufClose(in);
    SimpleBufClose(out);

    // "Vera" matches the first four bytes of "Veraviri", so the contents alone could not tell the
    // two apart.
    setBlock(&b, "Vera");
    EXPECT_GT(walkerOf(kBlock).compare(kTable, kBlock, &a, &b, 0), 0);  // the sizes decide
    // b already has a block of four bytes, which the copy must replace. It needs a block of its
    // own, since TearDown clears both records.
    walkerOf(kBlock).copy(kTable, kBlock, &b, &a, 0, nullptr, nullptr, 0, 0);
    EXPECT_EQ(b.blockSize, 8);
    EXPECT_NE(b.block, a.block);
    EXPECT_EQ(std::memcmp(b.block, "Veraviri", 8), 0);

    packetStartup(0);
    Packet* pkt = pktCreate(__FILE__, __LINE__);
    walkerOf(kBlock).senddiff(pkt, kTable, kBlock, nullptr, &a, 0, true, true, false, 0, 0);
    Packet* received = vtrtest::receivedCopy(pkt);
    Texts d{};
    walkerOf(kBlock).recvdiff(received, kTable, kBlock, &d, 0, true, nullptr);
    EXPECT_EQ(walkerOf(kBlock).compare(kTable, kBlock, &a, &d, 0), 0);
    pktFree(received);
    pktFree(pkt);
    // Clears d here, since TearDown does not know it, and checks that pointer and size are both
    // reset.
    walkerOf(kBlock).destroy(kTable, kBlock, &d, 0);
    EXPECT_EQ(d.block, nullptr);
    EXPECT_EQ(d.blockSize, 0);
}

// Holds the bit words and their size in bytes, which the Used row finds through its fourth column.
struct Used {
    int32_t size;
    uint32_t* bits;
};

TEST(UsedField, OneBitPerRowInWholeWords) {
    // The empty end row needs a bit too. 31 rows and the end fit in 32 bits, or 4 bytes; 32 rows
    // make 33 bits and need a second word; 64 make 65 and need a third.
    struct Case {
        int rows;
        int32_t bytes;
    } cases[] = {{31, 4}, {32, 8}, {40, 8}, {64, 12}};
    for (const Case& c : cases) {
        // The extra element stays empty and serves as the end row.
        std::vector<ParseTableRow> rows(size_t(c.rows) + 1);
        rows[0] = {
            "Used", TOK_USEDFIELD_X | INDIRECT, offsetof(Used, bits), offsetof(Used, size), nullptr,
            0};
        for (int i = 1; i < c.rows; ++i)
            rows[size_t(i)] = {"Pad", TOK_IGNORE, 0, 0, nullptr, 0};
        Used u{};
        // preread allocates the words and clears them, and needs no tokenizer for it.
        tokenTypeOfRow(rows[0]).preread(rows.data(), 0, &u, nullptr);
        EXPECT_EQ(u.size, c.bytes) << c.rows;
        ASSERT_NE(u.bits, nullptr);
        for (int i = 0; i < c.bytes / 4; ++i)
            EXPECT_EQ(u.bits[i], 0u);
        tokenWalker(rows[0].type).destroy(rows.data(), 0, &u, 0);
        EXPECT_EQ(u.bits, nullptr);
        // Row counts are remembered by table address. The vector is freed after each case, and the
        // next one may get the same address and would then find the old count.
        ParserTableForgetRowCount(rows.data());
    }
}

TEST_F(TextTypes, HashTablesAreCopiedAndMeasured) {
    a.stash = stashTableCreateWithStringKeys(8, kStashCreateCopyKeys, __FILE__, __LINE__);
    stashAddInt(a.stash, "Korimo", 4, false);
    walkerOf(kStash).copy(kTable, kStash, &b, &a, 0, nullptr, nullptr, 0, 0);
    int value = 0;
    ASSERT_NE(b.stash, a.stash);
    // The lookup differs in case from the stored "Korimo", so the copy must also keep the table's
    // way of comparing keys.
    EXPECT_TRUE(stashFindInt(b.stash, "korimo", &value));
    EXPECT_EQ(value, 4);
    EXPECT_EQ(walkerOf(kStash).memsize(kTable, kStash, &a, 0), stashGetCopySize(a.stash));
}

TEST(NothingStored, TheEndRowEndsTheRecord) {
    const ParseTableRow rows[] = {{"}", TOK_END, 0, 0, nullptr, 0}, {}};
    // The null tokenizer and record show that this parse touches neither. It answers 1, which
    // tells the reader that the record is complete.
    EXPECT_EQ(tokenWalker(rows[0].type).parse(nullptr, rows, 0, nullptr, 0, nullptr), 1);
}

}  // namespace
