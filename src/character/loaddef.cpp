// The character definition load: every set in the order the later sets depend on. The names of
// steps 1 and 3 feed the defines of step 7; the defines are read by the power and class files;
// the power dictionary must exist before the class files look up their power categories.
#include "character/loaddef.h"

#include "character/attribdesc.h"
#include "character/boost.h"
#include "character/classes.h"
#include "character/itemdict.h"
#include "character/origins.h"
#include "character/powerdefines.h"
#include "character/powerdict.h"
#include "character/powerload.h"
#include "character/visionphases.h"
#include "core/earray.h"
#include "file/file.h"
#include "system/loadprogress.h"

namespace {

LoadDefHooks s_hooks;

template <class Step>
void step(const char* text, Step&& run) {
    loadStartPrintf("%s", text);
    run();
    loadEndPrintf("done");
}

}  // namespace

void loaddef_SetHooks(const LoadDefHooks& hooks) { s_hooks = hooks; }

void load_def() {
    // Step 1, "loading attrib names..": the attribute names have no loader yet, and with them
    // the "Can't find Heal attrib." check waits.
    // Both lists, with the size check of the ordinary one.
    step("loading vision phase names...", [] { load_VisionPhaseNames(); });
    step("loading character origins...", [] {
        load_OriginDefs("defs/origins.def", &g_CharacterOrigins);
        step("loading villain origins..", [] { load_OriginDefs("defs/villain_origins.def", &g_VillainOrigins); });
    });
    // Steps 4 and 5 load the badge sets, which belong to the movement subsystem and have no hook
    // here yet; the pop-up help of step 5 is the shell's.
    step("loading supergroup badges and pophelp..", [] {
        if (s_hooks.popHelpLoad) s_hooks.popHelpLoad();
    });
    step("loading misc..", [] {
        // Not yet loaded here: the custom critter reward mods, the power-set conversions and the
        // auction config (no loaders), the experience table and the level schedules.
        load_BoostTables();
        load_AttribDescriptions();
    });
    step("adding defines..", [] { powerDefines_Build(); });
    // The diminishing returns ("defs/dim_returns.def") have no loader yet.
    step("loading power dictionary and boost sets..", [] {
        // The enhancement-set files are not loaded yet: no callback is handed over.
        load_AllPowers(&g_PowerDictionary, true, nullptr);
    });
    step("loading character classes", [] { load_ClassDefs("defs/classes.def", &g_CharacterClasses); });
    step("loading inventory attrib files..", [] { dbidmaps_LoadAll(false); });
    // Step 12, the base data, is the bases subsystem's and has no hook here yet.
    step("loading villain classes..", [] { load_ClassDefs("defs/villain_classes.def", &g_VillainClasses); });
    // Steps 14 to 18 (salvage and proficiencies, recipes, text links, arena maps, costume weapon
    // stances) have no loaders yet.
}

const char* loaddef_MissingSet() {
    if (eaSize(&g_PowerDictionary.ppPowers) == 0) return "powers";
    if (eaSize(&g_CharacterClasses.ppClasses) == 0) return "classes";
    if (eaSize(&g_CharacterOrigins.ppOrigins) == 0) return "origins";
    return nullptr;
}

bool loaddef_HaveDefinitions() {
    return dirExists("defs") || fileExists("bin/powers.bin") || fileExists("bin/classes.bin") ||
           fileExists("bin/origins.bin");
}
