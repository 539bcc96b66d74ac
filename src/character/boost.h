// Enhancements: the owned instance of a kBoost power definition that sits in a power's slot or
// in the character's enhancement inventory, from the pool "Boost".
#pragma once

#include <cstdint>
#include <vector>

struct AttribName;
struct BasePower;
struct Power;
struct Entity;
struct RewardSlot;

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
    // The owned power a respecification took it from (its slot there is idx); null for one
    // from the inventory and outside a respecification.
    Power* ppowOriginal;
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

// A copy of every field but the display record; null for null.
Boost* boost_Clone(const Boost* boost);

// ---- Effectiveness and slot windows ----

// The enhancement tables loaded with the definitions: each a list of floats.
struct BoostTables {
    std::vector<float> effectAbove;     // by level - level used, when at or above
    std::vector<float> effectBelow;     // by level used - level, when below
    std::vector<float> effectBoosters;  // multiplier by boosters applied
    std::vector<float> combineSameSet;  // combine chance by level difference
    std::vector<float> combineBooster;  // booster success by boosters already applied
    // The exemplar handicap.
    std::vector<float> limits, weights, preClamp, postClamp;
};
// The live tables; the definition load replaces them.
BoostTables& boostTables();

// d = level - levelUsed: the above table at d, or the below table at -d; 0 outside a table.
float boost_EffectivenessByLevelDiff(int level, int levelUsed);
// How strongly the boost works at a level; ignoreRange lifts the slot window of a boost that
// ignores effectiveness.
float boost_GetEffectiveness(const Entity* e, const Boost* boost, int levelUsed, bool ignoreRange);
// Within the definition's slot levels and working at that level.
bool boost_UsableAtLevel(const Boost* boost, int level, const Entity* e, bool ignoreRange);
int boost_GetMinSlotLevel(int level, const BasePower* base);
int boost_GetMaxSlotLevel(const BasePower* base, int level);
// 0 for no boost; 1.0 unless boostable; else the boosters table at the combines (1.0 outside).
float boost_BoosterEffect(const Boost* boost);
bool boost_CanBeBoosted(const Entity* e, const Boost* boost);
float boost_SameSetCombineChance(const Boost* a, const Boost* b);
float boost_BoosterCombineChance(const Boost* boost);

// The exemplar handicap of magnitude x between level indexes i and j.
float Handicap(int i, int j, float x);
// Prints each step of Handicap to the console (a debug switch).
extern bool g_bHandicapTrace;

// ---- Origins and types ----

// The definition lets an origin of that name (case ignored).
bool boost_AllowsOrigin(const BasePower* base, const char* originName);
// One of origin numbers 0..4 is missing from the definition's allowed list.
bool boost_LacksSomeOrigin(const BasePower* base);
// The enhancement category a BoostsAllowed entry names; null for an origin entry (those come
// first) and for a number past the category list.
const AttribName* boost_CategoryOfEntry(int entry);
// requiredType 0, or one of the item definition's allowed entries.
bool boost_HasRequiredType(int requiredType, const BasePower* item);
// One of the boost's enhancement types (origins skipped) is allowed in the power.
bool boost_AllowedInPower(const BasePower* power, const BasePower* boost);

// ---- Fitting, combining and catalysts ----

// A set enhancement only in a power that accepts its set; then one of its origin entries must
// name the origin of the power's character and one of its type entries be allowed there.
bool boost_FitsPower(const Power* power, const Boost* boost);
// Both combinable, at least one slotted (both in the same power, or the other fits the one's
// power), the upper one combined fewer than twice, and the same origin and type entries.
bool boost_CanCombine(const Boost* a, const Boost* b);
// Whether the catalyst's converted enhancement would pass the slot test in the boost's power;
// the boost is back in its slot afterwards.
bool boost_CanCatalyze(Boost* boost);
// The slot of another enhancement in the power that is the same piece of the same set, or -1.
int boost_SameSetPieceSlot(const Boost* boost, const Power* power);

// ---- Powerup components ----

bool boost_ComponentValid(const BoostComponent* component);
// Valid slots before the first invalid one.
int boost_CountComponents(const BoostComponent* components);
void boost_ClearComponent(BoostComponent* component);
// Into the first invalid slot; false when all ten are valid.
bool boost_AddComponent(Boost* boost, const RewardSlot* slot);

// Fills the first unfilled component slot that matches (type and name, any case; for a
// proficiency also one of the same origin whose rarity is the given one). False without a
// boost, a base, its name, or a recipe of that name, or when no slot matched.
bool boost_FillComponent(Boost* boost, int type, const char* name, int rarity);

// ---- Texts ----

// The definition's DisplayHelp formatted with "Hero", "Boost", "Level" and "Combines" into out
// (size bytes); the text's length.
int boost_InfoText(char* out, int size, Entity* e, const Boost* boost, const BasePower* base,
                   int level);
// The same with "Hero", "Boost" and "Level" only (the boost's level + combines, or level).
int boost_ShortInfoText(char* out, int size, const Boost* boost, const BasePower* base,
                        int level);

// ---- Loading the tables ----

// One list of floats: "Effectiveness" or "CombineChances".
struct BoostTableFile {
    float* pfValues;
};
// Four lists: "Limits", "Weights", "PreClamp", "PostClamp".
struct ExemplarHandicapFile {
    float* pfLimits;
    float* pfWeights;
    float* pfPreClamp;
    float* pfPostClamp;
};
struct ParseTableRow;
extern const ParseTableRow ParseBoostEffectiveness[];
extern const ParseTableRow ParseCombineChances[];
extern const ParseTableRow ParseExemplarHandicaps[];

// The effect and combine tables through their binary caches, then the exemplar handicaps; a
// set that fails to load stays empty. False when one failed.
bool load_BoostTables();
