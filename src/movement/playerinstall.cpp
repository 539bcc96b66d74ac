// Start-up wiring of the controlled-entity accessors into the entity code, the map link and the
// shell, each table changed member by member so that the other movement modules' members stay.
#include "entity/entseq.h"
#include "app/demo.h"
#include "app/mainloop.h"
#include "app/services.h"
#include "app/subsystems.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entservices.h"
#include "movement/control.h"
#include "movement/floaters.h"
#include "movement/motionrec.h"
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
    ent.camEntTurn = &playerCamEntTurn;
    ent.camEntYaw = &playerCamEntGetYaw;
    ent.altMode = &playerGetAltMode;
    ent.predictsLocally = [] { return g_controlState.settings.predict != 0 && !playerIsInputSuspended(); };
    ent.paused = [] { return g_serverTimeValues.pause != 0; };
    ent.setLastKnownPos = [](const float pos[3]) {
        copyVec3(movementState().prevPos, pos);
        copyVec3(movementState().predPos, pos);
    };
    ent.setMoveValues = [](const float values[3]) { copyVec3(movementState().moveValues, values); };
    ent.previewFreed = [](Entity* e) {
        if (e && playerGetCamEnt(false) == e) playerClearCamEnt();
    };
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
    motionRecordInstall();

    // What demos ask of prediction: the recorder times the controlled entity by its lead, and
    // playback switches prediction off.
    DemoServices demo = svcDemo();
    demo.predicting = [] { return g_controlState.settings.predict != 0; };
    demo.setPredicting = [](bool on) { g_controlState.settings.predict = on ? 1 : 0; };
    demo.predictionLead = [] {
        return int(movementState().stepAccumulator * float(kDemoUnitsPerSecond) / float(kTimestepsPerSecond));
    };
    demo.noRagdoll = [] { return g_controlState.settings.noRagdoll != 0; };
    demo.speedScale = [] {
        const float s = g_controlState.settings.speedScale;
        return s != 0 ? s : 1.0f;
    };
    demo.floatDamage = [](Entity* source, Entity* target, float amount, const char* text) {
        entFloatNumber(target, source, int(amount), text, nullptr, false);
    };
    svcSetDemo(demo);
    // The camera height of the controlled entity's type, scaled as its body is.
    PlayerHooks hooks = playerHooks();
    hooks.seqCameraHeight = [](const SeqInst* seq, float* typeHeight, float* verticalScale) {
        const EntSeqData* d = entSeqData(const_cast<SeqInst*>(seq));
        if (!d || !d->type) return false;
        *typeHeight = d->type->cameraHeight;
        *verticalScale = d->geomScale[1];
        return true;
    };
    playerSetHooks(hooks);
    movementInstall();
}

// The program asks the linker for this symbol, so this registrar is linked in although nothing
// calls it.
extern "C" const bool vtrSubsystemMovementPlayer =
    (appRegisterSubsystem("movement player", 12, &playerInstallServices), true);
