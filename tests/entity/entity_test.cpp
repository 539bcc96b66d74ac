// The entity table and record: slots, the database-id index, the NaN-refusing setters, the
// costume pointers, alignment and the small text helpers.
#include "entity/entity.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "entfixture.h"
#include "entity/entplayer.h"
#include "entity/entservices.h"
#include "entity/motion.h"

using namespace enttest;

namespace {

using EntityTable = EntTest;

// The middle slot is freed, so the allocator has to find the gap and not just extend the table.
// entitiesMax, one past the highest slot used, stays at 4.
TEST_F(EntityTable, LowestFreeSlotIsReusedWithItsRecord) {
    Entity* a = entAlloc();
    Entity* b = entAlloc();
    Entity* c = entAlloc();
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->slot, 1);
    EXPECT_EQ(b->slot, 2);
    EXPECT_EQ(c->slot, 3);
    EXPECT_EQ(entitiesMax, 4);
    entFree(b);
    Entity* again = entAlloc();
    EXPECT_EQ(again, b) << "the slot keeps its record";
    EXPECT_EQ(again->slot, 2);
    EXPECT_EQ(entitiesMax, 4);
}

TEST_F(EntityTable, AllocationStartsClean) {
    Entity* e = entAlloc();
    ASSERT_TRUE(e);
    e->uniqueId = 77;
    std::strcpy(e->name, "Veraviri");
    // The record is dirtied in several places, including the parallel entTypes entry, because the
    // same record comes back from the next entAlloc.
    entTypes[e->slot] = {4, kEntSlotSendOnOddSend};
    entFree(e);
    Entity* f = entAlloc();
    ASSERT_EQ(f, e);
    EXPECT_EQ(f->uniqueId, 0);
    EXPECT_STREQ(f->name, "");
    // nameText points into the record's own name buffer, so it has to be set anew and not just
    // zeroed.
    EXPECT_EQ(f->nameText, f->name);
    EXPECT_EQ(entTypes[f->slot].kind, 0);
    EXPECT_EQ(entTypes[f->slot].slotFlags, 0);
    EXPECT_EQ(f->alpha, 1.0f);
    EXPECT_EQ(f->allyMask, 1u);
    ASSERT_TRUE(f->motion);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(f->netPosRaw[i], kEntNetPosZero);
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col) EXPECT_EQ(f->mat[r][col], r == col ? 1.0f : 0.0f);
    // The received orientation starts from the decoded codes of 1 and 0, normalised.
    const float x = f->netQuat[0], w = f->netQuat[3];
    EXPECT_NEAR(x * x + w * w, 1.0f, 1e-6f);
    // The code for 0 does not decode to exactly 0. After normalising, x is cos(pi/512), about
    // 0.99998, which leaves w at about 0.006.
    EXPECT_NEAR(x, std::cos(3.14159265f / 512), 1e-5f);
    EXPECT_EQ(f->netQuat[1], 0.0f);
    EXPECT_EQ(f->netQuat[2], 0.0f);
}

TEST_F(EntityTable, FullTableGivesNoEntityAndChangesNothing) {
    // Slot 0 is never handed out, so filling the table takes kEntMaxSlot allocations and leaves
    // entitiesMax at kEntTableSize.
    for (int i = 1; i <= kEntMaxSlot; ++i) ASSERT_TRUE(entAlloc()) << i;
    EXPECT_EQ(entitiesMax, kEntTableSize);
    EXPECT_EQ(entAlloc(), nullptr);
    EXPECT_EQ(entitiesMax, kEntTableSize);
    for (int i = 1; i <= kEntMaxSlot; ++i) ASSERT_TRUE(entInUse[i] & 1);
    // One hole far from either end shows that a table that has been full can be used again and
    // that the search finds the single free slot.
    entFree(entities[5000]);
    Entity* e = entAlloc();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->slot, 5000);
}

TEST_F(EntityTable, FreedRecordNamesNobody) {
    Entity* e = entAlloc();
    e->uniqueId = 12;
    // The slot is copied first so that the check does not depend on what freeing does to the
    // record. The record itself may still be read, because slots keep theirs.
    const int slot = e->slot;
    entFreeCommon(e);
    // Both ids become -1, so a stale pointer matches no real entity.
    EXPECT_EQ(e->uniqueId, -1);
    EXPECT_EQ(e->dbId, -1);
    EXPECT_FALSE(entInUse[slot] & 1);
    EXPECT_EQ(e->motion, nullptr);
}

TEST_F(EntityTable, DbIdIndexKeepsTheNewestEntity) {
    Entity* first = entAlloc();
    Entity* second = entAlloc();
    first->dbId = second->dbId = 4242;
    entTrackDbId(first);
    EXPECT_EQ(entFromDbId(4242), first);
    // Tracking a second entity with the same id overwrites the entry. Untracking must therefore
    // compare the entity and not only the id, or freeing the older one would lose the newer.
    entTrackDbId(second);
    EXPECT_EQ(entFromDbId(4242), second);
    // Untracking the earlier one leaves the newer entry in place.
    entUntrackDbId(first);
    EXPECT_EQ(entFromDbId(4242), second);
    entUntrackDbId(second);
    EXPECT_EQ(entFromDbId(4242), nullptr);
    // Non-players never enter the index.
    Entity* critter = entAlloc();
    // A database id of 0 stands for none, so tracking it has no effect.
    critter->dbId = 0;
    entTrackDbId(critter);
    EXPECT_EQ(entFromDbId(0), nullptr);
}

TEST_F(EntityTable, DbIdLookupNeedsALiveSlot) {
    Entity* e = entAlloc();
    e->dbId = 99;
    entTrackDbId(e);
    // Clearing the bit by hand leaves the index entry in place, as the lookup working again below
    // shows. The null result comes from the live check alone.
    entInUse[e->slot] &= uint8_t(~1u);
    EXPECT_EQ(entFromDbId(99), nullptr);
    entInUse[e->slot] |= 1;
    EXPECT_EQ(entFromDbId(99), e);
}

TEST_F(EntityTable, SettersRefuseNaN) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Entity* e = entAlloc();
    const Vec3 start = {1, 2, 3};
    ASSERT_TRUE(entSetPos(e, start));
    // The bad component sits in the middle, so a setter that stored as it checked would already
    // have changed x to 4.
    const Vec3 badY = {4, nan, 6};
    EXPECT_FALSE(entSetPos(e, badY));
    EXPECT_FALSE(entSetPosInstantly(e, badY));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(e->mat[3][i], start[i]);

    Mat3 rot;
    identityMat3(rot);
    rot[1][2] = nan;
    EXPECT_FALSE(entSetMat(e, rot));
    EXPECT_EQ(e->mat[1][2], 0.0f);

    // The whole matrix is checked before any of it is stored.
    Mat4 m;
    identityMat4(m);
    // A valid value ahead of the NaN: if rows were stored before the whole matrix was checked,
    // this 0.5 would end up in the entity.
    m[0][0] = 0.5f;
    m[3][2] = nan;
    EXPECT_FALSE(entUpdateMat(e, m));
    EXPECT_FALSE(entSetMatChecked(e, m));
    EXPECT_EQ(e->mat[0][0], 1.0f);
    EXPECT_EQ(e->mat[3][2], 3.0f);
    m[3][2] = 9.0f;
    EXPECT_TRUE(entUpdateMat(e, m));
    EXPECT_EQ(e->mat[0][0], 0.5f);
    EXPECT_EQ(e->mat[3][2], 9.0f);
}

// entSetPos touches only the matrix, so velocity and last position survive it. entSetPosInstantly
// also stops the motion, moves last_pos and highest_y to the new height of 20 and clears the
// rising flag.
TEST_F(EntityTable, SetPosWritesOnlyTheMatrixWhileInstantlyAlsoMovesTheMotion) {
    Entity* e = entAlloc();
    e->motion->vel[0] = 5;
    const Vec3 p = {10, 20, 30};
    ASSERT_TRUE(entSetPos(e, p));
    EXPECT_EQ(e->motion->vel[0], 5.0f);
    EXPECT_EQ(e->motion->last_pos[1], 0.0f);
    e->motion->flags = kMotionRising;
    ASSERT_TRUE(entSetPosInstantly(e, p));
    EXPECT_EQ(e->motion->vel[0], 0.0f);
    EXPECT_EQ(e->motion->last_pos[1], 20.0f);
    EXPECT_EQ(e->motion->highest_y, 20.0f);
    EXPECT_FALSE(e->motion->flags & kMotionRising);
}

TEST_F(EntityTable, Alignment) {
    // Alignment 5 is the answer for every pair without a meaning here, such as type 0 with subtype
    // 1 or an unknown type 2, and also for a null entity or one without player data.
    struct Case {
        int type, subtype, alignment;
    } cases[] = {{0, 0, 0}, {0, 2, 3}, {0, 1, 5}, {1, 0, 2}, {1, 2, 1}, {1, 3, 5}, {2, 0, 5}};
    Entity* e = entAlloc();
    EXPECT_EQ(entGetAlignment(e), 5) << "no player data";
    EXPECT_EQ(entGetAlignment(nullptr), 5);
    entInitPlayerVars(kEntKindPlayer, e);
    for (const Case& c : cases) {
        e->pl->playerType = c.type;
        e->pl->playerSubtype = c.subtype;
        EXPECT_EQ(entGetAlignment(e), c.alignment) << c.type << " " << c.subtype;
    }
}

// The kit's costume stand-in allocates every costume: anything not freed, or freed twice, is
// caught by the address sanitizer.
TEST_F(EntityTable, CostumePointers) {
    const EntCostumeServices& svc = entSvcCostume();
    Entity* e = entAlloc();
    Entity* other = entAlloc();
    Costume* shared = svc.create(4);

    // A shared costume is only pointed to: the flag stays clear, and the test remains responsible
    // for freeing it.
    entSetCostumeShared(e, shared);
    EXPECT_EQ(entGetCostume(e), shared);
    EXPECT_FALSE(e->entFlags & kEntFlagOwnCostume);
    Costume* copy = entMakeCostumeOwned(e);
    EXPECT_NE(copy, shared);
    EXPECT_EQ(e->costume, copy);
    EXPECT_EQ(e->ownedCostume, copy);
    EXPECT_TRUE(e->entFlags & kEntFlagOwnCostume);

    // The target gets the pointer and the flag but no ownedCostume, so the copy is freed once,
    // through e.
    entSetCostumeFromEnt(other, e);
    EXPECT_EQ(other->costume, copy);
    EXPECT_TRUE(other->entFlags & kEntFlagOwnCostume);
    EXPECT_EQ(other->ownedCostume, nullptr) << "the source still owns it";

    EntSavedCostume saved{};
    entSaveCostume(e, &saved);
    // Saving moves the costume out of the entity, which leaves room for a temporary one; restoring
    // frees that one and puts back both pointers.
    EXPECT_EQ(saved.bits, 3);
    EXPECT_EQ(e->costume, nullptr);
    entTakeCostume(e, svc.create(4));  // a temporary look
    entRestoreCostume(e, &saved);       // frees it, back to the owned copy
    EXPECT_EQ(e->costume, copy);
    EXPECT_EQ(e->ownedCostume, copy);

    entSetCostume(e, shared);  // frees the owned copy
    EXPECT_EQ(e->ownedCostume, nullptr);
    EXPECT_TRUE(e->entFlags & kEntFlagOwnCostume);
    // Dropping must only forget the pointer. The shared costume is destroyed by hand below, and a
    // second free would trip the sanitizer.
    entDropCostume(e);
    EXPECT_EQ(e->costume, nullptr);
    EXPECT_FALSE(e->entFlags & kEntFlagOwnCostume);
    // The copy this pointed to was freed when e took the shared costume, so the pointer is cleared
    // before the fixture resets the table.
    other->costume = nullptr;
    svc.destroy(shared);
}

TEST_F(EntityTable, SmallHelpers) {
    // Brackets are replaced one for one in place, so the length stays the same and a lone > is
    // changed as well.
    char text[] = "<b>Roreduzaro</b> > <i>";
    entStripAngleBrackets(text);
    EXPECT_STREQ(text, "[b]Roreduzaro[/b] ] [i]");
    const Vec3 a = {0, 0, 0}, b = {3, 4, 0};
    // The points are exactly 5 apart, the 3-4-5 triangle, so the limit itself counts as within.
    EXPECT_TRUE(entWithinDistance(a, b, 5.0f));
    EXPECT_FALSE(entWithinDistance(a, b, 4.99f));
}

TEST_F(EntityTable, LookupByServerIdChecksTheRange) {
    Entity* e = entAlloc();
    // The entry is written directly, at the highest id that is still valid; kEntTableSize is the
    // first beyond it.
    entFromServerId[kEntMaxSlot] = e;
    EXPECT_EQ(entFromId(kEntMaxSlot), e);
    EXPECT_EQ(entFromIdValid(kEntMaxSlot), e);
    EXPECT_EQ(entFromId(0), nullptr);
    EXPECT_EQ(entFromId(kEntTableSize), nullptr);
    EXPECT_EQ(entFromId(-1), nullptr);
    entInUse[e->slot] &= uint8_t(~1u);
    // entFromIdValid also demands a live slot, so a table entry alone is not enough for it.
    EXPECT_EQ(entFromIdValid(kEntMaxSlot), nullptr);
    entInUse[e->slot] |= 1;
    entFromServerId[kEntMaxSlot] = nullptr;
}

}  // namespace
