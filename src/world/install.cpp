// The world target's subsystems install their start-up steps when the program starts: the
// sequencer data, the material tricks and the world's handlers of the map link.
#include "anim/seqinstall.h"
#include "anim/trickload.h"
#include "app/subsystems.h"
#include "world/worldreceive.h"

namespace {

void worldInstall() {
    seqInstall();
    trickInstall();
    worldReceiveInstall();
}

}  // namespace

// The program asks the linker for this symbol, so this registrar is linked in although nothing
// calls it.
extern "C" const bool vtrSubsystemWorld = (appRegisterSubsystem("geometry and animation", 13, &worldInstall), true);
