// Player-made villain groups in the running client: the ".cvg" files of the group folder loaded
// into the group list and kept current, deleting groups (with their files), the full
// validation and the level ranges the mission maker spawns from. Main thread only.
//
// In the list the groups share critter records: every loaded critter is a member of the
// all-critters list and of its own group, and a record is freed when it leaves its last group.
#pragma once

#include <cstdint>

#include "file/parsetable.h"

struct CustomVillainGroup;
struct Entity;
struct PCC_Critter;

// A story arc's reference to a group (the arc file holds it).
struct CVG_Reference {
    char* referenceName;
    int* customCritterIdx;  // 1-based indexes into the arc's critter list
    char** dontAutoSpawnPCC;
    struct ExistingVillain** existingVillains;
    char** dontAutoSpawnEV;
};
extern const ParseTableRow ParseCVG_Reference[];

inline constexpr int kCvgLevelMin = 1;
inline constexpr int kCvgLevelMax = 54;

// The localised name of the all-critters list, and the list (made first when create is set).
const char* cvg_AllCritterListName();
CustomVillainGroup* cvg_AllCritters(bool create);
bool cvg_IsAllCritters(const CustomVillainGroup* group);
// The group of that display name, made (without a file) when missing.
CustomVillainGroup* cvg_FindOrCreate(const char* name);
// Whether the group holds a member read from that file name (ReferenceFile, case ignored).
bool cvg_HasCritter(const CustomVillainGroup* group, const char* referenceFile);
// Frees the critter unless some group still holds it.
void cvg_ReleaseCritter(PCC_Critter* critter);

// Rewrites the group's ".cvg" file (its source file) through a temporary file renamed over the
// old one; false without a source file or when the write failed (the old file stays).
bool cvg_SaveFile(const CustomVillainGroup* group);
// Whether a file is being loaded into the group (its file is then not rewritten).
bool cvg_IsLoading(const CustomVillainGroup* group);
// A fresh group read from a disk file; null when it does not parse.
CustomVillainGroup* cvg_ReadFile(const char* path);

void cvg_WatchFolder();
void cvg_LoadFolder();
void cvg_AddLoaded(CustomVillainGroup* loaded);
bool cvg_Delete(const char* name);
bool cvg_DeleteEmptyGroups();
// Frees the existing-villain entries and empties both member lists (the critters stay).
void cvg_FreeLists(CustomVillainGroup* group);
// Frees a group of the list (its critters are released, not destroyed) and every group.
void cvg_FreeGroup(CustomVillainGroup* group);
void cvg_FreeAll();

// All the group's flags (CvgFlag); fix repairs the critters' fixable faults. *outFlags (may be
// null) gets 4 when a critter was only repaired, and 8 for a bad existing villain.
uint32_t cvg_Validate(CustomVillainGroup* group, Entity* player, bool fix, uint32_t* outFlags);
// The indexes the last validation refused.
const int* cvg_BadCritters(const CustomVillainGroup* group, int* count);
const int* cvg_BadVillains(const CustomVillainGroup* group, int* count);

void cvg_LevelRange(const CustomVillainGroup* group, int* low, int* high);
// arcCritters: the story arc's critters (an EArray; may be null).
void cvg_RefLevelRange(const CVG_Reference* ref, PCC_Critter* const* arcCritters, int* low, int* high);

// Deletes a file of one of the player folders; refused (false) for a path outside it.
bool cvg_DeleteFileInside(const char* folder, const char* path);
