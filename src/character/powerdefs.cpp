// Parse tables and value lists of the power definition records, and the look-ups by name and
// by position in a set.
#include "character/powerdefs.h"

#include <cstddef>

#include "character/powerdefines.h"
#include "core/earray.h"
#include "core/nocase.h"
#include "textparser/textparser.h"

// ---- Value lists ----

const StaticDefine ParseBool[] = {
    staticDefineIntRows(),     staticDefineInt("false", 0), staticDefineInt("kFalse", 0),
    staticDefineInt("true", 1), staticDefineInt("kTrue", 1), staticDefineEnd(),
};

// The four spellings give one value, so the choice of word in a file has no effect after loading.
// Like the other integer lists here, this one opens with staticDefineIntRows() and closes with
// staticDefineEnd(), and new names go between the two. The System rows of sets and powers both use
// it, with 0 as the default when the line is absent.
const StaticDefine ParsePowerSystem[] = {
    staticDefineIntRows(),
    staticDefineInt("kPowers", kPowerSystem_Powers),
    staticDefineInt("kPower", kPowerSystem_Powers),
    staticDefineInt("Powers", kPowerSystem_Powers),
    staticDefineInt("Power", kPowerSystem_Powers),
    staticDefineEnd(),
};

// Read by the Type row of a power, whose default is 0. The names exist only with the leading k, so
// a bare "Click" is not a word of this list, unlike in lists such as ParseToggleDroppable that
// carry both spellings.
const StaticDefine ParsePowerType[] = {
    staticDefineIntRows(),
    staticDefineInt("kClick", kPowerType_Click),
    staticDefineInt("kAuto", kPowerType_Auto),
    staticDefineInt("kToggle", kPowerType_Toggle),
    staticDefineInt("kBoost", kPowerType_Boost),
    staticDefineInt("kInspiration", kPowerType_Inspiration),
    staticDefineInt("kGlobalBoost", kPowerType_GlobalBoost),
    staticDefineEnd(),
};

// Read by the AIReport row of a power. kAlways and kNever also occur in ParseShowPowerSetting and
// ParseToggleDroppable with constants of other enums. That causes no clash, because each table row
// names the one list its words are looked up in.
const StaticDefine ParseAIReport[] = {
    staticDefineIntRows(),
    staticDefineInt("kAlways", kAIReport_Always),
    staticDefineInt("kNever", kAIReport_Never),
    staticDefineInt("kHitOnly", kAIReport_HitOnly),
    staticDefineInt("kMissOnly", kAIReport_MissOnly),
    staticDefineEnd(),
};

// Read by the EffectArea row of a power. kCharacter and kChar store the same value, so the loaded
// record can't tell which word the file used. The dimensions are separate fields of the power
// (Radius, Arc, BoxOffset, BoxSize), and choosing an area here neither fills nor checks them.
const StaticDefine ParseEffectArea[] = {
    staticDefineIntRows(),
    staticDefineInt("kCharacter", kEffectArea_Character),
    staticDefineInt("kChar", kEffectArea_Character),
    staticDefineInt("kCone", kEffectArea_Cone),
    staticDefineInt("kSphere", kEffectArea_Sphere),
    staticDefineInt("kLocation", kEffectArea_Location),
    staticDefineInt("kVolume", kEffectArea_Volume),
    staticDefineInt("kNamedVolume", kEffectArea_NamedVolume),
    staticDefineInt("kMap", kEffectArea_Map),
    staticDefineInt("kRoom", kEffectArea_Room),
    staticDefineInt("kTouch", kEffectArea_Touch),
    staticDefineInt("kBox", kEffectArea_Box),
    staticDefineEnd(),
};

// Read by the TargetVisibility row. kNone is an ordinary choice here and gives
// kTargetVisibility_None, while the same word in ParseTargetType gives kTargetType_None. Moving a
// row from one list to the other would therefore still accept the word but store a constant of the
// wrong enum.
const StaticDefine ParseTargetVisibility[] = {
    staticDefineIntRows(),
    staticDefineInt("kLineOfSight", kTargetVisibility_LineOfSight),
    staticDefineInt("kNone", kTargetVisibility_None),
    staticDefineEnd(),
};

// Four rows of a power share this list: Target and TargetSecondary store one value, EntsAutoHit
// and EntsAffected store a list of them. A new name is thus accepted in all four places at once.
// kEnemy is a second word for kVillain and stores the same value. The living, dead and
// dead-or-alive forms are separate names with their own constants: a friend can be asked for as
// kFriend, kDeadFriend or kDeadOrAliveFriend.
const StaticDefine ParseTargetType[] = {
    staticDefineIntRows(),
    staticDefineInt("kNone", kTargetType_None),
    staticDefineInt("kCaster", kTargetType_Caster),
    staticDefineInt("kPlayer", kTargetType_Player),
    staticDefineInt("kPlayerHero", kTargetType_PlayerHero),
    staticDefineInt("kPlayerVillain", kTargetType_PlayerVillain),
    staticDefineInt("kDeadPlayer", kTargetType_DeadPlayer),
    staticDefineInt("kDeadPlayerFriend", kTargetType_DeadPlayerFriend),
    staticDefineInt("kDeadPlayerFoe", kTargetType_DeadPlayerFoe),
    staticDefineInt("kTeammate", kTargetType_Teammate),
    staticDefineInt("kDeadTeammate", kTargetType_DeadTeammate),
    staticDefineInt("kDeadOrAliveTeammate", kTargetType_DeadOrAliveTeammate),
    staticDefineInt("kEnemy", kTargetType_Villain),
    staticDefineInt("kVillain", kTargetType_Villain),
    staticDefineInt("kDeadVillain", kTargetType_DeadVillain),
    staticDefineInt("kNPC", kTargetType_NPC),
    staticDefineInt("kDeadOrAliveFriend", kTargetType_DeadOrAliveFriend),
    staticDefineInt("kDeadFriend", kTargetType_DeadFriend),
    staticDefineInt("kFriend", kTargetType_Friend),
    staticDefineInt("kDeadOrAliveFoe", kTargetType_DeadOrAliveFoe),
    staticDefineInt("kDeadFoe", kTargetType_DeadFoe),
    staticDefineInt("kFoe", kTargetType_Foe),
    staticDefineInt("kLocation", kTargetType_Location),
    staticDefineInt("kAny", kTargetType_Any),
    staticDefineInt("kTeleport", kTargetType_Teleport),
    staticDefineInt("kDeadOrAliveMyPet", kTargetType_DeadOrAliveMyPet),
    staticDefineInt("kDeadMyPet", kTargetType_DeadMyPet),
    staticDefineInt("kMyPet", kTargetType_MyPet),
    staticDefineInt("kMyOwner", kTargetType_MyOwner),
    staticDefineInt("kMyCreator", kTargetType_MyCreator),
    staticDefineInt("kMyCreation", kTargetType_MyCreation),
    staticDefineInt("kDeadMyCreation", kTargetType_DeadMyCreation),
    staticDefineInt("kDeadOrAliveMyCreation", kTargetType_DeadOrAliveMyCreation),
    staticDefineInt("kLeaguemate", kTargetType_Leaguemate),
    staticDefineInt("kDeadLeaguemate", kTargetType_DeadLeaguemate),
    staticDefineInt("kDeadOrAliveLeaguemate", kTargetType_DeadOrAliveLeaguemate),
    staticDefineInt("kPosition", kTargetType_Position),
    staticDefineEnd(),
};

// Read by the CastableAfterDeath row, which takes the three settings with or without the leading k
// and also plain false and true. Those two words are tied to the numbers 0 and 1, not to named
// constants, so renumbering the enum would silently change what they select. The row's default is
// 0 as well, so leaving the line out equals writing false.
const StaticDefine ParseCastableAfterDeath[] = {
    staticDefineIntRows(),
    staticDefineInt("AliveOnly", kCastableAfterDeath_AliveOnly),
    staticDefineInt("kAliveOnly", kCastableAfterDeath_AliveOnly),
    staticDefineInt("DeadOnly", kCastableAfterDeath_DeadOnly),
    staticDefineInt("kDeadOnly", kCastableAfterDeath_DeadOnly),
    staticDefineInt("DeadOrAlive", kCastableAfterDeath_DeadOrAlive),
    staticDefineInt("kDeadOrAlive", kCastableAfterDeath_DeadOrAlive),
    staticDefineInt("false", 0),
    staticDefineInt("true", 1),
    staticDefineEnd(),
};

// Read by the ShowInInventory rows of both sets and powers, which name kShowPowerSetting_Default
// as their default rather than relying on 0. The words false and true stand for the bare numbers 0
// and 1, so the order of the enum matters to files that use them. ShowInManage and ShowInInfo look
// similar but are plain booleans read through ParseBool, so words such as IfOwned don't belong
// there.
const StaticDefine ParseShowPowerSetting[] = {
    staticDefineIntRows(),
    staticDefineInt("Never", kShowPowerSetting_Never),
    staticDefineInt("kNever", kShowPowerSetting_Never),
    staticDefineInt("Default", kShowPowerSetting_Default),
    staticDefineInt("kDefault", kShowPowerSetting_Default),
    staticDefineInt("Always", kShowPowerSetting_Always),
    staticDefineInt("kAlways", kShowPowerSetting_Always),
    staticDefineInt("IfUsable", kShowPowerSetting_IfUsable),
    staticDefineInt("kIfUsable", kShowPowerSetting_IfUsable),
    staticDefineInt("IfOwned", kShowPowerSetting_IfOwned),
    staticDefineInt("kIfOwned", kShowPowerSetting_IfOwned),
    staticDefineInt("false", 0),
    staticDefineInt("true", 1),
    staticDefineEnd(),
};

// Both spellings of each setting are listed in pairs, so a new setting needs two lines to behave
// like the others. The list serves the ToggleDroppable row and its alias TogglesDroppable, which
// store into the same field. They must keep using the same list, or a word would depend on which
// keyword came before it.
const StaticDefine ParseToggleDroppable[] = {
    staticDefineIntRows(),
    staticDefineInt("kSometimes", kToggleDroppable_Sometimes),
    staticDefineInt("Sometimes", kToggleDroppable_Sometimes),
    staticDefineInt("kAlways", kToggleDroppable_Always),
    staticDefineInt("Always", kToggleDroppable_Always),
    staticDefineInt("kFirst", kToggleDroppable_First),
    staticDefineInt("First", kToggleDroppable_First),
    staticDefineInt("kLast", kToggleDroppable_Last),
    staticDefineInt("Last", kToggleDroppable_Last),
    staticDefineInt("kNever", kToggleDroppable_Never),
    staticDefineInt("Never", kToggleDroppable_Never),
    staticDefineEnd(),
};

// Several targets have two names: kSelf equals kCaster and kTarget equals kAffected, and the
// owner-and-pets forms follow the same pairing. kFocus and kMarker have one name each. The
// template's Target row defaults to kModTarget_Affected, so writing kTarget and leaving the line
// out give the same record. A power's PositionCenter uses this list too, but with 0 as its
// default.
const StaticDefine ParseModTarget[] = {
    staticDefineIntRows(),
    staticDefineInt("kCaster", kModTarget_Caster),
    staticDefineInt("kSelf", kModTarget_Caster),
    staticDefineInt("kCastersOwnerAndAllPets", kModTarget_CastersOwnerAndAllPets),
    staticDefineInt("kSelfsOwnerAndAllPets", kModTarget_CastersOwnerAndAllPets),
    staticDefineInt("kFocus", kModTarget_Focus),
    staticDefineInt("kFocusOwnerAndAllPets", kModTarget_FocusOwnerAndAllPets),
    staticDefineInt("kAffected", kModTarget_Affected),
    staticDefineInt("kTarget", kModTarget_Affected),
    staticDefineInt("kAffectedsOwnerAndAllPets", kModTarget_AffectedsOwnerAndAllPets),
    staticDefineInt("kTargetsOwnerAndAllPets", kModTarget_AffectedsOwnerAndAllPets),
    staticDefineInt("kMarker", kModTarget_Marker),
    staticDefineEnd(),
};

// Five aspects with long and short names. Absolute has four words: kAbsolute, kCurrentAbsolute,
// kAbs and kCurAbs. Watch the near twins: kCur gives kModAspect_Current, while kCurAbs gives
// kModAspect_Absolute. The result goes into the template's offAspect, next to offAttrib, whose
// words come from the built context instead of from a fixed list.
const StaticDefine ParseModAspect[] = {
    staticDefineIntRows(),
    staticDefineInt("kCurrent", kModAspect_Current),
    staticDefineInt("kCur", kModAspect_Current),
    staticDefineInt("kMaximum", kModAspect_Maximum),
    staticDefineInt("kMax", kModAspect_Maximum),
    staticDefineInt("kStrength", kModAspect_Strength),
    staticDefineInt("kStr", kModAspect_Strength),
    staticDefineInt("kResistance", kModAspect_Resistance),
    staticDefineInt("kRes", kModAspect_Resistance),
    staticDefineInt("kAbsolute", kModAspect_Absolute),
    staticDefineInt("kCurrentAbsolute", kModAspect_Absolute),
    staticDefineInt("kAbs", kModAspect_Absolute),
    staticDefineInt("kCurAbs", kModAspect_Absolute),
    staticDefineEnd(),
};

// Six application types under eight names. kOnIncarnateEquip stores the same value as kOnEnable,
// and kOnIncarnateUnequip the same as kOnDisable, so code that reads eApplicationType can't treat
// the incarnate words differently. Giving them a behaviour of their own would need new constants,
// not just a change of names here.
const StaticDefine ParseModApplicationType[] = {
    staticDefineIntRows(),
    staticDefineInt("kOnTick", kModApplicationType_OnTick),
    staticDefineInt("kOnActivate", kModApplicationType_OnActivate),
    staticDefineInt("kOnDeactivate", kModApplicationType_OnDeactivate),
    staticDefineInt("kOnExpire", kModApplicationType_OnExpire),
    staticDefineInt("kOnEnable", kModApplicationType_OnEnable),
    staticDefineInt("kOnIncarnateEquip", kModApplicationType_OnEnable),
    staticDefineInt("kOnDisable", kModApplicationType_OnDisable),
    staticDefineInt("kOnIncarnateUnequip", kModApplicationType_OnDisable),
    staticDefineEnd(),
};

// Read by the template's Type row, whose default is kModType_Magnitude. The type is stored by
// itself: Duration, DurationExpr, Magnitude and MagnitudeExpr are separate rows, and parsing
// kExpression here doesn't require or fill either expression list.
const StaticDefine ParseModType[] = {
    staticDefineIntRows(),
    staticDefineInt("kDuration", kModType_Duration),
    staticDefineInt("kMagnitude", kModType_Magnitude),
    staticDefineInt("kConstant", kModType_Constant),
    staticDefineInt("kExpression", kModType_Expression),
    staticDefineInt("kSkillMagnitude", kModType_SkillMagnitude),
    staticDefineEnd(),
};

// Read by the CasterStackType row, default 0. It is stored in eCasterStack, apart from the eStack
// value of ParseStackType, so a template carries both choices and setting one leaves the other as
// it was.
const StaticDefine ParseCasterStackType[] = {
    staticDefineIntRows(),
    staticDefineInt("kIndividual", kCasterStackType_Individual),
    staticDefineInt("kCollective", kCasterStackType_Collective),
    staticDefineEnd(),
};

// Read by the StackType row, whose default is kStackType_Replace, so a template that says nothing
// about stacking replaces. StackLimit and StackKey are rows of their own and get their defaults, 2
// and -1, whichever stack type is chosen. Code that reads the limit has to look at the type as
// well, since a stored 2 doesn't show that the file asked for a limit.
const StaticDefine ParseStackType[] = {
    staticDefineIntRows(),
    staticDefineInt("kStack", kStackType_Stack),
    staticDefineInt("kIgnore", kStackType_Ignore),
    staticDefineInt("kExtend", kStackType_Extend),
    staticDefineInt("kReplace", kStackType_Replace),
    staticDefineInt("kOverlap", kStackType_Overlap),
    staticDefineInt("kStackThenIgnore", kStackType_StackThenIgnore),
    staticDefineInt("kRefresh", kStackType_Refresh),
    staticDefineInt("kRefreshToCount", kStackType_RefreshToCount),
    staticDefineInt("kMaximize", kStackType_Maximize),
    staticDefineInt("kSuppress", kStackType_Suppress),
    staticDefineEnd(),
};

// A float field: the names give whole numbers.
const StaticDefine ParseModDuration[] = {
    staticDefineIntRows(),
    staticDefineInt("kInstant", -1),
    staticDefineInt("kUntilKilled", 999999),
    staticDefineInt("kUntilShutOff", 999999),
    staticDefineEnd(),
};

// The events carry no leading k here, unlike most lists in this file. Four states can be written
// in two forms with one value: Stunned or Stun, Immobilized or Immobilize, Terrorized or
// Terrorize, Confused or Confuse. Others, such as Held, Sleep and Knocked, have a single form.
// CancelEvents takes a list of these words, and Suppress takes one as the first word of its line,
// so a name added here becomes valid in both.
const StaticDefine ParsePowerEvent[] = {
    staticDefineIntRows(),
    staticDefineInt("Activate", kPowerEvent_Activate),
    staticDefineInt("ActivateAttackClick", kPowerEvent_ActivateAttackClick),
    staticDefineInt("Attacked", kPowerEvent_Attacked),
    staticDefineInt("AttackedNoException", kPowerEvent_AttackedNoException),
    staticDefineInt("Helped", kPowerEvent_Helped),
    staticDefineInt("Hit", kPowerEvent_Hit),
    staticDefineInt("Miss", kPowerEvent_Miss),
    staticDefineInt("EndActivate", kPowerEvent_EndActivate),
    staticDefineInt("AttackedByOther", kPowerEvent_AttackedByOther),
    staticDefineInt("AttackedByOtherClick", kPowerEvent_AttackedByOtherClick),
    staticDefineInt("HelpedByOther", kPowerEvent_HelpedByOther),
    staticDefineInt("HitByOther", kPowerEvent_HitByOther),
    staticDefineInt("HitByFriend", kPowerEvent_HitByFriend),
    staticDefineInt("HitByFoe", kPowerEvent_HitByFoe),
    staticDefineInt("MissByOther", kPowerEvent_MissByOther),
    staticDefineInt("MissByFriend", kPowerEvent_MissByFriend),
    staticDefineInt("MissByFoe", kPowerEvent_MissByFoe),
    staticDefineInt("Damaged", kPowerEvent_Damaged),
    staticDefineInt("Healed", kPowerEvent_Healed),
    staticDefineInt("Stunned", kPowerEvent_Stunned),
    staticDefineInt("Stun", kPowerEvent_Stunned),
    staticDefineInt("Immobilized", kPowerEvent_Immobilized),
    staticDefineInt("Immobilize", kPowerEvent_Immobilized),
    staticDefineInt("Held", kPowerEvent_Held),
    staticDefineInt("Sleep", kPowerEvent_Sleep),
    staticDefineInt("Terrorized", kPowerEvent_Terrorized),
    staticDefineInt("Terrorize", kPowerEvent_Terrorized),
    staticDefineInt("Confused", kPowerEvent_Confused),
    staticDefineInt("Confuse", kPowerEvent_Confused),
    staticDefineInt("Untouchable", kPowerEvent_Untouchable),
    staticDefineInt("Intangible", kPowerEvent_Intangible),
    staticDefineInt("OnlyAffectsSelf", kPowerEvent_OnlyAffectsSelf),
    staticDefineInt("AnyStatus", kPowerEvent_AnyStatus),
    staticDefineInt("Knocked", kPowerEvent_Knocked),
    staticDefineInt("Defeated", kPowerEvent_Defeated),
    staticDefineInt("MissionObjectClick", kPowerEvent_MissionObjectClick),
    staticDefineInt("Moved", kPowerEvent_Moved),
    staticDefineInt("Defiant", kPowerEvent_Defiant),
    staticDefineEnd(),
};

// Turns the optional-looking third word of a Suppress line into a boolean: WhenInactive stores 0
// and Always stores 1. It is used in place of ParseBool for that row, so the words true and false
// are not in its list. The row's default is 0, the same as WhenInactive.
const StaticDefine ParseSuppressAlways[] = {
    staticDefineIntRows(),
    staticDefineInt("WhenInactive", 0),
    staticDefineInt("Always", 1),
    staticDefineEnd(),
};

// ---- Parse tables ----

namespace {

// These constants are the type words of the rows below, a base type combined with flag bits. In a
// plain kInt row the fourth column is the default, such as 49 for MaxSlotLevel or -1 for
// FramesBeforeHit, and the fifth is the list of accepted names or null.
constexpr uint32_t kInt = TOK_INT;
// EARRAY turns the field into a growing list of ints instead of one value. With kDefines or an
// enum list in the fifth column, each element is looked up as a word.
constexpr uint32_t kIntArray = TOK_INT | EARRAY;
// A float row may have a name list too. Duration uses ParseModDuration and Magnitude uses
// kDefines, so a word can stand where a number is expected. With FIXED_ARRAY added, as for
// BoxSize, the fourth column holds the element count instead of a default.
constexpr uint32_t kF32 = TOK_F32;
// Most rows of this type default to 0 or 1. Six use kNotGiven, which adds a third state for a line
// that was left out: the four UseMagnitude and UseDuration rows of a template, and
// TargetNearGround and ShowBuffIcon of a power. Code that reads those six must handle
// kBoolNotGiven before treating the field as true or false, because it isn't zero.
constexpr uint32_t kBool = TOK_BOOL;
// INDIRECT says that the record holds a pointer to the text, not the characters. The matching
// fields must therefore be pointers, as the pch members are.
constexpr uint32_t kString = TOK_FIXEDSTRING | INDIRECT;
// Keeps the words of a line as separate strings in their order. The Requires rows and the
// expression rows use it. The tables only store those words: a mistake in an expression is not
// found by the row itself.
constexpr uint32_t kStringArray = TOK_FIXEDSTRING | INDIRECT | EARRAY;
// For rows that name effect or costume files. It is a type of its own, so changing such a row to
// kString would change how the parser sees the value, although both fields are string pointers.
constexpr uint32_t kFileName = TOK_FIXEDFILENAME | INDIRECT;
// For the rows that record which file a definition came from. A power's own effects block is the
// exception: its fx.pchSourceFile is filled by the VisualFX row as a normal file name, whereas a
// custom theme records its current file there.
constexpr uint32_t kCurrentFile = TOK_CURRENTFILE_X | INDIRECT;
// A list of pointers to nested records. The fourth column is the size of one record and the fifth
// is its parse table, so the two must name the same type: sizeof(PowerVar) goes with
// ParsePowerVar. Mixing them would make the table's offsets point outside the record or at the
// wrong fields.
constexpr uint32_t kStructList = TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY;
// The resolved member lists: pointers to records the dictionary owns. A pointer-sized list
// type, so that a copy of the record (the shared one) gets a list of its own that relinking
// refills in place.
constexpr uint32_t kResolvedList = TOK_LINK_X | INDIRECT | EARRAY;
// Marks a further keyword for a field that already has an unflagged row. The alias may stand
// before or after that row: Power comes before Reward, while SeqBits comes after ModeBits. Both
// must give the same offset, base type, default and name list, or the stored value would depend on
// the keyword chosen.
constexpr uint32_t kAlias = REDUNDANTNAME;
// A BOOL default of -1 stores kBoolNotGiven.
constexpr intptr_t kNotGiven = -1;

// Rows with this list resolve their words in g_PowerDefines at the time of the look-up.
// powerDefines_Build must therefore have run before power files are read, and numbers that are
// already stored in records don't change when the context is rebuilt.
constexpr const void* kDefines = ParsePowerDefines;

}  // namespace

// The rows of the visual-effects block, the same in a power and in an effect theme; only the
// first field's row differs and comes before these.
#define POWERFX_ROWS(Owner)                                                                      \
    {"AttackBits", kIntArray, offsetof(Owner, fx.piAttackBits), 0, kDefines, 0},               \
    {"BlockBits", kIntArray, offsetof(Owner, fx.piBlockBits), 0, kDefines, 0},                 \
    {"WindUpBits", kIntArray, offsetof(Owner, fx.piWindUpBits), 0, kDefines, 0},               \
    {"HitBits", kIntArray, offsetof(Owner, fx.piHitBits), 0, kDefines, 0},                     \
    {"DeathBits", kIntArray, offsetof(Owner, fx.piDeathBits), 0, kDefines, 0},                 \
    {"ActivationBits", kIntArray, offsetof(Owner, fx.piActivationBits), 0, kDefines, 0},       \
    {"DeactivationBits", kIntArray, offsetof(Owner, fx.piDeactivationBits), 0, kDefines, 0},   \
    {"InitialAttackBits", kIntArray, offsetof(Owner, fx.piInitialAttackBits), 0, kDefines, 0}, \
    {"ContinuingBits", kIntArray, offsetof(Owner, fx.piContinuingBits), 0, kDefines, 0},       \
    {"ConditionalBits", kIntArray, offsetof(Owner, fx.piConditionalBits), 0, kDefines, 0},     \
    {"ActivationFX", kFileName, offsetof(Owner, fx.pchActivationFX), 0, nullptr, 0},           \
    {"DeactivationFX", kFileName, offsetof(Owner, fx.pchDeactivationFX), 0, nullptr, 0},       \
    {"AttackFX", kFileName, offsetof(Owner, fx.pchAttackFX), 0, nullptr, 0},                   \
    {"HitFX", kFileName, offsetof(Owner, fx.pchHitFX), 0, nullptr, 0},                         \
    {"WindUpFX", kFileName, offsetof(Owner, fx.pchWindUpFX), 0, nullptr, 0},                   \
    {"BlockFX", kFileName, offsetof(Owner, fx.pchBlockFX), 0, nullptr, 0},                     \
    {"DeathFX", kFileName, offsetof(Owner, fx.pchDeathFX), 0, nullptr, 0},                     \
    {"InitialAttackFX", kFileName, offsetof(Owner, fx.pchInitialAttackFX), 0, nullptr, 0},     \
    {"ContinuingFX", kFileName, offsetof(Owner, fx.apchContinuingFX[0]), 0, nullptr, 0},       \
    {"ContinuingFX1", kFileName | kAlias, offsetof(Owner, fx.apchContinuingFX[0]), 0, nullptr,  \
     0},                                                                                         \
    {"ContinuingFX2", kFileName, offsetof(Owner, fx.apchContinuingFX[1]), 0, nullptr, 0},      \
    {"ContinuingFX3", kFileName, offsetof(Owner, fx.apchContinuingFX[2]), 0, nullptr, 0},      \
    {"ContinuingFX4", kFileName, offsetof(Owner, fx.apchContinuingFX[3]), 0, nullptr, 0},      \
    {"ConditionalFX", kFileName, offsetof(Owner, fx.apchConditionalFX[0]), 0, nullptr, 0},     \
    {"ConditionalFX1", kFileName | kAlias, offsetof(Owner, fx.apchConditionalFX[0]), 0,         \
     nullptr, 0},                                                                                \
    {"ConditionalFX2", kFileName, offsetof(Owner, fx.apchConditionalFX[1]), 0, nullptr, 0},    \
    {"ConditionalFX3", kFileName, offsetof(Owner, fx.apchConditionalFX[2]), 0, nullptr, 0},    \
    {"ConditionalFX4", kFileName, offsetof(Owner, fx.apchConditionalFX[3]), 0, nullptr, 0},    \
    {"ModeBits", kIntArray, offsetof(Owner, fx.piModeBits), 0, kDefines, 0},                   \
    {"FramesBeforeHit", kInt, offsetof(Owner, fx.iFramesBeforeHit), -1, nullptr, 0},           \
    {"SeqBits", kIntArray | kAlias, offsetof(Owner, fx.piModeBits), 0, kDefines, 0},           \
    {"cast_anim", kIntArray | kAlias, offsetof(Owner, fx.piAttackBits), 0, kDefines, 0},       \
    {"hit_anim", kIntArray | kAlias, offsetof(Owner, fx.piHitBits), 0, kDefines, 0},           \
    {"deathanimbits", kIntArray | kAlias, offsetof(Owner, fx.piDeathBits), 0, kDefines, 0},    \
    {"AttachedAnim", kIntArray | kAlias, offsetof(Owner, fx.piActivationBits), 0, kDefines,    \
     0},                                                                                         \
    {"AttachedFxName", kFileName | kAlias, offsetof(Owner, fx.pchActivationFX), 0, nullptr, 0}, \
    {"TravellingProjectileEffect", kFileName | kAlias, offsetof(Owner, fx.pchAttackFX), 0,      \
     nullptr, 0},                                                                                \
    {"AttachedToVictimFxName", kFileName | kAlias, offsetof(Owner, fx.pchHitFX), 0, nullptr,   \
     0},                                                                                         \
    {"TimeBeforePunchHits", kInt | kAlias, offsetof(Owner, fx.iFramesBeforeHit), -1, nullptr,  \
     0},                                                                                         \
    {"TimeBeforeMissileSpawns", kInt | kAlias, offsetof(Owner, fx.iFramesBeforeHit), -1,       \
     nullptr, 0},                                                                                \
    {"DelayedHit", kBool, offsetof(Owner, fx.bDelayedHit), 0, ParseBool, 0},                   \
    {"TogglePower", TOK_IGNORE, 0, 0, nullptr, 0},                                              \
    {"AttackFrames", kInt, offsetof(Owner, fx.iAttackFrames), -1, nullptr, 0},                 \
    {"NonInterruptFrames", kInt | kAlias, offsetof(Owner, fx.iAttackFrames), -1, nullptr, 0},  \
    {"InitialFramesBeforeHit", kInt, offsetof(Owner, fx.iInitialFramesBeforeHit), -1, nullptr, \
     0},                                                                                         \
    {"InitialAttackFXFrameDelay", kInt, offsetof(Owner, fx.iInitialAttackFXFrameDelay), 0,     \
     nullptr, 0},                                                                                \
    {"ProjectileSpeed", kF32, offsetof(Owner, fx.fProjectileSpeed), 0, nullptr, 0},            \
    {"InitialFramesBeforeBlock", kInt, offsetof(Owner, fx.iInitialFramesBeforeBlock), 0,       \
     nullptr, 0},                                                                                \
    {"IgnoreAttackTimeErrors", kString, offsetof(Owner, fx.pchIgnoreAttackTimeErrors), 0,      \
     nullptr, 0},                                                                                \
    {"FramesBeforeBlock", kInt, offsetof(Owner, fx.iFramesBeforeBlock), 0, nullptr, 0},        \
    {"FXImportant", kBool, offsetof(Owner, fx.bFXImportant), 0, ParseBool, 0},                 \
    {"PrimaryTint", TOK_CONDRGB_X | FIXED_ARRAY, offsetof(Owner, fx.rgbaPrimaryTint), 4,       \
     nullptr, 0},                                                                                \
    {"SecondaryTint", TOK_CONDRGB_X | FIXED_ARRAY, offsetof(Owner, fx.rgbaSecondaryTint), 4,   \
     nullptr, 0}

// One variable per line, its values given by position: "Var 2 Power 0 10" stores index 2, name
// Power, minimum 0 and maximum 10. The end of the line closes the record, so a value can't
// continue on the next line. The index comes from the file and need not equal the place in ppVars,
// which is why basePower_GetVarIndex returns the stored number. The order of the rows is the order
// of the words, so swapping two rows changes what existing files mean.
const ParseTableRow ParsePowerVar[] = {
    {"Index", kInt | STRUCTPARAM, offsetof(PowerVar, iIndex), 0, nullptr, 0},
    {"Name", kString | STRUCTPARAM, offsetof(PowerVar, pchName), 0, nullptr, 0},
    {"Min", kF32 | STRUCTPARAM, offsetof(PowerVar, fMin), 0, nullptr, 0},
    {"Max", kF32 | STRUCTPARAM, offsetof(PowerVar, fMax), 0, nullptr, 0},
    {"\n", TOK_END, 0, 0, nullptr, 0},
    {},
};

// One event per line, read by position: "Suppress Attacked 8 Always" stores the Attacked event, 8
// seconds and bAlways = 1. Without the last word bAlways stays 0. Seconds are whole numbers here,
// while the times of the enclosing template, such as Delay and Period, are floats. A template
// collects these records in ppSuppress, one for each Suppress line, so a second event needs a
// second line.
const ParseTableRow ParseSuppressPair[] = {
    {"Event", kInt | STRUCTPARAM, offsetof(SuppressPair, idxEvent), 0, ParsePowerEvent, 0},
    {"Seconds", kInt | STRUCTPARAM, offsetof(SuppressPair, iSeconds), 0, nullptr, 0},
    {"Always", kBool | STRUCTPARAM, offsetof(SuppressPair, bAlways), 0, ParseSuppressAlways, 0},
    {"\n", TOK_END, 0, 0, nullptr, 0},
    {},
};

// Several defaults here are not zero, and readers rely on them to recognise an absent line. A
// block that gives only Name and Attrib ends up with target Affected, type Magnitude, stack type
// Replace, StackLimit 2, and floaters, strength, resistance and combat mods switched on. StackKey
// is -1 because real keys count from 0. Duration is -1, the same number as kInstant, so no
// duration and an instant one look alike. Duration and Magnitude have separate expression rows
// that fill other fields, and giving one form doesn't clear the other.
const ParseTableRow ParseAttribModTemplate[] = {
    {"{", TOK_START, 0, 0, nullptr, 0},
    {"Name", kString, offsetof(AttribModTemplate, pchName), 0, nullptr, 0},
    {"DisplayAttackerHit", kString, offsetof(AttribModTemplate, pchDisplayAttackerHit), 0, nullptr,
     0},
    {"DisplayVictimHit", kString, offsetof(AttribModTemplate, pchDisplayVictimHit), 0, nullptr, 0},
    {"DisplayFloat", kString, offsetof(AttribModTemplate, pchDisplayFloat), 0, nullptr, 0},
    {"DisplayAttribDefenseFloat", kString,
     offsetof(AttribModTemplate, pchDisplayAttribDefenseFloat), 0, nullptr, 0},
    {"ShowFloaters", kBool, offsetof(AttribModTemplate, bShowFloaters), 1, ParseBool, 0},
    {"Attrib", kInt, offsetof(AttribModTemplate, offAttrib), 0, kDefines, 0},
    {"Aspect", kInt, offsetof(AttribModTemplate, offAspect), 0, ParseModAspect, 0},
    {"BoostIgnoreDiminishing", kBool, offsetof(AttribModTemplate, bBoostIgnoreDiminishing), 0,
     ParseBool, 0},
    {"Target", kInt, offsetof(AttribModTemplate, eTarget), kModTarget_Affected, ParseModTarget, 0},
    {"Table", kString, offsetof(AttribModTemplate, pchTable), 0, nullptr, 0},
    {"Scale", kF32, offsetof(AttribModTemplate, fScale), 0, nullptr, 0},
    {"ApplicationType", kInt, offsetof(AttribModTemplate, eApplicationType), 0,
     ParseModApplicationType, 0},
    {"Type", kInt, offsetof(AttribModTemplate, eType), kModType_Magnitude, ParseModType, 0},
    {"Delay", kF32, offsetof(AttribModTemplate, fDelay), 0, nullptr, 0},
    {"Period", kF32, offsetof(AttribModTemplate, fPeriod), 0, nullptr, 0},
    {"Chance", kF32, offsetof(AttribModTemplate, fChance), 0, nullptr, 0},
    {"CancelOnMiss", kBool, offsetof(AttribModTemplate, bCancelOnMiss), 0, ParseBool, 0},
    {"CancelEvents", kIntArray, offsetof(AttribModTemplate, piCancelEvents), 0, ParsePowerEvent,
     0},
    {"NearGround", kBool, offsetof(AttribModTemplate, bNearGround), 0, ParseBool, 0},
    {"AllowStrength", kBool, offsetof(AttribModTemplate, bAllowStrength), 1, ParseBool, 0},
    {"AllowResistance", kBool, offsetof(AttribModTemplate, bAllowResistance), 1, ParseBool, 0},
    {"UseMagnitudeResistance", kBool, offsetof(AttribModTemplate, bUseMagnitudeResistance),
     kNotGiven, ParseBool, 0},
    {"UseDurationResistance", kBool, offsetof(AttribModTemplate, bUseDurationResistance),
     kNotGiven, ParseBool, 0},
    {"AllowCombatMods", kBool, offsetof(AttribModTemplate, bAllowCombatMods), 1, ParseBool, 0},
    {"UseMagnitudeCombatMods", kBool, offsetof(AttribModTemplate, bUseMagnitudeCombatMods),
     kNotGiven, ParseBool, 0},
    {"UseDurationCombatMods", kBool, offsetof(AttribModTemplate, bUseDurationCombatMods),
     kNotGiven, ParseBool, 0},
    {"BoostTemplate", kBool, offsetof(AttribModTemplate, bBoostTemplate), 0, ParseBool, 0},
    {"Requires", kStringArray, offsetof(AttribModTemplate, ppchApplicationRequires), 0, nullptr,
     0},
    {"PrimaryStringList", kStringArray, offsetof(AttribModTemplate, ppchPrimaryStringList), 0,
     nullptr, 0},
    {"SecondaryStringList", kStringArray, offsetof(AttribModTemplate, ppchSecondaryStringList), 0,
     nullptr, 0},
    {"CasterStackType", kInt, offsetof(AttribModTemplate, eCasterStack), 0, ParseCasterStackType,
     0},
    {"StackType", kInt, offsetof(AttribModTemplate, eStack), kStackType_Replace, ParseStackType, 0},
    {"StackLimit", kInt, offsetof(AttribModTemplate, iStackLimit), 2, nullptr, 0},
    {"StackKey", kInt, offsetof(AttribModTemplate, iStackKey), -1, kDefines, 0},
    {"Duration", kF32, offsetof(AttribModTemplate, fDuration), -1, ParseModDuration, 0},
    {"DurationExpr", kStringArray, offsetof(AttribModTemplate, ppchDuration), 0, nullptr, 0},
    {"Magnitude", kF32, offsetof(AttribModTemplate, fMagnitude), 0, kDefines, 0},
    {"MagnitudeExpr", kStringArray, offsetof(AttribModTemplate, ppchMagnitude), 0, nullptr, 0},
    {"RadiusInner", kF32, offsetof(AttribModTemplate, fRadiusInner), -1, nullptr, 0},
    {"RadiusOuter", kF32, offsetof(AttribModTemplate, fRadiusOuter), -1, nullptr, 0},
    {"Suppress", kStructList, offsetof(AttribModTemplate, ppSuppress), sizeof(SuppressPair),
     ParseSuppressPair, 0},
    {"IgnoreSuppressErrors", kString, offsetof(AttribModTemplate, pchIgnoreSuppressErrors), 0,
     nullptr, 0},
    {"ContinuingBits", kIntArray, offsetof(AttribModTemplate, piContinuingBits), 0, kDefines, 0},
    {"ContinuingFX", kFileName, offsetof(AttribModTemplate, pchContinuingFX), 0, nullptr, 0},
    {"ConditionalBits", kIntArray, offsetof(AttribModTemplate, piConditionalBits), 0, kDefines, 0},
    {"ConditionalFX", kFileName, offsetof(AttribModTemplate, pchConditionalFX), 0, nullptr, 0},
    {"CostumeName", kFileName, offsetof(AttribModTemplate, pchCostumeName), 0, nullptr, 0},
    {"Power", kString | kAlias, offsetof(AttribModTemplate, pchReward), 0, nullptr, 0},
    {"Reward", kString, offsetof(AttribModTemplate, pchReward), 0, nullptr, 0},
    {"Params", kString, offsetof(AttribModTemplate, pchParams), 0, nullptr, 0},
    {"EntityDef", kString, offsetof(AttribModTemplate, pchEntityDef), 0, nullptr, 0},
    {"PriorityListDefense", kString, offsetof(AttribModTemplate, pchPriorityListDefense), 0,
     nullptr, 0},
    {"PriorityListOffense", kString, offsetof(AttribModTemplate, pchPriorityListOffense), 0,
     nullptr, 0},
    {"PriorityListPassive", kString, offsetof(AttribModTemplate, pchPriorityListPassive), 0,
     nullptr, 0},
    {"PriorityList", kString | kAlias, offsetof(AttribModTemplate, pchPriorityListPassive), 0,
     nullptr, 0},
    {"DisplayOnlyIfNotZero", kBool, offsetof(AttribModTemplate, bDisplayOnlyIfNotZero), 0,
     ParseBool, 0},
    {"MatchExactPower", kBool, offsetof(AttribModTemplate, bMatchExactPower), 0, ParseBool, 0},
    {"VanishEntOnTimeout", kBool, offsetof(AttribModTemplate, bVanishEntOnTimeout), 0, ParseBool,
     0},
    {"DoNotTint", kBool, offsetof(AttribModTemplate, bDoNotTint), 0, ParseBool, 0},
    {"KeepThroughDeath", kBool, offsetof(AttribModTemplate, bKeepThroughDeath), 0, ParseBool, 0},
    {"DelayEval", kBool, offsetof(AttribModTemplate, bDelayEval), 0, ParseBool, 0},
    {"BoostModAllowed", kInt, offsetof(AttribModTemplate, iBoostModAllowed), 0, kDefines, 0},
    {"EvalFlags", kInt, offsetof(AttribModTemplate, iEvalFlags), 0, nullptr, 0},
    {"ProcsPerMinute", kF32, offsetof(AttribModTemplate, fProcsPerMinute), 0, nullptr, 0},
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};

// An alternative set of effects for one power. The block has no brace rows: the token stands on
// the opening line and the word End closes it. The shared effect rows are expanded with this type
// as owner, so their offsets reach the theme's own fx and leave the power's fx alone. A field
// missing from the theme gets the row's default, not the power's value, so falling back to the
// power is left to the code that uses the theme.
const ParseTableRow ParsePowerCustomFX[] = {
    {"Token", kString | POOL_STRING | STRUCTPARAM, offsetof(PowerCustomFX, pchToken), 0, nullptr,
     0},
    {"AltTheme", kStringArray, offsetof(PowerCustomFX, ppchAltThemes), 0, nullptr, 0},
    {"SourceFile", kCurrentFile, offsetof(PowerCustomFX, fx.pchSourceFile), 0, nullptr, 0},
    {"Category", kString | POOL_STRING, offsetof(PowerCustomFX, pchCategory), 0, nullptr, 0},
    {"DisplayName", kString, offsetof(PowerCustomFX, pchDisplayName), 0, nullptr, 0},
    POWERFX_ROWS(PowerCustomFX),
    {"Palette", kString, offsetof(PowerCustomFX, pchPalette), 0, nullptr, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};

// The opening-line fields come before the "{" row; rows keep the order the cache's schema
// checksum covers.
const ParseTableRow ParsePowerCategory[] = {
    {"SourceFile", kCurrentFile, offsetof(PowerCategory, pchSourceFile), 0, nullptr, 0},
    {"Name", kString | STRUCTPARAM, offsetof(PowerCategory, pchName), 0, nullptr, 0},
    {"{", TOK_START, 0, 0, nullptr, 0},
    {"DisplayName", kString, offsetof(PowerCategory, pchDisplayName), 0, nullptr, 0},
    {"DisplayHelp", kString, offsetof(PowerCategory, pchDisplayHelp), 0, nullptr, 0},
    {"DisplayShortHelp", kString, offsetof(PowerCategory, pchDisplayShortHelp), 0, nullptr, 0},
    {"PowerSets", kStringArray, offsetof(PowerCategory, ppPowerSetNames), 0, nullptr, 0},
    {"", kResolvedList, offsetof(PowerCategory, ppPowerSets), 0, nullptr, 0},
    {"Available", TOK_IGNORE, 0, 0, nullptr, 0},
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};

// Powers lists names only; the unnamed row after it holds the resolved records and is filled by
// linking, not from a keyword. The six lists from Available to MaxDifficulty run parallel to the
// powers: the third number of Available belongs to the third power. Inserting a power in the
// middle therefore means inserting a number at the same place in each list that reaches that far.
// The basePower_Get functions read them through perPowerValue, which copes with short lists.
const ParseTableRow ParseBasePowerSet[] = {
    {"SourceFile", kCurrentFile, offsetof(BasePowerSet, pchSourceFile), 0, nullptr, 0},
    {"FullName", kString | STRUCTPARAM, offsetof(BasePowerSet, pchFullName), 0, nullptr, 0},
    {"{", TOK_START, 0, 0, nullptr, 0},
    {"Name", kString, offsetof(BasePowerSet, pchName), 0, nullptr, 0},
    {"System", kInt, offsetof(BasePowerSet, eSystem), 0, ParsePowerSystem, 0},
    {"Shared", kBool, offsetof(BasePowerSet, bIsShared), 0, ParseBool, 0},
    {"DisplayName", kString, offsetof(BasePowerSet, pchDisplayName), 0, nullptr, 0},
    {"DisplayHelp", kString, offsetof(BasePowerSet, pchDisplayHelp), 0, nullptr, 0},
    {"DisplayShortHelp", kString, offsetof(BasePowerSet, pchDisplayShortHelp), 0, nullptr, 0},
    {"IconName", kString, offsetof(BasePowerSet, pchIconName), 0, nullptr, 0},
    {"CostumeKeys", kStringArray, offsetof(BasePowerSet, ppchCostumeKeys), 0, nullptr, 0},
    {"CostumeParts", kStringArray, offsetof(BasePowerSet, ppchCostumeParts), 0, nullptr, 0},
    {"SetBuyRequires", kStringArray, offsetof(BasePowerSet, ppchSetBuyRequires), 0, nullptr, 0},
    {"SetBuyRequiresFailedText", kString, offsetof(BasePowerSet, pchSetBuyRequiresFailedText), 0,
     nullptr, 0},
    {"ShowInInventory", kInt, offsetof(BasePowerSet, eShowInInventory), kShowPowerSetting_Default,
     ParseShowPowerSetting, 0},
    {"ShowInManage", kBool, offsetof(BasePowerSet, bShowInManage), 1, ParseBool, 0},
    {"ShowInInfo", kBool, offsetof(BasePowerSet, bShowInInfo), 1, ParseBool, 0},
    {"SpecializeAt", kInt, offsetof(BasePowerSet, iSpecializeAt), 0, nullptr, 0},
    {"SpecializeRequires", kStringArray, offsetof(BasePowerSet, ppchSpecializeRequires), 0, nullptr,
     0},
    {"Powers", kStringArray, offsetof(BasePowerSet, ppPowerNames), 0, nullptr, 0},
    {"", kResolvedList, offsetof(BasePowerSet, ppPowers), 0, nullptr, 0},
    {"Available", kIntArray, offsetof(BasePowerSet, piAvailable), 0, nullptr, 0},
    {"AIMaxLevel", kIntArray, offsetof(BasePowerSet, piAIMaxLevel), 0, nullptr, 0},
    {"AIMinRankCon", kIntArray, offsetof(BasePowerSet, piAIMinRankCon), 0, nullptr, 0},
    {"AIMaxRankCon", kIntArray, offsetof(BasePowerSet, piAIMaxRankCon), 0, nullptr, 0},
    {"MinDifficulty", kIntArray, offsetof(BasePowerSet, piMinDifficulty), 0, nullptr, 0},
    {"MaxDifficulty", kIntArray, offsetof(BasePowerSet, piMaxDifficulty), 0, nullptr, 0},
    {"ForceLevelBought", kInt, offsetof(BasePowerSet, iForceLevelBought), -1, nullptr, 0},
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};

// Rows without a stated value don't always mean zero: NumAllowed is 1, MaxBoosts 6,
// BoostLicenseLevel 999, MinSlotLevel -3, MaxSlotLevel 49, MaxBoostLevel 50 and ForceLevelBought
// -1, and flags such as DestroyOnLimit, BoostTradeable, AbusiveBuff and FaceTarget start as true.
// In the FIXED_ARRAY rows the fourth column is a length, 3 floats for the box vectors and 4 bytes
// for HighlightRing, so it must match the member's size. AttribMod, Var and CustomFX each add one
// nested record per block or line. A new field needs a row here, or files can't set it.
const ParseTableRow ParseBasePower[] = {
    {"FullName", kString | STRUCTPARAM, offsetof(BasePower, pchFullName), 0, nullptr, 0},
    {"{", TOK_START, 0, 0, nullptr, 0},
    {"CRCFullName", kInt, offsetof(BasePower, crcFullName), 0, nullptr, 0},
    {"SourceFile", kCurrentFile, offsetof(BasePower, pchSourceFile), 0, nullptr, 0},
    {"Name", kString, offsetof(BasePower, pchName), 0, nullptr, 0},
    {"SourceName", kString, offsetof(BasePower, pchSourceName), 0, nullptr, 0},
    {"System", kInt, offsetof(BasePower, eSystem), 0, ParsePowerSystem, 0},
    {"AutoIssue", kBool, offsetof(BasePower, bAutoIssue), 0, ParseBool, 0},
    {"AutoIssueSaveLevel", kBool, offsetof(BasePower, bAutoIssueSaveLevel), 0, ParseBool, 0},
    {"Free", kBool, offsetof(BasePower, bFree), 0, ParseBool, 0},
    {"DisplayName", kString, offsetof(BasePower, pchDisplayName), 0, nullptr, 0},
    {"DisplayHelp", kString, offsetof(BasePower, pchDisplayHelp), 0, nullptr, 0},
    {"DisplayShortHelp", kString, offsetof(BasePower, pchDisplayShortHelp), 0, nullptr, 0},
    {"DisplayCasterHelp", kString | kAlias, offsetof(BasePower, pchDisplayHelp), 0, nullptr, 0},
    {"DisplayCasterShortHelp", kString | kAlias, offsetof(BasePower, pchDisplayShortHelp), 0,
     nullptr, 0},
    {"DisplayTargetHelp", kString, offsetof(BasePower, pchDisplayTargetHelp), 0, nullptr, 0},
    {"DisplayTargetShortHelp", kString, offsetof(BasePower, pchDisplayTargetShortHelp), 0, nullptr,
     0},
    {"DisplayAttackerAttack", kString, offsetof(BasePower, pchDisplayAttackerAttack), 0, nullptr,
     0},
    {"DisplayAttackerAttackFloater", kString, offsetof(BasePower, pchDisplayAttackerAttackFloater),
     0, nullptr, 0},
    {"DisplayAttackerHit", kString, offsetof(BasePower, pchDisplayAttackerHit), 0, nullptr, 0},
    {"DisplayVictimHit", kString, offsetof(BasePower, pchDisplayVictimHit), 0, nullptr, 0},
    {"DisplayConfirm", kString, offsetof(BasePower, pchDisplayConfirm), 0, nullptr, 0},
    {"FloatRewarded", kString, offsetof(BasePower, pchFloatRewarded), 0, nullptr, 0},
    {"DisplayPowerDefenseFloat", kString, offsetof(BasePower, pchDisplayPowerDefenseFloat), 0,
     nullptr, 0},
    {"IconName", kString, offsetof(BasePower, pchIconName), 0, nullptr, 0},
    {"FXName", TOK_IGNORE, 0, 0, nullptr, 0},
    {"Type", kInt, offsetof(BasePower, eType), 0, ParsePowerType, 0},
    {"NumAllowed", kInt, offsetof(BasePower, iNumAllowed), 1, nullptr, 0},
    {"AttackTypes", kIntArray, offsetof(BasePower, pAttackTypes), 0, kDefines, 0},
    {"BuyRequires", kStringArray, offsetof(BasePower, ppchBuyRequires), 0, nullptr, 0},
    {"ActivateRequires", kStringArray, offsetof(BasePower, ppchActivateRequires), 0, nullptr, 0},
    {"SlotRequires", kStringArray, offsetof(BasePower, ppchSlottingRequires), 0, nullptr, 0},
    {"TargetRequires", kStringArray, offsetof(BasePower, ppchTargetRequires), 0, nullptr, 0},
    {"RewardRequires", kStringArray, offsetof(BasePower, ppchRewardRequires), 0, nullptr, 0},
    {"AuctionRequires", kStringArray, offsetof(BasePower, ppchAuctionRequires), 0, nullptr, 0},
    {"RewardFallback", kString, offsetof(BasePower, pchRewardFallback), 0, nullptr, 0},
    {"Accuracy", kF32, offsetof(BasePower, fAccuracy), 0, nullptr, 0},
    {"NearGround", kBool, offsetof(BasePower, bNearGround), 0, ParseBool, 0},
    {"TargetNearGround", kBool, offsetof(BasePower, bTargetNearGround), kNotGiven, ParseBool, 0},
    {"CastableAfterDeath", kInt, offsetof(BasePower, eDeathCastableSetting), 0,
     ParseCastableAfterDeath, 0},
    {"CastThroughHold", kBool, offsetof(BasePower, bCastThroughHold), 0, ParseBool, 0},
    {"CastThroughSleep", kBool, offsetof(BasePower, bCastThroughSleep), 0, ParseBool, 0},
    {"CastThroughStun", kBool, offsetof(BasePower, bCastThroughStun), 0, ParseBool, 0},
    {"CastThroughTerrorize", kBool, offsetof(BasePower, bCastThroughTerrorize), 0, ParseBool, 0},
    {"ToggleIgnoreHold", kBool, offsetof(BasePower, bToggleIgnoreHold), 0, ParseBool, 0},
    {"ToggleIgnoreSleep", kBool, offsetof(BasePower, bToggleIgnoreSleep), 0, ParseBool, 0},
    {"ToggleIgnoreStun", kBool, offsetof(BasePower, bToggleIgnoreStun), 0, ParseBool, 0},
    {"IgnoreLevelBought", kBool, offsetof(BasePower, bIgnoreLevelBought), 0, ParseBool, 0},
    {"ShootThroughUntouchable", kBool, offsetof(BasePower, bShootThroughUntouchable), 0, ParseBool,
     0},
    {"InterruptLikeSleep", kBool, offsetof(BasePower, bInterruptLikeSleep), 0, ParseBool, 0},
    {"AIReport", kInt, offsetof(BasePower, eAIReport), 0, ParseAIReport, 0},
    {"EffectArea", kInt, offsetof(BasePower, eEffectArea), 0, ParseEffectArea, 0},
    {"MaxTargetsHit", kInt, offsetof(BasePower, iMaxTargetsHit), 0, nullptr, 0},
    {"Radius", kF32, offsetof(BasePower, fRadius), 0, nullptr, 0},
    {"Arc", kF32, offsetof(BasePower, fArc), 0, nullptr, 0},
    {"BoxOffset", kF32 | FIXED_ARRAY, offsetof(BasePower, vecBoxOffset), 3, nullptr, 0},
    {"BoxSize", kF32 | FIXED_ARRAY, offsetof(BasePower, vecBoxSize), 3, nullptr, 0},
    {"Range", kF32, offsetof(BasePower, fRange), 0, nullptr, 0},
    {"RangeSecondary", kF32, offsetof(BasePower, fRangeSecondary), 0, nullptr, 0},
    {"TimeToActivate", kF32, offsetof(BasePower, fTimeToActivate), 0, nullptr, 0},
    {"RechargeTime", kF32, offsetof(BasePower, fRechargeTime), 0, nullptr, 0},
    {"ActivatePeriod", kF32, offsetof(BasePower, fActivatePeriod), 0, nullptr, 0},
    {"EnduranceCost", kF32, offsetof(BasePower, fEnduranceCost), 0, nullptr, 0},
    {"InsightCost", kF32 | kAlias, offsetof(BasePower, fInsightCost), 0, nullptr, 0},
    {"IdeaCost", kF32, offsetof(BasePower, fInsightCost), 0, nullptr, 0},
    {"TimeToConfirm", kInt, offsetof(BasePower, iTimeToConfirm), 0, nullptr, 0},
    {"SelfConfirm", kInt, offsetof(BasePower, iSelfConfirm), 0, nullptr, 0},
    {"ConfirmRequires", kStringArray, offsetof(BasePower, ppchConfirmRequires), 0, nullptr, 0},
    {"DestroyOnLimit", kBool, offsetof(BasePower, bDestroyOnLimit), 1, ParseBool, 0},
    {"StackingUsage", kBool, offsetof(BasePower, bStackingUsage), 0, ParseBool, 0},
    {"NumCharges", kInt, offsetof(BasePower, iNumCharges), 0, nullptr, 0},
    {"MaxNumCharges", kInt, offsetof(BasePower, iMaxNumCharges), 0, nullptr, 0},
    {"UsageTime", kF32, offsetof(BasePower, fUsageTime), 0, nullptr, 0},
    {"MaxUsageTime", kF32, offsetof(BasePower, fMaxUsageTime), 0, nullptr, 0},
    {"Lifetime", kF32, offsetof(BasePower, fLifetime), 0, nullptr, 0},
    {"MaxLifetime", kF32, offsetof(BasePower, fMaxLifetime), 0, nullptr, 0},
    {"LifetimeInGame", kF32, offsetof(BasePower, fLifetimeInGame), 0, nullptr, 0},
    {"MaxLifetimeInGame", kF32, offsetof(BasePower, fMaxLifetimeInGame), 0, nullptr, 0},
    {"InterruptTime", kF32, offsetof(BasePower, fInterruptTime), 0, nullptr, 0},
    {"TargetVisibility", kInt, offsetof(BasePower, eTargetVisibility), 0, ParseTargetVisibility,
     0},
    {"Target", kInt, offsetof(BasePower, eTargetType), 0, ParseTargetType, 0},
    {"TargetSecondary", kInt, offsetof(BasePower, eTargetTypeSecondary), 0, ParseTargetType, 0},
    {"EntsAutoHit", kIntArray, offsetof(BasePower, pAutoHit), 0, ParseTargetType, 0},
    {"EntsAffected", kIntArray, offsetof(BasePower, pAffected), 0, ParseTargetType, 0},
    {"TargetsThroughVisionPhase", kBool, offsetof(BasePower, bTargetsThroughVisionPhase), 0,
     ParseBool, 0},
    {"BoostsAllowed", kIntArray, offsetof(BasePower, pBoostsAllowed), 0, kDefines, 0},
    {"GroupMembership", kIntArray, offsetof(BasePower, pGroupMembership), 0, kDefines, 0},
    {"ModesRequired", kIntArray, offsetof(BasePower, pModesRequired), 0, kDefines, 0},
    {"ModesDisallowed", kIntArray, offsetof(BasePower, pModesDisallowed), 0, kDefines, 0},
    {"AIGroups", kStringArray, offsetof(BasePower, ppchAIGroups), 0, nullptr, 0},
    {"AttribMod", kStructList, offsetof(BasePower, ppTemplates), sizeof(AttribModTemplate),
     ParseAttribModTemplate, 0},
    {"IgnoreStrength", kBool, offsetof(BasePower, bIgnoreStrength), 0, ParseBool, 0},
    {"IgnoreStr", kBool | kAlias, offsetof(BasePower, bIgnoreStrength), 0, ParseBool, 0},
    {"ShowBuffIcon", kBool, offsetof(BasePower, bShowBuffIcon), kNotGiven, ParseBool, 0},
    {"ShowInInventory", kInt, offsetof(BasePower, eShowInInventory), kShowPowerSetting_Default,
     ParseShowPowerSetting, 0},
    {"ShowInManage", kBool, offsetof(BasePower, bShowInManage), 1, ParseBool, 0},
    {"ShowInInfo", kBool, offsetof(BasePower, bShowInInfo), 1, ParseBool, 0},
    {"Deletable", kBool, offsetof(BasePower, bDeletable), 0, ParseBool, 0},
    {"Tradeable", kBool, offsetof(BasePower, bTradeable), 0, ParseBool, 0},
    {"MaxBoosts", kInt, offsetof(BasePower, iMaxBoosts), 6, nullptr, 0},
    {"DoNotSave", kBool, offsetof(BasePower, bDoNotSave), 0, ParseBool, 0},
    {"DoesNotExpire", kBool | kAlias, offsetof(BasePower, bBoostIgnoreEffectiveness), 0, ParseBool,
     0},
    {"BoostIgnoreEffectiveness", kBool, offsetof(BasePower, bBoostIgnoreEffectiveness), 0,
     ParseBool, 0},
    {"BoostAlwaysCountForSet", kBool, offsetof(BasePower, bBoostAlwaysCountForSet), 0, ParseBool,
     0},
    {"BoostTradeable", kBool, offsetof(BasePower, bBoostTradeable), 1, ParseBool, 0},
    {"BoostCombinable", kBool, offsetof(BasePower, bBoostCombinable), 1, ParseBool, 0},
    {"BoostBoostable", kBool, offsetof(BasePower, bBoostBoostable), 0, ParseBool, 0},
    {"BoostUsePlayerLevel", kBool, offsetof(BasePower, bBoostUsePlayerLevel), 0, ParseBool, 0},
    {"BoostAccountBound", kBool, offsetof(BasePower, bBoostAccountBound), 0, ParseBool, 0},
    {"BoostCatalystConversion", kString, offsetof(BasePower, pchBoostCatalystConversion), 0,
     nullptr, 0},
    {"BoostLicenseLevel", kInt, offsetof(BasePower, iBoostInventionLicenseLevel), 999, nullptr, 0},
    {"MinSlotLevel", kInt, offsetof(BasePower, iMinSlotLevel), -3, nullptr, 0},
    {"MaxSlotLevel", kInt, offsetof(BasePower, iMaxSlotLevel), 49, nullptr, 0},
    {"MaxBoostLevel", kInt, offsetof(BasePower, iMaxBoostLevel), 50, nullptr, 0},
    {"Var", kStructList, offsetof(BasePower, ppVars), sizeof(PowerVar), ParsePowerVar, 0},
    {"ToggleDroppable", kInt, offsetof(BasePower, eToggleDroppable), 0, ParseToggleDroppable, 0},
    {"TogglesDroppable", kInt | kAlias, offsetof(BasePower, eToggleDroppable), 0,
     ParseToggleDroppable, 0},
    {"StrengthsDisallowed", kIntArray, offsetof(BasePower, pStrengthsDisallowed), 0, kDefines, 0},
    {"ProcMainTargetOnly", kBool, offsetof(BasePower, bProcMainTargetOnly), 0, ParseBool, 0},
    {"AnimMainTargetOnly", kBool, offsetof(BasePower, bAnimMainTargetOnly), 0, ParseBool, 0},
    {"HighlightEval", kStringArray, offsetof(BasePower, ppchHighlightEval), 0, nullptr, 0},
    {"HighlightIcon", kString, offsetof(BasePower, pchHighlightIcon), 0, nullptr, 0},
    {"HighlightRing", TOK_U8 | FIXED_ARRAY, offsetof(BasePower, rgbaHighlightRing), 4, nullptr, 0},
    {"TravelSuppression", kF32, offsetof(BasePower, fTravelSuppression), 0, nullptr, 0},
    {"PreferenceMultiplier", kF32, offsetof(BasePower, fPreferenceMultiplier), 1, nullptr, 0},
    {"DontSetStance", kBool, offsetof(BasePower, bDontSetStance), 0, ParseBool, 0},
    {"PointValue", kF32, offsetof(BasePower, fPointValue), 0, nullptr, 0},
    {"PointMultiplier", kF32, offsetof(BasePower, fPointMultiplier), 0, nullptr, 0},
    {"ChainIntoPower", kString, offsetof(BasePower, pchChainIntoPower), 0, nullptr, 0},
    {"InstanceLocked", kBool, offsetof(BasePower, bInstanceLocked), 0, ParseBool, 0},
    {"IsEnvironmentHit", kBool, offsetof(BasePower, bIsEnvironmentHit), 0, ParseBool, 0},
    {"ShuffleTargets", kBool, offsetof(BasePower, bShuffleTargets), 0, ParseBool, 0},
    {"ForceLevelBought", kInt, offsetof(BasePower, iForceLevelBought), -1, nullptr, 0},
    {"RefreshesOnActivePlayerChange", kBool, offsetof(BasePower, bRefreshesOnActivePlayerChange),
     0, ParseBool, 0},
    {"PowerRedirector", kBool, offsetof(BasePower, bPowerRedirector), 0, ParseBool, 0},
    {"Cancelable", kBool, offsetof(BasePower, bCancelable), 0, ParseBool, 0},
    {"IgnoreToggleMaxDistance", kBool, offsetof(BasePower, bIgnoreToggleMaxDistance), 0, ParseBool,
     0},
    {"ServerTrayPriority", kInt, offsetof(BasePower, iServerTrayPriority), 0, nullptr, 0},
    {"AbusiveBuff", kBool, offsetof(BasePower, bAbusiveBuff), 1, ParseBool, 0},
    {"PositionCenter", kInt, offsetof(BasePower, ePositionCenter), 0, ParseModTarget, 0},
    {"PositionDistance", kF32, offsetof(BasePower, fPositionDistance), 0, nullptr, 0},
    {"PositionHeight", kF32, offsetof(BasePower, fPositionHeight), 0, nullptr, 0},
    {"PositionYaw", kF32, offsetof(BasePower, fPositionYaw), 0, nullptr, 0},
    {"FaceTarget", kBool, offsetof(BasePower, bFaceTarget), 1, ParseBool, 0},
    {"VisualFX", kFileName, offsetof(BasePower, fx.pchSourceFile), 0, nullptr, 0},
    POWERFX_ROWS(BasePower),
    {"CustomFX", kStructList, offsetof(BasePower, ppCustomFX), sizeof(PowerCustomFX),
     ParsePowerCustomFX, 0},
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};

#undef POWERFX_ROWS

// ---- Look-ups ----

int basePower_GetVarIndex(const BasePower* power, const char* name) {
    // A null power or name gives the same -1 as a name that isn't found, so callers need one test
    // before using the result as an index.
    if (!power || !name) return -1;
    // Searches in list order, so of two variables with the same name the first one counts.
    for (int i = 0; i < eaSize(&power->ppVars); ++i) {
        const PowerVar* var = power->ppVars[i];
        // Returns the index written in the file, not the loop position. If the first entry was
        // given as "Var 3 Power 0 10", asking for "power" returns 3, not 0. The comparison ignores
        // case, and null entries or entries without a name are passed over.
        if (var && var->pchName && nocase::equal(var->pchName, name)) return var->iIndex;
    }
    // Callers must check for this value before indexing: it is the answer for an unknown name.
    return -1;
}

// Finds a template by its Name line, ignoring case. The result points to the record in the power's
// own list, so it must not be freed by the caller or kept longer than the power.
const AttribModTemplate* basePower_GetAttribMod(const BasePower* power, const char* name) {
    if (!power || !name) return nullptr;
    // Names needn't be unique. The first match in file order is returned, so a later template with
    // the same name can't be reached this way.
    for (int i = 0; i < eaSize(&power->ppTemplates); ++i) {
        const AttribModTemplate* mod = power->ppTemplates[i];
        // Name is optional in a template. Those without one are skipped here and remain reachable
        // only through ppTemplates.
        if (mod && mod->pchName && nocase::equal(mod->pchName, name)) return mod;
    }
    // Null means no template of that name, and also a null power or name.
    return nullptr;
}

namespace {

// The set's array entry at the power's index in its set, or the fallback.
int perPowerValue(const BasePower* power, int* const BasePowerSet::*array, int fallback) {
    // psetParent is set by linking, not by a table row, so a power that isn't linked to a set gets
    // the fallback instead of a crash.
    if (!power || !power->psetParent) return fallback;
    // The member pointer picks which of the set's lists to read, so the six getters below share
    // one set of checks and differ only in list and fallback.
    int* const values = power->psetParent->*array;
    // The index is the power's place within its set. It has to agree with the order of the set's
    // Powers list, or the value of a neighbouring power is returned.
    int index = power->id.ipow;
    // A list may be shorter than the set: with three numbers given, the power at index 5 gets the
    // fallback. A negative index does too, which keeps both ends of the array access in bounds.
    if (index < 0 || index >= eaSize(&values)) return fallback;
    // A stored value is returned as it is, 0 included. A getter that gives 0 a special meaning has
    // to do so itself, as basePower_GetAIMaxLevel does.
    return values[index];
}

}  // namespace

// With no entry the answer is 0, the same as an explicit 0 in the list, so the caller can't tell
// the two apart.
int basePower_GetAvailable(const BasePower* power) {
    return perPowerValue(power, &BasePowerSet::piAvailable, 0);
}
int basePower_GetAIMaxLevel(const BasePower* power) {
    // A missing entry counts as no upper limit, expressed as 9999, so callers can compare levels
    // without a special case.
    int level = perPowerValue(power, &BasePowerSet::piAIMaxLevel, 9999);
    // An explicit 0 also means no limit. This lets a set fill the gap for an early power in order
    // to limit a later one: with the list 0, 20 the power at index 0 gets 9999, index 1 gets 20,
    // and index 2, past the end, gets 9999.
    return level == 0 ? 9999 : level;
}
// The fallback is a very low number so that a missing minimum excludes nothing in an ordinary
// comparison. A stored 0 is kept as a real minimum, unlike in basePower_GetAIMaxLevel.
int basePower_GetAIMinRankCon(const BasePower* power) {
    return perPowerValue(power, &BasePowerSet::piAIMinRankCon, -9999);
}
// The counterpart of the minimum, with a very high fallback. A stored 0 is a real maximum here and
// is not turned into 9999.
int basePower_GetAIMaxRankCon(const BasePower* power) {
    return perPowerValue(power, &BasePowerSet::piAIMaxRankCon, 9999);
}
// The fallback is 2, not an extreme value as in the rank getters. A set that wants a lower minimum
// must write it out for that power: a listed 0 comes back as 0, while a missing entry comes back
// as 2.
int basePower_GetMinDifficulty(const BasePower* power) {
    return perPowerValue(power, &BasePowerSet::piMinDifficulty, 2);
}
// A missing entry leaves the upper end open at 9999. As 0 is returned unchanged, a set can't use
// it as a filler for no limit in this list; it has to write a large number.
int basePower_GetMaxDifficulty(const BasePower* power) {
    return perPowerValue(power, &BasePowerSet::piMaxDifficulty, 9999);
}

// 90 degrees gives about 1.5707964 and 180 gives about 3.1415927. The angle isn't wrapped or
// clamped, so -90 stays negative and 720 gives about 12.566371. Doing the steps in float would
// round more than once and could change the last bit of the result, and with it comparisons at the
// edge of a cone.
float basePower_RadiansFromDegrees(float degrees) {
    // The factor the data were tuned with: pi times 1/180 in double, then rounded once.
    return float(double(degrees) * 3.141592653589793 * 0.005555555555555556);
}
