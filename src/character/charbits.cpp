/*
 * Links a character to its entity's sequencer, the effect queue and its team record. Small
 * resolvers turn a missing character, entity or team into null, and the public functions then do
 * nothing or answer 0 or false. The one piece of mutable state is the counter behind client-made
 * effect ids. Adding an effect takes a fresh id, queues it, then hands it to the demo recorder and
 * the look printer. Removing one searches the entity's trackers by effect handle, so the id is not
 * needed for that.
 */
#include "character/charbits.h"

#include <cstdint>

#include "character/character.h"
#include "character/experience.h"
#include "core/earray.h"
#include "core/standin.h"
#include "entity/entdemo.h"
#include "entity/clientload.h"
#include "entity/entclientsvc.h"
#include "entity/entity.h"
#include "entity/entlookrecv.h"
#include "entity/entlooksvc.h"
#include "entity/entnetfx.h"
#include "entity/entseq.h"
#include "entity/entservices.h"
#include "protocol/groups.h"
#include "system/loadprogress.h"

namespace {

int32_t g_clientFxId = 0;

constexpr int kSeqBitCount = kSeqStateWords * 32;

// Gathers the bits in a local mask before touching the target. Bit 37 lands in word 1 as 1 << 5; a
// number outside the range is dropped, because it would index past the array.
void orBits(const int* const* bits, uint32_t* target) {
    uint32_t set[kSeqStateWords] = {};
    for (int i = eaSize(bits) - 1; i >= 0; --i) {
        const int n = (*bits)[i];
        if (n >= 0 && n < kSeqBitCount) set[n / 32] |= 1u << (n % 32);
    }
    for (int w = 0; w < kSeqStateWords; ++w) target[w] |= set[w];
}

EntSeqData* seqDataOf(const Character* c) {
    return c && c->entity ? entSeqData(c->entity->seq) : nullptr;
}

// The effect's handle, or 0 after printing that it is unknown.
int namedFxHandle(const char* name) {
    const int handle = fxHandleFromName(name);
    if (handle <= 0) verbosePrintf("FX %s isn't in the string table\n", name);
    return handle > 0 ? handle : 0;
}

const Teamup* teamOf(const Character* c) { return c && c->entity ? c->entity->teamup : nullptr; }

// The gates the two level tests share.
bool teamLevelTested(const Character* c, bool force) {
    // Both level tests dereference teamOf(c) right after this call, so the team check has to stay
    // part of it.
    return teamOf(c) && (force || c->teamLevelMode != 1);
}

}  // namespace

void character_OrSeqStateBits(const int* const* bits, Character* c) {
    if (EntSeqData* d = seqDataOf(c)) orBits(bits, d->state);
}

void character_OrSeqStanceBits(const int* const* bits, Character* c) {
    if (EntSeqData* d = seqDataOf(c)) orBits(bits, d->stance);
}

int entity_NextClientFxId() {
    // Counted in 64 bits so that the step below the smallest value wraps instead of overflowing.
    int64_t next = int64_t(g_clientFxId) - 1;
    // A counter set to 5 would step to 4, so any non-negative result also restarts at -1 and the
    // ids stay negative.
    if (next < INT32_MIN || next >= 0) next = -1;
    g_clientFxId = int32_t(next);
    return g_clientFxId;
}

void entity_SetClientFxIdCounter(int value) { g_clientFxId = value; }

int entity_AddNamedFx(const char* name, Entity* e, Entity* t, int color1, int color2) {
    if (!name || !e) return 0;
    const int handle = namedFxHandle(name);
    if (!handle) return 0;
    NetFx fx{};
    fx.command = kNetFxMaintained;
    fx.netId = uint32_t(entity_NextClientFxId());
    fx.handle = handle;
    fx.radius = 10.0f;
    fx.power = 10;
    fx.targetType = kNetFxTargetEntity;
    fx.originType = kNetFxTargetEntity;
    fx.targetEnt = t ? t->serverId : 0;
    for (int k = 0; k < 4; ++k) {
        // The low byte goes first: 0x11223344 stores 0x44 in entry 0 and 0x11 in entry 3.
        fx.colors[0][k] = uint8_t(uint32_t(color1) >> (8 * k));
        fx.colors[1][k] = uint8_t(uint32_t(color2) >> (8 * k));
    }
    entQueueNetFx(e, fx);
    entDemoRecordNetFx(e, &fx);
    entLookPrintNetFx(e, fx);
    return 0;
}

void entity_RemoveNamedFx(Entity* e, const char* name) {
    if (!name || !e) return;
    const int handle = namedFxHandle(name);
    if (!handle) return;
    for (int i = 0; i < e->fxTrackerMax; ++i) {
        NetFxTracker& tracker = e->fxTrackers[i];
        if (tracker.state == kNetFxTrackerFree || tracker.fx.handle != handle) continue;
        if (tracker.fxHandle && VTR_HOOK_INSTALLED(entSvcFx(), fxDelete)) entSvcFx().fxDelete(tracker.fxHandle, false);
        // The reset follows the delete because it wipes the handle the delete needs.
        tracker = NetFxTracker{};
        return;
    }
}

int character_TeamLevel(const Character* c) {
    const Teamup* team = teamOf(c);
    return team ? team->teamLevel : 0;
}

bool character_AboveTeamLevel(const Character* c, bool force) {
    return teamLevelTested(c, force) && character_CalcExperienceLevel(c) > teamOf(c)->teamLevel;
}

bool character_BelowTeamLevel(const Character* c, bool force) {
    // With a team level of 10, level 8 is below but 9 is not, so 9 and 10 fail both level tests.
    return teamLevelTested(c, force) && character_CalcExperienceLevel(c) < teamOf(c)->teamLevel - 1;
}

bool character_IsTeamLeader(const Character* c) {
    const Teamup* team = teamOf(c);
    return team && team->leaderId == c->entity->dbId && team->memberCount > 1;
}

bool character_TeamModeIsOne(const Character* c) { return teamOf(c) && c->teamLevelMode == 1; }

// A NaN fails both comparisons and is left as it is.
void float_Clamp(float* value, float low, float high) {
    if (low > *value) *value = low;
    else if (*value > high) *value = high;
}
