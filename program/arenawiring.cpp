// The arena's and the bases' members of the HUD's and chat's tables, put in once both have
// installed theirs.
#include "app/subsystems.h"
#include "arenawiring.h"
#include "basewiring.h"

namespace {

void arenaWiringInstall() {
    arenaWireUpperTables();
    baseWireUpperTables();
}

}  // namespace

// After the HUD (22) and chat (24), whose tables it extends.
extern "C" const bool vtrSubsystemArenaWiring = (appRegisterSubsystem("arena wiring", 29, &arenaWiringInstall), true);
