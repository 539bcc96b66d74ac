// The enhancement inventory: 70 slots of unslotted enhancements, of which boostInventorySize
// may be filled. An enhancement there has no parent power and records its slot. Filling,
// swapping (through copies, so that no record is ever shared) and emptying slots, and the
// levels of the enhancements slotted in the current build's powers.
#pragma once

struct BasePower;
struct Boost;
struct BoostComponent;
struct Character;

// Destroys the enhancement in the slot and creates the new one there; null (and nothing done)
// for a slot outside 0..69.
Boost* character_SetBoost(Character* c, int slot, const BasePower* base, int level, int combines,
                          const float* vars, int varCount, const BoostComponent* components,
                          int componentCount);
// With the boost's definition, level, combines, vars and leading valid components.
Boost* character_SetBoostFromCopy(const Boost* boost, Character* c, int slot);
// Unless ignoreFull, -1 when the inventory is full. A slot of -1 takes the first empty slot,
// any other only that one; the slot filled, or -1 when none is empty.
int character_AddBoostAt(int slot, Character* c, const BasePower* base, int level, int combines,
                         bool ignoreFull);
int character_AddBoostAtUnchecked(int slot, Character* c, const BasePower* base, int level,
                                  int combines);
int character_AddBoost(Character* c, const BasePower* base, int level);
int character_AddBoostUnchecked(Character* c, const BasePower* base, int level, int combines);
void character_SwapInventoryBoosts(Character* c, int a, int b);
void character_DestroyBoost(Character* c, int slot);
// Empties the slot and hands its enhancement to the caller; null outside 0..69.
Boost* character_TakeBoostFromInventory(int slot, Character* c);
// The filled slots among all 70 reach boostInventorySize.
bool character_BoostInventoryFull(const Character* c);
// Free slots: boostInventorySize minus the filled ones, never below 0.
int character_CountBoostInventory(const Character* c);
// With the flag, the enhancement in the slot when it belongs to an enhancement set.
const Boost* character_GetSetBoostAt(const Character* c, int slot, bool flag);
// Every enhancement slotted in the current build's powers at that level (0 at least) with no
// combines; each power's slots are marked as changed.
void character_SetAllBoostLevels(int level, Character* c);
