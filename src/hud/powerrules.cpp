// Judging attribute modifiers from power definitions alone (see powerrules.h).
#include "hud/powerrules.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "character/charattribs.h"
#include "character/classes.h"
#include "character/powerdefs.h"
#include "character/powerdict.h"
#include "core/earray.h"
#include "core/estring.h"
#include "core/language/msgformat.h"
#include "core/nocase.h"
#include "core/standin.h"
#include "system/error.h"

namespace {

// Each note starts with its own line break and indent, so notes can be appended one after another
// without a separator.
constexpr char kNoteTemplate[] = "<br>&nbsp;&nbsp;&nbsp;&nbsp;<i><color #aaaa88>%s</i>";

PowerRulesVillains g_villains;
// These strings back the pointers returned by the note functions. A returned pointer holds only
// until the next call of the same function, so callers that need the text longer must copy it.
std::string g_conditionNotes;
std::string g_modeNote;
std::string g_siphonNote;

// A null argument counts as not found, while an empty needle is found in any text, including an
// empty one.
bool containsNoCase(const char* text, const char* needle) {
    if (!text || !needle) return false;
    const size_t n = strlen(needle);
    for (const char* p = text; *p; ++p) {
        if (nocase::compareN(p, needle, n) == 0) return true;
    }
    return n == 0;
}

// Text beyond the buffer is cut off by snprintf, not written past its end.
void appendNote(std::string& out, const char* key) {
    char buf[1024];
    snprintf(buf, sizeof buf, kNoteTemplate, localizedPrintf(key));
    out += buf;
}

// Reports nothing on a miss; the caller simply skips the entry. The first matching power in the
// set wins.
const BasePower* findPowerInSetQuietly(const BasePowerSet* set, const char* name) {
    for (int i = 0; i < eaSize(&set->ppPowers); ++i) {
        const BasePower* p = set->ppPowers[i];
        if (p && p->pchName && name && nocase::equal(p->pchName, name)) return p;
    }
    return nullptr;
}

// Searches from the end, so if two classes share a name the later one is returned.
const CharacterClass* findClassQuietly(const CharacterClasses& list, const char* name) {
    for (int i = eaSize(&list.ppClasses) - 1; i >= 0; --i) {
        const CharacterClass* cls = list.ppClasses[i];
        if (cls && cls->pchName && name && nocase::equal(cls->pchName, name)) return cls;
    }
    return nullptr;
}

// ---- Requires stack ----

struct RequiresStack {
    std::vector<int> v;
    void push(int x) { v.push_back(x); }
    // Popping an empty stack gives 0, so a token list with too few operands still evaluates to
    // something instead of reading outside the vector.
    int pop() {
        if (v.empty()) return 0;
        const int x = v.back();
        v.pop_back();
        return x;
    }
};

// ---- Total damage ----

struct DamageWalk {
    std::vector<const BasePower*> path;  // powers being summed, to stop a cycle at once
};

// Declared ahead because the two functions call each other: a power that creates a pet sums the
// pet's powers, and these may create pets in turn.
PowerInfoDamage totalDamage(const BasePower* power, const float* strengths, const CharacterClass* infoClass,
                            const CharacterClass* ownerClass, int level, bool pvp, DamageWalk& walk);

// Carries the arguments of totalDamage through the walker's untyped context pointer and collects
// the sum over all powers of one pet.
struct PetDamageCtx {
    const AttribModTemplate* mod;
    const float* strengths;
    const CharacterClass* villainClass;
    const CharacterClass* infoClass;
    int level;
    bool pvp;
    DamageWalk* walk;
    PowerInfoDamage sum;
};

// The roles shift by one step here: the pet's class becomes the acting class and the summoner's
// class becomes the owner, which the Requires test needs for its source.owner> checks.
bool addPetPowerDamage(const BasePower* p, bool, void* raw) {
    auto* c = static_cast<PetDamageCtx*>(raw);
    const PowerInfoDamage d =
        totalDamage(p, c->strengths, c->villainClass, c->infoClass, c->level, c->pvp, *c->walk);
    const float period = p->fActivatePeriod;
    if (period == 0.0f) {
        c->sum.base += d.base;
        c->sum.enhanced += d.enhanced;
    } else {
        // A pet power that activates periodically counts once for each full period in the pet's
        // lifetime, but at least once. A duration of 60 with a period of 8 gives floor(7.5) = 7
        // activations.
        float k = std::floor(c->mod->fDuration / period);
        if (k < 1.0f) k = 1.0f;
        c->sum.base += d.base * k;
        c->sum.enhanced += d.enhanced * k;
    }
    return true;
}

PowerInfoDamage totalDamage(const BasePower* power, const float* strengths, const CharacterClass* infoClass,
                            const CharacterClass* ownerClass, int level, bool pvp, DamageWalk& walk) {
    PowerInfoDamage out{0.0f, 0.0f};
    if (!power) return out;
    // The depth limit ends long chains of pets creating pets, and the path check ends cycles.
    // Either way that branch adds zero and the rest of the sum goes on.
    if (int(walk.path.size()) >= kPowerRulesMaxDepth) return out;
    for (const BasePower* seen : walk.path) {
        if (seen == power) return out;
    }
    // From here to the matching pop there must be no early return: it would leave the power on the
    // path, so later visits would count it as a cycle, and it would leak the joined string.
    walk.path.push_back(power);
    char* joined = nullptr;
    const char* source = infoClass ? infoClass->pchName : nullptr;
    const char* owner = ownerClass ? ownerClass->pchName : nullptr;
    for (int i = 0; i < eaSize(&power->ppTemplates); ++i) {
        const AttribModTemplate* m = power->ppTemplates[i];
        if (!m) continue;
        if (m->offAttrib == kSpecialAttrib_EntCreate) {
            const VillainDef* def = powerRulesFindVillain(m->pchEntityDef);
            // Pets count only when all their powers are automatic.
            if (def && villainDefHasOnlyAutoPowers(def)) {
                PetDamageCtx ctx{m, strengths, powerRulesVillainClass(def), infoClass, level, pvp, &walk, {0, 0}};
                powerRulesWalkVillainPowers(def, addPetPowerDamage, &ctx);
                out.base += ctx.sum.base;
                out.enhanced += ctx.sum.enhanced;
            }
            continue;
        }
        // Only absolute changes to a damage attribute are summed; other aspects and attributes are
        // passed over.
        if (!powerRulesIsDamageAttrib(m->offAttrib) || m->offAspect != kModAspect_Absolute) continue;
        const char* const* req = m->ppchApplicationRequires;
        if (eaSize(&req) > 0) {
            // Two filters: the condition must be able to hold for these classes and this PvP
            // setting, and it must not be one that earns a note. Conditional extras such as
            // critical hits are thus left out of the total. Off-state notes are hidden in this
            // call, so damage that applies while a combo is off still counts.
            if (!powerInfoRequiresPasses(req, source, owner, pvp)) continue;
            powerInfoJoinTokens(req, &joined);
            if (*powerInfoConditionNotes(joined, true)) continue;
        }
        const PowerInfoModValue mv = powerInfoModValue(m, infoClass, level);
        // Damage is stored as a negative change. The negated comparison drops zero and positive
        // values, and NaN as well.
        if (!mv.valid || !(mv.value < 0.0f)) continue;
        const float d = -mv.value;
        const float c = m->fChance;
        // Without strengths, or for a modifier that does not allow them, s is 0 and the enhanced
        // figure equals the base.
        const float s = (strengths && m->bAllowStrength) ? powerRulesStrength(strengths, m->offAttrib) : 0.0f;
        // A single landing is weighted by its chance: damage 10, chance 0.5 and strength 0.3 give
        // 5 base and 5 + 1.5 = 6.5 enhanced.
        if (m->fDuration == 0.0f) {
            out.base += d * c;
            out.enhanced += d * c + d * s * c;
            continue;
        }
        // A zero period cannot tick repeatedly, and a negative duration is no shorter than one
        // landing: either lands once.
        const float ticks =
            m->fPeriod > 0.0f ? std::max(1.0f, std::floor(m->fDuration / m->fPeriod) + 1.0f) : 1.0f;
        // The first miss ends the series, so e is the expected number of ticks: all n landing,
        // plus each case of exactly t hits followed by a miss. With n = 3 and chance 0.5 that is
        // 0.375 + 0.25 + 0.25 = 0.875, less than the 1.5 of independent ticks.
        if (m->bCancelOnMiss) {
            const int n = int(ticks);
            float e = std::pow(c, float(n)) * float(n);
            for (int t = 1; t <= n - 1; ++t) e += std::pow(c, float(t)) * float(t) * (1.0f - c);
            out.base += d * e;
            out.enhanced += d * e + d * s * e;
        } else {
            // Here each tick rolls on its own. Damage 10, duration 4, period 2 and chance 0.5 give
            // floor(2) + 1 = 3 ticks and 15 base damage.
            out.base += d * ticks * c;
            out.enhanced += d * ticks * c + d * ticks * c * s;
        }
    }
    estrDestroy(&joined);
    walk.path.pop_back();
    return out;
}

// Returning false stops the walk, as one power that is not automatic settles the answer.
bool rejectNonAuto(const BasePower* p, bool, void* raw) {
    if (p->eType != kPowerType_Auto) {
        *static_cast<bool*>(raw) = false;
        return false;
    }
    return true;
}

}  // namespace

// Attribute offsets count bytes and each attribute is a four-byte float, hence the factor 4. The
// upper bound is exclusive.
bool powerRulesIsDamageAttrib(int off) {
    return off >= kAttribOffsetDamageType && off < kAttribOffsetDamageType + kAttribDamageTypeCount * 4;
}

bool powerRulesIsDefenseAttrib(int off) {
    return off >= kAttribOffsetDefenseType && off < kAttribOffsetDefenseType + kAttribDefenseTypeCount * 4;
}

// Turns the byte offset into an array index: offset 12 reads strengths[3]. An offset outside the
// attributes gives 0, meaning no bonus. The array must reach up to kAttribLastOffset.
float powerRulesStrength(const float* strengths, int off) {
    if (!strengths || off < 0 || off > kAttribLastOffset) return 0.0f;
    return strengths[off / 4];
}

// The table is copied, so the caller's struct may go away afterwards. Until functions are
// installed the lookups below give null and the walk visits nothing.
void powerRulesSetVillains(const PowerRulesVillains& villains) { g_villains = villains; }
const PowerRulesVillains& powerRulesVillains() { return g_villains; }

const VillainDef* powerRulesFindVillain(const char* name) {
    return name && VTR_HOOK_INSTALLED(g_villains, find) ? g_villains.find(name) : nullptr;
}

const char* powerRulesVillainDisplayName(const VillainDef* def) {
    return def && VTR_HOOK_INSTALLED(g_villains, firstDisplayName) ? g_villains.firstDisplayName(def) : nullptr;
}

// Villain classes are searched before player classes, so a name found in both lists gives the
// villain's class. Null means no definition, no hook or no such class.
const CharacterClass* powerRulesVillainClass(const VillainDef* def) {
    const char* name = def && VTR_HOOK_INSTALLED(g_villains, className) ? g_villains.className(def) : nullptr;
    if (!name) return nullptr;
    if (const CharacterClass* c = findClassQuietly(g_VillainClasses, name)) return c;
    return findClassQuietly(g_CharacterClasses, name);
}

// Entries are taken from last to first, but a "*" entry visits its set's powers in forward order.
// The visitor's flag is true for powers reached through "*" and false for those named singly.
// Returning false from the visitor ends the whole walk, not just the current set.
void powerRulesWalkVillainPowers(const VillainDef* def, PowerRulesVisit visit, void* ctx) {
    if (!def || !VTR_HOOK_INSTALLED(g_villains, powerCount) || !VTR_HOOK_INSTALLED(g_villains, power)) return;
    for (int i = g_villains.powerCount(def) - 1; i >= 0; --i) {
        const char *category = nullptr, *setName = nullptr, *powerName = nullptr;
        // An entry that cannot be resolved is skipped and the walk continues. Only an unknown
        // category is reported; a missing set or power passes silently.
        if (!g_villains.power(def, i, &category, &setName, &powerName)) continue;
        const PowerCategory* cat = category ? powerdict_GetCategoryByName(&g_PowerDictionary, category, false) : nullptr;
        if (!cat) {
            Errorf("Category name not found: <%s>\n", category ? category : "(null)");
            continue;
        }
        const BasePowerSet* set = powerdict_FindBasePowerSet(cat, setName);
        if (!set) continue;
        if (powerName && strcmp(powerName, "*") == 0) {
            for (int j = 0; j < eaSize(&set->ppPowers); ++j) {
                if (set->ppPowers[j] && !visit(set->ppPowers[j], true, ctx)) return;
            }
        } else if (const BasePower* p = findPowerInSetQuietly(set, powerName)) {
            if (!visit(p, false, ctx)) return;
        }
    }
}

// The answer starts as true and only a visited power can change it, so a definition without any
// resolvable powers also counts as automatic; its damage sum is then zero.
bool villainDefHasOnlyAutoPowers(const VillainDef* def) {
    bool onlyAuto = true;
    powerRulesWalkVillainPowers(def, rejectNonAuto, &onlyAuto);
    return onlyAuto;
}

// Each call begins with an empty path, so the cycle check covers one calculation and keeps nothing
// between calls.
PowerInfoDamage powerInfoTotalDamage(const BasePower* power, const float* strengths,
                                     const CharacterClass* infoClass, const CharacterClass* ownerClass,
                                     int level, bool pvp) {
    DamageWalk walk;
    return totalDamage(power, strengths, infoClass, ownerClass, level, pvp, walk);
}

// Evaluates the postfix condition with only the classes and the PvP flag known. Whatever cannot be
// judged from these is pushed as 1, leaning towards letting the modifier through. Class names
// compare without regard to case, but operators must match exactly. An empty list passes.
bool powerInfoRequiresPasses(const char* const* tokens, const char* sourceClass, const char* ownerClass,
                             bool pvp) {
    const int n = eaSize(&tokens);
    if (n == 0) return true;
    RequiresStack st;
    // Reading past the end or a null token gives an empty string, so the branches can look ahead
    // without bounds checks.
    auto tok = [&](int i) -> const char* { return (i < n && tokens[i]) ? tokens[i] : ""; };
    for (int i = 0; i < n; ++i) {
        const char* t = tok(i);
        const size_t len = strlen(t);
        // Consumes three tokens and pushes the match result plus a 1 for the following eq to
        // compare with. For arch source> Class_X eq, a matching class gives 1 == 1 and passes;
        // another class gives 0 == 1 and fails. An unknown class counts as no match.
        if (strcmp(t, "arch") == 0) {
            const char* second = tok(i + 1);
            const char* name = tok(i + 2);
            if (strcmp(second, "source>") == 0) {
                st.push(sourceClass && nocase::equal(name, sourceClass));
            } else if (strcmp(second, "source.owner>") == 0 || strcmp(second, "source.creator>") == 0) {
                st.push(ownerClass && nocase::equal(name, ownerClass));
            } else {
                st.push(1);
            }
            st.push(1);
            i += 2;
        } else if (strcmp(t, "source.ownPower?") == 0 || strcmp(t, "target.ownPower?") == 0) {
            // Ownership is unknown here, so the test is taken as true. A "!" directly after it is
            // swallowed, which lets the negated form pass too.
            st.push(1);
            if (strcmp(tok(i + 1), "!") == 0) ++i;
        } else if (strcmp(t, "enttype") == 0) {
            // The target is taken to be a player in PvP and a critter otherwise. As with arch, the
            // extra 1 is there for the following eq.
            if (strcmp(tok(i + 1), "target>") == 0) {
                st.push(nocase::equal(tok(i + 2), pvp ? "player" : "critter"));
            } else {
                st.push(1);
            }
            st.push(1);
            i += 2;
        } else if (strcmp(t, "isPVPMap?") == 0) {
            st.push(pvp);
        } else if (len > 1 && t[len - 1] == '>') {
            st.pop();
            st.push(1);
        } else if (strcmp(t, "<") == 0 || strcmp(t, "<=") == 0 || strcmp(t, ">=") == 0 ||
                   (len > 0 && strchr(">?+-/%*", t[0])) || (len > 0 && t[len - 1] == '?')) {
            st.push(1);
        } else if (strcmp(t, "&&") == 0) {
            // Both operands are popped before they are combined; popping inside the && would skip
            // the second pop when the first value is 0.
            const int a = st.pop(), b = st.pop();
            st.push(a && b);
        } else if (strcmp(t, "||") == 0) {
            const int a = st.pop(), b = st.pop();
            st.push(a || b);
        } else if (strcmp(t, "!") == 0) {
            st.push(!st.pop());
        } else if (strcmp(t, "eq") == 0 || strcmp(t, "==") == 0) {
            const int a = st.pop(), b = st.pop();
            st.push(a == b);
        } else if (strcmp(t, "minmax") == 0) {
            st.pop();
            st.pop();
            st.pop();
            st.push(1);
        } else {
            st.push(1);
        }
    }
    // The bottom entry of the stack decides; entries left above it are not looked at.
    return !st.v.empty() && st.v.front() != 0;
}

// Tokens are joined without separators, which is why the search strings in powerInfoConditionNotes
// run together: kHeld, target>, 0 and > become "kHeldtarget>0>". Null tokens are skipped.
void powerInfoJoinTokens(const char* const* tokens, char** out) {
    estrClear(out);
    for (int i = 0; i < eaSize(&tokens); ++i) {
        if (tokens[i]) estrAppendCString(out, tokens[i]);
    }
    // Ensures the caller gets an empty string instead of null when there was nothing to append.
    if (!*out) estrCopyCString(out, "");
}

// Recognises known conditions by searching the joined Requires text and appends one note for each.
// With hideOffStates the notes for an inactive combo or effect are left out, though the off state
// is still recognised.
const char* powerInfoConditionNotes(const char* text, bool hideOffStates) {
    std::string& out = g_conditionNotes;
    out.clear();
    // Most modifiers have no Requires: nothing to search.
    if (!text || !*text) return out.c_str();
    auto has = [&](const char* s) { return containsNoCase(text, s); };
    auto note = [&](const char* key) { appendNote(out, key); };
    auto offNote = [&](const char* key) {
        if (!hideOffStates) appendNote(out, key);
    };
    const char* minions =
        "archtarget>Class_Minion_Grunteqarchtarget>Class_Minion_Smalleq||archtarget>Class_Minion_Petseq||"
        "archtarget>Class_Minion_Swarmeq||";
    // The longer pattern contains the minion pattern, so it has to be tested first or the boss
    // note would never be chosen.
    if (has((std::string(minions) + "enttypetarget>playereq||!").c_str())) {
        note("ScrapperBossCrit");
    } else if (has(minions)) {
        note("ScrapperMinionCrit");
    }
    if (has("kMetersource>.9<") && has("kHeldtarget>0>kSleeptarget>0>||")) {
        note("StalkerHeldSlept");
    } else if (has("kMetersource>0>")) {
        note("StalkerHidden");
    }
    if (has("kStealthsource>0.5>")) note("DominatorDomination");
    if (has("kHitPointstarget>10-100*5010-/0100minmaxrand100*")) note("CorruptorScourge");
    if (has("kImmobilizedtarget>0>kHeldtarget>0>||kSleeptarget>0>||kStunnedtarget>0>||"))
        note("ControllerContianment");
    if (has("originsource>")) {
        static const char* const kOrigins[][2] = {
            {"originsource>Magic", "IsMagicOrigin"},       {"originsource>Mutation", "IsMutationOrigin"},
            {"originsource>Natural", "IsNaturalOrigin"},   {"originsource>Science", "IsScienceOrigin"},
            {"originsource>Technology", "IsTechnologyOrigin"},
        };
        char buf[512];
        snprintf(buf, sizeof buf, "<br>&nbsp;&nbsp;&nbsp;&nbsp;<i><color #aaaa88>%s", localizedPrintf("isOrigin"));
        out += buf;
        // All matching origins share one line, separated by commas; the flag keeps a comma from
        // appearing before the first.
        bool first = true;
        for (const auto& o : kOrigins) {
            if (!has(o[0])) continue;
            if (!first) out += ", ";
            out += localizedPrintf(o[1]);
            first = false;
        }
        out += "</i>";
    }
    if (has("Electronictarget.HasTag?")) note("AgainstElectionics");
    if (has("Undeadtarget.HasTag?")) note("AgainstUndead");
    if (has("Ghosttarget.HasTag?")) note("AgainstGhost");
    if (has("kDD_BonusDotMode_2source.mode?")) note("ComboEffectAttackVitals");
    if (has("kDD_DebuffMode_2source.mode?")) note("ComboEffectWeaken");
    if (has("kDD_BonusAoEMode_2source.mode?")) note("ComboEffectSweep");
    if (has("kDD_StatusMode_2source.mode?")) note("ComboEffectEmpower");
    const char* combo1 = "Temporary_Powers.Temporary_Powers.Combo_Level_1source.ownPower?";
    const char* combo2 = "Temporary_Powers.Temporary_Powers.Combo_Level_2source.ownPower?";
    const char* combo3 = "Temporary_Powers.Temporary_Powers.Combo_Level_3source.ownPower?";
    // The two strings are two spellings of "no combo level held". They must be tested before the
    // single levels because they contain all three names, and would otherwise produce the notes
    // for levels 1, 2 and 3.
    const std::string noCombo1 = std::string(combo1) + "!" + combo2 + "!&&" + combo3 + "!&&";
    const std::string noCombo2 = std::string(combo1) + "!&&" + combo2 + "!&&" + combo3 + "!&&";
    if (has(noCombo1.c_str()) || has(noCombo2.c_str())) {
        offNote("ComboEffectBrawling0");
    } else {
        if (has(combo1)) note("ComboEffectBrawling1");
        if (has(combo2)) note("ComboEffectBrawling2");
        if (has(combo3)) note("ComboEffectBrawling3");
    }
    static const char* const kToggles[][3] = {
        {"Temporary_Powers.Temporary_Powers.Temporal_Selection_Bufftarget.ownPower?", "ComboEffectAcceleratedOff",
         "ComboEffectAcceleratedOn"},
        {"Temporary_Powers.Temporary_Powers.Time_Crawl_Debufftarget.ownPower?", "ComboEffectDelayedOff",
         "ComboEffectDelayedOn"},
        {"Temporary_Powers.Temporary_Powers.Beam_Rifle_Debufftarget.ownPower?", "ComboEffectDisintegratedOff",
         "ComboEffectDisintegratedOn"},
    };
    for (const auto& t : kToggles) {
        // The off form is the on form plus "!", so it is tested first. A hidden off note still
        // takes this branch, which keeps the on note from being shown in its place.
        if (has((std::string(t[0]) + "!").c_str())) {
            offNote(t[1]);
        } else if (has(t[0])) {
            note(t[2]);
        }
    }
    return out.c_str();
}

// Gives at most one note: the groups are tried in table order and the first name contained in the
// text decides. Order inside a group does not matter, since all its names lead to the same key.
const char* powerInfoModeNote(const char* name) {
    g_modeNote.clear();
    if (!name || !*name) return g_modeNote.c_str();
    struct Mode {
        const char* const* names;
        const char* key;
    };
    static const char* const kLethal[] = {"Lethal", "LethalKB10", "LethalKB25", "LethalKB50", "LethalKB70",
                                          "HailofBulletsKnockdown", "HailofBulletsEndKnockback", nullptr};
    static const char* const kFire[] = {"FireDamage", "FireDamageDoT", "HailofBulletsFire", nullptr};
    static const char* const kCold[] = {"ColdDamage", "HailofBulletsCold", nullptr};
    static const char* const kToxic[] = {"ToxicDamage", "HailofBulletsToxic", nullptr};
    static const char* const kEmbrace[] = {"FieryEmbrace", nullptr};
    static const Mode kModes[] = {{kLethal, "DualPistolsLethalMode"},
                                  {kFire, "DualPistolsFireMode"},
                                  {kCold, "DualPistolsColdMode"},
                                  {kToxic, "DualPistolsToxicMode"},
                                  {kEmbrace, "FieryEmbraceMode"}};
    for (const Mode& m : kModes) {
        for (const char* const* n = m.names; *n; ++n) {
            if (containsNoCase(name, *n)) {
                appendNote(g_modeNote, m.key);
                return g_modeNote.c_str();
            }
        }
    }
    return g_modeNote.c_str();
}

float powerInfoModeChance(const char* name) {
    struct Chance {
        const char* name;
        float chance;
    };
    // Order matters because names are matched as substrings: the longer ones must precede those
    // they contain. "FireDamageDoT" gives 0.8, but would give 1.0 if "FireDamage" came first. The
    // same holds for the LethalKB names and "Lethal".
    static constexpr Chance kChances[] = {
        {"LethalKB10", 0.1f},         {"LethalKB25", 0.25f},
        {"LethalKB50", 0.5f},         {"LethalKB70", 0.7f},
        {"Lethal", 1.0f},             {"FieryEmbrace", 1.0f},
        {"HailofBulletsKnockdown", 0.05f}, {"HailofBulletsEndKnockback", 0.4f},
        {"FireDamageDoT", 0.8f},      {"FireDamage", 1.0f},
        {"HailofBulletsFire", 0.6f},  {"ColdDamage", 1.0f},
        {"HailofBulletsCold", 0.6f},  {"ToxicDamage", 1.0f},
        {"HailofBulletsToxic", 0.6f},
    };
    if (!name) return 0.0f;
    for (const Chance& c : kChances) {
        if (containsNoCase(name, c.name)) return c.chance;
    }
    // An unrecognised mode yields 0, the same as a null name.
    return 0.0f;
}

// Unlike the other notes this one is the bare localized text, without line break or colour. It is
// empty when the condition is absent.
const char* powerInfoSiphonNote(const char* text) {
    g_siphonNote.clear();
    if (text && containsNoCase(text, "kSiphonModesource.Mode?")) g_siphonNote = localizedPrintf("GrantSiphonMode");
    return g_siphonNote.c_str();
}

PowerInfoModValue powerInfoModValue(const AttribModTemplate* m, const CharacterClass* cls, int level) {
    PowerInfoModValue out{0.0f, 0.0f, false};
    if (!m) return out;
    // A negative variable index takes the figure from the class table at this level; otherwise the
    // modifier's own magnitude is used. Either is then scaled: a table value of -20 with scale 1.5
    // gives -30.
    float base = m->iVarIndex < 0 ? class_GetNamedTableValue(cls, m->pchTable, level) : m->fMagnitude;
    base *= m->fScale;
    // The type decides what the scaled figure means. For a duration modifier it is the time and
    // the magnitude stays as written; for a magnitude modifier it is the value. Constants and
    // expressions ignore it. Any other type leaves the result invalid, and totalDamage then skips
    // the modifier.
    switch (m->eType) {
    case kModType_Duration:
        out = {m->fMagnitude, base, true};
        break;
    case kModType_Magnitude:
        out = {base, m->fDuration, true};
        break;
    case kModType_Constant:
    case kModType_Expression:
        out = {m->fMagnitude, m->fDuration, true};
        break;
    default:
        break;
    }
    return out;
}
