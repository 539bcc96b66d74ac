// The arena maps: the one-line records, the pick by index, the random pick among the maps that
// suit the group (our 0..32767 generator), the first map when none suits, and the load's report.
#include "bases/arenamaps.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "bases/arenastruct.h"
#include "core/earray.h"
#include "support/errorcapture.h"
#include "system/rand.h"

namespace {

// The two numbers are the smallest and largest group a map takes. A group of 2 suits both maps,
// one of 6 suits only the hall, and one of 12 suits neither. The keyword is written once with a
// capital and once without, and both records must load.
constexpr char kMaps[] =
    "Map \"ArenaVeraviriDuel\" \"maps/Arena/Arena_Veraviri_Duel.txt\" 2 2\n"
    "map \"ArenaTesmaviHall\" \"maps/Arena/Arena_Tesmavi_Hall.txt\" 2 8\n";

class ArenaMaps : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(arenaMapsReadText(kMaps)); }
    void TearDown() override { arenaMapsResetForTests(); }
    // Gathers the names that 200 picks produce, each on a new event. The fixed seed makes the run
    // repeatable, and 200 draws are plenty for each of two fitting maps to turn up. Comparing
    // whole sets therefore shows both that the fitting maps are reachable and that no other map
    // came up.
    static std::set<std::string> picks(int tournament, int team, int players, int mapIndex) {
        std::set<std::string> seen;
        crtSrand(7);
        for (int i = 0; i < 200; ++i) {
            ArenaEvent* e = ArenaEventCreate();
            e->tournamentType = tournament;
            e->teamType = team;
            e->numPlayers = players;
            e->mapIndex = mapIndex;
            arenaPickMap(e);
            seen.insert(e->mapName);
            ArenaEventDestroy(e);
        }
        return seen;
    }
};

const std::string kDuel = "maps/Arena/Arena_Veraviri_Duel.txt";
const std::string kHall = "maps/Arena/Arena_Tesmavi_Hall.txt";

TEST_F(ArenaMaps, RecordsLoadInFileOrder) {
    // The list is held in a local because eaSize takes the address of the array pointer.
    ArenaMap** maps = arenaMaps();
    ASSERT_EQ(eaSize(&maps), 2);
    EXPECT_EQ(arenaMaps()[0]->MapName, kDuel);
    EXPECT_STREQ(arenaMaps()[0]->MapDisplayName, "ArenaVeraviriDuel");
    EXPECT_EQ(arenaMaps()[1]->MinPlayers, 2);
    EXPECT_EQ(arenaMaps()[1]->MaxPlayers, 8);
}

TEST_F(ArenaMaps, ThePickFollowsTheIndexOrTheGroupSize) {
    // The expected sets are chosen to tell the rules apart. In the first row 9 players would fit
    // neither map and give only the duel map, so seeing the hall as well shows that a group of 2
    // was used. Index 0 gives the duel map to a team event of 6 although that map takes only 2, so
    // an explicit index skips the size check. Index 2 is one past the end of the list and falls
    // back to the random pick, as -1 does.
    const struct {
        const char* what;
        int tournament, team, players, mapIndex;
        std::set<std::string> maps;
    } cases[] = {
        {"single swiss draw: a group of 2", kArenaTournamentSwissDraw, kArenaTeamSingle, 9, kArenaMapRandom,
         {kDuel, kHall}},
        {"team event of 6", kArenaTournamentNone, kArenaTeamTeam, 6, kArenaMapRandom, {kHall}},
        {"team swiss draw of 6", kArenaTournamentSwissDraw, kArenaTeamTeam, 6, kArenaMapRandom, {kHall}},
        {"index 1", kArenaTournamentNone, kArenaTeamTeam, 6, 1, {kHall}},
        {"index 0 whatever the group", kArenaTournamentNone, kArenaTeamTeam, 6, 0, {kDuel}},
        {"index n picks at random", kArenaTournamentNone, kArenaTeamSingle, 2, 2, {kDuel, kHall}},
        {"a negative index picks at random", kArenaTournamentNone, kArenaTeamSingle, 4, -1, {kHall}},
        {"none fits: the first", kArenaTournamentNone, kArenaTeamSingle, 12, kArenaMapRandom, {kDuel}},
    };
    for (const auto& c : cases) EXPECT_EQ(picks(c.tournament, c.team, c.players, c.mapIndex), c.maps) << c.what;
}

TEST_F(ArenaMaps, TheRandomPickIsTheGeneratorsShareOfTheFittingMaps) {
    for (uint32_t seed : {1u, 2u, 99u}) {
        crtSrand(seed);
        const int r = crtRand();
        // Seeding again rewinds the generator, so the pick draws the same number that was just
        // read into r.
        crtSrand(seed);
        ArenaEvent* e = ArenaEventCreate();
        e->numPlayers = 2;
        arenaPickMap(e);
        // With two fitting maps the index is 2 * r / 32768, multiplied before the integer
        // division. An r of 16383 gives 0, the duel map, and 16384 gives 1, the hall. The largest
        // r, 32767, still gives 1, so the index stays inside the list.
        EXPECT_EQ(e->mapName, 2 * r / 32768 ? kHall : kDuel) << seed;
        ArenaEventDestroy(e);
    }
}

TEST_F(ArenaMaps, ALoadedListIsNotReloadedAndAMissingOneIsReported) {
    ArenaMap** loaded = arenaMaps();
    arenaLoadMaps();
    EXPECT_EQ(arenaMaps(), loaded);

    // The list has to be dropped first, since a load that finds one already there leaves it alone,
    // as the check above shows.
    arenaMapsResetForTests();
    vtrtest::ErrorCapture errors;
    arenaLoadMaps();  // no such file here
    EXPECT_EQ(arenaMaps(), nullptr);
    EXPECT_TRUE(errors.saw("Error loading mapnames"));
    ArenaEvent* e = ArenaEventCreate();
    // The name is filled beforehand to show that a pick without any maps returns with the event
    // unchanged.
    arenaCopyText(e->mapName, kArenaMapNameSize, "kept");
    arenaPickMap(e);
    EXPECT_STREQ(e->mapName, "kept");
    ArenaEventDestroy(e);
}

}  // namespace
