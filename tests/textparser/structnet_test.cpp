// Records over packets: which fields travel and how, receive ids against late packets, damaged
// records, and table descriptions between peers whose tables differ.
#include "textparser/structnet.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/earray.h"
#include "net/packet.h"
#include "support/packetcopy.h"
#include "textparser/alltypes.h"
#include "textparser/parserread.h"
#include "textparser/structops.h"
#include "textparser/tokenizer.h"
#include "textparser/tokenstore.h"

namespace {

// The record most of the tests send, with one member for each storage shape the rows describe.
// name and tokens are memory the record owns, so a Hero goes through StructInitFields before use
// and StructClearFields after it, and is copied with StructCopy; a plain assignment would leave
// two records owning the same pointers.
struct Hero {
    int level;
    int16_t rank;
    uint8_t tier;
    float speed;
    char* name;
    int* tokens;
    int pos[3];
    int secret;
};

// The enumerators follow the rows of kHero one for one, because the same number indexes the table,
// the receive ids and the row index on the wire. A row added to kHero needs its enumerator at the
// same place. kRowCount is 12, the index of the empty row that ends the table.
enum Row {
    kInfo,
    kStart,
    kLevel,
    kRank,
    kTier,
    kSpeed,
    kName,
    kTokens,
    kPos,
    kGrade,
    kSecret,
    kEnd,
    kRowCount
};

// The third column is the member's offset, except in the first row, where it is the record's size;
// the fourth is the element count for the fixed array. Grade points at the same offset as Level
// under REDUNDANTNAME, so a test can tell that the value travels once, under Level. The
// SERVER_ONLY bit on Secret gives the include and exclude masks a row to pick.
const ParseTableRow kHero[] = {
    {"Hero", TOK_IGNORE | kTokenInfoRowBit, sizeof(Hero), 0, nullptr, 0},
    {"{", TOK_START, 0, 0, nullptr, 0},
    {"Level", TOK_INT, offsetof(Hero, level), 0, nullptr, 0},
    {"Rank", TOK_INT16 | TOK_MINBITS(4), offsetof(Hero, rank), 0, nullptr, 0},
    {"Tier", TOK_U8, offsetof(Hero, tier), 0, nullptr, 0},
    {"Speed", TOK_F32 | TOK_FLOAT_ROUNDING(FLOAT_HUNDRETHS), offsetof(Hero, speed), 0, nullptr, 0},
    {"Name", TOK_FIXEDSTRING | INDIRECT, offsetof(Hero, name), 0, nullptr, 0},
    {"Tokens", TOK_INT | EARRAY, offsetof(Hero, tokens), 0, nullptr, 0},
    {"Pos", TOK_INT | FIXED_ARRAY, offsetof(Hero, pos), 3, nullptr, 0},
    {"Grade", TOK_INT | REDUNDANTNAME, offsetof(Hero, level), 0, nullptr, 0},
    {"Secret", TOK_INT | SERVER_ONLY, offsetof(Hero, secret), 0, nullptr, 0},
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};

// Replaces the whole array: it is cut to nothing first, then each value is appended through index
// -1. Without the cut, the tests that call this twice on one record would add to the earlier
// values.
void setTokens(Hero* h, std::initializer_list<int> values) {
    tokenStoreSetArraySize(kTokens, kHero, h, 0);
    for (int v : values)
        tokenStoreSetInt(kTokens, kHero, h, -1, v);
}

// Copies the array out so that it can be compared with a plain vector. The count comes from the
// token store, because the record itself keeps only the pointer.
std::vector<int> tokensOf(const Hero& h) {
    std::vector<int> out;
    for (int i = 0; i < tokenStoreCount(kTokens, kHero, &h); ++i)
        out.push_back(h.tokens[i]);
    return out;
}

// The row indices a record put on the wire, read with the framing alone (each value read and
// dropped by its row's own handler).
std::vector<int> fieldsOnWire(const Packet* sent, const ParseTableRow* table, bool absolute) {
    // Reading a copy leaves the sent packet as it was, so a test can list its fields and then
    // still receive it.
    Packet* in = vtrtest::receivedCopy(sent);
    std::vector<int> rows;
    // A field is a 1 bit, its packed row index and its value; a 0 bit in place of the next field
    // ends the record.
    while (pktGetBits(in, 1) == 1) {
        int i = int(pktGetBitsPack(in, 1));
        rows.push_back(i);
        // With no record to store into, the handler still has to consume exactly the value's bits,
        // or the next index would be read out of step. For the same reason absolute must match the
        // form the sender used.
        tokenWalker(table[i].type).recvdiff(in, table, i, nullptr, 0, absolute, nullptr);
    }
    EXPECT_TRUE(pktEnd(in)) << "the end bit is the last";
    pktFree(in);
    return rows;
}

// Shared ground for the Hero tests: before and after are the sender's two records, dest is the
// receiver's. The receive ids persist from one receive to the next within a test, which lets a
// later call play an older or newer packet. Packets made through the helpers are kept in a list
// and freed at the end, so the tests can pass them around freely.
class StructNetTest : public ::testing::Test {
protected:
    // The records start as uninitialised members, so their fields have to be initialised before
    // any token store call or comparison looks at the pointers in them.
    void SetUp() override {
        packetStartup(0);
        for (Hero* h : {&before, &after, &dest})
            StructInitFields(sizeof(Hero), h, kHero);
    }
    // The ids are freed through the table because the slots of array rows hold allocations of
    // their own, and only the row types tell which slots those are.
    void TearDown() override {
        for (Hero* h : {&before, &after, &dest})
            StructClearFields(kHero, h);
        ParserFreeRecvIds(kHero, &ids);
        for (Packet* p : packets)
            pktFree(p);
    }
    // The typed flag is set before anything is written, so that the whole packet is in one form.
    Packet* fresh(bool typed = false) {
        Packet* p = pktCreate(__FILE__, __LINE__);
        if (typed) p->flags |= kPacketFlagTyped;
        packets.push_back(p);
        return p;
    }
    // Stands in for the trip over the network. The id given here is what the receiver compares
    // with the ids it kept for each field, so a test picks the order of arrival by choosing
    // numbers.
    Packet* receivedAs(const Packet* sent, uint32_t id) {
        Packet* in = vtrtest::receivedCopy(sent);
        in->id = id;
        packets.push_back(in);
        return in;
    }
    // newRec's differences from oldRec, received as packet id into dest.
    Packet* sendDiff(const Hero* oldRec, const Hero& newRec, bool sendAll, bool allowDelta,
                     uint32_t include = 0, uint32_t exclude = 0) {
        Packet* p = fresh();
        ParserSendStructDiff(p, kHero, oldRec, &newRec, sendAll, allowDelta, include, exclude);
        return p;
    }
    // deltas must say what the sender really wrote: true only if there was an old record, deltas
    // were allowed and not everything was sent. sendDiff(nullptr, rec, false, true), for example,
    // writes absolute values and is received with false. The end check shows that the reader took
    // just as many bits as were written.
    void receive(const Packet* sent, uint32_t id, bool deltas) {
        Packet* in = receivedAs(sent, id);
        ParserRecvStructFields(kHero, in, &dest, &ids, deltas);
        EXPECT_TRUE(pktEnd(in));
        EXPECT_EQ(bsGetErrorFlags(&in->stream), kBsErrorNone);
    }

    Hero before, after, dest;
    // Null until the first receive makes the block; it is passed by address so that the receiver
    // can fill it in.
    ParseRecvSlot* ids = nullptr;
    std::vector<Packet*> packets;
};

// Pins the exact cost of sending nothing. Two equal records with arrays of equal content in
// separate memory must count as unchanged, so the arrays have to be compared by value and not by
// pointer.
TEST_F(StructNetTest, AnUnchangedRecordCostsItsHeaderAndOneEndBit) {
    before.level = after.level = 12;
    setTokens(&before, {1, 2});
    setTokens(&after, {1, 2});
    struct Case {
        const char* what;
        bool whole;  // ParserSendStruct rather than the bare field list
        bool modeImplied;
        // The complete packet as text. "0" is the end bit alone; "10" is a mode bit of 1, saying
        // that differences follow, and then the end bit.
        const char* bits;
    } cases[] = {
        {"field list", false, false, "0"},
        {"mode implied", true, true, "0"},
        {"mode bit: deltas follow", true, false, "10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Packet* p = fresh();
        if (c.whole)
            ParserSendStruct(p, kHero, &before, &after, false, true, c.modeImplied);
        else
            ParserSendStructDiff(p, kHero, &before, &after, false, true, 0, 0);
        EXPECT_EQ(p->stream.bitLength, std::strlen(c.bits));
        EXPECT_EQ(vtrtest::bitString(p, p->stream.bitLength), c.bits);
    }
    // No new record: the header and the end bit, and the receiver changes nothing.
    Packet* p = fresh();
    // A null new record is accepted and reads as no change, so the 4 put into dest afterwards must
    // survive the receive.
    ParserSendStructDiff(p, kHero, &before, nullptr, false, true, 0, 0);
    EXPECT_EQ(vtrtest::bitString(p, p->stream.bitLength), "0");
    dest.level = 4;
    receive(p, 1, true);
    EXPECT_EQ(dest.level, 4);
}

TEST_F(StructNetTest, OnlyChangedFieldsTravelAsDifferences) {
    before.level = 10, before.tier = 3, before.pos[1] = 8;
    // The receiver starts from the sender's old values, because a difference is added to whatever
    // the receiver holds: level is 10, the delta is -3, and the result is 7.
    StructCopy(&after, kHero, &before, sizeof(Hero));
    StructCopy(&dest, kHero, &before, sizeof(Hero));
    after.level = 7;
    after.pos[1] = 9;
    Packet* p = sendDiff(&before, after, false, true);
    EXPECT_EQ(fieldsOnWire(p, kHero, false), (std::vector<int>{kLevel, kPos}));
    // Level: 1 (a field); index 2 packed from width 1 (1, then the rest, 1, in 2 bits); the
    // delta -3: non-zero, negative, 3 packed from width 1 (1, then 2 in 2 bits).
    std::string level = std::string("1") + "1" + vtrtest::fieldBits(1, 2) + "1" + "0" + "1" +
                        vtrtest::fieldBits(2, 2);
    // Only the front of the packet is checked, 9 bits in all, since the Pos field follows directly
    // after them. A one-bit group of 1 means that the packed value goes on in a wider group, which
    // is why both 2 and 3 take three bits.
    EXPECT_EQ(vtrtest::bitString(p, uint32_t(level.size())), level);
    receive(p, 1, true);
    EXPECT_EQ(StructCompare(kHero, &dest, &after), 0);
}

// With nothing to compare against, fields that hold zero travel too: Rank and Tier were not set
// here and are still in the expected list. The receiver gets absolute values in both passes, since
// allowDelta has no effect without an old record.
TEST_F(StructNetTest, WithoutAnOldRecordEveryEligibleFieldTravelsAbsolute) {
    after.level = 5, after.secret = 77, after.speed = 1.25f;
    after.name = strdup("Veraviri");
    setTokens(&after, {3, 4});
    // Every row but IGNORE, START, END and the redundant name, deltas allowed or not.
    for (bool allowDelta : {false, true}) {
        Packet* p = sendDiff(nullptr, after, false, allowDelta);
        EXPECT_EQ(fieldsOnWire(p, kHero, true),
                  (std::vector<int>{kLevel, kRank, kTier, kSpeed, kName, kTokens, kPos, kSecret}));
        receive(p, 3, false);
        EXPECT_EQ(StructCompare(kHero, &dest, &after), 0);
        EXPECT_EQ(ids[kLevel], 3u);
    }
    // The masks pick rows by the flags of their type words.
    struct Case {
        // An include mask of 0 sets no limit; otherwise a row needs one of its bits. The exclude
        // mask wins where both match: with EARRAY | FIXED_ARRAY included and FIXED_ARRAY excluded,
        // Pos drops out and Tokens stays.
        uint32_t include, exclude;
        std::vector<int> rows;
    } cases[] = {
        {SERVER_ONLY, 0, {kSecret}},
        {0, SERVER_ONLY, {kLevel, kRank, kTier, kSpeed, kName, kTokens, kPos}},
        {EARRAY | FIXED_ARRAY, 0, {kTokens, kPos}},
        {EARRAY | FIXED_ARRAY, FIXED_ARRAY, {kTokens}},
    };
    for (const Case& c : cases) {
        Packet* p = sendDiff(nullptr, after, false, true, c.include, c.exclude);
        EXPECT_EQ(fieldsOnWire(p, kHero, true), c.rows) << c.include << " " << c.exclude;
    }
}

// Fields are kept or dropped by comparing the packet's id with the id stored for the field. Packet
// 8 sets the ids, packet 7 then counts as older, and a second packet 8 counts as current.
TEST_F(StructNetTest, AnOlderPacketIsReadAndDropped) {
    after.level = 5, after.tier = 1;
    receive(sendDiff(nullptr, after, true, false), 8, false);
    EXPECT_EQ(ids[kLevel], 8u);

    // Older: every value is read (the end bit is found) and none is stored.
    Hero stale;
    // A local record outside the fixture, so it needs its own initialising here and its own
    // clearing at the end of the test.
    StructInitFields(sizeof stale, &stale, kHero);
    stale.level = 9, stale.tier = 2;
    receive(sendDiff(nullptr, stale, true, false), 7, false);
    EXPECT_EQ(dest.level, 5);
    EXPECT_EQ(dest.tier, 1);
    EXPECT_EQ(ids[kLevel], 8u);
    // Differences of an older packet are dropped too.
    stale.level = 6;
    // The difference is +1, from 5 to 6. Had it been applied, level would be 6, so a level of 5
    // shows that it was read and thrown away.
    receive(sendDiff(&after, stale, false, true), 7, true);
    EXPECT_EQ(dest.level, 5);

    // The same id or a newer one is applied.
    receive(sendDiff(nullptr, stale, true, false), 8, false);
    // The comparison lets equal ids through, so a second packet carrying the id already stored
    // still takes effect.
    EXPECT_EQ(dest.level, 6);
    StructClearFields(kHero, &stale);
}

TEST_F(StructNetTest, AGrowingArrayWhoseCountChangedTravelsWhole) {
    // Deltas into a receiver that holds other values: only absolute values give the new array.
    setTokens(&before, {1, 2});
    setTokens(&after, {1, 2, 3});
    setTokens(&dest, {100, 100});
    // Sent as differences, the first two elements would add 0 to each 100 and give {100, 100, 3}.
    // Getting {1, 2, 3} shows that a changed count makes the sender write absolute values even
    // though deltas are allowed, and that the receiver notices this while reading a record of
    // differences.
    receive(sendDiff(&before, after, false, true), 1, true);
    EXPECT_EQ(tokensOf(dest), (std::vector<int>{1, 2, 3}));
    // Same count: each element is its own difference.
    setTokens(&before, {1, 2, 3});
    setTokens(&after, {1, 5, 3});
    setTokens(&dest, {100, 100, 100});
    // Only the second element differs, by 5 - 2 = 3, so the receiver's 100 becomes 103 and its
    // neighbours stay as they were.
    receive(sendDiff(&before, after, false, true), 2, true);
    EXPECT_EQ(tokensOf(dest), (std::vector<int>{100, 103, 100}));
    // A shrink cuts the array and its slots.
    setTokens(&after, {4});
    receive(sendDiff(&before, after, false, true), 3, true);
    EXPECT_EQ(tokensOf(dest), (std::vector<int>{4}));
    // The slot of a growing array does not hold an id but a pointer to an array of per-element
    // slots, hence the cast. That array has to shrink with the values, or a later element would
    // inherit the id of one already removed.
    EXPECT_EQ(eaSize(reinterpret_cast<void***>(&ids[kTokens])), 1);
}

// Each packet opens with one good field and is broken in the second. The receiver keeps what it
// stored before the damage, raises the stream's error and moves the reader to the end, so that the
// caller cannot go on reading from the wrong place.
TEST_F(StructNetTest, ADamagedRecordMarksThePacket) {
    dest.level = 1;
    struct Case {
        const char* what;
        uint32_t index;  // of the second field
        bool endBit;
    } cases[] = {
        {"index past the rows", kRowCount, true},
        {"index far past", 0xFFFFFFF0u, true},
        {"no end bit", kTier, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Packet* p = fresh();
        // The intact first field, written by hand: the field bit, the row index, and 42 packed
        // from width 1, which is how a TOK_INT row without TOK_MINBITS travels.
        pktSendBits(p, 1, 1);
        pktSendBitsPack(p, 1, kLevel);
        pktSendBitsPack(p, 1, 42);
        pktSendBits(p, 1, 1);
        pktSendBitsPack(p, 1, c.index);
        // Without this part the packet stops right after the index of Tier, so the value is
        // missing as well as the end bit, and dest.tier must stay 0.
        if (c.endBit) {
            pktSendBitsPack(p, 1, 6);
            pktSendBits(p, 1, 0);
            pktSendBits(p, 8, 0xA5);  // what the caller reads next
        }
        Packet* in = receivedAs(p, 1);
        ParserRecvStructFields(kHero, in, &dest, &ids, false);
        EXPECT_NE(bsGetErrorFlags(&in->stream), kBsErrorNone);
        EXPECT_TRUE(pktEnd(in));
        // Had the reader stopped just behind the bad field, this would return 0xA5. A read past
        // the end gives all ones instead.
        EXPECT_EQ(pktGetBits(in, 8), 0xFFFFFFFFu) << "nothing more reads out of step";
        EXPECT_EQ(dest.level, 42) << "fields before the damage are kept";
        EXPECT_EQ(dest.tier, 0);
        // A record whose packet is already damaged changes nothing.
        ParserRecvStructFields(kHero, in, &dest, &ids, false);
        EXPECT_EQ(dest.level, 42);
    }
}

// A tagged packet must give the same records as a plain one. ParserRecvStruct takes no argument
// for the form, while ParserRecvStructFields has to be told through its last argument that
// differences follow. The ids are null throughout, which is allowed and means that no age is
// tracked.
TEST_F(StructNetTest, TaggedPacketsCarryTheirModeBits) {
    before.level = 8;
    after.level = -3, after.speed = 2.5f;
    after.name = strdup("Roreduzaro");
    setTokens(&after, {9});
    struct Case {
        const char* what;
        const Hero* oldRec;
        bool deltas;  // the field list alone, read as differences
    } cases[] = {
        {"whole record", nullptr, false},
        {"changed fields, absolute", &before, false},
        {"changed fields as differences", &before, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Packet* p = fresh(true);
        if (c.deltas)
            ParserSendStructDiff(p, kHero, c.oldRec, &after, false, true, 0, 0);
        else
            ParserSendStruct(p, kHero, c.oldRec, &after, false, false, true);
        Packet* in = receivedAs(p, 1);
        // dest starts as the old record, because the fields the sender leaves out must already be
        // right in the receiver for the final comparison to hold.
        StructCopy(&dest, kHero, &before, sizeof dest);
        if (c.deltas)
            ParserRecvStructFields(kHero, in, &dest, nullptr, true);
        else
            EXPECT_TRUE(ParserRecvStruct(kHero, in, &dest, nullptr));
        EXPECT_TRUE(pktEnd(in));
        EXPECT_EQ(bsGetErrorFlags(&in->stream), kBsErrorNone);
        EXPECT_EQ(StructCompare(kHero, &dest, &after), 0);
    }
}

// Follows the id block through its life: made by the first receive, reused by the next ones, and
// released together with the arrays that hang from its slots.
TEST_F(StructNetTest, ReceiveIdsAreMadeOnceAndFreedWhole) {
    after.pos[0] = 1;
    setTokens(&after, {1, 2, 3});
    receive(sendDiff(nullptr, after, true, false), 4, false);
    ParseRecvSlot* first = ids;
    ASSERT_NE(first, nullptr);
    // For an array row the slot is a pointer to the elements' own ids, so a value other than 0
    // means that this inner array exists.
    EXPECT_NE(ids[kPos], 0u);     // the fixed array's per-element slots
    EXPECT_NE(ids[kTokens], 0u);  // the growing array's
    receive(sendDiff(nullptr, after, true, false), 5, false);
    EXPECT_EQ(ids, first);
    // Without a destination the values are read and dropped, the ids still kept.
    Packet* in = receivedAs(sendDiff(nullptr, after, true, false), 6);
    // A null destination is how a caller skips a record: the bits are still consumed to the end
    // bit.
    ParserRecvStructFields(kHero, in, nullptr, &ids, false);
    EXPECT_TRUE(pktEnd(in));
    ParserFreeRecvIds(kHero, &ids);  // the leak checker sees the nested slots go
    // Freeing also resets the caller's pointer, which makes a second call harmless; a null address
    // is accepted as well.
    EXPECT_EQ(ids, nullptr);
    ParserFreeRecvIds(kHero, &ids);
    ParserFreeRecvIds(kHero, nullptr);
}

// ---- Nested records ----

struct Member {
    // The inner record for all three rows of kSquad. Its table has no start, end or info row, so
    // here the row index equals the member's place: Hp is 0 and Name is 1.
    int hp;
    char* name;
};
const ParseTableRow kMember[] = {
    {"Hp", TOK_INT, offsetof(Member, hp), 0, nullptr, 0},
    {"Name", TOK_FIXEDSTRING | INDIRECT, offsetof(Member, name), 0, nullptr, 0},
    {},
};
// The same Member held in the three ways a row can hold a record: in place, through an owned
// pointer that may be null, and as a growing array of owned pointers.
struct Squad {
    Member base;
    Member* leader;
    Member** members;
};
enum SquadRow { kBase, kLeader, kMembers };
// For these rows the fourth column is the size of the inner record and the fifth is its table,
// which is how sending, receiving, copying and freeing reach the fields inside.
const ParseTableRow kSquad[] = {
    {"Base", TOK_EMBEDDEDSTRUCT, offsetof(Squad, base), sizeof(Member), kMember, 0},
    {"Leader", TOK_EMBEDDEDSTRUCT | INDIRECT, offsetof(Squad, leader), sizeof(Member), kMember, 0},
    {"Member", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(Squad, members), sizeof(Member),
     kMember, 0},
    {},
};

// The same arrangement as the Hero fixture, for records that contain records. Packets are freed
// inside update, so none are kept here.
class NestedTest : public ::testing::Test {
protected:
    void SetUp() override {
        packetStartup(0);
        for (Squad* s : {&before, &after, &dest})
            StructInitFields(sizeof(Squad), s, kSquad);
    }
    void TearDown() override {
        for (Squad* s : {&before, &after, &dest})
            StructClearFields(kSquad, s);
        ParserFreeRecvIds(kSquad, &ids);
    }
    // Index -1 appends a new member. The squad owns it, so the returned pointer is good only until
    // the squad is cleared or the array destroyed.
    static Member* add(Squad* s, int hp) {
        auto* m = static_cast<Member*>(
            tokenStoreNewStruct(kMembers, kSquad, s, -1, sizeof(Member), nullptr, nullptr));
        m->hp = hp;
        return m;
    }
    static Member* lead(Squad* s, int hp) {
        auto* m = static_cast<Member*>(
            tokenStoreNewStruct(kLeader, kSquad, s, 0, sizeof(Member), nullptr, nullptr));
        m->hp = hp;
        return m;
    }
    // after's differences from before (deltas allowed), received as packet id into dest.
    void update(uint32_t id, bool whole = false) {
        Packet* p = pktCreate(__FILE__, __LINE__);
        ParserSendStructDiff(p, kSquad, whole ? nullptr : &before, &after, whole, true, 0, 0);
        Packet* in = vtrtest::receivedCopy(p);
        in->id = id;
        ParserRecvStructFields(kSquad, in, &dest, &ids, !whole);
        EXPECT_TRUE(pktEnd(in));
        EXPECT_EQ(bsGetErrorFlags(&in->stream), kBsErrorNone);
        pktFree(in);
        pktFree(p);
    }
    // The nested receive ids of member i.
    ParseRecvSlot* memberIds(int i) {
        void** slots = *reinterpret_cast<void***>(&ids[kMembers]);
        return static_cast<ParseRecvSlot*>(slots[i]);
    }
    Squad before, after, dest;
    ParseRecvSlot* ids = nullptr;
};

TEST_F(NestedTest, ARecordTheOldCopyLacksTravelsWhole) {
    // dest holds a leader the old copy does not: a difference would add to its 100.
    lead(&dest, 100);
    lead(&after, 7)->name = strdup("Veltrosa");
    update(1);
    ASSERT_NE(dest.leader, nullptr);
    EXPECT_EQ(dest.leader->hp, 7);
    EXPECT_STREQ(dest.leader->name, "Veltrosa");
    // Present on both sides: only its difference travels.
    StructCopy(&before, kSquad, &after, sizeof(Squad));
    // The old copy has 7, so the difference is +3, and the receiver's deliberately different 20
    // becomes 23.
    after.leader->hp = 10;
    dest.leader->hp = 20;
    update(2);
    EXPECT_EQ(dest.leader->hp, 23);
    EXPECT_NE(ids[kLeader], 0u) << "the leader's own receive ids";
    // Gone from the new copy: one bit, and the receiver destroys it with its receive ids.
    StructCopy(&before, kSquad, &after, sizeof(Squad));
    // Destroying through the row's handler frees the leader and leaves the pointer null in after,
    // while before keeps its own copy made a line earlier. That leaves one side with a record and
    // the other without.
    tokenWalker(kSquad[kLeader].type).destroy(kSquad, kLeader, &after, 0);
    update(3);
    EXPECT_EQ(dest.leader, nullptr);
    EXPECT_EQ(ids[kLeader], 0u);
}

TEST_F(NestedTest, ArraysOfRecordsGrowShrinkAndKeepTheirIds) {
    for (int hp : {1, 2, 3, 4, 5})
        add(&after, hp);
    update(4, true);
    ASSERT_EQ(tokenStoreCount(kMembers, kSquad, &dest), 5);
    EXPECT_EQ(dest.members[4]->hp, 5);
    ASSERT_EQ(eaSize(reinterpret_cast<void***>(&ids[kMembers])), 5);
    // Entry 0 is the Hp row, stamped with the id of the packet that brought it.
    EXPECT_EQ(memberIds(3)[0], 4u);
    // Remembered to show that a member's block of ids stays at its address when an update leaves
    // the count alone.
    ParseRecvSlot* kept = memberIds(1);

    // Same count: only the changed member's field travels, as a difference.
    StructCopy(&before, kSquad, &after, sizeof(Squad));
    // From 2 to 12 the difference is +10, and dest holds 2, so it also ends at 12.
    after.members[1]->hp = 12;
    update(5);
    EXPECT_EQ(dest.members[1]->hp, 12);
    EXPECT_EQ(memberIds(1), kept);

    // 5 to 3: members 4 and 3 go with their receive ids (the leak checker sees them freed).
    StructCopy(&before, kSquad, &after, sizeof(Squad));
    // Empties the array so that it can be built again with three members. before still has five,
    // so the counts differ and the next update sends whole members.
    tokenWalker(kSquad[kMembers].type).destroy(kSquad, kMembers, &after, 0);
    for (int hp : {1, 12, 3})
        add(&after, hp);
    update(6);
    ASSERT_EQ(tokenStoreCount(kMembers, kSquad, &dest), 3);
    EXPECT_EQ(dest.members[1]->hp, 12);
    EXPECT_EQ(eaSize(reinterpret_cast<void***>(&ids[kMembers])), 3);
    // Member 2 has hp 3 in both records, yet its id moves to 6, so its value did travel.
    EXPECT_EQ(memberIds(2)[0], 6u) << "a changed count sends every member whole";
}

TEST_F(NestedTest, AnAbsentRecordInAnArrayKeepsItsPlace) {
    add(&after, 1);
    add(&after, 2);
    add(&after, 3);
    // Frees the record but leaves its place as a null pointer, so the count stays 3 and the last
    // member does not move down.
    tokenStoreFreeElement(kMembers, kSquad, &after, 1);  // a hole the array keeps
    update(1, true);
    ASSERT_EQ(tokenStoreCount(kMembers, kSquad, &dest), 3);
    // The receiver must keep null here. An empty Member in its place would make the comparison
    // with after fail, and closing the gap would put hp 3 at index 1.
    EXPECT_EQ(dest.members[1], nullptr);
    EXPECT_EQ(dest.members[2]->hp, 3);
    EXPECT_EQ(StructCompare(kSquad, &dest, &after), 0);
}

// Packet 9 arrives after packet 10. The ids are checked at the nested fields too, both in the
// record held in place and in the array member, so neither may take the stale values.
TEST_F(NestedTest, AnOlderPacketLeavesNestedFieldsAlone) {
    after.base.hp = 30;
    add(&after, 9);
    update(10, true);
    Squad stale;
    StructInitFields(sizeof stale, &stale, kSquad);
    stale.base.hp = 1;
    add(&stale, 2);
    Packet* p = pktCreate(__FILE__, __LINE__);
    ParserSendStructDiff(p, kSquad, nullptr, &stale, true, false, 0, 0);
    Packet* in = vtrtest::receivedCopy(p);
    in->id = 9;
    ParserRecvStructFields(kSquad, in, &dest, &ids, false);
    EXPECT_TRUE(pktEnd(in));
    EXPECT_EQ(dest.base.hp, 30);
    EXPECT_EQ(dest.members[0]->hp, 9);
    pktFree(in);
    pktFree(p);
    StructClearFields(kSquad, &stale);
}

// Every token type the record of all types holds, sent whole and as a few differences, read
// back directly and through a table received from the same description.
class AllTypesOverPackets : public ::testing::Test {
protected:
    // All three records are read from the same text, so they begin equal, and changed is then
    // altered in four places: a plain integer, a field inside an array element, a string, and a
    // field of the optional record. Those four are what the second send has to carry.
    void SetUp() override {
        packetStartup(0);
        parserClearErrorFlag();
        for (alltypes::AllTypes* rec : {&source, &changed, &dest}) {
            StructInitFields(sizeof *rec, rec, alltypes::kTable);
            ASSERT_TRUE(ParserReadText(alltypes::kAllTypesText, alltypes::kTable, rec));
        }
        changed.i32 += 9;
        changed.parts[1]->value = 40;
        tokenStoreSetString(alltypes::kText, alltypes::kTable, &changed, 0, "Nerimoth", nullptr,
                            nullptr);
        changed.optional->weight = 3.5f;
    }
    // The ids have to go first: table may point at the received description, and freeing the ids
    // needs it to find the nested slots.
    void TearDown() override {
        for (alltypes::AllTypes* rec : {&source, &changed, &dest})
            StructClearFields(alltypes::kTable, rec);
        ParserFreeRecvIds(table, &ids);
        ParserFreeRecvTable(received);
    }
    // Every send uses id 1. That works because an equal id is still applied, so the update is not
    // dropped after the whole record.
    void sendAndReceive(const alltypes::AllTypes* oldRec, const alltypes::AllTypes& newRec) {
        Packet* p = pktCreate(__FILE__, __LINE__);
        ParserSendStructDiff(p, alltypes::kTable, oldRec, &newRec, false, true, 0, 0);
        Packet* in = vtrtest::receivedCopy(p);
        in->id = 1;
        ParserRecvStructFields(table, in, &dest, &ids, oldRec != nullptr);
        EXPECT_TRUE(pktEnd(in));
        EXPECT_EQ(bsGetErrorFlags(&in->stream), kBsErrorNone);
        pktFree(in);
        pktFree(p);
    }
    alltypes::AllTypes source{}, changed{}, dest{};
    // The table the receiver reads through. It starts as the local one and is switched to the
    // received one in the second pass, while comparing and clearing stay with the local table.
    const ParseTableRow* table = alltypes::kTable;
    ParseTableRow* received = nullptr;
    ParseRecvSlot* ids = nullptr;
};

TEST_F(AllTypesOverPackets, EveryTypeRoundTrips) {
    for (bool described : {false, true}) {
        SCOPED_TRACE(described ? "through a received table" : "directly");
        if (described) {
            // The ids were made through the local table, so they are released through it before
            // table is switched; the next receive then makes a new block.
            ParserFreeRecvIds(table, &ids);
            Packet* p = pktCreate(__FILE__, __LINE__);
            ParserSendTableDesc(alltypes::kTable, p);
            Packet* in = vtrtest::receivedCopy(p);
            received = ParserRecvTableDesc(alltypes::kTable, in, false);
            pktFree(in);
            pktFree(p);
            ASSERT_NE(received, nullptr);
            table = received;
        }
        // Back to defaults, so the first send of the pass must bring every value itself and cannot
        // lean on what SetUp or the previous pass left.
        StructClearFields(alltypes::kTable, &dest);
        StructInitFields(sizeof dest, &dest, alltypes::kTable);
        sendAndReceive(nullptr, source);
        EXPECT_EQ(StructCompare(alltypes::kTable, &dest, &source), 0);
        // Differences this time. They come out right because dest equals source after the send
        // before.
        sendAndReceive(&source, changed);
        EXPECT_EQ(StructCompare(alltypes::kTable, &dest, &changed), 0);
    }
}

// ---- Table descriptions ----

// The sender's view of the same record: rows in another order, one it alone has, one of another
// integer width, one whose precision differs and one renamed.
struct PeerHero {
    int mood;
    int level;
    float speed;
    int tier;
    char* alias;
    int pos[3];
};
// There is no info row, so the numbers differ from those of Row: Mood is 1, TIER 2, Level 3, Alias
// 4, Pos 5 and Speed 6. The checks on the received table use these numbers, because a received
// table keeps the sender's order. TIER is in capitals since names match without regard to case.
const ParseTableRow kPeer[] = {
    {"{", TOK_START, 0, 0, nullptr, 0},
    {"Mood", TOK_INT, offsetof(PeerHero, mood), 0, nullptr, 0},
    {"TIER", TOK_INT, offsetof(PeerHero, tier), 0, nullptr, 0},
    {"Level", TOK_INT, offsetof(PeerHero, level), 0, nullptr, 0},
    {"Alias", TOK_FIXEDSTRING | INDIRECT, offsetof(PeerHero, alias), 0, nullptr, 0},
    {"Pos", TOK_INT | FIXED_ARRAY, offsetof(PeerHero, pos), 3, nullptr, 0},
    // Raw floats, not hundredths; last, since a field read in the wrong form leaves the rest of
    // the record out of step.
    {"Speed", TOK_F32, offsetof(PeerHero, speed), 0, nullptr, 0},
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};

TEST(RowsCompatible, NamesTypesAndShapes) {
    // What counts is whether both rows put the same bits on the wire. Offsets and small integer
    // widths do not matter, as U8, INT16, BOOL and INT pack alike. INT64, floats, another
    // TOK_MINBITS, a different array shape or another fixed count do matter, because the reader
    // would lose its place.
    struct Case {
        ParseTableRow a, b;
        bool compatible;
    } cases[] = {
        {{"Level", TOK_INT, 0, 0, nullptr, 0}, {"LEVEL", TOK_INT, 8, 0, nullptr, 0}, true},
        {{"Level", TOK_INT, 0, 0, nullptr, 0}, {"Rank", TOK_INT, 0, 0, nullptr, 0}, false},
        {{"Level", TOK_U8, 0, 0, nullptr, 0}, {"Level", TOK_INT16, 0, 0, nullptr, 0}, true},
        {{"Level", TOK_BOOL, 0, 0, nullptr, 0}, {"Level", TOK_INT, 0, 0, nullptr, 0}, true},
        {{"Level", TOK_INT64, 0, 0, nullptr, 0}, {"Level", TOK_INT, 0, 0, nullptr, 0}, false},
        {{"Level", TOK_F32, 0, 0, nullptr, 0}, {"Level", TOK_INT, 0, 0, nullptr, 0}, false},
        {{"Level", TOK_INT | TOK_MINBITS(4), 0, 0, nullptr, 0},
         {"Level", TOK_INT, 0, 0, nullptr, 0},
         false},
        {{"Pos", TOK_INT | FIXED_ARRAY, 0, 3, nullptr, 0},
         {"Pos", TOK_INT | FIXED_ARRAY, 0, 4, nullptr, 0},
         false},
        {{"Pos", TOK_INT | EARRAY, 0, 3, nullptr, 0}, {"Pos", TOK_INT, 0, 0, nullptr, 0}, false},
        // In place or by pointer travels the same.
        {{"Name", TOK_FIXEDSTRING, 0, 16, nullptr, 0},
         {"Name", TOK_FIXEDSTRING | INDIRECT, 0, 0, nullptr, 0},
         true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParserRowsCompatible(&c.a, &c.b), c.compatible) << c.a.name << " " << c.b.name;
}

// Adds the table built from a peer's description and a second block of ids that belongs to it.
// This is kept apart from the base's ids, whose slots follow kHero.
class TableDescTest : public StructNetTest {
protected:
    void TearDown() override {
        // The order matters: the ids are freed through received, so the table must still exist at
        // that point.
        ParserFreeRecvIds(received, &peerIds);
        ParserFreeRecvTable(received);
        StructNetTest::TearDown();
    }
    // Sends a description and builds the receiver's table from it: rows in the sender's order,
    // pointing into the local record. The caller owns the result, and the tests store it in
    // received so that TearDown frees it.
    ParseTableRow* exchange(const ParseTableRow* sender, const ParseTableRow* local,
                            bool byTypeOnly) {
        Packet* p = fresh();
        ParserSendTableDesc(sender, p);
        Packet* in = receivedAs(p, 1);
        ParseTableRow* table = ParserRecvTableDesc(local, in, byTypeOnly);
        EXPECT_TRUE(pktEnd(in));
        EXPECT_EQ(bsGetErrorFlags(&in->stream), kBsErrorNone);
        return table;
    }
    ParseTableRow* received = nullptr;
    ParseRecvSlot* peerIds = nullptr;
};

TEST_F(TableDescTest, TheSameTableLandsFieldForField) {
    received = exchange(kHero, kHero, false);
    ASSERT_NE(received, nullptr);
    // The start, end and info rows are described too, which keeps the row numbers equal on both
    // sides.
    ASSERT_EQ(ParserTableRowCount(received), kRowCount);
    for (int i = 0; i < kRowCount; ++i) {
        EXPECT_STREQ(received[i].name, kHero[i].name);
        EXPECT_EQ(received[i].offset, kHero[i].offset);
        EXPECT_EQ(received[i].type, kHero[i].type);
    }
    after.level = 31, after.speed = 0.5f, after.pos[2] = 6;
    after.name = strdup("Kesuvami");
    setTokens(&after, {5, 6});
    Packet* p = sendDiff(nullptr, after, true, false);
    Packet* in = receivedAs(p, 2);
    EXPECT_TRUE(ParserRecvStruct(received, in, &dest, &peerIds));
    EXPECT_EQ(StructCompare(kHero, &dest, &after), 0);
}

// Checks where each of the peer's rows ends up. A row with a compatible local one takes that row's
// offset and type; the others get one of two marker names that tell the receiver to drop the value
// or to report the record as out of step.
TEST_F(TableDescTest, APeersFieldsLandByNameAndTheRestIsDropped) {
    PeerHero peer{};
    peer.mood = 3, peer.level = 40, peer.speed = 2.75f, peer.tier = 6, peer.pos[0] = -2;
    peer.alias = strdup("Ovelinu");
    struct Case {
        bool byTypeOnly;
        bool inSync;
    } cases[] = {
        // Speed matches by name only: stored as the local type reads it, and out of sync.
        {false, false},
        // By type only it has no counterpart: read in the sender's form and dropped.
        {true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.byTypeOnly);
        // From the second case on, these release the previous case's table and ids, ids first. In
        // the first case both are still null, which the calls accept.
        ParserFreeRecvIds(received, &peerIds);
        ParserFreeRecvTable(received);
        received = exchange(kPeer, kHero, c.byTypeOnly);
        ASSERT_NE(received, nullptr);
        // The markers are compared as pointers: the row's name is the shared constant itself.
        EXPECT_EQ(received[1].name, kParserIncompatibleDataType);  // Mood
        EXPECT_EQ(received[2].offset, offsetof(Hero, tier));      // INT onto U8: same wire form
        EXPECT_EQ(received[2].type, kHero[kTier].type);
        EXPECT_EQ(received[4].name, kParserIncompatibleDataType);  // Alias
        EXPECT_EQ(received[6].name, c.byTypeOnly ? kParserIncompatibleDataType
                                                 : kParserOutOfSyncName);

        StructClearFields(kHero, &dest);
        // Starts the case with an empty dest, so values stored in the first case cannot satisfy
        // the second.
        StructInitFields(sizeof dest, &dest, kHero);
        Packet* p = fresh();
        ParserSendStructDiff(p, kPeer, nullptr, &peer, true, false, 0, 0);
        pktSendBits(p, 5, 0x15);  // what the caller reads next
        Packet* in = receivedAs(p, 1);
        // The call returns false once a row marked out of sync was read. Speed comes last in
        // kPeer, so the fields before it are still stored correctly in both cases.
        EXPECT_EQ(ParserRecvStruct(received, in, &dest, &peerIds), c.inSync);
        EXPECT_EQ(dest.level, 40);
        EXPECT_EQ(dest.tier, 6);
        EXPECT_EQ(dest.pos[0], -2);
        EXPECT_EQ(dest.name, nullptr);
        if (c.inSync) {
            EXPECT_EQ(dest.speed, 0.0f);
            EXPECT_EQ(pktGetBits(in, 5), 0x15u) << "the record ended in step";
        }
    }
    // The peer record was filled by hand and is not cleared through a table, so its string is
    // released here.
    std::free(peer.alias);
}

TEST_F(TableDescTest, SentinelsAreKnownByAddressNotText) {
    struct Odd {
        int value;
    };
    // This row's name is an ordinary string of its own at its own address, so the receiver must
    // treat the row as a normal integer.
    static const ParseTableRow kOdd[] = {
        {"outOfSyncName", TOK_INT, offsetof(Odd, value), 0, nullptr, 0},
        {},
    };
    Odd from{7}, to{};
    Packet* p = fresh();
    ParserSendStructDiff(p, kOdd, nullptr, &from, true, false, 0, 0);
    EXPECT_TRUE(ParserRecvStruct(kOdd, receivedAs(p, 1), &to, nullptr));
    EXPECT_EQ(to.value, 7);
    // Without a local table every row is incompatible and every value dropped.
    received = exchange(kOdd, nullptr, false);
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(received[0].name, kParserIncompatibleDataType);
    to.value = 0;
    // Dropping values does not count as losing step: the call returns true although nothing was
    // stored.
    EXPECT_TRUE(ParserRecvStruct(received, receivedAs(p, 2), &to, nullptr));
    EXPECT_EQ(to.value, 0);
}

TEST_F(TableDescTest, DamagedDescriptionsAreRefused) {
    // A refusal shows in two ways: no table comes back, and the stream carries an error that the
    // caller can see even without checking the pointer.
    auto refused = [&](Packet* p) {
        Packet* in = receivedAs(p, 1);
        EXPECT_EQ(ParserRecvTableDesc(kHero, in, false), nullptr);
        EXPECT_NE(bsGetErrorFlags(&in->stream), kBsErrorNone);
    };
    {
        SCOPED_TRACE("cut short");
        Packet* whole = fresh();
        ParserSendTableDesc(kHero, whole);
        // The cuts run from a single bit to everything but the last one.
        for (uint32_t cut : {1u, 40u, whole->stream.bitLength / 2, whole->stream.bitLength - 1}) {
            Packet* p = fresh();
            // Copies the first cut bits one at a time, low bit first within each byte: bit 10 is
            // bit 2 of byte 1. The new packet therefore really ends there.
            for (uint32_t i = 0; i < cut; ++i)
                pktSendBits(p, 1, (whole->stream.data[i / 8] >> (i % 8)) & 1);
            refused(p);
        }
    }
    {
        SCOPED_TRACE("a count the packet cannot hold");
        Packet* p = fresh();
        // The count claims 2147483647 rows and one name follows, so it has to be held against what
        // the packet contains.
        pktSendBitsPack(p, 1, 0x7FFFFFFF);
        pktSendString(p, "Level");
        refused(p);
    }
    // In turn: an array of raw blocks, a type number equal to the count of types and so one past
    // the last, and a row that claims to be both a growing and a fixed array.
    for (uint32_t type : {uint32_t(TOK_RAW | EARRAY), uint32_t(kTokenTypeCount),
                          uint32_t(TOK_INT | EARRAY | FIXED_ARRAY)}) {
        SCOPED_TRACE("a row no table could hold");
        Packet* p = fresh();
        // The rest of the description is well formed: a count of 1, then name, 32-bit type word
        // and parameter. Only the type can be the cause of the refusal.
        pktSendBitsPack(p, 1, 1);
        pktSendString(p, "Level");
        pktSendBits(p, 32, type);
        pktSendBitsAuto(p, 0);
        refused(p);
    }
    {
        SCOPED_TRACE("nesting deeper than the limit");
        Packet* p = fresh();
        // Each turn writes a table with a single record row, whose own table follows at once.
        // Depth runs from 0 to kParserMaxNesting + 1, and the count of 0 after the loop closes the
        // innermost table, so nothing but the depth is wrong.
        for (int depth = 0; depth <= kParserMaxNesting + 1; ++depth) {
            pktSendBitsPack(p, 1, 1);
            pktSendString(p, "Inner");
            pktSendBits(p, 32, TOK_EMBEDDEDSTRUCT);
            pktSendBitsAuto(p, 4);
        }
        pktSendBitsPack(p, 1, 0);
        refused(p);
    }
}

// The description itself is accepted, since a large size is legal in a row. The limit has to act
// later, when a value is skipped: the sizes come from the peer, and the reader must stop at the
// end of the packet with an error.
TEST_F(TableDescTest, APeersSizesNeverReachPastItsPacket) {
    // Fields this side lacks, read in the sender's form: a raw block and a fixed array whose
    // sizes no packet can hold.
    Packet* p = fresh();
    pktSendBitsPack(p, 1, 2);
    pktSendString(p, "Blob");
    pktSendBits(p, 32, TOK_RAW);
    pktSendBitsAuto(p, 0x7FFFFFFF);
    pktSendString(p, "Many");
    pktSendBits(p, 32, TOK_INT | FIXED_ARRAY);
    pktSendBitsAuto(p, 0x7FFFFFFF);
    received = ParserRecvTableDesc(kHero, receivedAs(p, 1), false);
    ASSERT_NE(received, nullptr);
    for (int row : {0, 1}) {
        SCOPED_TRACE(row);
        Packet* q = fresh();
        // One field by hand: the field bit, the row, the value 5 and the end bit. That is a
        // handful of bits against a claimed size of 2147483647.
        pktSendBits(q, 1, 1);
        pktSendBitsPack(q, 1, uint32_t(row));
        pktSendBitsPack(q, 1, 5);
        pktSendBits(q, 1, 0);
        Packet* in = receivedAs(q, 1);
        ParserRecvStructFields(received, in, &dest, &peerIds, false);
        EXPECT_TRUE(pktEnd(in));
        EXPECT_NE(bsGetErrorFlags(&in->stream), kBsErrorNone);
    }
}

// The received inner table describes the sender's wire order, while only the local table knows
// what a Member owns. The test has a packet shrink the array and relies on the dropped member's
// string being freed.
TEST_F(TableDescTest, RecordsAPacketRemovesGoThroughTheLocalTable) {
    // The sender's members carry a field this side lacks, and lack one this side has: what a
    // shrinking array destroys must be destroyed by the local member table.
    struct PeerMember {
        int hp;
        int mood;
    };
    static const ParseTableRow kPeerMember[] = {
        {"Mood", TOK_INT, offsetof(PeerMember, mood), 0, nullptr, 0},
        {"Hp", TOK_INT, offsetof(PeerMember, hp), 0, nullptr, 0},
        {},
    };
    struct PeerSquad {
        PeerMember** members;
    };
    static const ParseTableRow kPeerSquad[] = {
        {"Member", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(PeerSquad, members),
         sizeof(PeerMember), kPeerMember, 0},
        {},
    };
    received = exchange(kPeerSquad, kSquad, false);
    ASSERT_NE(received, nullptr);
    const auto* inner = static_cast<const ParseTableRow*>(received[0].subtable);
    // Both the outer and the inner received table lead back to their local ones, and a table that
    // was not received leads to itself, so a caller can ask without knowing which kind it has.
    EXPECT_EQ(ParserRecvTableLocal(received), kSquad);
    EXPECT_EQ(ParserRecvTableLocal(inner), kMember);
    EXPECT_EQ(ParserRecvTableLocal(kSquad), kSquad);

    Squad squad;
    StructInitFields(sizeof squad, &squad, kSquad);
    PeerSquad peer{};
    // The peer's members live on the stack and the array only points at them. For that reason the
    // end of the test frees just the pointer array and does not clear peer as a record.
    PeerMember first{4, 9}, second{5, 9};
    tokenStoreSetPointer(0, kPeerSquad, &peer, -1, &first);
    tokenStoreSetPointer(0, kPeerSquad, &peer, -1, &second);
    for (int members : {2, 1}) {
        // The second pass cuts the pointer array to one. The packet then announces a single
        // member, and the receiver destroys members[1], which was given a name in the first pass
        // that the sender's table has no row for.
        tokenStoreSetPointerArraySize(0, kPeerSquad, &peer, members);
        Packet* p = fresh();
        ParserSendStructDiff(p, kPeerSquad, nullptr, &peer, true, false, 0, 0);
        EXPECT_TRUE(ParserRecvStruct(received, receivedAs(p, 1), &squad, &peerIds));
        ASSERT_EQ(tokenStoreCount(kMembers, kSquad, &squad), members);
        EXPECT_EQ(squad.members[0]->hp, 4);
        // A local-only field the destroy must free.
        if (members == 2) squad.members[1]->name = strdup("Talvoren");
    }
    StructClearFields(kSquad, &squad);
    tokenStoreFreeArray(0, kPeerSquad, &peer);
}

TEST_F(TableDescTest, ATableThatHoldsItselfIsDescribedOnce) {
    struct Node {
        int value;
        Node** children;
    };
    // Not const, because the second row has to point at the table it belongs to, which is filled
    // in below.
    static ParseTableRow kNode[] = {
        {"Value", TOK_INT, offsetof(Node, value), 0, nullptr, 0},
        {"Child", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(Node, children), sizeof(Node),
         nullptr, 0},
        {},
    };
    kNode[1].subtable = kNode;
    received = exchange(kNode, kNode, false);
    ASSERT_NE(received, nullptr);
    EXPECT_STREQ(received[1].name, "Child");
    EXPECT_EQ(received[1].offset, offsetof(Node, children));
    const auto* inner = static_cast<const ParseTableRow*>(received[1].subtable);
    ASSERT_NE(inner, nullptr);
    // The inner table is empty, which ends the recursion: following the reference would otherwise
    // describe the same rows without end.
    EXPECT_EQ(ParserTableRowCount(inner), 0);  // where the table refers back to itself
}

// ---- The plain numeric paths against the handlers ----

struct Mixed {
    // Numbers only and no owned memory, so the tests can copy it by assignment and compare it byte
    // by byte.
    int32_t ints[6];
    int16_t rank;
    uint8_t tier;
    uint8_t flag;
    int32_t stamp;
    int64_t wide;
    float raw;
    float rounded[5];
    int32_t pos[3];
};

// Plain rows of every width and rounding, with rows that only their handlers serve between them.
const ParseTableRow kMixed[] = {
    {"{", TOK_START, 0, 0, nullptr, 0},
    {"A", TOK_INT, offsetof(Mixed, ints[0]), 0, nullptr, 0},
    {"B", TOK_INT | TOK_MINBITS(5), offsetof(Mixed, ints[1]), 0, nullptr, 0},
    {"Wide", TOK_INT64 | TOK_MINBITS(8), offsetof(Mixed, wide), 0, nullptr, 0},
    {"C", TOK_INT | TOK_MINBITS(8), offsetof(Mixed, ints[2]), 0, nullptr, 0},
    {"D", TOK_INT | TOK_MINBITS(16), offsetof(Mixed, ints[3]), 0, nullptr, 0},
    {"E", TOK_INT | TOK_MINBITS(32), offsetof(Mixed, ints[4]), 0, nullptr, 0},
    {"Pos", TOK_INT | FIXED_ARRAY, offsetof(Mixed, pos), 3, nullptr, 0},
    {"F", TOK_INT | SERVER_ONLY | TOK_MINBITS(3), offsetof(Mixed, ints[5]), 0, nullptr, 0},
    {"Alias", TOK_INT | REDUNDANTNAME, offsetof(Mixed, ints[0]), 0, nullptr, 0},
    {"Rank", TOK_INT16 | TOK_MINBITS(4), offsetof(Mixed, rank), 0, nullptr, 0},
    {"Tier", TOK_U8 | TOK_MINBITS(2), offsetof(Mixed, tier), 0, nullptr, 0},
    {"Flag", TOK_BOOL, offsetof(Mixed, flag), 0, nullptr, 0},
    {"Stamp", TOK_TIMESTAMP, offsetof(Mixed, stamp), 0, nullptr, 0},
    {"Raw", TOK_F32, offsetof(Mixed, raw), 0, nullptr, 0},
    {"R1", TOK_F32 | TOK_FLOAT_ROUNDING(FLOAT_HUNDRETHS), offsetof(Mixed, rounded[0]), 0, nullptr, 0},
    {"R2", TOK_F32 | TOK_FLOAT_ROUNDING(FLOAT_TENTHS), offsetof(Mixed, rounded[1]), 0, nullptr, 0},
    {"R3", TOK_F32 | TOK_FLOAT_ROUNDING(FLOAT_ONES), offsetof(Mixed, rounded[2]), 0, nullptr, 0},
    {"R4", TOK_F32 | TOK_FLOAT_ROUNDING(FLOAT_FIVES), offsetof(Mixed, rounded[3]), 0, nullptr, 0},
    {"R5", TOK_F32 | TOK_FLOAT_ROUNDING(FLOAT_TENS), offsetof(Mixed, rounded[4]), 0, nullptr, 0},
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};

// Values a character record holds, with the edges of every width: small counts, large and
// negative numbers, all-ones groups, fractions, negative and huge floats, NaN and infinities.
struct MixedMaker {
    // The test draws its own choices from the same generator, so with a fixed seed the order of
    // the calls decides every record; an added draw changes all that follow.
    std::mt19937 rng;
    int32_t anInt() {
        switch (rng() % 6) {
            case 0: return int32_t(rng() % 4);
            case 1: return int32_t(rng() % 300);
            case 2: return int32_t((1u << (rng() % 32)) - 1 + rng() % 2);
            // All ones in a random number of bits, or one more: 31 or 32 for five bits. These are
            // the values at which a packed group is full and has to continue in the next.
            case 3: return -int32_t(rng() % 1000);
            case 4: return int32_t(rng());
            default: return INT32_MIN + int32_t(rng() % 2);
        }
    }
    float aFloat() {
        switch (rng() % 8) {
            case 0: return float(rng() % 100) * 0.25f;
            case 1: return -float(rng() % 100000) / 7.0f;
            case 2: return std::numeric_limits<float>::quiet_NaN();
            case 3: return rng() % 2 ? std::numeric_limits<float>::infinity() : -1e30f;
            case 4: return 0.001f;
            default: return float(int32_t(rng())) / 1000.0f;
        }
    }
    Mixed record() {
        Mixed m;
        // Clears any padding as well, since receiveMixed hands the record out as raw bytes.
        std::memset(&m, 0, sizeof m);
        for (int32_t& v : m.ints) v = anInt();
        m.rank = int16_t(anInt());
        m.tier = uint8_t(anInt());
        m.flag = uint8_t(rng() % 2);
        m.stamp = anInt();
        // Each half goes through uint32_t first, or a negative low half would be sign-extended
        // over the high one.
        m.wide = int64_t(uint64_t(uint32_t(anInt())) << 32 | uint32_t(anInt()));
        m.raw = aFloat();
        for (float& f : m.rounded) f = aFloat();
        for (int32_t& v : m.pos) v = anInt();
        return m;
    }
    // A copy with a few fields changed.
    Mixed changed(Mixed m) {
        // Between 0 and 5 edits. Some results equal the old record, as an edit may also draw the
        // value already there or undo an earlier one.
        for (uint32_t k = rng() % 6; k > 0; --k) {
            switch (rng() % 9) {
                case 0: m.ints[rng() % 6] = anInt(); break;
                case 1: m.rank = int16_t(anInt()); break;
                case 2: m.tier = uint8_t(anInt()); break;
                case 3: m.flag ^= 1; break;
                case 4: m.raw = aFloat(); break;
                case 5: m.rounded[rng() % 5] = aFloat(); break;
                case 6: m.pos[rng() % 3] = anInt(); break;
                // Added as unsigned numbers, because overflow in a signed sum is undefined.
                case 7: m.wide = int64_t(uint64_t(m.wide) + uint64_t(int64_t(anInt()))); break;
                default: m.stamp = anInt(); break;
            }
        }
        return m;
    }
};

// The length is rounded up to whole bytes, 9 bits giving 2, so the unused bits of the last byte
// are compared too.
std::vector<uint8_t> bytesOf(const Packet* p) {
    const BitStream& bs = p->stream;
    return std::vector<uint8_t>(bs.data, bs.data + (bs.bitLength + 7) / 8);
}

// What a receive left: the record's bytes, the ids, where the reader stopped and its error.
struct Received {
    std::vector<uint8_t> record;
    std::vector<ParseRecvSlot> ids;
    uint32_t cursor = 0;
    int error = 0;
};

// Receives `sent` twice into a copy of `start`, first as packet firstId and then as secondId,
// so that an older packet's values are dropped; with the plain paths on or off. bits, when below
// the packet's length, cuts the packet short there.
Received receiveMixed(const Packet* sent, uint32_t skip, const Mixed& start, bool deltas,
                      uint32_t firstId, uint32_t secondId, uint32_t bits, bool plain) {
    // The switch is global, so it is turned on again before returning; otherwise later code would
    // run with the setting of this call.
    parserSetPlainNetPaths(plain);
    Received out;
    Mixed dest = start;
    ParseRecvSlot* ids = nullptr;
    for (uint32_t id : {firstId, secondId}) {
        Packet* in = vtrtest::receivedCopy(sent);
        in->id = id;
        // Lowering the length is enough to cut the packet, as the reader goes by it and not by the
        // size of the buffer.
        if (bits < in->stream.bitLength) in->stream.bitLength = bits;
        bsSetCursorBitPosition(&in->stream, skip);
        ParserRecvStructFields(kMixed, in, &dest, &ids, deltas);
        // The second receive overwrites these, so the position and error handed back are those of
        // the last packet.
        out.cursor = bsGetCursorBitPosition(&in->stream);
        out.error = bsGetErrorFlags(&in->stream);
        pktFree(in);
    }
    parserSetPlainNetPaths(true);
    out.record.resize(sizeof dest);
    // Compared as bytes, a NaN equals itself when its bits agree, and a zero with another sign
    // counts as a difference.
    std::memcpy(out.record.data(), &dest, sizeof dest);
    out.ids.assign(ids, ids + ParserTableRowCount(kMixed));
    // The fixed array's slot holds its elements' ids.
    constexpr int kPosRow = 7;
    // The slot is an address and would differ between two runs that behave alike. It is replaced
    // by 0 and the three element ids are added at the end, so that the vectors can be compared.
    const auto* elements = reinterpret_cast<const ParseRecvSlot*>(out.ids[kPosRow]);
    out.ids[kPosRow] = 0;
    if (elements) out.ids.insert(out.ids.end(), elements, elements + 3);
    ParserFreeRecvIds(kMixed, &ids);
    return out;
}

// Sends and receives random records twice, once through the plain paths and once through the
// handlers, and demands the same bits, values, ids, reader position and error from both. It does
// not ask whether the values are right, only that the two ways agree.
TEST(PlainNetPaths, WriteAndReadTheBitsOfTheHandlersOverManyRecords) {
    packetStartup(0);
    MixedMaker make{std::mt19937(20261230)};
    for (int round = 0; round < 3000; ++round) {
        SCOPED_TRACE(round);
        const Mixed oldRec = make.record();
        // Three times in four a lightly edited copy, where most rows are skipped; otherwise an
        // unrelated record, where most of them travel.
        const Mixed newRec = make.rng() % 4 ? make.changed(oldRec) : make.record();
        const bool noOld = make.rng() % 8 == 0, sendAll = make.rng() % 6 == 0;
        const bool allowDelta = make.rng() % 3 != 0;
        // Drawn separately, so both masks can name SERVER_ONLY at once; no row passes then, and
        // the record is its end bit alone.
        const uint32_t include = make.rng() % 5 == 0 ? SERVER_ONLY : 0;
        const uint32_t exclude = make.rng() % 5 == 0 ? SERVER_ONLY : 0;
        // Some records start at an odd place near or past the end of a packet's first buffer,
        // so that writes meet its end and its growth.
        const uint32_t skip = make.rng() % 3 ? 0 : make.rng() % 12800;
        Packet* sent[2];
        for (int plain = 0; plain < 2; ++plain) {
            parserSetPlainNetPaths(plain != 0);
            sent[plain] = pktCreate(__FILE__, __LINE__);
            // Fills the packet up to skip in pieces of at most 32 bits: a skip of 70 is written as
            // 32, 32 and 6.
            for (uint32_t b = 0; b < skip; b += 32) bsWriteBits(&sent[plain]->stream, int(std::min(32u, skip - b)), 0x5A5A5A5Au);
            ParserSendStructDiff(sent[plain], kMixed, noOld ? nullptr : &oldRec, &newRec, sendAll,
                                 allowDelta, include, exclude);
        }
        parserSetPlainNetPaths(true);
        ASSERT_EQ(sent[0]->stream.bitLength, sent[1]->stream.bitLength);
        ASSERT_EQ(bytesOf(sent[0]), bytesOf(sent[1]));

        // The receiver has to be told the form the sender chose, and this repeats the three
        // conditions for differences.
        const bool deltas = allowDelta && !sendAll && !noOld;
        // Half the time the receiver holds values that do not match the sender's old record.
        // Differences then give odd results, but both paths must arrive at the same ones.
        const Mixed start = make.rng() % 2 ? oldRec : make.record();
        // The first id is 5 to 7 and the second 4 to 7, so the second packet may be older, equal
        // or newer.
        const uint32_t firstId = 5 + make.rng() % 3, secondId = 4 + make.rng() % 4;
        const uint32_t length = sent[1]->stream.bitLength;
        // The whole record, and the record cut short anywhere.
        for (uint32_t bits : {length, skip + uint32_t(make.rng() % (length - skip))}) {
            const Received plain = receiveMixed(sent[1], skip, start, deltas, firstId, secondId, bits, true);
            const Received handlers =
                receiveMixed(sent[1], skip, start, deltas, firstId, secondId, bits, false);
            EXPECT_EQ(plain.record, handlers.record) << "bits " << bits << " of " << length;
            EXPECT_EQ(plain.ids, handlers.ids) << "bits " << bits << " of " << length;
            EXPECT_EQ(plain.cursor, handlers.cursor) << "bits " << bits << " of " << length;
            EXPECT_EQ(plain.error, handlers.error) << "bits " << bits << " of " << length;
            // Only the whole record must read without error; for a cut one it is enough that both
            // paths report the same.
            if (bits == length) {
                EXPECT_EQ(plain.error, kBsErrorNone);
            }
        }
        pktFree(sent[0]);
        pktFree(sent[1]);
    }
}

// A row changed in place, once the edit is told, goes by what it is now.
TEST(PlainNetPaths, ARowChangedSinceItsPlanIsSentAsItIsNow) {
    packetStartup(0);
    struct Pair {
        int32_t a;
        float b;
    };
    ParseTableRow table[] = {
        {"{", TOK_START, 0, 0, nullptr, 0},
        {"A", TOK_INT | TOK_MINBITS(4), offsetof(Pair, a), 0, nullptr, 0},
        {"B", TOK_F32, offsetof(Pair, b), 0, nullptr, 0},
        {"}", TOK_END, 0, 0, nullptr, 0},
        {},
    };
    const Pair value{7, 2.5f};
    // Writes the whole record and reads it back through the same table as it stands at the call.
    // got starts from zeros, so a field that did not travel shows as 0.
    auto sendAll = [&] {
        Packet* p = pktCreate(__FILE__, __LINE__);
        ParserSendStructDiff(p, table, nullptr, &value, true, false, 0, 0);
        Packet* in = vtrtest::receivedCopy(p);
        Pair got{0, 0};
        ParserRecvStructFields(table, in, &got, nullptr, false);
        pktFree(in);
        pktFree(p);
        return got;
    };
    // These sends come before the edit on purpose, so that anything worked out from the original
    // rows exists by the time the rows change.
    EXPECT_EQ(sendAll().a, 7);
    EXPECT_EQ(sendAll().b, 2.5f);
    // The float row now rounds to tenths and the int row is a raw one: both read as such.
    table[2].type = TOK_F32 | TOK_FLOAT_ROUNDING(FLOAT_TENS);
    table[1].type = TOK_INT | TOK_MINBITS(4) | REDUNDANTNAME;
    // Has to follow the edits and come before the next send, since changing a row in place is not
    // noticed by itself.
    parserNetTablesEdited();
    const Pair got = sendAll();
    EXPECT_EQ(got.a, 0) << "a redundant row never travels";
    EXPECT_EQ(got.b, 10.0f) << "2.5 in tens: a positive value never rounds to 0";
    // The table is a local array. What is kept for its address must go before the address can
    // belong to another table.
    ParserTableForgetRowCount(table);
}

}  // namespace

// A record of more rows than the sender looks through at once (64), with rows only their
// handlers serve on both sides of the run boundaries: the plain paths write the bits of the
// handlers whichever rows change.
// A record of a few bytes: its rows are compared one by one; a row of the same value in other
// bits (negative zero, a rounded float) is not sent.
TEST(PlainNetPaths, SmallRecordsAndEqualValuesOfOtherBitsSendTheBitsOfTheHandlers) {
    packetStartup(0);
    struct Small {
        uint8_t tier;
        uint8_t flag;
        int16_t rank;
        float raw;
        float rounded;
    };
    // flag has no row here. The first case changes that byte from 9 to 7, and the change must not
    // cause a field to be sent.
    static const ParseTableRow kSmall[] = {
        {"{", TOK_START, 0, 0, nullptr, 0},
        {"Tier", TOK_U8 | TOK_MINBITS(2), offsetof(Small, tier), 0, nullptr, 0},
        {"Rank", TOK_INT16 | TOK_MINBITS(4), offsetof(Small, rank), 0, nullptr, 0},
        {"}", TOK_END, 0, 0, nullptr, 0},
        {},
    };
    static const ParseTableRow kFloats[] = {
        {"{", TOK_START, 0, 0, nullptr, 0},
        {"Tier", TOK_U8 | TOK_MINBITS(2), offsetof(Small, tier), 0, nullptr, 0},
        {"Raw", TOK_F32, offsetof(Small, raw), 0, nullptr, 0},
        {"R", TOK_F32 | TOK_FLOAT_ROUNDING(FLOAT_TENTHS), offsetof(Small, rounded), 0, nullptr, 0},
        {"}", TOK_END, 0, 0, nullptr, 0},
        {},
    };
    struct Case {
        const char* name;
        const ParseTableRow* table;
        Small before, after;
        // The exact length where nothing travels, which is 1 for the end bit; 0 stands for any
        // length above that.
        uint32_t bits;  // of the delta sent
    };
    // -0.0f equals 0.0f although its bits differ. In tenths, 1.01 and 1.02 are the same step while
    // 1.31 is another, so only the last of these three float cases sends a field.
    const Case cases[] = {
        {"nothing changed", kSmall, {1, 9, -3, 0, 0}, {1, 7, -3, 0, 0}, 1},
        {"the u8 changed", kSmall, {1, 0, -3, 0, 0}, {2, 0, -3, 0, 0}, 0},
        {"the int16 changed", kSmall, {1, 0, -3, 0, 0}, {1, 0, 300, 0, 0}, 0},
        {"negative zero", kFloats, {1, 0, 0, 0.0f, 1.0f}, {1, 0, 0, -0.0f, 1.0f}, 1},
        {"the same tenth", kFloats, {1, 0, 0, 2.0f, 1.01f}, {1, 0, 0, 2.0f, 1.02f}, 1},
        {"another tenth", kFloats, {1, 0, 0, 2.0f, 1.01f}, {1, 0, 0, 2.0f, 1.31f}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Packet* sent[2];
        for (int plain = 0; plain < 2; ++plain) {
            parserSetPlainNetPaths(plain != 0);
            sent[plain] = pktCreate(__FILE__, __LINE__);
            ParserSendStructDiff(sent[plain], c.table, &c.before, &c.after, false, true, 0, 0);
        }
        parserSetPlainNetPaths(true);
        EXPECT_EQ(bytesOf(sent[0]), bytesOf(sent[1]));
        EXPECT_EQ(sent[0]->stream.bitLength, sent[1]->stream.bitLength);
        if (c.bits) EXPECT_EQ(sent[1]->stream.bitLength, c.bits);
        else EXPECT_GT(sent[1]->stream.bitLength, 1u);
        pktFree(sent[0]);
        pktFree(sent[1]);
    }
    ParserTableForgetRowCount(kSmall);
    ParserTableForgetRowCount(kFloats);
}

TEST(PlainNetPaths, RecordsOfMoreRowsThanOneRunSendTheBitsOfTheHandlers) {
    packetStartup(0);
    constexpr int kRows = 140;
    struct Long {
        int32_t v[kRows];
    };
    // The rows keep pointers to the characters of these strings, so the vector must be complete
    // before the first row is made; growing it later could move the strings and leave the rows
    // with stale names.
    static std::vector<std::string> names;
    names.clear();
    for (int f = 0; f < kRows; ++f) names.push_back("Row" + std::to_string(f));
    std::vector<ParseTableRow> table;
    table.push_back({"{", TOK_START, 0, 0, nullptr, 0});
    for (int f = 0; f < kRows; ++f) {
        // Rows 63, 64 and 128 (table rows 64, 65, 129) are one-element arrays, which go
        // through their handlers.
        const bool handled = f == 63 || f == 64 || f == 128;
        const uint32_t type = handled ? TOK_INT | FIXED_ARRAY : TOK_INT | TOK_MINBITS(4);
        // Table row f + 1 describes element f, as the start row comes first. A handled row has an
        // element count of 1, which sends it to the array handler while it still covers a single
        // integer.
        table.push_back({names[size_t(f)].c_str(), type, uint32_t(offsetof(Long, v) + sizeof(int32_t) * size_t(f)),
                         handled ? 1 : 0, nullptr, 0});
    }
    table.push_back({"}", TOK_END, 0, 0, nullptr, 0});
    table.push_back({});
    std::mt19937 rng(20261231);
    // The numbers sit on both sides of table rows 64 and 128, where one run of 64 rows ends and
    // the next begins, along with the first row, the last row and no change at all.
    const std::vector<std::vector<int>> changes = {
        {}, {0}, {62}, {63}, {64}, {65}, {127}, {128}, {129}, {139}, {0, 63, 64, 127, 128, 139}};
    for (const auto& changed : changes) {
        for (bool sendAll : {false, true}) {
            SCOPED_TRACE(testing::Message() << "changes " << changed.size() << " sendAll " << sendAll);
            Long before{}, after{};
            for (int f = 0; f < kRows; ++f) before.v[f] = after.v[f] = int32_t(rng() % 50);
            // Values are below 50, so adding 3 changes each listed row and cannot overflow.
            for (int f : changed) after.v[f] += 3;
            Packet* sent[2];
            for (int plain = 0; plain < 2; ++plain) {
                parserSetPlainNetPaths(plain != 0);
                sent[plain] = pktCreate(__FILE__, __LINE__);
                ParserSendStructDiff(sent[plain], table.data(), &before, &after, sendAll, true, 0, 0);
            }
            parserSetPlainNetPaths(true);
            EXPECT_EQ(bytesOf(sent[0]), bytesOf(sent[1]));
            EXPECT_EQ(sent[0]->stream.bitLength, sent[1]->stream.bitLength);
            // And it reads back into the record sent.
            Packet* in = vtrtest::receivedCopy(sent[1]);
            // Starts from the old record, since rows that were not sent must keep their value and
            // differences need the old one to add to.
            Long got = before;
            ParserRecvStructFields(table.data(), in, &got, nullptr, !sendAll);
            EXPECT_EQ(bsGetErrorFlags(&in->stream), kBsErrorNone);
            EXPECT_EQ(0, std::memcmp(&got, &after, sizeof got));
            pktFree(in);
            pktFree(sent[0]);
            pktFree(sent[1]);
        }
    }
    // The vector's memory is released on return and may be reused for another table, so what is
    // kept for this address is dropped first.
    ParserTableForgetRowCount(table.data());
}
