// Fuzzes the incremental power update, the range list and the modes of a player: no read
// faults, the active list names owned powers only, and the character's power pointers point
// at owned powers of some build.
#include "character/powerinfo.h"
#include "charnetfuzz.h"

namespace {

// In the current list or any build's: the update may switch builds after marking a power.
bool owned(const Character* c, const Power* p) {
    for (int b = -1; b < kCharacterBuilds; ++b) {
        PowerSet* const* list = b < 0 ? c->powerSets : c->buildPowerSets[b];
        for (int s = 0; s < eaSize(&list); ++s) {
            const PowerSet* set = list[s];
            for (int i = 0; set && i < eaSize(&set->ppPowerList); ++i) {
                if (set->ppPowerList[i] == p) return true;
            }
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    charfuzz::setUp();
    Entity* e = charfuzz::newEntity(true);
    Character* c = e->pchar;
    PowerInfo* info = e->powerInfo ? e->powerInfo : powerInfo_Create();
    Packet* packet = charfuzz::packetOver(data, size);
    powerInfo_ReceiveUpdate(e, c, info, packet);
    powerModes_Receive(c, packet);
    powerInfo_ReceiveUpdate(e, c, info, packet);
    pktFree(packet);
    for (int i = 0; i < eaSize(&info->ppActivePowers); ++i) {
        const PowerRef* r = info->ppActivePowers[i];
        fuzz::check(character_GetPowerByRef(r->buildNum, r->powerSet, r->power, c) != nullptr);
    }
    for (const Power* p : {c->stancePower, c->autoPower, c->cuedPower}) fuzz::check(!p || owned(c, p));
    powerRechargeTimersUpdateFor(info, c, 1.0f / 30);
    if (info != e->powerInfo) powerInfo_Destroy(info);
    charfuzz::freeEntity(e);
    return 0;
}
