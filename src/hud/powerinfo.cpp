// Power information text (see powerinfo.h).
#include "hud/powerinfo.h"

#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "character/attribdesc.h"
#include "character/charattribs.h"
#include "character/classes.h"
#include "character/powerdefs.h"
#include "character/powerdict.h"
#include "core/earray.h"
#include "core/estring.h"
#include "core/language/msgformat.h"
#include "core/nocase.h"
#include "hud/powerrules.h"
#include "system/error.h"

namespace {

// Writes the formatted description of a power: summary figures, type and target table, a sentence
// for each effect, and foldable sections for granted powers and the powers of pets. powerInfoBuild
// starts a text by resetting the section counter and the power path, then calls the table and row
// writers in order; effect rows and pet sections call themselves again through grantSection,
// petSection and openSection. The nesting is bounded by g_path, which PathGuard keeps. Section
// numbers from g_sectionCounter pick bits of g_openMask, which outlives a build, so a click
// changes the mask and the next build shows the section open. Complete damage or defense sets are
// found first by powerInfoFindAllTypeSets and then used up modifier by modifier in foldSkips. All
// of this state is global, so calls must not overlap.
constexpr int kTargets = 7;
// Group 0 is damage and group 1 defense, as groupOf answers them.
constexpr int kGroups = 2;
// One more than the named aspects: index 6 takes each aspect powerInfoDisplayAspect does not know.
constexpr int kAspects = 7;
// Bits 7 and 8 are left out: 0x27F is 0x7F plus 0x200. A set is complete on an exact match, so a
// modifier of one of those types with the same target, aspect and value prevents it.
constexpr uint32_t kAllDamageMask = 0x27F;  // DamageType 0-6 and 9
constexpr uint32_t kAllDefenseMask = 0x3FF;
// Must stay the number of bits in the mask above: foldSkips counts modifiers against it to tell
// when a set has gone by.
constexpr int kAllDamageMembers = 8;
constexpr int kAllDefenseMembers = 10;
// A pet lasting this long or longer is written without a duration.
constexpr float kLastingDuration = 9999.0f;

// Second names for the indexes powerInfoDisplayAspect answers. They index the last dimension of
// AllTypes, so the numbers must stay below kAspects.
enum : int { kAspCur = 0, kAspStr = 1, kAspRes = 2, kAspMax = 3, kAspMod = 4, kAspAbs = 5 };

constexpr char kNote[] = "<br>&nbsp;&nbsp;&nbsp;&nbsp;<i><color #aaaa88>%s</i>";
// Has no row tag of its own, because the summary table has already opened its first row.
constexpr char kFirstLabel[] = "<td border=0><color #aaaaaa>%s</td>";
constexpr char kLabel[] = "<tr border=0><td border=0><color #aaaaaa>%s</td>";
// The number in the command is the section's, the one whose bit in g_openMask decides between this
// link and the open block.
constexpr char kOpenLink[] =
    "<linkhoverbg #55555555><linkhover #a7ff6c><link #52ff7d><a href='cmd:markPowOpen %i'>+%s</a><br></linkhover>"
    "</linkhoverbg></linkbg></link>";
// Split around the title so that the title is appended as it stands instead of passing through the
// format.
constexpr char kCloseLinkHead[] = "<linkhoverbg #55555555><linkhover #a7ff6c><link #52ff7d><a href='cmd:markPowClosed %i'>-";
constexpr char kCloseLinkTail[] = "</a><br></linkhover></linkhoverbg></linkbg></link>";

// Indexed by target, group and aspect. A value of 0 means no complete set, 1 a set whose line is
// still to be written, 2 a set whose line is out; sets holds how many remain and seen how many
// members of the present one have gone by.
struct AllTypes {
    float value[kTargets][kGroups][kAspects];
    float sets[kTargets][kGroups][kAspects];
    float seen[kTargets][kGroups][kAspects];
};

AllTypes g_allTypes;
int g_sectionCounter;
// One bit for each section number modulo 32. It is left alone by powerInfoBuild, so sections stay
// open from one build to the next.
uint32_t g_openMask;
// Shared by all calls of powerInfoFormatTime: each call overwrites the text of the one before.
char g_timeBuffer[64];
// The powers whose text is being written, outermost first: a power granting or summoning
// itself would otherwise never end.
std::vector<const BasePower*> g_path;

int offsetOf(std::size_t o) { return int(o); }
#define ATTR(field) offsetOf(offsetof(CharacterAttributes, field))

// Depends on the field order in CharacterAttributes, from fConfused to fOnlyAffectsSelf.
bool isStatus(int a) { return a >= ATTR(fConfused) && a <= ATTR(fOnlyAffectsSelf); }
bool isKnock(int a) { return a == ATTR(fKnockup) || a == ATTR(fKnockback) || a == ATTR(fRepel); }
// Ids from this one on name special effects rather than places in CharacterAttributes.
bool isSpecial(int a) { return a >= kAttribSpecialFirst; }

// Appends without formatting, so percent signs in the text are kept. Use it rather than catf for
// finished text.
void cat(char** text, const char* s) { estrAppendCString(text, s); }

// The attribute lets the compiler check the arguments against the format, which a plain variadic
// function would lose.
__attribute__((format(printf, 2, 3))) void catf(char** text, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    estrConcatfv(text, fmt, args);
    va_end(args);
}

// Text beyond the 2047 characters the buffer holds is cut; it is meant for short values, not for
// whole sections.
__attribute__((format(printf, 1, 2))) std::string fmt(const char* f, ...) {
    char buf[2048];
    va_list args;
    va_start(args, f);
    vsnprintf(buf, sizeof buf, f, args);
    va_end(args);
    return buf;
}

// The copy matters: several translations are often arguments of the same expression, and each must
// outlive the next one.
std::string tr(const char* key) {
    const char* t = key ? localizedPrintf(key) : nullptr;
    return t ? t : "";
}

// Copies the shared time buffer, so two times can stand in one line, as timeCell needs.
std::string timeText(float seconds) { return powerInfoFormatTime(seconds); }

// Reads the strengths as an array of floats addressed by byte offset: offset 8 is element 2.
// Without strengths it answers 0, which leaves each factor at 1.
float strengthAt(const float* s, int offset) { return s ? s[offset / 4] : 0.0f; }

// Holds a power on g_path for the length of a scope. Callers must test ok and write nothing for
// the power when it is false. Don't copy a guard: both copies would pop.
struct PathGuard {
    bool ok;
    explicit PathGuard(const BasePower* p) {
        // Null or too deep a nesting refuses the power.
        ok = p && int(g_path.size()) < kPowerRulesMaxDepth;
        // A power already being written is refused too, wherever it stands on the path, so a loop
        // over several powers also ends.
        for (const BasePower* q : g_path) ok = ok && q != p;
        if (ok) g_path.push_back(p);
    }
    ~PathGuard() {
        // A refused guard pushed nothing and must not remove the entry of an outer one.
        if (ok) g_path.pop_back();
    }
};

// Mode 2 shows one value when both agree, else the enhanced one then the base in brackets.
bool showBoth(int mode, float base, float enhanced) { return mode == kPowerInfoMode_Both && base != enhanced; }
float shown(int mode, float base, float enhanced) { return mode == kPowerInfoMode_Unenhanced ? base : enhanced; }

// In the mode for both, a base of 10 and an enhanced value of 12.5 give "12.50 (10.00)"; equal
// values fall back to the single format. The both format therefore takes the enhanced value first.
void valueCell(char** text, const char* single, const char* both, int mode, float base, float enhanced) {
    if (showBoth(mode, base, enhanced)) {
        catf(text, both, double(enhanced), double(base));
    } else {
        catf(text, single, double(shown(mode, base, enhanced)));
    }
}

void timeCell(char** text, const char* single, const char* both, int mode, float base, float enhanced) {
    if (showBoth(mode, base, enhanced)) {
        // Both times are copied before either is formatted, since they come from one buffer.
        const std::string e = timeText(enhanced), b = timeText(base);
        catf(text, both, e.c_str(), b.c_str());
    } else {
        catf(text, single, timeText(shown(mode, base, enhanced)).c_str());
    }
}

// Indexed directly by the power's target type, so the order must follow that enumeration. A type
// added to it needs its key at the same place here.
const char* const kTargetKeys[] = {
    "NoneString", "TargetCaster", "TargetPlayer", "TargetPlayerHero", "TargetPlayerVillain", "TargetPlayerDead",
    "TargetPlayerFriendDead", "TargetPlayerFoeDead", "TargetTeammateAlive", "TargetTeammateDead", "TargetTeammate",
    "TargetVillain", "TargetVillainDead", "TargetNPC", "TargetFriend", "TargetFriendDead", "TargetFriendAlive",
    "TargetFoe", "TargetFoeDead", "TargetFoeAlive", "TargetLocation", "TargetAny", "TargetLocation", "TargetPet",
    "TargetPetDead", "TargetPetAlive", "TargetOwner", "TargetCreator", "TargetCreationAlive", "TargetCreationDead",
    "TargetCreation", "TargetLeaguemateAlive", "TargetLeaguemateDead", "TargetLeaguemate", "TargetPosition",
};

// Joins without separators, so an expression compared with the result must be spelled without
// blanks between its tokens. Null tokens are passed over, and no tokens give "".
std::string joined(const char* const* tokens) {
    std::string out;
    for (int i = 0; i < eaSize(&tokens); ++i) {
        if (tokens[i]) out += tokens[i];
    }
    return out;
}

// ---- Value cell ----

std::string formatValue(const AttribModTemplate* m, int aspect, float v, float b, int mode, const std::string& valueText) {
    const int a = m->offAttrib;
    // Strength counts for a modifier of the magnitude type that allows it. Otherwise both flags
    // below are false and the base value is written in each mode.
    const bool boosted = b != 0.0f && m->bAllowStrength && m->eType == kModType_Magnitude;
    const bool enhanced = boosted && mode == kPowerInfoMode_Enhanced;
    const bool both = boosted && mode == kPowerInfoMode_Both;
    std::string out;
    if (powerRulesIsDamageAttrib(a) && a != ATTR(fDamageType[7])) {
        out = aspect == kAspRes ? "<color #ff944e>" : "<color #ff4b4b>";
        // Direct damage is a negative change of hit points and is shown as a positive amount: -20
        // becomes 20.00.
        if (aspect == kAspAbs) v = -v;
    } else if (a == ATTR(fDamageType[7]) || a == ATTR(fHitPoints) || a == ATTR(fRegeneration)) {
        out = "<color #58e849>";
    } else if (a == ATTR(fEndurance) || a == ATTR(fRecovery)) {
        out = "<color #45bdff>";
    } else if (a == ATTR(fToHit) || a == ATTR(fAccuracy)) {
        out = "<color #ffed61>";
    } else if (powerRulesIsDefenseAttrib(a) || a == ATTR(fDefense)) {
        out = "<color #bd54d9>";
    } else if (isStatus(a) || isKnock(a)) {
        out = "<color #b594ff>";
        // Status and knock magnitudes lose their sign here, because labelOf turns it into
        // "StatusProtection" or "StatusDealt". Strength is not applied either: for status effects
        // it lengthens the duration in powerInfoEffectRows.
        if (aspect == kAspCur) return out + fmt("%.2f<color #aaaaaa> ", double(std::fabs(v)));
    } else if (a == ATTR(fRechargeTime)) {
        return fmt("<color #ffffff>%+.2f%%%%<color #aaaaaa> ", double(v) * 100.0);
    } else if (a < ATTR(fPerceptionRadius)) {
        // Attributes laid out before fPerceptionRadius go on to the formatting by aspect below;
        // those from it on are written as percentages whatever their aspect.
        out = "<color #ffffff>";
    } else {
        if (both) {
            return fmt("<color #ffffff>%+.2f%%%% (%+.2f%%%%)<color #aaaaaa> ", double(v * (1 + b)) * 100.0,
                       double(v) * 100.0);
        }
        return fmt("<color #ffffff>%+.2f%%%%<color #aaaaaa> ", double(enhanced ? v * (1 + b) : v) * 100.0);
    }
    // A worded value replaces the number but keeps the colour of its attribute.
    if (!valueText.empty()) return out + valueText + "<color #aaaaaa>";
    const double one = double(enhanced ? v * (1 + b) : v);
    // With v = 0.1 and b = 0.5 the higher value is 0.15, so a strength effect showing both reads
    // +15.00% (+10.00%).
    const double hi = double(v * (1 + b)), lo = double(v);
    // Resistances are percentages without a sign, maximum and absolute values plain numbers, and
    // the rest signed percentages.
    switch (aspect) {
    case kAspRes:
        out += both ? fmt("%.2f%%%% (%.2f%%%%)<color #aaaaaa> ", hi * 100.0, lo * 100.0)
                    : fmt("%.2f%%%%<color #aaaaaa> ", one * 100.0);
        break;
    case kAspMax:
    case kAspMod:
    case kAspAbs:
        out += both ? fmt("%.2f (%.2f)<color #aaaaaa>", hi, lo) : fmt("%.2f<color #aaaaaa> ", one);
        break;
    default:
        out += both ? fmt("%+.2f%%%% (%+.2f%%%%)<color #aaaaaa> ", hi * 100.0, lo * 100.0)
                    : fmt("%+.2f%%%%<color #aaaaaa> ", one * 100.0);
        break;
    }
    return out;
}

// ---- Label ----

std::string labelOf(const AttribModTemplate* m, int aspect, float value) {
    const int a = m->offAttrib;
    // The same fallback to target 0 as in foldSkips, so the label is looked up in the cell the
    // folding used.
    const int t = (m->eTarget >= 0 && m->eTarget < kTargets) ? m->eTarget : 0;
    std::string k = tr(attribNameKey(a));
    // Puts one translated name into a translated pattern, and answers "" when the pattern has no
    // translation.
    auto param = [&](const char* key, const std::string& p) {
        const char* s = localizedPrintf(key, p.c_str());
        return std::string(s ? s : "");
    };
    if (powerRulesIsDamageAttrib(a)) {
        // Non-zero for a waiting set and for one already begun, so it still holds after foldSkips
        // has moved the mark from 1 to 2 for this very modifier.
        const bool all = g_allTypes.value[t][0][aspect] != 0.0f;
        switch (aspect) {
        case kAspCur: return param("GenericCur", all ? tr("AllDamage") : k);
        case kAspStr: return param("GenericStr", all ? tr("AllDamage") : k);
        case kAspRes: return param("GenericRes", all ? tr("AllResistance") : k);
        // Type 7 is the healing one: its direct change has a label of its own, while the others
        // name their damage type.
        case kAspAbs: return a == ATTR(fDamageType[7]) ? tr("HealDirect") : param("DamageDirect", k);
        default: return "";
        }
    }
    if (powerRulesIsDefenseAttrib(a)) {
        const bool all = g_allTypes.value[t][1][aspect] != 0.0f;
        // Current defense and defense strength share one wording. Other aspects of a defense type
        // have no label and give "".
        if (aspect == kAspCur || aspect == kAspStr) return param("GenericStr", all ? tr("AllDefense") : k);
        return "";
    }
    if (isStatus(a) || isKnock(a)) {
        switch (aspect) {
        // The sign decides the wording: a negative status magnitude protects, and zero or more is
        // dealt. formatValue drops the sign in turn.
        case kAspCur: return param(value < 0.0f ? "StatusProtection" : "StatusDealt", k);
        case kAspStr: return param("GenericStr", k);
        case kAspRes: return param("GenericRes", k);
        default: return "";
        }
    }
    switch (aspect) {
    case kAspCur: return param("GenericCur", k);
    case kAspStr: return param("GenericStr", k);
    case kAspRes: return param("GenericRes", k);
    case kAspMax: return param("GenericMax", k);
    case kAspAbs: return param("GenericAbs", k);
    default: return "";
    }
}

// ---- Sentence ----

struct SentenceParts {
    // An empty part means the sentence goes without it; which parts are filled chooses the message
    // key.
    std::string target, label, afterDelay, chance, ticks, tickChance, value, duration, overTime;
};

std::string sentence(const SentenceParts& p) {
    const bool c = !p.chance.empty(), e = !p.ticks.empty(), f = !p.tickChance.empty(), l = !p.overTime.empty();
    const bool h = !p.duration.empty(), delay = !p.afterDelay.empty();
    struct Row {
        const char* key;
        const char* delayKey;
        const char* order;  // the parameters by letter
    };
    Row row;
    if (e) {
        // Indexed by whether there is a chance for the whole effect, a chance for each tick and a
        // time span. The letters give the order in which that message takes its parameters, so key
        // and letters must be changed together.
        static const Row kTicks[2][2][2] = {
            {{{"TicksOf_Value_Type_Target", "TicksOf_Value_Type_Target_AfterDelay", "egba"},
              {"TicksOf_Value_Type_OverTime_Target", "Ticksof_Value_Type_OverTime_Target_AfterDelay", "egbla"}},
             {{"TicksOf_ChanceForMiss2_Value_Type_Target", "TicksOf_ChanceForMiss2_Value_Type_Target_AfterDelay", "efgba"},
              {"TicksOf_ChanceForMiss2_Value_Type_OverTime_Target",
               "Ticksof_ChanceForMiss2_Value_Type_OverTime_Target_AfterDelay", "efgbla"}}},
            {{{"ChanceForMiss_TicksOf_Value_Type_Target", "ChanceForMiss_TicksOf_Value_Type_Target_AfterDelay", "degba"},
              {"ChanceForMiss_TicksOf_Value_Type_OverTime_Target",
               "ChanceForMiss_Ticksof_Value_Type_OverTime_Target_AfterDelay", "degbla"}},
             {{"ChanceForMiss_TicksOf_ChanceForMiss2_Value_Type_Target",
               "ChanceForMiss_TicksOf_ChanceForMiss2_Value_Type_Target_AfterDelay", "defgba"},
              {"ChanceForMiss_TicksOf_ChanceForMiss2_Value_Type_OverTime_Target",
               "ChanceForMiss_Ticksof_ChanceForMiss2_Value_Type_OverTime_Target_AfterDelay", "defgbla"}}},
        };
        // With a chance and a time span but no chance per tick this is kTicks[1][0][1]: chance,
        // ticks, value, label, time span, target.
        row = kTicks[c][f][l];
    } else if (c) {
        // Without ticks, the time span and the chance per tick have no place in the message; the
        // duration takes part here instead.
        row = h ? Row{"ChanceForMiss_Value_Type_ForDuration_Target", "ChanceForMiss_Value_Type_ForDuration_Target_AfterDelay",
                      "dgbha"}
                : Row{"ChanceForMiss_Value_Type_Target", "ChanceForMiss_Value_Type_Target_AfterDelay", "dgba"};
    } else {
        row = h ? Row{"Value_Type_ForDuration_Target", "Value_Type_ForDuration_Target_AfterDelay", "gbha"}
                : Row{"Value_Type_Target", "Value_Type_Target_AfterDelay", "gba"};
    }
    std::string order = row.order;
    // The delay comes last in each message that has one, so one letter serves all the rows.
    if (delay) order += 'c';
    // Eight is the most that can occur: the seven letters of "defgbla" and the delay. Unused
    // places stay null at the end.
    const char* args[8] = {};
    int n = 0;
    for (char letter : order) {
        const std::string* s = nullptr;
        switch (letter) {
        // The letters follow the fields of SentenceParts in order, apart from the time span, which
        // the default case takes.
        case 'a': s = &p.target; break;
        case 'b': s = &p.label; break;
        case 'c': s = &p.afterDelay; break;
        case 'd': s = &p.chance; break;
        case 'e': s = &p.ticks; break;
        case 'f': s = &p.tickChance; break;
        case 'g': s = &p.value; break;
        case 'h': s = &p.duration; break;
        default: s = &p.overTime; break;
        }
        args[n++] = s->c_str();
    }
    const char* key = delay ? row.delayKey : row.key;
    const char* out = localizedPrintf(key, args[0], args[1], args[2], args[3], args[4], args[5], args[6], args[7]);
    return out ? out : "";
}

// ---- Folding ----

int groupOf(int a) {
    // Index 0 goes with kAllDamageMask and index 1 with kAllDefenseMask; -1 means the attribute is
    // never folded.
    if (powerRulesIsDamageAttrib(a)) return 0;
    if (powerRulesIsDefenseAttrib(a)) return 1;
    return -1;
}

// Whether the modifier is left out because a folded set stands for it.
bool foldSkips(const AttribModTemplate* m, int aspect) {
    const int g = groupOf(m->offAttrib);
    if (g < 0 || aspect < 0 || aspect >= kAspects) return false;
    const int t = (m->eTarget >= 0 && m->eTarget < kTargets) ? m->eTarget : 0;
    // References into the shared table: each call moves the state on, so it must be called once
    // for each modifier, in their order.
    float& value = g_allTypes.value[t][g][aspect];
    float& sets = g_allTypes.sets[t][g][aspect];
    float& seen = g_allTypes.seen[t][g][aspect];
    const int members = g == 0 ? kAllDamageMembers : kAllDefenseMembers;
    // The set's line is out, so this member is counted and left out. When the count reaches the
    // size of a set and another set remains, the mark goes back to 1 and the next member is
    // written again. With sets at 2, damage members 1 and 9 are written and 2 to 8 and 10 to 16
    // left out.
    if (value > 1.0f) {
        seen += 1.0f;
        if (seen >= float(members)) {
            sets -= 1.0f;
            if (sets > 0.0f) {
                value = 1.0f;
                seen = 0.0f;
            }
        }
        return true;
    }
    // The first member stands for the whole set: it is let through, and labelOf gives it the
    // common name.
    if (value == 1.0f) {
        value = 2.0f;
        seen = 1.0f;
    }
    return false;
}

// ---- Sections ----

const char* nameOf(const CharacterClass* c) { return c ? c->pchName : nullptr; }

// An open section: its "-" link, then the power's tables, sentences and pets in a framed block.
// r.infoClass is the section's class, r.ownerClass the owner's.
void openSection(char** text, int n, const std::string& title, const PowerInfoRequest& r, bool ignoreRecharge,
                 const char* afterType) {
    catf(text, kCloseLinkHead, n);
    cat(text, title.c_str());
    cat(text, kCloseLinkTail);
    cat(text, "<scale .8f><table border=5><tr><td>");
    // Summary, types, effects and pets come in the same order as in powerInfoBuild. The last two
    // can open further sections inside this one.
    powerInfoSummaryTable(text, r, ignoreRecharge);
    cat(text, "<br>");
    powerInfoTypeTable(text, r.power, r.strengths, r.mode);
    cat(text, afterType);
    // No pseudo-pet and no lifetime are passed: the power of a section is described in its own
    // right.
    powerInfoEffectRows(r.power, r.strengths, r.infoClass, r.ownerClass, r.level, text, r.mode, nullptr, 0.0f, r.pvp);
    cat(text, "<br>");
    powerInfoPetSections(text, r.power, r.strengths, r.infoClass, r.level, r.mode, r.pvp, false);
    cat(text, "</td></tr></table></scale>");
}

void grantSection(char** text, const AttribModTemplate* m, const std::string& requiresText, const float* strengths,
                  const CharacterClass* infoClass, const CharacterClass* ownerClass, int level, int mode, bool pvp) {
    // Writes the section of a power that a modifier grants. An unknown name is reported and
    // skipped without taking a section number.
    const BasePower* g = m->pchReward ? powerdict_GetBasePowerByFullName(&g_PowerDictionary, m->pchReward, false) : nullptr;
    if (!g) {
        Errorf("Power full name not found: <%s>\n", m->pchReward ? m->pchReward : "(null)");
        return;
    }
    // A hidden power is left out before the counter is read, so it takes no number.
    if (g->eShowInInventory == kShowPowerSetting_Never) return;
    // Keeps the granted power on the path while its section is written, which stops a power that
    // grants itself.
    PathGuard guard(g);
    if (!guard.ok) return;
    const int n = g_sectionCounter;
    const std::string display = tr(g->pchDisplayName);
    const CharacterClass* sectionClass = infoClass;
    std::string title;
    const char* const* req = m->ppchApplicationRequires;
    // The first token of the requirement may name a villain; then the grant is titled with that
    // villain and, further down, computed with the villain's class.
    const VillainDef* villain = eaSize(&req) > 0 && req[0] ? powerRulesFindVillain(req[0]) : nullptr;
    if (eaSize(&req) == 0) {
        const char* s = localizedPrintf("PowerGrant", display.c_str());
        title = s ? s : "";
    } else if (villain) {
        const char* vname = powerRulesVillainDisplayName(villain);
        // A villain without a display name is shown under the token itself.
        const std::string who = vname ? tr(vname) : std::string(req[0]);
        const char* s = localizedPrintf("PowerGrantTarget", display.c_str(), who.c_str());
        title = s ? s : "";
        sectionClass = powerRulesVillainClass(villain);
    } else {
        // For other requirements the title comes from a note found in the joined text. Without a
        // note the title stays empty and the closed section has no link.
        const std::string siphon = powerInfoSiphonNote(requiresText.c_str());
        if (!siphon.empty()) {
            const char* s = localizedPrintf("PowerGrantRequires", display.c_str(), siphon.c_str());
            title = s ? s : "";
        }
    }
    // A shift by 32 or more is undefined, hence the modulo; section 33 shares bit 1 with section
    // 1.
    if (!(g_openMask & (1u << (n % 32)))) {
        if (!title.empty()) catf(text, kOpenLink, n, title.c_str());
        // Advances even when no link was written, so whether a title was found does not alter the
        // count.
        ++g_sectionCounter;
        return;
    }
    PowerInfoRequest r;
    r.power = g;
    r.strengths = strengths;
    r.infoClass = sectionClass;
    r.ownerClass = ownerClass;
    r.level = level;
    r.mode = mode;
    r.pvp = pvp;
    openSection(text, n, title, r, false, "<br><br>");
    ++g_sectionCounter;
}

// Passes the arguments of powerInfoEffectRows through the walker. It is filled by position, so the
// field order matters.
struct PseudoPetCtx {
    const float* strengths;
    const CharacterClass* villainClass;
    const CharacterClass* infoClass;
    int level;
    char** text;
    int mode;
    const VillainDef* villain;
    // The duration of the modifier that summons the pet; it replaces or stretches the durations of
    // the pet's effects.
    float lifetime;
    bool pvp;
};

bool pseudoPetRows(const BasePower* p, bool, void* raw) {
    auto* c = static_cast<PseudoPetCtx*>(raw);
    PathGuard guard(p);
    // A refused power answers true like a written one, so a power met again doesn't look like a
    // failure to the walker.
    if (!guard.ok) return true;
    // Here the villain's class supplies the values, and the summoner's class takes the place of
    // the owner.
    powerInfoEffectRows(p, c->strengths, c->villainClass, c->infoClass, c->level, c->text, c->mode, c->villain,
                        c->lifetime, c->pvp);
    return true;
}

struct PetSectionCtx {
    char** text;
    const float* strengths;
    const CharacterClass* villainClass;
    const CharacterClass* infoClass;
    int level;
    int mode;
    bool pvp;
    // Set when section numbers are to be used up without writing any text.
    bool countingOnly;
};

// Called for each power of a true pet, where every visible one becomes a section: an open block or
// a link.
bool petSection(const BasePower* p, bool viaStar, void* raw) {
    auto* c = static_cast<PetSectionCtx*>(raw);
    if (p->eShowInInventory == kShowPowerSetting_Never) return true;
    PathGuard guard(p);
    if (!guard.ok) return true;
    const int n = g_sectionCounter;
    // The number is used up exactly as for a written section, but the pets of this power are not
    // looked into.
    if (c->countingOnly) {
        ++g_sectionCounter;
        return true;
    }
    const std::string display = tr(p->pchDisplayName);
    char** text = c->text;
    if (g_openMask & (1u << (n % 32))) {
        PowerInfoRequest r;
        r.power = p;
        r.strengths = c->strengths;
        r.infoClass = c->villainClass;
        r.ownerClass = c->infoClass;
        r.level = c->level;
        r.mode = c->mode;
        r.pvp = c->pvp;
        // viaStar is handed on as the flag that ignores recharge strength, so such a power shows
        // its base recharge time.
        openSection(text, n, display, r, viaStar, viaStar ? "<br><br>" : "<br>");
    } else {
        catf(text, kOpenLink, n, display.c_str());
        // A closed section hides the powers of its own pets. This pass writes nothing and moves
        // the counter past them.
        powerInfoPetSections(text, p, c->strengths, c->villainClass, c->level, c->mode, c->pvp, true);
    }
    ++g_sectionCounter;
    return true;
}

}  // namespace

// ---- Time ----

const char* powerInfoFormatTime(float x) {
    // A division by zero upstream can give infinity or NaN; both are shown as "0.00s", because
    // converting them to int would be undefined.
    if (!std::isfinite(x)) x = 0.0f;
    if (x < 60.0f) {
        // The two largest units are kept and the rest is cut, not rounded: 45.5 gives "45.50s", 90
        // gives "1m 30s", 5400 gives "1h 30m" and 100000 gives "1d 3h". Negative values land here
        // as seconds.
        snprintf(g_timeBuffer, sizeof g_timeBuffer, "%.2fs", double(x));
    } else if (x < 3600.0f) {
        const int m = int(x * (1.0f / 60.0f));
        const int s = int(x - 60.0f * float(m));
        snprintf(g_timeBuffer, sizeof g_timeBuffer, "%im %is", m, s);
    } else if (x < 86400.0f) {
        const int h = int(x * (1.0f / 3600.0f));
        const int m = int((x - 3600.0f * float(h)) * (1.0f / 60.0f));
        snprintf(g_timeBuffer, sizeof g_timeBuffer, "%ih %im", h, m);
    } else {
        // Past int range the day count is clamped rather than overflowing the conversion.
        const float days = std::fmin(x * (1.0f / 86400.0f), 2.0e9f);
        const int d = int(days);
        // For a huge x the float product can stray from the true day, so the hours are held within
        // 0 to 23.
        const int h = int(std::fmin((x - 86400.0f * float(d)) * (1.0f / 3600.0f), 23.0f));
        snprintf(g_timeBuffer, sizeof g_timeBuffer, "%id %ih", d, h < 0 ? 0 : h);
    }
    return g_timeBuffer;
}

// ---- Section state ----

uint32_t powerInfoSectionOpenMask() { return g_openMask; }
// Replaces the whole mask at once, to put back what powerInfoSectionOpenMask answered earlier.
void powerInfoSetSectionOpenMask(uint32_t mask) { g_openMask = mask; }
void powerInfoMarkSection(int n, bool open) {
    // Numbers out of range are ignored; a negative one would give a negative shift.
    if (n < 0 || n > kPowerInfoMaxSectionNumber) return;
    const uint32_t bit = 1u << (n % 32);
    g_openMask = open ? (g_openMask | bit) : (g_openMask & ~bit);
}

// Turns the data's aspect into the index used by the tables and switches here. An unknown one
// answers 6, which still fits AllTypes but has no label in labelOf.
int powerInfoDisplayAspect(int a) {
    switch (a) {
    case kModAspect_Current: return kAspCur;
    case kModAspect_Strength: return kAspStr;
    case kModAspect_Resistance: return kAspRes;
    case kModAspect_Maximum: return kAspMax;
    case kModAspect_Absolute: return kAspAbs;
    default: return 6;
    }
}

// Answers a pointer into the live table, so a caller can mark a set as written by storing 2, as
// the comparison rows do. Indexes out of range give null, and the next powerInfoFindAllTypeSets
// overwrites the cell.
float* powerInfoAllTypeValue(int t, int g, int a) {
    if (t < 0 || t >= kTargets || g < 0 || g >= kGroups || a < 0 || a >= kAspects) return nullptr;
    return &g_allTypes.value[t][g][a];
}

void powerInfoFindAllTypeSets(const BasePower* power, const char* cls, const char* owner, bool pvp) {
    // Clears the earlier power's sets first, so a null power leaves an empty table rather than an
    // old one.
    g_allTypes = AllTypes{};
    if (!power) return;
    // Every (target, group, aspect) walks the modifiers in order on its own; one walk over the
    // modifiers steps all of a modifier's target's cells at once, its Requires run once.
    struct Cell {
        // The common value of the set being gathered, with 0 for none yet; a member whose own
        // value is 0 therefore never fixes it.
        float value = 0.0f;
        uint32_t bits = 0;
        // Once set, the cell takes no further part in the walk; sets counted before that remain.
        bool stopped = false;
    };
    Cell cells[kTargets][kGroups][kAspects];
    for (int i = 0; i < eaSize(&power->ppTemplates); ++i) {
        const AttribModTemplate* m = power->ppTemplates[i];
        const int t = m ? int(m->eTarget) : -1;
        // Modifiers for other targets are not gathered at all, unlike in foldSkips, where they
        // fall back to target 0.
        if (t < 0 || t >= kTargets) continue;
        if (eaSize(&m->ppchApplicationRequires) > 0 &&
            !powerInfoRequiresPasses(m->ppchApplicationRequires, cls, owner, pvp))
            continue;
        const int aspect = powerInfoDisplayAspect(m->offAspect), group = groupOf(m->offAttrib);
        // Members belong together when this sum is equal. It stands in for the strength of the
        // effect without computing it for a class and level.
        const float key = m->fMagnitude + m->fScale;
        for (int g = 0; g < kGroups; ++g) {
            const uint32_t full = g == 0 ? kAllDamageMask : kAllDefenseMask;
            for (int a = 0; a < kAspects; ++a) {
                Cell& c = cells[t][g][a];
                if (c.stopped) continue;
                if (aspect == a && group == g) {
                    if (c.value == 0.0f) {
                        c.value = key;
                    } else if (key != c.value) {
                        // Types of unequal value can't be told in one line: fire at 1.0 and cold
                        // at 0.5, for example, end the search for this target, group and aspect.
                        c.stopped = true;
                        continue;
                    }
                    const int base = g == 0 ? kAttribOffsetDamageType : kAttribOffsetDefenseType;
                    // The fields are floats in a row, so an offset 12 bytes past the base is type
                    // 3 and sets bit 3.
                    c.bits |= 1u << ((m->offAttrib - base) / 4);
                }
                if (c.bits == full) {
                    g_allTypes.sets[t][g][a] += 1.0f;
                    c.value = 0.0f;
                }
            }
        }
    }
    // A waiting set starts at 1; foldSkips and the comparison rows raise it to 2.
    for (int t = 0; t < kTargets; ++t)
        for (int g = 0; g < kGroups; ++g)
            for (int a = 0; a < kAspects; ++a)
                g_allTypes.value[t][g][a] = g_allTypes.sets[t][g][a] != 0.0f ? 1.0f : 0.0f;
}

// ---- Tables ----

void powerInfoSummaryTable(char** text, const PowerInfoRequest& r, bool ignoreRechargeStrength) {
    const BasePower* p = r.power;
    if (!p) return;
    const float* s = r.strengths;
    // Without strengths both values would be equal, so the base is asked for outright.
    const int mode = s ? r.mode : kPowerInfoMode_Unenhanced;
    // Strength divides a recharge time: 10 seconds at 0.25 become 8. Endurance cost and interrupt
    // time below work the same way, while accuracy is multiplied.
    const float recharge = p->fRechargeTime / (1.0f + (ignoreRechargeStrength ? 0.0f : strengthAt(s, ATTR(fRechargeTime))));
    const float endurance = p->fEnduranceCost / (1.0f + strengthAt(s, ATTR(fEnduranceDiscount)));
    const float accuracy = p->fAccuracy * (1.0f + strengthAt(s, ATTR(fAccuracy)));
    const float interrupt = p->fInterruptTime / (1.0f + strengthAt(s, ATTR(fInterruptTime)));
    const PowerInfoDamage total = powerInfoTotalDamage(p, s, r.infoClass, r.ownerClass, r.level, r.pvp);
    const char* dmg = "<td border=0><color #ff4b4b>%.2f</td>";
    const char* dmgBoth = "<td border=0><color #ff4b4b>%.2f (%.2f)</td>";
    cat(text, "<table><tr border=0>");
    // The first row was opened above and is closed below either way, so without damage it stays
    // empty.
    if (total.base != 0.0f) {
        catf(text, kFirstLabel, tr("PowerInfoTotalDamage").c_str());
        valueCell(text, dmg, dmgBoth, mode, total.base, total.enhanced);
    }
    cat(text, "</tr>");
    // An automatic power is not cast, so its activation, recharge and endurance rows and the rates
    // built on them are left out.
    if (p->eType != kPowerType_Auto) {
        if (total.base != 0.0f) {
            const float act = p->fTimeToActivate;
            // Keeps the division below from a zero activation time.
            if (act != 0.0f) {
                catf(text, kLabel, tr("PowerInfoDamagePerAct").c_str());
                valueCell(text, dmg, dmgBoth, mode, total.base / act, total.enhanced / act);
                cat(text, "</tr>");
            }
            // A power with no activation and no recharge time has no per-cast rate.
            const float cycle = act + p->fRechargeTime, enhancedCycle = act + recharge;
            if (cycle != 0.0f && enhancedCycle != 0.0f) {
                catf(text, kLabel, tr("PowerInfoDamagePerCast").c_str());
                // Each value is divided by its own cycle. Damage 50 with 2 seconds to activate and
                // 8 to recharge is 5.00; at 70 damage and a recharge of 5 it is 70 / 7 = 10.00.
                valueCell(text, dmg, dmgBoth, mode, total.base / cycle, total.enhanced / enhancedCycle);
                cat(text, "</tr>");
            }
        }
        catf(text, kLabel, tr("PowerInfoActivationTime").c_str());
        catf(text, "<td border=0><color #ffffff>%s</td></tr>", timeText(p->fTimeToActivate).c_str());
        catf(text, kLabel, tr("PowerInfoRechargeTime").c_str());
        timeCell(text, "<td border=0><color #ffffff>%s</td>", "<td border=0><color #ffffff>%s (%s)</td>", mode,
                 p->fRechargeTime, recharge);
        cat(text, "</tr>");
        if (p->fEnduranceCost != 0.0f) {
            catf(text, kLabel, tr("PowerInfoEnduranceCost").c_str());
            // A toggle without a period has no rate: its cost is shown plain.
            if (p->eType == kPowerType_Toggle && p->fActivatePeriod != 0.0f) {
                // A cost of 0.25 for each period of half a second is shown as 0.50/s.
                valueCell(text, "<td border=0><color #45bdff> %.2f/s</td>",
                          "<td border=0><color #45bdff> %.2f/s (%.2f/s)</td>", mode,
                          p->fEnduranceCost / p->fActivatePeriod, endurance / p->fActivatePeriod);
            } else {
                valueCell(text, "<td border=0><color #45bdff> %.2f</td>", "<td border=0><color #45bdff> %.2f (%.2f)</td>",
                          mode, p->fEnduranceCost, endurance);
            }
            cat(text, "</tr>");
        }
    }
    if (p->fAccuracy != 0.0f) {
        catf(text, kLabel, tr("PowerInfoAccuracy").c_str());
        valueCell(text, "<td border=0><color #ffed61> %.2fX</td>", "<td border=0><color #ffed61> %.2fX (%.2fX)</td>", mode,
                  p->fAccuracy, accuracy);
        cat(text, "</tr>");
    }
    if (p->fInterruptTime != 0.0f) {
        catf(text, kLabel, tr("PowerInfoInterruptTime").c_str());
        timeCell(text, "<td border=0><color #ffffff> %s</td>", "<td border=0><color #ffffff> %s (%s)</td>", mode,
                 p->fInterruptTime, interrupt);
        cat(text, "</tr>");
    }
    const int available = basePower_GetAvailable(p);
    // The level is stored from 0 and shown from 1, so a stored 9 reads 10. A stored 0 writes no
    // row.
    if (available != 0) {
        catf(text, kLabel, tr("PowerInfoAvailableAtLevel").c_str());
        catf(text, "<td border=0><color #ffffff>%i</td></tr>", available + 1);
    }
    if (p->fPointValue != 0.0f) {
        catf(text, kLabel, tr("AlphaPointValue").c_str());
        catf(text, "<td border=0><color #ffffff>%.1f</td></tr>", double(p->fPointValue));
        // This row depends on the one before: a multiplier without a point value is not shown.
        if (p->fPointMultiplier != 0.0f) {
            catf(text, kLabel, tr("BetaPointValue").c_str());
            catf(text, "<td border=0><color #ffffff>%.3f</td></tr>", double(p->fPointMultiplier));
        }
    }
    cat(text, "</table>");
}

void powerInfoTypeTable(char** text, const BasePower* p, const float* s, int mode) {
    if (!p) return;
    if (!s) mode = kPowerInfoMode_Unenhanced;
    // Indexed by the power's type, so the order must follow that enumeration up to
    // kPowerType_GlobalBoost.
    static const char* const kTypes[] = {"ClickString",       "AutoString",        "ToggleString",
                                         "EnhancementString", "InspirationString", "GlobalEnhancementString"};
    const char* type = (p->eType >= 0 && p->eType <= kPowerType_GlobalBoost) ? kTypes[p->eType] : "Unknown";
    catf(text, "<table><tr border=0><td border=0><color #aaaaaa>%s</td>", tr("PowerInfoPowerType").c_str());
    catf(text, "<td border=0><color #ffffff>%s</td></tr>", tr(type).c_str());
    const int target = int(p->eTargetType);
    // The range test comes before the lookup; a target type added past kTargetType_Position reads
    // "Unknown" until test and table are extended.
    const char* targetKey = (target >= 0 && target <= kTargetType_Position) ? kTargetKeys[target] : "Unknown";
    catf(text, kLabel, tr("PowerInfoTargetType").c_str());
    catf(text, "<td border=0><color #ffffff>%s</td></tr>", tr(targetKey).c_str());
    if (p->fRange != 0.0f) {
        catf(text, kLabel, tr("PowerInfoPowerRange").c_str());
        valueCell(text, "<td border=0><color #ffffff>%.2f ft.</td>", "<td border=0><color #ffffff>%.2f ft. (%.2f ft.)</td>",
                  mode, p->fRange, p->fRange * (1.0f + strengthAt(s, ATTR(fRange))));
        cat(text, "</tr>");
    }
    if (p->eEffectArea >= kEffectArea_Character && p->eEffectArea <= kEffectArea_Location) {
        std::string area;
        switch (p->eEffectArea) {
        case kEffectArea_Character: area = tr("SingleTarget"); break;
        case kEffectArea_Cone: {
            // The arc is held in radians and shown in degrees: 1.5708 gives about 90. The message
            // takes the arc before the radius.
            const char* t = localizedPrintf("ConeTarget", double(p->fArc) * 180.0 / M_PI, double(p->fRadius));
            area = t ? t : "";
            break;
        }
        case kEffectArea_Sphere: {
            const char* t = localizedPrintf("SphereTarget", double(p->fRadius));
            area = t ? t : "";
            break;
        }
        default: area = tr("LocationTarget"); break;
        }
        catf(text, kLabel, tr("PowerInfoEffectArea").c_str());
        // The cell is left open here, so that the target limit can follow on a new line inside it;
        // both branches below close it.
        catf(text, "<td border=0><color #ffffff>%s", area.c_str());
        // Zero stands for no stated limit and writes nothing.
        if (p->iMaxTargetsHit != 0) {
            const char* t = localizedPrintf("MaxTargets", p->iMaxTargetsHit);
            catf(text, "<br>%s</td>", t ? t : "");
        } else {
            cat(text, "</td>");
        }
        cat(text, "</tr>");
    }
    if (eaSize(&p->pAttackTypes) > 0) {
        catf(text, "<tr border=0><td border=0><color #aaaaaa>%s</td><td border=0><color #ffffff>",
             tr("ListedAttackTypes").c_str());
        for (int i = 0; i < eaSize(&p->pAttackTypes); ++i) {
            if (i) cat(text, ", ");
            cat(text, tr(attribNameKey(p->pAttackTypes[i])).c_str());
        }
        cat(text, "</td></tr>");
    }
    if (p->eAIReport == kAIReport_Never || p->eAIReport == kAIReport_HitOnly) {
        catf(text, kLabel, tr("AggroReport").c_str());
        catf(text, "<td border=0><color #ffffff>%s</td>", tr("NoAggro").c_str());
        cat(text, "</tr>");
    }
    if (p->eTargetVisibility == kTargetVisibility_None) {
        // The note on line of sight follows the table as plain text, so each branch has to close
        // the table itself.
        catf(text, "</table><br><color #aaaaaa>%s", tr("NoLos").c_str());
    } else {
        cat(text, "</table>");
    }
}

// ---- Effect rows ----

void powerInfoEffectRows(const BasePower* power, const float* strengths, const CharacterClass* infoClass,
                         const CharacterClass* ownerClass, int level, char** text, int mode, const VillainDef* pseudoPet,
                         float lifetime, bool pvp) {
    if (!power) return;
    // Without strengths the mode must not ask for enhanced values, which would repeat the base
    // ones.
    if (!strengths) mode = kPowerInfoMode_Unenhanced;
    const char* source = nameOf(infoClass);
    const char* owner = nameOf(ownerClass);
    // Pseudo-pets' sentences come first: their effects count as the caster's.
    for (int i = 0; i < eaSize(&power->ppTemplates); ++i) {
        const AttribModTemplate* m = power->ppTemplates[i];
        if (!m || m->offAttrib != kSpecialAttrib_EntCreate || !m->pchEntityDef) continue;
        const VillainDef* def = powerRulesFindVillain(m->pchEntityDef);
        // Pets with other than automatic powers are left to powerInfoPetSections, which tests the
        // opposite, so no summoned entity is told twice.
        if (!def || !villainDefHasOnlyAutoPowers(def)) continue;
        // The summoning modifier's duration becomes the pet's lifetime, and the present class
        // becomes the owner's for the pet's effects.
        PseudoPetCtx ctx{strengths, powerRulesVillainClass(def), infoClass, level, text, mode, def, m->fDuration, pvp};
        powerRulesWalkVillainPowers(def, pseudoPetRows, &ctx);
    }
    // Has to follow the pseudo-pets above, whose rows fill the same shared table for their own
    // powers.
    powerInfoFindAllTypeSets(power, source, owner, false);
    for (int i = 0; i < eaSize(&power->ppTemplates); ++i) {
        const AttribModTemplate* m = power->ppTemplates[i];
        if (!m) continue;
        float chance = m->fChance * 100.0f;
        const std::string modeNote = powerInfoModeNote(m->pchName);
        // A chance of zero is an effect that can't happen, unless its name belongs to a mode,
        // whose own chance then replaces it.
        if (m->fChance == 0.0f && modeNote.empty()) continue;
        if (!modeNote.empty()) chance = powerInfoModeChance(m->pchName) * 100.0f;
        // What a pseudo-pet does to itself is of no use to the reader and is left out.
        if (pseudoPet && m->eTarget == kModTarget_Caster) continue;
        const char* const* req = m->ppchApplicationRequires;
        if (eaSize(&req) > 0 && !powerInfoRequiresPasses(req, source, owner, pvp)) continue;
        const std::string requiresText = joined(req);
        const int a = m->offAttrib;
        if (a == kSpecialAttrib_GrantPower || a == kSpecialAttrib_GrantBoostedPower) {
            // A grant becomes a section rather than a sentence. It is handled ahead of the test on
            // special attributes below, which would drop it.
            grantSection(text, m, requiresText, strengths, infoClass, ownerClass, level, mode, pvp);
            continue;
        }
        const std::string conditionNotes = powerInfoConditionNotes(requiresText.c_str(), false);
        std::string valueText;
        const std::string expr = joined(m->ppchMagnitude);
        // Compared with the whole joined expression, ignoring case. Two known formulas have texts
        // of their own, and any other expression is covered by the general one.
        if (nocase::equal(expr.c_str(), "60kHitPointssource>-0100minmax60/0.2*")) {
            valueText = tr("VariesOnHitpoints");
        } else if (nocase::equal(expr.c_str(), "75kHitPointssource>-0100minmax60/0.5*")) {
            valueText = tr("VariesOnHitpoints2");
        } else if (!expr.empty()) {
            valueText = tr("SpecialString");
        }
        const char* key = attribNameKey(a);
        if (!key || nocase::equal(key, "AttrUnknown")) continue;
        if (isSpecial(a) && a != kSpecialAttrib_DropToggles) continue;
        if (a == ATTR(fMovementControl) || a == ATTR(fMovementFriction) || a == ATTR(fNullBool)) continue;
        // Of the two stealth radii one is shown: the player one on PvP, the other elsewhere.
        if (a == ATTR(fStealthRadius) && pvp) continue;
        if (a == ATTR(fStealthRadiusPlayer) && !pvp) continue;
        const PowerInfoModValue mv = powerInfoModValue(m, infoClass, level);
        if (!mv.valid) continue;  // no numbers to show for a skill magnitude
        float duration = mv.duration;
        const int aspect = powerInfoDisplayAspect(m->offAspect);
        SentenceParts parts;
        // The chance opens the sentence when it is rolled for the effect as a whole. With a
        // duration and bCancelOnMiss it belongs to the single ticks and is set further down, for
        // direct damage with more than one.
        if (chance != 100.0f && (m->fDuration == 0.0f || !m->bCancelOnMiss)) {
            const char* s = localizedPrintf("ChanceForMiss", double(chance));
            parts.chance = s ? s : "";
        }
        int ticks = 0;
        if (powerRulesIsDamageAttrib(a)) {
            // Moves the folding state, so it must stay the one call for this modifier and come
            // after the tests that skip it.
            if (foldSkips(m, aspect)) continue;
            if (aspect == kAspAbs) {
                if (pseudoPet && lifetime != 0.0f && power->fActivatePeriod != 0.0f) {
                    // The first activation counts as well: a pet living 30 seconds that acts every
                    // 10 ticks at 0, 10, 20 and 30, which makes 4.
                    ticks = int(std::floor(lifetime / power->fActivatePeriod)) + 1;
                } else if (duration != 0.0f) {
                    // Without a period the effect lands once.
                    ticks = m->fPeriod > 0.0f ? int(std::floor(duration / m->fPeriod)) + 1 : 1;
                }
                // A single tick is told as a plain effect, without a tick count or a time span.
                if (ticks > 1) {
                    const char* s = localizedPrintf("TicksOf", ticks);
                    parts.ticks = s ? s : "";
                    if (chance != 100.0f && m->bCancelOnMiss) {
                        const char* c = localizedPrintf("ChanceForMiss", double(chance));
                        parts.tickChance = c ? c : "";
                    }
                }
            }
        } else if (powerRulesIsDefenseAttrib(a)) {
            if (foldSkips(m, aspect)) continue;
        }
        // Looked up through the shared rule instead of by offset; null strengths leave 0, which
        // formatValue takes as not boosted.
        const float strength = strengths ? powerRulesStrength(strengths, a) : 0.0f;
        parts.value = formatValue(m, aspect, mv.value, strength, mode, valueText);
        parts.label = labelOf(m, aspect, mv.value);
        // A pseudo-pet renews its effect as long as it lives, so the time told is longer than one
        // application. Modifiers with suppression entries keep their own duration.
        if (pseudoPet && lifetime != 0.0f && eaSize(&m->ppSuppress) == 0) {
            if (ticks < 2) {
                // Covers every application begun within the lifetime: 10 seconds under a pet of 25
                // become 10 x (2 + 1) = 30.
                if (duration != 0.0f) duration *= std::trunc(lifetime / duration) + 1.0f;
            } else {
                // Ticking effects are spread over the pet's life, so the time span is the lifetime
                // itself.
                duration = lifetime;
            }
        }
        // Ticks take the time span and other effects the duration; a sentence gets one or the
        // other, as the message keys expect.
        if (ticks >= 2) {
            const std::string t = timeText(duration);
            const char* s = localizedPrintf("OverTime", t.c_str());
            parts.overTime = s ? s : "";
        } else if ((pseudoPet || power->eType == kPowerType_Click) && duration != 0.0f) {
            // Strength lengthens a status effect instead of raising its magnitude: 10 seconds at
            // 0.5 are told as 15, with the plain 10 in brackets. This is the counterpart of the
            // early return in formatValue.
            if (mode != kPowerInfoMode_Unenhanced && strengths && aspect == kAspCur && isStatus(a)) {
                const std::string boosted = timeText((1.0f + strength) * duration);
                const char* s = localizedPrintf("ForDurationBoosted", boosted.c_str());
                parts.duration = std::string(s ? s : "") + fmt("(%s)<color #aaaaaa>", timeText(duration).c_str());
            } else {
                const std::string t = timeText(duration);
                const char* s = localizedPrintf("ForDuration", t.c_str());
                parts.duration = s ? s : "";
            }
        }
        // Each target other than the caster is worded the same way.
        parts.target = tr(m->eTarget == kModTarget_Caster ? "OnSelf" : "OnTarget");
        if (m->fDelay != 0.0f) {
            const std::string t = timeText(m->fDelay);
            const char* s = localizedPrintf("AfterDelay", t.c_str());
            parts.afterDelay = s ? s : "";
        }
        cat(text, sentence(parts).c_str());
        cat(text, modeNote.c_str());
        cat(text, conditionNotes.c_str());
        // These notes warn that strength or resistance leaves the effect unchanged; formatValue
        // relies on the same flag for strength.
        if (!m->bAllowStrength) catf(text, kNote, tr("IgnoresBuffsAndEnhancements").c_str());
        if (!m->bAllowResistance) catf(text, kNote, tr("Unresistable").c_str());
        cat(text, "<br><br>");
    }
}

// Writes the true pets of a power, each with a heading and then its powers as sections. With
// countingOnly it writes nothing and just moves the section counter on.
void powerInfoPetSections(char** text, const BasePower* power, const float* strengths, const CharacterClass* infoClass,
                          int level, int mode, bool pvp, bool countingOnly) {
    if (!power) return;
    for (int i = 0; i < eaSize(&power->ppTemplates); ++i) {
        const AttribModTemplate* m = power->ppTemplates[i];
        if (!m || m->offAttrib != kSpecialAttrib_EntCreate || !m->pchEntityDef) continue;
        const VillainDef* def = powerRulesFindVillain(m->pchEntityDef);
        // The pets skipped here have already been told by powerInfoEffectRows as effects of the
        // caster.
        if (!def || villainDefHasOnlyAutoPowers(def)) continue;
        const CharacterClass* villainClass = powerRulesVillainClass(def);
        if (!countingOnly) {
            const char* vname = powerRulesVillainDisplayName(def);
            catf(text, "<br><color #ffffff>%s %s", tr("CreatesPet").c_str(), tr(vname ? vname : m->pchEntityDef).c_str());
            // A zero duration and one of kLastingDuration or more are both left unsaid.
            if (m->fDuration != 0.0f && m->fDuration < kLastingDuration) {
                const std::string t = timeText(m->fDuration);
                const char* s = localizedPrintf("ForDuration", t.c_str());
                cat(text, s ? s : "");
            }
            // The hit points come from the villain's class at the level asked for; without a
            // record the line shows 0.00.
            const CharacterAttributes* max = class_LevelRecord(villainClass, kClassLevel_AttrMax, level);
            catf(text, "<br><color #aaaaaa>%s: <color #ffffff>%.2f<br>", tr("BaseHitpoints").c_str(),
                 double(max ? max->fHitPoints : 0.0f));
        }
        PetSectionCtx ctx{text, strengths, villainClass, infoClass, level, mode, pvp, countingOnly};
        // Runs in counting mode too, since petSection is what moves the counter.
        powerRulesWalkVillainPowers(def, petSection, &ctx);
    }
}

// The entry point: it replaces the text and leaves g_openMask as it finds it. The request is
// copied because its mode may be adjusted below.
void powerInfoBuild(char** text, const PowerInfoRequest& request, float panelWidth) {
    estrClear(text);
    cat(text, "");
    // Each build numbers its sections from 0 again, so that the same power in the same state gives
    // the same numbers and its links match the bits in the mask.
    g_sectionCounter = 0;
    g_path.clear();
    PowerInfoRequest r = request;
    if (!r.strengths) r.mode = kPowerInfoMode_Unenhanced;
    // The creator mode has no formatting of its own here and is written like the unenhanced one.
    if (r.mode == kPowerInfoMode_Creator) r.mode = kPowerInfoMode_Unenhanced;
    if (!r.power) return;
    // Lives to the end of the function, so a power that grants or summons itself is refused at any
    // depth below.
    PathGuard guard(r.power);
    cat(text, "<br>");
    powerInfoSummaryTable(text, r, false);
    catf(text, "<br><img src=white width=%f height=1><br>", double(panelWidth));
    // The compact form leaves out the type table and its ruler; effects and pets are written in
    // both forms.
    if (!r.compact) {
        powerInfoTypeTable(text, r.power, r.strengths, r.mode);
        catf(text, "<br><img src=white width=%f height=1><br><br>", double(panelWidth));
    }
    // At the top level there is no owner, so requirements are tested with a null owner name.
    powerInfoEffectRows(r.power, r.strengths, r.infoClass, nullptr, r.level, text, r.mode, nullptr, 0.0f, r.pvp);
    // Comes last: the pets' sections take their numbers after those of the granted powers in the
    // effect rows.
    powerInfoPetSections(text, r.power, r.strengths, r.infoClass, r.level, r.mode, r.pvp, false);
}
