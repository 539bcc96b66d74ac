// Player-made critters: the record's ranks and difficulties, the old rank text, the load-error
// flags and their printed names, and the checks of a critter's own fields.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "file/parsetable.h"

struct Costume;
struct CostumeDiff;

enum PCCRank {
    kPccMinion = 0,
    kPccLieutenant = 1,
    kPccBoss = 2,
    kPccEliteBoss = 3,
    kPccArchVillain = 4,
    kPccContact = 5,
    kPccRankCount = 6,  // also what an unknown title maps to
};

enum PCCDifficulty {
    kPccCustom = -1,
    kPccStandard = 0,
    kPccHard = 1,
    kPccExtreme = 2,
    kPccDifficultyUnknown = 4,
};

enum PCCLoadError : uint32_t {
    PCC_LE_NULL = 1,
    PCC_LE_NO_FILE = 2,
    PCC_LE_BAD_PARSE = 4,
    PCC_LE_INVALID_NAME = 0x10,
    PCC_LE_INVALID_VILLAIN_GROUP = 0x20,
    PCC_LE_INVALID_RANGED = 0x80,
    PCC_LE_INVALID_PRIMARY_POWER = 0x100,
    PCC_LE_INVALID_SECONDARY_POWER = 0x200,
    PCC_LE_INVALID_TRAVEL_POWER = 0x400,
    PCC_LE_BAD_COSTUME = 0x800,
    PCC_LE_INACCESSIBLE_COSTUME = 0x1000,
    PCC_LE_INVALID_RANK = 0x2000,
    PCC_LE_FAILED_TO_REMOVE = 0x4000,
    PCC_LE_CONFLICTING_POWERSETS = 0x8000,
    PCC_LE_PROFANITY_NAME = 0x10000,
    PCC_LE_PROFANITY_VG = 0x20000,
    PCC_LE_PROFANITY_DESC = 0x40000,
    PCC_LE_INVALID_DIFFICULTY = 0x80000,
    PCC_LE_INVALID_DIFFICULTY2 = 0x100000,
    PCC_LE_INVALID_DESC = 0x200000,
    PCC_LE_INVALID_SELECTED_PRIMARY_POWERS = 0x400000,
    PCC_LE_INVALID_SELECTED_SECONDARY_POWERS = 0x800000,
};

// Flags below this make a critter unusable; the others are problems to show.
constexpr uint32_t kPccFatalLimit = 64;

// One ".critter" file; the texts are owned by the record (ParsePCC_Critter).
struct PCC_Critter {
    char* referenceFile;
    char* name;
    char* description;
    char* villainGroup;
    char* primaryPower;
    int difficulty;
    int selectedPowers;
    char* secondaryPower;
    int difficulty2;
    int selectedPowers2;
    char* travelPower;
    char* rank;  // old form of the rank, converted into designation and dropped
    int designation;
    int ranged;
    Costume* costume;
    CostumeDiff* diffCostume;
    char* sourceFile;
    int32_t timeStamp;
};

extern const ParseTableRow ParsePCC_Critter[];
// The same rows as a "{" ... "}" entry of a villain group file.
extern const ParseTableRow ParsePCC_CritterBlock[];

// A fresh record from a critter file's text; null (and an error report) when it does not parse.
PCC_Critter* pcc_ReadText(const char* text);
// The record as the text of a ".critter" file.
std::string pcc_WriteText(const PCC_Critter* critter);

PCC_Critter* pcc_Create();
// The running program's folder followed by "/Custom_Critter", worked out once.
const char* pcc_GetDir();
void pcc_SetDirForTests(const char* dir);
PCC_Critter* pcc_Clone(const PCC_Critter* critter);
// The body-part slots the critter's last costume check refused (kept beside the record, and
// dropped with it).
std::vector<int>& pcc_BadPartList(const PCC_Critter* critter);
void pcc_Destroy(PCC_Critter* critter);

// Appends the name of every set flag followed by a blank, in the order the editor lists them.
std::string& pcc_PrintLoadErrors(uint32_t flags, std::string& text);

const char* pcc_GetRankTitle(int rank);
const char* pcc_GetDifficultyTitle(int difficulty);
int pcc_RankFromTitle(const char* title);
int pcc_DifficultyFromTitle(const char* title);
int pcc_RankFromOldText(const char* rank);

// The field checks of validation that need no powers, names service or costume: the old rank
// converted, an empty name or villain group, and the ranges of difficulty, ranged and rank.
uint32_t pcc_ValidateFields(PCC_Critter* critter);
