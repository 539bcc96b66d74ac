// Record operations over whole tables (initialise, clear, copy, compare, measure) and the
// function-call trees, in memory, in their binary form and over packets.
#include "textparser/structops.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/earray.h"
#include "core/simplebuf.h"
#include "core/stashtable.h"
#include "net/packet.h"
#include "support/packetcopy.h"
#include "textparser/tokenstore.h"

namespace {

// The row table reaches these fields by byte offset, so they can move freely as long as the table
// uses offsetof. noteSize has no row of its own; the Note row names it as the place where the
// length of note is kept.
struct Hero {
    int level;
    char* name;
    char** titles;
    int* scores;
    float speed[3];
    int32_t noteSize;
    void* note;
    int serverOnly;
    char tag[8];
    StashTable friends;
};

// A row's position is the column number passed to the token store calls, here 1 for Name, 3 for
// Titles and 4 for Scores, so inserting a row above them shifts those numbers. The fourth value
// depends on the row type: the default 7 for Level, the element count 3 for Speed, the offset of
// the length for Note, the buffer size 8 for Tag. Alias shares its offset with Name, so one
// pointer is described by two rows.
const ParseTableRow kHero[] = {
    {"Level", TOK_INT, offsetof(Hero, level), 7, nullptr, 0},
    {"Name", TOK_FIXEDSTRING | INDIRECT, offsetof(Hero, name), 0, nullptr, 0},
    {"Alias", TOK_FIXEDSTRING | INDIRECT | REDUNDANTNAME, offsetof(Hero, name), 0, nullptr, 0},
    {"Titles", TOK_FIXEDSTRING | INDIRECT | EARRAY | POOL_STRING, offsetof(Hero, titles), 0,
     nullptr, 0},
    {"Scores", TOK_INT | EARRAY, offsetof(Hero, scores), 0, nullptr, 0},
    {"Speed", TOK_F32 | FIXED_ARRAY, offsetof(Hero, speed), 3, nullptr, 0},
    {"Note", TOK_POINTER_X | INDIRECT, offsetof(Hero, note), offsetof(Hero, noteSize), nullptr, 0},
    {"ServerOnly", TOK_INT | SERVER_ONLY, offsetof(Hero, serverOnly), 0, nullptr, 0},
    {"Tag", TOK_FIXEDSTRING, offsetof(Hero, tag), 8, nullptr, 0},
    {"Friends", TOK_STASHTABLE_X | INDIRECT, offsetof(Hero, friends), 0, nullptr, 0},
    {},
};

// Starts by overwriting the whole record, so call it only on one that owns nothing yet, or the old
// pointers are lost. The caller releases the contents with StructClearFields.
void fill(Hero* h) {
    StructInitFields(sizeof *h, h, kHero);
    tokenStoreSetString(1, kHero, h, 0, "Veraviri Tosk", nullptr, nullptr);
    // Index -1 appends, so Warden becomes titles[0] and Ember titles[1]. The scores below work the
    // same way and put the final 5 at index 4, which the copy test reads.
    for (const char* t : {"Warden", "Ember"})
        tokenStoreSetString(3, kHero, h, -1, t, nullptr, nullptr);
    for (int s : {3, 1, 4, 1, 5})
        tokenStoreSetInt(4, kHero, h, -1, s);
    h->speed[1] = 2.5f;
    // Five raw bytes with no terminator, so noteSize is the only record of the length and the
    // tests compare with memcmp rather than as a string.
    h->note = std::malloc(5);
    std::memcpy(h->note, "notes", 5);
    h->noteSize = 5;
    h->serverOnly = 99;
    std::strcpy(h->tag, "Ilo");
    h->friends = stashTableCreateWithStringKeys(8, kStashCreateCopyKeys, __FILE__, __LINE__);
    stashAddInt(h->friends, "Oruvane", 1, false);
}

TEST(StructOps, InitialisingZeroesAndAppliesDefaults) {
    Hero h;
    // The nonzero pattern makes a byte that initialising skips show up in the memcmp below.
    std::memset(&h, 0xAB, sizeof h);
    StructInitFields(sizeof h, &h, kHero);
    EXPECT_EQ(h.level, 7);
    Hero zero{};
    zero.level = 7;
    EXPECT_EQ(std::memcmp(&h, &zero, sizeof h), 0);
}

TEST(StructOps, ACopyOutlivesItsSource) {
    Hero source{}, copy{};
    fill(&source);
    StructInitFields(sizeof copy, &copy, kHero);
    // StructCopy takes the destination first, while StructCopyFields takes the table and then the
    // source first.
    ASSERT_TRUE(StructCopy(&copy, kHero, &source, sizeof source));
    EXPECT_EQ(StructCompare(kHero, &source, &copy), 0);
    EXPECT_NE(copy.name, source.name);
    EXPECT_EQ(copy.titles[0], source.titles[0]);  // pooled texts are shared, not copied
    EXPECT_NE(copy.scores, source.scores);
    // Cleared before the copy is read, so a pointer shared by mistake would now lead to freed
    // memory or a changed value.
    StructClearFields(kHero, &source);
    EXPECT_STREQ(copy.name, "Veraviri Tosk");
    EXPECT_EQ(copy.scores[4], 5);
    EXPECT_EQ(std::memcmp(copy.note, "notes", 5), 0);
    int value = 0;
    // Added as "Oruvane" and found as "oruvane": the copied table must still ignore case in its
    // keys.
    EXPECT_TRUE(stashFindInt(copy.friends, "oruvane", &value));
    copy.level = 8;
    Hero blank{};
    StructInitFields(sizeof blank, &blank, kHero);
    // 8 against the default 7 gives a positive result, although the two records differ in later
    // rows as well.
    EXPECT_GT(StructCompare(kHero, &copy, &blank), 0);  // the level decides first
    StructClearFields(kHero, &copy);
}

// Records in place inside a growing array of records: emptying the outer record frees what
// each nested one holds (the leak check sees what is missed) and leaves their fields empty, and
// a nested table with nothing to free keeps its numbers.
struct Spot {
    float x, y;
};
struct Badge {
    char* text;
    int32_t* ranks;
};
struct Keeper {
    Spot spot;
    Badge badge;
};
struct Camp {
    Keeper** keepers;
};
const ParseTableRow kSpot[] = {
    {"X", TOK_F32, offsetof(Spot, x), 0, nullptr, 0},
    {"Y", TOK_F32, offsetof(Spot, y), 0, nullptr, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};
const ParseTableRow kBadge[] = {
    {"Text", TOK_FIXEDSTRING | INDIRECT, offsetof(Badge, text), 0, nullptr, 0},
    {"Ranks", TOK_INT | EARRAY, offsetof(Badge, ranks), 0, nullptr, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};
// For a nested record the fourth value is its size and the fifth the table describing it. Spot and
// Badge lie inside Keeper itself, so clearing may free what they point to but never the records
// themselves.
const ParseTableRow kKeeper[] = {
    {"Spot", TOK_EMBEDDEDSTRUCT, offsetof(Keeper, spot), sizeof(Spot), kSpot, 0},
    {"Badge", TOK_EMBEDDEDSTRUCT, offsetof(Keeper, badge), sizeof(Badge), kBadge, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};
// INDIRECT with EARRAY means an array of pointers, each to a Keeper allocated on its own, unlike
// the in-place records above.
const ParseTableRow kCamp[] = {
    {"Keeper", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(Camp, keepers), sizeof(Keeper), kKeeper,
     0},
    {},
};

TEST(StructOps, ClearingEmptiesRecordsHeldInPlace) {
    Camp camp{};
    for (int i = 0; i < 3; ++i) {
        // The zeroed block matters: eaiPush below starts a new array from a null ranks pointer.
        auto* k = static_cast<Keeper*>(std::calloc(1, sizeof(Keeper)));
        k->spot = {float(i), 2};
        k->badge.text = static_cast<char*>(std::malloc(8));
        std::strcpy(k->badge.text, "Oskel");
        eaiPush(&k->badge.ranks, i);
        eaPush(&camp.keepers, k);
    }
    // Lives on the stack so that its fields can still be inspected after clearing, which is not
    // possible for the keepers freed along with the camp.
    Keeper alone{};
    alone.spot = {5, 6};
    alone.badge.text = static_cast<char*>(std::malloc(8));
    std::strcpy(alone.badge.text, "Tamaru");
    eaiPush(&alone.badge.ranks, 4);
    StructClearFields(kKeeper, &alone);
    EXPECT_EQ(alone.badge.text, nullptr);
    EXPECT_EQ(alone.badge.ranks, nullptr);
    EXPECT_EQ(alone.spot.x, 5);
    StructClearFields(kCamp, &camp);
    EXPECT_EQ(camp.keepers, nullptr);
}

// Passed as the allocator's context pointer. It owns every block until it is destroyed, so a copy
// made through it must not be cleared or freed separately, nor used after the arena is gone.
struct CountingArena {
    size_t total = 0;
    std::vector<void*> blocks;
    static void* allocate(void* self, size_t size) {
        auto* arena = static_cast<CountingArena*>(self);
        // Adds the size asked for, not the size allocated: a request for 0 gets a one-byte block
        // but leaves the total unchanged, so the total stays comparable with the measured size.
        arena->total += size;
        arena->blocks.push_back(std::calloc(1, size ? size : 1));
        return arena->blocks.back();
    }
    ~CountingArena() {
        for (void* b : blocks)
            std::free(b);
    }
};

TEST(StructOps, MemoryUsageIsWhatADeepCopyTakes) {
    Hero source{};
    fill(&source);
    CountingArena arena;
    auto* copy = static_cast<Hero*>(
        StructAllocInit(nullptr, sizeof source, kHero, &source, CountingArena::allocate, &arena));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(arena.total, StructGetMemoryUsage(kHero, &source, sizeof source));
    EXPECT_EQ(StructCompare(kHero, &source, copy), 0);
    // Everything the copy points to lies in the arena.
    auto inArena = [&](const void* p) {
        // Matches only the start of a block, so a pointer into the middle of one counts as
        // outside.
        for (void* b : arena.blocks)
            if (b == p) return true;
        return false;
    };
    EXPECT_TRUE(inArena(copy->name));
    EXPECT_TRUE(inArena(copy->titles[1]));  // the pool is not the block's: texts are copied in
    EXPECT_TRUE(inArena(copy->note));
    // An array's block begins at its header and the elements follow, so the header address is
    // looked up instead of scores itself.
    EXPECT_TRUE(inArena(const_cast<EArrayHeader*>(eaHeaderOf(copy->scores))));
    StructClearFields(kHero, &source);
}

TEST(StructOps, CopyingFieldsByMask) {
    Hero source{}, dest{};
    fill(&source);
    StructInitFields(sizeof dest, &dest, kHero);
    StructCopyFields(kHero, &source, &dest, SERVER_ONLY, 0);
    EXPECT_EQ(dest.serverOnly, 99);
    EXPECT_EQ(dest.name, nullptr);                            // not SERVER_ONLY: left alone
    StructCopyFields(kHero, &source, &dest, 0, SERVER_ONLY);  // no include mask: every row
    EXPECT_STREQ(dest.name, "Veraviri Tosk");
    EXPECT_EQ(eaSize(&dest.scores), 5);
    // Reset from 99 so that an unwanted copy in the next call would be seen.
    dest.serverOnly = 0;
    StructCopyFields(kHero, &source, &dest, SERVER_ONLY, SERVER_ONLY);
    EXPECT_EQ(dest.serverOnly, 0);  // a row sharing a bit with the exclude mask is left out
    // The previous full copy made the other rows equal, so 99 against 0 in ServerOnly decides the
    // result.
    EXPECT_GT(StructCompare(kHero, &source, &dest), 0);
    StructClearFields(kHero, &source);
    StructClearFields(kHero, &dest);
}

// Builds a heap node that takes over the given children, so a child must not be placed under two
// parents. The text is duplicated so the tree never holds a string literal, and freeing the root
// releases it all.
FunctionCallNode* node(const char* text, std::vector<FunctionCallNode*> children = {}) {
    auto* n = static_cast<FunctionCallNode*>(std::calloc(1, sizeof(FunctionCallNode)));
    n->text = text ? strdup(text) : nullptr;
    for (FunctionCallNode* c : children)
        eaPush(&n->children, c);
    return n;
}

// Compares text, child count and child order recursively. Null and empty text count as equal, but
// a null node equals only another null node.
bool sameTree(const FunctionCallNode* a, const FunctionCallNode* b) {
    if (!a || !b) return a == b;
    if (std::strcmp(a->text ? a->text : "", b->text ? b->text : "") != 0) return false;
    if (eaSize(&a->children) != eaSize(&b->children)) return false;
    for (int i = 0; i < eaSize(&a->children); ++i)
        if (!sameTree(a->children[i], b->children[i])) return false;
    return true;
}

TEST(FunctionCalls, BinaryFormReadsBackAndDropsNodesWithoutText) {
    FunctionCallNode** nodes = nullptr;
    eaPush(&nodes, node("a", {node("b"), node("c", {node("d")})}));
    eaPush(&nodes, node("", {node("lost")}));
    eaPush(&nodes, node("e"));
    SimpleBuf* out = SimpleBufOpenWrite(nullptr);
    int bytes = 0;
    ASSERT_TRUE(FunctionCallWriteBin(out, nodes, &bytes));
    EXPECT_EQ(size_t(bytes), out->size);
    SimpleBuf* in = SimpleBufSetData(out->data, out->size);
    FunctionCallNode** back = nullptr;
    // Reset so that the count left by the write cannot satisfy the check after the read.
    bytes = 0;
    ASSERT_TRUE(FunctionCallReadBin(in, &back, &bytes));
    EXPECT_EQ(size_t(bytes), out->size);
    ASSERT_EQ(eaSize(&back), 2);  // the empty node went with its child; "e" still read
    EXPECT_TRUE(sameTree(back[0], nodes[0]));
    EXPECT_TRUE(sameTree(back[1], nodes[2]));
    SimpleBufClose(in);
    in = SimpleBufSetData(out->data, 10);  // cut short
    // Ten bytes hold the top count (4) and the text entry of "a" (4), then end halfway through its
    // child count. The array is freed even though the read failed, since nodes may already have
    // been added.
    FunctionCallNode** partial = nullptr;
    EXPECT_FALSE(FunctionCallReadBin(in, &partial, &bytes));
    FunctionCallFreeArray(&partial);
    SimpleBufClose(in);
    SimpleBufClose(out);

    // A leaf pair under one node: count 1, the text, count 2, then each leaf with count 0.
    FunctionCallNode** pair = nullptr;
    eaPush(&pair, node("f", {node("g"), node("h")}));
    out = SimpleBufOpenWrite(nullptr);
    bytes = 0;
    FunctionCallWriteBin(out, pair, &bytes);
    // 28 bytes: 4 for the top count, then 8 for each of the three nodes. A one-letter text takes 4
    // of those, a two-byte length of 1, the letter and a zero byte, and the child count takes the
    // other 4.
    const unsigned char expected[] = {1,   0, 0, 0, 1, 0, 'f', 0, 2,   0, 0, 0, 1, 0,
                                      'g', 0, 0, 0, 0, 0, 1,   0, 'h', 0, 0, 0, 0, 0};
    ASSERT_EQ(out->size, sizeof expected);
    EXPECT_EQ(std::memcmp(out->data, expected, sizeof expected), 0);
    SimpleBufClose(out);
    for (FunctionCallNode*** list : {&nodes, &back, &pair})
        FunctionCallFreeArray(list);
}

TEST(FunctionCalls, PacketsCopiesAndSizes) {
    FunctionCallNode** nodes = nullptr;
    eaPush(&nodes, node("Power", {node("Blast"), node("Ray", {node("2")})}));
    packetStartup(0);
    Packet* pkt = pktCreate(__FILE__, __LINE__);
    FunctionCallSend(pkt, nodes);
    Packet* in = vtrtest::receivedCopy(pkt);
    FunctionCallNode** back = nullptr;
    // Receiving into an array that already has an entry must replace it: the size is 1 afterwards,
    // not 2.
    eaPush(&back, node("replaced"));
    FunctionCallRecv(in, &back);
    ASSERT_EQ(eaSize(&back), 1);
    EXPECT_TRUE(sameTree(back[0], nodes[0]));
    pktFree(in);
    pktFree(pkt);

    CountingArena arena;
    // This copy belongs to the arena and goes with it, so it is not passed to FunctionCallFree.
    // The one made below with a null allocator is, because nothing else owns it.
    FunctionCallNode* copy = FunctionCallCopy(nodes[0], CountingArena::allocate, &arena);
    EXPECT_TRUE(sameTree(copy, nodes[0]));
    EXPECT_EQ(arena.total, FunctionCallMemSize(nodes[0]));
    FunctionCallNode* heapCopy = FunctionCallCopy(nodes[0], nullptr, nullptr);
    EXPECT_TRUE(sameTree(heapCopy, nodes[0]));
    FunctionCallFree(heapCopy);
    FunctionCallFreeArray(&nodes);
    FunctionCallFreeArray(&back);
}

}  // namespace
