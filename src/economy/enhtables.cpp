/*
 * Adds up what a power's enhancements give it and turns the sums into the text of tooltips and
 * comparison tables. powerBoostTotals is the base of it all: it sums the templates of slotted and
 * global enhancements, then applies diminishing returns to the whole. enhancementInfoTable runs it
 * up to three times, for the slots as they are, with a candidate put in and with the two combined,
 * and prints the differences. The table's text lives in one shared buffer, so a caller has to use
 * or copy it before the next call. combineSpecPowerTooltip puts that table among the power's
 * allowed types and active set bonuses.
 */
#include "economy/enhtables.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "character/attribnames.h"
#include "character/boost.h"
#include "character/boostset.h"
#include "character/characcrual.h"
#include "character/character.h"
#include "character/classes.h"
#include "character/experience.h"
#include "character/powerdefs.h"
#include "character/powers.h"
#include "core/earray.h"
#include "core/estring.h"
#include "core/language/msgformat.h"
#include "core/standin.h"
#include "economy/econdraw.h"
#include "economy/econhooks.h"
#include "economy/uienhancement.h"
#include "widgets/uiballoon.h"

// The number is the attribute's index in CharacterAttributes read as floats. A null second type
// means the row has no second line. The table is also addressed by position through
// kEnhKnockbackRow, so moving rows means changing that constant.
const EnhCategoryRow kEnhCategoryTable[kEnhCategoryRows] = {
    {0, "DamageType[0]", "Damage_Boost", "Damage_Boost", "Res_Damage_Boost", "Res_Damage_Boost"},
    {7, "DamageType[7]", "Heal_Boost", "Heal_Boost", nullptr, nullptr},
    {22, "Endurance", "Recovery_Boost", "Recovery_Boost", "Endurance_Drain_Boost", "Endurance_Drain_Boost"},
    {25, "ToHit", "Buff_ToHit_Boost", "Buff_ToHit_Boost", "Debuff_ToHit_Boost", "Debuff_ToHit_Boost"},
    {46, "Defense", "Buff_Defense_Boost", "Buff_Defense_Boost", "Debuff_Defense_Boost", "Debuff_Defense_Boost"},
    {47, "SpeedRunning", "SpeedRunning_Boost", "SpeedRunning_Boost", "Slow_Boost", "Run_Slow_Boost"},
    {48, "SpeedFlying", "SpeedFlying_Boost", "SpeedFlying_Boost", "Slow_Boost", "Fly_Slow_Boost"},
    {50, "SpeedJumping", "Jump_Boost", "Jump_Boost", "Slow_Boost", "Jump_Slow_Boost"},
    {62, "Taunt", "Taunt_Boost", "Taunt_Boost", nullptr, nullptr},
    {64, "Confused", "Confuse_Boost", "Confuse_Boost", nullptr, nullptr},
    {66, "Terrorized", "Fear_Boost", "Fear_Boost", nullptr, nullptr},
    {67, "Held", "Hold_Boost", "Hold_Boost", nullptr, nullptr},
    {68, "Immobilized", "Immobilized_Boost", "Immobilized_Boost", nullptr, nullptr},
    {69, "Stunned", "Stunned_Boost", "Stunned_Boost", nullptr, nullptr},
    {70, "Sleep", "Sleep_Boost", "Sleep_Boost", nullptr, nullptr},
    {75, "Intangible", "Intangible_Boost", "Intangible_Boost", nullptr, nullptr},
    {82, "Knockback", "Knockback_Boost", "Knockback_Boost", nullptr, nullptr},
    {84, "Accuracy", "Accuracy_Boost", "Accuracy_Boost", nullptr, nullptr},
    {87, "Range", "Range_Boost", "Range_Boost", nullptr, nullptr},
    {89, "RechargeTime", "Recharge_Boost", "Recharge_Boost", "Slow_Boost", "Recharge_Slow_Boost"},
    {90, "InterruptTime", "Interrupt_Boost", "Interrupt_Boost", nullptr, nullptr},
    {91, "EnduranceDiscount", "EnduranceDiscount_Boost", "EnduranceDiscount_Boost", nullptr, nullptr},
    {59, "Recovery", "Recovery_Boost", "Recovery_Boost", "Endurance_Drain_Boost", "Endurance_Drain_Boost"},
};

namespace {

constexpr int kAttribBlockBytes = kAttribCount * int(sizeof(float));
constexpr int kTableStartBytes = 1024;

// Treats the struct as one flat array of floats, which holds as long as fDamageType comes first
// and the members after it are floats.
float* values(CharacterAttributes* a) { return &a->fDamageType[0]; }

// An empty key gives an empty string, and a key without a text gives the key itself. Returning a
// copy lets two lookups stand in one call.
std::string tr(const char* key) {
    if (!key || !*key) return {};
    const char* t = localizedPrintf(key);
    return t ? t : key;
}

// The owner of the power's set comes first, so another character's power is measured with that
// character's level and class. The result can be null.
const Character* ownerOf(const Power* power) {
    if (power && power->pOwnerSet && power->pOwnerSet->pOwner) return power->pOwnerSet->pOwner;
    return econCharacter();
}

bool allowedIn(const BasePower* power, int entry) {
    // Entry 0 marks a template without a restriction; it counts for a null power too.
    return entry == 0 || (power && eaiFind(power->pBoostsAllowed, entry) >= 0);
}

// The templates of an enhancement's base power summed into the totals or the block to diminish.
void addTemplates(const Boost* b, const BasePower* power, const Character* c, int level, int tableLevel, float e,
                  float* totals, float* block) {
    // Callers have already checked that the base power is there.
    const BasePower* base = b->ppowBase;
    for (int i = 0; i < eaSize(&base->ppTemplates); ++i) {
        const AttribModTemplate* t = base->ppTemplates[i];
        if (!t || !t->bBoostTemplate || !allowedIn(power, t->iBoostModAllowed)) continue;
        // offAttrib is an offset in bytes. It must lie inside the block and on a whole float: 336
        // becomes index 84, the Accuracy row.
        if (t->offAttrib < 0 || t->offAttrib >= kAttribBlockBytes || t->offAttrib % 4) continue;
        // A variable index outside the enhancement's own values means the number comes from the
        // class table at tableLevel, or is 0 without a character.
        float v = t->iVarIndex < 0 || t->iVarIndex >= kBoostVarCount
                      ? (c ? class_GetNamedTableValue(c->characterClass, t->pchTable, tableLevel) : 0)
                      : b->afVars[t->iVarIndex];
        v *= t->fScale;
        // Applies when the character currently fights below the experience level, so the shown
        // value matches the lower combat level.
        if (c && c->combatLevel < level) v = Handicap(c->combatLevel, level, v);
        // Strength that ignores diminishing returns goes straight to the totals. The rest waits in
        // the block until powerBoostTotals has the full sum.
        float* into = t->offAspect == kModAspect_Strength && t->bBoostIgnoreDiminishing ? totals : block;
        into[t->offAttrib / 4] += v * e;
    }
}

float globalEffectiveness(const Boost* b, int level) {
    const BasePower* base = b->ppowBase;
    if (!base->bBoostIgnoreEffectiveness) return boost_EffectivenessByLevelDiff(b->iLevel + b->iNumCombines, level);
    // Such an enhancement gives nothing outside its level range, both ends included, and its full
    // effect inside it, changed just by boosters.
    if (level < boost_GetMinSlotLevel(b->iLevel, base) || level > base->iMaxSlotLevel) return 0;
    return base->bBoostBoostable && b->iNumCombines > 0 ? boost_BoosterEffect(b) : 1.0f;
}

char*& tableText() {
    // Kept for the life of the program and reused by each table, so callers must not free it.
    static char* text = nullptr;
    return text;
}

// Allowed entries are numbers while the table holds names, so each entry is turned into its
// category and compared by text.
bool typeAllowed(const BasePower* power, const char* type) {
    if (!type) return false;
    for (int i = 0; i < eaSize(&power->pBoostsAllowed); ++i) {
        const AttribName* name = boost_CategoryOfEntry(power->pBoostsAllowed[i]);
        if (name && name->pchName && std::strcmp(name->pchName, type) == 0) return true;
    }
    return false;
}

// The power's enhancements with the candidate in the slot.
void totalsWith(const Power* power, const Boost* candidate, int slot, CharacterAttributes* out) {
    if (!candidate) {
        powerBoostTotals(power, out, nullptr);
        return;
    }
    // Works on a copy because idx decides which slot powerBoostTotals replaces, and the
    // candidate's own idx must stay as it is. The copy does not carry the display pointer along.
    Boost copy = *candidate;
    copy.idx = slot;
    copy.pDisplay = nullptr;
    powerBoostTotals(power, out, &copy);
}

void differenceCell(char** text, float v) {
    // Zero counts as a gain and is green. Four percent signs in the format leave two in the text:
    // 0.25 becomes +25.0%%.
    estrConcatf(text, v >= 0 ? "<td><color #00ff00>%+.1f%%%%</color></td>" : "<td><color #ff0000>%+.1f%%%%</color></td>",
                double(v * 100));
}

}  // namespace

// The replacement takes the place of whatever is in slot idx, without touching the power. The
// totals are cleared first, so a null power gives all zeros.
void powerBoostTotals(const Power* power, CharacterAttributes* totals, const Boost* replacement) {
    if (!totals) return;
    *totals = CharacterAttributes{};
    if (!power || !power->pDefinition) return;
    CharacterAttributes diminish{};
    float* t = values(totals);
    float* d = values(&diminish);
    const Character* c = ownerOf(power);
    const int level = c ? character_CalcExperienceLevel(c) : 0;
    const BasePower* def = power->pDefinition;
    // A replacement may lie past the last slot: with three slots and idx 3, four are counted.
    const int slots = std::max(eaSize(&power->ppSlots), replacement ? replacement->idx + 1 : 0);
    for (int i = 0; i < slots; ++i) {
        const Boost* b = replacement && replacement->idx == i ? replacement
                         : i < eaSize(&power->ppSlots)     ? power->ppSlots[i]
                                                           : nullptr;
        if (!b || !b->ppowBase) continue;
        const BasePower* base = b->ppowBase;
        const float e = boost_GetEffectiveness(econPlayer(), b, level, false);
        // Combining normally raises the level used for the class table, so level 30 combined twice
        // reads 32. A boostable enhancement stays at its own level, and one that follows the
        // player is capped at one below its maximum.
        int tableLevel = b->iLevel + b->iNumCombines;
        if (base->bBoostBoostable) tableLevel = b->iLevel;
        else if (base->bBoostUsePlayerLevel) tableLevel = std::min(base->iMaxBoostLevel - 1, level);
        addTemplates(b, def, c, level, tableLevel, e, t, d);
    }
    for (int i = 0; i < eaSize(&power->ppGlobalList); ++i) {
        const Boost* b = power->ppGlobalList[i];
        // A global enhancement counts just while the character owns the power it comes from.
        if (!b || !b->ppowBase || !c || !character_OwnsPower(c, b->ppowBase)) continue;
        addTemplates(b, def, c, level, b->iLevel + b->iNumCombines, globalEffectiveness(b, level), t, d);
    }
    // Has to come last: diminishing returns depend on the sum of all enhancements, not on each one
    // alone.
    boost_ApplyDiminishing(totals, &diminish, c, def);
}

bool powerEnhancementStrengths(const Power* power, float* strengths) {
    if (!power || !strengths) return false;
    bool any = false;
    for (int i = 0; i < eaSize(&power->ppSlots); ++i) any = any || power->ppSlots[i];
    // With false the caller's array is left untouched. With true it must have room for a whole
    // CharacterAttributes.
    if (!any && !eaSize(&power->ppGlobalList)) return false;
    CharacterAttributes totals;
    powerBoostTotals(power, &totals, nullptr);
    std::memcpy(strengths, values(&totals), sizeof totals);
    return true;
}

// Without a candidate the table lists current values. With one it lists the attributes that would
// change, as replacement or, where possible, as combination.
const char* enhancementInfoTable(const Power* power, const Boost* slotted, const Boost* candidate, int slot) {
    char*& text = tableText();
    if (!text) estrCreateWithCapacity(&text, kTableStartBytes);
    estrClear(&text);
    if (!power || !power->pDefinition) return text;
    const BasePower* def = power->pDefinition;
    const Character* c = ownerOf(power);
    const int level = c ? character_CalcExperienceLevel(c) : 0;

    // The base column is left out when the power summons an entity that the hook reports as
    // active.
    bool noBase = false;
    for (int i = 0; i < eaSize(&def->ppTemplates) && !noBase; ++i) {
        const AttribModTemplate* t = def->ppTemplates[i];
        const auto active = VTR_HOOK_MEMBER(economyHooks(), summonsActiveVillain);
        noBase = t && t->pchEntityDef && active && active(t->pchEntityDef);
    }
    CharacterAttributes base, replaced{}, combined{};
    powerBoostTotals(power, &base, nullptr);
    bool replaceDone = false, combineDone = false;
    if (candidate) {
        totalsWith(power, candidate, slot, &replaced);
        replaceDone = true;
        // Both enhancements must also be below the character's level by their minimum slot level,
        // combines included; at an equal level no combination is shown.
        if (slotted && boost_CanCombine(slotted, candidate) && slotted->ppowBase && candidate->ppowBase &&
            boost_GetMinSlotLevel(slotted->iLevel + slotted->iNumCombines, slotted->ppowBase) < level &&
            boost_GetMinSlotLevel(candidate->iLevel + candidate->iNumCombines, candidate->ppowBase) < level) {
            // The higher level survives with one more combine; on a tie the slotted one does.
            // Slotted 25 and candidate 27 give a 27 with its count raised by one.
            Boost upper = candidate->iLevel > slotted->iLevel ? *candidate : *slotted;
            upper.iNumCombines += 1;
            totalsWith(power, &upper, slot, &combined);
            combineDone = true;
        }
    }
    const bool noDifference = !replaceDone && !combineDone;
    bool header = false;
    for (int r = 0; r < kEnhCategoryRows; ++r) {
        const EnhCategoryRow& row = kEnhCategoryTable[r];
        const bool buff = typeAllowed(def, row.type1);
        const bool debuff = typeAllowed(def, row.type2);
        if (!buff && !debuff) continue;
        const float value = values(&base)[row.attrib];
        // These are differences of finished totals, so diminishing returns are already in them.
        const float replace = replaceDone ? values(&replaced)[row.attrib] - value : 0;
        const float combine = combineDone ? values(&combined)[row.attrib] - value : 0;
        if ((!candidate && value == 0) || (candidate && replace == 0 && combine == 0)) continue;
        // The heading waits for the first row that has something to show, so a table without rows
        // stays an empty string.
        if (!header) {
            header = true;
            estrConcatf(&text, "<table border=0><tr border=0><td border=0>%s</td>", tr("BuffDebuffTitle").c_str());
            if (!noBase) estrConcatf(&text, "<td>%s</td>", tr("ValueBase").c_str());
            estrConcatf(&text, "<td>%s</td>", tr("ValueTitle").c_str());
            if (combineDone) estrConcatf(&text, "<td>%s</td>", tr("CombineTitle").c_str());
            else if (replaceDone) estrConcatf(&text, "<td>%s</td>", tr("ReplaceTitle").c_str());
            estrAppendCString(&text, "</tr><scale 0.8>");
        }
        // The hook may write the row itself; the plain lines below are for when it wrote nothing.
        if (const auto stats = VTR_HOOK_MEMBER(economyHooks(), powerStatsRows)) {
            bool wrote = stats(def, value, combine, replace, &text, noDifference, row.attrib * 4);
            if (r == kEnhKnockbackRow)
                wrote = stats(def, value, combine, replace, &text, noDifference, kKnockupAttrib * 4) || wrote;
            if (wrote) continue;
        }
        for (int line = 0; line < 2; ++line) {
            if (!(line == 0 ? buff : debuff)) continue;
            estrConcatf(&text, "<tr border=0><td>%s:</td>", tr(line == 0 ? row.key1 : row.key2).c_str());
            if (!noBase) estrAppendCString(&text, "<td></td>");
            estrConcatf(&text, noDifference ? "<td><color vestral>%+.1f%%%%</color></td>"
                                            : "<td><color vestral>%.1f%%%%</color></td>",
                        double(value * 100));
            // One difference cell at most is written, and the combination wins over the
            // replacement, as in the heading.
            if (replace != 0 && combine == 0) differenceCell(&text, replace);
            if (combine != 0) differenceCell(&text, combine);
            estrAppendCString(&text, "</tr>");
        }
    }
    if (header) estrAppendCString(&text, "</table></scale>");
    return text;
}

std::string combineSpecPowerTooltip(const Power* power) {
    std::string out;
    if (!power || !power->pDefinition) return out;
    const BasePower* def = power->pDefinition;
    char* text = nullptr;
    estrCreate(&text);
    estrConcatf(&text, "<color InfoBlue><b>%s</b></color><br>%s<br><br>", tr(def->pchDisplayName).c_str(),
                tr(def->pchDisplayShortHelp).c_str());
    estrConcatf(&text, "%s:<br><color InfoBlue>", tr("AllowedEnhancements").c_str());
    // A flag instead of the index, because entries without a name are skipped and must not leave a
    // leading comma.
    bool first = true;
    for (int i = 0; i < eaSize(&def->pBoostsAllowed); ++i) {
        const AttribName* name = boost_CategoryOfEntry(def->pBoostsAllowed[i]);
        if (!name) continue;
        estrConcatf(&text, "%s%s", first ? "" : ", ", tr(name->pchDisplayName).c_str());
        first = false;
    }
    estrAppendCString(&text, "</color>");
    if (eaSize(&def->ppBoostSets)) {
        estrConcatf(&text, "<br><br>%s:<br><color InfoBlue>", tr("AllowedBoostCategories").c_str());
        std::vector<std::string> groups;  // each group once, in the order first met
        for (int i = 0; i < eaSize(&def->ppBoostSets); ++i) {
            const BoostSet* set = def->ppBoostSets[i];
            if (!set) continue;
            const std::string group = tr(set->pchGroupName);
            if (std::find(groups.begin(), groups.end(), group) == groups.end()) groups.push_back(group);
        }
        for (size_t i = 0; i < groups.size(); ++i) estrConcatf(&text, "%s%s", i ? ", " : "", groups[i].c_str());
        estrAppendCString(&text, "</color>");
    }
    // The shared buffer is copied into this text at once, so later tables cannot change it.
    estrConcatf(&text, "<br>%s", enhancementInfoTable(power, nullptr, nullptr, 0));
    std::vector<const BoostSet*> sets;
    for (int i = 0; i < eaSize(&power->ppSlots); ++i) {
        const Boost* b = power->ppSlots[i];
        const BoostSet* set = b && b->ppowBase ? b->ppowBase->pBoostSetMember : nullptr;
        // A set with several pieces slotted is listed once, in the order of the slots.
        if (set && std::find(sets.begin(), sets.end(), set) == sets.end()) sets.push_back(set);
    }
    if (!sets.empty()) estrConcatf(&text, "<br><br>%s", tr("ActiveBoostSets").c_str());
    for (const BoostSet* set : sets) {
        const int held = uiEnhancementSlottedFromSet(power, set);
        estrConcatf(&text, "<br><color InfoBlue>%s (%d/%d)</color>", tr(set->pchDisplayName).c_str(), held,
                    eaSize(&set->ppBoostLists));
        for (int k = 0; k < eaSize(&set->ppBonuses); ++k) {
            const BoostSetBonus* bonus = set->ppBonuses[k];
            // A bonus shows when the count held lies between its minimum and maximum, where a
            // maximum of 0 means no upper limit. With 4 held, a bonus for 2 to 3 is left out, and
            // so is one with a minimum of 1.
            if (!bonus || bonus->iMinBoosts == 1 || bonus->iMinBoosts > held) continue;
            if (bonus->iMaxBoosts != 0 && bonus->iMaxBoosts < held) continue;
            // Shared by the bonus power and the automatic powers. Percent signs in the help text
            // are escaped before it is added.
            const auto line = [&text](const BasePower* p) {
                if (p && p->pchDisplayHelp)
                    estrConcatf(&text, "<br><color SpringGreen>&nbsp;&nbsp;&nbsp;&nbsp;%s</color>",
                                strEscapePercent(tr(p->pchDisplayHelp).c_str()));
            };
            line(bonus->pBonusPower);
            for (int a = 0; a < eaSize(&bonus->ppAutoPowers); ++a) line(bonus->ppAutoPowers[a]);
        }
    }
    // The text must be copied before its buffer is destroyed.
    out = text;
    estrDestroy(&text);
    return out;
}
