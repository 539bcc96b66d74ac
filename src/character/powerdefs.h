// Power definition records: categories, power sets and powers with their effect blocks,
// effect themes, power variables, attribute modifiers and suppression rows, as the ".categories",
// ".powersets" and ".powers" files and their caches carry them; the value lists their fields
// take; the per-power look-ups into a set's arrays.
#pragma once

#include <cstdint>

#include "character/charattribs.h"
#include "core/staticdefine.h"
#include "file/parsetable.h"

struct BasePower;
struct BasePowerSet;
struct BoostSet;
struct DimReturn;

// A BOOL field stores one byte: 0, 1, or this for "not given" (loading resolves it).
inline constexpr uint8_t kBoolNotGiven = 0xFF;

// ---- Value lists ----

enum PowerSystem : int { kPowerSystem_Powers = 0 };

enum PowerType : int {
    kPowerType_Click = 0,
    kPowerType_Auto = 1,
    kPowerType_Toggle = 2,
    kPowerType_Boost = 3,
    kPowerType_Inspiration = 4,
    kPowerType_GlobalBoost = 5,
};

enum AIReport : int {
    kAIReport_Always = 0,
    kAIReport_Never = 1,
    kAIReport_HitOnly = 2,
    kAIReport_MissOnly = 3,
};

enum EffectArea : int {
    kEffectArea_Character = 0,
    kEffectArea_Cone = 1,
    kEffectArea_Sphere = 2,
    kEffectArea_Location = 3,
    kEffectArea_Volume = 4,
    kEffectArea_NamedVolume = 5,
    kEffectArea_Map = 6,
    kEffectArea_Room = 7,
    kEffectArea_Touch = 8,
    kEffectArea_Box = 9,
};

enum TargetVisibility : int {
    kTargetVisibility_LineOfSight = 0,
    kTargetVisibility_None = 1,
};

enum TargetType : int {
    kTargetType_None = 0,
    kTargetType_Caster = 1,
    kTargetType_Player = 2,
    kTargetType_PlayerHero = 3,
    kTargetType_PlayerVillain = 4,
    kTargetType_DeadPlayer = 5,
    kTargetType_DeadPlayerFriend = 6,
    kTargetType_DeadPlayerFoe = 7,
    kTargetType_Teammate = 8,
    kTargetType_DeadTeammate = 9,
    kTargetType_DeadOrAliveTeammate = 10,
    kTargetType_Villain = 11,  // also kEnemy
    kTargetType_DeadVillain = 12,
    kTargetType_NPC = 13,
    kTargetType_DeadOrAliveFriend = 14,
    kTargetType_DeadFriend = 15,
    kTargetType_Friend = 16,
    kTargetType_DeadOrAliveFoe = 17,
    kTargetType_DeadFoe = 18,
    kTargetType_Foe = 19,
    kTargetType_Location = 20,
    kTargetType_Any = 21,
    kTargetType_Teleport = 22,
    kTargetType_DeadOrAliveMyPet = 23,
    kTargetType_DeadMyPet = 24,
    kTargetType_MyPet = 25,
    kTargetType_MyOwner = 26,
    kTargetType_MyCreator = 27,
    kTargetType_MyCreation = 28,
    kTargetType_DeadMyCreation = 29,
    kTargetType_DeadOrAliveMyCreation = 30,
    kTargetType_Leaguemate = 31,
    kTargetType_DeadLeaguemate = 32,
    kTargetType_DeadOrAliveLeaguemate = 33,
    kTargetType_Position = 34,
};

enum CastableAfterDeath : int {
    kCastableAfterDeath_AliveOnly = 0,
    kCastableAfterDeath_DeadOnly = 1,
    kCastableAfterDeath_DeadOrAlive = 2,
};

// When a set or power is listed (ShowInInventory).
enum ShowPowerSetting : int {
    kShowPowerSetting_Never = 0,
    kShowPowerSetting_Default = 1,
    kShowPowerSetting_Always = 2,
    kShowPowerSetting_IfUsable = 3,
    kShowPowerSetting_IfOwned = 4,
};

enum ToggleDroppable : int {
    kToggleDroppable_Sometimes = 0,
    kToggleDroppable_Always = 1,
    kToggleDroppable_First = 2,
    kToggleDroppable_Last = 3,
    kToggleDroppable_Never = 4,
};

enum ModTarget : int {
    kModTarget_Caster = 0,  // also kSelf
    kModTarget_CastersOwnerAndAllPets = 1,
    kModTarget_Focus = 2,
    kModTarget_FocusOwnerAndAllPets = 3,
    kModTarget_Affected = 4,  // also kTarget
    kModTarget_AffectedsOwnerAndAllPets = 5,
    kModTarget_Marker = 6,
};

// The byte position of the aspect's record in a character's group of attribute records.
enum ModAspect : int {
    kModAspect_Current = 0,
    kModAspect_Maximum = 4,
    kModAspect_Strength = 8,
    kModAspect_Resistance = 12,
    kModAspect_Absolute = 16,
};

enum ModApplicationType : int {
    kModApplicationType_OnTick = 0,
    kModApplicationType_OnActivate = 1,
    kModApplicationType_OnDeactivate = 2,
    kModApplicationType_OnExpire = 3,
    kModApplicationType_OnEnable = 4,   // also kOnIncarnateEquip
    kModApplicationType_OnDisable = 5,  // also kOnIncarnateUnequip
};

enum ModType : int {
    kModType_Duration = 0,
    kModType_Magnitude = 1,
    kModType_Constant = 2,
    kModType_Expression = 3,
    kModType_SkillMagnitude = 4,
};

enum CasterStackType : int {
    kCasterStackType_Individual = 0,
    kCasterStackType_Collective = 1,
};

enum StackType : int {
    kStackType_Stack = 0,
    kStackType_Ignore = 1,
    kStackType_Extend = 2,
    kStackType_Replace = 3,
    kStackType_Overlap = 4,
    kStackType_StackThenIgnore = 5,
    kStackType_Refresh = 6,
    kStackType_RefreshToCount = 7,
    kStackType_Maximize = 8,
    kStackType_Suppress = 9,
};

inline constexpr float kModDuration_Instant = -1.0f;
// A Duration at or above this lasts until shut off (kUntilKilled and kUntilShutOff).
inline constexpr float kModDuration_UntilShutOff = 999999.0f;

enum PowerEvent : int {
    kPowerEvent_Activate = 0,
    kPowerEvent_ActivateAttackClick = 1,
    kPowerEvent_Attacked = 2,
    kPowerEvent_AttackedNoException = 3,
    kPowerEvent_Helped = 4,
    kPowerEvent_Hit = 5,
    kPowerEvent_Miss = 6,
    kPowerEvent_EndActivate = 7,
    kPowerEvent_AttackedByOther = 8,
    kPowerEvent_AttackedByOtherClick = 9,
    kPowerEvent_HelpedByOther = 10,
    kPowerEvent_HitByOther = 11,
    kPowerEvent_HitByFriend = 12,
    kPowerEvent_HitByFoe = 13,
    kPowerEvent_MissByOther = 14,
    kPowerEvent_MissByFriend = 15,
    kPowerEvent_MissByFoe = 16,
    kPowerEvent_Damaged = 17,
    kPowerEvent_Healed = 18,
    kPowerEvent_Stunned = 19,
    kPowerEvent_Immobilized = 20,
    kPowerEvent_Held = 21,
    kPowerEvent_Sleep = 22,
    kPowerEvent_Terrorized = 23,
    kPowerEvent_Confused = 24,
    kPowerEvent_Untouchable = 25,
    kPowerEvent_Intangible = 26,
    kPowerEvent_OnlyAffectsSelf = 27,
    kPowerEvent_AnyStatus = 28,
    kPowerEvent_Knocked = 29,
    kPowerEvent_Defeated = 30,
    kPowerEvent_MissionObjectClick = 31,
    kPowerEvent_Moved = 32,
    kPowerEvent_Defiant = 33,
};

// The names the fields accept. Every BOOL row takes ParseBool (false, kFalse 0; true, kTrue 1)
// unless it has a list of its own.
extern const StaticDefine ParseBool[];
extern const StaticDefine ParsePowerSystem[];
extern const StaticDefine ParsePowerType[];
extern const StaticDefine ParseAIReport[];
extern const StaticDefine ParseEffectArea[];
extern const StaticDefine ParseTargetVisibility[];
extern const StaticDefine ParseTargetType[];
extern const StaticDefine ParseCastableAfterDeath[];
extern const StaticDefine ParseShowPowerSetting[];
extern const StaticDefine ParseToggleDroppable[];
extern const StaticDefine ParseModTarget[];
extern const StaticDefine ParseModAspect[];
extern const StaticDefine ParseModApplicationType[];
extern const StaticDefine ParseModType[];
extern const StaticDefine ParseCasterStackType[];
extern const StaticDefine ParseStackType[];
extern const StaticDefine ParseModDuration[];
extern const StaticDefine ParsePowerEvent[];
extern const StaticDefine ParseSuppressAlways[];  // WhenInactive 0, Always 1

// ---- Sub-records of a power ----

inline constexpr int kPowerFXContinuingCount = 4;
inline constexpr float kPowerFramesPerSecond = 30.0f;

// The visual-effects block, in a power and in each of its effect themes. Bit lists hold
// sequencer state bits; effect names are file paths.
struct PowerFX {
    const char* pchSourceFile;  // VisualFX in a power, SourceFile in a theme
    int* piModeBits;
    int* piActivationBits;
    int* piDeactivationBits;
    int* piWindUpBits;
    int* piInitialAttackBits;
    int* piAttackBits;
    int* piHitBits;
    int* piBlockBits;
    int* piDeathBits;
    int* piContinuingBits;
    int* piConditionalBits;
    const char* pchActivationFX;
    const char* pchDeactivationFX;
    const char* pchWindUpFX;
    const char* pchInitialAttackFX;
    int iInitialAttackFXFrameDelay;
    const char* pchAttackFX;
    const char* pchBlockFX;
    const char* pchHitFX;
    const char* pchDeathFX;
    const char* apchContinuingFX[kPowerFXContinuingCount];
    const char* apchConditionalFX[kPowerFXContinuingCount];
    int iInitialFramesBeforeHit;
    int iFramesBeforeHit;
    int iInitialFramesBeforeBlock;
    int iFramesBeforeBlock;
    int iAttackFrames;
    // The frame counts above in seconds, computed by loading.
    float fInitialHitDelay;
    float fHitDelay;
    float fInitialBlockDelay;
    float fBlockDelay;
    uint8_t bDelayedHit;
    uint8_t bFXImportant;
    float fProjectileSpeed;
    const char* pchIgnoreAttackTimeErrors;
    uint8_t rgbaPrimaryTint[4];
    uint8_t rgbaSecondaryTint[4];
};

// An alternative effect theme the player may choose; its keyword lines end at "End".
struct PowerCustomFX {
    const char* pchDisplayName;
    const char* pchToken;  // pooled
    const char** ppchAltThemes;
    const char* pchCategory;  // pooled
    PowerFX fx;
    const char* pchPalette;  // the colour palette the theme's tints are checked against
};

inline constexpr int kPowerVarMax = 4;

// A named power variable; one line: Index, Name, Min, Max.
struct PowerVar {
    const char* pchName;
    int iIndex;  // slot 0..3
    float fMin;
    float fMax;
};

// One line: Event, Seconds, Always (WhenInactive 0, Always 1).
struct SuppressPair {
    int idxEvent;  // PowerEvent
    int iSeconds;
    uint8_t bAlways;
};

struct AttribModTemplate {
    const char* pchName;
    int iIdx;  // position in the power's modifiers (loading)
    const char* pchDisplayAttackerHit;
    const char* pchDisplayVictimHit;
    const char* pchDisplayFloat;
    const char* pchDisplayAttribDefenseFloat;
    uint8_t bShowFloaters;
    const BasePower* ppowBase;  // owning power (loading)
    int iPowerIdx;              // position in the owner's modifiers, the second copy (loading)
    ModTarget eTarget;
    const char* pchTable;
    int iVarIndex;  // the power variable Table names, -1 for none (loading)
    float fScale;
    int offAttrib;  // attribute offset or special code
    ModAspect offAspect;
    uint8_t bBoostIgnoreDiminishing;
    ModApplicationType eApplicationType;
    ModType eType;
    float fDuration;
    float fProcsPerMinute;
    const char** ppchDuration;  // DurationExpr
    uint8_t bUseDurationCombatMods;
    uint8_t bUseDurationResistance;
    float fMagnitude;
    const char** ppchMagnitude;  // MagnitudeExpr
    uint8_t bUseMagnitudeCombatMods;
    uint8_t bUseMagnitudeResistance;
    float fRadiusInner;
    float fRadiusOuter;
    float fDelay;
    float fPeriod;
    float fChance;
    uint8_t bCancelOnMiss;
    int* piCancelEvents;
    uint8_t bNearGround;
    uint8_t bAllowStrength;
    uint8_t bAllowResistance;
    uint8_t bAllowCombatMods;
    uint8_t bBoostTemplate;
    uint8_t bMatchExactPower;
    uint8_t bDisplayOnlyIfNotZero;
    const char** ppchApplicationRequires;  // Requires
    CasterStackType eCasterStack;
    StackType eStack;
    int iStackLimit;
    int iStackKey;
    SuppressPair** ppSuppress;
    const char* pchIgnoreSuppressErrors;
    int* piContinuingBits;
    const char* pchContinuingFX;
    int* piConditionalBits;
    const char* pchConditionalFX;
    const char* pchCostumeName;
    const char* pchReward;
    const char* pchParams;
    const char* pchEntityDef;
    const char* pchPriorityListOffense;
    const char* pchPriorityListDefense;
    const char* pchPriorityListPassive;
    uint8_t bVanishEntOnTimeout;
    uint8_t bDoNotTint;
    uint8_t bKeepThroughDeath;
    uint8_t bDelayEval;
    int iEvalFlags;  // derived by loading from the expressions
    int iBoostModAllowed;
    const char** ppchPrimaryStringList;
    const char** ppchSecondaryStringList;
};

// ---- Definitions ----

struct PowerCategory {
    const char* pchName;  // unique among categories
    const char* pchDisplayName;
    const char* pchDisplayHelp;
    const char* pchDisplayShortHelp;
    const char* pchSourceFile;
    BasePowerSet** ppPowerSets;        // ppSetList: the member sets, resolved by loading
    const char** ppPowerSetNames;      // PowerSets: their full names as the file gives them
};

struct BasePowerSet {
    const char* pchName;
    const char* pchFullName;  // "category.set"; the key of the set index
    const PowerCategory* pcatParent;  // loading
    const char* pchDisplayName;
    const char* pchDisplayHelp;
    const char* pchDisplayShortHelp;
    const char* pchIconName;
    const char** ppchCostumeKeys;
    const char** ppchCostumeParts;
    PowerSystem eSystem;
    uint8_t bIsShared;
    ShowPowerSetting eShowInInventory;
    uint8_t bShowInManage;
    uint8_t bShowInInfo;
    int iSpecializeAt;
    const char** ppchSpecializeRequires;
    const char** ppchSetBuyRequires;
    const char* pchSetBuyRequiresFailedText;
    BasePower** ppPowers;          // ppPowerList: the member powers, resolved by loading
    const char** ppPowerNames;     // Powers: their full names, in set order
    // Per member power, by its index in the set (see the basePower_ look-ups).
    int* piAvailable;
    int* piAIMaxLevel;
    int* piAIMinRankCon;
    int* piAIMaxRankCon;
    int* piMinDifficulty;
    int* piMaxDifficulty;
    const char* pchSourceFile;
    int iForceLevelBought;  // -1: the real level
};

// Where the wire and the trays name a power definition by position.
struct BasePowerRef {
    int32_t icat;
    int32_t iset;
    int32_t ipow;
};

// Statistics a running client keeps per definition (zeroed when definitions load).
struct BasePowerStats {
    float fValues[2];
    int iCounters[3];
};

struct BasePower {
    const char* pchName;
    const char* pchFullName;  // "category.set.power"
    int crcFullName;          // numeric id: the CRC of the full name (loading recomputes it)
    const char* pchSourceName;  // for a copy listed by another set: the power it was copied from
    const BasePowerSet* psetParent;  // loading
    BasePowerRef id;                 // category, set and power index (loading)
    PowerSystem eSystem;
    uint8_t bAutoIssue;
    uint8_t bAutoIssueSaveLevel;
    uint8_t bFree;
    const char* pchDisplayName;
    const char* pchDisplayHelp;
    const char* pchDisplayShortHelp;
    const char* pchDisplayTargetHelp;
    const char* pchDisplayTargetShortHelp;
    const char* pchDisplayAttackerAttack;
    const char* pchDisplayAttackerAttackFloater;
    const char* pchDisplayAttackerHit;
    const char* pchDisplayVictimHit;
    const char* pchDisplayConfirm;
    const char* pchFloatRewarded;
    const char* pchDisplayPowerDefenseFloat;
    const char* pchIconName;
    PowerFX fx;
    PowerCustomFX** ppCustomFX;
    PowerType eType;
    int iNumAllowed;
    int* pAttackTypes;
    const char** ppchBuyRequires;
    const char** ppchActivateRequires;
    const char** ppchSlottingRequires;  // SlotRequires
    const char** ppchTargetRequires;
    const char** ppchRewardRequires;
    const char** ppchAuctionRequires;
    const char* pchRewardFallback;
    float fAccuracy;
    uint8_t bIgnoreStrength;
    uint8_t bNearGround;
    uint8_t bTargetNearGround;  // kBoolNotGiven until loading decides
    CastableAfterDeath eDeathCastableSetting;
    uint8_t bCastThroughHold;
    uint8_t bCastThroughSleep;
    uint8_t bCastThroughStun;
    uint8_t bCastThroughTerrorize;
    uint8_t bToggleIgnoreHold;
    uint8_t bToggleIgnoreSleep;
    uint8_t bToggleIgnoreStun;
    uint8_t bShootThroughUntouchable;
    uint8_t bInterruptLikeSleep;
    uint8_t bIgnoreLevelBought;
    AIReport eAIReport;
    EffectArea eEffectArea;
    int iMaxTargetsHit;
    float fRadius;
    float fArc;  // degrees in the file, radians after loading
    float vecBoxOffset[3];
    float vecBoxSize[3];
    float fRange;
    float fRangeSecondary;
    float fTimeToActivate;
    float fRechargeTime;
    float fInterruptTime;
    float fActivatePeriod;
    float fEnduranceCost;
    float fInsightCost;  // IdeaCost, also read as InsightCost
    int iTimeToConfirm;
    int iSelfConfirm;
    const char** ppchConfirmRequires;
    int iMaxBoosts;
    uint8_t bShowBuffIcon;  // kBoolNotGiven until loading decides
    ShowPowerSetting eShowInInventory;
    uint8_t bShowInManage;
    uint8_t bShowInInfo;
    uint8_t bDeletable;
    uint8_t bTradeable;
    uint8_t bDoNotSave;
    ToggleDroppable eToggleDroppable;
    uint8_t bDestroyOnLimit;
    uint8_t bStackingUsage;
    uint8_t bHasUseLimit;  // loading
    int iNumCharges;
    int iMaxNumCharges;
    float fUsageTime;
    float fMaxUsageTime;
    uint8_t bHasLifetime;  // loading
    float fLifetime;
    float fLifetimeInGame;
    float fMaxLifetime;
    float fMaxLifetimeInGame;
    uint8_t bBoostIgnoreEffectiveness;
    uint8_t bBoostAlwaysCountForSet;
    uint8_t bBoostCombinable;
    uint8_t bBoostTradeable;
    uint8_t bBoostBoostable;
    uint8_t bBoostUsePlayerLevel;
    uint8_t bBoostAccountBound;  // the enhancement stays with the account that got it
    int iBoostInventionLicenseLevel;  // BoostLicenseLevel
    int iMinSlotLevel;
    int iMaxSlotLevel;
    int iMaxBoostLevel;
    const char* pchBoostCatalystConversion;
    TargetVisibility eTargetVisibility;
    TargetType eTargetType;
    TargetType eTargetTypeSecondary;
    int* pAffected;  // EntsAffected
    int* pAutoHit;   // EntsAutoHit
    uint8_t bTargetsThroughVisionPhase;
    int* pBoostsAllowed;  // sorted descending by loading
    int* pGroupMembership;
    int* pModesRequired;
    int* pModesDisallowed;
    const char** ppchAIGroups;
    PowerVar** ppVars;
    void** ppCachedList;  // a run-time list; the definition overlay drops it
    const BoostSet* pBoostSetMember;  // the enhancement set (enhancement-set loading)
    // The enhancement sets this power accepts (enhancement-set loading; boostset_Destroy frees).
    const BoostSet** ppBoostSets;
    AttribModTemplate** ppTemplates;  // AttribMod, in file order
    uint8_t bProcMainTargetOnly;
    uint8_t bAnimMainTargetOnly;
    int* pStrengthsDisallowed;
    BasePowerStats stats;
    const char* pchSourceFile;
    // Per stored attribute (offset / 4): the diminishing-returns curve, a list of points.
    DimReturn* const* appDimReturns[kAttribCount];
    const char** ppchHighlightEval;
    const char* pchHighlightIcon;
    uint8_t rgbaHighlightRing[4];
    float fTravelSuppression;
    float fPreferenceMultiplier;
    uint8_t bDontSetStance;
    float fPointValue;
    float fPointMultiplier;
    int iForceLevelBought;  // -1: the real level
    const char* pchChainIntoPower;
    uint8_t bInstanceLocked;
    uint8_t bIsEnvironmentHit;
    uint8_t bShuffleTargets;
    uint8_t bRefreshesOnActivePlayerChange;
    uint8_t bPowerRedirector;
    uint8_t bCancelable;
    uint8_t bIgnoreToggleMaxDistance;
    int iServerTrayPriority;
    uint8_t bAbusiveBuff;
    ModTarget ePositionCenter;
    float fPositionDistance;
    float fPositionHeight;
    float fPositionYaw;  // degrees in the file, radians after loading
    uint8_t bFaceTarget;
};

// ---- Parse tables ----

extern const ParseTableRow ParsePowerVar[];
extern const ParseTableRow ParseSuppressPair[];
extern const ParseTableRow ParseAttribModTemplate[];
extern const ParseTableRow ParsePowerCustomFX[];
extern const ParseTableRow ParsePowerCategory[];
extern const ParseTableRow ParseBasePowerSet[];
extern const ParseTableRow ParseBasePower[];

// ---- Look-ups ----

// The slot (Index) of the variable whose Name equals name (any case), else -1.
int basePower_GetVarIndex(const BasePower* power, const char* name);
// The first modifier whose Name equals name (any case; unnamed ones are skipped), else null.
const AttribModTemplate* basePower_GetAttribMod(const BasePower* power, const char* name);

// The owning set's per-power arrays at the power's index in its set. Without a set, or past an
// array's end: Available 0, AIMaxLevel 9999 (a stored 0 reads 9999 too), AIMinRankCon -9999,
// AIMaxRankCon 9999, MinDifficulty 2, MaxDifficulty 9999.
int basePower_GetAvailable(const BasePower* power);
int basePower_GetAIMaxLevel(const BasePower* power);
int basePower_GetAIMinRankCon(const BasePower* power);
int basePower_GetAIMaxRankCon(const BasePower* power);
int basePower_GetMinDifficulty(const BasePower* power);
int basePower_GetMaxDifficulty(const BasePower* power);

// The file writes angles in degrees; the loader turns Arc and PositionYaw into radians with
// this, once per power.
float basePower_RadiansFromDegrees(float degrees);
