// Owned powers: the power sets a character owns and the powers in them, with their unique ids,
// free enhancement slots and slotted enhancements; references to an owned power by position.
// The character model decides which sets and powers exist; this module builds and tears down
// the records it is told to.
#pragma once

#include <cstdint>

#include "character/charattribs.h"

struct BasePower;
struct BasePowerSet;
struct Boost;
struct Character;
struct Entity;
struct EvalContext;
struct Power;

inline constexpr int kPowerSetPoolChunk = 16;
inline constexpr int kPowerPoolChunk = 16;
inline constexpr int kPowerRefPoolChunk = 1000;
inline constexpr int kPowerIdIndexSize = 100;
// Candidate unique ids are the generator's state modulo this.
inline constexpr uint32_t kPowerIdModulus = 2147483647u;

struct PowerSet {
    const BasePowerSet* pDefinition;
    Character* pOwner;   // set by the caller
    int32_t iIndex;      // position in the owner's set list; set by the caller
    int32_t iLevelTaken;
    Power** ppPowerList;  // a slot may be empty
};

struct Power {
    const BasePower* pDefinition;
    const BasePower* pCreatedFrom;  // the definition at creation
    PowerSet* pOwnerSet;            // none for a free-standing power
    uint32_t idUnique;              // unique among the owner's powers, never 0
    int32_t iIndex;                 // position in the owning set's list
    int32_t iLevelTaken;
    int32_t iChargesLeft;
    float fUsageLeft;
    float fInGameAge;
    int32_t iCreatedAt;  // seconds since 2000-01-01 on the server's clock
    int32_t iExtraSlots;  // enhancement slots bought beyond the free ones
    // Run-time state: a timer that is 0 while the power is idle, the power switched on, and a
    // use value that a reward copy carries over.
    float fTimer;
    uint8_t bActive;
    int32_t iUseValue;
    Boost** ppSlots;      // one entry per slot; an empty slot holds nothing
    Boost** ppSlotsPending;
    uint8_t bSlotsCurrent;  // cleared whenever a slot changes
    Boost** ppGlobalList;   // global enhancements, destroyed with the slotted ones
    CharacterAttributes afOwnStrength;
    // The strength values that apply to the power: the owning character's, for a power in a set.
    const CharacterAttributes* pStrengthValues;
    uint8_t bNoStance;
    uint8_t bRunning;
    uint8_t bUsable;
    // Set for a power lent by another record: destroying it leaves its enhancements, its slot
    // arrays and the tray registration alone.
    uint8_t bBorrowed;
};

// An owned power by position: build 0..7, the set's iIndex in that build's list, the power's
// iIndex.
struct PowerRef {
    int32_t buildNum;
    int32_t powerSet;
    int32_t power;
};

// ---- Sets ----

// A set with an empty power list (room for 1); the caller appends it and sets pOwner, iIndex.
PowerSet* powerset_Create(const BasePowerSet* base);
// Destroys the powers from the last to the first, frees the list and the record. Null: nothing.
void powerset_Destroy(PowerSet* set);
// Destroys every power; the list stays allocated and empty.
void powerset_DestroyPowers(PowerSet* set);
// A new power in the first empty slot of the set's list (or a new one at its end) with a unique
// id: the requested one when it is not 0 and used by no power of the set's owner or of other;
// else a drawn one. Null for a null set.
Power* powerset_AddPower(const BasePower* base, PowerSet* set, uint32_t requestedId,
                         Character* other);
// The same at a fixed index: the list grows to index + 1 and a power already there is destroyed.
// Null for a null set or a negative index.
Power* powerset_AddPowerAt(const BasePower* base, PowerSet* set, int index, uint32_t requestedId);
// Searches from the end, destroys the power and empties its slot.
void powerset_RemovePower(PowerSet* set, Power* power);
// From the end, destroys the first power of that definition and empties its slot.
void powerset_RemovePowerByBase(const BasePower* base, PowerSet* set);

// ---- Powers ----

// A free-standing power: both definitions, charges, usage time, stance flag, creation time and
// an empty slot list. A null definition gives a power with none.
Power* power_Create(const BasePower* base);
// Leaves the tray registration, destroys the enhancements (kept for an inspiration or a
// borrowed power), takes the id out of the owner's index and frees the record. Null: nothing.
void power_Destroy(Power* power);
// Gives the power a unique id among c's powers (and other's, when given) and indexes it in c.
void power_AssignUniqueId(uint32_t requestedId, Character* c, Power* power, Character* other);
// Appends empty slots up to the free slots the level schedule gives since the power was taken
// plus the bought ones, never beyond MaxBoosts; a power that takes no enhancements gets none.
// Slots are never removed.
void power_SetFreeBoostSlots(Power* power);
// Slots a new enhancement of the definition into an existing slot, with the vars and component
// slots of source (may be null). When the definition's SlotRequires fails, the new one is
// destroyed and the slot keeps what it had. The new enhancement, or null.
Boost* power_SlotBoost(const Boost* source, Power* power, int slot, const BasePower* base,
                       int level, int combines);
// Slots a copy of source (definition, level, combines, vars and components).
Boost* power_SlotBoostCopy(Power* power, int slot, const Boost* source);
// Removes and returns the enhancement in the slot; out of range: nothing.
Boost* power_TakeBoost(int slot, Power* power);
void power_DestroyBoost(Power* power, int slot);
// Both enhancement lists and the global ones, from the last to the first.
void power_DestroyAllBoosts(Power* power);

// The character and the entity a power in a set belongs to; null for a free-standing power.
Character* power_Owner(const Power* power);
Entity* power_OwnerEntity(const Power* power);

// ---- Slot requirements ----

// True when the enhancement's definition has no SlotRequires; otherwise the requirement for
// the power's owning entity.
bool boost_CanSlot(const Boost* boost, const Power* power);
// True without an expression; otherwise runs it with "Entity", "Power" and "Boost" bound and
// passes when it leaves a non-zero whole number.
bool boost_CheckSlotRequires(Entity* e, const Power* power, const Boost* boost,
                             const char* const* expression);
// The private evaluator of slot requirements, made on first use (the requires vocabulary plus
// "PowerBoostsSlotted>").
EvalContext* boost_SlotRequiresContext();

// ---- References ----

PowerRef* powerRef_Create();
// Null and the value -1 do nothing.
void powerRef_Destroy(PowerRef* ref);
PowerRef* power_RefFromPower(int buildNum, const Power* power);
PowerRef* powerRef_Make(int buildNum, int setIndex, int powerIndex);
