// The world target's subsystems install their start-up steps when the program starts.
#include "anim/seqinstall.h"
#include "app/subsystems.h"

// The program asks the linker for this symbol, so this registrar is linked in although nothing
// calls it.
extern "C" const bool vtrSubsystemWorld = (appRegisterSubsystem("sequencers", 13, &seqInstall), true);
