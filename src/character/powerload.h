// Completing power definitions after they are read: linking categories to sets and sets to
// powers (with copies for a power another set lists), the fields no file gives, the repairs of
// faulty data with their reports against the record's file, the category rules and the back
// pointers.
#pragma once

struct BasePower;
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
// Inherent, Temporary_Powers and auto-issue rules over every linked power.
void powers_ApplyCategoryRules(PowerDictionary* dict);
// Each set's category, each power's set and indices, each modifier's power and index.
void powers_SetBackPointers(PowerDictionary* dict);
