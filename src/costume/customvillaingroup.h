// Player-made villain groups: the ".cvg" record and its file text, the group list's lookups and
// the name and duplicate checks of validation.
#pragma once

#include <cstdint>
#include <string>

#include "file/parsetable.h"

struct CustomNPCCostume;
struct PCC_Critter;

struct ExistingVillain {
    char* costumeIdx;  // a level's display name, or RandomMinion / RandomLt / RandomBoss
    char* name;
    char* displayName;
    char* description;
    int levelIdx;
    int set;
    CustomNPCCostume* costume;
};

struct CustomVillainGroup {
    char* displayName;
    ExistingVillain** existingVillains;
    PCC_Critter** customVillains;
    char* sourceFile;
    char** dontAutoSpawnEV;
    char** dontAutoSpawnPCC;
    int reAdd;
    // Not in the file: the members the last validation refused (int EArrays).
    int* badCritters;
    int* badVillains;
};

enum CvgFlag : uint32_t {
    kCvgNoName = 1,
    kCvgNoneName = 2,
    kCvgBadCritter = 4,
    kCvgBadVillain = 8,
    kCvgNoSpawn = 0x20,
    kCvgLevelGap = 0x40,
    kCvgBadName = 0x80,
    kCvgDuplicateVillain = 0x100,
};

extern const ParseTableRow ParseExistingVillain[];
extern const ParseTableRow ParseCustomVillainGroup[];

// Every group in load order; the list owns them.
extern CustomVillainGroup** g_CustomVillainGroups;

CustomVillainGroup* cvg_ReadText(const char* text);
std::string cvg_WriteText(const CustomVillainGroup* group);
void cvg_Destroy(CustomVillainGroup* group);

int cvg_FindIndex(const char* name);
// The running program's folder followed by "/CustomVillainGroup", worked out once.
const char* cvg_GetDir();
void cvg_SetDirForTests(const char* dir);
PCC_Critter* cvg_FindCritterByName(const char* fileName);

// The display-name checks (1, 2) and the duplicate existing-villain key (0x100).
uint32_t cvg_ValidateNames(const CustomVillainGroup* group);
