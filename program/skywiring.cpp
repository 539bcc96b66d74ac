// Start-up wiring of the sky with the player's volumes, which the graphics frame does not reach:
// a "SkyFade" volume the player enters pushes its pair of skies over the server's, and the
// override holds while the player stands in at least one such volume.
#include "app/subsystems.h"
#include "graphics/sky.h"
#include "movement/volumes.h"

namespace {

void skyWiringInstall() {
    VolumeHooks volumes = volumeHooks();
    volumes.skyFade = [](int sky1, int sky2, float weight) { skySetVolumeFade(sky1, sky2, weight, 1); };
    volumeSetHooks(volumes);

    skyHooks().volumeFadeCount = [] { return volumeNamedState().skyFadeCount; };
}

}  // namespace

extern "C" const bool vtrSubsystemSkyWiring = (appRegisterSubsystem("sky wiring", 16, &skyWiringInstall), true);
