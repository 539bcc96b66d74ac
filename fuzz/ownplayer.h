// Shared by the fuzz programs of the game commands that act on the client's own player: quiet
// reports and log, packets started, the entity table installed and a player entity of the given
// database id set as the client's own.
#pragma once

#include "entity/entclient.h"
#include "entity/entinstall.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "fuzzpacket.h"
#include "fuzzutil.h"
#include "net/packet.h"
#include "protocol/clientcommreceive.h"
#include "system/log.h"

namespace fuzz {

// Before the program's own installs.
inline void startCommands() {
    quietRun();
    logSetCallback([](int, const char*) {});
    packetStartup(0);
    entInstall();
}

// After them.
inline Entity* ownPlayer(int dbId) {
    Entity* e = entCreate();
    entTypes[e->slot].kind = kEntKindPlayer;
    entInitPlayerVars(kEntKindPlayer, e);
    e->dbId = dbId;
    entSetOwnPlayer(e);
    return e;
}

// One input as the map server's command stream, read through the command loop.
inline void receiveCommands(const uint8_t* data, size_t size) {
    Packet* packet = packetOver(data, size);
    commReceiveCommands(packet, -1);
    pktFree(packet);
}

}  // namespace fuzz
