// The world target's subsystems install their start-up steps when the program starts: the
// sequencer data and the material tricks.
#include "anim/seqinstall.h"
#include "anim/trickload.h"
#include "app/subsystems.h"

namespace {

void worldInstall() {
    seqInstall();
    trickInstall();
}

}  // namespace

// The program asks the linker for this symbol, so this registrar is linked in although nothing
// calls it.
extern "C" const bool vtrSubsystemWorld = (appRegisterSubsystem("geometry and animation", 13, &worldInstall), true);
