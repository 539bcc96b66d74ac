// Villain groups and definitions: parse tables, the group defines, validation and the indexes.
#include "costume/villaindef.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <vector>

#include "core/earray.h"
#include "core/nocase.h"
#include "core/stashtable.h"
#include "core/staticdefine.h"
#include "system/error.h"
#include "textparser/parserload.h"
#include "textparser/structops.h"

namespace {

// Loads the villain groups, then the villain definitions, and answers lookups over both. The order
// matters: group names become defines that turn the VillainGroup text of a definition into a group
// number. The definitions are then sorted by name, checked, and indexed by name and by group with
// rank. Lookups hand out pointers into the loaded lists, so these hold only until villain_Clear or
// the next load. The two Finish functions do the same work for lists that are already filled,
// groups first.
constexpr uint32_t kPool = TOK_FIXEDSTRING | INDIRECT | POOL_STRING;
constexpr uint32_t kPoolList = TOK_FIXEDSTRING | INDIRECT | POOL_STRING | EARRAY;
constexpr uint32_t kStructList = TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY;
constexpr const char* kGenericGroup = "generic";

// Maps each group name to its list index, written as decimal text. villainGroups_Finish rebuilds
// it, and it must exist before villain text is parsed.
DefineContext* g_groupDefines;
// Index of the group named "generic", or 0 when no group has that name. Failed name lookups answer
// this number.
int g_genericGroup;
// Taken from the group list by villainGroups_Finish. buildIndexes sizes its lists by it and
// villainDefsOfGroupAndRank checks against it, so it has to be set before either is used.
int g_groupCount;
// Holds borrowed pointers to the records of g_VillainDefList and has to be rebuilt whenever that
// list changes.
StashTable g_nameIndex;
std::vector<std::vector<const VillainDef*>> g_byGroupAndRank;  // group * 11 + rank - 1

const StaticDefine kBool[] = {
    staticDefineIntRows(),     staticDefineInt("false", 0), staticDefineInt("kFalse", 0),
    staticDefineInt("true", 1), staticDefineInt("kTrue", 1), staticDefineEnd(),
};
const StaticDefine kAlly[] = {
    staticDefineIntRows(),        staticDefineInt("None", 0),    staticDefineInt("Hero", 1),
    staticDefineInt("Villain", 2), staticDefineInt("Monster", 3), staticDefineEnd(),
};
const StaticDefine kGender[] = {
    staticDefineIntRows(),       staticDefineInt("undefined", 0), staticDefineInt("neuter", 1),
    staticDefineInt("male", 2),  staticDefineInt("female", 3),    staticDefineEnd(),
};
// A definition without a Rank line keeps 0, a value no name here should take, since buildIndexes
// reports 0 as a missing rank.
const StaticDefine kRank[] = {
    staticDefineIntRows(),
    staticDefineInt("Small", kVillainRankSmall),
    staticDefineInt("Minion", kVillainRankMinion),
    staticDefineInt("Lieutenant", kVillainRankLieutenant),
    staticDefineInt("Sniper", kVillainRankSniper),
    staticDefineInt("Boss", kVillainRankBoss),
    staticDefineInt("Elite", kVillainRankElite),
    staticDefineInt("ArchVillain", kVillainRankArchVillain),
    staticDefineInt("ArchVillain2", kVillainRankArchVillain2),
    staticDefineInt("BigMonster", kVillainRankBigMonster),
    staticDefineInt("Pet", kVillainRankPet),
    staticDefineInt("Destructible", kVillainRankDestructible),
    staticDefineEnd(),
};
const StaticDefine kExclusion[] = {
    staticDefineIntRows(), staticDefineInt("VtrOnly", 1), staticDefineInt("UmbOnly", 2), staticDefineEnd(),
};
// NoGenericBadgeStat is the other three flags together: 1 + 4 + 8 = 13.
const StaticDefine kFlags[] = {
    staticDefineIntRows(),
    staticDefineInt("NoGroupBadgeStat", 1),
    staticDefineInt("NoRankBadgeStat", 4),
    staticDefineInt("NoNameBadgeStat", 8),
    staticDefineInt("NoGenericBadgeStat", 13),
    staticDefineEnd(),
};
// Stores the address of the context pointer, not its value, so the context can be destroyed and
// made anew without touching this table.
const StaticDefine kGroupNames[] = {
    staticDefineContext(&g_groupDefines),
    staticDefineEnd(),
};

const ParseTableRow ParseVillainGroup[] = {
    {"Name", kPool | STRUCTPARAM, offsetof(VillainGroup, name), 0, nullptr, 0},
    {"{", TOK_START, 0, 0, nullptr, 0},
    {"DisplayName", kPool, offsetof(VillainGroup, displayName), 0, nullptr, 0},
    {"DisplaySingluar", kPool, offsetof(VillainGroup, displaySingular), 0, nullptr, 0},
    {"DisplayLeaderName", kPool, offsetof(VillainGroup, displayLeaderName), 0, nullptr, 0},
    {"Description", kPool, offsetof(VillainGroup, description), 0, nullptr, 0},
    {"ShowInKiosk", TOK_INT, offsetof(VillainGroup, showInKiosk), 0, kBool, 0},
    {"Ally", TOK_INT, offsetof(VillainGroup, ally), 0, kAlly, 0},
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};

// The closing token is the line break, so a power takes one line and its values follow the keyword
// in the order of these rows. Moving a row would change the meaning of existing data.
const ParseTableRow ParseVillainPower[] = {
    {"PowerCategory", kPool | STRUCTPARAM, offsetof(VillainPower, category), 0, nullptr, 0},
    {"PowerSet", kPool | STRUCTPARAM, offsetof(VillainPower, powerSet), 0, nullptr, 0},
    {"Power", kPool | STRUCTPARAM, offsetof(VillainPower, power), 0, nullptr, 0},
    {"Level", TOK_INT | STRUCTPARAM, offsetof(VillainPower, level), 0, nullptr, 0},
    {"Remove", TOK_INT | STRUCTPARAM, offsetof(VillainPower, remove), 0, nullptr, 0},
    {"DontSetStance", TOK_INT | STRUCTPARAM, offsetof(VillainPower, dontSetStance), 0, nullptr, 0},
    {"\n", TOK_END, 0, 0, nullptr, 0},
    {},
};

const ParseTableRow ParseVillainLevel[] = {
    {"Level", TOK_INT | STRUCTPARAM, offsetof(VillainLevel, level), 0, nullptr, 0},
    {"{", TOK_START, 0, 0, nullptr, 0},
    {"XP", TOK_INT, offsetof(VillainLevel, xp), 0, nullptr, 0},
    {"DisplayNames", kPoolList, offsetof(VillainLevel, displayNames), 0, nullptr, 0},
    {"Costumes", kPoolList, offsetof(VillainLevel, costumes), 0, nullptr, 0},
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};

#define PET_ROW(key, field) {key, kPoolList, offsetof(VillainPetCommands, field), 0, nullptr, 0}
const ParseTableRow ParseVillainPetCommands[] = {
    {"{", TOK_START, 0, 0, nullptr, 0},
    PET_ROW("Passive", passive),
    PET_ROW("Defensive", defensive),
    PET_ROW("Aggressive", aggressive),
    PET_ROW("AttackTarget", attackTarget),
    PET_ROW("AttackNoTarget", attackNoTarget),
    PET_ROW("StayHere", stayHere),
    PET_ROW("UsePower", usePower),
    PET_ROW("UsePowerNone", usePowerNone),
    PET_ROW("FollowMe", followMe),
    PET_ROW("GotoSpot", gotoSpot),
    PET_ROW("Dismiss", dismiss),
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};
#undef PET_ROW

// The script name and variables are accepted but not stored, so villain files that carry them
// still parse.
const ParseTableRow ParseVillainScriptDef[] = {
    {"{", TOK_START, 0, 0, nullptr, 0},
    {"ScriptName", TOK_IGNORE, 0, 0, nullptr, 0},
    {"var", TOK_IGNORE, 0, 0, nullptr, 0},
    {"vargroup", TOK_IGNORE, 0, 0, nullptr, 0},
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};

#define VD(field) offsetof(VillainDef, field)
// Two pairs of keywords share one field: SuccessRewards fills additionalRewards and
// StatusFailureRewards fills integrityFailureRewards. SpawnLimitMission defaults to -2 as a mark
// for "not given", which validate replaces. VillainGroup is read through kGroupNames and so
// depends on the group defines.
const ParseTableRow ParseVillainDef[] = {
    {"Name", kPool | STRUCTPARAM, VD(name), 0, nullptr, 0},
    {"{", TOK_START, 0, 0, nullptr, 0},
    {"Class", kPool, VD(characterClassName), 0, nullptr, 0},
    {"Gender", TOK_INT, VD(gender), 0, kGender, 0},
    {"DisplayDescription", kPool, VD(description), 0, nullptr, 0},
    {"GroupDescription", kPool, VD(groupDescription), 0, nullptr, 0},
    {"DisplayClassName", kPool, VD(displayClassName), 0, nullptr, 0},
    {"AIConfig", kPool, VD(aiConfig), 0, nullptr, 0},
    {"VillainGroup", TOK_INT, VD(group), 0, kGroupNames, 0},
    {"Power", kStructList, VD(powers), sizeof(VillainPower), ParseVillainPower, 0},
    {"Level", kStructList, VD(levels), sizeof(VillainLevel), ParseVillainLevel, 0},
    {"Rank", TOK_INT, VD(rank), 0, kRank, 0},
    {"Ally", kPool, VD(ally), 0, nullptr, 0},
    {"Gang", kPool, VD(gang), 0, nullptr, 0},
    {"Exclusion", TOK_INT, VD(exclusion), 0, kExclusion, 0},
    {"IgnoreCombatMods", TOK_BOOLFLAG, VD(ignoreCombatMods), 0, nullptr, 0},
    {"CopyCreatorMods", TOK_BOOLFLAG, VD(copyCreatorMods), 0, nullptr, 0},
    {"IgnoreReduction", TOK_BOOLFLAG, VD(ignoreReduction), 0, nullptr, 0},
    {"CanZone", TOK_BOOLFLAG, VD(canZone), 0, nullptr, 0},
    {"SpawnLimit", TOK_INT, VD(spawnLimit), -1, nullptr, 0},
    {"SpawnLimitMission", TOK_INT, VD(spawnLimitMission), -2, nullptr, 0},
    {"AdditionalRewards", kPoolList, VD(additionalRewards), 0, nullptr, 0},
    {"SuccessRewards", kPoolList | REDUNDANTNAME, VD(additionalRewards), 0, nullptr, 0},
    {"FavoriteWeapon", kPool, VD(favoriteWeapon), 0, nullptr, 0},
    {"DeathFailureRewards", kPoolList, VD(deathFailureRewards), 0, nullptr, 0},
    {"IntegrityFailureRewards", kPoolList, VD(integrityFailureRewards), 0, nullptr, 0},
    {"StatusFailureRewards", kPoolList | REDUNDANTNAME, VD(integrityFailureRewards), 0, nullptr, 0},
    {"RewardScale", TOK_F32, VD(rewardScale), 1, nullptr, 0},
    {"PowerTags", kPoolList, VD(powerTags), 0, nullptr, 0},
    {"SpecialPetPower", kPool, VD(specialPetPower), 0, nullptr, 0},
    {"FileName", TOK_CURRENTFILE_X | INDIRECT, VD(fileName), 0, nullptr, 0},
    {"FileAge", TOK_TIMESTAMP, VD(fileAge), 0, nullptr, 0},
    {"PetCommandStrings", kStructList, VD(petCommands), sizeof(VillainPetCommands), ParseVillainPetCommands, 0},
    {"PetVisibility", TOK_INT, VD(petVisibility), -1, nullptr, 0},
    {"PetCommandability", TOK_INT, VD(petCommandability), 0, nullptr, 0},
    {"BadgeStat", kPool, VD(badgeStat), 0, nullptr, 0},
    {"Flags", TOK_FLAGS, VD(flags), 0, kFlags, 0},
    {"ScriptDef", kStructList, VD(scriptDefs), sizeof(VillainScriptDef), ParseVillainScriptDef, 0},
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};
#undef VD

// Names may be null, and neither a %s argument nor the name comparison of the sort should be
// handed a null pointer.
const char* orEmpty(const char* s) { return s ? s : ""; }

// Reports bad level lists but keeps the definition, so later code must still cope with one that
// has no levels.
void validate(VillainDef* def) {
    // Comes before the level checks because they return early. With SpawnLimit 3 and no mission
    // limit both become 3; with neither given both are -1.
    if (def->spawnLimitMission == -2) def->spawnLimitMission = def->spawnLimit;
    def->lastValidated = def->fileAge;
    const int levels = eaSize(&def->levels);
    if (!levels) {
        ErrorFilenamef(def->fileName, "VillainDef: \"%s\" does not have any levels defined\n", orEmpty(def->name));
        return;
    }
    // In 64 bits: a first level near the top of the range has no int successor.
    const int64_t first = def->levels[0]->level;
    // Each level must be the first plus its position: 5, 6, 7 passes, while 5, 7 is reported at
    // the second entry. Only the first break is reported.
    for (int i = 1; i < levels; ++i)
        if (def->levels[i]->level != first + i) {
            ErrorFilenamef(def->fileName, "VillainDef: \"%s\" levels are not contiguous or in order\n",
                           orEmpty(def->name));
            return;
        }
}

// Needs the group count and generic group from villainGroups_Finish, and a sorted list. It drops
// the earlier indexes first, so it can be run again after the list changes.
void buildIndexes() {
    if (g_nameIndex) stashTableDestroy(g_nameIndex);
    g_byGroupAndRank.clear();
    const int count = eaSize(&g_VillainDefList.villainDefs);
    // Sized at one and a half times the definitions, with a floor of 16: 100 definitions ask for
    // 150, 4 ask for 16.
    g_nameIndex = stashTableCreateWithStringKeys(std::max(count * 3 / 2, 16), 0, __FILE__, __LINE__);
    bool conflict = false;
    for (int i = 0; i < count; ++i) {
        VillainDef* def = g_VillainDefList.villainDefs[i];
        // A nameless definition cannot be found by name, but it can still enter the group-and-rank
        // lists below.
        if (!def->name) continue;
        void* prior = nullptr;
        // The first definition of a name keeps it. As the sort is stable, that is the one that
        // stood earlier in the list before sorting.
        if (stashFindPointer(g_nameIndex, def->name, &prior)) {
            ErrorFilenamef(def->fileName, "Villain def name conflict for %s in %s and %s", def->name,
                           orEmpty(villainGroupName(def->group)),
                           orEmpty(villainGroupName(static_cast<VillainDef*>(prior)->group)));
            // The loop goes on after a conflict so that one run reports them all.
            conflict = true;
            continue;
        }
        stashAddPointer(g_nameIndex, def->name, def, false);
    }
    // One conflict anywhere leaves every group-and-rank list empty.
    if (conflict) return;
    // One list for each pair of group and rank, empty ones included, so a slot can be computed
    // directly: 20 groups need 220.
    g_byGroupAndRank.assign(size_t(std::max(g_groupCount, 0)) * kVillainRankCount, {});
    // Walks the name-sorted definitions backwards, so each list runs from the last name to the
    // first. Code that picks by position depends on this order.
    for (int i = count - 1; i >= 0; --i) {
        const VillainDef* def = g_VillainDefList.villainDefs[i];
        // A villain in the generic group is reported and kept out of these lists, but
        // villainFindByName still finds it.
        if (def->group == g_genericGroup) {
            ErrorFilenamef(def->fileName, "VillainDef: \"%s\" does not have a villain group\n", orEmpty(def->name));
        } else if (def->rank == 0) {
            ErrorFilenamef(def->fileName, "VillainDef: \"%s\" does not have a villain rank\n", orEmpty(def->name));
        } else if (def->group >= 0 && def->group < g_groupCount && def->rank >= 1 && def->rank <= kVillainRankCount) {
            // Ranks start at 1 and slots at 0: group 3 with rank 5 lands in slot 3 * 11 + 4 = 37.
            // The test above keeps the slot within the vector.
            g_byGroupAndRank[size_t(def->group) * kVillainRankCount + size_t(def->rank - 1)].push_back(def);
        }
    }
}

// Checks against the list itself and not g_groupCount, so the accessors built on it also work
// before villainGroups_Finish.
const VillainGroup* groupAt(int group) {
    return group >= 0 && group < eaSize(&g_VillainGroups.groups) ? g_VillainGroups.groups[group] : nullptr;
}

// Works on the global list and ignores its arguments, which is why villainDefs_Finish may pass
// nulls.
bool postLoadDefs(const ParseTableRow*, void*) {
    VillainDef** list = g_VillainDefList.villainDefs;
    // Case is ignored and a missing name sorts as empty text, ahead of the named ones. Equal names
    // keep their order, which decides who wins a name conflict in buildIndexes.
    std::stable_sort(list, list + eaSize(&g_VillainDefList.villainDefs), [](const VillainDef* a, const VillainDef* b) {
        return nocase::compare(orEmpty(a->name), orEmpty(b->name)) < 0;
    });
    for (int i = 0; i < eaSize(&g_VillainDefList.villainDefs); ++i) validate(g_VillainDefList.villainDefs[i]);
    return true;
}

// The indexes lie outside g_VillainDefList, so they are built in this step of their own, after the
// list has its final order.
bool fixupDefs(const ParseTableRow*, void*, bool) {
    buildIndexes();
    return true;
}

}  // namespace

const ParseTableRow ParseVillainGroupList[] = {
    {"VillainGroup", kStructList, offsetof(VillainGroupList, groups), sizeof(VillainGroup), ParseVillainGroup, 0},
    {},
};

const ParseTableRow ParseVillainDefList[] = {
    {"VillainDef", kStructList, offsetof(VillainDefList, villainDefs), sizeof(VillainDef), ParseVillainDef, 0},
    {},
};

VillainGroupList g_VillainGroups;
VillainDefList g_VillainDefList;

// Must run after the groups are filled and before villain text is parsed. Running it again
// replaces the old defines.
void villainGroups_Finish() {
    if (g_groupDefines) defineContextDestroy(g_groupDefines);
    g_groupDefines = defineContextCreate(nullptr, 100);
    g_groupCount = eaSize(&g_VillainGroups.groups);
    g_genericGroup = 0;
    for (int i = 0; i < g_groupCount; ++i) {
        const VillainGroup* g = g_VillainGroups.groups[i];
        // A nameless group gets no define but still uses up its index, so the numbers of later
        // groups stay equal to their list positions.
        if (!g->name) continue;
        char number[16];
        std::snprintf(number, sizeof number, "%i", i);
        defineContextAdd(g_groupDefines, g->name, number);
        // If several groups carry this name, the last one counts.
        if (nocase::equal(g->name, kGenericGroup)) g_genericGroup = i;
    }
}

// For a definition list filled by other means than load_VillainDefs. villainGroups_Finish has to
// come first, as the indexes use its counts.
void villainDefs_Finish() {
    postLoadDefs(nullptr, nullptr);
    buildIndexes();
}

// Clears the old data first, so pointers handed out earlier die here. The groups are finished
// between the two loads because the second one is given their defines.
void load_VillainDefs() {
    villain_Clear();
    ParserLoadFilesShared("VillainGroups.bin", &g_VillainGroups, "SM_VillainGroups.bin", nullptr,
                          "Defs/villainGroups.def", 0, ParseVillainGroupList, sizeof g_VillainGroups, nullptr,
                          nullptr, nullptr, nullptr);
    villainGroups_Finish();
    ParserLoadFilesShared("VillainDef.bin", &g_VillainDefList, "SM_VillainDefs.bin", "Defs/Villains", ".villain", 0,
                          ParseVillainDefList, sizeof g_VillainDefList, g_groupDefines, nullptr, &postLoadDefs,
                          &fixupDefs);
}

// Between freeing the records and destroying the index, the index points at freed memory, so no
// lookup may be put in between. Afterwards lookups find nothing and the group count is 0.
void villain_Clear() {
    StructClearAndZero(ParseVillainDefList, &g_VillainDefList, sizeof g_VillainDefList);
    StructClearAndZero(ParseVillainGroupList, &g_VillainGroups, sizeof g_VillainGroups);
    if (g_nameIndex) stashTableDestroy(g_nameIndex);
    g_nameIndex = nullptr;
    g_byGroupAndRank.clear();
    if (g_groupDefines) defineContextDestroy(g_groupDefines);
    g_groupDefines = nullptr;
    g_groupCount = g_genericGroup = 0;
}

// Answers null for a null or unknown name and also before the index is built. The record stays
// owned by the list.
const VillainDef* villainFindByName(const char* name) {
    void* def = nullptr;
    return name && g_nameIndex && stashFindPointer(g_nameIndex, name, &def) ? static_cast<const VillainDef*>(def)
                                                                           : nullptr;
}

int villainGroupCount() { return g_groupCount; }
// Null can mean a number out of range or a group without a name; callers comparing names have to
// test for it.
const char* villainGroupName(int group) { return groupAt(group) ? groupAt(group)->name : nullptr; }
const char* villainGroupDisplayName(int group) { return groupAt(group) ? groupAt(group)->displayName : nullptr; }
const char* villainGroupDisplaySingular(int group) {
    return groupAt(group) ? groupAt(group)->displaySingular : nullptr;
}
const char* villainGroupDescription(int group) { return groupAt(group) ? groupAt(group)->description : nullptr; }
int villainGroupShowInKiosk(int group) { return groupAt(group) ? groupAt(group)->showInKiosk : 0; }
int villainGroupAlly(int group) { return groupAt(group) ? groupAt(group)->ally : 0; }

// Does not report failure: a null or unknown name answers the generic group. A caller that must
// tell the two apart has to compare names itself, as pccVillainGroupFindDefault does.
int villainGroupFromName(const char* name) {
    for (int i = 0; name && i < eaSize(&g_VillainGroups.groups); ++i)
        if (g_VillainGroups.groups[i]->name && nocase::equal(g_VillainGroups.groups[i]->name, name)) return i;
    return g_genericGroup;
}

// Null with a count of 0 covers bad arguments, an empty list and the case where a name conflict
// left all lists unbuilt. The array belongs to the index and is gone after the next build or
// clear.
const VillainDef* const* villainDefsOfGroupAndRank(int group, int rank, int* count) {
    if (count) *count = 0;
    if (group < 0 || group >= g_groupCount || rank < 1 || rank > kVillainRankCount || g_byGroupAndRank.empty())
        return nullptr;
    const std::vector<const VillainDef*>& list = g_byGroupAndRank[size_t(group) * kVillainRankCount + size_t(rank - 1)];
    if (count) *count = int(list.size());
    return list.empty() ? nullptr : list.data();
}

// Picks level 1, or the nearest end when all levels lie on one side of it: 5 to 7 gives 5, -3 to
// -1 gives -1. This relies on ascending levels, which validate reports on but does not enforce.
const VillainLevel* villainDefLevelOne(const VillainDef* def) {
    const int count = def ? eaSize(&def->levels) : 0;
    if (!count) return nullptr;
    bool allAbove = true, allBelow = true;
    for (int i = 0; i < count; ++i) {
        allAbove = allAbove && def->levels[i]->level > 1;
        allBelow = allBelow && def->levels[i]->level < 1;
    }
    if (allAbove) return def->levels[0];
    if (allBelow) return def->levels[count - 1];
    for (int i = 0; i < count; ++i)
        if (def->levels[i]->level == 1) return def->levels[i];
    // Reached when the levels lie on both sides of 1 but skip it, such as 0 and 2.
    return nullptr;
}

// Null when there are no levels or the first has no names; later levels are not searched.
const char* villainDefFirstDisplayName(const VillainDef* def) {
    if (!def || !eaSize(&def->levels)) return nullptr;
    const VillainLevel* first = def->levels[0];
    return eaSize(&first->displayNames) ? first->displayNames[0] : nullptr;
}

bool villainDefHasPowerTag(const VillainDef* def, const char* tag) {
    if (!def || !tag) return false;
    for (int i = 0; i < eaSize(&def->powerTags); ++i)
        if (def->powerTags[i] && nocase::equal(def->powerTags[i], tag)) return true;
    return false;
}

// The table is indexed by rank - 1, so rank 1 gives -1 and rank 9 gives 100. Any other number
// gives 0, the same as rank 2, so 0 does not prove a bad rank. A new rank needs its entry at the
// matching position.
int villainRankValue(int rank) {
    static constexpr int kValues[kVillainRankCount] = {-1, 0, 1, 1, 2, 3, 5, 5, 100, 1, 1};
    return rank >= 1 && rank <= kVillainRankCount ? kValues[rank - 1] : 0;
}
