// Fuzzes the server's walk-to-a-point command: read repeatedly, each followed by a few follow
// steps of a player standing still or moving by the data. The view stays finite, the speed
// factor stays finite and not negative, and a walk that ends unlocks the keys.
#include <cmath>
#include <cstring>

#include "app/cmdcontrol.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/motion.h"
#include "file/conprint.h"
#include "fuzzutil.h"
#include "movement/control.h"
#include "movement/follow.h"
#include "movement/player.h"
#include "net/packet.h"
#include "system/error.h"
#include "system/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool once = [] {
        errorSetCallback(fuzz::quiet);
        logSetCallback([](int, const char*) {});
        conSetLinePrinter([](const char*) {});
        fuzz::quietConsole();
        packetStartup(0);
        return true;
    }();
    (void)once;
    entResetForTests();
    cmdControlResetForTests();
    movementResetForTests();
    playerResetForTests();
    Entity* e = entCreate();
    playerSetEnt(e);
    e->motion->capsule.radius = 1;
    e->motion->ground_scale[kSurfMaxSpeed] = 1;
    g_controlState.settings.velscale = 1;
    Packet* packet = pktCreate(__FILE__, __LINE__);
    const uint32_t bytes = uint32_t(size);
    while (packet->stream.capacity < bytes + 8) pktGrowBuffer(&packet->stream);
    if (bytes) std::memcpy(packet->stream.data, data, bytes);
    packet->stream.bitLength = bytes * 8;
    packet->stream.size = bytes;
    packet->flags = 0;
    bsChangeMode(&packet->stream, kBsModeRead);
    for (int round = 0; round < 32 && !pktEnd(packet) && packet->stream.errorFlags == 0; ++round) {
        playerFollowToPoint(packet);
        for (int step = 0; step < 50 && playerIsFollowingAnything(); ++step) {
            // Odd rounds walk the player a unit along x each step.
            if (round & 1) {
                Vec3 pos;
                copyVec3(pos, e->mat[3]);
                pos[0] += 1;
                entSetPos(e, pos);
            }
            playerStickyUpdate();
            for (float v : g_controlState.pyr) fuzz::check(std::isfinite(v));
            fuzz::check(std::isfinite(g_controlState.settings.velscale) && g_controlState.settings.velscale >= 0);
        }
        fuzz::check(playerIsFollowingAnything() || g_controlState.keyLock == 0);
    }
    pktFree(packet);
    movementResetForTests();
    cmdControlResetForTests();
    playerResetForTests();
    entResetForTests();
    return 0;
}
