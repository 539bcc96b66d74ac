// Enhancement comparison rows (see powercompare.h).
#include "hud/powercompare.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "character/attribdesc.h"
#include "character/character.h"
#include "character/charattribs.h"
#include "character/classes.h"
#include "character/powerdefs.h"
#include "core/earray.h"
#include "core/estring.h"
#include "core/language/msgformat.h"
#include "entity/entity.h"
#include "hud/powerinfo.h"
#include "hud/powerrules.h"
#include "movement/player.h"

namespace {

// Builds the rows of a table that sets a power's figures side by side: unenhanced, with the
// present strength, and with one candidate change on top. powerInfoStatsTable looks up the
// player's class and level and hands them to powerInfoStatsTableFor, which picks the power's own
// figures and modifiers that match the filter and has powerInfoStatsRow format each one.
// Pseudo-pets are walked through petRows, which calls the table again for each of their powers,
// with g_path holding the powers in progress. The folding of full damage or defense sets goes
// through the table that powerInfoFindAllTypeSets fills, so nested calls must be finished before
// it is filled for the outer power.
int attrOffset(std::size_t o) { return int(o); }
#define ATTR(field) attrOffset(offsetof(CharacterAttributes, field))

// The four percent signs become two once formatted, so the table text carries "%%", the same as
// the "%%" unit passed for percentage values.
constexpr char kStrengthUnsigned[] = " (<color vestral>%.1f%%%%</color>)</td>";
constexpr char kStrengthSigned[] = " (<color vestral>%+.1f%%%%</color>)</td>";

// Knock effects are written as plain magnitudes, so they are told apart before the percentage
// branch.
bool isKnock(int a) { return a == ATTR(fKnockup) || a == ATTR(fKnockback) || a == ATTR(fRepel); }
// Relies on the order of the fields in CharacterAttributes: everything laid out from fTaunt to
// fOnlyAffectsSelf counts, so a field inserted between them joins the range.
bool isTauntRange(int a) { return a >= ATTR(fTaunt) && a <= ATTR(fOnlyAffectsSelf); }

// Answers a copy, so a later translation can't change a text still in use; a null key or a missing
// translation gives "".
std::string tr(const char* key) {
    const char* t = key ? localizedPrintf(key) : nullptr;
    return t ? t : "";
}

// Pseudo-pets whose powers summon themselves stop here.
std::vector<const BasePower*> g_path;

// Carries the arguments of powerInfoStatsTableFor through the walker's untyped pointer. The field
// order matters because the context is filled by position.
struct PetRowsCtx {
    float s, c1, c2;
    char** text;
    bool unsignedStrength;
    int filter;
    const CharacterClass* villainClass;
    const CharacterClass* targetClass;
    const CharacterClass* playerClass;
    int level;
    // Gathers the answers of all powers walked; it must start false.
    bool wrote;
};

bool petRows(const BasePower* p, bool, void* raw) {
    auto* c = static_cast<PetRowsCtx*>(raw);
    // The or-assignment keeps an earlier true when a later power writes nothing. The call
    // re-enters the table with petClass set, which limits that power to rows from its modifiers.
    c->wrote |= powerInfoStatsTableFor(p, c->s, c->c1, c->c2, c->text, c->unsignedStrength, c->filter, c->villainClass,
                                       c->targetClass, c->playerClass, c->level);
    return true;
}

// A row of a scaled value: v, (1 + s) v and (1 + s + c) v.
bool scaledRow(char** text, const char* label, float v, float s, float c1, float c2, bool unsignedStrength) {
    return powerInfoStatsRow(text, label, false, nullptr, v, s, c1, c2, unsignedStrength, false, false) != 0;
}

}  // namespace

// Writes one table row: the label, the plain value, the value at strength s with that strength in
// brackets, and a last cell when there is a change. With v = 10, s = 0.25 and c1 = 0.1 the cells
// read 10.00, 12.50 (+25.0%) and 13.50 (+10.0%).
int powerInfoStatsRow(char** text, const char* labelKey, bool resistance, const char* unit, float v, float s, float c1,
                      float c2, bool unsignedStrength, bool inverse, bool time) {
    estrAppendCString(text, "<tr border=0>");
    std::string label = tr(labelKey);
    // Raises a plain ASCII first letter; other characters, among them the bytes of multi-byte
    // letters, stay as they are.
    if (!label.empty() && label[0] >= 'a' && label[0] <= 'z') label[0] = char(label[0] - 'a' + 'A');
    estrConcatf(text, "<td>%s", label.c_str());
    // Some labels bring their own colon, and a second one must not be added after them.
    const bool hasColon = label.find(':') != std::string::npos;
    if (resistance) {
        estrConcatf(text, hasColon ? " %s</td>" : " %s:</td>", tr("ResistanceString").c_str());
    } else {
        estrAppendCString(text, hasColon ? "</td>" : ":</td>");
    }
    // Inverse values are divided by the factor, since strength shortens them: 10 seconds at s =
    // 0.25 become 10 / 1.25 = 8, where a direct value would grow to 12.5.
    auto scaled = [&](float f) { return inverse ? v / f : v * f; };
    const float u = scaled(1.0f + s);
    const double p = double(s) * 100.0;
    float change = 0.0f;
    float t = 0.0f;
    bool hasChange = false;
    // c1 takes precedence and c2 is read when c1 is zero. With both zero the row ends after the
    // strength cell.
    if (c1 != 0.0f) {
        change = c1;
        t = scaled(1.0f + s + c1);
        hasChange = true;
    } else if (c2 != 0.0f) {
        change = c2;
        t = scaled(1.0f + s + c2);
        hasChange = true;
    }
    const char* strength = unsignedStrength ? kStrengthUnsigned : kStrengthSigned;
    if (time) {
        estrConcatf(text, "<td>%s</td>", powerInfoFormatTime(v));
        estrConcatf(text, "<td>%s", powerInfoFormatTime(u));
        estrConcatf(text, strength, p);
        if (hasChange) {
            estrConcatf(text, "<td>%s (<color #00ff00>%+.1f%%%%</color>)</td>", powerInfoFormatTime(t),
                        double(change) * 100.0);
        }
    } else {
        const char* un = unit ? unit : "";
        estrConcatf(text, "<td>%.2f%s</td>", double(v), un);
        estrConcatf(text, "<td>%.2f%s", double(u), un);
        estrConcatf(text, strength, p);
        if (hasChange) {
            // The sign of the change picks the colour, not the resulting value, so a positive
            // change to an inverse value is green although the number shrinks.
            estrConcatf(text,
                        change >= 0.0f ? "<td>%.2f%s (<color #00ff00>%+.1f%%%%</color>)</td>"
                                       : "<td>%.2f%s (<color #ff0000>%+.1f%%%%</color>)</td>",
                        double(t), un, double(change) * 100.0);
        }
    }
    estrAppendCString(text, "</tr>");
    return 1;
}

bool powerInfoStatsTableFor(const BasePower* power, float s, float c1, float c2, char** text, bool unsignedStrength,
                            int filter, const CharacterClass* petClass, const CharacterClass* targetClass,
                            const CharacterClass* playerClass, int level) {
    // Refuses a null power and nesting at the depth limit before anything is pushed, so these
    // returns leave g_path as it was.
    if (!power || int(g_path.size()) >= kPowerRulesMaxDepth) return false;
    for (const BasePower* q : g_path) {
        if (q == power) return false;
    }
    // The matching pop stands at the end of the function. A return added between the two must pop
    // as well, or the power would be refused in later calls.
    g_path.push_back(power);
    // The pet's class wins over the player's: modifier values come from the tables of whoever uses
    // the power.
    const CharacterClass* cls = petClass ? petClass : playerClass;
    const char* clsName = cls ? cls->pchName : nullptr;
    const char* targetName = targetClass ? targetClass->pchName : nullptr;
    bool wrote = false;
    // A pet's power skips these figures of its own, such as accuracy, range or recharge, and adds
    // rows for its modifiers alone.
    if (!petClass) {
        if (filter == 0) {
            // Asked for without strengths, because the row applies s and the change itself; an
            // enhanced total would count them twice.
            const PowerInfoDamage total = powerInfoTotalDamage(power, nullptr, cls, nullptr, level, false);
            if (total.base != 0.0f) wrote |= scaledRow(text, "PowerInfoTotalDamage", total.base, s, c1, c2, unsignedStrength);
        } else if (filter == ATTR(fAccuracy)) {
            if (power->fAccuracy != 0.0f)
                wrote |= powerInfoStatsRow(text, "PowerInfoAccuracy", false, "x", power->fAccuracy, s, c1, c2,
                                           unsignedStrength, false, false) != 0;
        } else if (filter == ATTR(fRange)) {
            if (power->fRange != 0.0f)
                wrote |= powerInfoStatsRow(text, "PowerInfoPowerRange", false, " ft.", power->fRange, s, c1, c2,
                                           unsignedStrength, false, false) != 0;
        } else if (filter == ATTR(fEnduranceDiscount)) {
            if (power->fEnduranceCost != 0.0f) {
                // A toggle without a period has no rate: its cost is shown plain.
                const bool perSecond = power->eType == kPowerType_Toggle && power->fActivatePeriod != 0.0f;
                // A toggle that costs 0.5 every 2 seconds is shown as 0.25/s. The row is inverse,
                // as the discount divides the cost.
                wrote |= powerInfoStatsRow(text, "PowerInfoEnduranceCost", false, perSecond ? "/s" : nullptr,
                                           perSecond ? power->fEnduranceCost / power->fActivatePeriod
                                                     : power->fEnduranceCost,
                                           s, c1, c2, unsignedStrength, true, false) != 0;
            }
        } else if (filter == ATTR(fRechargeTime)) {
            if (power->fRechargeTime != 0.0f)
                wrote |= powerInfoStatsRow(text, "PowerInfoRechargeTime", false, nullptr, power->fRechargeTime, s, c1,
                                           c2, unsignedStrength, true, true) != 0;
        } else if (filter == ATTR(fInterruptTime)) {
            if (power->fInterruptTime != 0.0f)
                wrote |= powerInfoStatsRow(text, "PowerInfoInteruptTime", false, nullptr, power->fInterruptTime, s, c1,
                                           c2, unsignedStrength, true, true) != 0;
        }
    }
    // Only entities with nothing but automatic powers are folded in here. This walk has to precede
    // powerInfoFindAllTypeSets below, because the nested tables refill the same shared sets.
    for (int i = 0; i < eaSize(&power->ppTemplates); ++i) {
        const AttribModTemplate* m = power->ppTemplates[i];
        if (!m || m->offAttrib != kSpecialAttrib_EntCreate || !m->pchEntityDef) continue;
        const VillainDef* def = powerRulesFindVillain(m->pchEntityDef);
        if (!def || !villainDefHasOnlyAutoPowers(def)) continue;
        PetRowsCtx ctx{s, c1, c2, text, unsignedStrength, filter, powerRulesVillainClass(def), targetClass,
                       playerClass, level, false};
        powerRulesWalkVillainPowers(def, petRows, &ctx);
        wrote |= ctx.wrote;
    }
    // From here to the end of the loop the shared sets belong to this power. The marks start at 1
    // for a complete set and are raised to 2 once its row is taken.
    powerInfoFindAllTypeSets(power, clsName, targetName, false);
    char* joined = nullptr;
    for (int i = 0; i < eaSize(&power->ppTemplates); ++i) {
        const AttribModTemplate* m = power->ppTemplates[i];
        if (!m) continue;
        const int a = m->offAttrib;
        // Starts as the filter, so without a match in the cases below a modifier passes only when
        // its attribute is the filter itself. The damage and defense filters widen it to each
        // type, and the healing filter to regeneration and hit points.
        int r = filter;
        if (powerRulesIsDamageAttrib(a) && filter == 0) {
            r = a;
        } else if (powerRulesIsDefenseAttrib(a) && filter == ATTR(fDefense)) {
            r = a;
        } else if ((a == ATTR(fRegeneration) || a == ATTR(fHitPoints)) && filter == ATTR(fDamageType[7])) {
            r = a;
        }
        // A modifier that takes no strength would show the same number in each column, so it gets
        // no row.
        if (a != r || !m->bAllowStrength) continue;
        const char* const* req = m->ppchApplicationRequires;
        if (eaSize(&req) > 0) {
            if (!powerInfoRequiresPasses(req, clsName, targetName, false)) continue;
            powerInfoJoinTokens(req, &joined);
            // A modifier whose requirement yields a condition note is left out, since the row has
            // no room to state the condition.
            if (*powerInfoConditionNotes(joined, true)) continue;
        }
        const int aspect = powerInfoDisplayAspect(m->offAspect);
        // Targets outside the table's seven share index 0, which keeps the lookup within bounds.
        const int target = (m->eTarget >= 0 && m->eTarget < 7) ? m->eTarget : 0;
        std::string label = attribNameKey(r);
        if (powerRulesIsDamageAttrib(r)) {
            // The first member of a complete set writes one row under the common label; the mark
            // of 2 makes the others skip. Without a set the value is 0 and each type keeps its own
            // row.
            float* all = powerInfoAllTypeValue(target, 0, aspect);
            if (all && *all > 1.0f) continue;
            if (all && *all == 1.0f) {
                *all = 2.0f;
                label = "AllDamage";
            }
            // Direct changes are left out under the damage filter, where the total is the figure
            // shown; the healing filter lets them through.
            if (m->offAspect == kModAspect_Absolute && filter != ATTR(fDamageType[7])) continue;
        } else if (filter == ATTR(fDefense)) {
            float* all = powerInfoAllTypeValue(target, 1, aspect);
            if (all && *all > 1.0f) continue;
            if (all && *all == 1.0f) {
                *all = 2.0f;
                label = "AllDefense";
            }
        }
        const PowerInfoModValue mv = powerInfoModValue(m, cls, level);
        if (!mv.valid) continue;
        float v = mv.value;
        if (powerRulesIsDamageAttrib(r) && r != ATTR(fDamageType[7]) && m->offAspect == kModAspect_Absolute) v = -v;
        // For these attributes the comparison is about how long the effect holds, so the row takes
        // the duration and formats it as a time.
        if (isTauntRange(r)) {
            wrote |= powerInfoStatsRow(text, label.c_str(), false, nullptr, mv.duration, s, c1, c2, unsignedStrength,
                                       false, true) != 0;
        } else if (isKnock(r)) {
            wrote |= scaledRow(text, label.c_str(), v, s, c1, c2, unsignedStrength);
        } else if (aspect == 0 || aspect == 1 || aspect == 2) {
            // Current, strength and resistance values are fractions: 0.15 is written as 15.00%.
            // Aspect 2 also adds the resistance word to the label.
            wrote |= powerInfoStatsRow(text, label.c_str(), aspect == 2, "%%", v * 100.0f, s, c1, c2, unsignedStrength,
                                       false, false) != 0;
        } else {
            wrote |= powerInfoStatsRow(text, label.c_str(), false, nullptr, v, s, c1, c2, unsignedStrength, false,
                                       false) != 0;
        }
    }
    // The token string is reused by the whole loop and freed once here, which is why the loop
    // leaves its passes with continue rather than return.
    estrDestroy(&joined);
    g_path.pop_back();
    return wrote;
}

bool powerInfoStatsTable(const BasePower* power, float s, float c1, float c2, char** text, bool unsignedStrength,
                         int filter, const CharacterClass* petClass, const CharacterClass* targetClass) {
    // Without a player or a character the class is null and the level 0; the table is still asked
    // for.
    Entity* e = playerPtr();
    const Character* c = e ? e->pchar : nullptr;
    return powerInfoStatsTableFor(power, s, c1, c2, text, unsignedStrength, filter, petClass, targetClass,
                                  c ? c->characterClass : nullptr, c ? c->level : 0);
}
