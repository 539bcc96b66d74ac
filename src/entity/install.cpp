// The entity table installs its members of the shell's and the map link's services when the
// program starts.
#include "app/subsystems.h"
#include "entity/entinstall.h"

// The program asks the linker for this symbol, so this registrar is linked in although nothing
// calls it.
extern "C" const bool vtrSubsystemEntity = (appRegisterSubsystem("entity", 8, &entInstall), true);
