// The entity table: slots, records, the database-id index and the entity setters.
#include "entity/entity.h"
#include "core/standin.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/mempool.h"
#include "core/stashtable.h"
#include "entity/entclient.h"
#include "entity/entcoll.h"
#include "entity/entgfx.h"
#include "entity/entmotion.h"
#include "entity/entnetfx.h"
#include "entity/entplayer.h"
#include "entity/entservices.h"
#include "entity/enttext.h"
#include "entity/motion.h"
#include "file/conprint.h"
#include "net/pktfield.h"
#include "system/loadprogress.h"

// Keeps the entity table and the setters through which a record's place, sequencer and costume
// change. entAlloc marks a slot in use and clears its record, and entFreeCommon releases what the
// record owns and clears the mark, but the memory stays with the slot for the next entity. The
// database-id index holds plain pointers beside the table, so a lookup is checked against the
// table before it is believed. The matrix and position setters test all their input before
// writing, so a refused call leaves the record unchanged.
uint8_t entInUse[kEntTableSize];
Entity* entities[kEntTableSize];
EntSlotType entTypes[kEntTableSize];
int32_t entitiesMax = 1;
Entity* entFromServerId[kEntTableSize];

namespace {

constexpr int kDbIdIndexStart = 4;
constexpr int kQuatCodeBits = 9;

MemoryPool* g_pool;
StashTable g_dbIds;

// Created on first use, so records can be allocated without a separate start-up call.
MemoryPool* pool() {
    if (!g_pool) {
        g_pool = createMemoryPool("Entity", __FILE__, __LINE__);
        initMemoryPool(g_pool, sizeof(Entity), kEntPoolChunk);
    }
    return g_pool;
}

// A NaN is the only float that differs from itself. Compiler options that assume there are no NaNs
// would remove this test, and the setters' refusals with it.
bool isNan(float x) { return x != x; }
bool anyNan(const float* v, int n) {
    for (int i = 0; i < n; ++i)
        if (isNan(v[i])) return true;
    return false;
}
bool matHasNan(const Mat3 m) { return anyNan(m[0], 3) || anyNan(m[1], 3) || anyNan(m[2], 3); }

// Clears the pointer after the destroy, so a second call does nothing. It leaves e->costume alone:
// callers must see that the costume in use is not the one destroyed here.
void freeOwnedCostume(Entity* e) {
    if (!e->ownedCostume) return;
    VTR_CALL_HOOK(entSvcCostume(), destroy, e->ownedCostume);
    e->ownedCostume = nullptr;
}

}  // namespace

void entInitialNetQuat(Quat out) {
    // The codes of 1.0 and 0.0, decoded back; the same for every entity.
    static const float x = unquantizeSinAngle(quantizeSinAngle(kQuatCodeBits, 1.0f), kQuatCodeBits);
    static const float yz = unquantizeSinAngle(quantizeSinAngle(kQuatCodeBits, 0.0f), kQuatCodeBits);
    out[0] = x;
    out[1] = yz;
    out[2] = yz;
    // Only three components come from codes; the fourth is computed from them, and normalising
    // then takes out the rounding error of the 9-bit codes.
    quatCalcW(out);
    quatNormalize(out);
}

Entity* entAlloc() {
    // The search starts at 1 because slot 0 stands for a detached record and is refused by
    // entSlotInUse.
    int slot = 1;
    while (slot < kEntTableSize && (entInUse[slot] & 1)) ++slot;
    if (slot >= kEntTableSize) return nullptr;
    // The bound is one past the highest slot ever taken: taking slot 5 while it is 3 makes it 6.
    // Freeing does not lower it, so scans must still test entInUse.
    if (slot >= entitiesMax) entitiesMax = slot + 1;
    // A slot keeps its record for the life of the process.
    if (!entities[slot]) entities[slot] = static_cast<Entity*>(mpAlloc(pool()));
    Entity* e = entities[slot];
    entInUse[slot] |= 1;
    // The record may have served an earlier entity. Everything whose empty value is not zero has
    // to be set after this line.
    std::memset(e, 0, sizeof *e);
    entTypes[slot] = {};
    e->motion = motionStateAlloc();
    e->slot = slot;
    e->alpha = 1.0f;
    e->nameText = e->name;
    e->allyMask = 1;
    e->petDisplay = -1;
    // A raw coordinate of 0 is not position 0 in the fixed-point form, so the zero code is written
    // explicitly.
    for (int32_t& c : e->netPosRaw) c = kEntNetPosZero;
    entInitialNetQuat(e->netQuat);
    Mat3 identity;
    identityMat3(identity);
    entSetMat(e, identity);
    return e;
}

int entFreeCommon(Entity* e) {
    // Must come before the record is wiped, since the index entry is found by dbId.
    entUntrackDbId(e);
    entFreeCollision(e);
    // Goes before the motion state is freed, because entSetSeq resets the capsule inside that
    // state.
    entSetSeq(e, nullptr);
    entNetFxFree(e);
    motionStateFree(e->motion);
    e->motion = nullptr;
    entTextFree(e->petName);
    entTextFree(e->petText);
    entTextFree(e->debugName1);
    entTextFree(e->debugName2);
    std::free(e->animLists.animList);
    std::free(e->animLists.aiAnimList);
    entForgetPlayer(e);
    const int slot = e->slot;
    // Only bit 0 is cleared, and the range test keeps a detached record with slot 0 from touching
    // the table. The slot was read out beforehand because the next line wipes it.
    if (slot > 0 && slot < kEntTableSize) entInUse[slot] &= uint8_t(~1u);
    std::memset(e, 0, sizeof *e);
    // A freed record names nobody, so no reference resolves to it.
    e->uniqueId = -1;
    e->dbId = -1;
    return -1;
}

// ---- Database ids

void entTrackDbId(Entity* e) {
    if (!e || e->dbId < 1) return;
    if (!g_dbIds) g_dbIds = stashTableCreateInt(kDbIdIndexStart, __FILE__, __LINE__);
    void* old = nullptr;
    // A different record under the same id is reported only at verbosity 2 or more; it does not
    // stop the new record from being added.
    if (stashIntFindPointer(g_dbIds, e->dbId, &old) && old != e && verboseGetLevel() >= 2)
        conPrintf("entTrackDbId - duplicate ent %d %d\n", e->slot, e->dbId);
    stashIntAddPointer(g_dbIds, e->dbId, e, true);
}

void entUntrackDbId(Entity* e) {
    if (!e || e->dbId < 1) return;
    if (!g_dbIds) {
        if (verboseGetLevel() >= 2) conPrintf("entUntrackDbId failed with null hash value\n");
        return;
    }
    void* found = nullptr;
    // The entry is removed only while it still points at this record, so freeing one of two
    // records with the same id does not take the other out of the index.
    if (stashIntFindPointer(g_dbIds, e->dbId, &found) && found == e) {
        stashIntRemovePointer(g_dbIds, e->dbId, nullptr);
        return;
    }
    if (verboseGetLevel() >= 2)
        conPrintf("entUntrackDbId failed, %d %d\n", e->slot, found ? static_cast<Entity*>(found)->dbId : 0);
}

Entity* entFromDbId(int dbId) {
    if (!g_dbIds || dbId < 1) return nullptr;
    Entity* e = nullptr;
    if (!stashIntFindPointer(g_dbIds, dbId, &e) || !e) return nullptr;
    // The slot must be in use and hold this very record. A freed record has slot 0 and fails the
    // first test; a detached one is not in the table.
    return entSlotInUse(e->slot) && entities[e->slot] == e ? e : nullptr;
}

void entClearDbIds() {
    if (g_dbIds) stashTableClear(g_dbIds);
}

// ---- Position and orientation

bool entSetPos(Entity* e, const Vec3 pos) {
    if (anyNan(pos, 3)) return false;
    copyVec3(e->mat[3], pos);
    return true;
}

bool entSetPosInstantly(Entity* e, const Vec3 pos) {
    // The motion state is needed here, unlike in entSetPos, because the previous position and the
    // fall height are moved as well.
    if (!e->motion || anyNan(pos, 3)) return false;
    copyVec3(e->mat[3], pos);
    MotionState* m = e->motion;
    // With the last position equal to the new one, the jump does not look like movement, and
    // resetting highest_y keeps the old height from counting towards a fall.
    copyVec3(m->last_pos, pos);
    m->highest_y = pos[1];
    // Placed without a step: not known to stand on anything until the next step finds out.
    m->flags = (m->flags | kMotionInAir) & ~kMotionRising;
    zeroVec3(m->vel);
    if (e == entPlayerPtr() && VTR_HOOK_INSTALLED(entSvcMovement(), setLastKnownPos)) entSvcMovement().setLastKnownPos(pos);
    return true;
}

bool entSetMat(Entity* e, const Mat3 mat) {
    if (matHasNan(mat)) return false;
    copyMat3(e->mat, mat);
    return true;
}

bool entUpdateMat(Entity* e, const Mat4 mat) {
    // Both parts are tested before either is written; otherwise a bad position would leave the new
    // rotation with the old place.
    if (matHasNan(mat) || anyNan(mat[3], 3)) return false;
    copyMat3(e->mat, mat);
    return entSetPos(e, mat[3]);
}

bool entSetMatChecked(Entity* e, const Mat4 mat) {
    if (matHasNan(mat) || anyNan(mat[3], 3)) return false;
    // entSetPosInstantly would refuse without a motion state, so this is tested before the
    // rotation is copied.
    if (!e->motion) return false;
    copyMat3(e->mat, mat);
    return entSetPosInstantly(e, mat[3]);
}

void entSetSeq(Entity* e, SeqInst* seq) {
    SeqInst* old = e->seq;
    // Setting the same sequencer again must do nothing, or the one still in use would be handed
    // over as the old one.
    if (old == seq) return;
    entFreeSimpleShadow(e);
    // The hook runs while e->seq still holds the old sequencer; the field changes only afterwards.
    VTR_CALL_HOOK(entSvcAnimation(), seqReplace, e, old, seq);
    e->seq = seq;
    // The collision capsule is the new body's.
    if (e->motion) {
        e->motion->capsule = EntityCapsule{};
        if (seq) entCapsuleInit(seq, &e->motion->capsule);
    }
}

int entGetAlignment(const Entity* e) {
    // 5 also covers unlisted pairs. Type 0 gives 0 for subtype 0 and 3 for subtype 2; type 1 gives
    // 2 for subtype 0 and 1 for subtype 2.
    if (!e || !e->pl) return 5;
    const int t = e->pl->playerType, s = e->pl->playerSubtype;
    if (t == 0) return s == 0 ? 0 : s == 2 ? 3 : 5;
    if (t == 1) return s == 0 ? 2 : s == 2 ? 1 : 5;
    return 5;
}

// ---- Costume pointers

void entSetCostume(Entity* e, Costume* costume) {
    e->entFlags |= kEntFlagOwnCostume;
    e->costume = costume;
    // The record's own costume is destroyed after the switch, so the costume passed in must not be
    // that one; entTakeCostume handles that case.
    freeOwnedCostume(e);
}

void entSetCostumeShared(Entity* e, Costume* costume) {
    e->entFlags &= ~kEntFlagOwnCostume;
    e->costume = costume;
    freeOwnedCostume(e);
}

void entSetCostumeFromEnt(Entity* e, const Entity* source) {
    if (source->entFlags & kEntFlagOwnCostume) entSetCostume(e, source->costume);
    else entSetCostumeShared(e, source->costume);
}

Costume* entMakeCostumeOwned(Entity* e) {
    // The copy is made first, because the costume in use may be the owned one that is destroyed
    // two lines down.
    Costume* copy = VTR_CALL_HOOK(entSvcCostume(), clone, e->costume);
    e->entFlags |= kEntFlagOwnCostume;
    freeOwnedCostume(e);
    e->costume = copy;
    e->ownedCostume = copy;
    return copy;
}

void entTakeCostume(Entity* e, Costume* costume) {
    e->entFlags |= kEntFlagOwnCostume;
    // Taking the costume already owned must not destroy it, hence the comparison.
    if (e->ownedCostume != costume) freeOwnedCostume(e);
    e->costume = costume;
    e->ownedCostume = costume;
}

void entDropCostume(Entity* e) {
    e->entFlags &= ~kEntFlagOwnCostume;
    e->costume = nullptr;
    freeOwnedCostume(e);
}

void entSaveCostume(Entity* e, EntSavedCostume* saved) {
    saved->costume = e->costume;
    saved->ownedCostume = e->ownedCostume;
    saved->bits = ((e->entFlags & kEntFlagOwnCostume) ? 1 : 0) | (e->ownedCostume ? 2 : 0);
    // Ownership moves to the saved copy. With the fields cleared, a setter called in between
    // cannot destroy the saved costume, and each save needs one restore.
    e->costume = nullptr;
    e->ownedCostume = nullptr;
    e->entFlags &= ~kEntFlagOwnCostume;
}

void entRestoreCostume(Entity* e, const EntSavedCostume* saved) {
    // A costume the record came to own since the save is destroyed before the saved pointers
    // return.
    freeOwnedCostume(e);
    e->costume = saved->costume;
    e->ownedCostume = saved->ownedCostume;
    if (saved->bits & 1) e->entFlags |= kEntFlagOwnCostume;
    else e->entFlags &= ~kEntFlagOwnCostume;
}

Costume* entGetCostume(const Entity* e) { return e->costume; }

// ---- Small helpers

bool entWithinDistance(const Vec3 a, const Vec3 b, float distance) {
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    // Compares squares, which avoids the root, and counts the edge as within: an offset of 3, 4, 0
    // at distance 5 gives 25 <= 25.
    return dx * dx + dy * dy + dz * dz <= distance * distance;
}

void entStripAngleBrackets(char* text) {
    // Works in place, as the length does not change; a null text is accepted.
    for (char* p = text; p && *p; ++p) {
        if (*p == '<') *p = '[';
        else if (*p == '>') *p = ']';
    }
}
