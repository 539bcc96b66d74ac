// Shared by the entity fuzz programs: quiet reports, the kit's stand-ins installed once, a
// packet over the input, and the checks of the entity table after a read.
#pragma once

#include <cstdint>
#include <cstring>

#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entrecv.h"
#include "file/conprint.h"
#include "fuzzpacket.h"
#include "fuzzutil.h"
#include "net/packet.h"
#include "support/entity/entkit.h"
#include "system/error.h"
#include "system/log.h"

namespace entfuzz {

inline void setUp() {
    static bool done = false;
    if (done) return;
    done = true;
    errorSetCallback(fuzz::quiet);
    logSetCallback([](int, const char*) {});
    conSetLinePrinter([](const char*) {});
    fuzz::quietConsole();
    packetStartup(0);
    static enttest::Doubles doubles;
}

using fuzz::packetOver;

// The table and the map agree: every mapped entity is live and knows its id, no entity is
// the scratch one, and the scan limit holds every live slot.
inline void checkTable() {
    fuzz::check(entitiesMax >= 1 && entitiesMax <= kEntTableSize);
    for (int id = 1; id < kEntTableSize; ++id) {
        const Entity* e = entFromServerId[id];
        if (!e) continue;
        fuzz::check(e != entScratch());
        fuzz::check(entSlotInUse(e->slot) && entities[e->slot] == e);
        fuzz::check(e->serverId == id);
    }
    for (int slot = entitiesMax; slot < kEntTableSize; ++slot) fuzz::check(!(entInUse[slot] & 1));
    for (int slot = 1; slot < entitiesMax; ++slot)
        if (entInUse[slot] & 1) fuzz::check(entities[slot] && entities[slot]->slot == slot);
}

// Between inputs: the stand-ins' logs emptied, the table and receive state fresh.
inline void reset() {
    entResetForTests();
    enttest::Doubles::calls().clear();
    enttest::Doubles::buffEvents().clear();
    enttest::Doubles::buffsAdded().clear();
    enttest::Doubles::notes().clear();
    enttest::Doubles::setControlled(nullptr);
}

}  // namespace entfuzz
