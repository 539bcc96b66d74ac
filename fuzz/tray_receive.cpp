// Fuzzes the tray set a player's full update carries, read into a player whose character has
// two builds of power sets and a small inspiration grid. A set read without a stream error
// sends back a set that reads the same into a second such player; a set with one leaves the
// trays exactly as they were.
#include <cstdint>
#include <cstring>
#include <vector>

#include "character/character.h"
#include "character/powerdefs.h"
#include "character/powers.h"
#include "core/earray.h"
#include "entity/entclient.h"
#include "entity/entinstall.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "entity/tray.h"
#include "file/conprint.h"
#include "fuzzpacket.h"
#include "fuzzutil.h"
#include "net/packet.h"
#include "system/error.h"
#include "system/log.h"

namespace {

BasePower g_powers[3];
BasePowerSet g_set;

void setUp() {
    static bool done = false;
    if (done) return;
    done = true;
    errorSetCallback(fuzz::quiet);
    logSetCallback([](int, const char*) {});
    conSetLinePrinter([](const char*) {});
    fuzz::quietConsole();
    packetStartup(0);
    entTargetInstall();
    g_powers[0].pchName = "Kelvoru0";
    g_powers[1].pchName = "Kelvoru1";
    g_powers[2].pchName = "Kelvoru2";
    g_set.pchName = "Ivaltine";
}

Entity* makePlayer() {
    Entity* e = entAlloc();
    entTypes[e->slot].kind = kEntKindPlayer;
    entInitPlayerVars(kEntKindPlayer, e);
    Character* c = e->pchar;
    c->entity = e;
    PowerSet* set = character_AddPowerSet(&g_set, c);
    for (const BasePower& p : g_powers) powerset_AddPower(&p, set, 0, nullptr);
    character_AddPowerSet(nullptr, c);
    c->buildPowerSets[0] = c->powerSets;
    PowerSet* other = powerset_Create(nullptr);
    other->pOwner = c;
    powerset_AddPower(&g_powers[1], other, 0, nullptr);
    eaPush(&c->buildPowerSets[3], other);
    c->inspirationCols = 2;
    c->inspirationRows = 2;
    c->inspirations[1] = &g_powers[0];
    return e;
}

using fuzz::packetOver;

// The set as the entity would send it, as bytes.
std::vector<uint8_t> sentBytes(Entity* e) {
    Packet* p = pktCreate(__FILE__, __LINE__);
    p->flags = 0;
    tray_Send(p, e);
    std::vector<uint8_t> out(p->stream.data, p->stream.data + (p->stream.bitLength + 7) / 8);
    out.push_back(uint8_t(p->stream.bitLength & 7));
    pktFree(p);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    setUp();
    Entity* e = makePlayer();
    trayobj_Init(false, tray_GetObj(tray_Of(e), kTrayKind_Main, 2, 3, 4, true), "em wave", "Wave", "");
    const std::vector<uint8_t> before = sentBytes(e);
    Packet* p = packetOver(data, size);
    tray_Receive(p, e);
    const bool failed = p->stream.errorFlags != 0;
    pktFree(p);
    const std::vector<uint8_t> after = sentBytes(e);
    if (failed) {
        fuzz::check(after == before);
    } else {
        Entity* copy = makePlayer();
        std::vector<uint8_t> wire(after.begin(), after.end() - 1);
        Packet* q = packetOver(wire.data(), wire.size());
        tray_Receive(q, copy);
        fuzz::check(q->stream.errorFlags == 0);
        pktFree(q);
        fuzz::check(sentBytes(copy) == after);
        entFree(copy);
    }
    entFree(e);
    return 0;
}
