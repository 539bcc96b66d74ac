// Client entities: made and freed here for the update reader and the interface.
#include "entity/entclient.h"

#include <cstring>

#include "entity/entity.h"
#include "entity/entplayer.h"
#include "entity/entrecv.h"
#include "entity/entservices.h"

namespace {

Entity* g_ownPlayer;

}  // namespace

Entity* entCreate() {
    Entity* e = entAlloc();
    if (!e) return nullptr;
    // entAlloc left the identity matrix at the origin: the orientation of zero pitch, yaw and
    // roll.
    e->lastPos[1] = -10000.0f;
    e->moveFlags = 1;
    e->alpha = 1.0f;
    return e;
}

void entFree(Entity* e) {
    if (!e) return;
    if (entSvcHud().entityFreed) entSvcHud().entityFreed(e);
    if (entSvcMovement().playerPtr && entSvcMovement().playerPtr() == e && entSvcMovement().setControlledEnt)
        entSvcMovement().setControlledEnt(nullptr);
    if (entSlotInUse(e->slot)) entInUse[e->slot] &= uint8_t(~1u);
    entFreePlayerVars(e);
    entFreeCommon(e);
}

void entClientFreeAll() {
    std::memset(entFromServerId, 0, sizeof entFromServerId);
    for (int slot = 1; slot < entitiesMax; ++slot)
        if ((entInUse[slot] & 1) && entities[slot]) entFree(entities[slot]);
    std::memset(entInUse, 0, sizeof entInUse);
    entClearDbIds();
    entReceiveResetTables();
}

void entClientFreeAllButPlayer() {
    Entity* player = entPlayerPtr();
    for (int slot = 1; slot < entitiesMax; ++slot) {
        Entity* e = entities[slot];
        if (!(entInUse[slot] & 1) || !e || e == player) continue;
        if (entServerIdValid(e->serverId) && entFromServerId[e->serverId] == e) entFromServerId[e->serverId] = nullptr;
        entFree(e);
        entInUse[slot] &= uint8_t(~1u);
    }
    entClearDbIds();
    // The player stays: so does its entry.
    entTrackDbId(player);
}

Entity* entFromId(int serverId) {
    return entServerIdValid(serverId) ? entFromServerId[serverId] : nullptr;
}

Entity* entFromIdValid(int serverId) {
    Entity* e = entFromId(serverId);
    return e && entSlotInUse(e->slot) ? e : nullptr;
}

Entity* entPlayerPtr() {
    if (entSvcMovement().playerPtr) return entSvcMovement().playerPtr();
    return g_ownPlayer;
}

void entSetOwnPlayer(Entity* e) {
    g_ownPlayer = e;
    if (entSvcMovement().setPlayerEntity) entSvcMovement().setPlayerEntity(e);
}

Entity* entOwnPlayer() { return g_ownPlayer; }

void entForgetPlayer(Entity* e) {
    if (e && e == g_ownPlayer) entSetOwnPlayer(nullptr);
}

void entResetForTests() {
    entClientFreeAll();
    entReceiveResetForTests();
    g_ownPlayer = nullptr;
    // The records stay with their slots; the scans start from the bottom again.
    entitiesMax = 1;
    std::memset(entTypes, 0, sizeof entTypes);
}
