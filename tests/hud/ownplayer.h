// The own player the HUD tests draw for: server id 1, player variables made, the client's own.
#pragma once

#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"

inline Entity* hudTestOwnPlayer(int dbId = 0) {
    Entity* me = entCreate();
    entTypes[me->slot].kind = kEntKindPlayer;
    me->serverId = 1;
    if (dbId) me->dbId = dbId;
    entInitPlayerVars(kEntKindPlayer, me);
    entSetOwnPlayer(me);
    return me;
}
