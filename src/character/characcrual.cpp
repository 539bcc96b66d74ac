// Diminishing returns, class limits, current and resistance accrual, enhancement curves.
#include "character/characcrual.h"

#include <cmath>
#include <cstddef>
#include <initializer_list>

#include "character/character.h"
#include "character/classes.h"
#include "character/powerdefines.h"
#include "character/powerdefs.h"
#include "core/earray.h"
#include "textparser/textparser.h"

// g_attribDiminishOn gates attrib_Diminish and also the strength limits in boost_ApplyDiminishing;
// g_boostDiminishOn gates only the enhancement curves in boostCurve. The two are independent, so
// either can be on without the other.
int g_attribDiminishOn;
int g_boostDiminishOn;

namespace {

constexpr uint32_t kStructList = TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY;
constexpr double kTwoOverPi = 0.6366197723675814;

// Turns a field's byte offset into its position among the record's floats. This is right only
// while everything before the field is made of four-byte floats.
constexpr int index(size_t offset) {
    return int(offset / sizeof(float));
}

constexpr int kDamageFirst = 0;
constexpr int kHitPoints = index(offsetof(CharacterAttributes, fHitPoints));
constexpr int kAbsorb = index(offsetof(CharacterAttributes, fAbsorb));
constexpr int kEndurance = index(offsetof(CharacterAttributes, fEndurance));
constexpr int kInsight = index(offsetof(CharacterAttributes, fInsight));
constexpr int kRage = index(offsetof(CharacterAttributes, fRage));
constexpr int kPerceptionRadius = index(offsetof(CharacterAttributes, fPerceptionRadius));
constexpr int kMeter = index(offsetof(CharacterAttributes, fMeter));

// Views the record as one flat run of floats, so that loops can go by attribute number. It relies
// on fDamageType standing at the start of the record, because index() measures from there.
float* values(CharacterAttributes* a) {
    return &a->fDamageType[0];
}
const float* values(const CharacterAttributes* a) {
    return &a->fDamageType[0];
}

// How attribute i's modifier changes its current value (the damage types, hit points,
// endurance, insight and rage have their own steps).
enum Kind { kAdd, kMultiply, kMultiplyThenAbsolute, kAddWithAbsolute, kOwnStep };

// The two single attributes are picked out before the ranges are tested, so they would keep their
// own kind even if they lay inside a range.
Kind kindOf(int i) {
    auto in = [i](size_t first, size_t last) {
        return i >= index(first) && i <= index(last);
    };
    using A = CharacterAttributes;
    if (i <= kRage) return kOwnStep;
    if (i == kPerceptionRadius) return kMultiplyThenAbsolute;
    if (i == kMeter) return kAddWithAbsolute;
    // Both ends of each range are included and follow the field order of the record. A field
    // inserted between two ends becomes additive without any change here.
    if (in(offsetof(A, fToHit), offsetof(A, fDefense)) ||
        in(offsetof(A, fStealth), offsetof(A, fStealthRadiusPlayer)) ||
        in(offsetof(A, fThreatLevel), offsetof(A, fNullBool)))
        return kAdd;
    return kMultiply;
}

// Lower bound first: it wins when it exceeds the upper.
float clamp(float v, float lo, float hi) {
    // For example, v = 5 with bounds 10 and 3 gives 10.
    if (lo > v) return lo;
    if (v > hi) return hi;
    return v;
}

// An empty list gives null, which the callers take to mean that the class has no such record.
const CharacterAttributes* first(CharacterAttributes* const* list) {
    return eaSize(&list) ? list[0] : nullptr;
}

// The limits move with combatLevel, not with level.
const CharacterAttributes* levelRecord(const Character* c, ClassLevelArray which) {
    return c ? class_LevelRecord(c->characterClass, which, c->combatLevel) : nullptr;
}

// Both bounds are needed. A class with minimums but no record for the maximums is not clamped at
// all, not even from below.
void clampSet(CharacterAttributes* set, const CharacterAttributes* lo, const CharacterAttributes* hi) {
    if (!set || !lo || !hi) return;
    float* v = values(set);
    for (int i = 0; i < kAttribCount; ++i) v[i] = clamp(v[i], values(lo)[i], values(hi)[i]);
}

}  // namespace

// ---- Curve files ----

const ParseTableRow ParseDimReturn[] = {
    {"Start", TOK_F32 | STRUCTPARAM, offsetof(DimReturn, fStart), 0, nullptr, 0},
    {"Handicap", TOK_F32 | STRUCTPARAM, offsetof(DimReturn, fHandicap), 0, nullptr, 0},
    {"Basis", TOK_F32 | STRUCTPARAM, offsetof(DimReturn, fBasis), 0, nullptr, 0},
    {"\n", TOK_END, 0, 0, nullptr, 0},
    {},
};

const ParseTableRow ParseDimAttribReturnSet[] = {
    {"{", TOK_START, 0, 0, nullptr, 0},
    {"Default", TOK_INT, offsetof(DimAttribReturnSet, iDefault), 0, nullptr, 0},
    {"Attrib", TOK_INT | EARRAY, offsetof(DimAttribReturnSet, piAttribs), 0, ParsePowerDefines, 0},
    {"Return", kStructList, offsetof(DimAttribReturnSet, ppReturns), sizeof(DimReturn),
     ParseDimReturn, 0},
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};

const ParseTableRow ParseDimReturnSet[] = {
    {"{", TOK_START, 0, 0, nullptr, 0},
    {"Default", TOK_INT, offsetof(DimReturnSet, iDefault), 0, nullptr, 0},
    {"Boost", TOK_INT | EARRAY, offsetof(DimReturnSet, piBoosts), 0, ParsePowerDefines, 0},
    {"AttribReturnSet", kStructList, offsetof(DimReturnSet, ppAttribReturnSets),
     sizeof(DimAttribReturnSet), ParseDimAttribReturnSet, 0},
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};

// The nesting is ReturnSet, then AttribReturnSet, then Return. dimreturns_ComputeBasesOf walks the
// same three levels.
const ParseTableRow ParseDimReturnList[] = {
    {"ReturnSet", kStructList, offsetof(DimReturnList, ppSets), sizeof(DimReturnSet),
     ParseDimReturnSet, 0},
    {},
};

DimReturnList g_DimReturnList;

// ---- Operations ----

float attrib_Diminish(float x, float in, float out) {
    if (!g_attribDiminishOn || x == 0.0f) return x;
    // With in and out both 1, x = 1 gives atan(1) x 2/pi = 0.5, so the factor is 0.5 and the
    // result 0.5. The absolute value makes the curve symmetric: -1 gives -0.5.
    const double factor = 1.0 - double(out) * kTwoOverPi * std::atan(double(in) * std::fabs(double(x)));
    return float(double(x) * factor);
}

void character_ClampMaxAttribs(AttribAccrual* accrual, const Character* c) {
    CharacterAttributes* max = accrual ? accrual->pattrMax : nullptr;
    if (!max) return;
    // This floor comes before the class test, so it holds without a class too.
    // character_AccrueCurrent scales damage and healing by the maximum hit points, and a maximum
    // of zero would wipe out every scaled change. The class limits applied afterwards have the
    // last word.
    if (max->fHitPoints < 1.0f) max->fHitPoints = 1.0f;
    const CharacterClass* cls = c ? c->characterClass : nullptr;
    if (!cls) return;
    clampSet(max, first(cls->ppattrMin), levelRecord(c, kClassLevel_AttrMaxMax));
}

void character_ClampStrength(CharacterAttributes* strength, const Character* c) {
    const CharacterClass* cls = c ? c->characterClass : nullptr;
    if (!strength || !cls) return;
    clampSet(strength, first(cls->ppattrStrengthMin), levelRecord(c, kClassLevel_StrengthMax));
}

// The lower bounds come from the class but the upper ones from the character's own attrMax, so
// attrMax must hold its final values before this runs.
void character_ClampCurrent(Character* c) {
    const CharacterClass* cls = c ? c->characterClass : nullptr;
    const CharacterAttributes* lo = cls ? first(cls->ppattrMin) : nullptr;
    if (!lo) return;
    float* cur = values(&c->attrCur);
    const float* max = values(&c->attrMax);
    for (int i = 0; i < kAttribCount; ++i) {
        // The absorb pool is kept in attrMax, so for this entry max[i] is the pool itself and not
        // a limit.
        if (i != kAbsorb) cur[i] = clamp(cur[i], values(lo)[i], max[i]);
    }
    // A second, tighter clamp on hit points only: with a maximum of 1000, a current 800 becomes
    // 500. The class minimum still wins over the half.
    if (c->halfHealthCap)
        c->attrCur.fHitPoints = clamp(c->attrCur.fHitPoints, lo->fHitPoints, 0.5f * c->attrMax.fHitPoints);
}

// The order is: diminish the modifiers, send damage through the absorb pool, add the direct hit
// point change, then treat the remaining attributes. Nothing is clamped here;
// character_ClampCurrent does that. Without all three records nothing happens.
void character_AccrueCurrent(Character* c, AttribAccrual* accrual) {
    if (!c || !accrual || !accrual->pattrMod || !accrual->pattrMax || !accrual->pattrAbsolute) return;
    float* a = values(accrual->pattrMod);
    const float* b = values(accrual->pattrMax);
    const float* abs = values(accrual->pattrAbsolute);
    float* cur = values(&c->attrCur);

    const CharacterClass* cls = c->characterClass;
    const CharacterAttributes* dimIn = cls ? first(cls->ppattrDiminCurIn) : nullptr;
    const CharacterAttributes* dimOut = cls ? first(cls->ppattrDiminCurOut) : nullptr;
    // The curve works on the distance from each attribute's neutral value, which is taken off
    // first and put back afterwards. If the neutral value is 1, a modifier of 1.5 has only its 0.5
    // diminished.
    if (g_attribDiminishOn && dimIn && dimOut) {
        CharacterAttributes base;
        attrib_InitModBase(&base);
        const float* d = values(&base);
        // Starting at kRage leaves the damage types and hit points undiminished.
        for (int i = kRage; i < kAttribCount; ++i)
            a[i] = attrib_Diminish(a[i] - d[i], values(dimIn)[i], values(dimOut)[i]) + d[i];
    }

    // Damage modifiers are fractions of maximum hit points: with a maximum of 1000, a modifier of
    // -0.1 and an absolute change of -20 give -120.
    const float scale = b[kHitPoints];
    float& pool = c->attrMax.fAbsorb;
    for (int i = kDamageFirst; i < kAttribDamageTypeCount; ++i) {
        const float change = scale * a[i] + abs[i];
        // Damage types 7 and 8 reach hit points past the absorb pool.
        if (i == 7 || i == 8) cur[kHitPoints] += change;
        else pool += change;
    }
    // What the pool could not absorb goes on to hit points: a pool of 50 that takes -120 ends at
    // -70, so 70 hit points are lost and the pool is emptied. Testing after the loop lets gains
    // and losses of all types net out first.
    if (pool < 0.0f) {
        cur[kHitPoints] += pool;
        pool = 0.0f;
    }
    // The direct hit point change bypasses the absorb pool.
    cur[kHitPoints] += scale * a[kHitPoints] + abs[kHitPoints];
    // Each of these is scaled by its own maximum, not by maximum hit points.
    for (int i : {kEndurance, kInsight, kRage}) cur[i] += b[i] * a[i] + abs[i];

    // Absolute changes count here only for the perception radius and fMeter; for the other
    // attributes of this loop abs is ignored. kOwnStep cannot occur, since the loop begins past
    // kRage.
    for (int i = kRage + 1; i < kAttribCount; ++i) {
        switch (kindOf(i)) {
        case kAdd:
            cur[i] += a[i];
            break;
        case kMultiply:
            // The product builds on what attrCur already holds, so the base value must be put back
            // before each accrual or the modifiers compound.
            cur[i] *= a[i];
            break;
        case kMultiplyThenAbsolute:
            cur[i] = cur[i] * a[i] + abs[i];
            break;
        case kAddWithAbsolute:
            cur[i] = cur[i] + a[i] + abs[i];
            break;
        case kOwnStep:
            break;
        }
    }
}

// Both input sets are diminished in place, so the caller's records are changed on return.
void character_AccrueResistance(const Character* c, AttribAccrual* accrual, CharacterAttributes* a,
                                CharacterAttributes* b) {
    if (!c || !accrual || !accrual->pattrResistance || !a || !b) return;
    const CharacterClass* cls = c->characterClass;
    const CharacterAttributes* dimIn = cls ? first(cls->ppattrDiminResIn) : nullptr;
    const CharacterAttributes* dimOut = cls ? first(cls->ppattrDiminResOut) : nullptr;
    float* va = values(a);
    float* vb = values(b);
    if (g_attribDiminishOn && dimIn && dimOut) {
        for (int i = 0; i < kAttribCount; ++i) {
            va[i] = attrib_Diminish(va[i], values(dimIn)[i], values(dimOut)[i]);
            vb[i] = attrib_Diminish(vb[i], values(dimIn)[i], values(dimOut)[i]);
        }
    }
    float* r = values(accrual->pattrResistance);
    // The second set acts on what the first leaves over: 0.3 and 0.5 give 0.3 + 0.7 x 0.5 = 0.65.
    // A first value of 1 or more is kept as it is, because the remainder would be negative: 1.2
    // with 0.5 would drop to 1.1.
    for (int i = 0; i < kAttribCount; ++i) r[i] = va[i] < 1.0f ? va[i] + (1.0f - va[i]) * vb[i] : va[i];
    if (cls) clampSet(accrual->pattrResistance, first(cls->ppattrResistanceMin),
                      levelRecord(c, kClassLevel_ResistanceMax));
}

namespace {

// The power's enhancement curve for attribute i applied to v (while the server switches it on).
float boostCurve(const BasePower* power, int i, float v) {
    DimReturn* const* curve = power ? power->appDimReturns[i] : nullptr;
    const int points = eaSize(&curve);
    // Up to the first point's start the bonus counts in full, which agrees with the slope of 1
    // from zero that dimreturns_ComputeBasesOf assumes.
    if (!g_boostDiminishOn || points == 0 || !curve[0] || v <= curve[0]->fStart) return v;
    // Finds the last point that starts at or below v. This needs the points in ascending order; a
    // null point ends the search.
    int j = 0;
    while (j + 1 < points && curve[j + 1] && v >= curve[j + 1]->fStart) ++j;
    // With points (start 0.5, slope 0.5) and (start 1.0, slope 0.2) the bases are 0.5 and 0.75, so
    // v = 1.5 gives 0.5 x 0.2 + 0.75 = 0.85.
    return (v - curve[j]->fStart) * curve[j]->fHandicap + curve[j]->fBasis;
}

}  // namespace

void power_ApplyBoostStrengths(CharacterAttributes* strength, const Character* c,
                               const BasePower* power, CharacterAttributes* bonus) {
    if (!strength || !bonus) return;
    const CharacterClass* cls = c ? c->characterClass : nullptr;
    const CharacterAttributes* dimIn = cls ? first(cls->ppattrDiminStrIn) : nullptr;
    const CharacterAttributes* dimOut = cls ? first(cls->ppattrDiminStrOut) : nullptr;
    float* s = values(strength);
    float* e = values(bonus);
    for (int i = 0; i < kAttribCount; ++i) {
        // The shaped value is written back, so on return bonus holds the amounts that were added.
        // Passing the same record in again would shape it twice.
        e[i] = boostCurve(power, i, e[i]);
        s[i] += e[i];
        // A strength of 1 stays 1. The whole sum is diminished, including what strength held
        // before the call, so a second call diminishes the earlier part again.
        if (g_attribDiminishOn && dimIn && dimOut)
            s[i] = attrib_Diminish(s[i] - 1.0f, values(dimIn)[i], values(dimOut)[i]) + 1.0f;
    }
}

// Must run before boostCurve reads the curves. Each attribute set starts afresh with slope 1 at
// zero, so its first basis equals its first start.
bool dimreturns_ComputeBasesOf(DimReturnList* list) {
    for (int s = 0; list && s < eaSize(&list->ppSets); ++s) {
        DimReturnSet* set = list->ppSets[s];
        for (int a = 0; set && a < eaSize(&set->ppAttribReturnSets); ++a) {
            DimAttribReturnSet* attribs = set->ppAttribReturnSets[a];
            float slope = 1.0f, start = 0.0f, basis = 0.0f;
            for (int p = 0; attribs && p < eaSize(&attribs->ppReturns); ++p) {
                DimReturn* point = attribs->ppReturns[p];
                if (!point) continue;
                // The segment that ends at this point has the previous point's slope, so slope and
                // start may change only after the basis is made. Points (0.5, slope 0.5) and (1.0,
                // slope 0.2) get 0.5 and 0.5 + 0.5 x 0.5 = 0.75, which keeps the curve free of
                // jumps.
                basis += slope * (point->fStart - start);
                point->fBasis = basis;
                slope = point->fHandicap;
                start = point->fStart;
            }
        }
    }
    return true;
}

// Unlike power_ApplyBoostStrengths this leaves the block of bonuses untouched and limits the
// totals instead of diminishing them.
void boost_ApplyDiminishing(CharacterAttributes* totals, const CharacterAttributes* block, const Character* c,
                            const BasePower* power) {
    if (!totals || !block) return;
    const CharacterClass* cls = c ? c->characterClass : nullptr;
    const CharacterAttributes* lo = cls ? first(cls->ppattrStrengthMin) : nullptr;
    const CharacterAttributes* hi = levelRecord(c, kClassLevel_StrengthMax);
    float* t = values(totals);
    const float* b = values(block);
    for (int i = 0; i < kAttribCount; ++i) {
        // With a strength limit of 4, a total of 3.5 is tested as 4.5, held to 4 and stored as 3.
        // The limit applies at each call, so the excess is forgotten: a later negative block
        // counts down from 3.
        t[i] += boostCurve(power, i, b[i]);
        // A total is a bonus over the unenhanced strength of 1.
        if (g_attribDiminishOn && lo && hi) t[i] = clamp(1.0f + t[i], values(lo)[i], values(hi)[i]) - 1.0f;
    }
}
