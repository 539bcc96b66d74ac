// The characters subsystem installs its start-up steps into the shell when the program starts:
// the requires and combat contexts are made before the power definitions load.
#include "app/pophelp.h"
#include "app/services.h"
#include "app/startup.h"
#include "app/subsystems.h"
#include "character/character.h"
#include "character/boostset.h"
#include "character/chareval.h"
#include "character/charlevel.h"
#include "character/charlinks.h"
#include "character/charnet.h"
#include "character/concept.h"
#include "character/invention.h"
#include "character/powerdict.h"
#include "character/powerload.h"
#include "character/powers.h"
#include "entity/entparts.h"
#include "entity/entity.h"
#include "entity/entservices.h"
#include "character/combateval.h"
#include "character/loaddef.h"
#include "system/error.h"

namespace {

// A start whose data holds definitions but no powers, classes or origins cannot make a single
// character: stop here, naming the set, rather than refuse every character from the server later.
// A start without any game data, and the cache build, go on.
void loadCharacterDefs() {
    load_def();
    const char* missing = loaddef_MissingSet();
    if (missing && !g_createBins && loaddef_HaveDefinitions())
        FatalErrorf("No %s were loaded from the character definitions.", missing);
}

void charactersInstallServices() {
    CharacterServices table = svcCharacters();
    table.registerRequiresOperators = chareval_Init;
    table.registerCombatOperators = combateval_RegisterOperators;
    table.loadDefs = loadCharacterDefs;
    svcSetCharacters(table);
    LoadDefHooks loads = loaddef_Hooks();
    loads.popHelpLoad = popHelpLoad;
    loaddef_SetHooks(loads);
    CharRuleLinks rules = charRuleLinks();
    rules.recalcSetBonuses = [](Power* power) { power_RecalcSetBonuses(power_Owner(power), power); };
    charSetRuleLinks(rules);

    // Powers that create entities name villain definitions, which the costume subsystem loads:
    // the check asks it through the entity tables, and runs again once the villains are in.
    CharServices characters = charServices();
    characters.critterDefExists = [](const char* name) {
        const EntCostumeServices& costumes = entSvcCostume();
        return costumes.villainDefExists && costumes.villainDefExists(name);
    };
    // Power definitions travel by their numeric ids in every block that names one.
    characters.basePowerReceive = basePower_Receive;
    charSetServices(characters);
    charlevel_InstallRuleLinks();

    EntPartHooks parts = entParts();
    parts.basePowerReceive = basePower_Receive;
    concept_Install();
    parts.villainDefsLoaded = [] { powers_CheckEntCreateMods(&g_PowerDictionary); };
    parts.copyAllegiance = [](Entity* to, const Entity* from) {
        if (!from->pchar || !from->pchar->allegiance || !to->pchar) return;
        to->pchar->allegiance = from->pchar->allegiance;
        to->pchar->gang = 0;
    };
    parts.isDead = [](const Entity* e) { return e->pchar && e->pchar->attrCur.fHitPoints <= 0; };
    entSetPartHooks(parts);
    invention_Install();
}

}  // namespace

// The program asks the linker for this symbol, so this registrar is linked in although nothing
// calls it.
extern "C" const bool vtrSubsystemCharacters =
    (appRegisterSubsystem("characters", 9, &charactersInstallServices), true);
