// Villain definitions and villain groups: the critters the map server spawns, with their class,
// powers, per-level names and looks, rank and faction ("Defs/villainGroups.def", bin
// "VillainGroups.bin"; "Defs/Villains/*.villain", bin "VillainDef.bin"), with a name index
// and the lists of definitions by group and rank.
#pragma once

#include <cstdint>

#include "file/parsetable.h"

enum VillainRank : int {
    kVillainRankNone = 0,
    kVillainRankSmall = 1,
    kVillainRankMinion,
    kVillainRankLieutenant,
    kVillainRankSniper,
    kVillainRankBoss,
    kVillainRankElite,
    kVillainRankArchVillain,
    kVillainRankArchVillain2,
    kVillainRankBigMonster,
    kVillainRankPet,
    kVillainRankDestructible,
};
inline constexpr int kVillainRankCount = 11;  // ranks 1..11 have lists

struct VillainGroup {
    const char* name;
    const char* displayName;
    const char* displaySingular;
    const char* displayLeaderName;
    const char* description;
    int32_t showInKiosk;
    int32_t ally;  // 0 none, 1 hero, 2 villain, 3 monster
};

struct VillainGroupList {
    VillainGroup** groups;
};

struct VillainPower {
    const char* category;
    const char* powerSet;
    const char* power;
    int32_t level;
    int32_t remove;
    int32_t dontSetStance;
};

struct VillainLevel {
    int32_t level;
    int32_t xp;
    const char** displayNames;
    const char** costumes;  // NPC definition names
};

struct VillainPetCommands {
    const char** passive;
    const char** defensive;
    const char** aggressive;
    const char** attackTarget;
    const char** attackNoTarget;
    const char** stayHere;
    const char** usePower;
    const char** usePowerNone;
    const char** followMe;
    const char** gotoSpot;
    const char** dismiss;
};

struct VillainScriptDef {
    int32_t unused;
};

struct VillainDef {
    const char* name;
    const char* characterClassName;
    int32_t gender;
    const char* description;
    const char* groupDescription;
    const char* displayClassName;
    const char* aiConfig;
    int32_t group;
    VillainPower** powers;
    VillainLevel** levels;
    int32_t rank;
    const char* ally;
    const char* gang;
    int32_t exclusion;
    int32_t ignoreCombatMods;
    int32_t copyCreatorMods;
    int32_t ignoreReduction;
    int32_t canZone;
    int32_t spawnLimit;
    int32_t spawnLimitMission;
    const char** additionalRewards;
    const char* favoriteWeapon;
    const char** deathFailureRewards;
    const char** integrityFailureRewards;
    float rewardScale;
    const char** powerTags;
    const char* specialPetPower;
    const char* fileName;
    int32_t fileAge;
    VillainPetCommands** petCommands;
    int32_t petVisibility;
    int32_t petCommandability;
    const char* badgeStat;
    uint32_t flags;
    VillainScriptDef** scriptDefs;
    int32_t lastValidated;
};

struct VillainDefList {
    VillainDef** villainDefs;
};

extern const ParseTableRow ParseVillainGroupList[];
extern const ParseTableRow ParseVillainDefList[];
extern VillainGroupList g_VillainGroups;
extern VillainDefList g_VillainDefList;

void load_VillainDefs();
// The steps after each set is read (for loads and tests): the group defines, then sorting,
// validating and indexing the definitions.
void villainGroups_Finish();
void villainDefs_Finish();
void villain_Clear();

const VillainDef* villainFindByName(const char* name);
int villainGroupCount();
const char* villainGroupName(int group);
const char* villainGroupDisplayName(int group);
const char* villainGroupDisplaySingular(int group);
const char* villainGroupDescription(int group);
int villainGroupShowInKiosk(int group);
int villainGroupAlly(int group);
int villainGroupFromName(const char* name);
// The definitions of one group and rank (1..11); null and 0 when none.
const VillainDef* const* villainDefsOfGroupAndRank(int group, int rank, int* count);

const VillainLevel* villainDefLevelOne(const VillainDef* def);
const char* villainDefFirstDisplayName(const VillainDef* def);
bool villainDefHasPowerTag(const VillainDef* def, const char* tag);
int villainRankValue(int rank);
