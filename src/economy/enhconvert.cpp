/*
 * Runs one conversion at a time on private copies of the enhancements. Taking a slot clones its
 * enhancement, preparing stores the slot and group and starts the wait, and confirming sends them,
 * while declining only ends the wait. The answer names definitions by CRC, and the result is
 * cloned from the first inventory slot that matches. A reset frees both copies, so pointers to
 * them must not be kept across it.
 */
#include "economy/enhconvert.h"

#include "app/cmdparse.h"
#include "character/boost.h"
#include "character/character.h"
#include "character/charlinks.h"
#include "character/powerdefs.h"
#include "entity/entclient.h"
#include "net/packet.h"

namespace {

EnhConverterState g_state;

const Boost* slotBoost(const Character* c, int slot) {
    return c && slot >= 0 && slot < kCharacterBoostSlots ? c->boosts[slot] : nullptr;
}

int crcOf(const Boost* b) { return b && b->ppowBase ? b->ppowBase->crcFullName : 0; }

}  // namespace

const EnhConverterState* enhConverterState() { return &g_state; }

// The mode and the pending request are left as they are; only the slot, the copies and the wait
// are cleared.
void enhConverterReset() {
    g_state.slot = -1;
    boost_Destroy(g_state.input);
    boost_Destroy(g_state.result);
    g_state.input = g_state.result = nullptr;
    g_state.waiting = false;
    g_state.rebuildList = true;
}

bool enhConverterTake(const Character* c, int slot) {
    const Boost* b = slotBoost(c, slot);
    if (g_state.waiting || !b) return false;
    enhConverterReset();
    g_state.slot = slot;
    g_state.input = boost_Clone(b);
    return true;
}

void enhConverterCheckInput(const Character* c) {
    // Once there is a result, the input stays on show whatever its slot now holds.
    if (!g_state.input || g_state.result) return;
    const Boost* b = slotBoost(c, g_state.slot);
    if (!b || b->ppowBase != g_state.input->ppowBase) enhConverterReset();
}

void enhConverterSetMode(bool inSet) {
    g_state.inSet = inSet;
    g_state.rebuildList = true;
}

bool enhConverterCanConvert(int owned, int cost) {
    return g_state.input && !g_state.result && !g_state.waiting && owned >= cost;
}

void enhConverterPrepare(const char* group) {
    g_state.pendingSlot = g_state.slot;
    g_state.pendingGroup = g_state.inSet ? "In" : (group ? group : "");
    g_state.waiting = true;
}

void enhConverterConfirmed() { enhConverterSend(g_state.pendingSlot, g_state.pendingGroup.c_str()); }
void enhConverterListRebuilt() { g_state.rebuildList = false; }
void enhConverterDeclined() { g_state.waiting = false; }

void enhConverterSend(int slot, const char* group) { cmdParsef("boost_convert %d %s", slot, group ? group : ""); }

void enhConverterResult(const Character* c, int fromCrc, int toCrc) {
    if (!fromCrc || !toCrc) {
        enhConverterReset();
        return;
    }
    // An answer is ignored when none is awaited or when it concerns another input, such as one
    // that came after a reset.
    if (!g_state.waiting || crcOf(g_state.input) != fromCrc) return;
    for (int i = 0; c && i < kCharacterBoostSlots; ++i) {
        if (crcOf(c->boosts[i]) != toCrc) continue;
        boost_Destroy(g_state.result);
        g_state.result = boost_Clone(c->boosts[i]);
        g_state.waiting = false;
        return;
    }
    enhConverterReset();
}

void enhConverterReceiveResult(Packet* packet, int) {
    const int from = int(pktGetBitsAuto(packet));
    const int to = int(pktGetBitsAuto(packet));
    if (packet->stream.errorFlags) return;
    Entity* e = entOwnPlayer();
    enhConverterResult(e ? charEntCharacter(e) : nullptr, from, to);
}
