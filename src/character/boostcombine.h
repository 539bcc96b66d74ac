// Changing the enhancements a character holds by chance: combining two into a stronger one,
// raising one with a booster and converting one with a catalyst. Each decides with one draw of
// the runtime generator, r = rand() x 2^-15, and succeeds when its chance is above r.
#pragma once

struct BasePower;
struct Character;
struct Power;

// One enhancement taking part: its definition, level and combines, the power it is slotted in
// (null in the enhancement inventory) and its slot there.
struct BoostOperand {
    const BasePower* ppowBase;
    int iLevel;
    int iNumCombines;
    Power* ppow;
    int idx;
};

enum BoostChangeResult : int {
    kBoostChangeRefused = -1,  // nothing changed, nothing consumed
    kBoostChangeFailed = 0,    // the draw failed; what the operation uses up is gone
    kBoostChangeSucceeded = 1,
};

inline constexpr const char kSalvageEnhancementBooster[] = "S_EnhancementBooster";
inline constexpr const char kSalvageEnhancementCatalyst[] = "S_EnhancementCatalyst";

// The one of higher level (then more combines, then a) is kept and lands in a power slot (its
// own, or the other's), combined once more on success; the other is destroyed either way.
// Refused before anything changes when neither is slotted, both name the same slot, a slot is
// empty or out of range, or the kept enhancement has no definition (reported).
int boost_Combine(Character* c, const BoostOperand* a, const BoostOperand* b);
// A slotted enhancement combined once more by the booster table's chance at its combines; one
// "S_EnhancementBooster" is used up either way. Refused for an empty or unslotted operand.
int boost_UseBooster(Character* c, const BoostOperand* op);
// A slotted enhancement replaced in its slot by its definition's catalyst conversion at the
// same level with no combines; one "S_EnhancementCatalyst" is used up. Refused (nothing used)
// for an empty slot or a conversion that names no loaded power.
int boost_UseCatalyst(Character* c, const BoostOperand* op);
