// Completing power definitions after they are read: linking categories to sets and sets to
// powers (with copies for a power another set lists), the fields no file gives, the repairs of
// faulty data with their reports against the record's file, the category rules and the back
// pointers.
#pragma once

struct BasePower;
struct DimReturnSet;
struct PowerCategory;
struct PowerDictionary;
struct PowerFX;

// The duration from which a modifier lasts until shut off, and the activation period such a
// power must reach.
inline constexpr float kUntilShutOffDuration = 999999.0f;
inline constexpr float kUntilShutOffPeriod = 99999.0f;
inline constexpr int kDefaultAttackFrames = 35;
inline constexpr int kDefaultFramesBeforeHit = 15;
inline constexpr float kDelayedHitProjectileSpeed = 60.0f;

// Bits of a modifier's EvalFlags: which operand words its expressions read.
inline constexpr int kEvalFlag_ToHit = 1;
inline constexpr int kEvalFlag_Result = 2;
inline constexpr int kEvalFlag_CustomFX = 4;
inline constexpr int kEvalFlag_TargetsHit = 8;
inline constexpr int kEvalFlag_Chance = 16;

// Links every category's sets and every set's powers through the dictionary's indexes. The
// text form makes a copy of a power another set lists (named with that set's full name, its
// SourceName the listed power's) and adds it to the dictionary; the cache form reports the
// missing copy and leaves the entry out.
void powers_Link(PowerDictionary* dict, bool textForm);
// The fields of one power no file gives and the repairs of faulty values (each reported).
void basePower_Finish(BasePower* power);
// The same for a power's effect block.
void powerFX_Finish(PowerFX* fx, const BasePower* power);
// The display keys of every category and set that have no translation in the main message
// store (none is checked without a store or with "-hidetrans").
void powers_CheckSetTexts(PowerDictionary* dict);
// Inherent, Temporary_Powers and auto-issue rules over every linked power.
void powers_ApplyCategoryRules(PowerDictionary* dict);
// Each set's category, each power's set and indices, each modifier's power and index.
void powers_SetBackPointers(PowerDictionary* dict);

inline constexpr char kPowersFolder[] = "defs/powers/";

// The mode numbers the rest of the system reads; -1 until the powers load.
extern int g_modeRaidAttacker;
extern int g_modeRaidDefender;
extern int g_modeCoOpTeam;

using PowersAfterLoad = void (*)(PowerDictionary* dict, bool privateLoad);
// The whole load, always private: the three file kinds (each from its cache in "bin/" when there
// is one, else the text files), completed and validated; then the shared-set list, the required
// modes, the replacement names and the callback. False when a file kind could not be read.
bool load_AllPowers(PowerDictionary* dict, bool privateLoad, PowersAfterLoad afterLoad);
// The completion after the files are read: back pointers, delays, run-time fields cleared,
// every power validated, indexes rebuilt and linked without copies.
void powers_CompleteDictionary(PowerDictionary* dict);
// The checks of one power once every id is known, with the default curve set (may be null).
void basePower_Validate(PowerDictionary* dict, BasePower* power, const DimReturnSet* defaultSet);
// The entity-creation modifiers of every power, or of one, against the critter definitions.
void powers_CheckEntCreateMods(PowerDictionary* dict);
void powers_CheckEntCreateModsOfPower(const BasePower* power);

// Copies the presentation and tuning fields of a freshly loaded dictionary's categories (and
// their sets and powers) onto the live records of the same names; modifiers are copied whole
// when both powers have as many and their names match. Misses are reported.
void powers_OverlayDictionary(PowerDictionary* live, PowerCategory* const* fresh);

// Reads one changed ".powers" file again into the live dictionary: its records are updated in
// place, finished again, relinked (copies included), given the category rules, validated and
// checked for entity creation. False when the file could not be read.
bool powers_ReloadFile(const char* fileName);
// Reloads every power file one of whose powers plays the effect file (its VisualFX or a
// theme's SourceFile, compared without regard to case); the number of files reloaded.
int powers_ReloadFxFile(const char* fxFile);
