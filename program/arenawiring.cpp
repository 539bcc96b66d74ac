// The arena's members of the HUD's and chat's tables and the recipes' members of the costume
// requests' and chat links' tables, put in once their owners have installed theirs.
#include "app/subsystems.h"
#include "arenawiring.h"
#include "recipewiring.h"

namespace {

void arenaWiringInstall() {
    arenaWireUpperTables();
    recipeWireUpperTables();
}

}  // namespace

// After the HUD (22) and chat (24), whose tables it extends.
extern "C" const bool vtrSubsystemArenaWiring = (appRegisterSubsystem("arena wiring", 29, &arenaWiringInstall), true);
