// Start-up wiring of the camera and the graphics settings with the player's control and the
// physics system, which the graphics frame does not reach: the control's view angles turn the
// camera, a server placement puts it at the player, and applied settings restart the physics
// when the wish for it changes.
#include "app/cmdcontrol.h"
#include "app/subsystems.h"
#include "entity/entity.h"
#include "graphics/camera.h"
#include "graphics/gfxframe.h"
#include "graphics/gfxsettings.h"
#include "movement/control.h"
#include "movement/player.h"
#include "movement/volumes.h"
#include "movement/view.h"
#include "physics/nwwrapper.h"
#include "protocol/playercmds.h"

namespace {

void cameraWiringInstall() {
    ViewHooks view = playerViewHooks();
    view.camShake = &camShake;
    view.settle = &camSettle;
    view.setSettleSpeed = &camSetSettleSpeed;
    view.cameraYaw = [](float* yaw) {
        *yaw = cam_info.pyr[1];
        return true;
    };
    playerSetViewHooks(view);

    MovementHooks movement = movementHooks();
    movement.placed = [](Entity* e) { camSetPosition(e->mat[3], false); };
    movementSetHooks(movement);

    // "camreset": the free camera's pitch and yaw offsets.
    PlayerCmdServices player = commPlayerCmdServices();
    player.camClearOffsets = [] {
        playerView().cameraPitch = 0;
        g_controlState.cameraYawOffset = 0;
    };
    commSetPlayerCmdServices(player);

    GfxSettingsHooks settings = gfxSettingsHooks();
    settings.physicsStarted = &nwIsStarted;
    settings.physicsRestart = [] {
        nwCoreDeinit();
        nwCoreInit();
    };
    settings.physicsHardware = [] { return nwFlags().hardwareScene != 0; };
    settings.physicsQuality = &nwSetPhysicsQuality;
    gfxSettingsSetHooks(settings);

    // First person hides the controlled entity through its slot's draw bits.
    CameraHooks camera = camHooks();
    camera.ownEntityInside = [](bool inside) { playerSetSlotDisplayBits(inside ? kEntSlotHidden : 0); };
    camSetHooks(camera);

    // "showActiveVolume": the volume whose sound the controlled entity hears (its neighbourhood
    // with a sound), or nothing.
    gfxUpperHooks().activeVolumeName = []() -> const char* {
        const char* name = nullptr;
        const char* sound = nullptr;
        Entity* e = playerPtr();
        if (!e || !neighborhoodForEnt(e, &name, &sound) || !sound || !*sound) return "";
        return name ? name : "";
    };
}

}  // namespace

extern "C" const bool vtrSubsystemCameraWiring = (appRegisterSubsystem("camera wiring", 16, &cameraWiringInstall), true);
