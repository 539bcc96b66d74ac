// Readers of the entity debug blocks and the debug power. Counts from the server are held to
// what the bits left could carry, so a damaged block stops at the packet's end instead of
// growing arrays; a block that is dropped is still read whole so the fields after it stay in step.
#include "devtools/entdebugrecv.h"
#include "core/standin.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "app/cmdcontrol.h"
#include "devtools/entdebug.h"
#include "entity/entity.h"
#include "entity/entrecv.h"
#include "entity/entservices.h"
#include "net/packet.h"
#include "system/profiler.h"
#include "system/rand.h"
#include "textparser/structnet.h"

namespace {

// The fewest bits each repeated record can take: counts above what is left are damage.
constexpr uint64_t kPointMinBits = 3 * 32 + 1 + 1;
// A colour, three floats and at least 8 bits of label make 136 bits, so 1000 bits left can hold no
// more than 7 items.
constexpr uint64_t kItemMinBits = 32 + 3 * 32 + 8;
constexpr uint64_t kRelatedMinBits = 1;
// These fields are read and thrown away at the end of an entity block: 3 reads of 24 bits, 72 bits
// in all.
constexpr int kTrailingFields = 3;

struct Global {
    EncounterStats stats{};
    std::array<EncounterBeacon, kEntDebugBeaconMax> beacons{};
    int beaconCount = 0;
    std::vector<DebugButton> buttons;
    const BasePower* power = nullptr;
};

// Built on first use, so it does not depend on the order in which other files' statics are set up.
Global& global() {
    static Global g;
    return g;
}

// Records by entity slot; a new entity in the slot starts a fresh record.
std::array<EntDebugInfo, kEntTableSize>& records() {
    // Static storage is zeroed before the constructors run, so `used` starts false in every slot
    // although the struct gives it no initial value.
    static std::array<EntDebugInfo, kEntTableSize> r;
    return r;
}

// The readers' profiler timers: with profiling on, each call is one run of its timer.
AutoTimer g_entityTimer{"receiveEntDebugInfo", nullptr};
AutoTimer g_globalTimer{"receiveGlobalEntDebugInfo", nullptr};

int defaultRandom() { return randInt(21); }
// Called without a null check, which holds because entDebugSetRandom puts the default back when it
// is given null.
int (*g_random)() = &defaultRandom;

bool failed(const Packet* packet) { return packet->stream.errorFlags != 0; }

// Reads a count and limits it to the records that still fit: with 980 bits left and 98 bits a
// point, a count of 5000 becomes 10. A count that could not itself be read gives 0. minBits is a
// divisor and must not be zero.
uint32_t cappedCount(Packet* packet, int width, uint64_t minBits) {
    const uint32_t n = pktGetBitsPack(packet, width);
    if (failed(packet)) return 0;
    return uint32_t(std::min<uint64_t>(n, pktBitsLeft(packet) / minBits));
}

// Copies at most size - 1 characters and always terminates, so a 150-character text in a 100-byte
// field keeps its first 99. Null is treated as empty; size must be at least 1.
void copyText(char* out, size_t size, const char* text) {
    const size_t n = strnlen(text ? text : "", size - 1);
    if (n) std::memcpy(out, text, n);
    out[n] = 0;
}

// The records an entity's block fills; a scratch one when the block is dropped.
EntDebugInfo* recordFor(Entity* e, uint32_t packetId, bool* apply) {
    // One shared scratch serves each dropped block, so its contents mean nothing once the call
    // that filled it has ended.
    static EntDebugInfo scratch;
    *apply = false;
    if (!e || e->slot < 0 || e->slot >= kEntTableSize) return &scratch;
    EntDebugInfo& r = records()[size_t(e->slot)];
    // Slots are reused, so the server id decides whether the record still belongs to this entity.
    // The reset also sets lastPacketId to 0, which lets the new entity's first block pass the age
    // test below whatever its packet id.
    if (!r.used || r.serverId != e->serverId) {
        r = EntDebugInfo{};
        r.used = true;
        r.serverId = e->serverId;
    }
    // Only a strictly older packet is dropped; a block with the same id as the last one is
    // accepted. While the server time is paused the record keeps what it has.
    if (packetId < r.lastPacketId || g_serverTimeValues.pause) return &scratch;
    *apply = true;
    return &r;
}

// Writes one sample into the ring at s.index, then overwrites the single-valued settings and
// limits. The reads follow the stream's field order, so moving one shifts the meaning of all that
// come after it.
void readStats(Packet* packet, EncounterStats& s) {
    const int i = s.index;
    s.playersInZone[i] = int(pktGetBitsPack(packet, 1));
    s.running[i] = int(pktGetBitsPack(packet, 1));
    s.active[i] = int(pktGetBitsPack(packet, 1));
    s.winPercent[i] = pktGetF32(packet);
    s.perPlayer[i] = pktGetF32(packet);
    s.perActive[i] = pktGetF32(packet);
    s.panic[i] = int(pktGetBitsPack(packet, 1));
    // True only at the last slot: with 250 samples, index 249 sets wrapped and the next line takes
    // the index back to 0. From then on the whole ring holds samples, and the oldest one is at
    // index.
    if (s.index > kEncounterSamples - 2) s.wrapped = true;
    s.index = (s.index + 1) % kEncounterSamples;
    for (int& v : s.settings) v = int(pktGetBitsPack(packet, 1));
    for (int k = 0; k < 3; ++k) {
        s.defaults[k] = int(pktGetBitsPack(packet, 1));
        s.atDefault[k] = s.settings[k] == s.defaults[k];
    }
    s.panicLow = pktGetF32(packet);
    s.panicHigh = pktGetF32(packet);
    s.panicMinPlayers = int(pktGetBitsPack(packet, 1));
    s.critters = int(pktGetBitsPack(packet, 1));
    s.minCritters = int(pktGetBitsPack(packet, 1));
    s.minOverridden = pktGetBits(packet, 1) != 0;
    s.maxCritters = int(pktGetBitsPack(packet, 1));
    s.maxOverridden = pktGetBits(packet, 1) != 0;
    s.present = true;
}

}  // namespace

// Picks the target with recordFor, empties it and reads the block into it. When apply is false the
// target is the scratch record, which goes through the same reads and is reset at the end. With
// the debug flag off nothing is read from the packet.
void entDebugReceiveEntity(Entity* e, Packet* packet) {
    AutoTimerScope timer(&g_entityTimer);
    if (!entReceiveState()->entDebugFollows) return;
    bool apply = false;
    EntDebugInfo* r = recordFor(e, packet->id, &apply);
    r->text.clear();
    r->points.clear();
    r->items.clear();
    r->relatedEntities.clear();
    // Noted before the contents are read, so a block from an older packet that arrives later is
    // refused by recordFor.
    if (apply) r->lastPacketId = packet->id;

    r->text = pktGetString(packet);
    const uint32_t points = cappedCount(packet, 1, kPointMinBits);
    for (uint32_t i = 0; i < points && !failed(packet); ++i) {
        EntDebugPoint p{};
        p.x = pktGetF32(packet);
        p.y = pktGetF32(packet);
        p.z = pktGetF32(packet);
        if (pktGetBits(packet, 1)) {
            // Each height has its own presence bit, and an absent one is stored as 0. The point's
            // flag is sent only when the heights are not.
            p.up = pktGetBits(packet, 1) ? pktGetF32(packet) : 0;
            p.down = pktGetBits(packet, 1) ? pktGetF32(packet) : 0;
        } else {
            p.flag = pktGetBits(packet, 1) & 1;
        }
        r->points.push_back(p);
    }
    const uint32_t items = cappedCount(packet, 1, kItemMinBits);
    for (uint32_t i = 0; i < items && !failed(packet); ++i) {
        EntDebugItem item{};
        item.colour = pktGetBits(packet, 32);
        item.x = pktGetF32(packet);
        item.y = pktGetF32(packet);
        item.z = pktGetF32(packet);
        item.label = pktGetString(packet);
        item.hasLabel = true;
        // The first item has nothing before it to join; each later one is marked as joined to its
        // predecessor.
        item.flags = i ? kEntDebugItemJoined : 0;
        r->items.push_back(std::move(item));
    }
    // These lines carry no count: a 1 bit precedes each and a 0 bit ends the list. They go into
    // the same vector as the labelled items, but here the position is sent before the colour.
    while (!failed(packet) && pktGetBits(packet, 1) == 1) {
        EntDebugItem item{};
        item.x = pktGetF32(packet);
        item.y = pktGetF32(packet);
        item.z = pktGetF32(packet);
        item.colour = pktGetBits(packet, 32);
        item.flags = kEntDebugItemLine;
        if (!failed(packet)) r->items.push_back(std::move(item));
    }
    const uint32_t related = cappedCount(packet, 1, kRelatedMinBits);
    r->relatedEntities.reserve(related);
    for (uint32_t i = 0; i < related && !failed(packet); ++i) r->relatedEntities.push_back(int(pktGetBitsPack(packet, 8)));
    for (int i = 0; i < kTrailingFields; ++i) pktGetBits(packet, 24);
    if (failed(packet) || !apply) {
        // A damaged block leaves nothing half-read behind.
        if (!apply) *r = EntDebugInfo{};
    }
}

// Reads the global block in its fixed order: lines and posts, texts, statistics, beacons, buttons.
// With the debug flag off only the buttons are cleared, while the statistics and beacons keep
// their last values.
void entDebugReceiveButtons(Packet* packet) {
    AutoTimerScope timer(&g_globalTimer);
    Global& g = global();
    if (!entReceiveState()->entDebugFollows) {
        g.buttons.clear();
        return;
    }
    float previous[3] = {0, 0, 0};
    while (!failed(packet) && pktGetBits(packet, 1) == 1) {
        // Values in braces are evaluated from left to right, so x, y and z are read in stream
        // order. Function arguments would give no such promise.
        const float p[3] = {pktGetF32(packet), pktGetF32(packet), pktGetF32(packet)};
        const uint32_t colour = pktGetBits(packet, 32);
        const bool line = pktGetBits(packet, 1) != 0;
        const bool post = pktGetBits(packet, 1) != 0;
        if (failed(packet)) break;
        if (line) entDebugAddLine(p, previous, 0xffffffffu, colour);
        if (post) {
            // The random value runs from 0 to 20, so the top of the post is shifted by at most 10
            // * 0.002 = 0.02 in x and z.
            const float top[3] = {p[0] + float(g_random() - 10) * 0.002f, p[1] + 0.5f,
                                  p[2] + float(g_random() - 10) * 0.002f};
            entDebugAddLine(top, p, 0xffffff00u, 0xffffff00u);
            const float bottom[3] = {p[0], p[1] - 1, p[2]};
            entDebugAddLine(bottom, p, 0xffffffffu, 0xffffffffu);
        }
        // Updated for every record, even one that draws nothing, so a record can simply move the
        // start of the next line. The first line starts from the origin.
        std::memcpy(previous, p, sizeof previous);
    }
    while (!failed(packet) && pktGetBits(packet, 1) == 1) {
        const float p[3] = {pktGetF32(packet), pktGetF32(packet), pktGetF32(packet)};
        char text[kEntDebugTextLength + 1];
        copyText(text, sizeof text, pktGetString(packet));
        const uint32_t value = pktGetBitsPack(packet, 1);
        if (!failed(packet)) entDebugAddText(p, text, value);
    }
    // After a failure the statistics, beacons and buttons of the previous block stay as they were.
    if (failed(packet)) return;
    if (pktGetBits(packet, 1)) readStats(packet, g.stats);
    else g.stats.present = false;

    g.beaconCount = 0;
    if (pktGetBits(packet, 1)) {
        const uint32_t count = pktGetBitsPack(packet, 1);
        // The count is not capped here; a count that is too large ends when a read past the data
        // sets the error flags.
        for (uint32_t i = 0; i < count && !failed(packet); ++i) {
            EncounterBeacon b{};
            b.x = pktGetF32(packet);
            b.y = pktGetF32(packet);
            b.z = pktGetF32(packet);
            b.colour = pktGetBits(packet, 32);
            b.spin = int(pktGetBitsPack(packet, 1));
            if (pktGetBits(packet, 1)) copyText(b.label, sizeof b.label, pktGetString(packet));
            if (pktGetBits(packet, 1)) b.time = pktGetBits(packet, 32);
            if (failed(packet)) break;
            // Past the first 200 the beacons are read and dropped, so the buttons after stay in step.
            if (g.beaconCount < kEntDebugBeaconMax) g.beacons[size_t(g.beaconCount++)] = b;
        }
    }
    g.buttons.clear();
    while (!failed(packet) && pktGetBits(packet, 1) == 1) {
        DebugButton b{};
        copyText(b.label, sizeof b.label, pktGetString(packet));
        copyText(b.command, sizeof b.command, pktGetString(packet));
        if (!failed(packet)) g.buttons.push_back(b);
    }
}

void entDebugReceivePower(Packet* packet, int) {
    const EntCharacterServices& characters = entSvcCharacter();
    global().power = VTR_CALL_HOOK(characters, basePowerReceive, packet);
}

const EntDebugInfo* entDebugInfoOf(const Entity* e) {
    if (!e || e->slot < 0 || e->slot >= kEntTableSize) return nullptr;
    const EntDebugInfo& r = records()[size_t(e->slot)];
    // The id check keeps a new entity in a reused slot from being shown its predecessor's data
    // before its own first block arrives.
    return r.used && r.serverId == e->serverId ? &r : nullptr;
}

const EncounterStats& entDebugEncounterStats() { return global().stats; }
int entDebugBeaconCount() { return global().beaconCount; }
const EncounterBeacon* entDebugBeaconAt(int index) {
    return index >= 0 && index < global().beaconCount ? &global().beacons[size_t(index)] : nullptr;
}
int entDebugButtonCount() { return int(global().buttons.size()); }
const DebugButton* entDebugButtonAt(int index) {
    return index >= 0 && index < entDebugButtonCount() ? &global().buttons[size_t(index)] : nullptr;
}
void entDebugButtonsClear() { global().buttons.clear(); }
const BasePower* entDebugPower() { return global().power; }

void entDebugSetRandom(int (*uniform0to20)()) { g_random = uniform0to20 ? uniform0to20 : &defaultRandom; }

void entDebugReceiveResetForTests() {
    Global& g = global();
    g.stats = EncounterStats{};
    g.beaconCount = 0;
    g.buttons.clear();
    g.power = nullptr;
    // The beacon array itself is not wiped, since beaconCount = 0 already makes entDebugBeaconAt
    // return null for every index.
    for (EntDebugInfo& r : records()) r = EntDebugInfo{};
    g_random = &defaultRandom;
}
