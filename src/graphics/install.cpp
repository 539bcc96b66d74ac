// Start-up wiring of the graphics frame and the effects: what the lower subsystems ask of them.
#include "app/subsystems.h"

namespace {

void graphicsInstall() {}

}  // namespace

extern "C" const bool vtrSubsystemGraphics = (appRegisterSubsystem("graphics", 16, &graphicsInstall), true);
