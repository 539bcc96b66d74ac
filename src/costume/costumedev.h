// The developers' and artists' costume tools: NPC costume editing through a menu built on the
// fly from every NPC costume of one skeleton, the dump of the player's resolved look, the
// validated costume load, the face-scale preset and the comparison of the costume menu with its
// validated copy. None is needed for play. Main thread only.
#pragma once

#include <string>

struct Costume;
struct CostumeMenuList;
struct Entity;
struct NPCDef;

// What the tools need of the graphics frame: the image tool's costume files. Neutral: nothing
// read, nothing written.
struct CostumeDevHooks {
    bool (*readImageToolCostume)(const char* path, Costume* into) = nullptr;
    bool (*writeImageToolCostume)(const char* path, const Costume* costume) = nullptr;
    // The error dialog of a failed face-scale save.
    void (*dialog)(const char* text) = nullptr;
    // The costume editor's tailor costume, dropped after a load (character creation).
    void (*clearTailorCostume)() = nullptr;
};
void costumeDevSetHooks(const CostumeDevHooks& hooks);
const CostumeDevHooks& costumeDevHooks();

// ---- NPC costume editing

// The NPC whose costume is edited (an index of the NPC list), and the menu built for its skeleton.
int npcCostume_Index();
const char* npcCostume_Skeleton();
const CostumeMenuList* npcCostume_Menu();
// The skeleton an NPC's first costume uses: its entity type's sequencer's base skeleton.
const char* npcCostume_SkeletonOf(const NPCDef* npc);

void npcCostume_Select(int index);
// To the next (or previous) NPC with costume parts, wrapping; once a skeleton is chosen only
// NPCs of that skeleton count.
void npcCostume_Cycle(bool forward);
void npcCostume_BuildMenu(const char* npcName);
void npcCostume_SelectParts(const NPCDef* npc);
// Adds one costume's parts to the menu being built.
void costume_BuildMenuFromCostume(const Costume* costume);
// Frees the NPC menu and forgets the choice and the editing flag (tests, and leaving the
// editing mode).
void npcCostume_Reset();
// Whether an NPC's costume is being edited in the costume screen (set when the map server asks
// for one; the screen then offers the NPC stepping and "Save Costume" and no Next).
bool npcCostume_Editing();
void npcCostume_SetEditing(bool on);
// The NPC list the stepping walks: its length and an entry's name (null out of range).
int npcCostume_Count();
const char* npcCostume_Name(int index);
// The file an NPC's costume is saved as: the name with every character outside [A-Za-z0-9_]
// made "_", then ".costume"; empty for an empty name.
std::string npcCostume_FileName(const char* npcName);
// "Save Costume": the edited costume (the detached camera's) in its text form, written whole
// as the current NPC's file in the folder ("NpcCostumes" of the per-user data folder when
// null, made when missing), then its resolved look beside it as costume_DumpVisuals writes it.
// False, with a console line, when nothing could be written.
bool npcCostume_Save(const char* folder);

// ---- Other tools

// The controlled entity's costume, textures resolved, as a "Costume" list in "visuals.txt" (and
// "visuals.tmp") of the folder, the state folder when null. False when it could not be written.
bool costume_DumpVisuals(const Entity* e, const char* folder);
// "costume_load": a costume of the image tool's file replaces the current slot's when it
// passes validation; false (nothing changed) otherwise.
bool costume_LoadValidated(Entity* e, const char* path);
bool costume_SaveImageTool(const Entity* e, const char* path);
// The entity's face scales as the face preset "Test"; the dialog tells of a failure.
bool costume_SaveFaceScales(const Entity* e, const char* path);

// Every visible choice and mask of the validated menu's "Male", "Female" and "Huge" body sets
// that the loaded menu lacks (or holds as legacy, developer, VTR or UMB only where the
// validated one is not), one line each in report; the number of them.
int costume_DiffMenus(const CostumeMenuList* validated, const CostumeMenuList* loaded, std::string* report);
// "costume_diff": the menu of "<data>/menu/CostumeValid/costume.ctm" against the loaded menu,
// printed; with replace, "<data>/menu/Costume" becomes a copy of the validated folder. A
// difference is fatal.
bool costume_Diff(const char* dataDir, bool replace);
