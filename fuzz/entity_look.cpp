// Fuzzes the appearance components of an entity update: the first byte says whether the
// entity is the controlled player, whether the components are older than the last ones and
// whether it has a sequencer (the ragdoll is then read, else skipped); the rest is read as a
// costume component, a power-customisation component, network-effect requests and a ragdoll,
// in that order, for a player entity. The test kit stands in for the services behind them.
#include "character/powercust.h"
#include "core/earray.h"
#include "entity/entclient.h"
#include "entity/entinstall.h"
#include "entity/entlookrecv.h"
#include "entity/entplayer.h"
#include "entity/entrare.h"
#include "entityfuzz.h"
#include "support/entity/lookkit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    entfuzz::setUp();
    static enttest::LookDoubles look;
    static bool installed = false;
    if (!installed) {
        installed = true;
        entLookInstall();
    }
    if (size < 1) return 0;
    const bool older = data[0] & 2;
    const bool withSeq = data[0] & 4;
    Entity* e = entCreate();
    if (!e) return 0;
    entTypes[e->slot].kind = kEntKindPlayer;
    entInitPlayerVars(kEntKindPlayer, e);
    if (data[0] & 1) enttest::Doubles::setControlled(e);
    static int seq;
    if (withSeq) e->seq = reinterpret_cast<SeqInst*>(&seq);
    Packet* packet = entfuzz::packetOver(data + 1, size - 1, 20);
    entReceiveCostume(packet, e, older);
    entReceivePowerCust(packet, e, older);
    entReceiveNetFx(packet, e);
    if (withSeq) entGetRagdoll(packet, e);
    else entSkipRagdoll(packet);
    pktFree(packet);
    fuzz::check(e->netFxCount <= e->netFxMax);
    if (e->pl) {
        for (PowerCustList* list : e->pl->powerCustLists) {
            for (int i = 0; list && i + 1 < eaSize(&list->ppPowerCust); ++i)
                fuzz::check(list->ppPowerCust[i]->power || !list->ppPowerCust[i + 1]->power);
        }
    }
    e->seq = nullptr;
    e->ragdoll = nullptr;
    entfuzz::reset();
    enttest::LookDoubles::log().clear();
    entLookRecvResetForTests();
    return 0;
}
