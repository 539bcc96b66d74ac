// The arena's, the bases' and the recipes' members of the HUD's, chat's, costume requests'
// and chat links' tables, put in once their owners have installed theirs.
#include "app/subsystems.h"
#include "arenawiring.h"
#include "basewiring.h"
#include "recipewiring.h"

namespace {

void arenaWiringInstall() {
    arenaWireUpperTables();
    recipeWireUpperTables();
    baseWireUpperTables();
}

}  // namespace

// After the HUD (22) and chat (24), whose tables it extends.
extern "C" const bool vtrSubsystemArenaWiring = (appRegisterSubsystem("arena wiring", 29, &arenaWiringInstall), true);
