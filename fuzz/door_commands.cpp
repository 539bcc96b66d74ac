// Fuzzes the map server's door, kick-timer and stance commands: the first byte picks the
// command (bits 0-1: 65, 69, 70 or 77) and whether a controlled player entity exists (bit 2);
// the rest is the command's body. A door record that was stored is then walked for a few
// frames and driven as the frame loop does, so that whatever points and state arrive stay
// within the walk's and the fade's bounds.
#include <cmath>

#include "app/cmdgamevars.h"
#include "app/mainloop.h"
#include "entity/dooranim.h"
#include "entity/entplayer.h"
#include "entity/entpowercmd.h"
#include "entity/initclient.h"
#include "entityfuzz.h"

namespace {

constexpr int kWalkFrames = 40;

void noSleep(uint32_t) {}
bool linkUp() { return true; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    entfuzz::setUp();
    if (size < 1) return 0;
    dooranimSetSleepForTests(&noSleep);
    dooranimSetLinkForTests(&linkUp);
    g_gameVars.doorfade = 1;
    TIMESTEP = 1;
    Entity* player = nullptr;
    if (data[0] & 4) {
        player = entCreate();
        entTypes[player->slot].kind = kEntKindPlayer;
        entInitPlayerVars(kEntKindPlayer, player);
        enttest::Doubles::setControlled(player);
    }
    Packet* packet = entfuzz::packetOver(data + 1, size - 1, 30);
    switch (data[0] & 3) {
    case 0: receiveMissionKicktimer(packet); break;
    case 1: receiveDooranim(packet); break;
    case 2: receiveDoorexit(packet); break;
    default: receiveSetStance(packet); break;
    }
    pktFree(packet);
    if (DoorAnimState* anim = dooranim_Current()) {
        fuzz::check(std::isfinite(anim->entryPos[0]) && std::isfinite(anim->targetPos[2]));
        for (int frame = 0; frame < kWalkFrames; ++frame) {
            dooranim_ClientUpdate();
            dooranim_DrawFade();
            const float fade = dooranim_CurrentFade();
            fuzz::check(fade >= 0 && fade <= kDoorFadeBlack);
        }
    }
    fuzz::check(dooranim_KickTimeLeft() >= -1);
    dooranim_DrawKickTimer(false);
    dooranim_DoorRequestPending();
    entfuzz::reset();
    dooranimResetForTests();
    initClientResetForTests();
    entPower_SetRequestTime(0);
    return 0;
}
