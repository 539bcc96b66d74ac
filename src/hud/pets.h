// The player's pets: the list the pet window draws, grouped by the power that made them and
// named uniquely, and the commands that steer them (stance and action, speech, renames,
// selection). Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "entity/entref.h"

struct BasePower;
struct TrayObj;
struct Entity;

inline constexpr int kPetListMax = 25;
inline constexpr int kPetNameSize = 128;
inline constexpr int kPetGroupNameSize = 64;
inline constexpr int kPetRenameMax = 15;
inline constexpr int kWdwPetWindow = 58;

enum PetTargetKind : int { kPetTargetCurrent = 0, kPetTargetName = 1, kPetTargetPower = 2, kPetTargetAll = 3 };
enum PetAction : int {
    kPetActionAttack = 0,
    kPetActionGoto = 1,
    kPetActionFollow = 2,
    kPetActionStay = 3,
    kPetActionSpecial = 4,
    kPetActionDismiss = 5,
};

struct PetGroup {
    int stance = 2;
    int action = 2;
    const BasePower* power = nullptr;  // the key; null for arena and event pets
    char name[kPetGroupNameSize] = {};
};

struct PetEntry {
    int serverId = 0;
    int stance = 2;
    int action = 2;
    int dismissed = 0;
    int groupSlot = 0;
    char displayName[kPetNameSize] = {};
    char baseName[kPetNameSize] = {};
    PetGroup* group = nullptr;
    EntityRef entity = 0;
};

bool entityIsMastermind();
bool entIsPlayerPet(Entity* e);
bool entIsCommandablePet(Entity* e);
bool entIsOwnedPetSelectable(Entity* e);
bool entIsTeamPet(Entity* e);
bool entIsLeaguePet(Entity* e);
bool petListContains(const Entity* e);
PetEntry* petEntryFind(const Entity* e);

int petListCount();
PetEntry* petListEntry(int index);
void petListAdd(int serverId);
void petListRemove(int serverId);
void petListClear();
void petListSetStanceAction(int serverId, int stance, int action);
void petListUpdateNames();
// The names are made again (and the list sorted) at the next update.
void petListSetDirty();
PetGroup* petGroupFor(const BasePower* power);
bool petGroupUniformAction(PetGroup* group);
bool petGroupUniformStance(PetGroup* group);

// The command words: stance and action found (-1 none) or a failure key; null when they parse.
const char* petCommandParse(const char* words, int* stance, int* action);
void petCommand(int kind, const char* text, const char* words);
// location null: none. Sends one command per pet handled.
void petCommandDispatch(int action, const float* location, const char* text, int kind, int stance);
// The pet window's go-to: one pet (entry), a group, or all pets (both null).
void petCommandPrepareGoto(PetEntry* pet, PetGroup* group);
void petSay(int kind, const char* text, const char* nameOrPower);
void petRename(int kind, const char* newName, const char* petName);
void petSelect(int index);
void petSelectName(const char* text);

// The check every pet command makes first: false, and said why, while the player is held,
// stunned, asleep, terrorized or only affects self.
bool petCommandStatusOk();
// An inspiration of the player's grid given through the gift hook: petName null gives it to
// the current target when that is a commandable own pet; else to every entry whose name holds
// the text and whose entity is a commandable own pet (silently none).
void petGiveInspiration(const char* petName, const TrayObj* inspiration);

// The console line a macro of the pet window runs: "petcom_name \"%s\" %s" (kind 1),
// "petcom_pow \"%s\" %s" (kind 2) or "petcom_all %s" (kind 3). A name holding a double quote or
// the command separator "$$" would add commands of its own to a stored macro: false, nothing
// written.
bool petCommandMacro(int kind, const char* name, const char* word, char* out, size_t size);
// "pet_rename \"%s\"" for a typed name, refused like the macro names.
bool petRenameMacro(const char* name, char* out, size_t size);
// Whether a name may stand inside a quoted console argument.
bool petNameSafeForCommand(const char* name);

void petsInstall();
void petsResetForTests();
