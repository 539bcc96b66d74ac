// Power, enhancement and powers-block wire forms of a character, both directions.
#include "character/charnet.h"
#include "core/standin.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <unordered_set>

#include "character/boostinv.h"
#include "character/character.h"
#include "character/charlinks.h"
#include "character/genericinv.h"
#include "character/powerdefs.h"
#include "character/powers.h"
#include "character/powerdict.h"
#include "character/rewardtoken.h"
#include "character/schedules.h"
#include "core/earray.h"
#include "net/netlink.h"
#include "net/packet.h"
#include "protocol/clientcomm.h"

namespace {

// Writes and reads power definitions, enhancements and the whole powers block, with send and
// receive functions that mirror each other field by field. The pack sizes below serve both
// directions, so a change of size or order must be made on both sides. Definitions travel as the
// CRC of their full name and are looked up in the power dictionary. Records with nowhere to go are
// still read in full, which keeps the packet aligned for what follows. For a character with
// builds, powerSets is the working list and buildPowerSets holds the stored ones; storeCurrent and
// makeCurrent keep them in step.
CharNetServices g_services;
void (*g_unknownPowerSink)(int dbId, int uniqueId, int crc) = nullptr;

constexpr int kSetLevelPack = 5;
constexpr int kCountPack = 4;
constexpr int kBoostLevelPack = 5;
constexpr int kCombinesPack = 2;
constexpr int kComponentCountPack = 1;
constexpr int kComponentTypePack = 1;
constexpr int kComponentIdPack = 5;
constexpr int kComponentFilledPack = 1;
constexpr int kBoostSlotPack = 3;
constexpr int kBoostCountPack = 5;
constexpr int kChargesPack = 3;
constexpr int kCreatedAtPack = 24;
constexpr int kBuildBits = 4;
constexpr int kBuildLevelBits = 6;
constexpr char kTemporaryPowers[] = "Temporary_Powers";

// ---- Unknown-power reports: once per id per map connection.

std::unordered_set<int> g_reported;
uint32_t g_reportedConnection = 0;

uint32_t mapConnection() {
    const NetLink* link = commMapLink();
    return link ? link->linkId : 0;
}

void sendOnMapLink(int dbId, int uniqueId, int crc) {
    NetLink* link = commMapLink();
    if (!link || !(link->flags & kLinkFlagConnected)) return;
    Packet* packet = pktCreateEx(link, kCharNetUnknownPowerCommand);
    if (!packet) return;
    charnet_WriteUnknownPower(packet, dbId, uniqueId, crc);
    pktSend(&packet, link);
    // One flush for the one message, on its own link.
    lnkFlush(link);
}

void reportUnknownPower(Entity* e, int crc) {
    const uint32_t connection = mapConnection();
    // A new link id empties the set, so an id already reported on the last connection is reported
    // again on this one. No link counts as connection 0.
    if (connection != g_reportedConnection) {
        g_reported.clear();
        g_reportedConnection = connection;
    }
    // The key is the id alone: a second entity with the same unknown power adds no report. The id
    // is entered before sending, so it counts as reported even when sendOnMapLink finds no
    // connected link.
    if (!g_reported.insert(crc).second) return;
    int dbId = 0, uniqueId = 0;
    if (e && VTR_HOOK_INSTALLED(charEntityLinks(), entityIds)) charEntityLinks().entityIds(e, &dbId, &uniqueId);
    if (g_unknownPowerSink)
        g_unknownPowerSink(dbId, uniqueId, crc);
    else
        sendOnMapLink(dbId, uniqueId, crc);
}

}  // namespace

// The incarnate window rebuilds its item tree, as the inventories tell it.
void charnet_IncarnateRefresh() {
    genericinv_Flags().incarnateRebuild = true;
    VTR_CALL_HOOK(genericinv_Services(), incarnateTreeChanged);
}

namespace {

void incarnateRefresh() { charnet_IncarnateRefresh(); }

// A null list for build 0 marks a character that has only the single list powerSets.
bool hasBuilds(const Character* c) { return c && c->buildPowerSets[0]; }

bool validBuild(int build) { return build >= 0 && build < kCharacterBuilds; }

// A player's builds: powerSets is the live list of the current one.
void makeCurrent(Character* c, int build) {
    if (!hasBuilds(c) || !validBuild(build)) return;
    // The live list goes back to its build before the switch, because adding sets through
    // c->powerSets can move the array and leave the stored pointer stale. The test on currentBuild
    // keeps the store inside the array.
    if (validBuild(c->currentBuild)) c->buildPowerSets[c->currentBuild] = c->powerSets;
    c->currentBuild = build;
    c->powerSets = c->buildPowerSets[build];
}

void storeCurrent(Character* c) {
    if (hasBuilds(c) && validBuild(c->currentBuild)) c->buildPowerSets[c->currentBuild] = c->powerSets;
}

int sharedCount() { return powerdict_SharedSetCount(); }

// The category name is compared with case, and a set without a definition or category counts as
// not temporary.
bool isTemporary(const PowerSet* set) {
    const PowerCategory* category =
        set && set->pDefinition ? set->pDefinition->pcatParent : nullptr;
    return category && category->pchName && std::strcmp(category->pchName, kTemporaryPowers) == 0;
}

// Keeps the bit pattern: -1 becomes 0xFFFFFFFF, and the readers' casts to int turn it back into
// -1.
uint32_t toWire(int value) { return uint32_t(value); }

bool readFailed(const Packet* packet) { return packet->stream.errorFlags != 0; }

// ---- The enhancement record

void sendRecord(Packet* packet, const Boost* boost) {
    // The presence bit lets an empty slot take part in the sequence, so the reader can number
    // slots by counting records.
    pktSendBits(packet, 1, boost ? 1 : 0);
    if (!boost) return;
    basePower_Send(packet, boost->ppowBase);
    pktSendBitsPack(packet, kBoostLevelPack, toWire(boost->iLevel));
    pktSendBitsPack(packet, kCombinesPack, toWire(boost->iNumCombines));
    for (float v : boost->afVars) pktSendF32(packet, v);
    const int k = boost_CountComponents(boost->aComponents);
    pktSendBitsPack(packet, kComponentCountPack, toWire(k));
    for (int i = 0; i < k; ++i) {
        const BoostComponent& c = boost->aComponents[i];
        pktSendBitsPack(packet, kComponentTypePack, toWire(c.type));
        // The component's name is sent as an item id for its type; boost_ReadRecord turns the pair
        // back into a name.
        pktSendBitsPack(packet, kComponentIdPack, toWire(rewardslot_GetItemId(c.pchName, c.type)));
        pktSendBitsPack(packet, kComponentFilledPack, c.bFilled ? 1 : 0);
    }
}

// Slots a received enhancement read at the level of the current build.
Boost* slotReceived(Character* c, Power* power, int slot, const BoostRecord& r) {
    Boost source{};
    std::copy(std::begin(r.vars), std::end(r.vars), source.afVars);
    std::copy(std::begin(r.components), std::end(r.components), source.aComponents);
    const int saved = c ? c->level : 0;
    // The character's level is replaced only for the slotting call and put back right after it,
    // also when no enhancement results. An early return between the two would leave the character
    // at the build's level.
    if (c && validBuild(c->currentBuild)) c->level = c->buildLevels[c->currentBuild];
    Boost* boost = power_SlotBoost(&source, power, slot, r.base, r.level, r.combines);
    if (c) c->level = saved;
    return boost;
}

Boost* placeRecord(Character* c, Power* power, bool secondList, int slot, const BoostRecord& r) {
    // An absent record or an unknown definition places nothing. The packet has already been read
    // past it by then.
    if (!r.present || !r.base || !power || slot < 0) return nullptr;
    if (!secondList) return slotReceived(c, power, slot, r);
    Boost* boost = boost_Create(r.base, slot, power, r.level, r.combines, r.vars, kBoostVarCount,
                                r.components, kBoostComponentCount);
    if (!boost) return nullptr;
    // Inserting at a slot equal to the size appends. A higher slot occurs when earlier records
    // were absent or dropped: with two entries held, slot 4 ends up at position 2.
    if (slot <= eaSize(&power->ppSlotsPending))
        eaInsert(&power->ppSlotsPending, boost, slot);
    else
        eaPush(&power->ppSlotsPending, boost);
    power->bSlotsCurrent = 0;
    return boost;
}

// ---- The powers block

// The owned set of a definition's parent set, found from the end of powerSets or appended.
PowerSet* setFor(Character* c, const BasePower* base) {
    if (!c || !base || !base->psetParent) return nullptr;
    const BasePowerSet* def = base->psetParent;
    // Where a definition is owned more than once, the set added last is the one used.
    for (int i = eaSize(&c->powerSets) - 1; i >= 0; --i) {
        if (c->powerSets[i] && c->powerSets[i]->pDefinition == def) return c->powerSets[i];
    }
    PowerSet* set = character_AddPowerSet(def, c);
    // A forced level of 0 or more wins over the character's level: 0 gives 0, while -1 on a level
    // 22 character gives 22. While a block is being received the callers then overwrite this with
    // the level from the packet.
    if (set) set->iLevelTaken = def->iForceLevelBought >= 0 ? def->iForceLevelBought : c->level;
    return set;
}

// Empties a build's list; entries below keep are only dropped (the shared sets of build 0).
void emptyList(PowerSet*** list, int keep, std::unordered_set<PowerSet*>* gone) {
    for (int i = eaSize(list) - 1; i >= 0; --i) {
        PowerSet* set = (*list)[i];
        // The same shared set can stand in the lists of several builds, so gone records what has
        // been destroyed and prevents a second destruction. With keep at 3, entries 0 to 2 are
        // dropped without being touched, since build 0 has already destroyed them.
        if (i >= keep && set && gone->insert(set).second) powerset_Destroy(set);
    }
    eaSetSize(list, 0);
}

// The order and sizes here are those receivePower reads. A null entry in either slot list goes out
// as a single 0 bit and is included in the count before it.
void sendPower(Packet* packet, const Power* p) {
    basePower_Send(packet, p->pDefinition);
    pktSendBitsPack(packet, kSetLevelPack, toWire(p->iLevelTaken));
    pktSendF32(packet, p->fRange);
    pktSendBitsPack(packet, kChargesPack, toWire(p->iChargesLeft));
    pktSendF32(packet, p->fUsageLeft);
    pktSendF32(packet, p->fInGameAge);
    pktSendBitsPack(packet, kCreatedAtPack, toWire(p->iCreatedAt));
    pktSendBitsAuto(packet, p->bUsable);
    pktSendBitsAuto(packet, p->bDisabled);
    pktSendBitsAuto(packet, p->idUnique);
    pktSendBitsPack(packet, kCountPack, toWire(eaSize(&p->ppSlots)));
    for (int i = 0; i < eaSize(&p->ppSlots); ++i) sendRecord(packet, p->ppSlots[i]);
    pktSendBitsAuto(packet, toWire(eaSize(&p->ppSlotsPending)));
    for (int i = 0; i < eaSize(&p->ppSlotsPending); ++i) sendRecord(packet, p->ppSlotsPending[i]);
}

void sendSetList(Packet* packet, PowerSet* const* list, int first) {
    const int n = eaSize(&list);
    // The count is the full list size although sending starts at first: 12 sets with first at 3
    // write 12 and then 9 sets. The reader starts its own loop at the same first, so both sides
    // must agree on the number of shared sets.
    pktSendBitsPack(packet, kCountPack, toWire(n));
    for (int s = first; s < n; ++s) {
        const PowerSet* set = list[s];
        pktSendBitsPack(packet, kSetLevelPack, toWire(set ? set->iLevelTaken : 0));
        int m = 0;
        // Only non-null powers are counted, matching the loop below that skips null entries; a
        // plain list size would make the reader expect records that never come.
        for (int p = 0; set && p < eaSize(&set->ppPowerList); ++p) m += set->ppPowerList[p] != nullptr;
        pktSendBitsPack(packet, kCountPack, toWire(m));
        if (m == 0) {
            const BasePowerSet* def = set ? set->pDefinition : nullptr;
            // A set without powers is identified by the first power of its definition, from which
            // the reader finds the parent set. When there is no such power, 0 is sent and the
            // reader keeps nothing.
            basePower_Send(packet, def && eaSize(&def->ppPowers) ? def->ppPowers[0] : nullptr);
            continue;
        }
        for (int p = 0; p < eaSize(&set->ppPowerList); ++p) {
            if (set->ppPowerList[p]) sendPower(packet, set->ppPowerList[p]);
        }
    }
}

// One power record of the block; c may be null (everything read, nothing kept).
void receivePower(Packet* packet, Character* c, int setLevel) {
    Entity* e = c ? c->entity : nullptr;
    // The fixed fields are all read before deciding whether the power can be kept, so an unknown
    // definition does not shift the reads after it.
    const BasePower* base = basePower_Receive(packet, e);
    const int levelBought = int(pktGetBitsPack(packet, kSetLevelPack));
    const float range = pktGetF32(packet);
    const int charges = int(pktGetBitsPack(packet, kChargesPack));
    const float usage = pktGetF32(packet);
    const float age = pktGetF32(packet);
    const int createdAt = int(pktGetBitsPack(packet, kCreatedAtPack));
    const uint32_t usable = pktGetBitsAuto(packet);
    const uint32_t disabled = pktGetBitsAuto(packet);
    const uint32_t uniqueId = pktGetBitsAuto(packet);
    const uint32_t slotCount = pktGetBitsPack(packet, kCountPack);

    Power* power = nullptr;
    if (c && base && base->psetParent && !readFailed(packet)) {
        PowerSet* set = setFor(c, base);
        if (set) {
            set->iLevelTaken = setLevel;
            // In the temporary category a record makes a power of its own, so two records of one
            // definition give two powers with their own unique ids. Elsewhere an owned power is
            // found again and updated.
            power = isTemporary(set) ? nullptr : character_OwnsPower(c, base);
            // A set full of wire-made powers takes no more: the record is read and dropped.
            if (!power && (eaSize(&set->ppPowerList) < kCharNetMaxPowersPerSet ||
                           eaFind(&set->ppPowerList, nullptr) >= 0))
                power = powerset_AddPower(base, set, uniqueId, nullptr);
        }
    }
    if (power) {
        power->iExtraSlots = charnet_ExtraSlots(c, base, slotCount, levelBought);
        power->fRange = range;
        power->iChargesLeft = charges;
        power->fUsageLeft = usage;
        power->fInGameAge = age;
        power->iLevelTaken = levelBought;
        power->iCreatedAt = createdAt;
        power->bUsable = uint8_t(usable);
        power->bDisabled = uint8_t(disabled);
        // Called once the extra slots and the level taken hold the received values, and before the
        // loop below compares slot numbers with the size of ppSlots.
        power_SetFreeBoostSlots(power);
    }
    // slotCount comes from the packet and may be far larger than the data behind it; the
    // exhaustion test ends the loop as soon as nothing is left to read.
    for (uint32_t i = 0; i < slotCount && !charnet_Exhausted(packet); ++i) {
        const int slot = int(std::min<uint32_t>(i, INT_MAX));
        // The old enhancement goes before the new record is read, so an absent record leaves the
        // slot empty.
        if (power && slot < eaSize(&power->ppSlots)) power_DestroyBoost(power, slot);
        boost_Receive(c, packet, power, false, slot);
    }
    const uint32_t pending = pktGetBitsAuto(packet);
    if (power) {
        // Pending enhancements are inserted, not replaced, so the old ones must be gone before the
        // first new record is placed; otherwise a repeated block would pile them up.
        for (int i = eaSize(&power->ppSlotsPending) - 1; i >= 0; --i) boost_Destroy(power->ppSlotsPending[i]);
        eaSetSize(&power->ppSlotsPending, 0);
    }
    for (uint32_t i = 0; i < pending && !charnet_Exhausted(packet); ++i) {
        // Beyond the slots a power can have, the records are read and dropped.
        Power* target = i < uint32_t(kCharNetMaxPowerSlots) ? power : nullptr;
        boost_Receive(c, packet, target, true, int(std::min<uint32_t>(i, INT_MAX)));
    }
}

// One set of the block: its level, then its powers or the id of its first power.
void receiveSet(Packet* packet, Character* c) {
    const int level = int(pktGetBitsPack(packet, kSetLevelPack));
    const uint32_t m = pktGetBitsPack(packet, kCountPack);
    if (m == 0) {
        const BasePower* base = basePower_Receive(packet, c ? c->entity : nullptr);
        if (c && base && base->psetParent && !readFailed(packet)) {
            // setFor adds the set when it is not owned yet, so a set without powers still arrives
            // with its level.
            if (PowerSet* set = setFor(c, base)) set->iLevelTaken = level;
        }
        return;
    }
    for (uint32_t p = 0; p < m && !charnet_Exhausted(packet); ++p) receivePower(packet, c, level);
}

void receiveSetList(Packet* packet, Character* c, int first) {
    const uint32_t n = pktGetBitsPack(packet, kCountPack);
    // The count includes the skipped shared sets: with first at 3, a count of 12 reads nine sets,
    // and a count of 2 reads none.
    for (uint32_t s = uint32_t(first); s < n && !charnet_Exhausted(packet); ++s) receiveSet(packet, c);
}

void powersChanged() {
    VTR_CALL_HOOK(charServices(), trayRefreshServerTrayPowers);
    incarnateRefresh();
}

}  // namespace

void charNetSetServices(const CharNetServices& services) { g_services = services; }
const CharNetServices& charNetServices() { return g_services; }

// Also true when the packet has been read exactly to its end, so this is a test to make before
// reading more, not a sign of failure. Error flags alone tell a failed read.
bool charnet_Exhausted(const Packet* packet) {
    return !packet || packet->stream.errorFlags != 0 || pktEnd(packet);
}

// ---- Power definitions ----

void basePower_Send(Packet* packet, const BasePower* power) {
    // A null power goes out as 0, which basePower_Receive takes as no power and does not report.
    pktSendBitsAuto(packet, power ? toWire(power->crcFullName) : 0);
}

const BasePower* basePower_Receive(Packet* packet, Entity* e) {
    const uint32_t id = pktGetBitsAuto(packet);
    // A read past the end names nothing, and is not worth a report.
    if (id == 0 || packet->stream.errorFlags) return nullptr;
    const BasePower* power = powerdict_GetBasePowerByCRC(&g_PowerDictionary, int(id), false);
    if (!power) reportUnknownPower(e, int(id));
    return power;
}

void charnet_ReportUnknownPower(Entity* e, int id) {
    if (id != 0) reportUnknownPower(e, id);
}

void charnet_WriteUnknownPower(Packet* packet, int dbId, int uniqueId, int crc) {
    pktSendBitsAuto(packet, toWire(dbId));
    pktSendBitsAuto(packet, toWire(uniqueId));
    pktSendBitsAuto(packet, toWire(crc));
}

// An installed sink takes the place of the network message; null brings the message back. The
// filter on repeated ids applies either way.
void charnet_SetUnknownPowerSink(void (*sink)(int dbId, int uniqueId, int crc)) { g_unknownPowerSink = sink; }

void charnet_ResetUnknownPowerReports() {
    g_reported.clear();
    g_reportedConnection = mapConnection();
}

// ---- Owned powers by position ----

void powerSetRef_Send(Packet* packet, const Power* power) {
    pktSendBitsAuto(packet, uint32_t(power && power->pOwnerSet ? power->pOwnerSet->iIndex : 0));
    pktSendBitsAuto(packet, uint32_t(power ? power->iIndex : 0));
    pktSendBitsPack(packet, 1, 0);
}

void powerRef_Send(Packet* packet, int build, int setIndex, int powerIndex) {
    pktSendBitsAuto(packet, toWire(build));
    pktSendBitsPack(packet, 2, toWire(setIndex));
    pktSendBitsPack(packet, 1, toWire(powerIndex));
}

// The values come back unchecked; character_GetPowerByRef is where negative and too large indexes
// are turned away.
PowerRef powerRef_Receive(Packet* packet) {
    PowerRef ref{};
    ref.buildNum = int32_t(pktGetBitsAuto(packet));
    ref.powerSet = int32_t(pktGetBitsPack(packet, 2));
    ref.power = int32_t(pktGetBitsPack(packet, 1));
    return ref;
}

Power* character_GetPowerByRef(int build, int setIndex, int powerIndex, const Character* c) {
    if (!c || !validBuild(build) || setIndex < 0 || powerIndex < 0) return nullptr;
    // The current build is read through powerSets because its stored pointer may be out of date
    // until the next storeCurrent. Without builds, a build number in range leads to the single
    // list.
    PowerSet* const* list = !hasBuilds(c) || build == c->currentBuild ? c->powerSets
                                                                        : c->buildPowerSets[build];
    if (setIndex >= eaSize(&list) || !list[setIndex]) return nullptr;
    Power* const* powers = list[setIndex]->ppPowerList;
    return powerIndex < eaSize(&powers) ? powers[powerIndex] : nullptr;
}

// ---- Enhancements ----

void boost_Send(Packet* packet, const Boost* boost) { sendRecord(packet, boost); }

void boost_ReadRecord(Packet* packet, Entity* e, BoostRecord* out) {
    *out = BoostRecord{};
    out->present = pktGetBits(packet, 1) == 1 && !packet->stream.errorFlags;
    if (!out->present) return;
    // An unknown definition leaves base null while present stays true, and the remaining fields
    // are still read. Callers must therefore test both.
    out->base = basePower_Receive(packet, e);
    out->level = int(pktGetBitsPack(packet, kBoostLevelPack));
    out->combines = int(pktGetBitsPack(packet, kCombinesPack));
    for (float& v : out->vars) v = pktGetF32(packet);
    const uint32_t k = pktGetBitsPack(packet, kComponentCountPack);
    // An enhancement has ten component slots: further components are read and dropped.
    for (uint32_t i = 0; i < k && !charnet_Exhausted(packet); ++i) {
        const int type = int(pktGetBitsPack(packet, kComponentTypePack));
        const int id = int(pktGetBitsPack(packet, kComponentIdPack));
        const uint32_t filled = pktGetBitsPack(packet, kComponentFilledPack);
        if (i >= uint32_t(kBoostComponentCount)) continue;
        out->components[i] = BoostComponent{type, rewardslot_GetItemName(type, id), uint8_t(filled != 0)};
    }
    // A record cut off midway counts as absent, so half-read values are not slotted.
    if (packet->stream.errorFlags) out->present = false;
}

// With a null power the record is read and dropped, which is how receivePower skips enhancements
// it cannot keep.
Boost* boost_Receive(Character* c, Packet* packet, Power* power, bool secondList, int slot) {
    BoostRecord record;
    boost_ReadRecord(packet, c ? c->entity : power_OwnerEntity(power), &record);
    return placeRecord(c, power, secondList, slot, record);
}

void character_SendBoostSlot(Packet* packet, const Character* c, int slot) {
    pktSendBitsPack(packet, kBoostSlotPack, toWire(slot));
    // A slot outside the range still writes its number and an absent record, so the reader
    // consumes a complete entry.
    const bool inside = c && slot >= 0 && slot < kCharacterBoostSlots;
    sendRecord(packet, inside ? c->boosts[slot] : nullptr);
}

void character_ReceiveBoostSlot(Packet* packet, Character* c) {
    const uint32_t slot = pktGetBitsPack(packet, kBoostSlotPack);
    BoostRecord r;
    boost_ReadRecord(packet, c ? c->entity : nullptr, &r);
    // The error test comes before the presence test because a failed read also clears present; in
    // the other order a cut-off packet would destroy the enhancement in the slot. The slot is
    // unsigned, so one comparison covers its range.
    if (!c || packet->stream.errorFlags || slot >= uint32_t(kCharacterBoostSlots)) return;
    // An absent record empties the slot, a known one fills it, and one with an unknown definition
    // leaves the slot as it was.
    if (!r.present)
        character_DestroyBoost(c, int(slot));
    else if (r.base)
        character_SetBoost(c, int(slot), r.base, r.level, r.combines, r.vars, kBoostVarCount, r.components,
                           kBoostComponentCount);
}

void character_SendBoosts(Packet* packet, const Character* c) {
    pktSendBitsPack(packet, kBoostCountPack, kCharacterBoostSlots);
    // Entries carry their own slot number, so the reader places them by that number and not by
    // their order.
    for (int i = 0; i < kCharacterBoostSlots; ++i) character_SendBoostSlot(packet, c, i);
}

void character_ReceiveBoosts(Packet* packet, Character* c) {
    const uint32_t n = pktGetBitsPack(packet, kBoostCountPack);
    for (uint32_t i = 0; i < n && !charnet_Exhausted(packet); ++i) character_ReceiveBoostSlot(packet, c);
    incarnateRefresh();
}

// ---- The powers block ----

void character_SendPowers(Packet* packet, Character* c) {
    // The build form needs a player entity and build lists; anything else, a null character
    // included, is sent as one plain list.
    const bool player = c && charEntIsPlayer(c->entity) && hasBuilds(c);
    pktSendBits(packet, 1, player ? 1 : 0);
    if (!player) {
        sendSetList(packet, c ? c->powerSets : nullptr, 0);
        return;
    }
    pktSendBits(packet, kBuildBits, toWire(c->activeBuild));
    for (int level : c->buildLevels) pktSendBits(packet, kBuildLevelBits, toWire(level));
    const int shared = sharedCount();
    for (int b = 0; b < kCharacterBuilds; ++b) {
        pktSendBits(packet, kBuildBits, toWire(b));
        makeCurrent(c, b);
        // Shared sets are sent with build 0 only. The minimum keeps the start inside a short list:
        // with 3 shared sets and a build holding 2, the count is 2 and no set follows.
        sendSetList(packet, c->powerSets, b > 0 ? std::min(shared, eaSize(&c->powerSets)) : 0);
    }
    // The loop has made the last build current, so the active one is restored here. A caller that
    // had another build current finds it switched to the active one.
    makeCurrent(c, c->activeBuild);
    pktSendBits(packet, kBuildBits, toWire(c->activeBuild));
}

void character_ReceivePowers(Packet* packet, Character* c) {
    // The stance pointer, like the auto and cued powers cleared below, may name a power that is
    // about to be destroyed with its set.
    if (c) c->stancePower = nullptr;
    const bool player = pktGetBits(packet, 1) == 1;
    // The packet's form and the character's shape can differ: a build block may reach a character
    // with one list, and a plain list one that has builds. The branches below treat these cases
    // separately.
    const bool builds = player && hasBuilds(c);
    const int shared = sharedCount();
    if (player) {
        pktGetBits(packet, kBuildBits);  // the build field at the end decides
        std::unordered_set<PowerSet*> gone;
        // Without this the loop could empty an outdated pointer for the current build while the
        // live list sits in powerSets.
        if (builds) storeCurrent(c);
        for (int b = 0; b < kCharacterBuilds; ++b) {
            // Read on each pass, even when there is no place to keep it, because the levels of all
            // builds precede the first list.
            const int level = int(pktGetBits(packet, kBuildLevelBits));
            if (c && !builds && b == 0) {
                // One list only: it stands for build 0.
                emptyList(&c->powerSets, 0, &gone);
                c->level = level;
                c->autoPower = c->cuedPower = nullptr;
                character_AddSharedPowerSets(c);
            }
            if (!builds) continue;
            c->buildLevels[b] = level;
            // Build 0 comes first and destroys the shared sets; later builds only drop their
            // pointers to them. With 3 shared sets, a build of 10 destroys entries 9 to 3 and
            // drops 2 to 0.
            emptyList(&c->buildPowerSets[b], b == 0 ? 0 : shared, &gone);
            if (b != 0) continue;
            // Build 0 becomes the live list before the shared sets are added, so they go to the
            // list that later builds copy them from.
            c->powerSets = c->buildPowerSets[0];
            c->level = level;
            c->currentBuild = c->activeBuild = 0;
            c->autoPower = c->cuedPower = nullptr;
            character_AddSharedPowerSets(c);
        }
    } else if (c) {
        std::unordered_set<PowerSet*> gone;
        if (hasBuilds(c)) {
            // A player character told it has no builds keeps its lists, emptied.
            storeCurrent(c);
            // No entries are kept here, so shared sets met again in later builds are held off only
            // by gone.
            for (PowerSet**& list : c->buildPowerSets) emptyList(&list, 0, &gone);
            c->powerSets = c->buildPowerSets[validBuild(c->currentBuild) ? c->currentBuild : 0];
        } else {
            emptyList(&c->powerSets, 0, &gone);
        }
        c->autoPower = c->cuedPower = nullptr;
    }

    if (!player) {
        receiveSetList(packet, c, 0);
    } else {
        for (int b = 0; b < kCharacterBuilds && !charnet_Exhausted(packet); ++b) {
            // The build number is read to stay aligned but not used; the order of the lists
            // decides the build.
            pktGetBits(packet, kBuildBits);
            // Builds past the first have nowhere to go on a character without builds.
            Character* into = builds || b == 0 ? c : nullptr;
            if (builds && charEntIsPlayer(c->entity)) makeCurrent(c, b);
            if (builds && b > 0 && c->currentBuild == b) {
                PowerSet** first = c->buildPowerSets[0];
                // Build 0's shared sets are put by pointer at the front of the emptied list, so
                // that the received sets follow from position shared onward. The list is stored
                // again afterwards because pushing can move it.
                for (int i = 0; i < std::min(shared, eaSize(&first)); ++i) eaPush(&c->powerSets, first[i]);
                storeCurrent(c);
            }
            const int from = b > 0 ? shared : 0;
            receiveSetList(packet, into, from);
        }
        if (!charnet_Exhausted(packet)) {
            const int active = int(pktGetBits(packet, kBuildBits));
            // Only a real build is kept: the value indexes the build lists.
            if (builds && validBuild(active) && !packet->stream.errorFlags) {
                if (charEntIsPlayer(c->entity)) makeCurrent(c, active);
                c->activeBuild = active;
            }
        }
    }
    // Runs once the lists have settled, and also after a packet that ended early, since the old
    // powers are gone by then.
    if (c) powersChanged();
}

// ---- Small forms ----

void charnet_SendNonNegative(Packet* packet, int n) {
    // Negative values are sent as 0.
    pktSendBitsPack(packet, 1, n < 0 ? 0 : toWire(n));
}

int charnet_ExtraSlots(const Character* c, const BasePower* base, uint32_t slotCount,
                       int levelBought) {
    const int* schedule = g_Schedules.powers.piFreeBoostSlotsOnPower;
    // A power bought above the character's present level counts as 0 levels old, not as a negative
    // age.
    const int since = std::max(0, (c ? c->level : 0) - levelBought);
    const int free = schedule ? schedule_CountUpTo(schedule, since) : 0;
    // Free slots cannot exceed what the power can hold; without a definition the cap is 0 and the
    // received slots all count as extra.
    const int cap = std::min(free, base ? base->iMaxBoosts : 0);
    // With 4 slots received, 1 free by the schedule and a limit of 6, the cap is 1 and 3 are
    // extra. The count is limited to INT_MAX and subtracted in 64 bits so that a huge value from
    // the packet cannot overflow, and a shortfall ends at 0.
    const int64_t extra = int64_t(std::min<uint32_t>(slotCount, INT_MAX)) - cap;
    return int(std::max<int64_t>(0, extra));
}
