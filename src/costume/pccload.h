// Player-made critters in the running client: the ".critter" files of the critter folder loaded
// into the villain group lists and kept current, their full validation with the optional
// repairs, the editor's error text, the mission maker's power categories and the preview
// entity. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct BasePowerSet;
struct Entity;
struct PCC_Critter;

// The three power categories of the mission maker, in their index order.
inline constexpr int kPccPowerCategories = 3;
extern const char* const kPccPowerCategoryNames[kPccPowerCategories];

// Looks the categories up by name once (again after pcc_ResetPowerCategories).
void pcc_InitPowerCategories();
void pcc_ResetPowerCategories();
// The set's position in its category; -1 for a category above 2, no name, "none", or no such set.
int pcc_PowerSetIndex(int category, const char* setName);
const BasePowerSet* pcc_PowerSet(int category, const char* setName);
// The set's localised display name, or the texts the editor shows for none and unknown sets.
const char* pcc_PowerSetDisplayName(int category, const char* setName);

// The full check: the field checks, names, texts, power sets (conflicts only with an entity)
// and the costume (against the menus only with an entity). With fix, names, texts and a
// Contact's secondary and travel sets are repaired in place, and what was repaired goes to
// *repaired instead of the answer. repaired may be null.
uint32_t pcc_ValidateCritter(Entity* e, PCC_Critter* critter, bool fix, uint32_t* repaired);

// The editor's text for a critter and its flags, appended to text.
void pcc_FormatErrors(std::string& text, const PCC_Critter* critter, uint32_t flags, bool bossAsContact,
                      const char* color);

// A file of the critter folder ("folder/file"): read, then added. Files not ending in
// ".critter", missing or not parsing are skipped.
void pcc_LoadFile(const char* folder, const char* file);
// Every ".critter" file below the critter folder, then the groups and their critters sorted.
void pcc_LoadFolder();
// Creates the critter folder, adds it to the folder cache and, outside shared memory, reloads
// the critters whenever a ".critter" file changes.
void pcc_WatchFolder();

// Adds a copy of a valid critter to the all-critters list and to its own group (made when
// missing); a critter of the same file already there takes the new fields instead. Answers the
// record in the lists, or null for a critter with a fatal flag or without a file. The argument
// stays the caller's.
PCC_Critter* pcc_AddCritter(PCC_Critter* critter, Entity* e);
// Takes every critter read from that file out of every group; deleteFile also deletes the file
// when it lies in the critter folder.
void pcc_RemoveCritter(const char* sourceFile, bool deleteFile);
// Drops the members that were not read from a ".critter" file.
void pcc_PurgeNonFileCritters();

// The file's record as a ".critter" file at its source file, through a temporary file renamed
// over the old one. False when it has no source file or the write failed (the old file stays).
bool pcc_SaveFile(const PCC_Critter* critter);
// A fresh record read from a disk file, its source file and time stamp filled in; null when it
// does not parse.
PCC_Critter* pcc_ReadFile(const char* path);

// Whether a file name may name a critter file inside the critter folder: a bare name ending in
// ".critter", with no folder part.
bool pcc_IsBareCritterFileName(const char* name);

// The preview entity of the critter editor.
Entity* pcc_CreatePreviewEnt();
void pcc_DestroyPreviewEnt(Entity* e);
