// Fuzzes the rare block of an entity update: the first byte says whether the entity is the
// controlled player (task-force readers first) and whether the block is older than the last
// one; the rest is read as the block, for a player entity that already has a supergroup, a
// pact and a task force from the same bytes read once before. The test kit stands in for the
// services behind the readers. Afterwards the records the block made hold what they may.
#include "core/earray.h"
#include "entity/entinstall.h"
#include "entity/entlookrecv.h"
#include "entity/entparts.h"
#include "entity/entplayer.h"
#include "entity/entrare.h"
#include "entity/grouprecords.h"
#include "entity/supergroup.h"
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
    const bool controlled = data[0] & 1;
    const bool older = data[0] & 2;
    Entity* e = entCreate();
    if (!e) return 0;
    entTypes[e->slot].kind = kEntKindPlayer;
    entInitPlayerVars(kEntKindPlayer, e);
    e->dbId = 4100;
    for (uint32_t id : {20u, 19u}) {
        Packet* packet = entfuzz::packetOver(data + 1, size - 1, id);
        entReceiveRareBlock(packet, e, id == 19 && older, controlled);
        pktFree(packet);
    }
    fuzz::check(e->sgName[kEntSgNameSize - 1] == '\0' && e->sgEmblem[kEntSgEmblemSize - 1] == '\0');
    if (e->levelingPact) fuzz::check(e->levelingPact->header.memberCount <= kGroupHeaderMembers);
    if (e->supergroup) {
        for (int i = 0; i < eaSize(&e->supergroup->recipeItems); ++i) {
            const RecipeInvItem* item = e->supergroup->recipeItems[i];
            if (item && item->recipe) fuzz::check(item->count != 0);
        }
    }
    entfuzz::reset();
    enttest::LookDoubles::log().clear();
    entLookRecvResetForTests();
    entRareResetForTests();
    return 0;
}
