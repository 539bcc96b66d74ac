// The definition defines and the order in which they are built.
#include "character/powerdefines.h"

#include <cstdio>
#include <string>

#include "character/attribnames.h"
#include "character/charattribs.h"
#include "character/origins.h"
#include "core/earray.h"
#include "core/nocase.h"
#include "entity/entservices.h"
#include "textparser/textparser.h"

// Builds one table that maps words to numbers, held as text, for parser rows that accept names.
// powerDefines_Build discards the previous table and adds the words group by group: addNumber
// writes single values, addNumberedNames writes attribute names in two forms, and addPositions
// writes list positions. They share this one global rather than passing a context around. A name
// added twice keeps its first value, so the order of the steps in the build is part of the result.
DefineContext* g_PowerDefines = nullptr;

// The row takes the address of g_PowerDefines, not its value, so this constant list can exist
// before a context does and still reaches the new one after a rebuild.
const StaticDefine ParsePowerDefines[] = {
    staticDefineContext(&g_PowerDefines),
    staticDefineEnd(),
};

namespace {

// The codes continue the attribute offsets past the 460-byte record. Two pairs share a code.
constexpr StaticDefine kSpecialAttribCodes[] = {
    staticDefineInt("kTranslucency", kSpecialAttrib_Translucency),
    staticDefineInt("kEntCreate", kSpecialAttrib_EntCreate),
    staticDefineInt("kClearDamagers", kSpecialAttrib_ClearDamagers),
    staticDefineInt("kSilentKill", kSpecialAttrib_SilentKill),
    staticDefineInt("kXPDebtProtection", kSpecialAttrib_XPDebtProtection),
    staticDefineInt("kSetMode", kSpecialAttrib_SetMode),
    staticDefineInt("kSetCostume", kSpecialAttrib_SetCostume),
    staticDefineInt("kGlide", kSpecialAttrib_Glide),
    staticDefineInt("kNull", kSpecialAttrib_Null),
    staticDefineInt("kEvade", kSpecialAttrib_Null),
    staticDefineInt("kAvoid", kSpecialAttrib_Avoid),
    staticDefineInt("kReward", kSpecialAttrib_Reward),
    staticDefineInt("kXPDebt", kSpecialAttrib_XPDebt),
    staticDefineInt("kDropToggles", kSpecialAttrib_DropToggles),
    staticDefineInt("kGrantPower", kSpecialAttrib_GrantPower),
    staticDefineInt("kGrantBoostedPower", kSpecialAttrib_GrantBoostedPower),
    staticDefineInt("kRevokePower", kSpecialAttrib_RevokePower),
    staticDefineInt("kUnsetMode", kSpecialAttrib_UnsetMode),
    staticDefineInt("kGlobalChanceMod", kSpecialAttrib_GlobalChanceMod),
    staticDefineInt("kPowerChanceMod", kSpecialAttrib_PowerChanceMod),
    staticDefineInt("kViewAttrib", kSpecialAttrib_ViewAttrib),
    staticDefineInt("kRewardSource", kSpecialAttrib_RewardSource),
    staticDefineInt("kRewardSourceTeam", kSpecialAttrib_RewardSourceTeam),
    staticDefineInt("kClearFog", kSpecialAttrib_ClearFog),
    staticDefineInt("kPhase", kSpecialAttrib_CombatPhase),
    staticDefineInt("kCombatPhase", kSpecialAttrib_CombatPhase),
    staticDefineInt("kCombatModShift", kSpecialAttrib_CombatModShift),
    staticDefineInt("kRechargePower", kSpecialAttrib_RechargePower),
    staticDefineInt("kVisionPhase", kSpecialAttrib_VisionPhase),
    staticDefineInt("kNinjaRun", kSpecialAttrib_NinjaRun),
    staticDefineInt("kWalk", kSpecialAttrib_Walk),
    staticDefineInt("kBeastRun", kSpecialAttrib_BeastRun),
    staticDefineInt("kSteamJump", kSpecialAttrib_SteamJump),
    staticDefineInt("kDesignerStatus", kSpecialAttrib_DesignerStatus),
    staticDefineInt("kHoverBoard", kSpecialAttrib_HoverBoard),
    staticDefineInt("kExclusiveVisionPhase", kSpecialAttrib_ExclusiveVisionPhase),
    staticDefineInt("kSetSZEValue", kSpecialAttrib_SetSZEValue),
    staticDefineInt("kAddBehavior", kSpecialAttrib_AddBehavior),
    staticDefineInt("kPowerRedirect", kSpecialAttrib_PowerRedirect),
    staticDefineInt("kMagicCarpet", kSpecialAttrib_MagicCarpet),
    staticDefineInt("kTokenAdd", kSpecialAttrib_TokenAdd),
    staticDefineInt("kTokenSet", kSpecialAttrib_TokenSet),
    staticDefineInt("kTokenClear", kSpecialAttrib_TokenClear),
    staticDefineInt("kLuaExec", kSpecialAttrib_LuaExec),
    staticDefineInt("kForceMove", kSpecialAttrib_ForceMove),
    staticDefineInt("kParkourRun", kSpecialAttrib_ParkourRun),
    staticDefineEnd(),
};
// 46 names plus the end row. Adding or dropping a name stops compilation here until the count is
// changed with it.
static_assert(sizeof(kSpecialAttribCodes) / sizeof(kSpecialAttribCodes[0]) == 46 + 1);

// The weapon and movement words whose sequencer bits the power files name as SEQBITS_.
constexpr const char* kSeqBitWords[] = {
    "CLAW",   "KUNGFU", "GUN",   "BLADE",    "BLUNT", "HANDGUN",
    "COMBAT", "WEAPON", "SPEED", "TELEPORT", "CARRY", "CLUB",
};

// Values go into the context as text. The longest 32-bit value, -2147483648, needs 12 bytes with
// its terminator, so 16 are enough.
void addNumber(const std::string& name, int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    defineContextAdd(g_PowerDefines, name.c_str(), text);
}

// Treats a null entry, a null name and an empty name alike. Without it an empty name would be
// added as the bare word "k".
bool hasName(const AttribName* entry) {
    return entry && entry->pchName && entry->pchName[0];
}

// The byte offset of the attribute field with that keyword (any case), or -1.
int attribFieldOffset(const char* keyword) {
    for (const ParseTableRow* row = ParseCharacterAttributes; !parseRowIsEnd(*row); ++row) {
        // Rows of other types can't match, even with the same keyword, so the result is the offset
        // of a float field.
        if (tokenTypeOf(row->type) == TOK_F32 && nocase::equal(row->name, keyword))
            return int(row->offset);
    }
    // 0 is a possible offset, so a miss needs a negative value.
    return -1;
}

// A numbered list (damage, elusivity, defense): the name reads as the attribute's keyword and,
// with "k" before it, as the attribute's offset.
void addNumberedNames(AttribName* const* list, const char* keywordFormat) {
    for (int i = 0; i < eaSize(&list); ++i) {
        // A skipped entry still uses up its index: if entry 1 has no name, entry 2 still maps to
        // number 02.
        if (!hasName(list[i])) continue;
        char keyword[32];
        // Pads to two digits: index 3 gives DamageType03 and index 12 gives DamageType12, the
        // spelling that attribFieldOffset then looks for.
        std::snprintf(keyword, sizeof keyword, keywordFormat, i);
        defineContextAdd(g_PowerDefines, list[i]->pchName, keyword);
        int offset = attribFieldOffset(keyword);
        // An index without a matching float field keeps its plain name and gets no "k" form.
        if (offset >= 0) addNumber(std::string("k") + list[i]->pchName, offset);
    }
}

// Position j gets first + j, and unnamed entries keep their place: with first = 5, the entry at 2
// becomes 7.
void addPositions(AttribName* const* list, int first) {
    for (int j = 0; j < eaSize(&list); ++j) {
        if (hasName(list[j])) addNumber(std::string("k") + list[j]->pchName, first + j);
    }
}

}  // namespace

// The pointer is cleared so that ParsePowerDefines can't lead a look-up into the freed context.
void powerDefines_Destroy() {
    defineContextDestroy(g_PowerDefines);
    g_PowerDefines = nullptr;
}

// Reads g_AttribNames and g_CharacterOrigins as they are now, so both must be filled beforehand.
// Later changes to them show up only after another build.
void powerDefines_Build() {
    powerDefines_Destroy();
    g_PowerDefines = defineContextCreate(nullptr, kPowerDefinesTableSize);

    DefineAddIntList(kSpecialAttribCodes, g_PowerDefines);

    const EntAnimationServices& anim = entSvcAnimation();
    // Both animation services are optional. Without one, its group of names is left out and the
    // build goes on.
    if (anim.forEachStateBit) {
        anim.forEachStateBit(
            [](const char* name, int number, void*) {
                if (name && name[0]) addNumber(std::string("ANIM_") + name, number);
            },
            nullptr);
    }
    if (anim.stateBitFromName) {
        for (const char* word : kSeqBitWords)
            addNumber(std::string("SEQBITS_") + word, anim.stateBitFromName(word));
    }

    // Every float field, the second keyword of a pair included.
    for (const ParseTableRow* row = ParseCharacterAttributes; !parseRowIsEnd(*row); ++row) {
        if (tokenTypeOf(row->type) == TOK_F32)
            addNumber(std::string("k") + row->name, int(row->offset));
    }

    // A name found in both the damage and the defense list keeps its damage keyword and offset,
    // because damage is added first.
    addNumberedNames(g_AttribNames.ppDamage, "DamageType%02d");
    addNumberedNames(g_AttribNames.ppElusivity, "Elusivity%02d");
    addNumberedNames(g_AttribNames.ppDefense, "DefenseType%02d");

    // Origin enhancements come first among the enhancement kinds; the other boosts follow.
    CharacterOrigin* const* origins = g_CharacterOrigins.ppOrigins;
    int originCount = eaSize(&origins);
    for (int i = 0; i < originCount; ++i) {
        if (origins[i] && origins[i]->pchName && origins[i]->pchName[0])
            addNumber(std::string("k") + origins[i]->pchName + "_Boost", i);
    }
    // With 5 origins, these take 0 to 4 and the first boost gets 5. Unnamed origins count too.
    addPositions(g_AttribNames.ppBoost, originCount);

    // Groups, modes and stacking keys each start again at 0, so a number has meaning only together
    // with the field that stores it.
    addPositions(g_AttribNames.ppGroup, 0);
    addPositions(g_AttribNames.ppMode, 0);
    addPositions(g_AttribNames.ppStackKey, 0);
}
