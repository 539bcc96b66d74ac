// The characters subsystem installs its start-up steps into the shell when the program starts:
// the requires and combat contexts are made before the power definitions load.
#include "app/services.h"
#include "app/subsystems.h"
#include "character/chareval.h"
#include "character/combateval.h"

namespace {

void charactersInstallServices() {
    CharacterServices table = svcCharacters();
    table.registerRequiresOperators = chareval_Init;
    table.registerCombatOperators = combateval_RegisterOperators;
    svcSetCharacters(table);
}

}  // namespace

// The program asks the linker for this symbol, so this registrar is linked in although nothing
// calls it.
extern "C" const bool vtrSubsystemCharacters =
    (appRegisterSubsystem("characters", 9, &charactersInstallServices), true);
