// Fuzzes the supergroup colour-set and emblem-part messages: the first byte picks the message
// (even: colour sets, odd: emblem parts), the rest is the packet. Whatever arrives, the stored
// set index stays inside the six sets.
#include <cstddef>
#include <cstdint>

#include "costume/costume.h"
#include "costume/costumesg.h"
#include "costumefuzz.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"

namespace {

Costume* g_edited;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Entity* player = [] {
        fuzz::costumeTablesOnce();
        Entity* e = entCreate();
        entInitPlayerVars(kEntKindPlayer, e);
        entSetOwnPlayer(e);
        e->pl->numCostumes = 1;
        e->pl->costumes[0] = costume_Create(bodyPartCount());
        g_edited = costume_Create(bodyPartCount());
        CostumeSgHooks hooks;
        hooks.editedSgCostume = [] { return g_edited; };
        costumeSgSetHooks(hooks);
        return e;
    }();
    if (!size) return 0;
    fuzz::FuzzPacket in(data + 1, size - 1);
    if (data[0] & 1) sgEmblem_Receive(in.packet);
    else sgColor_Receive(in.packet);
    const Costume* c = player->pl->costumes[0];
    fuzz::check(c->sgColorSet >= 0 && c->sgColorSet < kCostumeSgColorSets);
    return 0;
}
