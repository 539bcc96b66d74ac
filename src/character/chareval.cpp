// The entity field words, the requires context and its vocabulary.
#include "character/chareval.h"
#include "core/standin.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "character/boost.h"
#include "character/character.h"
#include "character/charlinks.h"
#include "character/classes.h"
#include "character/genericinv.h"
#include "character/inspiration.h"
#include "character/origins.h"
#include "character/powerdefines.h"
#include "character/powerdefs.h"
#include "character/powerdict.h"
#include "character/powers.h"
#include "character/rewardtoken.h"
#include "core/earray.h"
#include "entity/entservices.h"
#include "core/estring.h"
#include "core/nocase.h"
#include "core/staticdefine.h"
#include "core/stashtable.h"
#include "core/tokenize.h"
#include "system/error.h"
#include "system/timing.h"
#include "textparser/eval.h"

namespace {

// The level the "level" word reads for one character while a CharEvalLevelScope lives.
const Character* g_judgedCharacter = nullptr;
// Counted from 0 like Character::level, and meaningful only for the character held in
// g_judgedCharacter.
int g_judgedLevel = 0;

// The match is by pointer, and c must not be null unless a null is being judged. Only the "level"
// word comes through here; "maxsecuritylevel" reads the stored level directly and ignores the
// override.
int levelOf(const Character* c) { return c == g_judgedCharacter ? g_judgedLevel : c->level; }

constexpr char kEntityVar[] = "Entity";
constexpr char kTaskVar[] = "Task";

// The one context that requires expressions run in, null until chareval_Init. Its variables,
// stacks and pending error text are shared by successive runs, which is why a run has to rebind
// and clear first and why a second run inside a running one is refused.
EvalContext* g_requires;

// ---- Field words ----

enum Field : int {
    kInTaskforce,
    kLevel,
    kLevelingPact,
    kAccessLevel,
    kCombatLevel,
    kSecurityLevel,
    kMaxSecurityLevel,
    kSupergroup,
    kHitPointsPercent,
    kAbsorbPercent,
    kEndurancePercent,
    kIsPet,
    kOrigin,
    kEntRef,
    kGender,
    kType,
    kTypeByLocation,
    kSubType,
    kDizavozirnProgress,
    kAlignment,
    kAllyId,
    kGroup,
    kEntType,
    kCostume,
    kCurCostume,
    kSupergroupRank,
    kSupergroupMode,
    kReputation,
    kCanEnterHeroZone,
    kCanEnterVillainZone,
    kCanEnterRoreduzaroZone,
    kCanEnterRoreduzaroTutorial,
};

// Maps spellings to fields, and two spellings may share one field. "kHitPoints" and "kHitPoints%"
// both give the percentage; the raw number needs a prefix such as "cur.kHitPoints", which is not
// in this table and so falls through to the attribute look-up. A new row also means raising the
// count asserted below.
constexpr struct {
    const char* word;
    Field field;
} kFieldWords[] = {
    {"InTaskforce", kInTaskforce},
    {"level", kLevel},
    {"levelingpact", kLevelingPact},
    {"accesslevel", kAccessLevel},
    {"combatlevel", kCombatLevel},
    {"securitylevel", kSecurityLevel},
    {"maxsecuritylevel", kMaxSecurityLevel},
    {"Supergroup", kSupergroup},
    {"kHitPoints", kHitPointsPercent},
    {"kHitPoints%", kHitPointsPercent},
    {"kAbsorb", kAbsorbPercent},
    {"kEndurance", kEndurancePercent},
    {"kEndurance%", kEndurancePercent},
    {"ispet", kIsPet},
    {"origin", kOrigin},
    {"entref", kEntRef},
    {"gender", kGender},
    {"type", kType},
    {"typebylocation", kTypeByLocation},
    {"subtype", kSubType},
    {"dizavozirnprogress", kDizavozirnProgress},
    {"alignment", kAlignment},
    {"allyID", kAllyId},
    {"group", kGroup},
    {"enttype", kEntType},
    {"costume", kCostume},
    {"curcostume", kCurCostume},
    {"SupergroupRank", kSupergroupRank},
    {"SupergroupMode", kSupergroupMode},
    {"reputation", kReputation},
    {"CanEnterHeroZone", kCanEnterHeroZone},
    {"CanEnterVillainZone", kCanEnterVillainZone},
    {"CanEnterRoreduzaroZone", kCanEnterRoreduzaroZone},
    {"CanEnterRoreduzaroTutorial", kCanEnterRoreduzaroTutorial},
};
static_assert(sizeof kFieldWords / sizeof kFieldWords[0] == 34, "34 field words");

// The field a word names (case ignored).
bool findFieldWord(const char* word, Field* field) {
    // Built once, on the first call. The word array has to be declared before the index, since
    // members are initialized in declaration order and fill() writes into the array while the
    // index is being constructed. The extra element stays null and ends the list.
    static const struct Index {
        const char* words[std::size(kFieldWords) + 1] = {};
        nocase::WordIndex index{fill()};
        const char* const* fill() {
            for (size_t i = 0; i < std::size(kFieldWords); ++i) words[i] = kFieldWords[i].word;
            return words;
        }
    } s_index;
    const int row = s_index.index.find(word);
    if (row < 0) return false;
    *field = kFieldWords[row].field;
    return true;
}
static_assert(sizeof kFieldWords / sizeof kFieldWords[0] < 255, "row indices fit a byte");

// A word and the stored number it stands for. The lists are searched by number, so the order of
// their rows carries no meaning and gaps are allowed.
struct NameOf {
    const char* word;
    int value;
};

constexpr NameOf kGenders[] = {{"undefined", 0}, {"neuter", 1}, {"male", 2}, {"female", 3}};
constexpr NameOf kSubTypes[] = {{"normal", 0}, {"rogue", 2}, {"vestral", 1}};
constexpr NameOf kProgress[] = {{"normal", 0},        {"tutorial", 1},      {"dizavozir", 2},
                                {"earth", 3},         {"travelhero", 4},    {"travelvillain", 5},
                                {"neutralInPrimalTutorial", 6}};
constexpr NameOf kAlignments[] = {{"hero", 0}, {"vigilante", 3}, {"rogue", 1}, {"villain", 2}};
constexpr NameOf kAllegiances[] = {
    {"none", 0}, {"hero", 1}, {"monster", 2}, {"villain", 3}, {"villain2", 4}};
// The numbers 2 and 3 have no row here, so a body type of 2 or 3 reads as "other".
constexpr NameOf kBodyTypes[] = {{"male", 0}, {"female", 1}, {"huge", 4}};

// Returns either a literal from the list or the caller's fallback, without copying. The evaluator
// can therefore be handed the pointer directly, as long as the fallback is a literal too.
template <size_t N>
const char* nameOf(const NameOf (&list)[N], int value, const char* otherwise) {
    for (const NameOf& n : list) {
        if (n.value == value) return n.word;
    }
    return otherwise;
}

// 100 x part / whole, rounded up; 0 when the whole is 0 (or the quotient is no number).
int percentUp(float part, float whole) {
    // Rounding up keeps a sliver visible: 1 hit point of 1000 is 0.1 percent and gives 1, so a
    // living character does not read as 0. Dividing by 0 yields an infinity or a NaN, which the
    // next line turns into 0. The upper clamp is the largest float below 2^31, so the conversion
    // to int cannot overflow.
    const float q = std::ceil(100.0f * part / whole);
    if (!std::isfinite(q)) return 0;
    return int(std::clamp(q, -2147483648.0f, 2147483520.0f));
}

// The words a field pushes must outlive the run: the reference texts go round a ring.
const char* keepRefText(const Entity* e) {
    // Sixteen buffers are reused in turn, so a returned text stays intact through the next 15
    // calls and is overwritten by the 16th. Callers must not free it or keep it beyond the run.
    static char s_ring[16][64];
    static int s_next = 0;
    char* out = s_ring[s_next];
    s_next = (s_next + 1) % 16;
    // The slot may still hold the text of an earlier entity. Ending it here makes the result an
    // empty string when the hook writes nothing.
    out[0] = '\0';
    VTR_CALL_HOOK(charEntityLinks(), refToString, e, out, int(sizeof s_ring[0]));
    return out;
}

// An entity's facts, asked of its owner only when a field reads them.
struct Facts {
    // Lives for one pushField call, so the cached answers cannot go stale between two words or two
    // entities.
    explicit Facts(Entity* entity) : e(entity) {}
    Entity* e;
    bool entRead = false, playerRead = false, isPlayer = false;
    // Filled when first read: most fields read neither.
    CharEntityFacts entFacts;
    CharPlayerFacts playerFacts;
    // Has no null test of its own: pushField reaches it only after testing e or after hasPlayer()
    // has said yes.
    const CharEntityFacts& ent() {
        if (!entRead) entFacts = charEntFacts(e);
        entRead = true;
        return entFacts;
    }
    // Caches the answer as well as the data, so an entity that turns out not to be a player is
    // asked only once.
    bool hasPlayer() {
        if (!playerRead) isPlayer = charPlayerFacts(e, &playerFacts);
        playerRead = true;
        return isPlayer;
    }
    // Calls hasPlayer() for its side effect of filling the record. The contents mean something
    // only when hasPlayer() returned true, which is why the cases below test that first.
    const CharPlayerFacts& player() {
        hasPlayer();
        return playerFacts;
    }
};

// Pushes exactly one value on every path, which the operators rely on, being registered with one
// result. Missing data gives a fallback of the same kind as the normal answer, a number for number
// fields and a word for word fields, so an expression can compare it without a special case. The
// push after the switch covers a value that matches no case.
void pushField(EvalContext* ctx, Entity* e, Field field) {
    const Character* c = charEntCharacter(e);
    Facts facts(e);
    switch (field) {
    case kInTaskforce:
        return evalPushInt(ctx, facts.hasPlayer() ? facts.player().taskForceState : 0);
    case kLevel:
        // Levels are stored from 0 and read from 1, so a stored 49 gives 50. That leaves 0 free to
        // mean that there is no character.
        return evalPushInt(ctx, c ? levelOf(c) + 1 : 0);
    case kLevelingPact:
        return evalPushInt(ctx, e ? facts.ent().levelingPactId : 0);
    case kAccessLevel:
        return evalPushInt(ctx, e ? facts.ent().accessLevel : 0);
    case kCombatLevel:
        return evalPushInt(ctx, c ? c->combatLevel + 1 : 0);
    case kSecurityLevel:
        // The current build is clamped before it is used as an index, so a number out of range
        // reads the nearest existing build instead of memory beyond the array.
        return evalPushInt(
            ctx, c ? c->buildLevels[std::clamp(c->currentBuild, 0, kCharacterBuilds - 1)] + 1 : 0);
    // Gives 0 without an entity, 1 for an entity without a character, and otherwise the highest of
    // the level and the build levels, plus 1. A level of 9 with builds at 14 and 3 gives 15.
    case kMaxSecurityLevel: {
        if (!e) return evalPushInt(ctx, 0);
        if (!c) return evalPushInt(ctx, 1);
        int top = c->level;
        for (int level : c->buildLevels) top = std::max(top, level);
        return evalPushInt(ctx, top + 1);
    }
    case kSupergroup:
        return evalPushInt(ctx, e ? facts.ent().supergroupId : 0);
    case kHitPointsPercent:
        return evalPushInt(ctx, c ? percentUp(c->attrCur.fHitPoints, c->attrMax.fHitPoints) : 0);
    case kAbsorbPercent:
        // Absorb is measured against maximum hit points rather than a maximum of its own: 50
        // absorb with 200 maximum hit points gives 25.
        return evalPushInt(ctx, c ? percentUp(c->attrMax.fAbsorb, c->attrMax.fHitPoints) : 0);
    case kEndurancePercent:
        return evalPushInt(ctx, c ? percentUp(c->attrCur.fEndurance, c->attrMax.fEndurance) : 0);
    case kIsPet:
        return evalPushInt(ctx, charEntHasOwner(e) ? 1 : 0);
    case kOrigin:
        return evalPushString(ctx, c && c->origin && c->origin->pchName ? c->origin->pchName
                                                                        : "unknown");
    case kEntRef:
        return evalPushString(ctx, keepRefText(e));
    case kGender:
        return evalPushString(ctx, e ? nameOf(kGenders, facts.ent().gender, "undefined") : "undefined");
    case kType:
        if (!e) return evalPushString(ctx, "unknown");
        // Any entity that is not a player of type 1 reads as "hero", critters included. Only a
        // missing entity gives "unknown".
        return evalPushString(ctx, facts.hasPlayer() && facts.player().playerType == 1 ? "villain" : "hero");
    case kTypeByLocation:
        if (!e) return evalPushString(ctx, "unknown");
        // Unlike "type", this reads the character's own record, so it needs no player facts.
        return evalPushString(ctx, c && c->playerTypeByLocation == 1 ? "villain" : "hero");
    case kSubType:
        return evalPushString(ctx, facts.hasPlayer() ? nameOf(kSubTypes, facts.player().playerSubType, "normal")
                                             : "normal");
    case kDizavozirnProgress:
        return evalPushString(
            ctx, facts.hasPlayer() ? nameOf(kProgress, facts.player().dizavozirnProgress, "normal") : "normal");
    case kAlignment:
        // The number comes from the entity facts, but it is used only for players; anything else
        // reads as "hero".
        return evalPushString(ctx, facts.hasPlayer() ? nameOf(kAlignments, facts.ent().alignment, "hero") : "hero");
    case kAllyId:
        return evalPushString(ctx, c ? nameOf(kAllegiances, c->allegiance, "other") : "other");
    case kGroup:
        return evalPushString(ctx, "NoGroup");
    case kEntType:
        if (!e) return evalPushString(ctx, "unknown");
        return evalPushString(ctx, facts.ent().kind == kEntityKindCritter ? "critter" : "player");
    // Prefers the costume in the player facts and falls back to the one in the entity facts,
    // whereas "curcostume" looks only at the entity facts. With neither present the body type
    // stays 0, which reads as "male".
    case kCostume: {
        if (!e || facts.ent().kind == kEntityKindCritter) return evalPushString(ctx, "unknown");
        int body = 0;
        if (facts.hasPlayer() && facts.player().hasCostume) body = facts.player().costumeBodyType;
        else if (facts.ent().hasCostume) body = facts.ent().costumeBodyType;
        return evalPushString(ctx, nameOf(kBodyTypes, body, "other"));
    }
    case kCurCostume:
        if (!e || facts.ent().kind == kEntityKindCritter) return evalPushString(ctx, "unknown");
        return evalPushString(ctx, nameOf(kBodyTypes, facts.ent().hasCostume ? facts.ent().costumeBodyType : 0, "other"));
    case kSupergroupRank:
        // The fallback is -1 because 0 could be a rank that is really held.
        return evalPushInt(ctx, e ? facts.ent().supergroupRank : -1);
    case kSupergroupMode:
        return evalPushInt(ctx, facts.hasPlayer() ? facts.player().supergroupMode : 0);
    case kReputation:
        return evalPushInt(ctx, 0);
    case kCanEnterHeroZone:
        // Sub type 2, which kSubTypes calls "rogue", opens both the hero and the villain zones
        // whatever the player type is.
        return evalPushInt(ctx, facts.hasPlayer() && (facts.player().playerType == 0 || facts.player().playerSubType == 2));
    case kCanEnterVillainZone:
        return evalPushInt(ctx, facts.hasPlayer() && (facts.player().playerType == 1 || facts.player().playerSubType == 2));
    case kCanEnterRoreduzaroZone:
        return evalPushInt(ctx, facts.hasPlayer() && facts.player().dizavozirnProgress == 2);
    case kCanEnterRoreduzaroTutorial:
        return evalPushInt(ctx, facts.hasPlayer() && facts.player().dizavozirnProgress == 1);
    }
    evalPushInt(ctx, 0);
}

const char* currentWord(const EvalContext* ctx) {
    return ctx && ctx->current ? ctx->current : "";
}

// The attribute set a word's prefix (before its first '.') names.
const CharacterAttributes* attributeSet(const Character* c, const char* word, const char* dot) {
    // A word without a dot reads the current values, and so does a prefix that is not recognized,
    // without a report.
    if (!dot) return &c->attrCur;
    // The length counts the dot: "max.kHitPoints" gives 4. Comparing it with the length of the
    // candidate first makes the prefix match whole, so "ma." is not taken for "max.".
    const size_t length = size_t(dot - word) + 1;
    auto is = [&](const char* prefix) {
        return std::strlen(prefix) == length && nocase::compareN(word, prefix, length) == 0;
    };
    if (is("cur.") || is("current.")) return &c->attrCur;
    if (is("str.") || is("strength.")) return &c->attrStrength;
    if (is("res.") || is("resistance.")) return &c->attrResistance;
    if (is("max.") || is("maximum.")) return &c->attrMax;
    if (is("mod.") || is("modifier.")) return &c->attrMod;
    return &c->attrCur;
}

// ---- Shared look-ups of the operators ----

const Character* characterOf(Entity* e) {
    return charEntCharacter(e);
}

// A player is searched through its token lists in order and the first match wins; the search then
// ends, even when nothing was found. Only a critter is looked up in the character's own token
// list. The result points into the owner's list, so it should be used at once and not stored.
const RewardToken* findToken(Entity* e, const char* name) {
    if (!e || !name) return nullptr;
    CharPlayerFacts player;
    if (charPlayerFacts(e, &player)) {
        for (RewardToken* const* list : player.tokenLists) {
            const int i = rewardtoken_FindIndex(list, name);
            if (i >= 0) return list[i];
        }
        return nullptr;
    }
    const Character* c = characterOf(e);
    if (c && charEntFacts(e).kind == kEntityKindCritter) {
        const int i = rewardtoken_FindIndex(c->rewardTokens, name);
        if (i >= 0) return c->rewardTokens[i];
    }
    return nullptr;
}

// Needs both an available state word and the owned bit in it; other bits in the state do not count
// as ownership.
bool badgeOwned(const CharPlayerFacts& player, int index) {
    uint32_t state = 0;
    return charBadgeState(player, index, &state) && (state & kBadgeOwnedBit);
}

const BasePower* powerByFullName(const char* name) {
    return name ? powerdict_GetBasePowerByFullName(&g_PowerDictionary, name, false) : nullptr;
}

void reportNotAPower(EvalContext* ctx, const char* word) {
    chareval_Report(ctx,
                    "\nThe evaluator expected a power full name but found the word '%s'. It found "
                    "this while analyzing '%s'.",
                    word, currentWord(ctx));
}

// Turns an event name into an index for eventTimes and eventCounts. An unknown name is reported
// and gives -1. A defined number outside the arrays also gives -1, without a report, so callers
// need only test for a negative index.
int eventIndex(EvalContext* ctx, const char* name) {
    const char* value = StaticDefineLookup(ParsePowerEvent, name);
    if (!value) {
        chareval_Report(ctx,
                        "\nThe evaluator expected a power event name but found the word '%s'. It "
                        "found this while analyzing '%s'.",
                        name, currentWord(ctx));
        return -1;
    }
    const int index = std::atoi(value);
    return index >= 0 && index < kPowerEventCount ? index : -1;
}

// ---- Requires-only operators ----

Entity* requiresEntity(EvalContext* ctx) {
    // Null when the run was started without an entity, so the operators behind onEntity have to
    // cope with a null entity.
    static EvalPointerVarRef s_entity{kEntityVar};
    void* e = nullptr;
    return ctx && evalGetPointerVarRef(ctx, &s_entity, &e) ? static_cast<Entity*>(e) : nullptr;
}

void opTokenOwnedNamed(EvalContext* ctx, const char* token) {
    evalPushInt(ctx, findToken(requiresEntity(ctx), token) ? 1 : 0);
}

// The key is popped before the early return, because the operator is registered as taking one
// argument and must consume it even when there is no character.
void opCostumeKey(EvalContext* ctx, Entity* e) {
    const char* key = evalPopString(ctx);
    if (!e || !characterOf(e)) return evalPushInt(ctx, 0);
    const EntCostumeServices& s = entSvcCostume();
    // The tests run from cheap to specific: the hook that unlocks everything, then an absent or
    // empty key, which needs no unlocking, and last the look-up for this entity.
    const bool unlocked = (VTR_CALL_HOOK(s, allKeys)) || !key || !key[0] || (VTR_CALL_HOOK(s, keyUnlocked, e, key));
    evalPushInt(ctx, unlocked ? 1 : 0);
}

void opBadgeCount(EvalContext* ctx, Entity* e) {
    CharPlayerFacts player;
    const CharServices& s = charServices();
    if (!charPlayerFacts(e, &player) || !VTR_HOOK_INSTALLED(s, badgeDefCount) || !VTR_HOOK_INSTALLED(s, badgeDef))
        return evalPushInt(ctx, 0);
    // Without the hook the limit is -1, so no definition with an index of 0 or more is counted and
    // the answer is 0.
    const int highest = VTR_HOOK_INSTALLED(s, highestBadgeIndex) ? s.highestBadgeIndex() : -1;
    int count = 0;
    for (int i = 0, n = s.badgeDefCount(); i < n; ++i) {
        // The definition is cleared for each round, so nothing from the previous badge carries
        // over. The ownership look-up comes last and runs only for badges that pass the other
        // filters.
        CharBadgeDef def{};
        if (s.badgeDef(i, &def) && def.category != 0 && !def.doNotCount && def.index <= highest &&
            badgeOwned(player, def.index))
            ++count;
    }
    evalPushInt(ctx, count);
}

void opPowerSet(EvalContext* ctx, Entity* e) {
    const char* name = evalPopString(ctx);
    // The name is resolved before the character is looked at, so a misspelled set is reported even
    // when there is no character to test.
    const BasePowerSet* set = powerdict_GetBasePowerSetByFullName(&g_PowerDictionary, name, false);
    if (!set) {
        chareval_Report(ctx,
                        "\nThe evaluator expected a power set full name but found the word '%s'. "
                        "It found this while analyzing '%s'.",
                        name, currentWord(ctx));
        return evalPushInt(ctx, 0);
    }
    const Character* c = characterOf(e);
    evalPushInt(ctx, c && character_FindPowerSet(c, set) ? 1 : 0);
}

void opEnabledPower(EvalContext* ctx, Entity* e) {
    const char* name = evalPopString(ctx);
    const BasePower* power = powerByFullName(name);
    if (!power) {
        reportNotAPower(ctx, name);
        return evalPushInt(ctx, 0);
    }
    const Character* c = characterOf(e);
    const Power* owned = c ? character_OwnsPower(c, power) : nullptr;
    // Owning the power is not enough: a power that is owned but not usable gives 0, where
    // "ownPower?" would give 1.
    evalPushInt(ctx, owned && owned->bUsable ? 1 : 0);
}

int emptyBoostSlots(const Character* c) {
    int empty = 0;
    // The size is clamped to the array bounds, so a negative size counts nothing and an oversized
    // one stops at the last slot.
    for (int i = 0; i < std::clamp(c->boostInventorySize, 0, kCharacterBoostSlots); ++i) {
        if (!c->boosts[i]) ++empty;
    }
    return empty;
}

void opEmptySlots(EvalContext* ctx, Entity* e) {
    const char* category = evalPopString(ctx);
    const Character* c = characterOf(e);
    int count = 0;
    if (nocase::equal(category, "boost")) count = c ? emptyBoostSlots(c) : 0;
    else if (nocase::equal(category, "inspiration")) count = character_CountEmptyBoostSlots(c);
    else if (nocase::equal(category, "recipe")) count = character_InventoryRoom(kInventoryType_Recipe, c);
    else if (nocase::equal(category, "salvage")) count = character_InventoryRoom(kInventoryType_Salvage, c);
    else
        chareval_Report(ctx,
                        "\nThe evaluator tried to determine the number of empty slots in the "
                        "category '%s', but that name doesn't correspond to a category. It found "
                        "this while analyzing '%s'.",
                        category, currentWord(ctx));
    // Reached for an unknown category too: after the report it pushes 0, which keeps the stack
    // balanced.
    evalPushInt(ctx, count);
}

void opHasFreespec(EvalContext* ctx, Entity* e) {
    CharPlayerFacts player;
    const bool has = charPlayerFacts(e, &player);
    // Pushes the flag bit itself, not 1, so an expression should test the result for non-zero
    // rather than compare it with 1.
    evalPushInt(ctx, has ? int(player.flags & kPlayerFlagFreeRespec) : 0);
}

// Walks sets, powers and slots, and counts each slotted boost whose base has this name, so the
// same boost in three slots gives 3. The comparison uses the short name, not the full one. Null
// sets, powers and slots are skipped by the loop conditions, and an unknown name simply counts 0
// without a report.
void opBoostsSlotted(EvalContext* ctx, Entity* e) {
    const char* name = evalPopString(ctx);
    const Character* c = characterOf(e);
    int count = 0;
    for (int i = 0; c && i < eaSize(&c->powerSets); ++i) {
        const PowerSet* set = c->powerSets[i];
        for (int p = 0; set && p < eaSize(&set->ppPowerList); ++p) {
            const Power* power = set->ppPowerList[p];
            for (int b = 0; power && b < eaSize(&power->ppSlots); ++b) {
                const Boost* boost = power->ppSlots[b];
                if (boost && boost->ppowBase && boost->ppowBase->pchName &&
                    nocase::equal(boost->ppowBase->pchName, name))
                    ++count;
            }
        }
    }
    evalPushInt(ctx, count);
}

void opArchitectTokenOwned(EvalContext* ctx, Entity* e) {
    const char* name = evalPopString(ctx);
    // The hook is read into a pointer first so that a missing one can be tested together with the
    // entity and answered with 0.
    bool (*owned)(const Entity*, const char*) = VTR_HOOK_MEMBER(charEntityLinks(), architectTokenOwned);
    evalPushInt(ctx, e && owned && owned(e, name) ? 1 : 0);
}

void opCanBuyWithoutOverflow(EvalContext* ctx, Entity* e) {
    const char* name = evalPopString(ctx);
    const BasePower* power = powerByFullName(name);
    if (!power) {
        reportNotAPower(ctx, name);
        return evalPushInt(ctx, 0);
    }
    // The power must exist in the dictionary before the rule is asked. Without a character or
    // without the hook the answer is 0, meaning that it cannot be bought.
    bool (*canStack)(const Character*, const BasePower*) = VTR_HOOK_MEMBER(charRuleLinks(), canStackPower);
    const Character* c = characterOf(e);
    evalPushInt(ctx, c && canStack && canStack(c, power) ? 1 : 0);
}

void opIsBetaShard(EvalContext* ctx) {
    evalPushInt(ctx, VTR_CALL_HOOK(charServices(), betaShard) ? 1 : 0);
}

void opOnFlashback(EvalContext* ctx) {
    // The state is kept as a reward token, so this finds whatever "TokenOwned?" would find under
    // the same name.
    opTokenOwnedNamed(ctx, "OnFlashback");
}

void opOnArchitect(EvalContext* ctx) {
    opTokenOwnedNamed(ctx, "OnArchitect");
}

// The entity operators bound to "Entity".
template <CharEntityOp Op>
void onEntity(EvalContext* ctx) {
    // Adapts an operator that takes an entity to the plain handler signature of the evaluator. The
    // operator is a template argument because a plain function pointer has no room to carry it
    // along.
    Op(ctx, requiresEntity(ctx));
}

bool refuseNested(const char* what) {
    // A nested run would clear the stacks and rebind "Entity" while the outer expression is still
    // using them. Returns true when the caller must give up.
    if (!chareval_Running(g_requires)) return false;
    Errorf("%s: a requires expression cannot run while another one is running\n", what);
    return true;
}

void bindAndClear(const Character* c) {
    Entity* e = c ? c->entity : nullptr;
    // The same entity bound last time, and no pointer variable changed since: nothing to redo.
    static uint64_t s_boundGeneration = 0;
    static Entity* s_bound = nullptr;
    // Rebinds when nothing was bound yet, when some pointer variable has changed since, or when
    // the entity differs. The entity test alone would miss another caller having replaced the
    // variable in between.
    if (!s_boundGeneration || g_requires->pointerGeneration != s_boundGeneration || e != s_bound) {
        if (e) evalSetPointerVar(g_requires, kEntityVar, e);
        else evalRemovePointerVar(g_requires, kEntityVar);
        evalRemovePointerVar(g_requires, kTaskVar);
        // Taken after the changes above, so that they do not count as a change by someone else on
        // the next run.
        s_boundGeneration = g_requires->pointerGeneration;
        s_bound = e;
    }
    // Done on each run, outside the shortcut, because the generation tracks pointer variables and
    // says nothing about integer ones.
    evalRemoveIntVar(g_requires, kTaskVar);
    // Values left behind by an earlier run would otherwise be popped as results of this one.
    evalClearStacks(g_requires);
}

// The order matters: the source name is set before the words run, the result is popped while it is
// still on the stack, and the report comes last so that it carries the text gathered by the
// operators and leaves none for the next run.
int runAndPop(const char* sourceName, const char* const* words, int count, const Character* c) {
    evalSetSourceName(g_requires, sourceName);
    bindAndClear(c);
    evalExecute(g_requires, words, count);
    const int result = evalPopInt(g_requires);
    chareval_ReportPending(g_requires, sourceName);
    return result;
}

}  // namespace

// ---- Field words ----

void chareval_EntityField(Entity* e, EvalContext* ctx, const char* word) {
    // Resolves a word in a fixed order: the field table, then the class name, then an attribute
    // with an optional set prefix. A table word wins, so "kHitPoints" gives a percentage while
    // "cur.kHitPoints" reaches the attribute and gives the raw number. On all paths with a context
    // exactly one value is pushed.
    if (!ctx) return;
    if (!word) return evalPushInt(ctx, 0);
    Field field;
    if (findFieldWord(word, &field)) return pushField(ctx, e, field);
    // Only the first four letters are compared, so "arch", "archetype" and "rank" all give the
    // class name. An attribute whose name starts this way could not be read without a prefix.
    if (nocase::compareN(word, "arch", 4) == 0 || nocase::compareN(word, "rank", 4) == 0) {
        const Character* c = charEntCharacter(e);
        const CharacterClass* cls = c ? c->characterClass : nullptr;
        return evalPushString(ctx, cls && cls->pchName ? cls->pchName : "unknown");
    }
    // "max.kHitPoints" splits into the attribute "kHitPoints", which the defines turn into a byte
    // offset, and the prefix "max.", which attributeSet turns into the record to read.
    const char* dot = std::strchr(word, '.');
    const char* attribute = dot ? dot + 1 : word;
    const char* value = defineContextLookup(g_PowerDefines, attribute);
    if (!value) {
        chareval_Report(ctx,
                        "\nThe evaluator couldn't understand '%s'. It found this while analyzing "
                        "'%s'.",
                        word, currentWord(ctx));
        return evalPushInt(ctx, 0);
    }
    const double offset = std::atof(value);
    const Character* c = charEntCharacter(e);
    // Written as a negated range so that a NaN also fails. Special attribute codes start at 460,
    // just past the last byte of the record, and therefore push 0.
    if (!c || !(offset >= 0.0 && offset <= double(sizeof(CharacterAttributes) - 1)))
        return evalPushFloat(ctx, 0.0f);
    const CharacterAttributes* set = attributeSet(c, word, dot);
    // Rounds down to the start of a float: 83 becomes 80 and 459 becomes 456, the last attribute.
    // attrib_Ptr returns null for an offset that is no multiple of 4, and its result is
    // dereferenced unchecked on the next line.
    const int at = int(offset) / int(sizeof(float)) * int(sizeof(float));
    evalPushFloat(ctx, *attrib_Ptr(const_cast<CharacterAttributes*>(set), at));
}

// ---- Shared pieces ----

void chareval_Report(EvalContext* ctx, const char* format, ...) {
    if (!ctx) return;
    va_list args;
    va_start(args, format);
    // Appends, so several complaints in one run are collected and sent together by
    // chareval_ReportPending.
    estrConcatfv(&ctx->error, format, args);
    va_end(args);
}

void chareval_ReportPending(EvalContext* ctx, const char* sourceName) {
    if (!ctx || !ctx->error) return;
    errorTrackCallSite(__FILE__, __LINE__);
    if (sourceName) errorFilenamef(sourceName, "%s", ctx->error);
    else errorPrintf("%s", ctx->error);
    // Releasing the text here keeps it from being reported again after the next run.
    estrDestroy(&ctx->error);
}

bool chareval_Running(const EvalContext* ctx) {
    // The evaluator's current word doubles as the sign that a run is in progress, and currentWord
    // quotes the same field in messages.
    return ctx && ctx->current;
}

void chareval_OpField(EvalContext* ctx, Entity* e) {
    const char* word = evalPopString(ctx);
    chareval_EntityField(e, ctx, word);
}

void chareval_OpOwnerField(EvalContext* ctx, Entity* e) {
    const char* word = evalPopString(ctx);
    // An entity without an owner answers for itself, so "owner>" can be used on pets and players
    // alike.
    chareval_EntityField(charEntHasOwner(e) ? charEntOwner(e) : e, ctx, word);
}

void chareval_OpEventTime(EvalContext* ctx, Entity* e) {
    const int index = eventIndex(ctx, evalPopString(ctx));
    const Character* c = characterOf(e);
    // 0 stands for an unknown event and a missing character as well as for a stored 0.
    evalPushInt(ctx, c && index >= 0 ? c->eventTimes[index] : 0);
}

void chareval_OpEventCount(EvalContext* ctx, Entity* e) {
    const int index = eventIndex(ctx, evalPopString(ctx));
    const Character* c = characterOf(e);
    evalPushInt(ctx, c && index >= 0 ? c->eventCounts[index] : 0);
}

void chareval_OpTokenOwned(EvalContext* ctx, Entity* e) {
    evalPushInt(ctx, findToken(e, evalPopString(ctx)) ? 1 : 0);
}

void chareval_OpTokenVal(EvalContext* ctx, Entity* e) {
    const RewardToken* token = findToken(e, evalPopString(ctx));
    // A token that is not owned and one with the value 0 both give 0; "TokenOwned?" tells them
    // apart.
    evalPushInt(ctx, token ? token->val : 0);
}

void chareval_OpTokenTime(EvalContext* ctx, Entity* e) {
    const RewardToken* token = findToken(e, evalPopString(ctx));
    evalPushInt(ctx, token ? token->timer : 0);
}

void chareval_OpBadgeOwned(EvalContext* ctx, Entity* e) {
    const char* name = evalPopString(ctx);
    // The badge name is checked before the entity, so a wrong name is reported even when the
    // entity is no player.
    const int index = charBadgeIndex(name);
    if (index < 0) {
        chareval_Report(ctx,
                        "\nThe evaluator tried to determine whether the current entity owns a "
                        "badge named '%s', but that name didn't correspond to a badge. It found "
                        "this while analyzing '%s'.",
                        name, currentWord(ctx));
        return evalPushInt(ctx, 0);
    }
    CharPlayerFacts player;
    const bool owned = charPlayerFacts(e, &player) && badgeOwned(player, index);
    // Pushes the value of the owned bit rather than 1, so the result is to be read as zero or
    // non-zero.
    evalPushInt(ctx, owned ? int(kBadgeOwnedBit) : 0);
}

void chareval_OpMode(EvalContext* ctx, Entity* e) {
    const char* name = evalPopString(ctx);
    // Mode names share the power defines with the attributes, and the text found there is
    // converted to the mode number. A name that is defined for another purpose is not reported
    // here.
    const char* value = defineContextLookup(g_PowerDefines, name);
    if (!value) {
        chareval_Report(ctx,
                        "\nThe evaluator expected a power mode but found the word '%s'. It found "
                        "this while analyzing '%s'.",
                        name, currentWord(ctx));
        return evalPushInt(ctx, 0);
    }
    const Character* c = characterOf(e);
    evalPushInt(ctx, c && character_HasMode(c, std::atoi(value)) ? 1 : 0);
}

void chareval_OpToggleActive(EvalContext* ctx, Entity* e) {
    // Tested before the pop so that a missing argument gets a message of its own instead of being
    // reported as a wrong power name.
    if (evalStackEmpty(ctx)) {
        chareval_Report(ctx,
                        "\nThe evaluator expected a power full name but found nothing. It found "
                        "this while analyzing '%s'.",
                        currentWord(ctx));
        return evalPushInt(ctx, 0);
    }
    const char* name = evalPopString(ctx);
    // The dictionary look-up serves only to catch misspelled names; the match below compares full
    // names, not the definition found here.
    if (!powerByFullName(name)) {
        reportNotAPower(ctx, name);
        return evalPushInt(ctx, 0);
    }
    const Character* c = characterOf(e);
    int found = 0;
    // A list that loops ends after as many nodes as the character can own.
    int budget = 1 << 16;
    for (const CharPowerListItem* item = c ? c->activeToggles : nullptr; item && budget--;
         item = item->next) {
        const BasePower* def = item->power ? item->power->pDefinition : nullptr;
        if (def && def->pchFullName && nocase::equal(def->pchFullName, name)) {
            found = 1;
            break;
        }
    }
    evalPushInt(ctx, found);
}

void chareval_OpOwnPower(EvalContext* ctx, Entity* e) {
    const char* name = evalPopString(ctx);
    const PowerCategory* category = nullptr;
    const BasePowerSet* set = nullptr;
    const BasePower* power = nullptr;
    // Accepts the full name of a power or of a power set. The most specific part that was resolved
    // decides: a power is tested for ownership, otherwise the set is looked up. A name that
    // resolves only to a category pushes 0 without a report.
    if (!powerdict_ParseFullName(name, false, &category, &set, &power, nullptr)) {
        chareval_Report(ctx,
                        "\nThe evaluator couldn't understand '%s'. It found this while analyzing "
                        "'%s'.",
                        name, currentWord(ctx));
        return evalPushInt(ctx, 0);
    }
    const Character* c = characterOf(e);
    int owns = 0;
    if (c && power) owns = character_OwnsPower(c, power) ? 1 : 0;
    else if (c && set) owns = character_FindPowerSet(c, set) ? 1 : 0;
    evalPushInt(ctx, owns);
}

void chareval_OpOwnPowerNum(EvalContext* ctx, Entity* e) {
    const char* name = evalPopString(ctx);
    const BasePower* power = powerByFullName(name);
    if (!power) {
        reportNotAPower(ctx, name);
        return evalPushInt(ctx, 0);
    }
    evalPushInt(ctx, character_CountOwnedPower(characterOf(e), power));
}

void chareval_OpNow(EvalContext* ctx) {
    evalPushInt(ctx, int(timerSecondsSince2000()));
}

// Answers from fixed values, apart from "betabase", which asks a hook. The kind of the result
// depends on the parameter: some push a number, others a word.
void chareval_OpSystem(EvalContext* ctx) {
    const char* parameter = evalPopString(ctx);
    if (nocase::equal(parameter, "betabase")) {
        return evalPushInt(ctx, VTR_CALL_HOOK(charServices(), betaBase));
    }
    if (nocase::equal(parameter, "enableinvention")) return evalPushInt(ctx, 1);
    if (nocase::equal(parameter, "locale")) return evalPushString(ctx, "LOCALE_ID_ENGLISH");
    if (nocase::equal(parameter, "ShardEvent.Name") || nocase::equal(parameter, "ShardEvent.Signal"))
        return evalPushString(ctx, "UNKNOWN");
    if (nocase::equal(parameter, "ShardEvent.SignalTime")) return evalPushInt(ctx, 0);
    if (nocase::equal(parameter, "MapTokenVal")) {
        // These two parameters take a second argument, the token name lying beneath the parameter
        // on the stack. It is popped here although the operator is registered with one argument;
        // left there, it would remain as an extra value under the result.
        evalPopString(ctx);
        return evalPushInt(ctx, 0);
    }
    if (nocase::equal(parameter, "InstanceTokenVal")) {
        evalPopString(ctx);
        return evalPushString(ctx, "UNKNOWN");
    }
    chareval_Report(ctx,
                    "\nThe evaluator expected a valid parameter but found the word '%s'. It found "
                    "this while analyzing '%s'.",
                    parameter, currentWord(ctx));
    evalPushInt(ctx, 0);
}

void chareval_OpIsArchitectMap(EvalContext* ctx) {
    const bool flag = VTR_CALL_HOOK(charServices(), architectMap);
    Entity* controlled =
        VTR_HOOK_INSTALLED(charEntityLinks(), controlledPlayer) ? charEntityLinks().controlledPlayer() : nullptr;
    // All three must hold: the map flag, a controlled player and that player's active task force.
    // The entity bound to the expression plays no part.
    evalPushInt(ctx, flag && controlled && charEntFacts(controlled).taskForceActive ? 1 : 0);
}

void chareval_OpPopPushZero(EvalContext* ctx) {
    // The argument is discarded unread, but it has to be popped so that the result takes its
    // place.
    evalPopString(ctx);
    evalPushInt(ctx, 0);
}

void chareval_OpPushZero(EvalContext* ctx) {
    evalPushInt(ctx, 0);
}

void chareval_OpPushUnknown(EvalContext* ctx) {
    evalPushString(ctx, "Unknown");
}

namespace {

// A word popped as a number: whatever it is, it goes.
void opPopNumberPushZero(EvalContext* ctx) {
    // Popped as a float because the argument is a number, unlike in chareval_OpPopPushZero.
    evalPopFloat(ctx);
    evalPushInt(ctx, 0);
}

}  // namespace

// ---- The context ----

void chareval_RegisterOperators(EvalContext* ctx) {
    // Fills any context with the shared vocabulary, not just the requires one. The operators
    // behind onEntity read the "Entity" variable of the context they run in, so that context has
    // to bind it.
    if (!ctx) return;
    auto add = [&](const char* name, EvalFunc handler, int args) {
        // The last three values are the arguments taken, the results pushed and the flags. The
        // argument count given for an operator has to agree with what its handler pops.
        evalAddFunction(ctx, name, handler, args, 1, 0);
    };
    add("char>", onEntity<chareval_OpField>, 1);
    add("ent>", onEntity<chareval_OpField>, 1);
    add("owner>", onEntity<chareval_OpOwnerField>, 1);
    add("EventTime>", onEntity<chareval_OpEventTime>, 1);
    add("EventCount>", onEntity<chareval_OpEventCount>, 1);
    add("now", chareval_OpNow, 0);
    add("stat>", chareval_OpPopPushZero, 1);
    add("HasTag?", chareval_OpPopPushZero, 1);
    add("HasSouvenir?", chareval_OpPopPushZero, 1);
    add("HasClue?", chareval_OpPopPushZero, 1);
    add("TokenOwned?", onEntity<chareval_OpTokenOwned>, 1);
    add("CostumeKey?", onEntity<opCostumeKey>, 1);
    add("OnTaskForce?", chareval_OpPushZero, 0);
    add("OnFlashback?", opOnFlashback, 0);
    add("OnArchitect?", opOnArchitect, 0);
    add("TokenVal>", onEntity<chareval_OpTokenVal>, 1);
    add("TokenTime>", onEntity<chareval_OpTokenTime>, 1);
    add("TeamSize>", opPopNumberPushZero, 1);
    add("badgecount", onEntity<opBadgeCount>, 0);
    add("owns?", onEntity<chareval_OpBadgeOwned>, 1);
    add("owned?", onEntity<chareval_OpBadgeOwned>, 1);
    add("BadgeOwned?", onEntity<chareval_OpBadgeOwned>, 1);
    add("mode?", onEntity<chareval_OpMode>, 1);
    add("powerset?", onEntity<opPowerSet>, 1);
    add("enabledpower?", onEntity<opEnabledPower>, 1);
    add("ToggleActive?", onEntity<chareval_OpToggleActive>, 1);
    add("CanActivate?", chareval_OpPopPushZero, 1);
    add("ownPower?", onEntity<chareval_OpOwnPower>, 1);
    add("ownPowerNum?", onEntity<chareval_OpOwnPowerNum>, 1);
    add("EmptySlots>", onEntity<opEmptySlots>, 1);
    add("CanGiveRespec?", chareval_OpPushZero, 0);
    add("HasFreespec?", onEntity<opHasFreespec>, 0);
    add("BoostsSlotted>", onEntity<opBoostsSlotted>, 1);
    add("hasContact?", chareval_OpPopPushZero, 1);
    add("inVolume>", chareval_OpPopPushZero, 1);
    add("MissionObjective?", chareval_OpPopPushZero, 1);
    add("OnStoryArc?", chareval_OpPopPushZero, 1);
    for (const char* name : {"TaskOwner?", "MissionStarted?", "HasAnyActiveMission?", "isPvPMap?",
                             "isMissionMap?", "isHeroOnlyMap?", "isVillainOnlyMap?",
                             "isHeroAndVillainMap?", "isHazardMap?", "isTrialMap?"})
        add(name, chareval_OpPushZero, 0);
    add("isArchitectMap?", chareval_OpIsArchitectMap, 0);
    add("mapTeamArea>", chareval_OpPushUnknown, 0);
    add("mapname>", chareval_OpPushUnknown, 0);
    add("architect.TokenOwned?", onEntity<opArchitectTokenOwned>, 1);
    add("isBetaShard?", opIsBetaShard, 0);
    add("system>", chareval_OpSystem, 1);
    add("CanBuyPowerWithoutOverflow?", onEntity<opCanBuyWithoutOverflow>, 1);
    add("ZoneEvent>", chareval_OpPopPushZero, 1);
    // Comes last, once the built-in names are in place, so that another layer can add its own
    // operators to the same context.
    VTR_CALL_HOOK(charEntityLinks(), registerGroupOperators, ctx);
}

void chareval_Init() {
    // Makes a second call harmless: the context is created and filled only once.
    if (g_requires) return;
    g_requires = evalCreate();
    evalSetSingleResult(g_requires, true);
    chareval_RegisterOperators(g_requires);
    // Registered here and not in chareval_RegisterOperators, so other contexts using the shared
    // vocabulary do not get these two. "num>" gives the same answer as "ownPower?".
    evalAddFunction(g_requires, "num>", onEntity<chareval_OpOwnPower>, 1, 1, 0);
    evalAddFunction(g_requires, "auto>", onEntity<chareval_OpField>, 1, 1, kEvalFuncFlagAuto);
    // Takes no context, so the reader is set for the evaluator as a whole rather than for this one
    // context.
    evalSetCharAttributeReader(onEntity<chareval_OpField>);
}

EvalContext* chareval_GetContext() {
    return g_requires;
}

void chareval_Setup(const Character* c, const char* const* words) {
    // Runs the words but neither pops a result nor reports pending errors. Both stay in the
    // context for the caller, who can reach them through chareval_GetContext until the next run
    // clears the stacks.
    if (!g_requires || refuseNested("chareval_Setup")) return;
    bindAndClear(c);
    evalExecuteArray(g_requires, words);
}

// Saves the previous override so that scopes can nest. They have to end in reverse order of
// creation, as local variables do, or an outer override would be restored too early.
CharEvalLevelScope::CharEvalLevelScope(const Character* c, int level)
    : savedCharacter_(g_judgedCharacter), savedLevel_(g_judgedLevel) {
    g_judgedCharacter = c;
    g_judgedLevel = level;
}

CharEvalLevelScope::~CharEvalLevelScope() {
    g_judgedCharacter = savedCharacter_;
    g_judgedLevel = savedLevel_;
}

int chareval_Eval(const char* sourceName, const char* const* words, const Character* c) {
    // Gives 0 before chareval_Init and for a nested call, which a caller cannot tell from an
    // expression that is false.
    if (!g_requires || refuseNested("chareval_Eval")) return 0;
    return runAndPop(sourceName, words, eaSize(&words), c);
}

int chareval_EvalString(const char* text, const Character* c, const char* sourceName) {
    if (!g_requires || !text || refuseNested("chareval_EvalString")) return 0;
    // The tokenizer gets a writable copy because the caller's text is const. The words point into
    // that copy, so it may be freed only after the run; the result is a plain int and does not
    // refer to it.
    char* copy = strdup(text);
    char* words[kCharEvalMaxWords];
    const int count = tokenizeLine(copy, words, kCharEvalMaxWords, nullptr);
    // A text without words gives 0 without touching the context, so the stacks of the previous run
    // stay as they were.
    const int result = count > 0 ? runAndPop(sourceName, words, count, c) : 0;
    std::free(copy);
    return result;
}
