// Linking, finishing and the category rules of the power definitions.
#include "character/powerload.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "character/characcrual.h"
#include "character/charattribs.h"
#include "character/charlinks.h"
#include "character/combateval.h"
#include "character/powerdefines.h"
#include "character/replacepowernames.h"
#include "character/powerdefs.h"
#include "character/powerdict.h"
#include "core/earray.h"
#include "core/language/msgstore.h"
#include "core/nocase.h"
#include "core/sharedmem.h"
#include "core/standin.h"
#include "core/staticdefine.h"
#include "file/file.h"
#include "file/fileutil.h"
#include "system/error.h"
#include "system/osutil.h"
#include "textparser/crc32c.h"
#include "textparser/eval.h"
#include "textparser/parserload.h"
#include "textparser/structops.h"
#include "textparser/textparser.h"

namespace {

// Degrees times this gives radians: pi times 1/180. It is a double, and basePower_Finish
// multiplies in double before narrowing, so 90 degrees becomes 1.5708 with a single rounding to
// float.
constexpr double kDegreesToRadians = 3.141592653589793 * 0.005555555555555556;
// In seconds: how far the attack animation's length may differ from the activation time before
// powerFX_Finish reports it.
constexpr float kAttackTimeTolerance = 0.01f;

// A report about a record, against its file, counted at its call site.
#define POWER_REPORT(file, ...)                                   \
    do {                                                          \
        errorTrackCallSite(__FILE__, __LINE__);                   \
        errorFilenamef((file) ? (file) : "", __VA_ARGS__);        \
    } while (0)

// Gives report text a printable name even for a null power or one without a full name. The pointer
// is borrowed from the record, so it is good for as long as that name is.
const char* nameOf(const BasePower* p) {
    return p && p->pchFullName ? p->pchFullName : "(null)";
}

// Makes a separate heap string for a record field, which the record then owns; null stays null, so
// a field that was not given remains not given.
char* copyText(const char* text) {
    return text ? strdup(text) : nullptr;
}

// Tries the word as a prefix at each position of the text, so it finds substrings, not whole
// words: "@ToHit" is also found in "@ToHitRoll". An empty text holds no word, and a null on either
// side answers false.
bool containsNoCase(const char* text, const char* word) {
    if (!text || !word) return false;
    const size_t n = std::strlen(word);
    for (const char* p = text; *p; ++p) {
        if (nocase::compareN(p, word, n) == 0) return true;
    }
    return false;
}

// Tests list entries by substring through containsNoCase, so an operand counts even when it is
// embedded in a longer entry, and letter case does not matter.
bool anyWord(const char* const* list, std::initializer_list<const char*> words) {
    for (int i = 0; i < eaSize(&list); ++i) {
        for (const char* w : words) {
            if (containsNoCase(list[i], w)) return true;
        }
    }
    return false;
}

constexpr std::initializer_list<const char*> kToHitWords = {"@ToHit", "@ToHitRoll", "@AlwaysHit",
                                                           "@ForceHit"};
// Operands that belong to magnitude and duration expressions; finishModEvalFlags reports them when
// they turn up in an ApplicationRequires.
constexpr std::initializer_list<const char*> kResultWords = {"@Value", "@Scale", "@Effectiveness",
                                                            "@Strength", "@StdResult"};
constexpr std::initializer_list<const char*> kChanceWords = {"@Chance", "@ChanceMods"};

// The flags a list of expression words sets: to-hit, result, custom effect, targets hit and
// chance words.
int flagsOf(const char* const* list) {
    // The bits add up: a list with "@ToHit" and "@Chance" gives kEvalFlag_ToHit |
    // kEvalFlag_Chance, and a list with none of the words gives 0.
    int flags = 0;
    if (anyWord(list, kToHitWords)) flags |= kEvalFlag_ToHit;
    if (anyWord(list, kResultWords)) flags |= kEvalFlag_Result;
    if (anyWord(list, {"@CustomFX"})) flags |= kEvalFlag_CustomFX;
    if (anyWord(list, {"@TargetsHit"})) flags |= kEvalFlag_TargetsHit;
    if (anyWord(list, kChanceWords)) flags |= kEvalFlag_Chance;
    return flags;
}

// The switch has three states: off, on and not given. An explicit 0 from the data is kept, and the
// fallback replaces nothing but kBoolNotGiven.
uint8_t notGivenOr(uint8_t value, uint8_t fallback) {
    return value == kBoolNotGiven ? fallback : value;
}

// The combat-modifier and resistance switches a modifier takes when its file did not say.
void defaultSwitches(AttribModTemplate* mod) {
    // Constant modifiers count as both duration and magnitude types. An Expression modifier counts
    // for the sides it has an expression for: with a magnitude expression and no duration
    // expression, the magnitude switches follow bAllowCombatMods and bAllowResistance, while the
    // duration switches default to 0.
    const bool durationType = mod->eType == kModType_Duration || mod->eType == kModType_Constant ||
                              (mod->eType == kModType_Expression && eaSize(&mod->ppchDuration));
    const bool magnitudeType = mod->eType == kModType_Magnitude || mod->eType == kModType_Constant ||
                               mod->eType == kModType_SkillMagnitude ||
                               (mod->eType == kModType_Expression && eaSize(&mod->ppchMagnitude));
    mod->bUseDurationCombatMods =
        notGivenOr(mod->bUseDurationCombatMods, durationType ? mod->bAllowCombatMods : 0);
    mod->bUseMagnitudeCombatMods =
        notGivenOr(mod->bUseMagnitudeCombatMods, magnitudeType ? mod->bAllowCombatMods : 0);
    mod->bUseDurationResistance =
        notGivenOr(mod->bUseDurationResistance, durationType ? mod->bAllowResistance : 0);
    mod->bUseMagnitudeResistance =
        notGivenOr(mod->bUseMagnitudeResistance, magnitudeType ? mod->bAllowResistance : 0);
}

// Works out which operand groups the modifier's three expressions read. The ApplicationRequires is
// held to stricter rules than magnitude and duration, so its words are checked first and forbidden
// ones are reported instead of being flagged from there.
void finishModEvalFlags(AttribModTemplate* mod, const BasePower* power) {
    mod->iEvalFlags = 0;
    // For a redirect, the custom effect word is the one operand group accepted in the requirement.
    // The other groups are reported, and the requirement sets no bit for them.
    if (mod->offAttrib == kSpecialAttrib_PowerRedirect) {
        if (anyWord(mod->ppchApplicationRequires, kToHitWords) ||
            anyWord(mod->ppchApplicationRequires, kResultWords) ||
            anyWord(mod->ppchApplicationRequires, {"@TargetsHit"}) ||
            anyWord(mod->ppchApplicationRequires, kChanceWords))
            POWER_REPORT(power->pchSourceFile,
                         "Power (%s) uses PowerRedirection illegal eval operands in an "
                         "ApplicationRequires.\n",
                         nameOf(power));
        if (anyWord(mod->ppchApplicationRequires, {"@CustomFX"})) mod->iEvalFlags |= kEvalFlag_CustomFX;
    } else {
        int flags = flagsOf(mod->ppchApplicationRequires);
        // A result operand in the requirement is reported and its bit masked out, so if
        // kEvalFlag_Result ends up set, it came from the magnitude or duration expression below.
        if (flags & kEvalFlag_Result)
            POWER_REPORT(power->pchSourceFile,
                         "Power (%s) uses Expression-only operands in an ApplicationRequires.\n",
                         nameOf(power));
        mod->iEvalFlags |= flags & ~kEvalFlag_Result;
    }
    // Applies to redirects as well: magnitude and duration words set their bits without
    // restriction.
    mod->iEvalFlags |= flagsOf(mod->ppchMagnitude) | flagsOf(mod->ppchDuration);
}

// Step 9 of finishing a power: one modifier. Answers whether it lasts until shut off.
bool finishModifier(AttribModTemplate* mod, BasePower* power, bool* allNearGround) {
    bool untilShutOff = false;
    // A duration at or above the threshold means the modifier lasts until the power shuts it off.
    // Such a modifier has to be applied on activation, so another application type is reported and
    // then overwritten.
    if (mod->fDuration >= kUntilShutOffDuration) {
        if (mod->eApplicationType != kModApplicationType_OnActivate)
            POWER_REPORT(power->pchSourceFile,
                         "kUntilShutOff AttribMod not set to ApplicationType OnActivate in power "
                         "(%s).\n",
                         nameOf(power));
        mod->eApplicationType = kModApplicationType_OnActivate;
        untilShutOff = true;
    }
    // The passive list stands in for a missing offense or defense list. Each field gets its own
    // copy because the record owns its strings separately; one shared pointer would be freed
    // twice.
    if (mod->pchPriorityListPassive) {
        if (!mod->pchPriorityListOffense) mod->pchPriorityListOffense = copyText(mod->pchPriorityListPassive);
        if (!mod->pchPriorityListDefense) mod->pchPriorityListDefense = copyText(mod->pchPriorityListPassive);
    }
    defaultSwitches(mod);
    // A single modifier that is not near ground clears the caller's flag for the whole power, and
    // basePower_Finish later uses it as the default of bTargetNearGround.
    if (!mod->bNearGround) *allNearGround = false;
    // The first modifier to get here while the value is still not given decides for the whole
    // power: 0 if it creates an entity and does not target the caster, otherwise 1. Later
    // modifiers find the value set, so their order in the list matters.
    if (power->bShowBuffIcon == kBoolNotGiven)
        power->bShowBuffIcon =
            mod->eTarget != kModTarget_Caster && mod->offAttrib == kSpecialAttrib_EntCreate ? 0 : 1;
    finishModEvalFlags(mod, power);
    if (mod->offAttrib == kSpecialAttrib_SetSZEValue && !eaSize(&mod->ppchPrimaryStringList))
        POWER_REPORT(power->pchSourceFile,
                     "Power (%s) has a SetSZEValue attrib mod without a ppchPrimaryStringList.\n",
                     nameOf(power));
    // Reads iEvalFlags, so it has to come after finishModEvalFlags. This check and the two on
    // DelayEval below report without changing the modifier.
    if ((mod->iEvalFlags & kEvalFlag_TargetsHit) && !mod->bDelayEval)
        POWER_REPORT(power->pchSourceFile, "Power (%s) uses @TargetsHit but does not have DelayEval.\n",
                     nameOf(power));
    if (mod->bDelayEval && mod->eStack == kStackType_Maximize)
        POWER_REPORT(power->pchSourceFile, "Power (%s) uses kStackType_Maximize and has DelayEval.\n",
                     nameOf(power));
    if (mod->bDelayEval && mod->eStack == kStackType_Suppress)
        POWER_REPORT(power->pchSourceFile, "Power (%s) uses kStackType_Suppress and has DelayEval.\n",
                     nameOf(power));
    // The attribute code is the field's byte offset in CharacterAttributes, hence the offsetof.
    // This correction comes after the DelayEval checks, so those still see the stacking type given
    // in the data.
    if (mod->offAttrib == int(offsetof(CharacterAttributes, fAbsorb)) &&
        mod->eStack == kStackType_Suppress) {
        POWER_REPORT(power->pchSourceFile,
                     "Power (%s) uses kStackType_Suppress on an Absorb mod, this isn't supported. "
                     "Changing to kStackType_Stack.\n",
                     nameOf(power));
        mod->eStack = kStackType_Stack;
    }
    return untilShutOff;
}

// A key whose translation is the key itself (the store knows no text for it), unless the
// checks are switched off ("-hidetrans") or no store is loaded (then nothing is translated).
void checkTranslation(const char* file, const char* key, const char* label, const char* kind,
                      const char* recordName, int labelWidth) {
    MessageStore* store = localizedGetMainStore();
    if (!key || !key[0] || !store || msGetHideErrors()) return;
    const char* text = msFindMessage(store, key);
    // The store answers with the key itself when it has no text for it, so a result equal to the
    // key, ignoring case, is the sign of a missing translation.
    if (!text || !nocase::equal(text, key)) return;
    // The quotes are added before formatting so that the 14-column padding covers them too. The
    // label width is passed in, because power reports use 30 columns, and set and category reports
    // 20.
    const std::string quoted = std::string("'") + key + "'";
    POWER_REPORT(file, "BAD TRANSLATION: %14s in field %-*s of %s %s\n", quoted.c_str(), labelWidth,
                 label, kind, recordName ? recordName : "(null)");
}

bool isOnlyCaster(const int* list) {
    return eaSize(&list) == 1 && list[0] == kTargetType_Caster;
}

// The composed full name a set gives a power it lists.
std::string composedName(const BasePowerSet* set, const BasePower* power) {
    // A set "A.B" and a power named "C" give "A.B.C". A missing part becomes empty text but the
    // dot stays.
    return std::string(set->pchFullName ? set->pchFullName : "") + "." +
           (power->pchName ? power->pchName : "");
}

// Gives a set its own record of a power that lives in another set. The deep copy takes the set's
// composed name as its full name and keeps the original's full name as its source name, the
// difference by which isLinkCopy recognizes it later. The dictionary's power list takes ownership;
// the result is null when the allocation fails.
BasePower* copyFor(PowerDictionary* dict, const BasePower* listed, const std::string& fullName) {
    auto* copy = static_cast<BasePower*>(
        StructAllocInit(nullptr, sizeof(BasePower), ParseBasePower, listed, nullptr, nullptr));
    if (!copy) return nullptr;
    // The deep copy brought its own strings, so they are freed before being replaced.
    std::free(const_cast<char*>(copy->pchSourceName));
    copy->pchSourceName = copyText(listed->pchFullName);
    std::free(const_cast<char*>(copy->pchFullName));
    copy->pchFullName = copyText(fullName.c_str());
    eaPush(&dict->ppPowers, copy);
    return copy;
}

BasePower* findComposed(PowerDictionary* dict, const std::string& name) {
    // Copies are not in the id index until it is rebuilt: look among them too.
    if (auto* p = const_cast<BasePower*>(powerdict_GetBasePowerByFullName(dict, name.c_str(), false)))
        return p;
    // Goes backwards because copyFor appends, so the newest copies are met first.
    for (int i = eaSize(&dict->ppPowers) - 1; i >= 0; --i) {
        BasePower* p = dict->ppPowers[i];
        if (p && p->pchFullName && nocase::equal(p->pchFullName, name.c_str())) return p;
    }
    return nullptr;
}

}  // namespace

// Rebuilds the member pointers of categories and sets from their name lists, which stay the source
// of truth. It needs the name indexes to be built. With textForm a power listed by a foreign set
// is copied for that set; without it the copy must already exist, otherwise it is reported and
// left out.
void powers_Link(PowerDictionary* dict, bool textForm) {
    if (!dict) return;
    for (int c = 0; c < eaSize(&dict->ppPowerCategories); ++c) {
        PowerCategory* category = dict->ppPowerCategories[c];
        if (!category) continue;
        // Emptied first so that linking can be repeated, as the load and the reload both do,
        // without doubling members.
        eaSetSize(&category->ppPowerSets, 0);
        for (int n = 0; n < eaSize(&category->ppPowerSetNames); ++n) {
            const char* setName = category->ppPowerSetNames[n];
            auto* set = const_cast<BasePowerSet*>(powerdict_GetBasePowerSetByFullName(dict, setName, true));
            if (!set) {
                POWER_REPORT(category->pchSourceFile,
                             "Power Category %s contains reference to nonexistent PowerSet %s!",
                             category->pchName ? category->pchName : "(null)", setName ? setName : "(null)");
                // An unresolved name leaves no gap. With names X, Y, Z and Y unknown, Z sits at
                // position 1 of the member list, and the ids made from positions follow that list,
                // not the name list.
                continue;
            }
            eaSetSize(&set->ppPowers, 0);
            for (int p = 0; p < eaSize(&set->ppPowerNames); ++p) {
                const char* powerName = set->ppPowerNames[p];
                auto* power =
                    const_cast<BasePower*>(powerdict_GetBasePowerByFullName(dict, powerName, true));
                if (!power) {
                    POWER_REPORT(set->pchSourceFile,
                                 "Powerset %s contains reference to nonexistent power %s! This "
                                 "breaks the available levels of powers!",
                                 set->pchFullName ? set->pchFullName : "(null)",
                                 powerName ? powerName : "(null)");
                    continue;
                }
                const std::string own = composedName(set, power);
                // The names differ when the set lists a power that belongs elsewhere. If set "A.B"
                // lists "C.D.Fly", the power is found under "C.D.Fly" but the set needs "A.B.Fly",
                // so that record is looked for and, in text form, made from the listed one.
                if (!power->pchFullName || !nocase::equal(power->pchFullName, own.c_str())) {
                    BasePower* listed = power;
                    power = findComposed(dict, own);
                    if (!power) {
                        errorTrackCallSite(__FILE__, __LINE__);
                        Errorf("Power full name not found: <%s>\n", own.c_str());
                        if (!textForm) {
                            POWER_REPORT(set->pchSourceFile,
                                         "Powerset %s is missing power %s (duplicate of %s). Rebuild "
                                         "your bins, and get a programmer if that fails",
                                         set->pchFullName, own.c_str(), nameOf(listed));
                            continue;
                        }
                        power = copyFor(dict, listed, own);
                        if (!power) continue;
                    }
                } else if (!power->pchSourceName) {
                    // A power in its home set gets its own full name as source name. The two being
                    // equal is what keeps isLinkCopy from taking it for a copy.
                    power->pchSourceName = copyText(power->pchFullName);
                }
                eaPush(&set->ppPowers, power);
            }
            eaPush(&category->ppPowerSets, set);
        }
    }
}

// Fills the gaps of one effect block and checks its timing against the power it belongs to. A
// frame count of -1 means the data gave none. It runs for the power's own block and again for each
// custom block, with the same power as reference.
void powerFX_Finish(PowerFX* fx, const BasePower* power) {
    if (!fx || !power) return;
    if (fx->iFramesBeforeHit == -1) {
        if (fx->iAttackFrames > kDefaultAttackFrames)
            POWER_REPORT(power->pchSourceFile,
                         "Power (%s) has a long attack animation (%d frames) but no "
                         "FramesBeforeHit: using %d\n",
                         nameOf(power), fx->iAttackFrames, kDefaultFramesBeforeHit);
        fx->iFramesBeforeHit = kDefaultFramesBeforeHit;
    }
    // Has to follow the default above: copied earlier, a missing iFramesBeforeHit would pass its
    // -1 on to the initial attack.
    if (fx->iInitialFramesBeforeHit == -1) fx->iInitialFramesBeforeHit = fx->iFramesBeforeHit;
    // An empty initial effect counts as missing. Its string is freed before the copy of the normal
    // attack effect replaces it, so the two fields own separate strings.
    if ((!fx->pchInitialAttackFX || !fx->pchInitialAttackFX[0]) && fx->pchAttackFX) {
        std::free(const_cast<char*>(fx->pchInitialAttackFX));
        fx->pchInitialAttackFX = copyText(fx->pchAttackFX);
    }
    if (!eaSize(&fx->piInitialAttackBits) && eaSize(&fx->piAttackBits))
        eaiCopy(&fx->piInitialAttackBits, &fx->piAttackBits);
    // A missing frame count takes the default and skips the timing check, since there is no
    // authored length to compare. The check applies to click and toggle powers.
    if (fx->iAttackFrames == -1) {
        fx->iAttackFrames = kDefaultAttackFrames;
    } else if (power->eType == kPowerType_Click || power->eType == kPowerType_Toggle) {
        // The interrupt time is taken off because the attack animation is compared with the rest
        // of the activation: 2.0 s to activate with 0.5 s interruptible must match 1.5 s of
        // animation, within the tolerance.
        const float activate = power->fTimeToActivate - power->fInterruptTime;
        const float frames = float(fx->iAttackFrames) / kPowerFramesPerSecond;
        const bool off = std::fabs(activate - frames) > kAttackTimeTolerance;
        const bool ignoring = fx->pchIgnoreAttackTimeErrors && fx->pchIgnoreAttackTimeErrors[0];
        // Both mistakes are reported: a mismatch that is not excused, and an excuse that is not
        // needed. A mismatch with an excuse and a match without one stay silent.
        if (off && !ignoring)
            POWER_REPORT(power->pchSourceFile,
                         "(%s)\n  TimeToActivate (%1.2fs) != FramesAttack (%1.2fs)\nIf you are "
                         "certain that this is correct, you may ignore this error by putting "
                         "\"IgnoreAttackTimeErrors %s\" in the power definition.\n",
                         nameOf(power), double(activate), double(frames), getUserName());
        else if (!off && ignoring)
            POWER_REPORT(power->pchSourceFile,
                         "(%s) %s used IgnoreAttackTimeErrors and didn't need to!  It should be "
                         "removed.\n",
                         nameOf(power), fx->pchIgnoreAttackTimeErrors);
    }
    // Without a delayed hit the speed becomes the largest float, whatever the data said. With one,
    // a speed of 0 means not given and takes the default; other values are kept.
    if (!fx->bDelayedHit) fx->fProjectileSpeed = FLT_MAX;
    else if (fx->fProjectileSpeed == 0.0f) fx->fProjectileSpeed = kDelayedHitProjectileSpeed;
}

// Turns one freshly parsed power into its runtime form: converts units, fills defaults, corrects
// values that break the rules and reports them. It must run once per parsed record, because the
// angle conversion is not repeatable. It needs no links; whatever depends on sets and categories
// is left to basePower_Validate.
void basePower_Finish(BasePower* power) {
    if (!power) return;
    // The numeric id is a checksum of the full name, with a missing name counted as empty text.
    // load_AllPowers makes it the same way for cached powers, so both routes agree.
    power->crcFullName = int(fileNameCrc(power->pchFullName ? power->pchFullName : ""));
    // The field is overwritten in place, so a second run would convert radians again: 90 degrees
    // becomes 1.5708, and then 0.0274.
    power->fArc = float(double(power->fArc) * kDegreesToRadians);
    power->fPositionYaw = float(double(power->fPositionYaw) * kDegreesToRadians);

    // Variables beyond the limit are taken off the end and destroyed, so the first kPowerVarMax
    // entries survive.
    if (eaSize(&power->ppVars) > kPowerVarMax) {
        POWER_REPORT(power->pchSourceFile, "Too many vars defined for power (%s).\n", nameOf(power));
        while (eaSize(&power->ppVars) > kPowerVarMax) StructDestroy(ParsePowerVar, eaPop(&power->ppVars));
    }
    for (int i = 0; i < eaSize(&power->ppVars); ++i) {
        PowerVar* var = power->ppVars[i];
        // Valid indexes run up to kPowerVarMax - 1. A larger one becomes -1, while the variable
        // itself stays in the list.
        if (var && var->iIndex > kPowerVarMax - 1) {
            POWER_REPORT(power->pchSourceFile, "Invalid index for vars on power (%s).\n", nameOf(power));
            var->iIndex = -1;
        }
    }

    powerFX_Finish(&power->fx, power);
    for (int i = 0; i < eaSize(&power->ppCustomFX); ++i) {
        if (power->ppCustomFX[i]) powerFX_Finish(&power->ppCustomFX[i]->fx, power);
    }
    // Sorted in place in descending order. An empty list gives an empty range and nothing happens.
    std::sort(power->pBoostsAllowed, power->pBoostsAllowed + eaSize(&power->pBoostsAllowed),
              std::greater<int>());

    // More than one copy is accepted for powers whose full name contains "Temporary_Powers" and
    // for DoNotSave powers. A GlobalBoost is cut to 1 even then, because its test comes first.
    if (power->iNumAllowed > 1) {
        if (power->eType == kPowerType_GlobalBoost) {
            POWER_REPORT(power->pchSourceFile,
                         "GlobalBoost (%s) has NumAllowed %d which should be 1\nYou cannot have two "
                         "copies of the same GlobalBoost\n",
                         nameOf(power), power->iNumAllowed);
            power->iNumAllowed = 1;
        } else if (!containsNoCase(power->pchFullName, "Temporary_Powers") && !power->bDoNotSave) {
            POWER_REPORT(power->pchSourceFile,
                         "Power (%s) has NumAllowed %d, but isn't allowed to have more than one.  "
                         "NumAllowed only works for powers in the Temporary Powers category or "
                         "DoNotSave kTrue.\n",
                         nameOf(power), power->iNumAllowed);
            power->iNumAllowed = 1;
        }
    }
    if (power->bIsEnvironmentHit && power->eAIReport != kAIReport_Never) {
        POWER_REPORT(power->pchSourceFile,
                     "Power (%s) IsEnvironmentHit but not set to AIReport Never.\nThis will cause "
                     "unexpected AI results because hits will be counted as attacks.\nPower is "
                     "being automatically changed to AIReport Never, please adjust data so this "
                     "change is explict.",
                     nameOf(power));
        power->eAIReport = kAIReport_Never;
    }
    // Comes before the modifier loop on purpose: a power that affects nobody but its caster shows
    // its icon, and once the value is set, finishModifier leaves it alone.
    if (power->bShowBuffIcon == kBoolNotGiven && isOnlyCaster(power->pAffected)) power->bShowBuffIcon = 1;

    // Summaries over the modifiers, used after the loop. allNearGround starts true and is cleared
    // by the first modifier that is not near ground.
    bool anyUntilShutOff = false, anyOther = false, allNearGround = true;
    for (int i = 0; i < eaSize(&power->ppTemplates); ++i) {
        AttribModTemplate* mod = power->ppTemplates[i];
        if (!mod) continue;
        if (finishModifier(mod, power, &allNearGround)) anyUntilShutOff = true;
        else anyOther = true;
    }
    // One ordinary modifier is enough to take the first branch, where a very long period is
    // reported but kept. Otherwise the period is raised to kUntilShutOffPeriod, so modifiers that
    // last until shut off are not applied again at short intervals. A power without modifiers also
    // takes the second branch.
    if (anyOther) {
        if (power->fActivatePeriod >= kUntilShutOffPeriod)
            POWER_REPORT(power->pchSourceFile,
                         "Power (%s) has non kUntilShutOff AttribMods and a very long "
                         "ActivatePeriod.\n",
                         nameOf(power));
    } else if (power->fActivatePeriod < kUntilShutOffPeriod) {
        POWER_REPORT(power->pchSourceFile,
                     "ActivatePeriod too short for power (%s) which only has kUntilShutOff "
                     "AttribMods.\n",
                     nameOf(power));
        power->fActivatePeriod = kUntilShutOffPeriod;
    }
    // Reported without a correction: lasting until shut off is meant for powers that stay on,
    // which are the Auto and Toggle types.
    if (anyUntilShutOff && power->eType != kPowerType_Auto && power->eType != kPowerType_Toggle)
        POWER_REPORT(power->pchSourceFile, "kUntilShutOff AttribMods in non-Auto or Toggle power (%s).\n",
                     nameOf(power));
    // An explicit value in the data wins. Otherwise the power targets near ground exactly when no
    // modifier objected.
    if (power->bTargetNearGround == kBoolNotGiven) power->bTargetNearGround = allNearGround;

    const struct {
        const char* key;
        const char* label;
    } texts[] = {
        {power->pchDisplayAttackerAttackFloater, "ppow->pchDisplayAttackerAttackFloater"},
        {power->pchDisplayAttackerAttack, "ppow->pchDisplayAttackerAttack"},
        {power->pchDisplayAttackerHit, "ppow->pchDisplayAttackerHit"},
        {power->pchDisplayHelp, "ppow->pchDisplayHelp"},
        {power->pchDisplayName, "ppow->pchDisplayName"},
        {power->pchDisplayShortHelp, "ppow->pchDisplayShortHelp"},
        {power->pchDisplayVictimHit, "ppow->pchDisplayVictimHit"},
    };
    for (const auto& t : texts)
        checkTranslation(power->pchSourceFile, t.key, t.label, "power", power->pchFullName, 30);
}

// Checks the display texts of categories and sets, which have no finishing step of their own as
// powers do. It reads the records and reports, changing nothing; a null dictionary ends both loops
// at once.
void powers_CheckSetTexts(PowerDictionary* dict) {
    for (int c = 0; dict && c < eaSize(&dict->ppPowerCategories); ++c) {
        const PowerCategory* cat = dict->ppPowerCategories[c];
        if (!cat) continue;
        checkTranslation(cat->pchSourceFile, cat->pchDisplayHelp, "pcat->pchDisplayHelp", "category", cat->pchName, 20);
        checkTranslation(cat->pchSourceFile, cat->pchDisplayName, "pcat->pchDisplayName", "category", cat->pchName, 20);
        checkTranslation(cat->pchSourceFile, cat->pchDisplayShortHelp, "pcat->pchDisplayShortHelp", "category",
                         cat->pchName, 20);
    }
    for (int s = 0; dict && s < eaSize(&dict->ppPowerSets); ++s) {
        const BasePowerSet* set = dict->ppPowerSets[s];
        if (!set) continue;
        checkTranslation(set->pchSourceFile, set->pchDisplayHelp, "pset->pchDisplayHelp", "power set",
                         set->pchFullName, 20);
        checkTranslation(set->pchSourceFile, set->pchDisplayName, "pset->pchDisplayName", "power set",
                         set->pchFullName, 20);
        checkTranslation(set->pchSourceFile, set->pchDisplayShortHelp, "pset->pchDisplayShortHelp", "power set",
                         set->pchFullName, 20);
    }
}

// Applies to powers what their category and set decide. It walks the member lists, so powers_Link
// must have run, and it visits the copies made for foreign sets as members of those sets, not of
// the original's set.
void powers_ApplyCategoryRules(PowerDictionary* dict) {
    if (!dict) return;
    for (int c = 0; c < eaSize(&dict->ppPowerCategories); ++c) {
        const PowerCategory* category = dict->ppPowerCategories[c];
        if (!category) continue;
        const bool inherent = category->pchName && nocase::equal(category->pchName, "Inherent");
        const bool temporary = category->pchName && nocase::equal(category->pchName, "Temporary_Powers");
        for (int s = 0; s < eaSize(&category->ppPowerSets); ++s) {
            const BasePowerSet* set = category->ppPowerSets[s];
            for (int p = 0; set && p < eaSize(&set->ppPowers); ++p) {
                BasePower* power = set->ppPowers[p];
                if (!power) {
                    errorTrackCallSite(__FILE__, __LINE__);
                    Errorf("Set %s.%s has empty power. Check set itself as well.",
                           category->pchName ? category->pchName : "", set->pchName ? set->pchName : "");
                    continue;
                }
                // The system is a property of the set, so whatever the power record held is
                // replaced.
                power->eSystem = set->eSystem;
                // Either the category or the power itself may carry the name. Setting both fields
                // here also keeps the AutoIssue check below quiet.
                if (inherent || (power->pchName && nocase::equal(power->pchName, "Inherent"))) {
                    power->bAutoIssue = 1;
                    power->bFree = 1;
                }
                // Temporary powers take no boosts: the slot count goes to 0 and the list of
                // allowed boosts is emptied, except for Boost and GlobalBoost records, which keep
                // theirs.
                if (temporary) {
                    power->iMaxBoosts = 0;
                    if (power->eType != kPowerType_Boost && power->eType != kPowerType_GlobalBoost)
                        eaiSetSize(&power->pBoostsAllowed, 0);
                    power->bFree = 1;
                }
                // Comes last so that the inherent and temporary rules have already set bFree; what
                // is left is an AutoIssue power whose own data lacks it.
                if (power->bAutoIssue && !power->bFree) {
                    POWER_REPORT(power->pchSourceFile,
                                 "AutoIssue power (%s.%s.%s) not marked as free. It should be "
                                 "marked with \"Free  kTrue\".",
                                 category->pchName, set->pchName, power->pchName);
                    power->bFree = 1;
                }
            }
        }
    }
}

// Gives members the way up to their set, category and power, and gives powers their id. The ids
// are positions, so this must be repeated after the categories are sorted or the member lists are
// linked again.
void powers_SetBackPointers(PowerDictionary* dict) {
    if (!dict) return;
    for (int c = 0; c < eaSize(&dict->ppPowerCategories); ++c) {
        PowerCategory* category = dict->ppPowerCategories[c];
        for (int s = 0; category && s < eaSize(&category->ppPowerSets); ++s) {
            BasePowerSet* set = category->ppPowerSets[s];
            if (!set) continue;
            set->pcatParent = category;
            for (int p = 0; p < eaSize(&set->ppPowers); ++p) {
                BasePower* power = set->ppPowers[p];
                if (!power) continue;
                power->psetParent = set;
                // Category, set within the category, power within the set, counted from 0: the
                // third power of the first set in the second category gets {1, 0, 2}. These are
                // positions in the linked lists, where unresolved names take no place.
                power->id = BasePowerRef{c, s, p};
                for (int m = 0; m < eaSize(&power->ppTemplates); ++m) {
                    if (!power->ppTemplates[m]) continue;
                    // Templates point back at the record that holds them. A copied power needs
                    // this too, as its templates must name the copy and not the original.
                    power->ppTemplates[m]->ppowBase = power;
                    power->ppTemplates[m]->iPowerIdx = m;
                }
            }
        }
    }
}

// ---- Validation, completion and the whole load ----

int g_modeRaidAttacker = -1;
// The mode numbers stay -1 until load_AllPowers resolves them, and also when the lookup fails.
int g_modeRaidDefender = -1;
int g_modeCoOpTeam = -1;

namespace {

// Answers "?" for a type the table does not know, so the reports can print the result without a
// null check.
const char* applicationName(int type) {
    const char* name = StaticDefineIntRevLookup(ParseModApplicationType, type);
    return name ? name : "?";
}

bool holds(const int* list, int value) {
    for (int i = 0; i < eaSize(&list); ++i) {
        if (list[i] == value) return true;
    }
    return false;
}

// Compares curves by value, so two lists loaded separately but holding the same points count as
// equal. Lengths must match, and a null entry matches only another null. The floats are compared
// exactly.
bool sameCurve(DimReturn* const* a, DimReturn* const* b) {
    if (eaSize(&a) != eaSize(&b)) return false;
    for (int i = 0; i < eaSize(&a); ++i) {
        if (!a[i] || !b[i]) {
            if (a[i] != b[i]) return false;
            continue;
        }
        if (a[i]->fStart != b[i]->fStart || a[i]->fHandicap != b[i]->fHandicap ||
            a[i]->fBasis != b[i]->fBasis)
            return false;
    }
    return true;
}

// The curve slot of an attribute code (its offset; special codes have none).
DimReturn* const** curveSlot(BasePower* power, int code) {
    // The code is a byte offset and the curves are stored one per float: with 4-byte floats, code
    // 8 is slot 2. Codes outside the structure or not on a float boundary answer null, and callers
    // skip them.
    if (code < 0 || code >= int(sizeof(CharacterAttributes)) || code % int(sizeof(float))) return nullptr;
    return &power->appDimReturns[code / int(sizeof(float))];
}

// Checks when modifiers may be applied against the kind of power they sit on. It reports without
// changing anything, and one modifier can cause several reports. The back pointers must be set,
// because the set bonus test needs the category.
void validateModifiers(BasePower* power) {
    const PowerCategory* category = power->psetParent ? power->psetParent->pcatParent : nullptr;
    const bool setBonus = category && category->pchName && nocase::equal(category->pchName, "Set_Bonus");
    for (int i = eaSize(&power->ppTemplates) - 1; i >= 0; --i) {
        const AttribModTemplate* mod = power->ppTemplates[i];
        if (!mod) continue;
        const int type = mod->eApplicationType;
        const char* name = applicationName(type);
        const char* file = power->pchSourceFile;
        // These five types follow events of the power itself, not hits, so they are tied to the
        // caster: the modifier must target the caster (or the caster's owner and all pets) and the
        // power must auto-hit the caster.
        if (type == kModApplicationType_OnActivate || type == kModApplicationType_OnDeactivate ||
            type == kModApplicationType_OnExpire || type == kModApplicationType_OnEnable ||
            type == kModApplicationType_OnDisable) {
            if (setBonus)
                POWER_REPORT(file, "Power (%s) cannot have a %s attrib mod on a set bonus power!", nameOf(power), name);
            if (power->eType == kPowerType_Boost)
                POWER_REPORT(file, "Power (%s) cannot have a %s attrib mod on a boost!", nameOf(power), name);
            if (power->eType == kPowerType_GlobalBoost)
                POWER_REPORT(file, "Power (%s) cannot have a %s attrib mod on a global boost!", nameOf(power), name);
            if (mod->eTarget != kModTarget_Caster && mod->eTarget != kModTarget_CastersOwnerAndAllPets)
                POWER_REPORT(file, "Power (%s) cannot have a %s attrib mod that doesn't target the caster!",
                             nameOf(power), name);
            if (!holds(power->pAutoHit, kTargetType_Caster))
                POWER_REPORT(file,
                             "Power (%s) cannot have a %s attrib mod on a power that doesn't auto-hit "
                             "the caster!",
                             nameOf(power), name);
        }
        // The two types that act when the power ends have further limits below: no location,
        // teleport or position target, and no DoNotSave power.
        const bool ends = type == kModApplicationType_OnDeactivate || type == kModApplicationType_OnExpire;
        // OnActivate is included here but not in the target type checks that follow. A
        // confirmation time of 1 or more counts as requiring confirmation.
        if ((type == kModApplicationType_OnActivate || ends) && power->iTimeToConfirm >= 1)
            POWER_REPORT(file,
                         "Power (%s) cannot have a %s attrib mod on a power that requires confirmation!",
                         nameOf(power), name);
        if (ends) {
            if (power->eTargetType == kTargetType_Location)
                POWER_REPORT(file, "Power (%s) cannot have a %s attrib mod on a TargetType Location power!",
                             nameOf(power), name);
            else if (power->eTargetType == kTargetType_Teleport)
                POWER_REPORT(file, "Power (%s) cannot have a %s attrib mod on a TargetType Teleport power!",
                             nameOf(power), name);
            else if (power->eTargetType == kTargetType_Position)
                POWER_REPORT(file, "Power (%s) cannot have a %s attrib mod on a TargetType Position power!",
                             nameOf(power), name);
        }
        if ((ends || type == kModApplicationType_OnDisable) && power->bDoNotSave)
            POWER_REPORT(file, "Power (%s) cannot have a %s attrib mod on a DoNotSave power!", nameOf(power), name);
        if ((type == kModApplicationType_OnEnable || type == kModApplicationType_OnDisable) &&
            power->eType == kPowerType_Inspiration)
            POWER_REPORT(file, "Power (%s) cannot have a %s attrib mod on an inspiration!", nameOf(power), name);
    }
}

// Chooses a diminishing return curve for each attribute slot in three steps: the sets matching the
// power's allowed boosts, then the default set's attributes for slots still empty, then the
// default curve for the rest. Slots borrow the lists inside g_DimReturnList, so that list must be
// loaded first and outlive the powers.
void assignCurves(BasePower* power, const DimReturnSet* defaultSet) {
    for (int s = 0; s < eaSize(&g_DimReturnList.ppSets); ++s) {
        const DimReturnSet* set = g_DimReturnList.ppSets[s];
        if (!set || set == defaultSet) continue;
        bool boosted = false;
        // One shared boost type is enough for the set to apply to the power.
        for (int b = 0; b < eaSize(&set->piBoosts); ++b) boosted |= holds(power->pBoostsAllowed, set->piBoosts[b]);
        if (!boosted) continue;
        for (int a = 0; a < eaSize(&set->ppAttribReturnSets); ++a) {
            const DimAttribReturnSet* attribs = set->ppAttribReturnSets[a];
            if (!attribs) continue;
            // A default mark outside the default set is reported, but the attributes listed with
            // it are still assigned.
            if (attribs->iDefault) {
                errorTrackCallSite(__FILE__, __LINE__);
                errorFilenamef("defs/dim_returns.def",
                               "Illegal AttribReturnSet marked as default. Only one AttribReturnSet "
                               "can be\nmarked as default, and this set must be in the Default "
                               "ReturnSet.");
            }
            for (int k = 0; k < eaSize(&attribs->piAttribs); ++k) {
                DimReturn* const** slot = curveSlot(power, attribs->piAttribs[k]);
                if (!slot) continue;
                // Two matching sets may name the same attribute as long as their curves hold the
                // same values. When the values differ this is reported, and the later set in the
                // list wins.
                if (*slot && *slot != attribs->ppReturns && !sameCurve(*slot, attribs->ppReturns)) {
                    errorTrackCallSite(__FILE__, __LINE__);
                    errorFilenamef("defs/dim_returns.def",
                                   "Power (%s) has conflicting diminishing return info!", nameOf(power));
                }
                *slot = attribs->ppReturns;
            }
        }
    }
    // Without a default set, the slots not matched above stay as they are.
    if (!defaultSet) return;
    const DimAttribReturnSet* fallback = nullptr;
    for (int a = 0; a < eaSize(&defaultSet->ppAttribReturnSets); ++a) {
        const DimAttribReturnSet* attribs = defaultSet->ppAttribReturnSets[a];
        if (!attribs) continue;
        if (attribs->iDefault) {
            // Kept for the last step, which reaches slots no list names; its own attribute list is
            // not read. If several are marked, the last one is used.
            fallback = attribs;
            continue;
        }
        for (int k = 0; k < eaSize(&attribs->piAttribs); ++k) {
            DimReturn* const** slot = curveSlot(power, attribs->piAttribs[k]);
            // Fills empty slots and nothing else, so a curve chosen through the boosts keeps
            // priority over the default set.
            if (slot && !*slot) *slot = attribs->ppReturns;
        }
    }
    if (!fallback) return;
    for (DimReturn* const*& slot : power->appDimReturns) {
        if (!slot) slot = fallback->ppReturns;
    }
}

// The first set marked as default, or null; powers_CompleteDictionary reports the null case and
// assignCurves accepts it.
const DimReturnSet* defaultReturnSet() {
    for (int s = 0; s < eaSize(&g_DimReturnList.ppSets); ++s) {
        if (g_DimReturnList.ppSets[s] && g_DimReturnList.ppSets[s]->iDefault) return g_DimReturnList.ppSets[s];
    }
    return nullptr;
}

// Turns frame counts into seconds. It reads the finished counts, so powerFX_Finish must have
// replaced a missing frames-before-hit value first, or -1 would become a negative delay.
void setDelays(PowerFX* fx) {
    constexpr float kTick = 1.0f / kPowerFramesPerSecond;
    fx->fInitialHitDelay = float(fx->iInitialFramesBeforeHit) * kTick;
    fx->fHitDelay = float(fx->iFramesBeforeHit) * kTick;
    fx->fInitialBlockDelay = float(fx->iInitialFramesBeforeBlock) * kTick;
    fx->fBlockDelay = float(fx->iFramesBeforeBlock) * kTick;
}

// The define's value is text and is read as a whole number. When the define is unknown this is
// reported and the target keeps what it held.
void resolveMode(const char* define, const char* name, int* out) {
    const char* value = defineContextLookup(g_PowerDefines, define);
    if (!value) {
        errorTrackCallSite(__FILE__, __LINE__);
        errorFilenamef("Defs/attrib_names.def", "Unable to find required mode: %s\n", name);
        return;
    }
    *out = std::atoi(value);
}

// The combat context's operators and the operands the server's combat code fills; expressions
// that read an operand find it declared as 0.
void declareCombatOperands() {
    combateval_RegisterOperators();
    combateval_DeclareToHitOperands();
    combateval_DeclareResultOperands();
    if (EvalContext* ctx = combateval_GetContext()) {
        evalSetStringVar(ctx, "CustomFX", "");
        evalSetIntVar(ctx, "TargetsHit", 0);
    }
    combateval_DeclareChanceOperands();
}

// The after-parse step of the ".powers" text: indexes, evaluator names, every power finished,
// linked with copies, the category rules.
void completeParsedPowers(PowerDictionary* dict) {
    // The indexes are rebuilt over the records just parsed, since linking finds sets and powers by
    // name through them.
    powerdict_FreeIndexes(dict);
    powerdict_BuildIndexes(dict, false);
    declareCombatOperands();
    // Finishing comes before linking: the copies linking makes are then taken from finished
    // records and carry radians already, so they must not be finished again.
    for (int i = 0; i < eaSize(&dict->ppPowers); ++i) basePower_Finish(dict->ppPowers[i]);
    // Text form: powers listed by foreign sets get their copies here. The category rules need the
    // resulting member lists, so they come after.
    powers_Link(dict, true);
    powers_ApplyCategoryRules(dict);
}

// One file kind: its cache in "bin/" when there is one, else every text file of its ending.
bool loadKind(PowerDictionary* dict, const ParseTableRow* table, const char* ending, const char* bin,
              int flags, bool* fromText) {
    char located[1024];
    // The full path serves to test whether the cache exists. The parser itself receives the bare
    // cache name, or the folder and file ending when there is no cache.
    const std::string cache = std::string(kParserBinFolder) + bin;
    const bool haveCache = fileLocateRead(cache.c_str(), located, sizeof located);
    int textLoaded = 0;
    const bool ok = ParserLoadFiles(haveCache ? nullptr : kPowersFolder, ending, haveCache ? bin : nullptr,
                                    flags | PARSER_OPTIONALFILES, table, dict, nullptr, &textLoaded,
                                    nullptr);
    *fromText = textLoaded != 0;
    return ok;
}

}  // namespace

// Checks what can be judged only once the power is linked, then fills the fields derived from its
// data: limit flags, curves and modifier positions. It needs the back pointers for the category
// and the name indexes for the links to other powers.
void basePower_Validate(PowerDictionary* dict, BasePower* power, const DimReturnSet* defaultSet) {
    if (!power) return;
    // A power no set refers to is reported and left there, without curves, limit flags or modifier
    // positions.
    if (!power->psetParent || !power->psetParent->pcatParent) {
        // The count includes the power itself, so 1 means the name is unique and the power is
        // simply unlisted, while 2 or more means duplicates.
        int same = 0;
        for (int i = 0; dict && i < eaSize(&dict->ppPowers); ++i) {
            const BasePower* other = dict->ppPowers[i];
            if (other && other->pchFullName && power->pchFullName &&
                nocase::equal(other->pchFullName, power->pchFullName))
                ++same;
        }
        if (same > 1)
            POWER_REPORT(power->pchSourceFile,
                         "Power (%s) is a duplicate of another power with the same name! Delete one "
                         "of these powers.",
                         nameOf(power));
        else
            POWER_REPORT(power->pchSourceFile,
                         "Power (%s) is not in a power set or category. This probably means the "
                         ".powers file needs to be removed",
                         nameOf(power));
        return;
    }
    const struct {
        const char* name;
        const char* what;
    } links[] = {{power->pchChainIntoPower, "ChainIntoPower"},
                 {power->pchBoostCatalystConversion, "BoostCatalystConversion"},
                 {power->pchRewardFallback, "RewardFallback"}};
    // A link that was not given is skipped. The names are looked up in the index, so the linked
    // powers may stand anywhere in the dictionary.
    for (const auto& l : links) {
        if (l.name && !powerdict_GetBasePowerByFullName(dict, l.name, false))
            POWER_REPORT(power->pchSourceFile, "Power (%s) links to non-existent %s (%s)", nameOf(power),
                         l.what, l.name);
    }
    // Either the primary or the secondary target type makes this a position power.
    const bool positionTarget =
        power->eTargetType == kTargetType_Position || power->eTargetTypeSecondary == kTargetType_Position;
    const bool noPosition = power->ePositionCenter == 0 && power->fPositionDistance == 0 &&
                            power->fPositionHeight == 0 && power->fPositionYaw == 0;
    // The center is checked for position powers and for powers with no position data. What remains
    // has data but no position target: a distance of 10 on a power with neither target type set to
    // Position is reported.
    if (positionTarget || noPosition) {
        if (power->ePositionCenter != kModTarget_Caster && power->ePositionCenter != kModTarget_Focus)
            POWER_REPORT(power->pchSourceFile, "Power (%s) has an invalid PositionCenter!", nameOf(power));
    } else {
        POWER_REPORT(power->pchSourceFile,
                     "Power (%s) has Position information but does not have a Position target!",
                     nameOf(power));
    }
    validateModifiers(power);
    // Derived from the numbers each time, so a stored value does not matter. One charge or some
    // usage time is a use limit; a lifetime in either clock is a lifetime.
    power->bHasUseLimit = power->iNumCharges >= 1 || power->fUsageTime > 0;
    power->bHasLifetime = power->fLifetime > 0 || power->fLifetimeInGame > 0;
    if (power->bStackingUsage && power->iNumAllowed >= 2)
        POWER_REPORT(power->pchSourceFile,
                     "Power (%s) has StackingUsage with time limits set but allows more than one copy "
                     "of the power.",
                     nameOf(power));
    assignCurves(power, defaultSet);
    for (int m = 0; m < eaSize(&power->ppTemplates); ++m) {
        AttribModTemplate* mod = power->ppTemplates[m];
        if (!mod) continue;
        // Null entries are skipped but still counted, so this is the true position in ppTemplates,
        // the same number powers_SetBackPointers stores in iPowerIdx.
        mod->iIdx = m;
        mod->iVarIndex = basePower_GetVarIndex(power, mod->pchTable);
    }
}

// The last stage for both routes, parsed text and cache: links if needed, orders the categories,
// sets back pointers and delays, validates, then indexes and links once more. The order matters,
// as validation reads the back pointers, and the back pointers hold positions in the sorted list.
void powers_CompleteDictionary(PowerDictionary* dict) {
    if (!dict) return;
    // An empty first category is taken as the sign that nothing is linked yet, as opposed to
    // parsed powers, which completeParsedPowers has linked already. The copies are expected to be
    // in the list, hence no text form.
    if (eaSize(&dict->ppPowerCategories) && !eaSize(&dict->ppPowerCategories[0]->ppPowerSets)) {
        powerdict_FreeIndexes(dict);
        powerdict_BuildIndexes(dict, false);
        powers_Link(dict, false);
    }
    const DimReturnSet* defaultSet = defaultReturnSet();
    if (!defaultSet) {
        errorTrackCallSite(__FILE__, __LINE__);
        errorFilenamef("defs/dim_returns.def", "No default ReturnSet defined!");
    }
    // Sorted by name with case counting, a missing name as empty text and so first. Sorting moves
    // categories, which changes the category part of power ids, so the back pointers are set
    // afterwards.
    std::sort(dict->ppPowerCategories, dict->ppPowerCategories + eaSize(&dict->ppPowerCategories),
              [](const PowerCategory* a, const PowerCategory* b) {
                  return std::strcmp(a && a->pchName ? a->pchName : "", b && b->pchName ? b->pchName : "") < 0;
              });
    // Needed before the validation loop: a power without parents would be reported as unlisted and
    // skipped.
    powers_SetBackPointers(dict);
    for (int i = 0; i < eaSize(&dict->ppPowers); ++i) {
        BasePower* power = dict->ppPowers[i];
        if (!power) continue;
        setDelays(&power->fx);
        for (int c = 0; c < eaSize(&power->ppCustomFX); ++c) {
            if (power->ppCustomFX[c]) setDelays(&power->ppCustomFX[c]->fx);
        }
        // The counters start from zero for this run, whatever the loaded record held.
        power->stats = BasePowerStats{};
    }
    for (int i = 0; i < eaSize(&dict->ppPowers); ++i) basePower_Validate(dict, dict->ppPowers[i], defaultSet);
    // The indexes and links are made again over the sorted dictionary. Linking empties the member
    // lists first, so nothing doubles, and the back pointers are set last to match the final
    // lists.
    powerdict_FreeIndexes(dict);
    powerdict_BuildIndexes(dict, false);
    powers_Link(dict, false);
    powers_SetBackPointers(dict);
}

// Loads categories, sets and powers into one dictionary, each kind from its cache or from text.
// Powers from text are finished and linked first; then both routes go through
// powers_CompleteDictionary. A kind that fails makes the result false but does not stop the later
// steps, so the dictionary is completed either way.
bool load_AllPowers(PowerDictionary* dict, bool privateLoad, PowersAfterLoad afterLoad) {
    if (!dict) return false;
    bool ok = true;
    // Every load is private: a published copy would carry the resolved member lists and the
    // indexes, which are made in the publishing process's own heap and cannot be followed from
    // another process.
    const int flags = PARSER_NOSHAREDMEMORY;
    bool fromText = false;
    ok &= loadKind(dict, ParsePowerCategoryList, ".categories", "powercats.bin", flags, &fromText);
    ok &= loadKind(dict, ParseBasePowerSetList, ".powersets", "powersets.bin", flags, &fromText);
    if (fromText) powers_CheckSetTexts(dict);
    ok &= loadKind(dict, ParseBasePowerList, ".powers", "powers.bin", flags, &fromText);
    // The flag now speaks of the powers alone, as each loadKind call overwrites it. Cached powers
    // must not go through finishing, which would convert their angles a second time.
    if (fromText) {
        completeParsedPowers(dict);
    } else {
        // The numeric ids are the full names' own, whatever a cache holds for them.
        for (int i = 0; i < eaSize(&dict->ppPowers); ++i)
            if (BasePower* power = dict->ppPowers[i])
                power->crcFullName = int(fileNameCrc(power->pchFullName ? power->pchFullName : ""));
    }
    powers_CompleteDictionary(dict);
    powerdict_BuildSharedSetList(dict);
    // The mode numbers come from g_PowerDefines, which must be filled before this point. A missing
    // mode is reported but does not change the result.
    resolveMode("kRaid_Attacker_Mode", "Raid_Attacker_Mode", &g_modeRaidAttacker);
    resolveMode("kRaid_Defender_Mode", "Raid_Defender_Mode", &g_modeRaidDefender);
    resolveMode("kCoOpTeam", "CoOpTeam", &g_modeCoOpTeam);
    load_ReplacePowerNames();
    // The hook runs last, so it sees the dictionary linked, validated and indexed.
    if (afterLoad) afterLoad(dict, privateLoad);
    return ok;
}

void powers_CheckEntCreateModsOfPower(const BasePower* power) {
    if (!power) return;
    // The existence test is a service that may not be set. Without it no definition name can be
    // confirmed, and names other than the doppelganger kind are reported.
    bool (*exists)(const char*) = VTR_HOOK_MEMBER(charServices(), critterDefExists);
    for (int m = 0; m < eaSize(&power->ppTemplates); ++m) {
        const AttribModTemplate* mod = power->ppTemplates[m];
        if (!mod) continue;
        const char* file = power->pchSourceFile;
        // The conditions form a chain, so an entity-creating modifier gets one report at most, for
        // the first thing missing: the definition, the behavior, then a known definition name.
        if (mod->offAttrib == kSpecialAttrib_EntCreate) {
            if (!mod->pchEntityDef)
                POWER_REPORT(file, "Power (%s) contains an EntCreate attrib mod with no EntityDef.\nIt won't create anything.",
                             nameOf(power));
            else if (!mod->pchPriorityListPassive)
                POWER_REPORT(file,
                             "Power (%s) contains an EntCreate attrib mod with no spawn Behavior "
                             "String.\nIt won't create anything.",
                             nameOf(power));
            else if (!containsNoCase(mod->pchEntityDef, "DDDoppelganger") &&
                     !(exists && exists(mod->pchEntityDef)))
                POWER_REPORT(file,
                             "Power (%s) contains EntCreate with EntityDef (%s) which is not a valid "
                             "VillainDef.\nIt won't create anything.",
                             nameOf(power), mod->pchEntityDef);
        } else {
            // Other modifiers must have neither field; the two are tested separately, so both can
            // be reported.
            if (mod->pchEntityDef)
                POWER_REPORT(file, "Power (%s) contains EntityDef for a non EntCreate attrib mod.", nameOf(power));
            if (mod->pchPriorityListPassive)
                POWER_REPORT(file, "Power (%s) contains spawn Behavior for a non EntCreate attrib mod.",
                             nameOf(power));
        }
    }
}

void powers_CheckEntCreateMods(PowerDictionary* dict) {
    for (int i = 0; dict && i < eaSize(&dict->ppPowers); ++i) powers_CheckEntCreateModsOfPower(dict->ppPowers[i]);
}

// ---- Overlay ----

namespace {

template <class T>
void take(T& live, T& fresh) {
    // Swapping hands the old value to the temporary copy, whose destruction frees it; assigning
    // would leak the old value and leave two owners of the new one.
    std::swap(live, fresh);
}

// The fresh power's deep copy gives its fields to the live power; what the live power held
// goes with the copy.
void overlayPower(BasePower* live, const BasePower* fresh) {
    // A deep copy is taken so that the fresh dictionary stays whole and keeps its own memory. If
    // the copy fails, the live power is left unchanged.
    auto* copy = static_cast<BasePower*>(
        StructAllocInit(nullptr, sizeof(BasePower), ParseBasePower, fresh, nullptr, nullptr));
    if (!copy) return;
    take(live->fx, copy->fx);
    take(live->ppCustomFX, copy->ppCustomFX);
    // Plain numbers are assigned, while fields that own memory are swapped with take. A new owning
    // field must be swapped too, or it would point into the copy after that is destroyed.
    live->eType = copy->eType;
    live->fAccuracy = copy->fAccuracy;
    live->bNearGround = copy->bNearGround;
    live->eEffectArea = copy->eEffectArea;
    live->fRadius = copy->fRadius;
    live->fArc = copy->fArc;
    live->fRange = copy->fRange;
    live->fTimeToActivate = copy->fTimeToActivate;
    live->fRechargeTime = copy->fRechargeTime;
    live->fInterruptTime = copy->fInterruptTime;
    live->fActivatePeriod = copy->fActivatePeriod;
    live->fEnduranceCost = copy->fEnduranceCost;
    take(live->pchName, copy->pchName);
    take(live->pchDisplayName, copy->pchDisplayName);
    take(live->pchDisplayHelp, copy->pchDisplayHelp);
    take(live->pchDisplayShortHelp, copy->pchDisplayShortHelp);
    take(live->pchDisplayAttackerHit, copy->pchDisplayAttackerHit);
    take(live->pchDisplayVictimHit, copy->pchDisplayVictimHit);
    take(live->pchIconName, copy->pchIconName);
    take(live->pAffected, copy->pAffected);
    take(live->pAutoHit, copy->pAutoHit);
    take(live->pBoostsAllowed, copy->pBoostsAllowed);
    take(live->pStrengthsDisallowed, copy->pStrengthsDisallowed);
    eaDestroy(&live->ppCachedList);
    const int count = eaSize(&live->ppTemplates);
    // Modifiers are exchanged one for one by position, so the counts must agree. If they do not,
    // the live modifiers stay as they were, though the fields above have already changed.
    if (count != eaSize(&copy->ppTemplates)) {
        errorTrackCallSite(__FILE__, __LINE__);
        errorPrintf("Unmatched number of attib mods for power %s.", nameOf(live));
    } else {
        for (int m = 0; m < count; ++m) {
            AttribModTemplate*& mine = live->ppTemplates[m];
            AttribModTemplate*& theirs = copy->ppTemplates[m];
            if (!mine || !theirs) continue;
            if (!theirs->pchName || !theirs->pchName[0]) {
                errorTrackCallSite(__FILE__, __LINE__);
                // A pair is exchanged only if both names are present and equal, ignoring case. A
                // pair that fails is reported and keeps its live modifier; the others still go on.
                errorPrintf("Attrib mod name is empty!");
            } else if (!mine->pchName || !nocase::equal(mine->pchName, theirs->pchName)) {
                errorTrackCallSite(__FILE__, __LINE__);
                errorPrintf("Unmatched attib mod name %s.", theirs->pchName);
            } else {
                // The whole record changes hands, so a pointer to the old live modifier held
                // elsewhere is dead once the copy is destroyed below.
                std::swap(mine, theirs);
                // The new record must name the live power, as the copy it came from is about to be
                // destroyed.
                mine->ppowBase = live;
                // After the swap "theirs" is the old live record, so these two lines carry the
                // live positions over to the new one.
                mine->iIdx = theirs->iIdx;
                mine->iPowerIdx = theirs->iPowerIdx;
            }
        }
    }
    StructDestroy(ParseBasePower, copy);
}

template <class Record>
void overlayTexts(Record* live, const Record* fresh, const ParseTableRow* table) {
    // The same exchange as for powers, for the texts of a category or set: a deep copy, swaps, and
    // the old values freed with the copy. Member lists are not touched.
    auto* copy = static_cast<Record*>(StructAllocInit(nullptr, sizeof(Record), table, fresh, nullptr, nullptr));
    if (!copy) return;
    // A category's Name is the key its index holds (the very string): it was found by it.
    if constexpr (!std::is_same_v<Record, PowerCategory>) take(live->pchName, copy->pchName);
    take(live->pchDisplayName, copy->pchDisplayName);
    take(live->pchDisplayHelp, copy->pchDisplayHelp);
    take(live->pchDisplayShortHelp, copy->pchDisplayShortHelp);
    // Sets have two more fields to exchange, the icon and the availability list; categories skip
    // this block at compile time.
    if constexpr (std::is_same_v<Record, BasePowerSet>) {
        take(live->pchIconName, copy->pchIconName);
        take(live->piAvailable, copy->piAvailable);
    }
    StructDestroy(table, copy);
}

}  // namespace

// Brings new values into a running dictionary without replacing its records, so pointers to live
// categories, sets and powers stay valid. Records are matched by name and must exist on both
// sides: one missing from the live side is reported and skipped, and nothing is added or removed.
// The fresh categories must already be linked.
void powers_OverlayDictionary(PowerDictionary* live, PowerCategory* const* fresh) {
    if (!live) return;
    for (int c = 0; c < eaSize(&fresh); ++c) {
        const PowerCategory* newCategory = fresh[c];
        if (!newCategory || !newCategory->pchName) continue;
        auto* category = const_cast<PowerCategory*>(
            powerdict_GetCategoryByName(live, newCategory->pchName, false));
        if (!category) {
            errorTrackCallSite(__FILE__, __LINE__);
            errorPrintf("Can't find old category named %s.", newCategory->pchName);
            continue;
        }
        for (int s = 0; s < eaSize(&newCategory->ppPowerSets); ++s) {
            const BasePowerSet* newSet = newCategory->ppPowerSets[s];
            if (!newSet || !newSet->pchName) continue;
            auto* set = const_cast<BasePowerSet*>(
                powerdict_GetBasePowerSetByName(live, category->pchName, newSet->pchName, false));
            if (!set) {
                errorTrackCallSite(__FILE__, __LINE__);
                errorPrintf("Can't find old power set named %s.", newSet->pchName);
                continue;
            }
            for (int p = 0; p < eaSize(&newSet->ppPowers); ++p) {
                const BasePower* newPower = newSet->ppPowers[p];
                if (!newPower || !newPower->pchName) continue;
                // Uses the live category and set names, so the lookup goes through the records
                // just matched.
                auto* power = const_cast<BasePower*>(powerdict_GetBasePowerByName(
                    live, category->pchName, set->pchName, newPower->pchName, false));
                if (!power) {
                    errorTrackCallSite(__FILE__, __LINE__);
                    errorPrintf("Can't find old power named %s.", newPower->pchName);
                    continue;
                }
                overlayPower(power, newPower);
            }
            overlayTexts(set, newSet, ParseBasePowerSet);
        }
        overlayTexts(category, newCategory, ParsePowerCategory);
    }
}

// ---- Reloading one file ----

namespace {

// A power without a source file belongs to no file, and a null name matches nothing. Case is
// ignored.
bool fromFile(const BasePower* power, const char* file) {
    return power && power->pchSourceFile && file && nocase::equal(power->pchSourceFile, file);
}

// True for the records copyFor made: their source name is the original's full name. Powers in
// their home set have both names equal.
bool isLinkCopy(const BasePower* power) {
    return power && power->pchSourceName && power->pchFullName &&
           !nocase::equal(power->pchSourceName, power->pchFullName);
}

}  // namespace

// Reads one ".powers" file again into the global dictionary while it is in use: drops the copies,
// parses, finishes the records read again, links, and validates them. Between dropping the copies
// and linking, member lists may hold pointers to destroyed records, so both the failing and the
// normal path link before returning.
bool powers_ReloadFile(const char* fileName) {
    if (!fileName) return false;
    PowerDictionary* dict = &g_PowerDictionary;
    errorLogFileReload(fileName);
    fileWaitForExclusiveAccess(fileName);
    // The copies linking made of this file's powers go first: linking makes them again, and
    // the reload matches records by name, which a copy shares with the power it copies.
    for (int i = eaSize(&dict->ppPowers) - 1; i >= 0; --i) {
        // The loop runs backwards, so removing an entry does not make it skip the next one. The
        // entry leaves the list before its record is destroyed.
        BasePower* power = dict->ppPowers[i];
        if (!isLinkCopy(power) || !fromFile(power, fileName)) continue;
        eaRemove(&dict->ppPowers, i);
        StructDestroy(ParseBasePower, power);
    }
    // Freed before parsing, because the indexes refer to records and name strings that the parser
    // may replace.
    powerdict_FreeIndexes(dict);
    if (!ParserReloadFile(fileName, ParseBasePowerList, dict, sizeof *dict, nullptr)) {
        errorTrackCallSite(__FILE__, __LINE__);
        errorPrintf("Unable to reload %s\n", fileName);
        // On failure the dictionary is still indexed and linked again, so lookups and member lists
        // work for what it holds.
        powerdict_BuildIndexes(dict, false);
        powers_Link(dict, false);
        powers_SetBackPointers(dict);
        return false;
    }
    declareCombatOperands();
    // Only the records read again are finished again: finishing turns degrees into radians.
    for (int i = 0; i < eaSize(&dict->ppPowers); ++i) {
        BasePower* power = dict->ppPowers[i];
        if (!fromFile(power, fileName)) continue;
        basePower_Finish(power);
        powers_CheckEntCreateModsOfPower(power);
    }
    powerdict_BuildIndexes(dict, false);
    // Text form, so the copies dropped at the start are made again, this time from the finished
    // new records.
    powers_Link(dict, true);
    powers_ApplyCategoryRules(dict);
    // The second round is for the copies just made: they get into the indexes, and linking then
    // finds them by name. The back pointers come last, as they depend on the final lists.
    powerdict_FreeIndexes(dict);
    powerdict_BuildIndexes(dict, false);
    powers_Link(dict, false);
    powers_SetBackPointers(dict);
    const DimReturnSet* defaultSet = defaultReturnSet();
    for (int i = 0; i < eaSize(&dict->ppPowers); ++i) {
        // Validation waits until the back pointers are set, and covers the powers of this file,
        // including copies that carry its name.
        if (fromFile(dict->ppPowers[i], fileName)) basePower_Validate(dict, dict->ppPowers[i], defaultSet);
    }
    return true;
}

// Finds the powers that play an effect file and reloads the files they are defined in. The result
// is the number of power files tried, not how many succeeded; null gives 0.
int powers_ReloadFxFile(const char* fxFile) {
    if (!fxFile) return 0;
    // The names are collected as own strings before the first reload, because a reload destroys
    // and replaces the records they come from.
    std::vector<std::string> files;
    auto plays = [&](const PowerFX& fx) { return fx.pchSourceFile && nocase::equal(fx.pchSourceFile, fxFile); };
    for (int i = 0; i < eaSize(&g_PowerDictionary.ppPowers); ++i) {
        const BasePower* power = g_PowerDictionary.ppPowers[i];
        if (!power || !power->pchSourceFile) continue;
        bool uses = plays(power->fx);
        // Custom effects are searched only while no match is found; one is enough to pick the
        // power's file.
        for (int c = 0; !uses && c < eaSize(&power->ppCustomFX); ++c)
            uses = power->ppCustomFX[c] && plays(power->ppCustomFX[c]->fx);
        if (!uses) continue;
        // Many powers share a file, so a name already collected, in whatever case, is not added
        // again and the file is reloaded once.
        const bool known = std::any_of(files.begin(), files.end(), [&](const std::string& f) {
            return nocase::equal(f.c_str(), power->pchSourceFile);
        });
        if (!known) files.push_back(power->pchSourceFile);
    }
    for (const std::string& file : files) powers_ReloadFile(file.c_str());
    return int(files.size());
}
