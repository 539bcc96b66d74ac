// Start-up wiring of the camera and the graphics settings with the player's control and the
// physics system, which the graphics frame does not reach: the control's view angles turn the
// camera, and applied settings restart the physics when the wish for it changes.
#include "app/subsystems.h"
#include "graphics/camera.h"
#include "graphics/gfxsettings.h"
#include "movement/view.h"
#include "physics/nwwrapper.h"

namespace {

void cameraWiringInstall() {
    ViewHooks view = playerViewHooks();
    view.camShake = &camShake;
    playerSetViewHooks(view);

    GfxSettingsHooks settings = gfxSettingsHooks();
    settings.physicsStarted = &nwIsStarted;
    settings.physicsRestart = [] {
        nwCoreDeinit();
        nwCoreInit();
    };
    settings.physicsHardware = [] { return nwFlags().hardwareScene != 0; };
    gfxSettingsSetHooks(settings);
}

}  // namespace

extern "C" const bool vtrSubsystemCameraWiring = (appRegisterSubsystem("camera wiring", 16, &cameraWiringInstall), true);
