// Fuzzes the level-schedule and experience files as the loader takes them: read as text or
// from the binary image a cache holds, into the live tables, then every schedule and experience
// query and the level finalisation of a player and a critter at levels inside and far outside
// the table. A table shorter or longer than 50 levels, unordered or negative, must never be read
// past its end nor leave a player above level 49 or a grid larger than its array.
//
// The first byte picks the file (bit 0: experience, else schedules) and the form (bit 1: the
// binary image, else text); the rest is the file.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>

#include "character/character.h"
#include "character/charlevel.h"
#include "character/charlinks.h"
#include "character/experience.h"
#include "character/schedules.h"
#include "core/earray.h"
#include "core/simplebuf.h"
#include "fuzzutil.h"
#include "system/error.h"
#include "textparser/parserbin.h"
#include "textparser/parserread.h"
#include "textparser/structops.h"

namespace {

void read(const ParseTableRow* table, bool binary, const uint8_t* data, size_t size, void* rec) {
    if (binary) {
        SimpleBuf* in = SimpleBufSetData(data, size);
        int bytes = 0;
        ParserReadBinaryTable(in, table, rec, &bytes);
        SimpleBufClose(in);
    } else {
        std::string text(reinterpret_cast<const char*>(data), size);
        ParserReadText(text.c_str(), table, rec);
    }
}

void schedules() {
    const LevelSchedules& s = g_Schedules.powers;
    for (const int* list : {s.piFreeBoostSlotsOnPower, s.piPoolPowerSet, s.piEpicPowerSet,
                            s.piPower, s.piAssignableBoost, s.piInspirationCol,
                            s.piInspirationRow}) {
        for (int level : {INT_MIN, -3, 0, 25, 49, INT_MAX}) {
            const int n = schedule_CountAllowed(list, level);
            fuzz::check(n >= 0 && n <= eaSize(&list));
        }
    }
}

void experience() {
    const int* required = g_ExperienceTables.powers.piRequired;
    const int n = experience_TableSize();
    fuzz::check(n >= 0 && n <= kExperienceLevels);
    for (int i = 0; i < n; ++i) {
        for (int64_t x : {int64_t(required[i]) - 1, int64_t(required[i]), int64_t(required[i]) + 1}) {
            if (x < INT_MIN || x > INT_MAX) continue;
            const int level = experience_LevelFromExperience(int(x));
            fuzz::check(level >= 0 && level <= n);
        }
    }
    for (int level = -1; level <= kExperienceLevels + 1; ++level) experience_LevelSpan(level);
}

Entity* const kPlayer = reinterpret_cast<Entity*>(uintptr_t(16));

void characters() {
    for (Entity* e : {kPlayer, static_cast<Entity*>(nullptr)}) {
        for (int level : {INT_MIN, -5, 0, 10, 49, 50, 52, INT_MAX}) {
            for (int xp : {INT_MIN, -1, 0, 1000, INT_MAX}) {
                Character c{};
                c.entity = e;
                c.level = level;
                c.experience = xp;
                c.buildLevels[4] = level;
                character_CalcExperienceLevel(&c);
                character_ExperienceToNextLevel(&c);
                character_CanLevelUp(&c);
                character_LevelFinalize(&c, true);
                if (e) fuzz::check(c.level <= kExperienceLevelMax);
                fuzz::check(c.inspirationCols >= 0 && c.inspirationCols <= kInspirationColsMax);
                fuzz::check(c.inspirationRows >= 0 && c.inspirationRows <= kInspirationRowsMax);
                character_CanBuyPower(c.level, &c);
                character_CanAssignBoost(c.level, &c);
                character_CanBuyPoolPowerSet(c.level, &c);
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        errorSetCallback(fuzz::quiet);
        fuzz::quietConsole();
        CharEntityLinks links;
        links.isPlayer = [](const Entity* e) { return e == kPlayer; };
        charSetEntityLinks(links);
        return true;
    }();
    (void)ready;
    if (size < 1) return 0;
    const bool binary = data[0] & 2;
    if (data[0] & 1) {
        read(ParseExperienceTableFile, binary, data + 1, size - 1, &g_ExperienceTables);
    } else {
        read(ParseLevelSchedulesFile, binary, data + 1, size - 1, &g_Schedules);
    }
    schedules();
    experience();
    characters();
    StructClearFields(ParseLevelSchedulesFile, &g_Schedules);
    StructClearFields(ParseExperienceTableFile, &g_ExperienceTables);
    return 0;
}
