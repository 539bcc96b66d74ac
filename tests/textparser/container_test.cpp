// Container stores and container text over a small raid-like record with nested records in
// place and a growing array of nested records.
#include "textparser/container.h"

#include "core/earray.h"
#include "core/estring.h"
#include "net/bitstream.h"
#include "net/packet.h"
#include "support/packetcopy.h"
#include "system/timing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The name buffer holds seven characters and a terminator, so "Ovanukoro" is stored as "Ovanuko".
struct Member {
    int level;
    char name[8];
};

// These are allocated one by one and reached through the pointer array in Raid. The kind text is
// pooled, so freeing an Attack leaves it alone.
struct Attack {
    int damage;
    const char* kind;
    float scale;
};

// Rows reach the fields by byte offset and new records come from calloc, so this must stay a plain
// struct for which all zero bits is a valid empty record. The pointer fields have different
// owners, and freeRaid has to match each one.
struct Raid {
    int points;
    float score;
    uint32_t start;
    char title[12];
    char* notes;           // growing string
    const char* base;      // pooled
    uint8_t key[4];
    ContainerBlock blob;
    char* text;            // owned
    int side;              // converted attribute
    int secret;            // never written
    int skipped;           // known and ignored
    Member members[3];
    Attack** attacks;
};

// calloc gives zeroed fields, which the tests rely on for records that no line has filled. It
// pairs with std::free in freeRaid.
Attack* newAttack() { return static_cast<Attack*>(std::calloc(1, sizeof(Attack))); }
Raid* newRaid() { return static_cast<Raid*>(std::calloc(1, sizeof(Raid))); }
// Releases what the record owns before the record itself. The attacks must go before their array,
// since the array holds the only pointers to them. Base and each attack's kind are pooled and are
// not freed; members lie inside the record and go with it.
void freeRaid(void* record) {
    auto* r = static_cast<Raid*>(record);
    estrDestroy(&r->notes);
    std::free(r->blob.data);
    std::free(r->text);
    for (int i = 0; i < eaSize(&r->attacks); ++i) std::free(r->attacks[i]);
    eaDestroy(&r->attacks);
    std::free(r);
}

// Any text other than "villain" gives 1, so a converted side is never 0 and can be told from a
// field that was not read.
int sideFromText(const char* text) { return std::strcmp(text, "villain") == 0 ? 2 : 1; }

// Makes a path with one step, the byte offset of a field within its own record, and leaves the
// other three steps empty.
constexpr ContainerPath at(size_t offset) { return ContainerPath{{{int(offset), false}, {}, {}, {}}}; }
// Holds a marker where the offset would be, so a row can be known by name without a field to store
// into.
constexpr ContainerPath kIgnored = ContainerPath{{{kContainerIgnored, false}, {}, {}, {}}};

// Value-initialising the row leaves flags, convert, nested and construct empty; raidRows fills
// those in afterwards for the rows that need them.
ContainerLineRow row(int type, const char* name, ContainerPath path, int size = 0) {
    ContainerLineRow r{};
    r.type = type;
    r.name = name;
    r.path = path;
    r.size = size;
    return r;
}

// Offsets count from the start of a Member, not of the Raid around it. The empty last row ends the
// table, because the description carries no row count.
const ContainerLineRow kMemberRows[] = {
    row(kContainerInt, "Level", at(offsetof(Member, level))),
    row(kContainerAnsiBuffer, "Name", at(offsetof(Member, name)), 8),
    {},
};
// The path leads to the first member and the record size is the step between them. With a
// four-byte int a Member takes 12 bytes, so Members[1].Level lies 12 bytes past the start of
// members. The count of 3 is given by the row in raidRows.
const ContainerDescription kMembers = {sizeof(Member), kContainerInPlace, at(offsetof(Raid, members)), kMemberRows,
                                       "members"};

const ContainerLineRow kAttackRows[] = {
    row(kContainerInt, "Damage", at(offsetof(Attack, damage))),
    row(kContainerAnsiPooled, "Kind", at(offsetof(Attack, kind))),
    row(kContainerFloat, "Scale", at(offsetof(Attack, scale))),
    {},
};
// Here the path leads to the array pointer inside the Raid, while the size is that of one Attack,
// not of a pointer.
const ContainerDescription kAttacks = {sizeof(Attack), kContainerArrayPointer, at(offsetof(Raid, attacks)),
                                       kAttackRows, "attacks"};

// Built in a function because some rows need more than row() sets.
std::vector<ContainerLineRow> raidRows() {
    std::vector<ContainerLineRow> rows = {
        row(kContainerInt, "Points", at(offsetof(Raid, points))),
        row(kContainerFloat, "Score", at(offsetof(Raid, score))),
        row(kContainerDate, "Start", at(offsetof(Raid, start))),
        row(kContainerUnicodeBuffer, "Title", at(offsetof(Raid, title)), 12),
        row(kContainerAnsiEString, "Notes", at(offsetof(Raid, notes))),
        row(kContainerAnsiPooled, "Base", at(offsetof(Raid, base))),
        row(kContainerBytes, "Key", at(offsetof(Raid, key)), 4),
        row(kContainerBlock, "Blob", at(offsetof(Raid, blob))),
        row(kContainerText, "Text", at(offsetof(Raid, text))),
        row(kContainerAttribute, "Side", at(offsetof(Raid, side))),
        row(kContainerInt, "Secret", at(offsetof(Raid, secret))),
        row(kContainerInt, "Skipped", kIgnored),
        row(kContainerNested, "Members", {}, 3),
        row(kContainerArray, "Attacks", {}),
        {},
    };
    // The rows are picked by position: 0 is Points, 9 Side, 10 Secret, 12 Members and 13 Attacks.
    // Adding or moving a row above means changing these numbers too.
    rows[0].flags = kContainerIndexed;
    rows[9].convert = sideFromText;
    rows[10].flags = kContainerNeverWritten;
    rows[12].nested = &kMembers;
    rows[13].nested = &kAttacks;
    // A lambda without captures converts to a plain function pointer. The array needs it to make
    // the records it grows by.
    rows[13].construct = [] { return static_cast<void*>(newAttack()); };
    return rows;
}
// Must stay above kRaid, which takes its data pointer during initialisation. The vector is const,
// so that pointer stays valid.
const std::vector<ContainerLineRow> kRaidRows = raidRows();
const ContainerDescription kRaid = {sizeof(Raid), kContainerNotArray, {}, kRaidRows.data(), "a raid"};

// Copies the packed text and destroys the estring at once, so callers have nothing to release.
std::string packed(const Raid* r) {
    char* text = containerPack(&kRaid, r);
    std::string out = text;
    estrDestroy(&text);
    return out;
}

// Frees the record in its destructor, so a failed ASSERT that leaves the test early does not leak
// it.
struct RaidPtr {
    Raid* r = newRaid();
    ~RaidPtr() { freeRaid(r); }
};

TEST(ContainerText, LinesFillTheRecordAndWriteBackTheSame) {
    // Besides the field types, this mixes both line endings, quoted and bare values, and escapes:
    // \n is a newline, \q a double quote. Skipped has a row without a field and Unknown has no
    // row, yet the lines after them are still read.
    const std::string text =
        "Points 42\n"
        "Score 1.5\r\n"
        "Start \"2021-03-04 05:06:07\"\n"
        "Title \"Veraviri  keep\"\n"
        "Notes \"two\\nlines \\q\"\n"
        "Base \"Roreduzaro\"\n"
        "Key 0aff10e0\n"
        "Blob \"\\0a\\\\\"\n"
        "Text \"owned \\q text\"\n"
        "Side villain\n"
        "Secret 9\n"
        "Skipped 7\n"
        "Unknown 5\n"
        "Members[1].Level 12\n"
        "Members[1].Name \"Ovanukoro\"\n"
        "Attacks[0].Damage 30\n"
        "Attacks[0].Kind \"fire\"\n"
        "Attacks[0].Scale 0.25\n";
    RaidPtr a;
    containerUnpack(&kRaid, a.r, text.c_str());
    EXPECT_EQ(a.r->points, 42);
    EXPECT_FLOAT_EQ(a.r->score, 1.5f);
    char date[32];
    EXPECT_STREQ(timeSecondsToDateString(a.r->start, date, sizeof date), "2021-03-04 05:06:07");
    EXPECT_STREQ(a.r->title, "Veraviri  k");  // a quoted value keeps its blanks; cut to the buffer
    EXPECT_STREQ(a.r->notes, "two\nlines \"");
    EXPECT_STREQ(a.r->base, "Roreduzaro");
    // Two hex digits make one byte, so the eight digits fill the four-byte key.
    EXPECT_EQ(std::vector<uint8_t>(a.r->key, a.r->key + 4), (std::vector<uint8_t>{0x0a, 0xff, 0x10, 0xe0}));
    ASSERT_EQ(a.r->blob.length, 3);
    // The length is given explicitly because the first byte is zero; without it the expected
    // string would be empty.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(a.r->blob.data), 3), std::string("\0a\\", 3));
    EXPECT_STREQ(a.r->text, "owned \" text");
    EXPECT_EQ(a.r->side, 2);
    // The never-written flag holds back only writing, so a value in the text is still read.
    EXPECT_EQ(a.r->secret, 9);
    EXPECT_EQ(a.r->skipped, 0);
    EXPECT_EQ(a.r->members[1].level, 12);
    EXPECT_STREQ(a.r->members[1].name, "Ovanuko");
    ASSERT_EQ(eaSize(&a.r->attacks), 1);
    EXPECT_EQ(a.r->attacks[0]->damage, 30);
    EXPECT_STREQ(a.r->attacks[0]->kind, "fire");

    // Written back: zero and empty values and never-written rows are left out, and reading the
    // text into a fresh record writes the same text again.
    std::string out = packed(a.r);
    // Secret holds 9 here, so it is missing because of its flag and not because it is zero.
    EXPECT_EQ(out.find("Secret"), std::string::npos);
    EXPECT_EQ(out.find("Members[0]"), std::string::npos);
    EXPECT_NE(out.find("Points 42\n"), std::string::npos);
    EXPECT_NE(out.find("Members[1].Level 12\n"), std::string::npos);
    EXPECT_NE(out.find("Attacks[0].Kind \"fire\"\n"), std::string::npos);
    EXPECT_NE(out.find("Start \"2021-03-04 05:06:07\"\n"), std::string::npos);
    RaidPtr b;
    containerUnpack(&kRaid, b.r, out.c_str());
    // Comparing the two texts checks every written row at once.
    EXPECT_EQ(packed(b.r), out);
    EXPECT_EQ(b.r->blob.length, 3);
    EXPECT_STREQ(b.r->notes, a.r->notes);
}

TEST(ContainerText, GrowingArraysGrowToTheIndexWithinTheCap) {
    RaidPtr a;
    containerUnpack(&kRaid, a.r, "Attacks[0].Damage 1\nAttacks[2].Damage 3\n");
    // Index 2 needs three slots, so slot 1 is created as well and stays zeroed.
    ASSERT_EQ(eaSize(&a.r->attacks), 3);
    EXPECT_EQ(a.r->attacks[1]->damage, 0);
    EXPECT_EQ(a.r->attacks[2]->damage, 3);

    // An index at the cap, or a number too long to be one, is dropped and grows nothing; so
    // are indexes of nested records in place beyond their count.
    const char* dropped[] = {"Attacks[9999].Damage 5",   "Attacks[99999999999999999999].Damage 5",
                             "Attacks[-1].Damage 5",     "Attacks[x].Damage 5",
                             "Attacks[].Damage 5",       "Attacks[1]Damage 5",
                             "Members[3].Level 5",       "Attacks[1].Nothing 5"};
    for (const char* line : dropped) {
        containerUnpack(&kRaid, a.r, line);
        EXPECT_EQ(eaSize(&a.r->attacks), 3) << line;
    }
    // Members[2] is the last slot, so its zero shows that index 3 was not moved back to fit.
    EXPECT_EQ(a.r->members[2].level, 0);
    // The highest accepted index is 9998, which makes 9999 records, the bound the schema prints
    // for Attacks.
    containerUnpack(&kRaid, a.r, "Attacks[9998].Damage 5");
    EXPECT_EQ(eaSize(&a.r->attacks), 9999);
    EXPECT_EQ(a.r->attacks[9998]->damage, 5);
}

TEST(ContainerText, ReadingStopsAtAnUnparsableLine) {
    RaidPtr a;
    // Blank lines are passed over, but a name with no blank after it ends the reading, so Score
    // keeps its zero.
    containerUnpack(&kRaid, a.r, "\n\r\nPoints 1\nNoBlankHere\nScore 2\n");
    EXPECT_EQ(a.r->points, 1);
    EXPECT_EQ(a.r->score, 0.0f);
    // Reads into the same record again. An unclosed quote ends with its line and reading goes on;
    // the empty value then sets Points from 1 back to 0.
    containerUnpack(&kRaid, a.r, "Title \"unclosed\nNotes \"\"\nPoints \n");
    EXPECT_STREQ(a.r->title, "unclosed");
    EXPECT_EQ(a.r->notes == nullptr || a.r->notes[0] == '\0', true);
    EXPECT_EQ(a.r->points, 0);
}

TEST(ContainerText, SchemaAndHtmlDescribeEveryLeaf) {
    // Nested rows appear once, with their bound in the brackets. Secret is listed although it is
    // never written, while the ignored Skipped is not. Key shows 8 because its four bytes are
    // written as eight hex digits.
    char* schema = containerSchema(&kRaid);
    EXPECT_EQ(std::string(schema),
              "Points \"int4\" indexed\n"
              "Score \"float4\"\n"
              "Start \"datetime\"\n"
              "Title \"unicodestring[12]\"\n"
              "Notes \"ansistring[0]\"\n"
              "Base \"ansistring[0]\"\n"
              "Key \"ansistring[8]\"\n"
              "Blob \"binary(max)\"\n"
              "Text \"textblob\"\n"
              "Side \"attribute\"\n"
              "Secret \"int4\"\n"
              "Members[3].Level \"int4\"\n"
              "Members[3].Name \"ansistring[8]\"\n"
              "Attacks[9999].Damage \"int4\"\n"
              "Attacks[9999].Kind \"ansistring[0]\"\n"
              "Attacks[9999].Scale \"float4\"\n");
    estrDestroy(&schema);

    char* html = containerHtml(&kMembers, "Members");
    EXPECT_EQ(std::string(html),
              "<html><body><table cellspacing=0 cellpadding=3 width='100%'>\n"
              "<tr bgcolor='#eeeeee'><td valign=top>Members<td valign=top>table<td>members\n"
              "<tr><td>Level<td>int4<td>\n"
              "<tr><td>Name<td>ansistring[8]<td>\n"
              "</table>\n"
              "</body></html>\n");
    estrDestroy(&html);
    html = containerHtml(&kRaid, "Raid");
    // Only the start of the nested part is compared: a nested table sits inside a row of the outer
    // one.
    EXPECT_NE(std::string(html).find("<tr><td><td colspan=2><table cellspacing=0 cellpadding=3 width='100%'>\n"
                                     "<tr bgcolor='#eeeeee'><td valign=top>Attacks<td valign=top>table<td>attacks\n"),
              std::string::npos);
    estrDestroy(&html);
}

TEST(ContainerText, EstablishedCharacters) {
    struct Case {
        const char* text;
        bool established;
    };
    // The false cases have both a level above 10 and a badge value without a nonzero digit. Level
    // 10 passes with "000" and 11 does not; a missing Level or Badges line also passes.
    const Case cases[] = {
        {"Name \"Veraviri\"\n", true},
        {"Name x\nLevel 10\nBadges[0].Owned \"000\"\n", true},
        {"Name x\nLevel 11\n", true},
        {"Name x\nLevel 11\nBadges[0].Owned \"000\"\n", false},
        {"Name x\nLevel 30\nBadges[0].Owned \"\"\n", false},
        {"Name x\nLevel 30\nBadges[0].Owned \"0010\"\n", true},
        {"Level 30\nBadges[0].Owned \"000\"\n", true},   // "\nLevel" only after a line
    };
    for (const Case& c : cases) EXPECT_EQ(containerTextIsEstablished(c.text), c.established) << c.text;
}

// ---- Stores ----

std::vector<int> g_destroyed;
// The store callbacks are plain functions without a context argument, so they record their calls
// in globals that SetUp clears.
std::vector<int> g_updated;
void* createRaid(int id) {
    Raid* r = newRaid();
    r->points = -id;   // marks which id made it
    return r;
}
// Points must be read before the record is freed. It gives the negated id only while no update has
// overwritten it.
void destroyRaid(void* record) {
    g_destroyed.push_back(static_cast<Raid*>(record)->points);
    freeRaid(record);
}
void updateRaid(void*, int id) { g_updated.push_back(id); }

class ContainerStores : public ::testing::Test {
protected:
    void SetUp() override {
        g_destroyed.clear();
        g_updated.clear();
        store = ContainerStore{nullptr, 0, &kRaid, createRaid, destroyRaid, updateRaid};
    }
    // Destroys the records a test left behind. InvalidIdsAndClearing has already cleared its store
    // by then, so clearing an empty one has to work.
    void TearDown() override { cstoreClear(&store); }
    // The callback gets no context, so the lambda reaches the local vector through a static
    // pointer, set anew on each call. Sorting keeps the tests independent of the order in which
    // the store visits records.
    std::vector<int> walk() {
        static std::vector<int>* seen;
        std::vector<int> ids;
        seen = &ids;
        cstoreForEach(&store, [](void*, int id) { seen->push_back(id); });
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    ContainerStore store;
};

TEST_F(ContainerStores, DeletedIdsLeaveATombstoneAndComeBackOnUpdate) {
    auto* a = static_cast<Raid*>(cstoreAdd(&store));
    auto* b = static_cast<Raid*>(cstoreAdd(&store));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->points, -1);
    EXPECT_EQ(b->points, -2);
    EXPECT_EQ(cstoreGet(&store, 2, false), b);
    EXPECT_EQ(cstoreCount(&store), 2);

    // This frees the record, so a must not be used from here on.
    cstoreDelete(&store, 1);
    EXPECT_EQ(g_destroyed, (std::vector<int>{-1}));
    EXPECT_EQ(cstoreGet(&store, 1, false), nullptr);
    EXPECT_EQ(cstoreCount(&store), 1);
    EXPECT_EQ(walk(), (std::vector<int>{2}));
    cstoreDelete(&store, 1);   // already gone: a message, nothing destroyed
    EXPECT_EQ(g_destroyed.size(), 1u);

    // An update for the deleted id makes a new record in its place.
    Packet* sent = pktCreate(__FILE__, __LINE__);
    // The texts carry no ids; they must be sent in the same order as the id list built below.
    pktSendString(sent, "Points 77\nAttacks[1].Damage 4\n");
    pktSendString(sent, "Points 5\n");
    Packet* received = vtrtest::receivedCopy(sent);
    int* ids = nullptr;
    eaiPush(&ids, 1);
    eaiPush(&ids, 0);   // invalid: its text is read and dropped
    cstoreHandleUpdate(&store, &ids, false, received);
    EXPECT_EQ(bsGetErrorFlags(&received->stream), kBsErrorNone);
    EXPECT_TRUE(pktEnd(received));   // both texts read
    auto* again = static_cast<Raid*>(cstoreGet(&store, 1, false));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->points, 77);
    EXPECT_EQ(eaSize(&again->attacks), 2);
    // The update callback ran for id 1 alone and not for the invalid 0.
    EXPECT_EQ(g_updated, (std::vector<int>{1}));
    EXPECT_EQ(walk(), (std::vector<int>{1, 2}));

    // The next added id skips the live ones.
    cstoreDelete(&store, 2);
    auto* c = static_cast<Raid*>(cstoreAdd(&store));
    // Only id 1 is live at this point, yet the new id is 3: the just deleted 2 is not handed out
    // again.
    EXPECT_EQ(c->points, -3);

    eaiDestroy(&ids);
    eaiPush(&ids, 3);
    eaiPush(&ids, 3);
    // With the delete argument true no text is read, so no packet is needed. The second 3 finds
    // the record already gone.
    cstoreHandleUpdate(&store, &ids, true, nullptr);
    EXPECT_EQ(walk(), (std::vector<int>{1}));
    eaiDestroy(&ids);
    pktFree(received);
    pktFree(sent);
}

TEST_F(ContainerStores, InvalidIdsAndClearing) {
    // The last argument asks for a missing record to be made, but id 0 and a null store still give
    // null.
    EXPECT_EQ(cstoreGet(&store, 0, true), nullptr);
    EXPECT_EQ(cstoreGet(nullptr, 5, true), nullptr);
    EXPECT_EQ(cstoreCount(&store), 0);
    ASSERT_NE(cstoreGet(&store, 40, true), nullptr);
    ASSERT_NE(cstoreGet(&store, -7, true), nullptr);
    EXPECT_EQ(cstoreGet(&store, 40, true), cstoreGet(&store, 40, false));
    cstoreClear(&store);
    std::sort(g_destroyed.begin(), g_destroyed.end());
    // createRaid negates the id, so 40 leaves -40 and the accepted negative id -7 leaves 7.
    EXPECT_EQ(g_destroyed, (std::vector<int>{-40, 7}));
    EXPECT_EQ(cstoreCount(&store), 0);
    EXPECT_EQ(cstoreGet(&store, 40, false), nullptr);
}

TEST(ContainerReflect, ListsTravelWithoutTheirLocalEntries) {
    ContainerReflectInfo** list = nullptr;
    containerReflectAdd(&list, 1, 2, 3, 0);
    containerReflectAdd(&list, 4, 5, 6, kContainerReflectLocal);
    containerReflectAdd(&list, 700, 0, 90000, 1);
    Packet* sent = pktCreate(__FILE__, __LINE__);
    containerReflectSend(sent, &list);
    // The values run from 0 to one that needs more than 16 bits, to catch a width that cuts them.
    const int five[5] = {0, 1, 255, 65536, 7};
    containerSendFive(sent, five);
    Packet* received = vtrtest::receivedCopy(sent);
    ContainerReflectInfo** back = nullptr;
    containerReflectRecv(received, &back);
    ASSERT_EQ(eaSize(&back), 2);
    // The sum 1 + 2 + 3 shows that the first entry came through; the second one received is the
    // third added, as the local one was left out.
    EXPECT_EQ(back[0]->a + back[0]->b + back[0]->c, 6);
    EXPECT_EQ(back[0]->flags, 0);
    EXPECT_EQ(back[1]->a, 700);
    EXPECT_EQ(back[1]->c, 90000);
    EXPECT_EQ(back[1]->flags, 1);
    int got[5] = {};
    containerRecvFive(received, got);
    EXPECT_EQ(std::vector<int>(got, got + 5), std::vector<int>(five, five + 5));

    // A count the packet does not hold ends with the packet.
    Packet* shortOne = pktCreate(__FILE__, __LINE__);
    // Announces a million entries but sends just one value, so the packet runs out within the
    // first entry and nothing is kept.
    pktSendBitsPack(shortOne, 1, 1000000);
    pktSendBitsPack(shortOne, 1, 1);
    Packet* shortBack = vtrtest::receivedCopy(shortOne);
    ContainerReflectInfo** few = nullptr;
    containerReflectRecv(shortBack, &few);
    EXPECT_EQ(eaSize(&few), 0);

    containerReflectFree(&list);
    containerReflectFree(&back);
    containerReflectFree(&few);
    // Freeing also resets the caller's pointer to null.
    EXPECT_EQ(list, nullptr);
    for (Packet* p : {sent, received, shortOne, shortBack}) pktFree(p);
}

}  // namespace
