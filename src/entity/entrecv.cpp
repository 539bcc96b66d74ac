// The frame of the entity update: clock, interpolation settings, the entity list, the debug,
// movement and delete blocks, and the sections of the own player.
#include "entity/entdemo.h"
#include "entity/entrecv.h"

#include <cmath>
#include <cstdio>
#include <set>
#include <string>

#include "app/mainloop.h"
#include "core/standin.h"
#include "character/charstats.h"
#include "character/invnet.h"
#include "core/mempool.h"
#include "core/stashtable.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entparts.h"
#include "entity/entplayer.h"
#include "entity/entservices.h"
#include "file/conprint.h"
#include "net/packet.h"
#include "system/timing.h"
#include "textparser/cmdoldparse.h"
#include "textparser/structnet.h"

namespace {

constexpr const char* kParts = "EntPartHooks";
constexpr const char* kMovement = "EntMovementServices";

// Reads through the reader when it is installed; otherwise the block cannot be read.
template <class Fn, class... Args>
void readWith(Fn reader, Packet* packet, const char* table, const char* member, Args... args) {
    // The leading packet and the two names serve only the missing case; the reader gets the packet
    // again through args, in whatever order its own signature wants.
    if (reader) reader(args...);
    else entReaderMissing(packet, table, member);
}

// Handed to initMemoryPool as the pool's chunk size.
constexpr int kDeletedPoolChunk = 64;

// Serves both as the initial value and as the reset, so the two can't drift apart. Level 2 and
// bits 1 match what the short form of the settings selects in readBody.
EntReceiveState makeState() {
    EntReceiveState s{};
    s.interpDelay = kEntInterpDelayStart;
    s.interpLevel = 2;
    s.interpBits = 1;
    return s;
}

EntReceiveState g_state = makeState();
// Created by the first delete that is recorded, so readers of the index must allow for null. It
// holds one pool-allocated record per server id.
StashTable g_deleted;
MemoryPool* g_deletedPool;

bool failed(const Packet* packet) { return packet->stream.errorFlags != 0; }

MemoryPool* deletedPool() {
    if (!g_deletedPool) {
        g_deletedPool = createMemoryPool("EntDeleted", __FILE__, __LINE__);
        initMemoryPool(g_deletedPool, sizeof(EntDeleted), kDeletedPoolChunk);
    }
    return g_deletedPool;
}

// Server-set values: only the rows of the server-value list, stored up to access level 11.
// The receiver stores variables and never runs a command.
void receiveServerValues(Packet* packet) {
    CmdContext context{};
    context.accessLevel = kEntServerValueAccessLevel;
    // The failure test ends the loop on a damaged stream, whatever cmdReceiveValues answers there.
    while (cmdReceiveValues(packet, &context) && !failed(packet)) {}
}

// Moves the server-time base so that the newest server time maps onto the client's clock
// now, when the two are more than 0.1 s apart.
void alignClock(EntReceiveState& s) {
    const double now = double(s.clientSeconds) + double(TIMESTEP) / kTimestepsPerSecond;
    // The subtraction is unsigned, so it stays right when the server time wraps past 32 bits.
    const double mapped = double(uint32_t(s.absTime - s.serverTimeBase)) / kEntServerTicksPerSecond;
    const double d = mapped - now;
    // With absTime 30000, base 0 and now 9.5, mapped is 10 and d is 0.5, so the base rises by 1500
    // and absTime then maps onto 9.5. Smaller differences are left alone, so ordinary jitter does
    // not make the clock jump.
    if (std::fabs(d) > kEntClockSlackSeconds)
        s.serverTimeBase = uint32_t(int64_t(s.serverTimeBase) + int64_t(std::trunc(d * kEntServerTicksPerSecond)));
}

// Fits the delay to the spacing of updates. At a delay of 0.4 s a gap of 0.5 is late, 0.25 is
// early (0.35 < 0.4), and 0.35 is neither. A net lead of 51 on one side moves the delay by one
// step and restarts both counts. Only an early gap can trigger a decrease, so the delay stays
// above the gap just measured.
void adaptInterpDelay(EntReceiveState& s) {
    const uint32_t ticks = s.absTime - s.prevAbsTime;
    const float gap = float(double(ticks) / kEntServerTicksPerSecond);
    if (s.interpDelay < gap) ++s.lateCount;
    if (gap + kEntInterpDelayStep < s.interpDelay) ++s.earlyCount;
    if (s.earlyCount - s.lateCount > kEntInterpCountLimit) {
        s.interpDelay -= kEntInterpDelayStep;
        s.earlyCount = s.lateCount = 0;
    }
    if (s.lateCount - s.earlyCount > kEntInterpCountLimit) {
        s.interpDelay += kEntInterpDelayStep;
        s.earlyCount = s.lateCount = 0;
    }
    // A ring that overwrites its oldest entry. The stored value is scaled: a gap of 750 ticks goes
    // in as 7.5.
    s.packetIntervals[s.packetIntervalNext] = float(double(ticks) * 0.01);
    s.packetIntervalNext = (s.packetIntervalNext + 1) % kEntPacketIntervals;
}

// A clear first bit does not mean "unchanged": it applies the defaults, weight 0 with skies 0 and
// 1. The values stay in locals until the read is known to be good, so a failed read leaves the
// previous fade in force.
void receiveSkyFade(Packet* packet) {
    float weight = 0;
    int sky1 = 0, sky2 = 1;
    if (pktGetBits(packet, 1)) {
        weight = pktGetF32(packet);
        sky1 = int(pktGetBitsPack(packet, 2));
        sky2 = int(pktGetBitsPack(packet, 2));
    }
    if (failed(packet)) return;
    g_state.skyWeight = weight;
    g_state.sky1 = sky1;
    g_state.sky2 = sky2;
    VTR_CALL_HOOK(entSvcGraphics(), skyFade, weight, sky1, sky2);
    if (g_state.demoRecording) entDemoRecordSky(weight, sky1, sky2);
}

void receiveDebugBlocks(Packet* packet) {
    const EntDevServices& dev = entSvcDev();
    for (;;) {
        const uint32_t id = pktGetBitsPack(packet, 10);
        if (failed(packet) || id == 0) break;
        // An id that names no entity still has a block in the stream, so the reader runs on the
        // scratch entity to get past it.
        Entity* e = entServerIdValid(id) ? entFromServerId[id] : nullptr;
        readWith(dev.debugReceiveEntity, packet, "EntDevServices", "debugReceiveEntity", e ? e : entScratch(), packet);
    }
    if (!failed(packet)) readWith(dev.debugReceiveButtons, packet, "EntDevServices", "debugReceiveButtons", packet);
}

// Keeps the newest delete of each server id. A record is overwritten in place by a higher packet
// id; a late or repeated packet changes nothing.
void recordDelete(uint32_t packetId, int serverId, int value) {
    if (!g_deleted) g_deleted = stashTableCreateInt(kEntDeletedIndexStart, __FILE__, __LINE__);
    EntDeleted* record = nullptr;
    if (stashIntFindPointer(g_deleted, serverId, &record) && record) {
        if (packetId > record->packetId) *record = {packetId, serverId, value};
        return;
    }
    record = static_cast<EntDeleted*>(mpAlloc(deletedPool()));
    *record = {packetId, serverId, value};
    stashIntAddPointer(g_deleted, serverId, record, true);
}

void receiveOwnCharacterStats(Packet* packet, Entity* target) {
    // The struct is received even without a character, with null for both targets, because the
    // sections behind it follow directly in the stream. The hook runs only once the stats have
    // arrived whole.
    void* c = target->pchar;
    ParserRecvStruct(ParseCharacterFullStats, packet, c, c ? &target->fullPktIds : nullptr);
    const EntCharacterServices& characters = entSvcCharacter();
    if (c && !failed(packet) && VTR_HOOK_INSTALLED(characters, statsReceived)) characters.statsReceived(target);
}

// Fields 1 to 29 of the body, stopping at the first failed read.
bool readBody(Packet* packet, bool full) {
    EntReceiveState& s = g_state;
    const EntMovementServices& move = entSvcMovement();
    const EntPartHooks& parts = entParts();

    const bool oddSendUpdate = pktGetBits(packet, 1) != 0;
    receiveServerValues(packet);
    const uint32_t absTime = pktGetBits(packet, 32);
    const uint32_t dbTime = pktGetBits(packet, 32);
    // Both times must be good before any clock state changes. prevAbsTime is then saved ahead of
    // absTime, since adaptInterpDelay measures the gap between them.
    if (failed(packet)) return false;
    s.prevAbsTime = s.absTime;
    s.absTime = absTime;
    timerSetServerTime(dbTime);
    std::snprintf(s.dbTimeText, sizeof s.dbTimeText, "%u", dbTime);
    alignClock(s);
    adaptInterpDelay(s);

    // A set bit is the short form and restores the defaults. In the long form without
    // interpolation fields, the level drops to 0 while the bits keep their last value.
    if (pktGetBits(packet, 1)) {
        s.interpLevel = 2;
        s.interpBits = 1;
        s.entDebugFollows = false;
    } else {
        const bool debugFollows = pktGetBits(packet, 1) != 0;
        const bool hasInterp = pktGetBits(packet, 1) != 0;
        int level = 0, bits = s.interpBits;
        if (hasInterp) {
            level = int(pktGetBits(packet, 2));
            bits = int(pktGetBits(packet, 2));
        }
        if (failed(packet)) return false;
        s.entDebugFollows = debugFollows;
        s.interpLevel = level;
        s.interpBits = bits;
    }
    if (failed(packet)) return false;
    if (packet->id >= s.maxPacketIdSeen) s.maxPacketIdSeen = packet->id;

    // The running id may run past the table: such entries are read into the scratch entity.
    int64_t id = -1;
    // Ids are sent as gaps: deltas 4, 0, 2 give ids 4, 5, 8. The terminator has a delta in front
    // of it too, so the delta is read before entReceiveUpdate can answer that the list has ended.
    for (;;) {
        const uint32_t delta = pktGetBitsPack(packet, 1);
        if (failed(packet)) return false;
        id += int64_t(delta) + 1;
        if (!entReceiveUpdate(packet, id, oddSendUpdate)) break;
        if (failed(packet)) return false;
    }
    if (failed(packet)) return false;

    if (s.entDebugFollows) receiveDebugBlocks(packet);
    if (failed(packet)) return false;
    // A missing reader damages the packet, which makes the reads after it fail, so one test behind
    // the three readers is enough.
    readWith(move.receiveFuturePushList, packet, kMovement, "receiveFuturePushList", packet);
    VTR_CALL_HOOK(move, forwardFuturePushes);
    readWith(move.receiveServerPhysicsPositions, packet, kMovement, "receiveServerPhysicsPositions", packet);
    readWith(move.receiveServerControlState, packet, kMovement, "receiveServerControlState", packet);
    if (failed(packet)) return false;
    entReceiveDeletes(packet);
    if (failed(packet)) return false;

    // The own player's sections; without a controlled entity they are read into the scratch.
    Entity* player = entPlayerPtr();
    Entity* target = player ? player : entScratch();
    // The two message kinds carry different blocks here and at the badge monitor below, so full
    // must match the message or everything after is read from the wrong place.
    if (full) {
        readWith(parts.receivePlayerFull, packet, kParts, "receivePlayerFull", packet, target);
    } else {
        receiveOwnCharacterStats(packet, target);
    }
    if (failed(packet)) return false;
    readWith(parts.receivePowerInfoUpdate, packet, kParts, "receivePowerInfoUpdate", target, packet);
    readWith(parts.receivePowerModeUpdate, packet, kParts, "receivePowerModeUpdate", target, packet);
    readWith(move.receiveBadgeUpdate, packet, kMovement, "receiveBadgeUpdate", packet, target);
    if (full) readWith(move.receiveBadgeMonitorUpdate, packet, kMovement, "receiveBadgeMonitorUpdate", packet, target);
    character_ReceiveInventoryUpdate(target->pchar, packet);
    readWith(parts.receiveInventionUpdate, packet, kParts, "receiveInventionUpdate", packet, target);
    if (failed(packet)) return false;
    const char* workshop = pktGetString(packet);
    if (failed(packet)) return false;
    // The string was read before this test, so its bits are consumed even when the target has no
    // player part.
    if (target->pl) entCopyField(target->pl->workshop, int(sizeof target->pl->workshop), workshop);
    // Here and for the league a clear bit means that the block follows; for the attribute
    // description below it is a set bit. The failure test keeps the result of a failed read from
    // passing as a clear bit.
    if (!pktGetBits(packet, 1) && !failed(packet))
        readWith(parts.receiveTeamList, packet, kParts, "receiveTeamList", packet, target);
    if (failed(packet)) return false;
    readWith(parts.receiveSuperStats, packet, kParts, "receiveSuperStats", packet, target);
    if (!pktGetBits(packet, 1) && !failed(packet))
        readWith(parts.receiveLeague, packet, kParts, "receiveLeague", packet, target);
    if (failed(packet)) return false;
    if (pktGetBits(packet, 1) && !failed(packet))
        readWith(parts.receiveAttribDescription, packet, kParts, "receiveAttribDescription", target, packet);
    if (failed(packet)) return false;
    readWith(entSvcWorld().groupDynReceive, packet, "EntWorldServices", "groupDynReceive", packet);
    if (failed(packet)) return false;
    receiveSkyFade(packet);
    if (failed(packet)) return false;
    if (pktGetBits(packet, 1)) {
        float values[3];
        // All three floats are read before the hook sees any, so a truncated packet never applies
        // part of them.
        for (float& v : values) v = pktGetF32(packet);
        if (failed(packet)) return false;
        VTR_CALL_HOOK(move, setMoveValues, values);
    }
    return !failed(packet);
}

}  // namespace

// The address never changes: a reset assigns into the same object, so a kept pointer stays valid
// but sees its values return to the start.
EntReceiveState* entReceiveState() { return &g_state; }

void entReaderMissing(Packet* packet, const char* table, const char* member) {
    static std::set<std::string> told;
    // insert reports true only for the first sighting of a name pair, which limits the console
    // message to one per process. The packet is marked on every call.
    if (told.insert(std::string(table) + "." + member).second)
        standInReport(table, member, "an entity update that carries its block is dropped from there on");
    pktMarkDamaged(packet);
}

bool entReceiveAll(Packet* packet, bool full) {
    // Asked once per body, so deletes and sky fades of one update are either all recorded or all
    // left out. It is cleared again below.
    g_state.demoRecording = entDemoRecording();
    if (full) {
        // Runs before the first bit is read, so it has taken effect even if the body then fails.
        entClientFreeAll();
        VTR_CALL_HOOK(entSvcMovement(), clearControlled);
    }
    const bool read = readBody(packet, full);
    // Called whether or not the body was read to its end.
    VTR_CALL_HOOK(entSvcMovement(), netUpdateHook);
    g_state.demoRecording = false;
    return read;
}

void entReceiveDeletes(Packet* packet) {
    const uint32_t count = pktGetBitsPack(packet, 1);
    // The end test bounds the loop when the count is larger than what the packet holds.
    for (uint32_t i = 0; i < count && !pktEnd(packet); ++i) {
        const uint32_t serverId = pktGetBitsPack(packet, 12);
        const uint32_t value = pktGetBitsPack(packet, 12);
        if (failed(packet)) return;
        // An id outside the table names no entity and is not kept.
        if (!entServerIdValid(serverId)) continue;
        recordDelete(packet->id, int(serverId), int(value));
        Entity* e = entFromServerId[serverId];
        // Packets can arrive out of order. If packet 120 created the entity, a delete from packet
        // 118, or from 120 itself, leaves it alone, though the delete was still recorded above.
        if (!e || e->lastPkt[kEntPktCreation] >= packet->id) continue;
        if (e == entOwnPlayer()) conPrintf("WARNING: Freeing owned player entity.\n");
        if (e == entPlayerPtr()) conPrintf("WARNING: Freeing controlled player entity.\n");
        // The entity is not freed here: it is flagged, set to fade out and cut off from its server
        // id, so the id is free for a new entity meanwhile.
        e->deleteFlags |= kEntDeletedByServer;
        e->fadeState = kEntFadeOut;
        // The entity's own id may differ from the one in the list, so both table entries are
        // cleared, its own only if it still points at this entity.
        if (entServerIdValid(e->serverId) && entFromServerId[e->serverId] == e) entFromServerId[e->serverId] = nullptr;
        entFromServerId[serverId] = nullptr;
        e->serverId = -1;
        if (g_state.demoRecording) entDemoRecordDelete(int(serverId));
    }
}

// The record belongs to the index: a newer delete rewrites it in place and entDeletedClear frees
// it, so don't hold the pointer across either.
const EntDeleted* entDeletedRecord(int serverId) {
    if (!g_deleted || !entServerIdValid(serverId)) return nullptr;
    EntDeleted* record = nullptr;
    return stashIntFindPointer(g_deleted, serverId, &record) ? record : nullptr;
}

void entDeletedClear() {
    if (!g_deleted) return;
    // The records go back to the pool first, since the table holds the only pointers to them. The
    // table and pool stay for reuse.
    stashForEachValue(g_deleted, [](void* value) { mpFree(deletedPool(), value); });
    stashTableClear(g_deleted);
}

bool entComponentOlder(const Entity* e, int group, const Packet* packet) {
    // An equal id is not older: with 50 stored, packet 49 is older and 50 is not. Several blocks
    // of one group in the same packet therefore all apply, even after a touch.
    return packet->id < e->lastPkt[group];
}

void entComponentTouch(Entity* e, int group, const Packet* packet) {
    // The stored id only rises, so a late packet cannot make older data look fresh again.
    if (packet->id > e->lastPkt[group]) e->lastPkt[group] = packet->id;
}

// Touches nothing else: clock, interpolation delay and delete records survive it, unlike
// entReceiveStateReset.
void entReceiveResetTables() { g_state.maxPacketIdSeen = 0; }

void entReceiveStateReset() {
    entDeletedClear();
    g_state = makeState();
}
