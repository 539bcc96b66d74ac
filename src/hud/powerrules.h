// The rules that judge a power's attribute modifiers from the definitions alone, before any
// fight: Requires tests knowing only the classes and the PvP setting, the notes of conditional
// and mode effects, a modifier's value at a level, the expected total damage with pseudo-pets,
// and the pseudo-pet test. Main thread only; each note text is one copy replaced by the next call.
#pragma once

struct AttribModTemplate;
struct BasePower;
struct CharacterClass;
struct VillainDef;

// Summoned entities are walked through their villain's powers; a villain that creates itself
// (or a power granting itself) would never end, so every walk stops this deep.
inline constexpr int kPowerRulesMaxDepth = 8;

struct PowerInfoDamage {
    float base;
    float enhanced;
};

struct PowerInfoModValue {
    float value;
    float duration;
    // False for kSkillMagnitude, whose numbers cannot be read from the definition: callers
    // write no sentence for it rather than reuse the previous modifier's numbers.
    bool valid;
};

// The villain definitions the summoning modifiers name (costumes and NPC definitions, above
// the HUD's reach), installed at start-up. A villain is an opaque record here. Unset: none found.
struct PowerRulesVillains {
    const VillainDef* (*find)(const char* name) = nullptr;
    const char* (*className)(const VillainDef* def) = nullptr;
    const char* (*firstDisplayName)(const VillainDef* def) = nullptr;  // the first rank's, or null
    int (*powerCount)(const VillainDef* def) = nullptr;
    // The i-th power list entry's category, set and power names ("*" for the whole set).
    bool (*power)(const VillainDef* def, int i, const char** category, const char** set, const char** power) = nullptr;
};
void powerRulesSetVillains(const PowerRulesVillains& villains);
const PowerRulesVillains& powerRulesVillains();
const VillainDef* powerRulesFindVillain(const char* name);
const char* powerRulesVillainDisplayName(const VillainDef* def);

// True when every power the villain lists is an auto power (a pseudo-pet).
bool villainDefHasOnlyAutoPowers(const VillainDef* def);

// The villain's powers, last list entry first, every power of the set for "*" (viaStar true);
// a missing category or set is reported and skipped. Returns false to stop the walk.
using PowerRulesVisit = bool (*)(const BasePower* power, bool viaStar, void* ctx);
void powerRulesWalkVillainPowers(const VillainDef* def, PowerRulesVisit visit, void* ctx);
// The villain's class (villain classes first, then player classes); null when neither has it.
const CharacterClass* powerRulesVillainClass(const VillainDef* def);

// strengths: 115 floats or null.
PowerInfoDamage powerInfoTotalDamage(const BasePower* power, const float* strengths,
                                     const CharacterClass* infoClass, const CharacterClass* ownerClass,
                                     int level, bool pvp);
// tokens: the modifier's postfix Requires list (an EArray); an empty list passes.
bool powerInfoRequiresPasses(const char* const* tokens, const char* sourceClass,
                             const char* ownerClass, bool pvp);
// The tokens joined with nothing between them, into *out (an estring).
void powerInfoJoinTokens(const char* const* tokens, char** out);
const char* powerInfoConditionNotes(const char* requiresText, bool hideOffStates);
const char* powerInfoModeNote(const char* modName);
float powerInfoModeChance(const char* modName);
const char* powerInfoSiphonNote(const char* requiresText);
PowerInfoModValue powerInfoModValue(const AttribModTemplate* mod, const CharacterClass* cls, int level);

// Attribute groups by byte offset of the attribute record.
bool powerRulesIsDamageAttrib(int offAttrib);
bool powerRulesIsDefenseAttrib(int offAttrib);
// The strength of the modifier's attribute, 0 without strengths or for a special attribute.
float powerRulesStrength(const float* strengths, int offAttrib);
