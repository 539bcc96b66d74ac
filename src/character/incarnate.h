// Incarnate slots: ten slots, each a power set of the category "Incarnate", unlocked by owning
// the badge named after it; the badge's state word also carries the slot's progress. The
// incarnate window asks these which slots are open and which powers are owned and in use.
#pragma once

struct BasePower;
struct BasePowerSet;
struct Entity;
struct Power;

inline constexpr int kIncarnateSlots = 10;
inline constexpr char kIncarnateCategory[] = "Incarnate";
inline constexpr unsigned kIncarnateProgressMask = 0xfffffu;  // units of 0.0001

// The slot's set name and badge name; null outside 0..9.
const char* incarnate_SlotSetName(int slot);
const char* incarnate_SlotBadgeName(int slot);

// The slot badge's progress (its low 20 bits x 0.0001); 0 outside 0..9, for an unknown badge
// or without player data.
float incarnate_SlotProgress(int slot, const Entity* e);
// The slot badge's owned bit; false outside 0..9, for an unknown badge or without player data.
bool incarnate_SlotUnlocked(int slot, const Entity* e);
bool incarnate_AlphaUnlocked(const Entity* e);
// "Incarnate".<set of the slot>; null outside 0..9 or when the set is not loaded.
const BasePowerSet* incarnate_GetSlotSet(int slot);
// Among the slot set's powers the last whose translated display name is the name (case
// ignored); else the one of that internal name. Null for a missing set or name.
const BasePower* incarnate_FindPower(int slot, const char* name);

Power* incarnate_OwnedPower(const Entity* e, const BasePower* power);
Power* incarnate_OwnsPowerByName(const char* name, int slot, const Entity* e);
bool incarnate_OwnsPower(const Entity* e, const BasePower* power);
bool incarnate_OwnsPowerNamed(const char* name, int slot, const Entity* e);
// Owned and not disabled (the power state the server reports).
bool incarnate_PowerInUse(const Entity* e, const BasePower* power);
// For an unlocked slot: the power "<slot set's full name>.<name>" in use.
bool incarnate_PowerInUseByFullName(const char* name, int slot, const Entity* e);
// For an unlocked slot whose set is owned: the set's first power owned and in use.
const Power* incarnate_GetSlottedPower(int slot, const Entity* e);

float minFloat(float a, float b);
