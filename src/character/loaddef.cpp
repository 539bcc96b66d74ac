// The character definition load: every set in the order the later sets depend on. The names of
// steps 1 and 3 feed the defines of step 7; the defines are read by the dim returns, the power
// and the class files; the power dictionary must exist before the class files look up their
// power categories, and before the enhancement sets link their powers.
#include "character/loaddef.h"

#include <cstring>
#include <string>
#include <utility>

#include "character/attribdesc.h"
#include "character/attribnames.h"
#include "character/boost.h"
#include "character/boostset.h"
#include "character/classes.h"
#include "character/defsets.h"
#include "character/experience.h"
#include "character/itemdict.h"
#include "character/origins.h"
#include "character/powerdefines.h"
#include "character/powerdict.h"
#include "character/powerload.h"
#include "character/schedules.h"
#include "character/visionphases.h"
#include "core/earray.h"
#include "entity/entservices.h"
#include "file/file.h"
#include "system/error.h"
#include "system/loadprogress.h"

namespace {

LoadDefHooks s_hooks;

template <class Step>
void step(const char* text, Step&& run) {
    loadStartPrintf("%s", text);
    run();
    loadEndPrintf("done");
}

template <class Hook, class... Args>
void call(Hook* hook, Args&&... args) {
    if (hook) hook(std::forward<Args>(args)...);
}

// The folder of developers' attribute files: "attributes" below the developer data root, which
// stands where a fixed drive path once did; none while the root is unset.
const char* attributeFallbackFolder() {
    static std::string s_folder;
    const char* root = dbidmaps_DeveloperRoot();
    if (!root || !root[0]) return nullptr;
    s_folder = std::string(root) + "/attributes";
    return s_folder.c_str();
}

}  // namespace

void loaddef_SetHooks(const LoadDefHooks& hooks) { s_hooks = hooks; }
const LoadDefHooks& loaddef_Hooks() { return s_hooks; }

void load_def() {
    step("loading attrib names..", [] {
        load_AttribNames();
        if (attribnames_HealOffset() < 0) Errorf("Can't find Heal attrib.");
    });
    // Both lists, with the size check of the ordinary one.
    step("loading vision phase names...", [] { load_VisionPhaseNames(); });
    step("loading character origins...", [] {
        load_OriginDefs("defs/origins.def", &g_CharacterOrigins);
        step("loading villain origins..", [] { load_OriginDefs("defs/villain_origins.def", &g_VillainOrigins); });
    });
    step("loading badges..", [] {
        call(entSvcMovement().loadBadgeSet, false, "defs/badges.def", "server/db/templates/badges.attribute",
             attributeFallbackFolder(), kBadgeIdLimit);
    });
    step("loading supergroup badges and pophelp..", [] {
        call(entSvcMovement().loadBadgeSet, true, "defs/supergroup_badges.def",
             "server/db/templates/supergroup_badges.attribute", attributeFallbackFolder(),
             kSupergroupBadgeIdLimit);
        call(s_hooks.popHelpLoad, attributeFallbackFolder());
    });
    step("loading misc..", [] {
        load_CustomCritterRewardMods();
        load_PowersetConversion();
        load_AuctionConfig();
        // The six effect and combine tables, then the exemplar handicaps.
        load_BoostTables();
        load_Experience();
        load_Schedules();
        load_AttribDescriptions();
    });
    step("adding defines..", [] { powerDefines_Build(); });
    load_DimReturns();
    step("loading power dictionary and boost sets..", [] {
        load_AllPowers(&g_PowerDictionary, true, load_BoostSetFiles);
    });
    step("loading character classes", [] { load_ClassDefs("defs/classes.def", &g_CharacterClasses); });
    step("loading inventory attrib files..", [] { dbidmaps_LoadAll(false); });
    step("loading base data..", [] { call(s_hooks.baseDataLoad); });
    step("loading villain classes..", [] { load_ClassDefs("defs/villain_classes.def", &g_VillainClasses); });
    step("loading salvage..", [] {
        load_Salvage();
        load_Proficiencies();
    });
    step("loading recipes..", [] { call(s_hooks.recipesLoad); });
    step("loading text links..", [] { call(s_hooks.textLinksLoad); });
    step("loading arena maps list..", [] { call(s_hooks.arenaMapsLoad); });
    step("loading costume weapon stance list..", [] { load_CostumeWeaponStances(); });
}

const char* loaddef_MissingSet() {
    if (eaSize(&g_PowerDictionary.ppPowers) == 0) return "powers";
    if (eaSize(&g_CharacterClasses.ppClasses) == 0) return "classes";
    if (eaSize(&g_CharacterOrigins.ppOrigins) == 0) return "origins";
    return nullptr;
}

const char* loaddef_MissingSetBins() {
    const char* set = loaddef_MissingSet();
    if (!set) return nullptr;
    if (std::strcmp(set, "powers") == 0) return "\"bin/powercats.bin\", \"bin/powersets.bin\" and \"bin/powers.bin\"";
    if (std::strcmp(set, "classes") == 0) return "\"bin/classes.bin\"";
    return "\"bin/origins.bin\"";
}

bool loaddef_HaveDefinitions() {
    return dirExists("defs") || fileExists("bin/powers.bin") || fileExists("bin/classes.bin") ||
           fileExists("bin/origins.bin");
}
