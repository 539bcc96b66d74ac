// Geometry and animation install their shell services when the program starts: the material
// tricks and their data loader so far.
#include "anim/trick.h"
#include "anim/trickload.h"
#include "app/services.h"
#include "app/subsystems.h"

namespace {

void animInstallServices() {
    trickSetLoader(trickDataLoader());
    AnimationServices anim = svcAnimation();
    anim.loadTricks = &trickLoad;
    anim.stagedTricksLoad = &trickOnLWCAdvanceStage;
    svcSetAnimation(anim);
}

}  // namespace

// The program asks the linker for this symbol, so this registrar is linked in although nothing
// calls it.
extern "C" const bool vtrSubsystemAnim = (appRegisterSubsystem("anim", 13, &animInstallServices), true);
