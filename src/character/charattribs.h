// The attribute set: 115 floats, one per game-rules attribute, addressed everywhere (power
// modifiers, requires expressions, definition files, enhancement curves) by byte offset.
#pragma once

#include <cstddef>
#include <cstdint>

#include "file/parsetable.h"

inline constexpr int kAttribDamageTypeCount = 20;
inline constexpr int kAttribDefenseTypeCount = 20;
inline constexpr int kAttribElusivityCount = 20;

// The offsets are the identity of an attribute in stored data and on the wire: the record is
// exactly 115 floats on every platform.
struct CharacterAttributes {
    float fDamageType[kAttribDamageTypeCount];  // 0-76
    float fHitPoints;                           // 80
    float fAbsorb;                              // 84
    float fEndurance;                           // 88
    float fInsight;                             // 92 (also read as Idea)
    float fRage;                                // 96
    float fToHit;                               // 100
    float fDefenseType[kAttribDefenseTypeCount];  // 104-180
    float fDefense;                             // 184
    float fSpeedRunning;                        // 188
    float fSpeedFlying;
    float fSpeedSwimming;
    float fSpeedJumping;
    float fJumpHeight;
    float fMovementControl;
    float fMovementFriction;  // 212
    float fStealth;
    float fStealthRadius;
    float fStealthRadiusPlayer;
    float fPerceptionRadius;  // 228
    float fRegeneration;
    float fRecovery;
    float fInsightRecovery;  // 240
    float fThreatLevel;
    float fTaunt;    // 248
    float fPlacate;  // 252
    float fConfused;
    float fAfraid;
    float fTerrorized;
    float fHeld;
    float fImmobilized;
    float fStunned;
    float fSleep;
    float fFly;
    float fJumppack;
    float fTeleport;
    float fUntouchable;
    float fIntangible;
    float fOnlyAffectsSelf;
    float fExperienceGain;
    float fInfluenceGain;
    float fPrestigeGain;
    float fNullBool;  // 320
    float fKnockup;   // 324
    float fKnockback;
    float fRepel;
    float fAccuracy;  // 336
    float fRadius;
    float fArc;
    float fRange;
    float fTimeToActivate;
    float fRechargeTime;
    float fInterruptTime;
    float fEnduranceDiscount;
    float fInsightDiscount;  // 368
    float fMeter;            // 372
    float fElusivity[kAttribElusivityCount];  // 376-452
    float fElusivityBase;                     // 456
};

inline constexpr int kAttribCount = 115;
inline constexpr int kAttribRecordSize = 460;
inline constexpr int kAttribLastOffset = 456;
// Codes from here up name special effects that store no value (the define build lists them).
inline constexpr int kAttribSpecialFirst = 460;

static_assert(sizeof(CharacterAttributes) == kAttribRecordSize, "the attribute record is 460 bytes");
static_assert(sizeof(CharacterAttributes) == kAttribCount * sizeof(float));
static_assert(offsetof(CharacterAttributes, fHitPoints) == 80);
static_assert(offsetof(CharacterAttributes, fAbsorb) == 84);
static_assert(offsetof(CharacterAttributes, fInsight) == 92);
static_assert(offsetof(CharacterAttributes, fToHit) == 100);
static_assert(offsetof(CharacterAttributes, fDefenseType) == 104);
static_assert(offsetof(CharacterAttributes, fDefense) == 184);
static_assert(offsetof(CharacterAttributes, fSpeedRunning) == 188);
static_assert(offsetof(CharacterAttributes, fMovementFriction) == 212);
static_assert(offsetof(CharacterAttributes, fPerceptionRadius) == 228);
static_assert(offsetof(CharacterAttributes, fInsightRecovery) == 240);
static_assert(offsetof(CharacterAttributes, fTaunt) == 248);
static_assert(offsetof(CharacterAttributes, fPlacate) == 252);
static_assert(offsetof(CharacterAttributes, fNullBool) == 320);
static_assert(offsetof(CharacterAttributes, fKnockup) == 324);
static_assert(offsetof(CharacterAttributes, fAccuracy) == 336);
static_assert(offsetof(CharacterAttributes, fInsightDiscount) == 368);
static_assert(offsetof(CharacterAttributes, fMeter) == 372);
static_assert(offsetof(CharacterAttributes, fElusivity) == 376);
static_assert(offsetof(CharacterAttributes, fElusivityBase) == kAttribLastOffset);

// Group starts, as the attribute-name lists and the defines number them.
inline constexpr int kAttribOffsetDamageType = 0;
inline constexpr int kAttribOffsetDefenseType = 104;
inline constexpr int kAttribOffsetElusivity = 376;
// The stored attribute Absorb, the one code the power rules name by number.
inline constexpr int kAttribOffsetAbsorb = 84;

// Special attribute codes: effects with no stored value.
enum SpecialAttrib : int {
    kSpecialAttrib_Translucency = 460,
    kSpecialAttrib_EntCreate = 461,
    kSpecialAttrib_ClearDamagers = 462,
    kSpecialAttrib_SilentKill = 463,
    kSpecialAttrib_XPDebtProtection = 464,
    kSpecialAttrib_SetMode = 465,
    kSpecialAttrib_SetCostume = 466,
    kSpecialAttrib_Glide = 467,
    kSpecialAttrib_Null = 468,  // also kEvade
    kSpecialAttrib_Avoid = 469,
    kSpecialAttrib_Reward = 470,
    kSpecialAttrib_XPDebt = 471,
    kSpecialAttrib_DropToggles = 472,
    kSpecialAttrib_GrantPower = 473,
    kSpecialAttrib_RevokePower = 474,
    kSpecialAttrib_UnsetMode = 475,
    kSpecialAttrib_GlobalChanceMod = 476,
    kSpecialAttrib_PowerChanceMod = 477,
    kSpecialAttrib_GrantBoostedPower = 478,
    kSpecialAttrib_ViewAttrib = 479,
    kSpecialAttrib_RewardSource = 480,
    kSpecialAttrib_RewardSourceTeam = 481,
    kSpecialAttrib_ClearFog = 482,
    kSpecialAttrib_CombatPhase = 483,  // also kPhase
    kSpecialAttrib_CombatModShift = 484,
    kSpecialAttrib_RechargePower = 485,
    kSpecialAttrib_VisionPhase = 486,
    kSpecialAttrib_NinjaRun = 487,
    kSpecialAttrib_Walk = 488,
    kSpecialAttrib_BeastRun = 489,
    kSpecialAttrib_SteamJump = 490,
    kSpecialAttrib_DesignerStatus = 491,
    kSpecialAttrib_ExclusiveVisionPhase = 492,
    kSpecialAttrib_HoverBoard = 493,
    kSpecialAttrib_SetSZEValue = 494,
    kSpecialAttrib_AddBehavior = 495,
    kSpecialAttrib_PowerRedirect = 496,
    kSpecialAttrib_MagicCarpet = 497,
    kSpecialAttrib_TokenAdd = 498,
    kSpecialAttrib_TokenSet = 499,
    kSpecialAttrib_TokenClear = 500,
    kSpecialAttrib_LuaExec = 501,
    kSpecialAttrib_ForceMove = 502,
    kSpecialAttrib_ParkourRun = 503,
};

// One float row per keyword in record order; the second keyword of a pair (Idea, RunSpeed,
// FlySpeed, Confuse, Terrorize, Immobilize, Stun, Evade) is a REDUNDANTNAME row right after
// the first, on the same offset. An attribute a block leaves out stays 0.
extern const ParseTableRow ParseCharacterAttributes[];

// Every value of the default modifier record: 1 for the attributes that accrue by
// multiplication from a neutral 1 and for Taunt and Placate, 0 elsewhere (Knockup, Knockback
// and Repel included).
void attrib_InitModBase(CharacterAttributes* out);

// Whether an offset addresses a stored value: 0..456 and a multiple of 4. Special codes (460
// up) and anything else do not.
constexpr bool attrib_IsStoredOffset(int offset) {
    return offset >= 0 && offset <= kAttribLastOffset && offset % 4 == 0;
}
// The value at a byte offset, or null for an offset that addresses none.
float* attrib_Ptr(CharacterAttributes* attribs, int offset);
const float* attrib_Ptr(const CharacterAttributes* attribs, int offset);
