// The experience table: its parse tables, its load and the level queries over it.
#include "character/experience.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "character/character.h"
#include "character/charlinks.h"
#include "character/defnames.h"
#include "core/earray.h"
#include "textparser/textparser.h"

namespace {

// Loads the table of required experience and answers level questions from it. The queries get
// their bound from experience_TableSize and search with firstAbove, which relies on the entries
// rising with the level. Sums and differences are formed in 64 bits and clamped back to 32. The
// level stored in a character and the level its experience reaches are separate values, and
// nothing here moves one when the other changes.
constexpr uint32_t kIntList = TOK_INT | EARRAY;

const int* required() { return g_ExperienceTables.powers.piRequired; }

// The first index from start whose entry is above experience, or -1 when none is.
int firstAbove(int start, int experience) {
    const int n = experience_TableSize();
    for (int i = std::max(start, 0); i < n; ++i) {
        // Strictly above, so experience equal to an entry has already reached that level.
        if (required()[i] > experience) return i;
    }
    return -1;
}

// Callers widen before adding or subtracting, so the clamp sees the true result: 2147483600 + 100
// gives 2147483647 instead of wrapping negative.
int32_t saturated(int64_t value) {
    return int32_t(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()));
}

}  // namespace

const ParseTableRow ParseExperienceTable[] = {
    {"{", TOK_START, 0, 0, nullptr, 0},
    {"ExperienceRequired", kIntList, offsetof(ExperienceTable, piRequired), 0, nullptr, 0},
    {"DefeatPenalty", kIntList, offsetof(ExperienceTable, piDefeatPenalty), 0, nullptr, 0},
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};

const ParseTableRow ParseExperienceTableFile[] = {
    {"Powers", TOK_EMBEDDEDSTRUCT, offsetof(ExperienceTableFile, powers), sizeof(ExperienceTable),
     ParseExperienceTable, 0},
    {},
};

ExperienceTableFile g_ExperienceTables;

void load_Experience() {
    loadDefsShared("defs/experience.def", ParseExperienceTableFile, &g_ExperienceTables,
                   sizeof g_ExperienceTables);
}

int experience_TableSize() {
    const int* table = required();
    return std::min(eaSize(&table), kExperienceLevels);
}

// With entries 0, 100, 300, experience 150 stops at index 2 and gives level 1. At 300 no entry is
// above, so the result is 3, one past the last index, and must not be used to index the table
// unchecked.
int experience_LevelFromExperience(int experience) {
    if (experience < 0) return 0;
    const int i = firstAbove(0, experience);
    if (i < 0) return experience_TableSize();
    return i > 0 ? i - 1 : 0;
}

int experience_LevelSpan(int level) {
    if (level < 1 || level >= experience_TableSize()) return 0;
    return int(saturated(int64_t(required()[level]) - required()[level - 1]));
}

int character_CalcExperienceLevel(const Character* c) {
    if (!c) return 0;
    if (!charEntIsPlayer(c->entity)) return c->level;
    const int n = experience_TableSize();
    // No table, or the level at or past its end: one below the level (a negative level too).
    if (n == 0 || c->level >= n) return c->level > 0 ? c->level - 1 : 0;
    // The search starts at the character's own level, so the answer is at most one below it. With
    // entries 0, 100, 300, a level 2 player holding 50 gets 1, not 0.
    const int i = firstAbove(c->level, c->experience);
    if (i >= 0) return i > 0 ? i - 1 : 0;
    // Past the table's last entry: a level beyond the table when the experience exceeds it.
    return required()[n - 1] < c->experience ? n : n - 1;
}

int character_ExperienceLevelDisplay(const Character* c) {
    return c ? character_CalcExperienceLevel(c) + 1 : 0;
}

// For a non-player the calculated level is the stored one, so this is false.
bool character_CanLevelUp(const Character* c) {
    return c && character_CalcExperienceLevel(c) > c->level;
}

int character_ExperienceToNextLevel(const Character* c) {
    if (!c || c->level > kExperienceLevelMax) return 0;
    const int n = experience_TableSize();
    for (int i = std::max(c->level, 0); i < n; ++i) {
        // Entries already passed give zero or less and are skipped: with 0, 100, 300, level 1 and
        // experience 120, 100 leaves -20 and 300 gives the answer, 180.
        const int64_t left = int64_t(required()[i]) - c->experience;
        if (left > 0) return int(saturated(left));
    }
    return 0;
}

int character_GetExperience(const Character* c) { return c ? c->experience : 0; }
void character_SetExperience(Character* c, int experience) {
    if (c) c->experience = experience;
}
void character_AddExperience(Character* c, int amount) {
    // A negative amount subtracts, and nothing stops the total at zero.
    if (c) c->experience = saturated(int64_t(c->experience) + amount);
}
int character_GetExperienceDebt(const Character* c) { return c ? c->experienceDebt : 0; }
void character_SetExperienceDebt(Character* c, int debt) {
    if (c) c->experienceDebt = debt;
}
void character_AddExperienceDebt(Character* c, int amount) {
    if (c) c->experienceDebt = saturated(int64_t(c->experienceDebt) + amount);
}
int character_GetLevel(const Character* c) { return c ? c->level : 0; }
void character_SetLevel(Character* c, int level) {
    if (c) c->level = level;
}
