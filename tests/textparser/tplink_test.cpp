// The link, reference, function-call and unparsed token types in every form a record takes:
// text, bin images, packets, copies, comparison and measuring.
#include "textparser/textparser.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/earray.h"
#include "core/estring.h"
#include "core/refdict.h"
#include "core/simplebuf.h"
#include "net/packet.h"
#include "support/errorcapture.h"
#include "support/packetcopy.h"
#include "textparser/parserbin.h"
#include "textparser/parserlink.h"
#include "textparser/parserread.h"
#include "textparser/parserwrite.h"
#include "textparser/structnet.h"
#include "textparser/structops.h"
#include "textparser/tokenizer.h"

namespace {

using vtrtest::ErrorCapture;

// The record a link ends at. It is found by its name among one Set's powers, so two sets could
// each hold a power of the same name.
struct Power {
    char* name;
};
// The outer step of a link path. The set owns its name, its powers array and the powers in it, and
// TearDown frees them from the inside out.
struct Set {
    char* name;
    Power** powers;
};

// Root array that link paths are searched from. It is global because g_powerLinks holds its
// address. SetUp fills it for each test and TearDown empties it again.
Set** g_sets = nullptr;
// One pair for each step of the path: where the name is, then where the array for the next step
// is. For "Vokarim.Sezanti" the first pair matches Vokarim in g_sets and leads to its powers, and
// the second matches Sezanti there. The second pair has 0 for the array because a Power holds
// nothing further.
ParseLinkDesc g_powerLinks = {
    &g_sets, {{offsetof(Set, name), offsetof(Set, powers)}, {offsetof(Power, name), 0}}, nullptr,
    nullptr};

constexpr char kZoneDictionary[] = "TestLinkZones";

// The record under test, with a single and an array form of links and references. Links point at
// powers owned by the fixture, while the call trees, token lists and reference handles belong to
// the Holder and are released by StructClearFields.
struct Holder {
    Power* link;
    Power** links;
    void* zone;
    void** zones;
    FunctionCallNode** calls;
    // One entry for each Line keyword read, and each entry is itself an array of that line's token
    // strings.
    char*** lines;
    int level;
};

// Row numbers of kTable. The tests use them both to index the table and as the column argument of
// the token functions, so the order must follow the table's rows.
enum Row { kLink, kLinks, kZone, kZones, kCalls, kLines, kLevel };

// Every default cell is 0 here, which is why a zeroed Holder can be used without StructInitFields.
// USEROPTIONBIT_1 marks the unparsed row so that a sender can leave it out by mask. The empty row
// ends the table.
const ParseTableRow kTable[] = {
    {"Link", TOK_LINK_X | INDIRECT, offsetof(Holder, link), 0, &g_powerLinks, 0},
    {"Links", TOK_LINK_X | INDIRECT | EARRAY, offsetof(Holder, links), 0, &g_powerLinks, 0},
    {"Zone", TOK_REFERENCE_X | INDIRECT, offsetof(Holder, zone), 0, kZoneDictionary, 0},
    {"Zones", TOK_REFERENCE_X | INDIRECT | EARRAY, offsetof(Holder, zones), 0, kZoneDictionary, 0},
    {"Calls", TOK_FUNCTIONCALL_X | INDIRECT | EARRAY, offsetof(Holder, calls), 0, nullptr, 0},
    {"Line", TOK_UNPARSED_X | INDIRECT | EARRAY | USEROPTIONBIT_1, offsetof(Holder, lines), 0,
     nullptr, 0},
    {"Level", TOK_INT, offsetof(Holder, level), 0, nullptr, 0},
    {},
};

// Defaults: one that resolves, one that does not, one reference.
struct Defaults {
    Power* good;
    Power* bad;
    void* zone;
};
// For links and references the default cell carries a pointer to a text, cast to intptr_t, and not
// a number.
const ParseTableRow kDefaults[] = {
    {"Good", TOK_LINK_X | INDIRECT, offsetof(Defaults, good), intptr_t("Vokarim.Sezanti"),
     &g_powerLinks, 0},
    {"Bad", TOK_LINK_X | INDIRECT, offsetof(Defaults, bad), intptr_t("Vokarim.Nowhere"),
     &g_powerLinks, 0},
    {"Zone", TOK_REFERENCE_X | INDIRECT, offsetof(Defaults, zone), intptr_t("Azuvo"), kZoneDictionary, 0},
    {},
};

// Written just as the writer puts it out: rows in table order, CRLF line ends, a comma and space
// between elements, and quotes only around texts with a space. The first test compares the output
// with it character by character, so a change in spacing or order here breaks that test.
constexpr char kText[] =
    "Link Vokarim.Sezanti\r\n"
    "Links Vokarim.Toruvel, Ulvoro.Nemari\r\n"
    "Zone Azuvo\r\n"
    "Zones Belitar, \"Cora Venn\"\r\n"
    "Calls Pick( Fire, \"two words\", Hold( Oluma ) ), Wait\r\n"
    "Line Bravo, \"x y\", 3\r\n"
    "Line Charlie\r\n"
    "Level 4\r\n";

// Gives each test two empty records and a small tree of link targets: Vokarim with Sezanti and
// Toruvel, and Ulvoro with Nemari. It owns the targets and all packets, so a test that stops at a
// failed ASSERT still releases them.
class LinkTypes : public ::testing::Test {
protected:
    void SetUp() override {
        packetStartup(0);
        // SetUp runs before each test in the same process and TearDown leaves the dictionary
        // registered, so it is registered only if it is not there yet.
        if (!refGetDictionary(kZoneDictionary)) refRegisterStringDictionaryNoLookup(kZoneDictionary, false);
        Set* vokarim = set("Vokarim");
        sezanti = power(vokarim, "Sezanti");
        toruvel = power(vokarim, "Toruvel");
        nemari = power(set("Ulvoro"), "Nemari");
        for (Holder* h : {&a, &b})
            StructInitFields(sizeof(Holder), h, kTable);
    }
    // The order matters: the records go first, while the powers they point at still exist, then
    // the packets, then the link caches, and only after those the sets and powers themselves.
    void TearDown() override {
        for (Holder* h : {&a, &b})
            StructClearFields(kTable, h);
        for (Packet* p : packets)
            pktFree(p);
        // Must come before the powers are freed, because the next test builds new ones under the
        // same names and may not meet a result that belongs to the old ones.
        ParserLinkClearCaches(&g_powerLinks);
        for (int i = 0; i < eaSize(&g_sets); ++i) {
            for (int j = 0; j < eaSize(&g_sets[i]->powers); ++j) {
                std::free(g_sets[i]->powers[j]->name);
                std::free(g_sets[i]->powers[j]);
            }
            // The array handle is stored inside the set, so it has to be destroyed before the set
            // is freed.
            eaDestroy(&g_sets[i]->powers);
            std::free(g_sets[i]->name);
            std::free(g_sets[i]);
        }
        eaDestroy(&g_sets);
    }
    // Appends a zeroed set to g_sets. The array stores pointers, so the returned set stays at its
    // address when more sets are pushed.
    Set* set(const char* name) {
        auto* s = static_cast<Set*>(std::calloc(1, sizeof(Set)));
        s->name = strdup(name);
        eaPush(&g_sets, s);
        return s;
    }
    // Appends a zeroed power to the given set and returns it, so tests can compare link fields
    // with the very address.
    Power* power(Set* s, const char* name) {
        auto* p = static_cast<Power*>(std::calloc(1, sizeof(Power)));
        p->name = strdup(name);
        eaPush(&s->powers, p);
        return p;
    }
    // The writer builds an estring, which has to be released with estrDestroy, so the text is
    // copied out first. A null result is turned into an empty string.
    std::string textOf(const Holder& h) {
        char* text = nullptr;
        ParserWriteTextString(&text, kTable, &h);
        std::string s = text ? text : "";
        estrDestroy(&text);
        return s;
    }
    // Takes the address of the handle field, not its value, as the reference functions work on the
    // place where the handle is stored.
    std::string refText(void** handle) {
        char* text = nullptr;
        refHandleToText(&text, handle);
        std::string s = text ? text : "";
        estrDestroy(&text);
        return s;
    }
    // The packet is freed in TearDown, so callers must not free it.
    Packet* fresh() {
        Packet* p = pktCreate(__FILE__, __LINE__);
        packets.push_back(p);
        return p;
    }
    // Turns a sent packet into one to read from, under an id chosen by the test. Receiving code
    // compares ids to tell old from new, so a test can make a packet late just by giving it a
    // lower id than one already received.
    Packet* receivedAs(const Packet* sent, uint32_t id) {
        Packet* in = vtrtest::receivedCopy(sent);
        in->id = id;
        packets.push_back(in);
        return in;
    }

    Power* sezanti = nullptr;
    Power* toruvel = nullptr;
    Power* nemari = nullptr;
    Holder a{}, b{};
    std::vector<Packet*> packets;
};

TEST_F(LinkTypes, TextReadsAndWritesBackTheSameText) {
    ASSERT_TRUE(ParserReadText(kText, kTable, &a));
    // Compares addresses: a link read from text points at the fixture's own power.
    EXPECT_EQ(a.link, sezanti);
    ASSERT_EQ(eaSize(&a.links), 2);
    EXPECT_EQ(a.links[1], nemari);
    EXPECT_EQ(refText(&a.zone), "Azuvo");
    ASSERT_EQ(eaSize(&a.zones), 2);
    EXPECT_EQ(refText(&a.zones[1]), "Cora Venn");
    ASSERT_EQ(eaSize(&a.calls), 2);
    EXPECT_STREQ(a.calls[0]->text, "Pick");
    // The children are Fire, "two words" and Hold. Oluma is a child of Hold, one level further
    // down, and is not counted here.
    ASSERT_EQ(eaSize(&a.calls[0]->children), 3);
    EXPECT_STREQ(a.calls[0]->children[1]->text, "two words");
    // Two lines of one keyword are two elements, each of its tokens.
    ASSERT_EQ(eaSize(&a.lines), 2);
    // Bravo, "x y" and 3. The keyword Line is not stored as a token.
    ASSERT_EQ(eaSize(&a.lines[0]), 3);
    EXPECT_STREQ(a.lines[0][1], "x y");
    EXPECT_EQ(eaSize(&a.lines[1]), 1);

    EXPECT_EQ(textOf(a), std::string(kText) + "\r\n");  // the record ends with an empty line
    // The second reading uses the written text and not kText, so it shows that the output can be
    // parsed into an equal record.
    ASSERT_TRUE(ParserReadText(textOf(a).c_str(), kTable, &b));
    EXPECT_EQ(StructCompare(kTable, &a, &b), 0);
}

TEST_F(LinkTypes, AnUnknownLinkIsReportedAndKeepsTheFieldAndTheRecord) {
    // Set beforehand, since with a null field "kept" and "cleared" would look the same.
    a.link = toruvel;
    ErrorCapture errors;
    // The flag is state outside the fixture, so it is cleared to make the check below speak for
    // this reading only.
    parserClearErrorFlag();
    EXPECT_TRUE(ParserReadText("Link Vokarim.Nowhere\nLinks Vokarim.Sezanti, Gone, Ulvoro.Nemari\n"
                               "Level 2\n",
                               kTable, &a));
    EXPECT_FALSE(parserErrorFlag());
    EXPECT_EQ(a.link, toruvel);
    // In an array the value is left out and the rest of the line still read.
    ASSERT_EQ(eaSize(&a.links), 2);
    EXPECT_EQ(a.links[0], sezanti);
    EXPECT_EQ(a.links[1], nemari);
    EXPECT_EQ(a.level, 2);
    EXPECT_TRUE(errors.saw("Parser: couldn't link to parameter Vokarim.Nowhere. see "));
    EXPECT_TRUE(errors.saw("Parser: couldn't link to parameter Gone. see "));
    // One report for each unresolved name and nothing else.
    EXPECT_EQ(errors.count(), 2u);
}

TEST_F(LinkTypes, DefaultsResolveOrAreReported) {
    Defaults d{};
    ErrorCapture errors;
    StructInitFields(sizeof d, &d, kDefaults);
    // The default path is looked up when the record is initialised, so the targets must already
    // exist by then. SetUp has built them.
    EXPECT_EQ(d.good, sezanti);
    EXPECT_EQ(d.bad, nullptr);
    EXPECT_EQ(refText(&d.zone), "Azuvo");
    EXPECT_TRUE(errors.saw("default value Vokarim.Nowhere invalid for TOK_LINK"));
    EXPECT_EQ(errors.count(), 1u);
    // Releases the reference and clears its handle. The power behind the good link is not freed by
    // this, as TearDown still frees it.
    StructClearFields(kDefaults, &d);
    EXPECT_EQ(d.zone, nullptr);
}

// A link is stored as a pointer and written as a path, so writing needs the target to be found
// under g_sets. This one is on the stack and in no set.
TEST_F(LinkTypes, ALinkToARecordItsPathCannotNameIsNeverWritten) {
    Power stray = {const_cast<char*>("Stray")};
    a.link = &stray;
    a.level = 3;
    ErrorCapture errors;
    // In text only the bad row is dropped. Level and the closing empty line are still written.
    EXPECT_EQ(textOf(a), "Level 3\r\n\r\n");
    EXPECT_TRUE(errors.saw("bad pointer given to ParserMakeLinkString!\n"));

    SimpleBuf* out = SimpleBufOpenWrite(nullptr);
    int bytes = 0;
    // In binary the whole write fails instead of leaving out one row.
    EXPECT_FALSE(ParserWriteBinaryTable(out, kTable, &a, &bytes, 0, 0));
    EXPECT_TRUE(errors.saw("bad pointer given to StructLinkToString!\n"));
    SimpleBufClose(out);

    // A packet carries the empty text: the receiver holds none.
    b.link = sezanti;
    Packet* p = fresh();
    tokenWalker(kTable[kLink].type).senddiff(p, kTable, kLink, nullptr, &a, 0, true, true, false, 0,
                                            0);
    Packet* in = receivedAs(p, 1);
    tokenWalker(kTable[kLink].type).recvdiff(in, kTable, kLink, &b, 0, true, nullptr);
    EXPECT_EQ(b.link, nullptr);
    // The stray power goes out of scope before TearDown clears the record, so the pointer is taken
    // out here.
    a.link = nullptr;
}

TEST_F(LinkTypes, AFunctionCallTreeHasItsBinaryForm) {
    ASSERT_TRUE(ParserReadText("Calls Go( Up, Down )\n", kTable, &a));
    SimpleBuf* out = SimpleBufOpenWrite(nullptr);
    int bytes = 0;
    // Writes just the Calls column, so the image starts with the number of calls and has nothing
    // from the other rows. In total it takes 4 + 4 + 4 + 4 + 4 + 8 + 4 = 32 bytes, where "Down"
    // takes 8: two for the length, four letters and two of padding.
    ASSERT_TRUE(tokenWalker(kTable[kCalls].type).writebin(out, kTable, kCalls, &a, 0, &bytes, 0, 0));
    // count 1, "Go", count 2, "Up", count 0, "Down", count 0; Pascal strings padded to 4 bytes.
    const unsigned char expected[] = {1, 0, 0, 0, 2, 0, 'G', 'o',              //
                                      2, 0, 0, 0, 2, 0, 'U', 'p', 0, 0, 0, 0,  //
                                      4, 0, 'D', 'o', 'w', 'n', 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(out->size, sizeof expected);
    EXPECT_EQ(std::memcmp(out->data, expected, sizeof expected), 0);
    EXPECT_EQ(bytes, int(sizeof expected));
    SimpleBufClose(out);
}

TEST_F(LinkTypes, BinImagesRoundTripEveryType) {
    ASSERT_TRUE(ParserReadText(kText, kTable, &a));
    // Array size stays 2, so the reader must bring back a null at index 0 and Nemari still at
    // index 1.
    a.links[0] = nullptr;  // an absent element keeps its place
    SimpleBuf* out = SimpleBufOpenWrite(nullptr);
    int bytes = 0;
    ASSERT_TRUE(ParserWriteBinaryTable(out, kTable, &a, &bytes, 0, 0));
    SimpleBuf* in = SimpleBufSetData(out->data, out->size);
    int read = 0;
    ASSERT_TRUE(ParserReadBinaryTable(in, kTable, &b, &read));
    // Both sides count bytes, and equal counts show that the reader stopped where the writer did.
    EXPECT_EQ(read, bytes);
    EXPECT_EQ(StructCompare(kTable, &a, &b), 0);
    EXPECT_EQ(b.link, sezanti);
    ASSERT_EQ(eaSize(&b.links), 2);
    EXPECT_EQ(b.links[0], nullptr);
    EXPECT_EQ(b.links[1], nemari);
    EXPECT_EQ(refText(&b.zones[1]), "Cora Venn");
    SimpleBufClose(in);
    SimpleBufClose(out);

    // A link text longer than any link is a damaged file.
    std::string image(4, '\0');
    // A Pascal string of 0x90 = 144 letters: two length bytes, the letters and two of padding make
    // 148, a multiple of 4. All the letters are present, so the refusal comes from the length and
    // not from data running out.
    image += std::string("\x90\x00", 2) + std::string(0x90, 'v') + std::string(2, '\0');
    SimpleBuf* damaged = SimpleBufSetData(image.data() + 4, image.size() - 4);
    Holder c{};
    ErrorCapture errors;
    EXPECT_FALSE(tokenWalker(kTable[kLink].type).readbin(damaged, kTable, kLink, &c, 0, &read));
    EXPECT_EQ(c.link, nullptr);
    SimpleBufClose(damaged);
}

TEST_F(LinkTypes, ComparisonFollowsTextsWithoutRegardToCase) {
    // Two texts to be parsed into separate records, and the sign expected from comparing the first
    // with the second. The first row that differs decides, in table order: in the pair with Level
    // 1, Link comes before Level and settles it.
    struct Case {
        const char* first;
        const char* second;
        int sign;
    } cases[] = {
        {"Calls Pick( Fire )\n", "Calls PICK( fire )\n", 0},
        {"Calls Pick( Fire )\n", "Calls Pick( Fire, Ice )\n", -1},  // fewer children
        {"Calls Pick\n", "Calls Pick( Fire )\n", -1},
        {"Calls Able\n", "Calls Bell\n", -1},
        {"Line a, B\n", "Line A, b\n", 0},
        {"Line a, b, c\n", "Line a, b\n", 1},  // more tokens
        {"Link Vokarim.Toruvel\n", "Link Vokarim.Sezanti\n", 1},
        {"Level 1\n", "Link Vokarim.Sezanti\n", -1},  // an absent link below a present one
        {"Zone azuvo\n", "Zone AZUVO\n", 0},
        {"Zone Able\n", "Zones Able\n", 1},
    };
    for (const Case& c : cases) {
        Holder x{}, y{};
        ASSERT_TRUE(ParserReadText(c.first, kTable, &x)) << c.first;
        ASSERT_TRUE(ParserReadText(c.second, kTable, &y)) << c.second;
        int result = StructCompare(kTable, &x, &y);
        // Reduces the result to -1, 0 or 1, since only its sign is of interest: -7 gives 0 - 1 =
        // -1.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.first << " / " << c.second;
        StructClearFields(kTable, &x);
        StructClearFields(kTable, &y);
    }
}

// A bump allocator: every byte a deep copy takes comes from one block (each piece aligned, the
// bytes asked for counted).
struct Arena {
    // Sized once before the copy. Growing it later would move the block and leave every piece
    // handed out so far dangling.
    std::vector<unsigned char> bytes;
    size_t used = 0;
    size_t asked = 0;
    static void* take(void* context, size_t n) {
        auto* arena = static_cast<Arena*>(context);
        // Counts the size before rounding, so the sum can be compared with StructGetMemoryUsage.
        arena->asked += n;
        // Rounds up to a multiple of 8: 5 becomes 12 & ~7 = 8, while 8 becomes 15 & ~7 = 8 and
        // stays as it is.
        size_t rounded = (n + 7) & ~size_t(7);
        if (arena->used + rounded > arena->bytes.size()) return nullptr;
        void* p = arena->bytes.data() + arena->used;
        arena->used += rounded;
        return p;
    }
};

TEST_F(LinkTypes, CopiesOwnTheirTreesListsAndHandles) {
    ASSERT_TRUE(ParserReadText(kText, kTable, &a));
    StructCopy(&b, kTable, &a, sizeof(Holder));
    EXPECT_EQ(StructCompare(kTable, &a, &b), 0);
    EXPECT_EQ(b.link, sezanti);  // the same target, not a copy of it
    EXPECT_NE(b.calls[0], a.calls[0]);
    // The token strings themselves are copied, not only the arrays that hold them.
    EXPECT_NE(b.lines[0][0], a.lines[0][0]);
    EXPECT_TRUE(refHandleIsSet(&b.zone));
    EXPECT_TRUE(refHandleIsSet(&b.zones[1]));
    // Copying over a record frees what it held (the leak checker sees the rest).
    ASSERT_TRUE(ParserReadText("Calls Other\nLine z\nZones Dalo\n", kTable, &b));
    StructCopyFields(kTable, &a, &b, 0, 0);
    EXPECT_EQ(StructCompare(kTable, &a, &b), 0);
    // With the source cleared, the text read from b next can only come from b's own handle.
    StructClearFields(kTable, &a);
    EXPECT_EQ(refText(&b.zones[0]), "Belitar");

    // A copy into one allocator takes exactly the bytes measured.
    size_t size = StructGetMemoryUsage(kTable, &b, sizeof(Holder));
    Arena arena;
    // Rounding adds at most 7 bytes to a piece, so the extra 512 bytes cover at least 73 pieces.
    arena.bytes.resize(size + 8 * 64);
    auto* copy = static_cast<Holder*>(StructAllocInit(nullptr, sizeof(Holder), kTable, &b,
                                                      Arena::take, &arena));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(arena.asked, size);
    EXPECT_EQ(StructCompare(kTable, copy, &b), 0);
    // References are released one by one because they are held in the dictionary.
    // StructClearFields is not used on this copy, as its memory belongs to the arena's vector and
    // not to the heap.
    refClearHandle(&copy->zone);
    for (int i = 0; i < eaSize(&copy->zones); ++i)
        refClearHandle(&copy->zones[i]);
}

TEST_F(LinkTypes, MeasuredSizesAreTheHeapBytesOwned) {
    ASSERT_TRUE(ParserReadText("Line ab, c\nCalls f( x )\n", kTable, &a));
    // The token array plus "ab" and "c", each with its terminating null.
    size_t line = eaMemUsage(&a.lines[0]) + 3 + 2;
    // Two nodes, f and x, their texts of two bytes each with the null, and the children array of
    // f. Leaf x has no array to count.
    size_t call = 2 * sizeof(FunctionCallNode) + 2 + 2 + eaMemUsage(&a.calls[0]->children);
    // With 0 as the record size, only the memory hanging off the record is measured.
    EXPECT_EQ(StructGetMemoryUsage(kTable, &a, 0),
              eaMemUsage(&a.lines) + line + eaMemUsage(&a.calls) + call);
}

TEST_F(LinkTypes, PacketsCarryLinksReferencesAndTreesButNotUnparsedLines) {
    ASSERT_TRUE(ParserReadText(kText, kTable, &a));
    ErrorCapture errors;
    Packet* p = fresh();
    ParserSendStructDiff(p, kTable, nullptr, &a, true, false, 0, 0);
    EXPECT_TRUE(errors.saw("Trying to send an invalid token type!  (xx_senddiff not implemented)"));
    // Remembers for each field the id of the packet that last set it. The same slots serve all
    // receives in this test, so the ids 5, 9, 7 and 10 are judged against one another.
    ParseRecvSlot* ids = nullptr;
    Packet* in = receivedAs(p, 5);
    ParserRecvStructFields(kTable, in, &b, &ids, false);
    EXPECT_TRUE(
        errors.saw("Trying to receive an invalid token type!  (xx_recvdiff not implemented)"));
    // Nothing of the unparsed field travelled, so the fields after it arrive in step.
    EXPECT_TRUE(pktEnd(in));
    EXPECT_EQ(bsGetErrorFlags(&in->stream), kBsErrorNone);
    EXPECT_EQ(b.level, 4);
    EXPECT_EQ(b.link, sezanti);
    ASSERT_EQ(eaSize(&b.links), 2);
    EXPECT_EQ(b.links[1], nemari);
    EXPECT_EQ(refText(&b.zones[1]), "Cora Venn");
    EXPECT_EQ(eaSize(&b.lines), 0);
    StructClearFields(kTable, &a);
    StructClearFields(kTable, &b);

    // Senders leave unparsed fields out by mask; an older packet changes nothing, a newer one
    // sets what it carries, an unknown path included (to none).
    ASSERT_TRUE(ParserReadText("Link Vokarim.Toruvel\nCalls Hold\nZone Ilo\n", kTable, &a));
    // Drops the reports about the unparsed field, so the count of 0 below covers the masked
    // packets alone.
    errors.clear();
    Packet* newer = fresh();
    ParserSendStructDiff(newer, kTable, nullptr, &a, true, false, 0, USEROPTIONBIT_1);
    Packet* late = fresh();
    // The second text must not mix with the first, so the record is emptied between the two
    // packets.
    StructClearFields(kTable, &a);
    ASSERT_TRUE(ParserReadText("Link Ulvoro.Nemari\nCalls Drop\nZone Umo\n", kTable, &a));
    ParserSendStructDiff(late, kTable, nullptr, &a, true, false, 0, USEROPTIONBIT_1);
    // The packet with id 9 arrives first and the one with id 7 second. As 7 is below 9, its fields
    // are read but not stored, and b keeps Toruvel, Hold and Ilo.
    ParserRecvStructFields(kTable, receivedAs(newer, 9), &b, &ids, false);
    ParserRecvStructFields(kTable, receivedAs(late, 7), &b, &ids, false);
    EXPECT_EQ(errors.count(), 0u);
    EXPECT_EQ(b.link, toruvel);
    ASSERT_EQ(eaSize(&b.calls), 1);
    EXPECT_STREQ(b.calls[0]->text, "Hold");
    EXPECT_EQ(refText(&b.zone), "Ilo");

    // A record difference built by hand: a 1 bit for a field to follow, its row number, its value,
    // and a 0 bit for the end.
    Packet* unknown = fresh();
    pktSendBits(unknown, 1, 1);
    pktSendBitsPack(unknown, 1, kLink);
    pktSendString(unknown, "Vokarim.Gone");
    pktSendBits(unknown, 1, 0);
    ParserRecvStructFields(kTable, receivedAs(unknown, 10), &b, &ids, false);
    // Id 10 is newer than 9, so the field is set. Unlike reading text, where an unknown path keeps
    // the old link, a packet clears it.
    EXPECT_EQ(b.link, nullptr);
    ParserFreeRecvIds(kTable, &ids);
}

TEST_F(LinkTypes, DeeplyNestedTreesFromOutsideAreRefused) {
    // A packet nesting past the limit is marked damaged rather than read to the end.
    Packet* p = fresh();
    // Runs from 0 to the limit plus 1 inclusive, so it nests limit + 2 calls, each the only child
    // of the one before.
    for (int i = 0; i <= kFunctionCallDepthMax + 1; ++i) {
        pktSendBitsAuto(p, 1);
        pktSendString(p, "n");
    }
    // The innermost call has no children, so the tree is complete and its depth alone can be the
    // reason to refuse it.
    pktSendBitsAuto(p, 0);
    Packet* in = receivedAs(p, 1);
    tokenWalker(kTable[kCalls].type).recvdiff(in, kTable, kCalls, &b, 0, true, nullptr);
    EXPECT_NE(bsGetErrorFlags(&in->stream), kBsErrorNone);
    // The part read before the refusal is not left in the record.
    EXPECT_EQ(eaSize(&b.calls), 0);

    SimpleBuf* out = SimpleBufOpenWrite(nullptr);
    // The same tree in its binary form, with 32-bit counts and padded strings.
    for (int i = 0; i <= kFunctionCallDepthMax + 1; ++i) {
        SimpleBufWriteU32(out, 1);
        WritePascalString(out, "n");
    }
    SimpleBufWriteU32(out, 0);
    SimpleBuf* image = SimpleBufSetData(out->data, out->size);
    int bytes = 0;
    EXPECT_FALSE(tokenWalker(kTable[kCalls].type).readbin(image, kTable, kCalls, &b, 0, &bytes));
    SimpleBufClose(image);
    SimpleBufClose(out);
}

TEST_F(LinkTypes, StringFormsOfLinksAndReferences) {
    const TokenOps& links = tokenWalker(kTable[kLink].type);
    char buffer[64];
    EXPECT_TRUE(links.tostring(kTable, kLink, &a, 0, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "");  // no link
    // Names are matched without regard to case.
    EXPECT_TRUE(links.fromstring(kTable, kLink, &a, 0, "vokarim.toruvel"));
    EXPECT_EQ(a.link, toruvel);
    EXPECT_FALSE(links.fromstring(kTable, kLink, &a, 0, "Vokarim.Gone"));
    EXPECT_EQ(a.link, toruvel);  // unchanged
    EXPECT_TRUE(links.tostring(kTable, kLink, &a, 0, buffer, sizeof buffer));
    // The text has the spelling given to fromstring and not that of the records' names, so compare
    // such texts without regard to case.
    EXPECT_STREQ(buffer, "vokarim.toruvel");
    // The path needs 15 characters and a null, 16 bytes in all.
    EXPECT_FALSE(links.tostring(kTable, kLink, &a, 0, buffer, 8));  // does not fit
    // Empty text is a valid value meaning no link, and differs from an unknown path, which fails
    // and changes nothing.
    EXPECT_TRUE(links.fromstring(kTable, kLink, &a, 0, ""));
    EXPECT_EQ(a.link, nullptr);

    const TokenOps& zones = tokenWalker(kTable[kZones].type);
    // An array is given as one text with its elements separated by commas, and comes back in the
    // same form.
    EXPECT_TRUE(zones.fromstring(kTable, kZones, &a, 0, "Erun, Fask"));
    EXPECT_TRUE(zones.tostring(kTable, kZones, &a, 0, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "Erun, Fask");
}

}  // namespace
