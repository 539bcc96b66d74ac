// The schedule checks of a character and its finalisation after a level change.
#include "character/charlevel.h"

#include <algorithm>

#include "character/character.h"
#include "character/charlinks.h"
#include "character/classes.h"
#include "character/experience.h"
#include "character/powerbuy.h"
#include "character/powerdefs.h"
#include "character/powers.h"
#include "character/schedules.h"
#include "core/earray.h"

namespace {

const LevelSchedules& schedules() { return g_Schedules.powers; }

// Counts the sets whose definition belongs to the category the character's class holds for this
// kind, comparing category pointers rather than names. A class without such a category gives 0
// here; going on with a null one would count sets whose parent category is null too.
int countSetsIn(const Character* c, ClassCategory which) {
    if (!c || !c->characterClass) return 0;
    const PowerCategory* category = c->characterClass->pcat[which];
    if (!category) return 0;
    int count = 0;
    for (int i = 0; i < eaSize(&c->powerSets); ++i) {
        const PowerSet* set = c->powerSets[i];
        if (set && set->pDefinition && set->pDefinition->pcatParent == category) ++count;
    }
    return count;
}

// Shared walk behind the power and slot counts. Null sets and null powers are skipped, so a
// visitor gets a valid reference, but it must still check pDefinition itself. A null character
// visits nothing, which makes those counts 0.
template <class Visit>
void forEachPower(const Character* c, Visit&& visit) {
    if (!c) return;
    for (int i = 0; i < eaSize(&c->powerSets); ++i) {
        const PowerSet* set = c->powerSets[i];
        if (!set) continue;
        for (int p = 0; p < eaSize(&set->ppPowerList); ++p) {
            if (const Power* power = set->ppPowerList[p]) visit(*power);
        }
    }
}

}  // namespace

int character_CountBoughtPowers(const Character* c) {
    int count = 0;
    forEachPower(c, [&](const Power& power) {
        // Free powers use up no pick from the schedule, and a power without a definition is left
        // out as well.
        if (power.pDefinition && !power.pDefinition->bFree) ++count;
    });
    return count;
}

int character_CountPoolPowerSets(const Character* c) { return countSetsIn(c, kClassCategory_Pool); }
int character_CountEpicPowerSets(const Character* c) { return countSetsIn(c, kClassCategory_Epic); }

int character_CountBoostSlots(const Character* c) {
    int count = 0;
    // Free powers are not excluded here: extra slots on them count against the schedule too.
    forEachPower(c, [&](const Power& power) { count += power.iExtraSlots; });
    return count;
}

// The result goes negative when more powers are bought than the level allows: 3 allowed and 4
// bought give -1, which character_CanBuyPower treats as no.
int character_CountBuyablePowers(int level, const Character* c) {
    return schedule_CountAllowed(schedules().piPower, level) - character_CountBoughtPowers(c);
}

int character_CountAssignableBoosts(int level, const Character* c) {
    return schedule_CountAllowed(schedules().piAssignableBoost, level) - character_CountBoostSlots(c);
}

bool character_CanBuyPower(int level, const Character* c) {
    return character_CountBuyablePowers(level, c) > 0;
}

bool character_CanBuyPoolPowerSet(int level, const Character* c) {
    // Strictly less, so there is room for one more set: with 2 allowed, a character holding 1
    // passes and one holding 2 does not.
    return character_CountPoolPowerSets(c) < schedule_CountAllowed(schedules().piPoolPowerSet, level);
}

bool character_CanBuyEpicPowerSet(int level, const Character* c) {
    return character_CountEpicPowerSets(c) < schedule_CountAllowed(schedules().piEpicPowerSet, level);
}

bool character_CanAssignBoost(int level, const Character* c) {
    return character_CountAssignableBoosts(level, c) > 0;
}

int character_MaxBuildLevel(const Character* c) {
    if (!c) return 0;
    int level = c->level;
    for (int b : c->buildLevels) level = std::max(level, b);
    return level;
}

void character_SetMaxLevel(Character* c) {
    if (!c) return;
    // Without a table the cap itself: a level of -1 would index the class tables before them.
    const int n = experience_TableSize();
    // Levels are indexes into the table, so 50 entries give level 49.
    c->level = n > 0 ? n - 1 : kExperienceLevelMax;
    character_LevelFinalize(c, true);
}

void character_LevelFinalize(Character* c, bool grantAutoIssue) {
    if (!c) return;
    if (charEntIsPlayer(c->entity)) {
        int level = c->level;
        if (level > kExperienceLevelMax) {
            character_SetMaxLevel(c);
            level = kExperienceLevelMax;
        }
        // The table may end before level 49: its last entry stands for the levels past it.
        const int n = experience_TableSize();
        if (n > 0) {
            const int* required = g_ExperienceTables.powers.piRequired;
            // The clamp keeps the index inside the table: with 3 entries, level 5 reads entry 2.
            const int own = required[std::clamp(level, 0, n - 1)];
            // Raises experience to the level's minimum and caps it at the last entry. With entries
            // 0, 100 and 300 at level 1, 40 becomes 100, 500 becomes 300 and 250 stays.
            if (c->experience < own) {
                c->experience = own;
            } else if (c->experience > required[n - 1]) {
                c->experience = required[n - 1];
            }
        }
    }
    // The grid is a fixed 5 x 4 array: a schedule with more entries still fits it.
    const int m = std::max(0, character_MaxBuildLevel(c));
    // Sized by the highest level of any build, so a character at level 10 with another build at 30
    // keeps the grid of 30.
    c->inspirationRows =
        std::min(schedule_CountAllowed(schedules().piInspirationRow, m), kInspirationRowsMax);
    c->inspirationCols =
        std::min(schedule_CountAllowed(schedules().piInspirationCol, m), kInspirationColsMax);
    if (grantAutoIssue) character_GrantAutoIssuePowers(c);
}

void charlevel_InstallRuleLinks() {
    // Starts from a copy of the current links so that entries not set here keep their values when
    // the whole structure is stored back.
    CharRuleLinks rules = charRuleLinks();
    rules.levelFinalize = character_LevelFinalize;
    rules.grantAutoIssuePowers = character_GrantAutoIssuePowers;
    rules.canStackPower = character_CanStackPower;
    charSetRuleLinks(rules);
}
