// Enhancements: the owned instance of a kBoost power definition that sits in a power's slot or
// in the character's enhancement inventory, from the pool "Boost".
#pragma once

#include <cstdint>

struct BasePower;
struct Power;

inline constexpr int kBoostVarCount = 4;
inline constexpr int kBoostComponentCount = 10;
inline constexpr int kBoostPoolChunk = 32;

// A powerup component slot; its first two words are a reward slot (item type and name).
struct BoostComponent {
    int32_t type;
    const char* pchName;  // the reward item's name, owned by its definition
    uint8_t bFilled;
};

struct Boost {
    const BasePower* ppowBase;
    int32_t iLevel;  // 0-based
    int32_t iNumCombines;
    Power* ppowParent;  // the power whose slot holds it; null in the inventory
    int32_t idx;        // slot index
    float afVars[kBoostVarCount];  // values of the definition's Var entries
    BoostComponent aComponents[kBoostComponentCount];
    void* pDisplay;  // the enhancement window's record, freed through the economy service
};

// A new record: at most 4 vars and 10 component slots are copied (the rest zero); no display.
Boost* boost_Create(const BasePower* base, int slot, Power* parent, int level, int combines,
                    const float* vars, int varCount, const BoostComponent* components,
                    int componentCount);
// Frees the display record, if any, and returns the record to its pool. Null: nothing.
void boost_Destroy(Boost* boost);
