// The characters subsystem installs its start-up steps into the shell when the program starts:
// the requires and combat contexts are made before the power definitions load.
#include <string>
#include "core/standin.h"
#include <vector>

#include "app/pophelp.h"
#include "app/services.h"
#include "app/startup.h"
#include "app/subsystems.h"
#include "core/earray.h"
#include "core/language/menumessages.h"
#include "character/attribdesc.h"
#include "character/character.h"
#include "character/boost.h"
#include "character/boostset.h"
#include "character/characcrual.h"
#include "character/chareval.h"
#include "character/charlevel.h"
#include "character/classes.h"
#include "character/experience.h"
#include "character/origins.h"
#include "character/powerbuy.h"
#include "character/powerdefs.h"
#include "character/powers.h"
#include "character/charlinks.h"
#include "character/charnet.h"
#include "character/concept.h"
#include "character/invention.h"
#include "character/powerdict.h"
#include "character/powerload.h"
#include "character/powercust.h"
#include "entity/entclient.h"
#include "entity/entparts.h"
#include "entity/entplayerfull.h"
#include "entity/entpowercust.h"
#include "entity/entity.h"
#include "entity/entservices.h"
#include "character/combateval.h"
#include "character/invention.h"
#include "character/loaddef.h"
#include "file/file.h"
#include "protocol/gamecmdservices.h"
#include "system/error.h"

namespace {

// A start whose data holds definitions but no powers, classes or origins cannot make a single
// character: stop here, naming the set, rather than refuse every character from the server later.
// A start without any game data, and the cache build, go on.
void loadCharacterDefs() {
    load_def();
    const char* missing = loaddef_MissingSet();
    if (!missing || g_createBins || !loaddef_HaveDefinitions()) return;
    // Where the client looked and what it looked for: the player can put the files there.
    std::string folders;
    for (int i = 0; i < fileDataDirCount(); ++i) folders += std::string(i ? ", " : "") + fileDataDirAt(i);
    FatalErrorf("No %s were loaded from the character definitions in %s: the client reads them from %s, which "
                "are missing or could not be read.",
                missing, folders.c_str(), loaddef_MissingSetBins());
}

// What the costume code reads of characters and power sets.
EntCharacterServices costumeCharacterServices() {
    EntCharacterServices t = entSvcCharacter();
    t.powerSetCount = [](const Entity* e) { return e && e->pchar ? eaSize(&e->pchar->powerSets) : 0; };
    t.powerSetAt = [](const Entity* e, int i) -> const BasePowerSet* {
        if (!e || !e->pchar || i < 0 || i >= eaSize(&e->pchar->powerSets)) return nullptr;
        const PowerSet* set = e->pchar->powerSets[i];
        return set ? set->pDefinition : nullptr;
    };
    t.powerSetCostumeKeys = [](const BasePowerSet* set) -> const char* const* { return set->ppchCostumeKeys; };
    t.powerSetCostumeParts = [](const BasePowerSet* set) -> const char* const* { return set->ppchCostumeParts; };
    t.powerSetName = [](const BasePowerSet* set) { return set->pchName; };
    t.powerSetDisplayName = [](const BasePowerSet* set) { return set->pchDisplayName; };
    t.powerSetPowerCount = [](const BasePowerSet* set) { return eaSize(&set->ppPowers); };
    t.className = [](const Entity* e) -> const char* {
        return e && e->pchar && e->pchar->characterClass ? e->pchar->characterClass->pchName : nullptr;
    };
    t.healthFraction = [](const Entity* e) {
        const Character* c = e ? e->pchar : nullptr;
        if (!c || c->attrMax.fHitPoints <= 0) return 1.0f;
        return c->attrCur.fHitPoints / c->attrMax.fHitPoints;
    };
    t.basePowerReceive = [](Packet* packet) { return basePower_Receive(packet, nullptr); };
    t.setDiminishing = [](int boostsOn, int attribsOn) {
        g_boostDiminishOn = boostsOn;
        g_attribDiminishOn = attribsOn;
    };
    t.statsReceived = [](Entity* e) {
        if (e && e->pchar && VTR_HOOK_INSTALLED(charRuleLinks(), levelFinalize)) charRuleLinks().levelFinalize(e->pchar, true);
    };
    t.classMatches = [](const Entity* e, const char* name) {
        return e->pchar && e->pchar->characterClass && class_MatchesName(e->pchar->characterClass, name);
    };
    t.createCharacter = [](Entity* e, const char* className, const char* originName) {
        if (!e || !e->pchar) return false;
        const CharacterClass* cls = classes_GetPtrFromName(&g_VillainClasses, className);
        if (!cls) cls = classes_GetPtrFromName(&g_CharacterClasses, className);
        const CharacterOrigin* origin = origins_GetPtrFromName(&g_VillainOrigins, originName);
        if (!origin) origin = origins_GetPtrFromName(&g_CharacterOrigins, originName);
        if (!cls || !origin) return false;
        character_CreateAndGrant(e->pchar, e, origin, cls);
        return true;
    };
    t.powerCategory = [](const char* name) { return powerdict_GetCategoryByName(&g_PowerDictionary, name, false); };
    t.categorySetCount = [](const PowerCategory* category) { return eaSize(&category->ppPowerSets); };
    t.categorySetAt = [](const PowerCategory* category, int i) -> const BasePowerSet* {
        return i >= 0 && i < eaSize(&category->ppPowerSets) ? category->ppPowerSets[i] : nullptr;
    };
    // The set's buy requirements, evaluated while the character holds granted with all its powers.
    t.powerSetAvailableWith = [](Entity* e, const BasePowerSet* granted, const BasePowerSet* test) {
        if (!e || !e->pchar || !test || !eaSize(&test->ppchSetBuyRequires)) return true;
        Character* c = e->pchar;
        const bool added = granted && !character_FindPowerSet(c, granted);
        if (added) {
            PowerSet* set = character_AddPowerSet(granted, c);
            for (int i = 0; i < eaSize(&granted->ppPowers); ++i) powerset_AddPower(granted->ppPowers[i], set, 0, nullptr);
        }
        const bool ok = chareval_Eval(test->pchFullName, test->ppchSetBuyRequires, c) != 0;
        if (added) character_RemovePowerSet(granted, c);
        return ok;
    };
    t.experienceLevel = [](const Entity* e) { return e && e->pchar ? character_CalcExperienceLevel(e->pchar) : 0; };
    return t;
}

// The power parameters of the game's messages: a power's attribute scaled for the hero.
const MenuCharacterHooks kMenuHooks = {
    .powerInfo = [](const BasePower* power, MenuPowerInfo* info) {
        info->name = power->pchFullName ? power->pchFullName : power->pchName;
        info->displayNameKey = power->pchDisplayName;
        info->isEnhancement = power->eType == kPowerType_Boost;
        info->allowsCombining = power->bBoostCombinable != 0;
        return true;
    },
    .powerFindAttribTemplate = [](const BasePower* power, const char* name, MenuAttribTemplate* out) {
        const AttribModTemplate* mod = basePower_GetAttribMod(power, name);
        if (!mod) return false;
        *out = MenuAttribTemplate{mod->pchTable, mod->fScale, mod->offAttrib};
        return true;
    },
    .character_CalcExperienceLevel = &character_CalcExperienceLevel,
    .characterClass = [](const Character* c) { return c->characterClass; },
    .class_GetNamedTableValue = &class_GetNamedTableValue,
    .boost_EffectivenessByLevelDiff = &boost_EffectivenessByLevelDiff,
    .boostEffectivenessByCombines = [](int combines) {
        const std::vector<float>& table = boostTables().effectBoosters;
        return combines >= 0 && size_t(combines) < table.size() ? table[size_t(combines)] : 1.0f;
    },
};

// What the map server's game commands ask of the classes and origins and of the player's
// character: its level, what that level allows, a level taken locally, a build switched.
Character* playerCharacter() {
    Entity* e = entPlayerPtr();
    return e ? e->pchar : nullptr;
}

void installGameCommands() {
    GameCmdServices game{};
    // The lists of the hero side (list 0), as the server's indexes count them.
    game.className = [](int index) -> const char* {
        const CharacterClass* cls = class_FromIndex(0, index);
        return cls ? cls->pchName : nullptr;
    };
    game.originName = [](int index) -> const char* {
        const CharacterOrigin* origin = origin_FromIndex(0, index);
        return origin ? origin->pchName : nullptr;
    };
    game.characterLevel = [] {
        const Character* c = playerCharacter();
        return c ? int(c->level) : -1;
    };
    game.canBuyPower = [](int level) {
        const Character* c = playerCharacter();
        return c && character_CanBuyPower(level, c);
    };
    game.canAssignBoost = [](int level) {
        const Character* c = playerCharacter();
        return c && character_CanAssignBoost(level, c);
    };
    game.fillEmptyBuilds = [] {
        if (Character* c = playerCharacter()) character_FillEmptyBuilds(c);
    };
    // After the level-up power choice: one level up, the current build's level with it, and the
    // automatic powers up to the new level.
    game.characterApplyLevelUp = [] {
        Character* c = playerCharacter();
        if (!c) return;
        c->level += 1;
        if (c->currentBuild >= 0 && c->currentBuild < kCharacterBuilds) c->buildLevels[c->currentBuild] = c->level;
        character_GrantAutoIssuePowers(c);
    };
    game.selectBuild = [](int build, int level) {
        Entity* e = entPlayerPtr();
        Character* c = e ? e->pchar : nullptr;
        if (!c) return;
        character_SelectBuild(e, build);
        c->level = level;
    };
    // A combat message's wording: the power of that numeric id, and its own hit texts or those
    // of one of its attribute-modifier templates. An id or index the definitions lack words
    // nothing.
    game.powerCombatTexts = [](uint32_t powerId, int modIndex, PowerCombatTexts* out) {
        const BasePower* power = powerdict_GetBasePowerByCRC(&g_PowerDictionary, int(powerId), false);
        if (!power || !out) return false;
        const char* attacker = power->pchDisplayAttackerHit;
        const char* victim = power->pchDisplayVictimHit;
        if (modIndex >= 0) {
            if (modIndex >= eaSize(&power->ppTemplates) || !power->ppTemplates[modIndex]) return false;
            attacker = power->ppTemplates[modIndex]->pchDisplayAttackerHit;
            victim = power->ppTemplates[modIndex]->pchDisplayVictimHit;
        }
        *out = {power->pchDisplayName, attacker, victim};
        return true;
    };
    commSetGameCmdServices(game);
}

void charactersInstallServices() {
    CharacterServices table = svcCharacters();
    table.registerRequiresOperators = chareval_Init;
    table.registerCombatOperators = combateval_RegisterOperators;
    table.loadDefs = loadCharacterDefs;
    table.loadPowerCustomization = &load_PowerCustomization;
    svcSetCharacters(table);
    LoadDefHooks loads = loaddef_Hooks();
    loads.popHelpLoad = [](const char* attributeFallbackFolder) {
        popHelpSetAttributeFallbackFolder(attributeFallbackFolder);
        popHelpLoad();
    };
    loaddef_SetHooks(loads);
    CharRuleLinks rules = charRuleLinks();
    // The slot requirements are judged with the whole requires vocabulary.
    rules.registerRequiresOperators = &chareval_RegisterOperators;
    rules.recalcSetBonuses = [](Power* power) { power_RecalcSetBonuses(power_Owner(power), power); };
    charSetRuleLinks(rules);

    // Powers that create entities name villain definitions, which the costume subsystem loads:
    // the check asks it through the entity tables, and runs again once the villains are in.
    CharServices characters = charServices();
    characters.critterDefExists = [](const char* name) {
        const EntCostumeServices& costumes = entSvcCostume();
        return VTR_CALL_HOOK(costumes, villainDefExists, name);
    };
    // Power definitions travel by their numeric ids in every block that names one.
    characters.basePowerReceive = basePower_Receive;
    // The badge definitions the requires vocabulary counts are kept by the movement code.
    characters.badgeDefCount = [] {
        const EntMovementServices& m = entSvcMovement();
        return VTR_CALL_HOOK(m, badgeDefCount);
    };
    characters.badgeDef = [](int position, CharBadgeDef* out) {
        const EntMovementServices& m = entSvcMovement();
        bool doNotCount = false;
        if (!out || !VTR_HOOK_INSTALLED(m, badgeDefAt) || !m.badgeDefAt(position, &out->name, &out->index, &out->category, &doNotCount))
            return false;
        out->doNotCount = doNotCount ? 1 : 0;
        return true;
    };
    characters.highestBadgeIndex = [] {
        const EntMovementServices& m = entSvcMovement();
        return VTR_HOOK_INSTALLED(m, badgeHighestIndex) ? m.badgeHighestIndex() : -1;
    };
    charSetServices(characters);

    // A new character's power customisation goes to the map server with its other choices.
    EntPlayerFullServices full = entPlayerFullServices();
    if (!full.powerCustSend)
        full.powerCustSend = [](Packet* packet, Entity* e) {
            powerCustList_Send(packet, entPlayer_CurrentPowerCustList(e));
        };
    entPlayerFullSetServices(full);
    charlevel_InstallRuleLinks();

    EntPartHooks parts = entParts();
    parts.basePowerReceive = basePower_Receive;
    concept_Install();
    parts.villainDefsLoaded = [] { powers_CheckEntCreateMods(&g_PowerDictionary); };
    parts.receiveInventionUpdate = ReceiveInventionUpdate;
    parts.receiveAttribDescription = &receiveAttribDescription;
    parts.copyAllegiance = [](Entity* to, const Entity* from) {
        if (!from->pchar || !from->pchar->allegiance || !to->pchar) return;
        to->pchar->allegiance = from->pchar->allegiance;
        to->pchar->gang = 0;
    };
    parts.isDead = [](const Entity* e) { return e->pchar && e->pchar->attrCur.fHitPoints <= 0; };
    entSetPartHooks(parts);
    entSvcSetCharacter(costumeCharacterServices());
    invention_Install();
    menuSetCharacterHooks(&kMenuHooks);
    installGameCommands();
}

}  // namespace

// The program asks the linker for this symbol, so this registrar is linked in although nothing
// calls it.
extern "C" const bool vtrSubsystemCharacters =
    (appRegisterSubsystem("characters", 9, &charactersInstallServices), true);
