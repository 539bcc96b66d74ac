// Rules of placed base items: storage bins (what they accept, their capacity, the adjustment
// rule and the checks before a deposit or withdrawal), auxiliary items attached to the main
// items that allow them, and who may edit or enter a base.
#pragma once

#include "bases/base.h"

struct BasePower;
struct Entity;
struct Salvage;

StoredSalvage* storedSalvageFind(const RoomDetail* item, const char* name, int* index);
StoredInspiration* storedInspFind(const RoomDetail* item, const char* powerName, int* index);
StoredEnhancement* storedBoostFind(const RoomDetail* item, const char* powerName, int level, int combines, int* index);

bool storageAccepts(const RoomDetail* item, const char* name);
// The first "_MAX" parameter's absolute value; 0 (unlimited) when none.
int storageCapacityFromParams(const char* const* params);
int storageCapacity(const RoomDetail* item);
int storageCount(const RoomDetail* item);
bool storageEmpty(const RoomDetail* item);

bool storageCanAdjustSalvage(const RoomDetail* item, const char* name, int amount);
bool storageCanAdjustInsp(const RoomDetail* item, const char* powerName, int amount);
bool storageCanAdjustBoost(const RoomDetail* item, const char* powerName, int level, int combines, int amount);
void storageAdjustSalvage(RoomDetail* item, const char* name, int amount);
void storageAdjustInsp(const char* powerName, RoomDetail* item, int amount);
void storageAdjustBoost(RoomDetail* item, const char* powerName, int level, int combines, int amount);
void storageSetSalvage(RoomDetail* item, const char* name, int amount);
void storageSetInsp(RoomDetail* item, const char* powerName, int amount);
void storageSetBoost(RoomDetail* item, const char* powerName, int level, int combines, int amount);

bool baseStorageCanAddSalvage(const RoomDetail* item, const Salvage* salvage, const Entity* e, int amount);
bool baseStorageCanAddInsp(const RoomDetail* item, const Entity* e, const BasePower* power, const char* powerName,
                           int amount);
bool baseStorageCanAddBoost(const RoomDetail* item, const Entity* e, const BasePower* power, const char* powerName,
                            int level, int combines, int amount);

StoredSalvage* storedSalvageCreate();
StoredInspiration* storedInspirationCreate();
StoredEnhancement* storedEnhancementCreate(const BasePower* power, int level, int combines, int amount);
void storedSalvageDestroy(StoredSalvage* s);
void storedInspirationDestroy(StoredInspiration* s);
void storedEnhancementDestroy(StoredEnhancement* s);

// ---- Auxiliary links ----

bool auxAllowed(const RoomDetail* main, const RoomDetail* aux);
// A new EArray (the caller frees it) of the room's items attached to the item.
RoomDetail** auxItemsOf(const RoomDetail* item, const BaseRoom* room);
void auxDetachAll(BaseRoom* room, RoomDetail* item);
void baseDetailFlagDirty(const RoomDetail* item);
void baseAutoAttachAux(BaseRoom* room, RoomDetail** items);

// ---- Edit rights ----

// The raid state the map server last sent, and the raid flag of the player's full update.
struct BaseRaidState {
    int raidState;
    int raidFlag;
};
BaseRaidState& baseRaidState();

bool baseCanEdit(const Entity* e, const Base* base);
bool baseCanEnter(const Entity* e, const Base* base);
