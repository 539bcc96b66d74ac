// The character: the game-rules half of an entity that fights (players, critters, pets). It
// holds the level, the five attribute sets, the owned power sets of each build, the inspiration
// grid, the enhancement inventory, the item inventories and the per-player values the entity
// update fills. A player has eight builds, eight lists of owned power sets of which one is
// current; the first entries of every build's list are the shared power sets, one set object
// shared by all eight builds and owned by build 0's list.
#pragma once

#include <cstdint>

#include "character/charattribs.h"

typedef struct StashTableImp* StashTable;
struct AuctionInventory;
struct BasePower;
struct BasePowerSet;
struct Boost;
struct CharacterClass;
struct CharacterOrigin;
struct Entity;
struct GenericInvItem;
struct Invention;
struct Power;
struct PowerSet;
struct RewardToken;

inline constexpr int kCharacterBuilds = 8;
inline constexpr int kCharacterPoolChunk = 16;
inline constexpr int kCharacterBuildListRoom = 4;
inline constexpr int kInspirationColsMax = 5;
inline constexpr int kInspirationRowsMax = 4;
inline constexpr int kCharacterBoostSlots = 70;
inline constexpr int kPowerEventCount = 34;

// A node of a list of powers (the running toggles): the next node first.
struct CharPowerListItem {
    CharPowerListItem* next;
    Power* power;
};

struct Character {
    int32_t level;         // 0-based
    int32_t currentBuild;  // the build powerSets shows
    int32_t activeBuild;   // the build the server reports in use
    int32_t buildLevels[kCharacterBuilds];
    int32_t combatLevel;  // the class's per-level tables are read at this level
    int32_t levelShift;
    int32_t experience;
    int32_t experienceDebt;
    int32_t experienceRest;
    int32_t playerTypeByLocation;
    int32_t influence;
    Entity* entity;
    const CharacterOrigin* origin;
    const CharacterClass* characterClass;
    int32_t allegiance;
    int32_t gang;
    uint8_t pvpActive;
    int32_t teamLevelMode;
    CharacterAttributes attrCur;
    CharacterAttributes attrMod;
    CharacterAttributes attrMax;
    CharacterAttributes attrStrength;
    CharacterAttributes attrResistance;
    uint8_t watchedFlagChanged;
    int* activeModes;  // EArray of mode numbers
    uint8_t modesChanged;
    uint8_t ignoreCombatMods;
    int32_t ignoreCombatModsLevelShift;
    PowerSet** powerSets;  // the current build's list
    PowerSet** buildPowerSets[kCharacterBuilds];  // players only
    CharPowerListItem* activeToggles;  // the running toggle powers; not owned here
    Power* stancePower;
    uint8_t watchedFlag;
    uint8_t plainFlag;
    uint8_t halfHealthCap;
    Power* cuedPower;
    uint64_t targetRef;  // entity references
    uint64_t assistTargetRef;
    Power* autoPower;
    int32_t petValue;
    uint8_t powersChanged;
    int32_t inspirationCols;
    int32_t inspirationRows;
    // Definitions (not owned), element (column, row) at column x 4 + row.
    const BasePower* inspirations[kInspirationColsMax * kInspirationRowsMax];
    int32_t boostInventorySize;
    Boost* boosts[kCharacterBoostSlots];
    GenericInvItem** salvageInv;
    int32_t salvageCapacity;
    int32_t salvageUsed;
    GenericInvItem** storedSalvageInv;
    int32_t storedSalvageCapacity;
    int32_t storedSalvageUsed;
    GenericInvItem** baseDetailInv;
    AuctionInventory* aucInv;
    int32_t auctionSlots;
    GenericInvItem** recipeInv;
    int32_t recipeCapacity;
    int32_t recipeUsed;
    GenericInvItem** conceptInv;
    Invention* invention;
    char** statusEffects;  // owned copies (malloc'd)
    RewardToken** rewardTokens;
    StashTable powersById;  // unique id -> owned Power
    int32_t eventTimes[kPowerEventCount];
    int32_t eventCounts[kPowerEventCount];
    // The power whose use made this character (a pet), from its creation; null otherwise.
    const BasePower* creatingPower;
};

// ---- Life ----

// A cleared record from the pool "Character", and its return (after character_Destroy).
Character* character_Alloc();
void character_Free(Character* c);

// Destroys what the record holds, clears it and builds it for the entity: the build lists of
// a player, the shared and inherent sets, then the level finalisation.
void character_Create(Character* c, Entity* e, const CharacterOrigin* origin,
                      const CharacterClass* characterClass);
// character_Create, then the grant of the auto-issue powers.
void character_CreateAndGrant(Character* c, Entity* e, const CharacterOrigin* origin,
                              const CharacterClass* characterClass);
// Frees everything the character owns; the record stays with its entity.
void character_Destroy(Character* c);
// Moves source's carried state into target (built for the entity), then makes target the
// entity's character and rebuilds the default trays of the current build.
void character_CopyInto(Entity* e, Character* source, Character* target);
// Keeps the macros of the current build's trays and puts a power entry back for each listed
// power of powerSets (not kAuto, kGlobalBoost, unusable or "Incarnate" ones).
void character_RebuildDefaultTrays(Character* c);

// ---- Power sets ----

// Appends a new owned set (no test for a duplicate); the base set may be null.
PowerSet* character_AddPowerSet(const BasePowerSet* base, Character* c);
// The owned set of the base set, added when missing with its level bought.
PowerSet* character_OwnPowerSet(const BasePowerSet* base, Character* c);
// The current build's owned set, searched from the end.
PowerSet* character_FindPowerSet(const Character* c, const BasePowerSet* base);
// The owned set in the first build that holds one.
PowerSet* character_FindPowerSetInAnyBuild(const BasePowerSet* base, const Character* c);
// Destroys the current build's owned set of the base set and closes the gap.
void character_RemovePowerSet(const BasePowerSet* base, Character* c);
int character_CountPowerSets(const Character* c);
// The power-list lengths of every set of every build (empty entries included); ends on the
// active build.
int character_CountPowersInAllBuilds(Character* c);
void character_AddSharedPowerSets(Character* c);
void character_AddInherentPowerSets(Character* c);
// Gives empty builds the player's primary and secondary sets; nothing while build 0 is current.
void character_FillEmptyBuilds(Character* c);
// An owned power of the base power in the current build (reports null arguments).
Power* character_OwnsPower(const Character* c, const BasePower* base);
// The owned instances of the base power over the current build's sets of its parent set.
int character_CountOwnedPower(const Character* c, const BasePower* base);

// ---- Builds ----

// Players only: stores powerSets back into the current build and loads the new one.
void entity_SwitchBuild(Entity* e, int build);
// entity_SwitchBuild, then clears autoPower and refreshes the server tray.
void character_SelectBuild(Entity* e, int build);
int character_GetCurrentBuild(Entity* e);
int character_GetActiveBuild(Entity* e);

// ---- Powers of the current build ----

void character_ForEachPowerRecalcSets(Character* c);
void character_InvalidateBoostTotals(Character* c);

// ---- Modes and flags ----

void character_AddMode(Character* c, int mode);
void character_RemoveMode(Character* c, int mode);
bool character_HasMode(const Character* c, int mode);
// True when the flag changed.
bool character_SetWatchedFlag(Character* c);
bool character_ClearWatchedFlag(Character* c);
bool character_SetPlainFlag(Character* c);
bool character_ClearPlainFlag(Character* c);

// ---- Queries up the chain of creators ----

// Confused (attrCur above 0) or in player-versus-player fights, on the character or on a
// character up its chain of creators.
bool character_IsConfused(const Character* c);
bool character_IsPvPActive(const Character* c);

// The class's first base record with hit points and endurance from its maximums at
// combatLevel, absorb 0. Zeros without a character or class.
void character_BaseAttribs(const Character* c, CharacterAttributes* out);

// Replaces the status-effect names with copies of names (count of them).
void character_SetStatusEffects(Character* c, const char* const* names, int count);

// The origin of that name in the hero (list 0) or villain (list 1) origins; case ignored.
const CharacterOrigin* origin_FromName(int list, const char* name);
// The origin at a position of a list; null out of range.
const CharacterOrigin* origin_FromIndex(int list, int index);
// The same for the hero (list 0) and villain (list 1) classes.
const CharacterClass* class_FromName(int list, const char* name);
const CharacterClass* class_FromIndex(int list, int index);
