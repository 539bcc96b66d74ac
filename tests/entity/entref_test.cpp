// Entity references: the bit layout, resolving through reused slots and moved players, and
// the text form.
#include "entity/entref.h"

#include <string>

#include "entfixture.h"

using namespace enttest;

namespace {

using EntityRefs = EntTest;

Entity* critterAt(int uniqueId) {
    Entity* e = entAlloc();
    e->uniqueId = uniqueId;
    return e;
}

Entity* playerAt(int dbId) {
    Entity* e = entAlloc();
    e->dbId = dbId;
    entTrackDbId(e);
    return e;
}

TEST_F(EntityRefs, Layout) {
    Entity* c = critterAt(int(0x80000123u));  // bit 31 of the unique id is not kept
    Entity* p = playerAt(0x1234);
    EXPECT_EQ(erGetRef(nullptr), 0u);
    EXPECT_EQ(erGetRef(c), (uint64_t(0x123) << 32) | uint32_t(c->slot));
    EXPECT_EQ(erGetRef(p), kEntityRefPlayerBit | (uint64_t(0x1234) << 32) | uint32_t(p->slot));
    EXPECT_EQ(erGetDbId(erGetRef(p)), 0x1234);
    EXPECT_EQ(erGetDbId(erGetRef(c)), 0);
    EXPECT_EQ(erGetEnt(erGetRef(c)), c);
    EXPECT_EQ(erGetIdx(erGetRef(c)), c->slot);
}

TEST_F(EntityRefs, AReusedSlotDoesNotResolve) {
    Entity* c = critterAt(55);
    const EntityRef ref = erGetRef(c);
    const int slot = c->slot;
    entFree(c);
    EXPECT_EQ(erGetEnt(ref), nullptr) << "freed";
    Entity* reused = critterAt(56);
    ASSERT_EQ(reused->slot, slot);
    EXPECT_EQ(erGetEnt(ref), nullptr) << "another entity in the slot";
    EXPECT_EQ(erGetIdx(ref), 0);
    // Even a new entity with the same unique id only matches its own reference's bits.
    reused->uniqueId = 55;
    EXPECT_EQ(erGetEnt(ref), reused);
}

TEST_F(EntityRefs, APlayerIsFollowedToItsNewSlot) {
    Entity* p = playerAt(777);
    const EntityRef ref = erGetRef(p);
    Entity* keep = critterAt(1);  // holds the next slot, so the player moves further up
    entFree(p);
    Entity* filler = critterAt(9);  // takes the player's old slot
    ASSERT_EQ(filler->slot, int(uint32_t(ref)));
    EXPECT_EQ(erGetEnt(ref), nullptr) << "no live player has the id";
    Entity* moved = playerAt(777);
    ASSERT_NE(moved->slot, filler->slot);
    EXPECT_EQ(erGetEnt(ref), moved);
    EXPECT_EQ(erGetIdx(ref), moved->slot);
    // A free slot resolves to nothing, without asking the index.
    entFree(filler);
    EXPECT_EQ(erGetEnt(ref), nullptr);
    (void)keep;
}

TEST_F(EntityRefs, OutOfRangeSlots) {
    EXPECT_EQ(erGetEnt(0), nullptr);
    EXPECT_EQ(erGetEnt(uint64_t(9999)), nullptr) << "past entitiesMax";
    EXPECT_EQ(erGetEnt(0xffffffffull), nullptr);
}

TEST_F(EntityRefs, Text) {
    EXPECT_STREQ(erToString(nullptr), "0");
    Entity* c = critterAt(0xabc);
    const std::string text = erToString(c);
    EXPECT_EQ(text, "abc0000000" + std::to_string(c->slot));
    EXPECT_EQ(erGetEntFromString(text.c_str()), c);
    struct Case {
        const char* text;
    } bad[] = {{""}, {"0"}, {"xyz"}, {"abc 1"}, {"-1"}, {"0x1"}, {"10000000000000000"}, {nullptr}};
    for (const Case& b : bad) EXPECT_EQ(erGetEntFromString(b.text), nullptr) << (b.text ? b.text : "null");
    // Upper case and leading zeros name the same reference.
    EXPECT_EQ(erGetEntFromString(("000ABC0000000" + std::to_string(c->slot)).c_str()), c);
}

TEST_F(EntityRefs, TextBuffersRotate) {
    Entity* e = critterAt(1);
    const char* first = erToString(e);
    const std::string firstText = first;
    for (int i = 0; i < 7; ++i) erToString(nullptr);
    EXPECT_EQ(std::string(first), firstText) << "eight calls keep the first";
    erToString(nullptr);
    EXPECT_STREQ(first, "0") << "the ninth reuses its buffer";
}

}  // namespace
