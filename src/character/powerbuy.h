// Buying and owning powers: which sets and powers a character may take at a level, buying with
// stacking onto an owned instance (charges, usage time, both lifetimes), reward and auto-issue
// grants, the whole-class purchase, trading tests, bought enhancement slots and slotting from a
// template. Requires expressions run in the requires context for the character, against the
// definition's source file.
#pragma once

#include <cstdint>

struct BasePower;
struct BasePowerSet;
struct Character;
struct PowerCategory;
struct Power;
struct PowerSet;

inline constexpr int kPowerBuyAnyLevel = 54;
inline constexpr int kPowerBoostSlotsBoughtMax = 5;
// Powers whose Available level is above this are never bought for the class as a whole.
inline constexpr int kPowerClassAvailableMax = 99;
inline constexpr int kPowerClassBuyMax = 999;

// ---- Queries ----

// The owned power of that id whose definition's CRCFullName is crc; else null.
Power* character_OwnsPowerByUID(const Character* c, uint32_t id, int crc);
// The current build's power at a set and power index; null out of range.
Power* character_GetPowerAt(const Character* c, int setIndex, int powerIndex);

// Whether the set may be taken: its specialisation at the level, its SetBuyRequires (on failure
// its failed text goes to *failedText when given), then any power open at the character's
// level whose BuyRequires pass. The level form judges the powers' Available at that level.
bool character_IsPowerSetAvailable(int level, const char** failedText, const BasePowerSet* set,
                                   const Character* c);
bool character_IsPowerSetAvailable(const BasePowerSet* set, const Character* c);
// Open at the character's level and its BuyRequires pass.
bool character_IsPowerAvailable(const Character* c, const BasePower* power);
bool character_CanSpecializeInPowerSet(const BasePowerSet* set, const Character* c, int level);
// The set has a SpecializeAt and its SpecializeRequires pass (no level test).
bool powerset_SpecializeRequiresPass(const BasePowerSet* set, const Character* c);
// Specialisation at the level, BuyRequires, and not owned yet; Available is not tested.
bool character_CanBuyPowerNow(const BasePower* power, const Character* c, int level);
bool character_CanBuyPowerAtLevel(const BasePower* power, const Character* c);
bool character_CanBuyPowerAnyLevel(const BasePower* power, const Character* c);
// Whether buying the power again would be taken: true for a power not owned, owned fewer times
// than allowed, or not stacking; false when a stack would pass one of its caps.
bool character_CanStackPower(const Character* c, const BasePower* power);
// Bought at most 5 levels above the combat level (and not above the level), unless the power
// ignores the level bought or is a temporary power outside "Accolades".
bool character_IsPowerUsableAtCombatLevel(const Character* c, const Power* power);
// Some required mode on (or none required) and no disallowed mode on.
bool character_ModesAllowPower(const Character* c, const BasePower* power);
// Every power of the class's categories with an Available level of 99 or less is owned.
bool character_OwnsAllClassPowers(const Character* c);
// Idle, tradeable, and not switched on unless it is an auto power.
bool power_IsTradeable(const Character* c, const Power* power);
// power_IsTradeable, and the character holds fewer than NumAllowed of it in its set.
bool character_CanReceiveTradedPower(const Character* c, const Power* power);

// ---- Changes ----

// Buys the power into the set, or stacks it onto the instance the set holds when NumAllowed is
// reached. *granted tells whether anything was given. The new or stacked power, the existing
// one when nothing was granted, null when refused. requestedId and other go to the creation.
Power* character_BuyPowerEx(Character* c, PowerSet* set, const BasePower* power, bool* granted,
                            uint32_t requestedId, Character* other);
Power* character_BuyPower(PowerSet* set, Character* c, const BasePower* power);
// Buys the power into the owned set of its parent set (added when missing); the power only
// when something was granted.
Power* character_AddRewardPower(const BasePower* power, Character* c);
// The same for the source's definition, then its charges, usage, lifetimes and use value.
bool character_AddRewardPowerCopy(const Power* source, Character* c);
// Buys every auto-issue power of the owned sets open at the character's level.
void character_GrantAutoIssuePowers(Character* c);
// Buys every unowned class power with an Available level of 99 or less.
void character_BuyAllClassPowers(Character* c);
void character_RemovePower(Character* c, const BasePower* power);
// Removes (destroys) the power when its set is the character's and gives null; else the power.
Power* power_RemoveFromCharacter(Power* power, Character* c);

// One more bought slot with an empty slot entry; false at 5 bought or MaxBoosts slots.
bool power_AddBoostSlot(Power* power);
// One less bought slot; the last slot entry is dropped and its enhancement is not freed.
bool power_RemoveBoostSlot(Power* power);

// An enhancement of a template: the definition, its level offset and its combines.
struct PowerBoostTemplateEntry {
    const BasePower* boost;
    int levelOffset;
    int combines;
};
// Enhancements for a power's slots, then for its global-boost list.
struct PowerBoostTemplate {
    const PowerBoostTemplateEntry* slots;
    int slotCount;
    const PowerBoostTemplateEntry* globals;
    int globalCount;
};
// Slots the template's enhancements that fit the power at level + offset (the offset alone for
// player-level enhancements) into slots 0, 1, ..., growing the slot list, and appends its
// global enhancements.
void power_SlotBoostsFromTemplate(Power* power, const PowerBoostTemplate* boosts, int level);

// ---- The class's four categories ----

struct ClassCategoryIter {
    const Character* c;
    int index;
};
const PowerCategory* character_FirstCategory(ClassCategoryIter* iter, const Character* c);
// Null past the fourth.
const PowerCategory* character_NextCategory(ClassCategoryIter* iter);
const PowerCategory* character_CategoryAt(const Character* c, int index);
