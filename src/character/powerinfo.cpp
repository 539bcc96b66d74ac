// Power information: active powers, recharge timers, the incremental power update, ranges,
// modes, link texts and statistics.
#include "character/powerinfo.h"
#include "core/standin.h"

#include <algorithm>
#include <climits>
#include <cstddef>

#include "character/character.h"
#include "character/charlinks.h"
#include "character/charnet.h"
#include "character/classes.h"
#include "character/powerdefs.h"
#include "character/powerdict.h"
#include "character/replacepowernames.h"
#include "core/earray.h"
#include "core/mempool.h"
#include "core/stringcache.h"
#include "entity/entcharnet.h"
#include "net/packet.h"
#include "system/error.h"
#include "system/log.h"
#include "system/timing.h"
#include "textparser/parserlink.h"

namespace {

PowerInfoServices g_services;

// These widths belong to the packet layout. Sender and reader must agree on them, since a wrong
// width shifts every field read after it.
constexpr int kCountPack = 4;
constexpr int kLevelPack = 5;
constexpr int kChargesPack = 3;
constexpr int kCreatedAtPack = 24;
constexpr int kModePack = 3;
constexpr int kBuildBits = 4;
// A bit of the active entry's flags, not a count. The other bits together say whether the power is
// active.
constexpr int kCuedFlag = 2;

MemoryPool* makePool(const char* name, size_t size, size_t chunk) {
    MemoryPool* p = createMemoryPool(name, __FILE__, __LINE__);
    initMemoryPool(p, size, chunk);
    return p;
}

MemoryPool* infoPool() {
    // The static makes the pool on first use and keeps that one for the rest of the run, so
    // records are allocated from and returned to the same pool.
    static MemoryPool* s_pool = makePool("PowerInfo", sizeof(PowerInfo), kPowerInfoPoolChunk);
    return s_pool;
}

MemoryPool* timerPool() {
    static MemoryPool* s_pool =
        makePool("PowerRechargeTimer", sizeof(PowerRechargeTimer), kPowerRechargeTimerPoolChunk);
    return s_pool;
}

bool same(const PowerRef* r, int build, int set, int power) {
    // All three numbers must agree; a null entry matches nothing, which lets the list searches
    // pass over gaps.
    return r && r->buildNum == build && r->powerSet == set && r->power == power;
}

bool exhausted(const Packet* packet) { return charnet_Exhausted(packet); }
bool readFailed(const Packet* packet) { return packet->stream.errorFlags != 0; }

PowerSet* const* buildList(const Character* c, int build) {
    if (!c || build < 0 || build >= kCharacterBuilds) return nullptr;
    // The current build lives in powerSets, and a character without separate builds has that list
    // alone, so it answers for any build number in range. The other builds are read from
    // buildPowerSets.
    if (!c->buildPowerSets[0] || build == c->currentBuild) return c->powerSets;
    return c->buildPowerSets[build];
}

// A power leaving its slot leaves every pointer the character keeps to it.
void forget(Character* c, const Power* power) {
    // Compares addresses, so it has to run before the power is removed or replaced.
    if (!c || !power) return;
    if (c->stancePower == power) c->stancePower = nullptr;
    if (c->autoPower == power) c->autoPower = nullptr;
    if (c->cuedPower == power) c->cuedPower = nullptr;
}

void refresh() {
    charnet_IncarnateRefresh();
}

// The reset of step 3: the owned sets rebuilt from the class's sets. The shared sets at the
// head of a player's list also head the other builds' lists: they are kept (and emptied below)
// rather than destroyed.
void resetSets(Entity* e, Character* c) {
    // Cleared first because the powers they point at are destroyed below.
    c->stancePower = c->autoPower = c->cuedPower = nullptr;
    const bool builds = c->buildPowerSets[0] != nullptr;
    // With 3 shared sets and a list of 5, keep is 3 and entries 4 and 3 are destroyed. With a list
    // of just 2, keep is 2, nothing is destroyed, and both pointers are taken out before the
    // shared sets are added afresh. Without builds keep is 0 and the whole list goes.
    const int keep = builds ? std::min(powerdict_SharedSetCount(), eaSize(&c->powerSets)) : 0;
    for (int i = eaSize(&c->powerSets) - 1; i >= keep; --i) powerset_Destroy(c->powerSets[i]);
    if (builds) {
        eaSetSize(&c->powerSets, keep);
        if (keep < powerdict_SharedSetCount()) {
            // A list that lost its shared sets gets new ones.
            for (int i = keep - 1; i >= 0; --i) eaRemove(&c->powerSets, i);
            character_AddSharedPowerSets(c);
        }
    } else {
        eaDestroy(&c->powerSets);
        eaCreateWithCapacity(&c->powerSets, 1);
        character_AddSharedPowerSets(c);
    }
    // Powers are removed from the sets but the sets stay, so indexes into the list still name the
    // same sets when the power entries arrive.
    for (int i = 0; i < eaSize(&c->powerSets); ++i) powerset_DestroyPowers(c->powerSets[i]);
    character_AddInherentPowerSets(c);
    const CharEntityLinks& links = charEntityLinks();
    const char* names[2] = {VTR_HOOK_INSTALLED(links, primarySetName) ? links.primarySetName(e) : nullptr,
                            VTR_HOOK_INSTALLED(links, secondarySetName) ? links.secondarySetName(e) : nullptr};
    // Both names are needed: if either is missing or empty, neither set is added.
    if (!names[0] || !names[0][0] || !names[1] || !names[1][0]) return;
    for (int i = 0; i < 2; ++i) {
        const PowerCategory* category =
            c->characterClass ? c->characterClass->pcat[i == 0 ? kClassCategory_Primary : kClassCategory_Secondary]
                              : nullptr;
        const BasePowerSet* set = category ? powerdict_GetBasePowerSetByName(&g_PowerDictionary, category->pchName,
                                                                             names[i], false)
                                           : nullptr;
        if (!set) {
            Errorf("BaseSet name not found: <%s>\n", names[i] ? names[i] : "(null)");
            // One unknown name is reported and the other set is still tried.
            continue;
        }
        // A set the character already has, for instance from the shared or inherent ones, is not
        // added twice.
        if (character_FindPowerSet(c, set)) continue;
        PowerSet* owned = character_AddPowerSet(set, c);
        // A forced level of 0 or more wins, otherwise the character's level is used: -1 at level
        // 20 gives 20, while 0 gives 0.
        if (owned) owned->iLevelTaken = set->iForceLevelBought >= 0 ? set->iForceLevelBought : c->level;
    }
}

// One power entry of step 4.
void receivePowerEntry(Packet* packet, Character* c, Entity* e) {
    const PowerRef ref = powerRef_Receive(packet);
    // The bit after the reference tells the two kinds of entry apart: 1 brings a power with its
    // data, anything else empties the slot and ends the entry.
    if (pktGetBits(packet, 1) != 1) {
        // A failed read also yields a value other than 1, so the error test keeps a truncated
        // packet from deleting a power.
        if (readFailed(packet) || !c) return;
        Power* power = character_GetPowerByRef(ref.buildNum, ref.powerSet, ref.power, c);
        if (!power) return;
        // Done while the power still exists; afterwards the stance, auto and cued pointers would
        // dangle.
        forget(c, power);
        powerset_RemovePower(power->pOwnerSet, power);
        return;
    }
    // The fields are read in the sender's order before anything is applied, and also when there is
    // no character, so that the next entry starts at the right bit.
    const BasePower* base = basePower_Receive(packet, e);
    const int setLevel = int(pktGetBitsPack(packet, kLevelPack));
    const int levelTaken = int(pktGetBitsPack(packet, kLevelPack));
    const int charges = int(pktGetBitsPack(packet, kChargesPack));
    const float usage = pktGetF32(packet);
    const float age = pktGetF32(packet);
    const int createdAt = int(pktGetBitsPack(packet, kCreatedAtPack));
    const uint32_t usable = pktGetBitsAuto(packet);
    const uint32_t disabled = pktGetBitsAuto(packet);
    const uint32_t uniqueId = pktGetBitsAuto(packet);
    const uint32_t slotCount = pktGetBitsPack(packet, kCountPack);

    Power* power = nullptr;
    if (c && !readFailed(packet)) {
        PowerSet* const* list = buildList(c, ref.buildNum);
        // An index at or past the end asks for one more set. With 6 sets, index 6 can then be
        // filled. An index still out of range afterwards gets no set at the check below, and the
        // entry is read without a target.
        if (base && base->psetParent && list && ref.powerSet >= eaSize(&list)) {
            PowerSet* added = character_AddPowerSet(base->psetParent, c);
            if (added) added->iLevelTaken = setLevel;
            // Fetched again because adding a set may have moved the array.
            list = buildList(c, ref.buildNum);
        }
        power = character_GetPowerByRef(ref.buildNum, ref.powerSet, ref.power, c);
        // A slot holding the same definition keeps its Power object and is just refreshed, so
        // pointers to it stay good. A different definition replaces it, and forget must come
        // first. If no definition could be read, an existing power is kept and still takes the
        // values below.
        if (base && (!power || power->pDefinition != base)) {
            forget(c, power);
            PowerSet* set = list && ref.powerSet >= 0 && ref.powerSet < eaSize(&list) ? list[ref.powerSet] : nullptr;
            // The index makes the list that long: past the cap the entry is read and dropped.
            power = set && ref.power < kCharNetMaxPowersPerSet
                        ? powerset_AddPowerAt(base, set, ref.power, uniqueId)
                        : nullptr;
        }
    }
    // The minimum is taken while the count is unsigned. A count of 4000000000 becomes the cap,
    // where an earlier cast to int could have made it negative.
    const int slots = int(std::min<uint32_t>(slotCount, kCharNetMaxPowerSlots));
    if (power) {
        // The boosts are destroyed before the lists are cut to 0, while their pointers can still
        // be reached. Then ppSlots takes its new length for the boosts that follow.
        power_DestroyAllBoosts(power);
        eaSetSize(&power->ppSlotsPending, 0);
        eaSetSize(&power->ppSlots, 0);
        eaSetSize(&power->ppSlots, slots);
        power->fUsageLeft = usage;
        power->fInGameAge = age;
        power->iLevelTaken = levelTaken;
        power->iChargesLeft = charges;
        power->iCreatedAt = createdAt;
        power->bUsable = uint8_t(usable);
        power->bDisabled = uint8_t(disabled);
        // Works from the count as sent, not from the capped slots.
        power->iExtraSlots = charnet_ExtraSlots(c, power->pDefinition, slotCount, levelTaken);
    }
    // Runs over the sent count even without a power or past the cap, because those boosts are in
    // the packet and their bits have to be passed. The exhausted test ends the loop early when a
    // large count has no data behind it.
    for (uint32_t i = 0; i < slotCount && !exhausted(packet); ++i)
        boost_Receive(c, packet, power, false, int(std::min<uint32_t>(i, INT_MAX)));
    if (power) eaSetSize(&power->ppSlotsPending, 0);
    const uint32_t pending = pktGetBitsAuto(packet);
    // Pending boosts past the slot cap are read with no power as target.
    for (uint32_t i = 0; i < pending && !exhausted(packet); ++i)
        boost_Receive(c, packet, i < uint32_t(kCharNetMaxPowerSlots) ? power : nullptr, true, int(i));
}

}  // namespace

// Copies the table, so the caller's own struct need not outlive the call.
void powerInfoSetServices(const PowerInfoServices& services) { g_services = services; }
const PowerInfoServices& powerInfoServices() { return g_services; }

// ---- Records ----

PowerInfo* powerInfo_Create() {
    auto* info = static_cast<PowerInfo*>(mpAlloc(infoPool()));
    if (!info) return nullptr;
    *info = PowerInfo{};
    // Must follow the reset of the record, which would otherwise wipe the new list pointers.
    eaCreateWithCapacity(&info->ppActivePowers, 1);
    eaCreateWithCapacity(&info->ppRechargeTimers, 1);
    return info;
}

void powerInfo_Destroy(PowerInfo* info) {
    if (!info) return;
    // The record owns its references and timers, so they go back first, then the two arrays, and
    // the record last.
    for (int i = 0; i < eaSize(&info->ppActivePowers); ++i) powerRef_Destroy(info->ppActivePowers[i]);
    for (int i = 0; i < eaSize(&info->ppRechargeTimers); ++i) powerRechargeTimer_Destroy(info->ppRechargeTimers[i]);
    eaDestroy(&info->ppActivePowers);
    eaDestroy(&info->ppRechargeTimers);
    mpFree(infoPool(), info);
}

PowerRechargeTimer* powerRechargeTimer_Create() {
    // The result is null when the pool gives no memory, and callers test for that.
    auto* timer = static_cast<PowerRechargeTimer*>(mpAlloc(timerPool()));
    if (timer) *timer = PowerRechargeTimer{};
    return timer;
}

void powerRechargeTimer_Destroy(PowerRechargeTimer* timer) {
    if (timer) mpFree(timerPool(), timer);
}

PowerRef* powerRef_FindInList(PowerRef* const* list, int build, int setIndex, int powerIndex) {
    const int i = powerRef_IndexInList(list, build, setIndex, powerIndex);
    return i >= 0 ? list[i] : nullptr;
}

int powerRef_IndexInList(PowerRef* const* list, int build, int setIndex, int powerIndex) {
    // Runs from the end, so of equal entries the last is found. The index holds until the list
    // next changes.
    for (int i = eaSize(&list) - 1; i >= 0; --i) {
        if (same(list[i], build, setIndex, powerIndex)) return i;
    }
    return -1;
}

void powerInfo_SetActive(PowerInfo* info, int build, int setIndex, int powerIndex, int on) {
    if (!info) return;
    // Looking first makes repeated calls harmless: switching on twice leaves one entry, and
    // switching off a power that is not listed changes nothing.
    const int i = powerRef_IndexInList(info->ppActivePowers, build, setIndex, powerIndex);
    if (on) {
        // The list owns the new reference; it is destroyed where it is taken out.
        if (i < 0) eaPush(&info->ppActivePowers, powerRef_Make(build, setIndex, powerIndex));
    } else if (i >= 0) {
        powerRef_Destroy(eaRemove(&info->ppActivePowers, i));
    }
}

bool powerInfo_IsActive(const PowerInfo* info, int build, int setIndex, int powerIndex) {
    return info && powerRef_IndexInList(info->ppActivePowers, build, setIndex, powerIndex) >= 0;
}

void powerInfo_SetRecharge(PowerInfo* info, int build, int setIndex, int powerIndex, float seconds) {
    if (!info) return;
    // One timer per power: a second call overwrites the time left instead of adding an entry.
    PowerRechargeTimer* timer = powerInfo_FindRecharge(info, build, setIndex, powerIndex);
    if (!timer) {
        timer = powerRechargeTimer_Create();
        if (!timer) return;
        *timer = PowerRechargeTimer{build, setIndex, powerIndex, 0};
        eaPush(&info->ppRechargeTimers, timer);
    }
    // A time of 0 is stored as well, and the entry then goes at the next countdown.
    timer->fRechargeLeft = seconds;
}

PowerRechargeTimer* powerInfo_FindRecharge(const PowerInfo* info, int build, int setIndex,
                                           int powerIndex) {
    if (!info) return nullptr;
    for (int i = eaSize(&info->ppRechargeTimers) - 1; i >= 0; --i) {
        PowerRechargeTimer* t = info->ppRechargeTimers[i];
        if (t && t->buildNum == build && t->powerSet == setIndex && t->power == powerIndex) return t;
    }
    return nullptr;
}

// ---- The countdown ----

void powerRechargeTimersUpdate(PowerInfo* info, float seconds) {
    Entity* player = VTR_CALL_HOOK(charEntityLinks(), controlledPlayer);
    // Without a controlled player the recharge timers still run, as they depend on info alone.
    powerRechargeTimersUpdateFor(info, player ? charEntCharacter(player) : nullptr, seconds);
}

void powerRechargeTimersUpdateFor(PowerInfo* info, Character* c, float seconds) {
    if (!info) return;
    // Backwards, so that removing an entry does not make the loop skip its neighbour.
    for (int i = eaSize(&info->ppRechargeTimers) - 1; i >= 0; --i) {
        PowerRechargeTimer* t = info->ppRechargeTimers[i];
        // The subtraction happens inside the test. A timer at 0.5 with steps of 0.2 goes to 0.3,
        // 0.1 and -0.1, and is removed on the third step. A null entry is removed too.
        if (t && (t->fRechargeLeft -= seconds) > 0) continue;
        powerRechargeTimer_Destroy(eaRemove(&info->ppRechargeTimers, i));
    }
    if (!c) return;
    for (int i = eaSize(&info->ppActivePowers) - 1; i >= 0; --i) {
        const PowerRef* r = info->ppActivePowers[i];
        Power* p = r ? character_GetPowerByRef(r->buildNum, r->powerSet, r->power, c) : nullptr;
        // Only an exact 0 stops the count: the server sends 0 for a power without a limit.
        if (p && p->fUsageLeft != 0.0f) p->fUsageLeft -= seconds;
    }
    // Walks the current list, not those of the other builds.
    for (int s = 0; s < eaSize(&c->powerSets); ++s) {
        PowerSet* set = c->powerSets[s];
        for (int i = 0; set && i < eaSize(&set->ppPowerList); ++i) {
            Power* p = set->ppPowerList[i];
            const BasePower* def = p ? p->pDefinition : nullptr;
            if (!def) continue;
            if (def->eType == kPowerType_Auto && p->fUsageLeft != 0.0f) p->fUsageLeft -= seconds;
            // Age grows only for powers whose definition sets a positive in-game lifetime; for the
            // others the received value stands.
            if (def->bHasLifetime && def->fLifetimeInGame > 0) p->fInGameAge += seconds;
        }
    }
}

// ---- The incremental update ----

void powerInfo_ReceiveUpdate(Entity* e, Character* c, PowerInfo* info, Packet* packet) {
    // A first bit other than 1 means that ranges alone follow. Otherwise the sections come in a
    // fixed order: build, optional reset with the auto power, power entries, ranges, active,
    // usable, usage, recharges, inspirations, boosts. Each must be read to its end even when c is
    // null, since the next has no marker of its own. Later sections look powers up by reference,
    // so the entries that create them come first.
    if (pktGetBits(packet, 1) != 1) {
        powerRanges_Receive(c, packet);
        return;
    }
    const int build = int(pktGetBits(packet, kBuildBits));
    // Switched before anything else is applied, because the reset and the ownership lookups work
    // on the current build.
    if (c && !readFailed(packet) && build != c->currentBuild) character_SelectBuild(e, build);

    const BasePower* autoDef = nullptr;
    bool autoGiven = false;
    if (pktGetBits(packet, 1) == 1 && !readFailed(packet)) {
        if (c) resetSets(e, c);
        if (pktGetBits(packet, 1) == 1) {
            // Just the definition is kept for now: the reset has emptied the sets, so the
            // character's own power may not exist until the entries below are read.
            autoDef = basePower_Receive(packet, e);
            autoGiven = true;
        } else if (c) {
            c->autoPower = nullptr;
        }
    }

    const uint32_t powers = pktGetBitsPack(packet, 1);
    for (uint32_t i = 0; i < powers && !exhausted(packet); ++i) receivePowerEntry(packet, c, e);
    // Now that the entries are in, the definition can be turned into the character's own power.
    if (c && autoGiven && autoDef) c->autoPower = character_OwnsPower(c, autoDef);

    // After the entries, since a range for a power not yet owned would be dropped.
    powerRanges_Receive(c, packet);

    const uint32_t active = pktGetBitsPack(packet, kCountPack);
    for (uint32_t i = 0; i < active && !exhausted(packet); ++i) {
        // Each entry has its own presence bit; a 0 means no data follows for it.
        if (pktGetBits(packet, 1) != 1) continue;
        const PowerRef r = powerRef_Receive(packet);
        uint32_t flags = pktGetBitsPack(packet, 1);
        Power* p = c && !readFailed(packet) ? character_GetPowerByRef(r.buildNum, r.powerSet, r.power, c) : nullptr;
        if (!p) continue;
        // The cued bit is taken out before the rest is read as the active state. Flags of 3 give
        // cued and active; flags of 2 give cued and not active.
        if (flags & kCuedFlag) {
            c->cuedPower = p;
            flags &= ~uint32_t(kCuedFlag);
        } else if (c->cuedPower == p) {
            c->cuedPower = nullptr;
        }
        powerInfo_SetActive(info, r.buildNum, r.powerSet, r.power, flags != 0);
        // Any entry for the stance power counts as confirmation, even one that reports it
        // inactive.
        if (p == c->stancePower && VTR_HOOK_INSTALLED(g_services, stanceConfirmed))
            g_services.stanceConfirmed(timerServerSecondsSince2000());
    }

    const uint32_t usable = pktGetBitsPack(packet, kCountPack);
    for (uint32_t i = 0; i < usable && !exhausted(packet); ++i) {
        if (pktGetBits(packet, 1) != 1) continue;
        const PowerRef r = powerRef_Receive(packet);
        const uint32_t u = pktGetBitsAuto(packet);
        const uint32_t d = pktGetBitsAuto(packet);
        // Looked up after the three reads, so an unknown power costs nothing but its own entry.
        Power* p = c && !readFailed(packet) ? character_GetPowerByRef(r.buildNum, r.powerSet, r.power, c) : nullptr;
        if (!p) continue;
        // A power that cannot be used must not stay cued.
        if (!u && c->cuedPower == p) c->cuedPower = nullptr;
        p->bUsable = uint8_t(u);
        p->bDisabled = uint8_t(d);
    }

    const uint32_t usage = pktGetBitsPack(packet, kCountPack);
    for (uint32_t i = 0; i < usage && !exhausted(packet); ++i) {
        if (pktGetBits(packet, 1) != 1) continue;
        const PowerRef r = powerRef_Receive(packet);
        const int charges = int(pktGetBitsPack(packet, kChargesPack));
        const float left = pktGetF32(packet);
        const float age = pktGetF32(packet);
        Power* p = c && !readFailed(packet) ? character_GetPowerByRef(r.buildNum, r.powerSet, r.power, c) : nullptr;
        if (!p) continue;
        p->iChargesLeft = charges;
        p->fUsageLeft = left;
        p->fInGameAge = age;
    }

    const uint32_t recharges = pktGetBitsPack(packet, 1);
    for (uint32_t i = 0; i < recharges && !exhausted(packet); ++i) {
        if (pktGetBits(packet, 1) != 1) continue;
        const PowerRef r = powerRef_Receive(packet);
        const float seconds = pktGetF32(packet);
        // Kept by reference numbers, so the timer is stored even when no such power is found on
        // the character.
        if (!readFailed(packet)) powerInfo_SetRecharge(info, r.buildNum, r.powerSet, r.power, seconds);
    }

    if (pktGetBits(packet, 1) == 1 && !readFailed(packet)) {
        const uint32_t n = pktGetBitsPack(packet, kCountPack);
        for (uint32_t i = 0; i < n && !exhausted(packet); ++i) character_ReceiveInspiration(packet, c);
        // Called once after the whole list, not per inspiration.
        if (n > 0) refresh();
    }
    const uint32_t boosts = pktGetBitsPack(packet, 1);
    for (uint32_t i = 0; i < boosts && !exhausted(packet); ++i) character_ReceiveBoostSlot(packet, c);
    if (boosts > 0 && !readFailed(packet)) refresh();

    if (!info) return;
    // Comes last, because the entries above may have removed powers that were listed as active.
    // References that no longer lead to a power are destroyed, backwards so that none is skipped.
    for (int i = eaSize(&info->ppActivePowers) - 1; i >= 0; --i) {
        const PowerRef* r = info->ppActivePowers[i];
        if (r && character_GetPowerByRef(r->buildNum, r->powerSet, r->power, c)) continue;
        powerRef_Destroy(eaRemove(&info->ppActivePowers, i));
    }
}

void powerRanges_Receive(Character* c, Packet* packet) {
    // The list has no count: a 1 bit precedes each entry and a 0 ends it. Testing for the end of
    // the packet first stops the loop when the closing 0 is missing.
    while (!exhausted(packet) && pktGetBits(packet, 1) == 1) {
        const BasePower* base = basePower_Receive(packet, c ? c->entity : nullptr);
        const float range = pktGetF32(packet);
        // Both fields are already read here, so skipping an entry leaves the next one aligned.
        if (!c || !base || readFailed(packet)) continue;
        if (Power* p = character_OwnsPower(c, base)) p->fRange = range;
    }
}

void powerModes_Receive(Character* c, Packet* packet) {
    // A 0 bit means no change and leaves the modes as they are. A 1 bit with a count of 0 clears
    // them.
    if (pktGetBits(packet, 1) != 1 || readFailed(packet)) return;
    if (c) eaiSetSize(&c->activeModes, 0);
    const uint32_t n = pktGetBitsPack(packet, kModePack);
    for (uint32_t i = 0; i < n && !exhausted(packet); ++i) {
        const int mode = int(pktGetBitsPack(packet, kModePack));
        if (c && !readFailed(packet)) eaiPush(&c->activeModes, mode);
    }
}

// ---- Whole record and single entries ----

void powerInfo_Send(Packet* packet, const PowerInfo* info) {
    // A null record is written as two empty lists, which powerInfo_Receive reads like any other.
    PowerRef* const* refs = info ? info->ppActivePowers : nullptr;
    pktSendBitsPack(packet, 1, uint32_t(eaSize(&refs)));
    for (int i = 0; i < eaSize(&refs); ++i) powerRef_Send(packet, refs[i]->buildNum, refs[i]->powerSet, refs[i]->power);
    PowerRechargeTimer* const* timers = info ? info->ppRechargeTimers : nullptr;
    pktSendBitsPack(packet, 1, uint32_t(eaSize(&timers)));
    for (int i = 0; i < eaSize(&timers); ++i) {
        powerRef_Send(packet, timers[i]->buildNum, timers[i]->powerSet, timers[i]->power);
        pktSendF32(packet, timers[i]->fRechargeLeft);
    }
}

void powerInfo_Receive(PowerInfo* info, Packet* packet) {
    const uint32_t refs = pktGetBitsPack(packet, 1);
    for (uint32_t i = 0; i < refs && !exhausted(packet); ++i) {
        const PowerRef r = powerRef_Receive(packet);
        // Entries are appended without a search for duplicates, so a record that already holds
        // some keeps them beside the new ones.
        if (info && !readFailed(packet)) eaPush(&info->ppActivePowers, powerRef_Make(r.buildNum, r.powerSet, r.power));
    }
    const uint32_t timers = pktGetBitsPack(packet, 1);
    for (uint32_t i = 0; i < timers && !exhausted(packet); ++i) {
        const PowerRef r = powerRef_Receive(packet);
        const float seconds = pktGetF32(packet);
        // Tested after the read, so that without a record the packet still advances past the
        // timer.
        if (!info || readFailed(packet)) continue;
        PowerRechargeTimer* t = powerRechargeTimer_Create();
        if (!t) continue;
        *t = PowerRechargeTimer{r.buildNum, r.powerSet, r.power, seconds};
        eaPush(&info->ppRechargeTimers, t);
    }
}

void powerInfo_SendRefValue(Packet* packet, const PowerRef& ref, uint32_t value) {
    // The reference goes first and the value second, packed with step 1; powerInfo_ReceiveRefValue
    // has to mirror both the order and the packing.
    powerRef_Send(packet, ref.buildNum, ref.powerSet, ref.power);
    pktSendBitsPack(packet, 1, value);
}
PowerRef powerInfo_ReceiveRefValue(Packet* packet, uint32_t* value) {
    const PowerRef r = powerRef_Receive(packet);
    *value = pktGetBitsPack(packet, 1);
    return r;
}
void powerInfo_SendRefPair(Packet* packet, const PowerRef& ref, uint32_t a, uint32_t b) {
    powerRef_Send(packet, ref.buildNum, ref.powerSet, ref.power);
    // Uses the automatic bit encoding, unlike the single value above, so the two forms cannot be
    // read with each other's receiver.
    pktSendBitsAuto(packet, a);
    pktSendBitsAuto(packet, b);
}
PowerRef powerInfo_ReceiveRefPair(Packet* packet, uint32_t* a, uint32_t* b) {
    const PowerRef r = powerRef_Receive(packet);
    *a = pktGetBitsAuto(packet);
    *b = pktGetBitsAuto(packet);
    return r;
}
void powerInfo_SendRefFloat(Packet* packet, const PowerRef& ref, float value) {
    powerRef_Send(packet, ref.buildNum, ref.powerSet, ref.power);
    // Sent as a full float, so fractions survive the trip.
    pktSendF32(packet, value);
}
PowerRef powerInfo_ReceiveRefFloat(Packet* packet, float* value) {
    const PowerRef r = powerRef_Receive(packet);
    *value = pktGetF32(packet);
    return r;
}

// ---- Link texts ----

namespace {

// Categories by name, their sets, the sets' powers.
ParseLinkDesc g_powerLinks = {
    &g_PowerDictionary.ppPowerCategories,
    {{offsetof(PowerCategory, pchName), offsetof(PowerCategory, ppPowerSets)},
     {offsetof(BasePowerSet, pchName), offsetof(BasePowerSet, ppPowers)},
     {offsetof(BasePower, pchName), 0},
     {0, 0}},
    nullptr,
    nullptr,
};

}  // namespace

const char* basePower_ToLinkString(const BasePower* power) {
    if (!power) return nullptr;
    char buffer[kPowerLinkTextSize];
    if (!ParserLinkToString(buffer, &g_powerLinks, power, sizeof buffer)) return nullptr;
    // The buffer ends with this call, so the text goes to the string cache and the caller gets the
    // cached string.
    return stringCacheAdd(buffer);
}

const BasePower* basePower_FromLinkString(const char* text) {
    if (!text) return nullptr;
    const auto* power = static_cast<const BasePower*>(ParserLinkFromString(&g_powerLinks, text));
    // A link can name a definition that has since been replaced, so the lookup result goes through
    // the replacement step before it is returned.
    return power ? basePower_Replacement(power) : nullptr;
}

// ---- Statistics ----

void powerStats_Clear(PowerDictionary* dict) {
    if (!dict) return;
    for (int c = 0; c < eaSize(&dict->ppPowerCategories); ++c) {
        PowerCategory* cat = dict->ppPowerCategories[c];
        for (int s = 0; cat && s < eaSize(&cat->ppPowerSets); ++s) {
            BasePowerSet* set = cat->ppPowerSets[s];
            for (int p = 0; set && p < eaSize(&set->ppPowers); ++p) {
                // The whole statistics struct is reset, so counters and values start again
                // together. Null categories, sets and powers are passed over.
                if (set->ppPowers[p]) set->ppPowers[p]->stats = BasePowerStats{};
            }
        }
    }
}

void powerStats_Dump(const PowerDictionary* dict) {
    if (!dict) return;
    for (int c = eaSize(&dict->ppPowerCategories) - 1; c >= 0; --c) {
        const PowerCategory* cat = dict->ppPowerCategories[c];
        for (int s = cat ? eaSize(&cat->ppPowerSets) - 1 : -1; s >= 0; --s) {
            const BasePowerSet* set = cat->ppPowerSets[s];
            for (int p = set ? eaSize(&set->ppPowers) - 1 : -1; p >= 0; --p) {
                const BasePower* power = set->ppPowers[p];
                // Powers whose first counter is not above 0 are left out, which keeps unused
                // definitions from filling the log.
                if (!power || power->stats.iCounters[0] <= 0 || !logIsEnabled(kLogPowers, 0)) continue;
                const BasePowerStats& st = power->stats;
                const int sum = st.iCounters[1] + st.iCounters[2];
                // Shares of the two counters in their sum, in percent: 30 and 10 give 75.00 and
                // 25.00. With both at 0 the test avoids a division by zero and prints 0.00.
                const float a = sum ? 100.0f * float(st.iCounters[1]) / float(sum) : 0.0f;
                const float b = sum ? 100.0f * float(st.iCounters[2]) / float(sum) : 0.0f;
                // The argument order has to follow the format string, where doubled tabs leave
                // empty columns.
                logPrintf(kLogPowers, 0, 0, "%s\t\t%s\t%s\t%s\t%1.2f\t\t%1.2f\t\t%d\t%d\t%d\t%1.2f\t%1.2f\n",
                          "*Overall*", cat->pchName, set->pchName, power->pchName, double(st.fValues[0]),
                          double(st.fValues[1]), st.iCounters[0], st.iCounters[1], st.iCounters[2],
                          double(a), double(b));
            }
        }
    }
}
