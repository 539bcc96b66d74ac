// Start-up wiring of the controlled-entity accessors into the entity code, the map link and the
// shell, each table changed member by member so that the other movement modules' members stay.
#include "app/services.h"
#include "app/subsystems.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entservices.h"
#include "movement/control.h"
#include "movement/player.h"
#include "protocol/mapservices.h"

void playerInstallServices() {
    EntMovementServices ent = entSvcMovement();
    ent.playerPtr = &playerPtr;
    ent.setPlayerEntity = [](Entity* e) { playerSetEnt(e); };
    ent.clearControlled = &playerClearControlled;
    ent.setControlledEnt = [](Entity* e) { playerSetControlledEnt(e, nullptr, false); };
    ent.camEnt = [] { return playerGetCamEnt(false); };
    ent.makeCamEnt = [] { return playerGetCamEnt(true); };
    ent.altMode = &playerGetAltMode;
    entSvcSetMovement(ent);

    MapLinkServices map{};
    map.setControlSuspended = [](bool suspended) { playerSetInputSuspended(suspended); };
    map.controlEntity = [](int serverId, Packet* packet, bool takesInput) {
        playerSetControlledEnt(entFromId(serverId), packet, takesInput);
    };
    map.controlOwnEntity = [] { playerSetControlledEnt(nullptr, nullptr, false); };
    commSetMapServices(map);

    MovementServices shell = svcMovement();
    shell.entForInput = &playerGetEntForInput;
    shell.getInput = &playerGetInput;
    shell.controlStateCount = [] { return g_controlState.sendQueue.count; };
    shell.camEnt = [] { return playerGetCamEnt(true); };
    shell.camEntTurn = [](float degrees) { playerCamEntTurn(degrees); };
    shell.releaseCamEnt = [] {
        Entity* cam = playerGetCamEnt(false);
        playerClearCamEnt();
        entFree(cam);
    };
    shell.cameraHeight = &playerGetCameraHeight;
    shell.player = &playerPtr;
    svcSetMovement(shell);
    movementInstall();
}

// The program asks the linker for this symbol, so this registrar is linked in although nothing
// calls it.
extern "C" const bool vtrSubsystemMovementPlayer =
    (appRegisterSubsystem("movement player", 12, &playerInstallServices), true);
