// Enhancement sets: parse tables, the indexes built once the powers and sets are loaded, set
// bonuses with the bonus powers they grant, and conversion of inventory enhancements.
#include "character/boostset.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <span>
#include <unordered_set>

#include "character/boost.h"
#include "character/boostinv.h"
#include "character/character.h"
#include "character/charlinks.h"
#include "character/defnames.h"
#include "character/genericinv.h"
#include "character/itemdict.h"
#include "character/powerbuy.h"
#include "character/powerdefs.h"
#include "character/powerdict.h"
#include "character/powers.h"
#include "character/salvage.h"
#include "core/earray.h"
#include "core/language/msgstore.h"
#include "core/nocase.h"
#include "core/stashtable.h"
#include "system/error.h"
#include "system/rand.h"
#include "textparser/parserlink.h"
#include "textparser/parserload.h"
#include "textparser/structops.h"
#include "textparser/textparser.h"

// ---- Parse tables ----

namespace {

// Powers named by "category.set.power" through the live dictionary's categories.
ParseLinkDesc g_powerLinks = {
    &g_PowerDictionary.ppPowerCategories,
    {{offsetof(PowerCategory, pchName), offsetof(PowerCategory, ppPowerSets)},
     {offsetof(BasePowerSet, pchName), offsetof(BasePowerSet, ppPowers)},
     {offsetof(BasePower, pchName), 0}},
    nullptr,
    nullptr};

// INDIRECT marks members that the structs hold as pointers, EARRAY those that are growable arrays.
// The flags have to agree with the member types, because the tables give the parser nothing but
// offsets to write through.
constexpr uint32_t kString = TOK_FIXEDSTRING | INDIRECT;
constexpr uint32_t kStringArray = TOK_FIXEDSTRING | INDIRECT | EARRAY;
constexpr uint32_t kStructList = TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY;
constexpr uint32_t kPowerLink = TOK_LINK_X | INDIRECT;
constexpr uint32_t kPowerLinks = TOK_LINK_X | INDIRECT | EARRAY;

}  // namespace

const ParseTableRow ParseBoostList[] = {
    {"{", TOK_START, 0, 0, nullptr, 0},
    {"Boosts", kPowerLinks, offsetof(BoostList, ppBoosts), 0, &g_powerLinks, 0},
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};

const ParseTableRow ParseBoostSetBonus[] = {
    {"{", TOK_START, 0, 0, nullptr, 0},
    {"DisplayText", kString, offsetof(BoostSetBonus, pchDisplayText), 0, nullptr, 0},
    {"MinBoosts", TOK_INT, offsetof(BoostSetBonus, iMinBoosts), 0, nullptr, 0},
    {"MaxBoosts", TOK_INT, offsetof(BoostSetBonus, iMaxBoosts), 0, nullptr, 0},
    {"Requires", kStringArray, offsetof(BoostSetBonus, ppchRequires), 0, nullptr, 0},
    {"AutoPowers", kPowerLinks, offsetof(BoostSetBonus, ppAutoPowers), 0, &g_powerLinks, 0},
    {"BonusPower", kPowerLink, offsetof(BoostSetBonus, pBonusPower), 0, &g_powerLinks, 0},
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};

// Powers lists the powers that accept the set, while BoostLists holds its pieces, each a list of
// interchangeable variants. boostset_BuildIndexes turns the first into ppBoostSets on the
// accepting powers and the second into pBoostSetMember on the variants.
const ParseTableRow ParseBoostSet[] = {
    {"Name", kString | STRUCTPARAM, offsetof(BoostSet, pchName), 0, nullptr, 0},
    {"{", TOK_START, 0, 0, nullptr, 0},
    {"DisplayName", kString, offsetof(BoostSet, pchDisplayName), 0, nullptr, 0},
    {"GroupName", kString, offsetof(BoostSet, pchGroupName), 0, nullptr, 0},
    {"ConversionGroups", kStringArray, offsetof(BoostSet, ppchConversionGroups), 0, nullptr, 0},
    {"Powers", kPowerLinks, offsetof(BoostSet, ppPowers), 0, &g_powerLinks, 0},
    {"BoostLists", kStructList, offsetof(BoostSet, ppBoostLists), sizeof(BoostList),
     ParseBoostList, 0},
    {"Bonuses", kStructList, offsetof(BoostSet, ppBonuses), sizeof(BoostSetBonus),
     ParseBoostSetBonus, 0},
    {"MinLevel", TOK_INT, offsetof(BoostSet, iMinLevel), 0, nullptr, 0},
    {"MaxLevel", TOK_INT, offsetof(BoostSet, iMaxLevel), 0, nullptr, 0},
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};

const ParseTableRow ParseBoostSetList[] = {
    {"BoostSet", kStructList, offsetof(BoostSetList, ppBoostSets), sizeof(BoostSet),
     ParseBoostSet, 0},
    {},
};

// InSet and OutSet are the converter prices that character_ConvertBoost charges. The name ties a
// record to the boost sets: it has to match a conversion group name there, as boostset_FindByName
// looks it up by that text.
const ParseTableRow ParseConversionSet[] = {
    {"Name", kString | STRUCTPARAM, offsetof(ConversionSet, pchName), 0, nullptr, 0},
    {"{", TOK_START, 0, 0, nullptr, 0},
    {"InSet", TOK_INT, offsetof(ConversionSet, iInSet), 0, nullptr, 0},
    {"OutSet", TOK_INT, offsetof(ConversionSet, iOutSet), 0, nullptr, 0},
    {"AllowAttuned", TOK_INT, offsetof(ConversionSet, bAllowAttuned), 0, nullptr, 0},
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};

const ParseTableRow ParseConversionSetList[] = {
    {"ConversionSet", kStructList, offsetof(ConversionSetList, ppConversionSets),
     sizeof(ConversionSet), ParseConversionSet, 0},
    {},
};

// Holds the set records themselves. g_PowerDictionary.ppBoostSets borrows this array, so the two
// have to change together when sets are loaded.
BoostSetList g_BoostSets;
ConversionSetList g_ConversionSets;

// ---- Indexes ----

namespace {

// Half as many places again as expected entries, and at least 1: 5 entries give 16 / 2 = 8, and
// none gives max(0, 1) = 1.
int indexSize(int n) { return std::max((n * 3 + 1) / 2, 1); }

// The conversion group index owns its arrays but not the sets they point to, so just the array is
// freed.
void destroyGroupList(void* value) {
    auto* list = static_cast<BoostSet**>(value);
    eaDestroy(&list);
}

// A link text that stops short of the power level names a category or a set; only addresses of
// the dictionary's powers are powers.
using PowerAddresses = std::unordered_set<const void*>;

// Built once per pass, so that testing a link is a hash look-up instead of a scan through the
// dictionary's powers.
PowerAddresses powerAddresses(const PowerDictionary* dict) {
    PowerAddresses powers;
    for (int i = 0; i < eaSize(&dict->ppPowers); ++i) powers.insert(dict->ppPowers[i]);
    return powers;
}

// Entries are blanked in place rather than removed, so the array keeps its length and positions.
// Code that walks these lists afterwards has to expect null entries.
void dropForeign(const BasePower** list, const PowerAddresses& powers) {
    for (int i = 0; i < eaSize(&list); ++i) {
        if (list[i] && !powers.count(list[i])) list[i] = nullptr;
    }
}

// Every link of the sets that names no power becomes empty, as a power that is gone.
void dropForeignLinks(BoostSet** sets, const PowerAddresses& powers) {
    for (int s = 0; s < eaSize(&sets); ++s) {
        BoostSet* set = sets[s];
        dropForeign(set->ppPowers, powers);
        for (int l = 0; l < eaSize(&set->ppBoostLists); ++l)
            dropForeign(set->ppBoostLists[l]->ppBoosts, powers);
        for (int b = 0; b < eaSize(&set->ppBonuses); ++b) {
            BoostSetBonus* bonus = set->ppBonuses[b];
            dropForeign(bonus->ppAutoPowers, powers);
            if (bonus->pBonusPower && !powers.count(bonus->pBonusPower)) bonus->pBonusPower = nullptr;
        }
    }
}

}  // namespace

void boostset_Destroy(PowerDictionary* dict) {
    if (!dict) return;
    stashTableDestroy(dict->haBoostSetNames);
    stashTableDestroy(dict->haBoostSetGroupNameByPower);
    stashTableDestroy(dict->haBoostSetDisplayNameByPower);
    // The values of this table are arrays made by boostset_BuildIndexes, hence the callback that
    // frees them. haBoostSetNames points at set records owned elsewhere and is destroyed without
    // one.
    stashTableDestroyEx(dict->haBoostSetConversionGroups, destroyGroupList);
    dict->haBoostSetNames = nullptr;
    dict->haBoostSetGroupNameByPower = nullptr;
    dict->haBoostSetDisplayNameByPower = nullptr;
    dict->haBoostSetConversionGroups = nullptr;
    for (int i = 0; i < eaSize(&dict->ppPowers); ++i) {
        BasePower* power = dict->ppPowers[i];
        if (!power) continue;
        // The array of accepted sets belongs to the power, the sets in it do not. Clearing this
        // and the membership keeps the powers from pointing at set records that a reload is about
        // to free.
        eaDestroy(&power->ppBoostSets);
        power->pBoostSetMember = nullptr;
    }
    // The link caches hold addresses of the powers the sets were read against.
    ParserLinkClearCaches(&g_powerLinks);
}

bool boostset_BuildIndexes(PowerDictionary* dict, bool shared, const char* file, bool reload) {
    if (!dict) return false;
    // The power records are this process's own (loaded privately), so the accepted-set lists
    // and indexes stay in its heap even when the set records are shared.
    (void)shared;
    stashTableDestroy(dict->haBoostSetNames);
    stashTableDestroy(dict->haBoostSetGroupNameByPower);
    stashTableDestroy(dict->haBoostSetDisplayNameByPower);
    stashTableDestroyEx(dict->haBoostSetConversionGroups, destroyGroupList);
    BoostSet** sets = dict->ppBoostSets;
    const int count = eaSize(&sets);
    // Has to run before the passes below. They write to each non-null link as a BasePower, which
    // would corrupt a category or power set record that a short link text had resolved to.
    dropForeignLinks(sets, powerAddresses(dict));

    for (int s = count - 1; s >= 0; --s) {
        BoostSet* set = sets[s];
        for (int p = eaSize(&set->ppPowers) - 1; p >= 0; --p) {
            auto* power = const_cast<BasePower*>(set->ppPowers[p]);
            if (!power) {
                ErrorFilenamef(kBoostSetsPath,
                               "Boostset %s refers to a missing power. IF YOU HAVE DELETED A "
                               "POWER IN USE LIKE THIS, THE GAME WILL BREAK HORRIBLY!",
                               set->pchName ? set->pchName : "(null)");
                continue;
            }
            // The eaFind test covers a power named twice by one set and a rebuild without
            // boostset_Destroy in between. power_CalcSetBonuses walks this list, so a set listed
            // twice would yield its bonuses twice.
            if (eaFind(&power->ppBoostSets, set) < 0) eaPush(&power->ppBoostSets, set);
        }
    }

    dict->haBoostSetNames = stashTableCreateWithStringKeys(indexSize(count), 0, __FILE__, __LINE__);
    int variants = 0;
    for (BoostSet* set : std::span(sets, size_t(count))) {
        // Zero stands for a limit the data did not give. The default is written into the record,
        // so boostset_SetOpenAtLevel can compare without a special case.
        if (set->iMinLevel == 0) set->iMinLevel = kBoostSetDefaultMinLevel;
        if (set->iMaxLevel == 0) set->iMaxLevel = kBoostSetDefaultMaxLevel;
        for (int l = 0; l < eaSize(&set->ppBoostLists); ++l)
            variants += eaSize(&set->ppBoostLists[l]->ppBoosts);
    }
    dict->haBoostSetGroupNameByPower =
        stashTableCreateWithStringKeys(indexSize(variants), 0, __FILE__, __LINE__);
    dict->haBoostSetDisplayNameByPower =
        stashTableCreateWithStringKeys(indexSize(variants), 0, __FILE__, __LINE__);

    bool ok = true;
    for (BoostSet* set : std::span(sets, size_t(count))) {
        // The final false refuses to overwrite, so the first set with a name stays the one found
        // by it. A later duplicate is reported and turns the result false, but its pieces and
        // conversion groups are still indexed.
        if (!set->pchName || !stashAddPointer(dict->haBoostSetNames, set->pchName, set, false)) {
            ErrorFilenamef(file ? file : "", "Duplicate Boostset %s found.",
                           set->pchName ? set->pchName : "(null)");
            ok = false;
        }
        for (int l = eaSize(&set->ppBoostLists) - 1; l >= 0; --l) {
            const BoostList* piece = set->ppBoostLists[l];
            for (int v = eaSize(&piece->ppBoosts) - 1; v >= 0; --v) {
                auto* variant = const_cast<BasePower*>(piece->ppBoosts[v]);
                if (!variant) continue;
                // After boostset_Destroy the memberships start out null, so on that path a
                // different set found here was assigned earlier in this same loop, meaning two
                // sets list the variant. The later set wins, whether or not it is reported.
                if (reload && variant->pBoostSetMember && variant->pBoostSetMember != set) {
                    const char* old = variant->pBoostSetMember->pchName;
                    ErrorFilenamef(file ? file : "", "%s BoostSet membership changed from %s to %s",
                                   variant->pchFullName ? variant->pchFullName : "(null)",
                                   old ? old : "(null)", set->pchName ? set->pchName : "(null)");
                }
                variant->pBoostSetMember = set;
                if (variant->pchFullName)
                    boostset_IndexPowerNames(dict->haBoostSetGroupNameByPower,
                                             dict->haBoostSetDisplayNameByPower, variant);
            }
        }
    }

    dict->haBoostSetConversionGroups =
        stashTableCreateWithStringKeys(indexSize(count), 0, __FILE__, __LINE__);
    for (BoostSet* set : std::span(sets, size_t(count))) {
        for (int g = 0; g < eaSize(&set->ppchConversionGroups); ++g) {
            const char* group = set->ppchConversionGroups[g];
            if (!group) continue;
            // Has to start as null: for the first set of a group the look-up finds nothing, and
            // eaPush then begins a new array. Later sets extend the stored one, so a group keeps
            // its sets in load order.
            BoostSet** list = nullptr;
            stashFindPointer(dict->haBoostSetConversionGroups, group,
                             reinterpret_cast<void**>(&list));
            // Growing the list may move it: the index is told where it went.
            eaPush(&list, set);
            stashAddPointer(dict->haBoostSetConversionGroups, group, list, true);
        }
    }
    return ok;
}

void boostset_CheckDisplayNames(const PowerDictionary* dict) {
    if (!dict) return;
    // The lists may still hold links that are not powers, since this check can run on sets whose
    // foreign links have not been dropped. Those are skipped, as pchDisplayName would otherwise be
    // read from a record of another type.
    const PowerAddresses powers = powerAddresses(dict);
    for (int s = 0; s < eaSize(&dict->ppBoostSets); ++s) {
        const BoostSet* set = dict->ppBoostSets[s];
        for (int l = 0; l < eaSize(&set->ppBoostLists); ++l) {
            const BoostList* piece = set->ppBoostLists[l];
            const char* first = nullptr;
            bool seen = false;
            for (int v = 0; v < eaSize(&piece->ppBoosts); ++v) {
                const BasePower* variant = piece->ppBoosts[v];
                if (!variant || !powers.count(variant)) continue;
                const char* name = variant->pchDisplayName;
                // seen is kept apart from first because the first variant's name may itself be
                // null. A null name followed by "A" is a mismatch, two null names are not, and
                // strcmp runs only when both are present.
                if (!seen) {
                    first = name;
                    seen = true;
                } else if ((first == nullptr) != (name == nullptr) ||
                           (first && std::strcmp(first, name) != 0)) {
                    ErrorFilenamef(kBoostSetsPath, "BoostList %d of BoostSet %s has display name mismatch.", l,
                                   set->pchName ? set->pchName : "(null)");
                    break;
                }
            }
        }
    }
}

// ---- Look-ups ----

const BoostSet* boostset_FindByNameHashed(const char* name) {
    // Stays null when the index has not been built or was taken down by boostset_Destroy, so a
    // look-up between loads finds nothing instead of failing.
    void* set = nullptr;
    if (name && g_PowerDictionary.haBoostSetNames)
        stashFindPointer(g_PowerDictionary.haBoostSetNames, name, &set);
    return static_cast<const BoostSet*>(set);
}

// Searches the conversion sets, not the enhancement sets, by a linear scan that ignores case. A
// null name gives null, which character_ConvertBoost relies on for a set without conversion
// groups.
const ConversionSet* boostset_FindByName(const char* name) {
    if (!name) return nullptr;
    for (int i = 0; i < eaSize(&g_ConversionSets.ppConversionSets); ++i) {
        const ConversionSet* set = g_ConversionSets.ppConversionSets[i];
        if (set && set->pchName && nocase::equal(set->pchName, name)) return set;
    }
    return nullptr;
}

// Compares addresses, so base has to come from the same loaded powers as the set. The pieces are
// searched from the last, so a variant listed in two of them counts for the later one.
const BoostList* boostset_FindPiece(const BoostSet* set, const BasePower* base) {
    if (!set || !base) return nullptr;
    for (int l = eaSize(&set->ppBoostLists) - 1; l >= 0; --l) {
        const BoostList* piece = set->ppBoostLists[l];
        for (int v = 0; v < eaSize(&piece->ppBoosts); ++v) {
            if (piece->ppBoosts[v] == base) return piece;
        }
    }
    return nullptr;
}

// Draws once over the variants instead of choosing a piece first. A piece with three eligible
// variants therefore puts three entries among the candidates, and a piece with one puts in a
// single entry.
const BasePower* boostset_RandomBoost(const BoostSet* set, const BasePower* excluded,
                                      bool allowAttuned) {
    if (!set) return nullptr;
    const BasePower** candidates = nullptr;
    for (int l = 0; l < eaSize(&set->ppBoostLists); ++l) {
        const BoostList* piece = set->ppBoostLists[l];
        for (int v = 0; v < eaSize(&piece->ppBoosts); ++v) {
            const BasePower* variant = piece->ppBoosts[v];
            if (!variant || variant == excluded) continue;
            if (!allowAttuned && variant->bBoostAccountBound) continue;
            eaPush(&candidates, variant);
        }
    }
    const int n = eaSize(&candidates);
    // randInt is reached only with at least one candidate. Null tells the caller that the
    // exclusions left nothing to draw.
    const BasePower* chosen = n ? candidates[randInt(n)] : nullptr;
    eaDestroy(&candidates);
    return chosen;
}

// The level is 0-based while the set's limits are 1-based and inclusive. With limits of 10 to 50,
// level 9 is open because 9 + 1 = 10, and level 50 is not because 51 is above 50.
bool boostset_SetOpenAtLevel(const BoostSet* set, const Entity*, int level) {
    return set && level + 1 >= set->iMinLevel && level + 1 <= set->iMaxLevel;
}

// The array still belongs to the index: callers must not destroy it or keep it across
// boostset_BuildIndexes or boostset_Destroy, which free it. An unknown group gives null, which
// eaSize counts as empty in boostset_GroupHasChoice.
BoostSet* const* boostset_GroupSets(const char* groupName) {
    void* list = nullptr;
    if (groupName && g_PowerDictionary.haBoostSetConversionGroups)
        stashFindPointer(g_PowerDictionary.haBoostSetConversionGroups, groupName, &list);
    return static_cast<BoostSet* const*>(list);
}

bool boostset_GroupHasChoice(const Entity* e, const char* groupName, int level) {
    BoostSet* const* sets = boostset_GroupSets(groupName);
    int open = 0;
    for (int i = 0; i < eaSize(&sets); ++i)
        open += boostset_SetOpenAtLevel(sets[i], e, level);
    // Two are needed because converting out of a set passes over the enhancement's own set. If
    // that were the one open set in the group, no target would remain.
    return open >= 2;
}

namespace {

// A key without a message stands for itself and a null key becomes empty text, so the comparisons
// below get a string in each case.
const char* translated(const char* key) {
    const char* text = key ? localizedFindMessage(key) : nullptr;
    return text ? text : (key ? key : "");
}

}  // namespace

int boostset_CompareByName(const BoostSet* a, const BoostSet* b) {
    // Null sorts before a real set and two nulls are equal: for a null a and a real b the result
    // is 0 - 1 = -1.
    if (!a || !b) return (a != nullptr) - (b != nullptr);
    return nocase::compare(translated(a->pchName), translated(b->pchName));
}

int boostset_CompareByGroupAndDisplayName(const BoostSet* a, const BoostSet* b) {
    if (!a || !b) return (a != nullptr) - (b != nullptr);
    const bool groupA = a->pchGroupName && a->pchGroupName[0];
    const bool groupB = b->pchGroupName && b->pchGroupName[0];
    // Sets without a group, whether null or empty text, go after those with one. When both lack a
    // group, the display name alone decides.
    if (groupA != groupB) return groupA ? -1 : 1;
    if (groupA) {
        if (int c = nocase::compare(translated(a->pchGroupName), translated(b->pchGroupName)))
            return c;
    }
    return nocase::compare(translated(a->pchDisplayName), translated(b->pchDisplayName));
}

// ---- Bonuses ----

const BoostSetBonus** power_CalcSetBonuses(Character* c, Power* power,
                                           const BasePower*** outPowers) {
    // The caller owns the returned array and destroys it, but not the bonuses in it, which are the
    // sets' own records. It stays null when no bonus is active.
    const BoostSetBonus** active = nullptr;
    if (!c || !power || !power->pDefinition) return active;
    Entity* e = c->entity;
    const bool ignoreRange = charEntHasOwner(e);
    const BoostSet* const* accepted = power->pDefinition->ppBoostSets;
    for (int s = eaSize(&accepted) - 1; s >= 0; --s) {
        const BoostSet* set = accepted[s];
        const BoostList** pieces = nullptr;
        for (int i = 0; i < eaSize(&power->ppSlots); ++i) {
            const Boost* boost = power->ppSlots[i];
            const BasePower* base = boost ? boost->ppowBase : nullptr;
            // An enhancement counts toward its own set alone, and only when the power accepts that
            // set, since the outer loop runs over the accepted ones.
            if (!base || base->pBoostSetMember != set) continue;
            // An enhancement that has no effect at the character's combat level does not count
            // toward the set, unless its definition says it always does. As the level matters
            // here, a change of combat level can change the bonuses.
            if (!base->bBoostAlwaysCountForSet &&
                !(boost_GetEffectiveness(e, boost, c->combatLevel, ignoreRange) > 0.f))
                continue;
            // Two variants of one piece are one piece.
            if (const BoostList* piece = boostset_FindPiece(set, base))
                eaPushUnique(&pieces, piece);
        }
        const int n = eaSize(&pieces);
        eaDestroy(&pieces);
        if (n <= 0) continue;
        for (int b = eaSize(&set->ppBonuses) - 1; b >= 0; --b) {
            const BoostSetBonus* bonus = set->ppBonuses[b];
            if (n < bonus->iMinBoosts) continue;
            // A maximum of 0 means no upper limit. With 4 different pieces slotted, a bonus with
            // minimum 2 and maximum 3 is off, while one with minimum 2 and maximum 0 stays on.
            if (bonus->iMaxBoosts != 0 && n > bonus->iMaxBoosts) continue;
            if (eaSize(&bonus->ppchRequires) &&
                !boost_CheckSlotRequires(e, power, nullptr, bonus->ppchRequires))
                continue;
            // Each power is gathered once even if several bonuses grant it, because the list says
            // which powers to look at. How many instances are due is counted separately by
            // wantedInstances.
            for (int a = 0; outPowers && a < eaSize(&bonus->ppAutoPowers); ++a) {
                if (bonus->ppAutoPowers[a]) eaPushUnique(outPowers, bonus->ppAutoPowers[a]);
            }
            eaPush(&active, bonus);
        }
    }
    return active;
}

void power_RecalcSetBonuses(Character* c, Power* power) {
    if (!c || !power) return;
    const BasePower** changed = nullptr;
    const BoostSetBonus** now = power_CalcSetBonuses(c, power, &changed);
    // The powers of the outgoing bonuses join those of the new ones. Without them, an auto power
    // whose bonus has just ended would not be looked at and would stay granted.
    for (int b = 0; b < eaSize(&power->ppBonuses); ++b) {
        const BoostSetBonus* bonus = power->ppBonuses[b];
        for (int a = 0; a < eaSize(&bonus->ppAutoPowers); ++a) {
            if (bonus->ppAutoPowers[a]) eaPushUnique(&changed, bonus->ppAutoPowers[a]);
        }
    }
    eaDestroy(&power->ppBonuses);
    // Stored before reconciling, because wantedInstances counts from the ppBonuses of the
    // character's powers, this one included. With the old list still in place the instances would
    // be matched to the previous bonuses.
    power->ppBonuses = now;
    character_ReconcileSetBonusPowers(c, changed);
    eaDestroy(&changed);
}

namespace {

int ownedAutoInstances(const Character* c, const BasePower* base) {
    if (base->eType != kPowerType_Auto) return 0;
    int n = 0;
    for (int s = 0; s < eaSize(&c->powerSets); ++s) {
        const PowerSet* set = c->powerSets[s];
        for (int p = 0; set && p < eaSize(&set->ppPowerList); ++p) {
            const Power* power = set->ppPowerList[p];
            n += power && power->pDefinition == base;
        }
    }
    return n;
}

// Counts across the character's powers, since the same bonus power can be earned in several of
// them. If two powers each have an active bonus granting base, 2 instances are wanted; when one
// bonus ends, 1 remains.
int wantedInstances(const Character* c, const BasePower* base) {
    int n = 0;
    for (int s = 0; s < eaSize(&c->powerSets); ++s) {
        const PowerSet* set = c->powerSets[s];
        for (int p = 0; set && p < eaSize(&set->ppPowerList); ++p) {
            const Power* power = set->ppPowerList[p];
            for (int b = 0; power && b < eaSize(&power->ppBonuses); ++b) {
                const BoostSetBonus* bonus = power->ppBonuses[b];
                for (int a = 0; a < eaSize(&bonus->ppAutoPowers); ++a)
                    n += bonus->ppAutoPowers[a] == base;
            }
        }
    }
    return n;
}

}  // namespace

void character_ReconcileSetBonusPowers(Character* c, const BasePower* const* powers) {
    if (!c) return;
    for (int i = 0; i < eaSize(&powers); ++i) {
        const BasePower* base = powers[i];
        if (!base) continue;
        int owned = ownedAutoInstances(c, base);
        const int wanted = wantedInstances(c, base);
        // One step per attempt, so a grant or removal that fails cannot loop.
        for (; wanted > owned; ++owned) {
            // With 1 owned and 3 wanted this runs twice. The counter advances even when nothing is
            // granted, so a shortfall is left for the next reconcile instead of being retried
            // here.
            if (Power* granted = character_AddRewardPower(base, c)) granted->iLevelTaken = 0;
        }
        for (; owned > wanted; --owned) {
            // Looked up afresh on each step, because the previous removal may have taken the
            // instance found before. The owner and set are checked first, so a power held by
            // another character is left alone.
            Power* power = character_OwnsPower(c, base);
            if (power && power_Owner(power) == c && power->pOwnerSet)
                powerset_RemovePower(power->pOwnerSet, power);
        }
    }
}

// ---- Conversion ----

int character_ConvertBoost(Entity* e, int slot, const char* groupName) {
    // The tests come first and the changes last: up to the destroy call near the end, a return of
    // -1 leaves both the enhancement and the converters as they were.
    const Salvage* converter = salvage_IsEnhancementBooster(kEnhancementConverter);
    Character* c = charEntCharacter(e);
    if (!c || !groupName || slot < 0 || slot >= kCharacterBoostSlots) return -1;
    Boost* boost = c->boosts[slot];
    const BasePower* base = boost ? boost->ppowBase : nullptr;
    const BoostSet* own = base ? base->pBoostSetMember : nullptr;
    if (!own) return -1;

    const ConversionSet* conversion = nullptr;
    const BasePower* variant = nullptr;
    int cost = 0;
    // "In", in any letter case, redraws within the enhancement's own set at the iInSet price.
    // Other text names a conversion group, which has to be in the index and among the own set's
    // groups, and costs iOutSet.
    if (!nocase::equal(groupName, "In")) {
        BoostSet* const* group = boostset_GroupSets(groupName);
        if (!group || eaFindString(own->ppchConversionGroups, groupName) < 0) return -1;
        conversion = boostset_FindByName(groupName);
        if (!conversion || (base->bBoostUsePlayerLevel && !conversion->bAllowAttuned)) return -1;
        cost = conversion->iOutSet;
        const BoostSet** candidates = nullptr;
        for (int i = 0; i < eaSize(&group); ++i) {
            // The own set is left out, or a conversion priced as leaving the set could land in it
            // again. The level tested is the enhancement's, because the result keeps that level.
            if (group[i] != own && boostset_SetOpenAtLevel(group[i], e, boost->iLevel))
                eaPush(&candidates, group[i]);
        }
        const int n = eaSize(&candidates);
        const BoostSet* target = n ? candidates[randInt(n)] : nullptr;
        eaDestroy(&candidates);
        if (!target) return -1;
        variant = boostset_RandomBoost(target, base, conversion->bAllowAttuned != 0);
    } else {
        // Conversion within a set takes its rules and price from the set's first conversion group.
        // A set with no groups gives a null name, hence no conversion set and a result of -1.
        const char* first = eaSize(&own->ppchConversionGroups) ? own->ppchConversionGroups[0] : nullptr;
        conversion = boostset_FindByName(first);
        if (!conversion || (base->bBoostUsePlayerLevel && !conversion->bAllowAttuned)) return -1;
        cost = conversion->iInSet;
        variant = boostset_RandomBoost(own, base, conversion->bAllowAttuned != 0);
    }

    // Without a converter definition held is 0, so only a conversion that costs nothing can go on.
    // With a cost of 3 and 2 held, 2 < 3 ends it before anything is touched.
    const int held = converter ? character_InventoryCount(c, kInventoryType_Salvage, converter) : 0;
    if (!variant || held < cost) return -1;
    // Copied out now, because destroying the slot's enhancement frees the record that boost points
    // to.
    const int level = boost->iLevel;
    const int combines = boost->iNumCombines;
    character_DestroyBoost(c, slot);
    // The unchecked form is needed although the slot was just emptied. With a size of 10 and 12
    // slots filled, 11 remain and the inventory still counts as full, so a checked add would
    // refuse and the enhancement would be lost.
    character_AddBoostAtUnchecked(slot, c, variant, level, combines);
    if (converter && cost) character_AdjustSalvageEx(c, converter, -cost, "conversion");
    return slot;
}

// ---- Loading ----

namespace {

// The temporary view pairs the loaded powers with the sets under root, without relying on the
// dictionary to point at those sets yet. Returning true in each case makes a name mismatch a
// report and not a failed load.
bool checkDisplayNames(const ParseTableRow*, void* root) {
    PowerDictionary view{};
    view.ppPowers = g_PowerDictionary.ppPowers;
    view.ppBoostSets = static_cast<BoostSetList*>(root)->ppBoostSets;
    boostset_CheckDisplayNames(&view);
    return true;
}

bool buildIndexes(const ParseTableRow*, void* root, bool inSharedMemory) {
    // Assigned first because boostset_BuildIndexes takes its sets from the dictionary, not from
    // root.
    g_PowerDictionary.ppBoostSets = static_cast<BoostSetList*>(root)->ppBoostSets;
    return boostset_BuildIndexes(&g_PowerDictionary, inSharedMemory, kBoostSetsPath, true);
}

}  // namespace

void load_BoostSets() {
    // A reload starts over: the sets about to be read point at the powers loaded now.
    boostset_Destroy(&g_PowerDictionary);
    // The dictionary merely borrowed this array, and the next call clears the records behind it.
    // boostset_Destroy has to come before both, while the indexes still refer to live sets.
    g_PowerDictionary.ppBoostSets = nullptr;
    StructClearAndZero(ParseBoostSetList, &g_BoostSets, sizeof g_BoostSets);
    // Private: the set records hold addresses of this process's power records.
    loadDefsSharedEx(kBoostSetsPath, PARSER_NOSHAREDMEMORY, ParseBoostSetList, &g_BoostSets,
                     sizeof g_BoostSets, nullptr, checkDisplayNames, buildIndexes);
    g_PowerDictionary.ppBoostSets = g_BoostSets.ppBoostSets;
}

void load_ConversionSets() {
    // Cleared first, so that loading again replaces the conversion sets instead of adding to them.
    // These records link to no powers and need no index, which is why no callbacks are passed.
    StructClearAndZero(ParseConversionSetList, &g_ConversionSets, sizeof g_ConversionSets);
    loadDefsShared(kConversionSetsPath, ParseConversionSetList, &g_ConversionSets,
                   sizeof g_ConversionSets);
}

// The powers have to be loaded already, because the sets' links are resolved through the
// categories of g_PowerDictionary. Conversion sets are matched to boost sets by group name when a
// conversion is made, so neither load depends on the other.
void load_BoostSetFiles(PowerDictionary*, bool) {
    load_BoostSets();
    load_ConversionSets();
}
