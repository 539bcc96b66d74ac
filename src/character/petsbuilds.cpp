/*
 * Answers rule questions about entities and powers without changing them. The build count and the
 * pet test read an entity's fields, and the count also asks the movement services about a badge.
 * The power rating is a chain: an entity's owned powers are flattened into a list of definitions,
 * their point values are summed and raised by multipliers, and the sum is divided by what the rank
 * and level expect. Whether a strong ranged attack is in the list decides how high that quotient
 * may go.
 */
#include "character/petsbuilds.h"
#include "core/standin.h"

#include <algorithm>
#include <vector>

#include "character/character.h"
#include "character/powerdefs.h"
#include "character/powers.h"
#include "core/earray.h"
#include "entity/entity.h"
#include "entity/entservices.h"

namespace {

constexpr int kFullAccessLevel = 10;
constexpr int kSecondBuildLevel = 9;  // 0-based: level 10
constexpr int kMultiplierEntriesMax = 32;
constexpr int kValuesKept = 5;
constexpr int kHighestDamageOffset = 84;  // damage types, hit points, absorb
constexpr float kRankBase[kCritterRankCount] = {250.0f, 340.0f, 430.0f, 450.0f, 450.0f, 0.0f};

}  // namespace

int character_CountUsableBuilds(const Entity* e) {
    if (!e) return 1;
    if (e->accessLevel >= kFullAccessLevel) return kCharacterBuilds;
    int builds = 1;
    if (const Character* c = e->pchar) {
        // The level in c->level may be lower than that of another build, so the highest of them
        // all counts. A character at 3 with a build at 9 gets the second build.
        int highest = c->level;
        for (int level : c->buildLevels) highest = std::max(highest, level);
        if (highest >= kSecondBuildLevel) ++builds;
    }
    const EntMovementServices& move = entSvcMovement();
    if (VTR_CALL_HOOK(move, badgeOwned, "IncarnateAlphaSlot")) ++builds;
    return std::min(builds, kCharacterBuilds);
}

bool entity_PetFlagA(const Entity* e) { return e && (e->entFlags & kEntFlagPet1); }
bool entity_PetFlagB(const Entity* e) { return e && (e->entFlags & kEntFlagPet2); }

bool entity_IsPet(const Entity* e) {
    if (!e || !e->pchar) return false;
    // A petDisplay of 0 or more overrides the flags and the ownership test, and just its low byte
    // counts: 0x100 gives false, 0x101 true. A negative value leaves the decision to the tests
    // below.
    if (e->petDisplay >= 0) return (e->petDisplay & 0xff) != 0;
    if (entity_PetFlagA(e)) return true;
    return entKind(e) == kEntKindCritter && e->erCreator && e->erOwner && e->pchar->petValue != 0;
}

bool basepower_IsStrongRangedAttack(const BasePower* power) {
    if (!power || power->fRange < 39.0f || power->fPointValue < 65.0f) return false;
    if (power->eTargetType != kTargetType_Foe) return false;
    for (int i = 0; i < eaSize(&power->ppTemplates); ++i) {
        const AttribModTemplate* t = power->ppTemplates[i];
        if ((t->offAspect == kModAspect_Current || t->offAspect == kModAspect_Absolute) &&
            t->offAttrib <= kHighestDamageOffset)
            return true;
    }
    return false;
}

float critter_RatePowers(const BasePower* const* powers, int count, int rank, int level) {
    struct Multiplier {
        float value, multiplier;
    };
    std::vector<Multiplier> multipliers;
    std::vector<float> values;  // descending
    bool strong = false;
    // The walk runs from the last power to the first and stops at 32 multipliers; powers before
    // that point add no value and cannot set strong.
    for (int i = count - 1; i >= 0 && int(multipliers.size()) < kMultiplierEntriesMax; --i) {
        const BasePower* p = powers[i];
        if (!p) continue;
        if (basepower_IsStrongRangedAttack(p)) strong = true;
        if (p->fPointValue == 0.0f) continue;
        if (p->fPointMultiplier != 0.0f) {
            multipliers.push_back({p->fPointValue, p->fPointMultiplier});
        } else {
            // Inserting before the first value that is not larger keeps the list descending, which
            // both the cut to five and the multipliers below rely on.
            auto at = std::find_if(values.begin(), values.end(),
                                   [&](float v) { return p->fPointValue >= v; });
            values.insert(at, p->fPointValue);
        }
    }
    if (int(values.size()) > kValuesKept) values.resize(kValuesKept);

    float sum = 0.0f;
    for (float v : values) sum += v;
    // Each multiplier raises the largest values, as many as its own value counts.
    for (const Multiplier& m : multipliers) {
        // A multiplier of value 2.5 and factor 0.2 over values 100, 80 and 60 adds 20 + 16 + half
        // of 12, so 42 in all.
        size_t k = 0;
        for (float v = m.value; v > 0.0f && k < values.size(); v -= 1.0f, ++k)
            sum += values[k] * m.multiplier * (v < 1.0f ? v : 1.0f);
    }

    if (rank < 0 || rank >= kCritterRankCount) return 0.0f;
    const float base = kRankBase[rank];
    // For rank 0 this gives 187.5 at level 10, 243.75 at level 19, 250 at level 20 and about 300
    // at level 50.
    const float expected = level < 20 ? base * (1.0f + float(level) * 0.05f) * 0.5f
                                      : base * (1.0f + float(level - 20) * 0.0333333f * 0.2f);
    // The last rank has a base of 0, so this also prevents a division by zero.
    if (expected == 0.0f) return 0.0f;
    return std::min(sum / expected, strong ? 1.0f : 0.4f);
}

float critter_RateEntityPowers(const Entity* e, int rank, int level) {
    if (!e || !e->pchar) return 0.0f;
    std::vector<const BasePower*> list;
    PowerSet** sets = e->pchar->powerSets;
    for (int s = 0; s < eaSize(&sets); ++s) {
        const PowerSet* set = sets[s];
        if (!set) continue;
        for (int p = 0; p < eaSize(&set->ppPowerList); ++p)
            if (const Power* power = set->ppPowerList[p]; power && power->pDefinition)
                list.push_back(power->pDefinition);
    }
    return critter_RatePowers(list.data(), int(list.size()), rank, level);
}
