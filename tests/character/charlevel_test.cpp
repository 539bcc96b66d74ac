// Level schedules, the experience table and what follows from them: counts a level allows, the
// level experience reaches, and the finalisation after a level change; both files loaded from
// their caches.
#include "character/charlevel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "character/classes.h"
#include "character/experience.h"
#include "character/powerbuy.h"
#include "character/schedules.h"
#include "charfixtures.h"
#include "chartestdata.h"
#include "core/earray.h"
#include "file/gamefolder.h"
#include "support/errorcapture.h"
#include "textparser/parserbin.h"
#include "textparser/parserread.h"
#include "textparser/structops.h"

namespace {

using chartest::HeldCharacter;
using chartest::LivePowers;
using chartest::TestWorld;

// Replaces the list instead of adding to it, so a test can set the same schedule twice. The list
// belongs to the global table afterwards and is freed by the fixture's TearDown.
void setList(int** list, std::initializer_list<int> values) {
    eaiDestroy(list);
    for (int v : values) eaiPush(list, v);
}

// The schedules and the experience table as a test sets them, emptied afterwards.
class LevelTables : public ::testing::Test {
protected:
    // Both tables are globals, so lists left behind would change the results of the next test.
    void TearDown() override {
        StructClearFields(ParseLevelSchedulesFile, &g_Schedules);
        StructClearFields(ParseExperienceTableFile, &g_ExperienceTables);
    }
    // Gives the address of the list pointer, because pushing and destroying both change the
    // pointer itself.
    static int** required() { return &g_ExperienceTables.powers.piRequired; }
    static LevelSchedules& schedules() { return g_Schedules.powers; }
    // 50 levels, level i needing i x 1000.
    static void fullTable() {
        // Without this a second call would append another 50 entries. The last one pushed is 49 x
        // 1000 = 49000.
        eaiDestroy(required());
        for (int i = 0; i < kExperienceLevels; ++i) eaiPush(required(), i * 1000);
    }
};

// With {0, 6, 13} at level 5 the 0 counts and the 6 stops the count at 1; at 6 an entry equal to
// the level counts too. With {3, 1} at level 3 neither entry is above the level, so both count.
TEST_F(LevelTables, ASchedulesCountStopsAtTheFirstEntryAboveTheLevel) {
    const struct {
        std::vector<int> list;  // empty: no schedule at all
        int level;
        int allowed;
    } cases[] = {
        {{0, 6, 13}, 5, 1},  {{0, 6, 13}, 6, 2}, {{0, 6, 13}, 13, 3}, {{0, 6, 13}, 99, 3},
        {{0, 6, 13}, -3, 1},  // -3 counts as level 0
        {{2, 6}, -3, 0},     {{3, 1}, 2, 0},     // not ascending: counting stops at the 3
        {{3, 1}, 3, 2},      {{}, 10, 0},
    };
    for (const auto& t : cases) {
        int* list = nullptr;
        // An empty case pushes nothing and list stays null, which is how an absent schedule looks
        // to the function.
        for (int v : t.list) eaiPush(&list, v);
        EXPECT_EQ(schedule_CountAllowed(list, t.level), t.allowed)
            << "level " << t.level << " over " << t.list.size() << " entries";
        eaiDestroy(&list);
    }
}

class CharacterLevels : public LevelTables {
protected:
    // Runs after the members are built, so the character was created with the address of a still
    // blank class; the categories are filled in here, before the test body uses them.
    void SetUp() override {
        cls.pchName = "Ravoni_Blaster";
        cls.pcat[kClassCategory_Primary] = LivePowers::category("Arcane_Blast");
        cls.pcat[kClassCategory_Pool] = LivePowers::category("Pool");
        cls.pcat[kClassCategory_Epic] = LivePowers::category("Epic");
    }
    // Adds the power without asking whether the level allows it, which lets a test own more than
    // its schedule permits. The returned power can then be given slots.
    Power* buy(const char* setName, const char* powerName) {
        PowerSet* set = character_OwnPowerSet(LivePowers::set(setName), &held->c);
        return powerset_AddPower(LivePowers::power(powerName), set, 0, nullptr);
    }

    // The order of these members matters. The world must exist before critter is added to it, and
    // destruction runs backwards, so the character goes while its class, the entity links and the
    // power dictionary are still there.
    LivePowers powers;
    TestWorld world;
    CharacterClass cls{};
    Entity* critter = world.add(false);
    std::unique_ptr<HeldCharacter> held = std::make_unique<HeldCharacter>(critter, &cls);
};

TEST_F(CharacterLevels, PowersSetsAndSlotsAreCountedAgainstWhatTheLevelAllows) {
    // Level 0 opens two powers, level 1 a third, level 3 a fourth and level 8 a fifth. With four
    // bought, a fifth is therefore possible only from level 8.
    setList(&schedules().piPower, {0, 0, 1, 3, 8});
    setList(&schedules().piAssignableBoost, {2, 2, 4});
    setList(&schedules().piPoolPowerSet, {0, 6, 13});
    setList(&schedules().piEpicPowerSet, {10});
    Character& c = held->c;
    // One extra slot on each of two powers gives the two slots that are counted against the
    // assignable boosts.
    buy("Arcane_Blast.Flame", "Arcane_Blast.Flame.Scorch")->iExtraSlots = 1;
    buy("Arcane_Blast.Flame", "Arcane_Blast.Flame.Sear")->iExtraSlots = 1;
    buy("Pool.Leaping", "Pool.Leaping.Bound");
    buy("Epic.Storm", "Epic.Storm.Gale");
    // A free power is not a bought one.
    const_cast<BasePower*>(LivePowers::power("Temporary_Powers.Temporary_Powers.Ruzo_Jetpack"))->bFree = 1;
    buy("Temporary_Powers.Temporary_Powers", "Temporary_Powers.Temporary_Powers.Ruzo_Jetpack");

    EXPECT_EQ(character_CountBoughtPowers(&c), 4);
    // The class names Pool as its pool category, so Leaping counts. The Temporary_Powers set is
    // shared as well but lies in another category, and the count stays at 1.
    EXPECT_EQ(character_CountPoolPowerSets(&c), 1);
    EXPECT_EQ(character_CountEpicPowerSets(&c), 1);
    EXPECT_EQ(character_CountBoostSlots(&c), 2);

    // Four powers where level 0 allows two: the count goes negative.
    EXPECT_EQ(character_CountBuyablePowers(0, &c), -2);
    // Level 3 allows four powers and four are owned, so none is left; level 10 allows five.
    EXPECT_FALSE(character_CanBuyPower(3, &c));
    EXPECT_TRUE(character_CanBuyPower(10, &c));
    // The entries {2, 2, 4} allow two slots at level 2, both already used, and a third from level
    // 4.
    EXPECT_EQ(character_CountAssignableBoosts(2, &c), 0);
    EXPECT_FALSE(character_CanAssignBoost(2, &c));
    EXPECT_TRUE(character_CanAssignBoost(4, &c));
    // One pool set is owned. Level 5 allows one and level 6 a second, while the epic schedule has
    // a single entry, so no level allows a second epic set.
    EXPECT_FALSE(character_CanBuyPoolPowerSet(5, &c));
    EXPECT_TRUE(character_CanBuyPoolPowerSet(6, &c));
    EXPECT_FALSE(character_CanBuyEpicPowerSet(40, &c));

    EXPECT_FALSE(character_CanBuyPower(6, &c));
    EXPECT_TRUE(character_CanBuyPower(8, &c));

    // Without a schedule nothing is allowed, and the counts answer minus what is owned.
    eaiDestroy(&schedules().piPower);
    EXPECT_EQ(character_CountBuyablePowers(20, &c), -4);
    EXPECT_FALSE(character_CanBuyPower(20, &c));
}

// A table of four entries stands in for the usual 50, so that levels past its end are met as well
// as levels within it.
TEST_F(CharacterLevels, ExperienceReachesLevelsWithinTheTable) {
    setList(required(), {0, 100, 300, 600});
    // Experience of 599 is short of the 600 entry and gives level 2. From 600 on no entry lies
    // above, and the answer is 4, the number of entries and one past the last index.
    const struct {
        int experience;
        int level;
    } fromExperience[] = {{-5, 0}, {0, 0}, {99, 0}, {100, 1}, {599, 2}, {600, 4}, {601, 4}};
    for (const auto& t : fromExperience)
        EXPECT_EQ(experience_LevelFromExperience(t.experience), t.level) << t.experience;
    // The span of a level is its entry less the one before: 600 - 300 = 300 for level 3. Level 0
    // has no entry before it and levels 4 and 49 have none of their own, so they give 0.
    const int spans[][2] = {{-1, 0}, {0, 0}, {1, 100}, {3, 300}, {4, 0}, {49, 0}};
    for (const auto& s : spans) EXPECT_EQ(experience_LevelSpan(s[0]), s[1]) << s[0];

    // The fixture's own character is a critter, whose level does not follow experience, so these
    // cases need a player.
    Entity* playerEnt = world.add(true);
    HeldCharacter player(playerEnt);
    Character& p = player.c;
    // With 150 experience level 1 is reached (100 to 299) and 300 - 150 = 150 are missing to the
    // next. Unlike the plain lookup above, a player with exactly 600 reaches 3, and only more than
    // that gives 4.
    const struct {
        int level, experience;
        int reached, toNext;
    } players[] = {
        {0, 0, 0, 100},     {0, 150, 1, 150},  {1, 150, 1, 150},
        {2, 150, 1, 150},   // short of its own level's entry: one below
        {1, 600, 3, 0},     // exactly the last entry
        {1, 700, 4, 0},     // past the last entry
        {4, 0, 3, 0},       // already at the table's end
        {10, 0, 9, 0},      // the table ends before level 49: nothing past it is read
        {50, 0, 49, 0},
    };
    for (const auto& t : players) {
        p.level = t.level;
        p.experience = t.experience;
        EXPECT_EQ(character_CalcExperienceLevel(&p), t.reached) << t.level << "/" << t.experience;
        EXPECT_EQ(character_ExperienceToNextLevel(&p), t.toNext) << t.level << "/" << t.experience;
        // The displayed level counts from one, so level 0 shows as 1.
        EXPECT_EQ(character_ExperienceLevelDisplay(&p), t.reached + 1);
        EXPECT_EQ(character_CanLevelUp(&p), t.reached > t.level);
    }
    // Zero cannot be mistaken for a real level, as the lowest one displays as 1.
    EXPECT_EQ(character_ExperienceLevelDisplay(nullptr), 0);

    // A critter's level is its own, whatever its experience.
    held->c.level = 7;
    held->c.experience = 0;
    EXPECT_EQ(character_CalcExperienceLevel(&held->c), 7);
    EXPECT_FALSE(character_CanLevelUp(&held->c));

    // Without a table nothing is read.
    eaiDestroy(required());
    p.level = 0;
    EXPECT_EQ(character_CalcExperienceLevel(&p), 0);
    // A negative level is raised to 0 even with no table to compare against.
    p.level = -3;
    EXPECT_EQ(character_CalcExperienceLevel(&p), 0);
    EXPECT_EQ(experience_LevelFromExperience(500), 0);
    EXPECT_EQ(character_ExperienceToNextLevel(&p), 0);
}

// An auto-issue power of an owned set, open at level 20 (0-based).
constexpr char kAutoCategories[] = R"(
PowerCategory Ravo_Primary
{
	PowerSets Ravo_Primary.Kindle
}
)";
// The Available numbers pair with the Powers line by position: Spark opens at 0 and Blaze at 20.
constexpr char kAutoSets[] = R"(
PowerSet Ravo_Primary.Kindle
{
	Name Kindle
	Powers Ravo_Primary.Kindle.Spark Ravo_Primary.Kindle.Blaze
	Available 0 20
}
)";
// Only Blaze is marked AutoIssue, so it is the power whose presence shows whether grants were
// made.
constexpr char kAutoPowers[] = R"(
Power Ravo_Primary.Kindle.Spark
{
	Name Spark
	Type kClick
}
Power Ravo_Primary.Kindle.Blaze
{
	Name Blaze
	Type kAuto
	AutoIssue true
}
)";

class LevelFinalize : public LevelTables {
protected:
    void SetUp() override {
        // The set is owned but none of its powers is bought, so finding Blaze on the character
        // later means that finalisation or a grant added it.
        character_OwnPowerSet(LivePowers::set("Ravo_Primary.Kindle"), &player.c);
    }
    const BasePower* blaze() const { return LivePowers::power("Ravo_Primary.Kindle.Blaze"); }

    LivePowers powers{kAutoCategories, kAutoSets, kAutoPowers};
    TestWorld world;
    Entity* playerEnt = world.add(true);
    HeldCharacter player{playerEnt};
};

TEST_F(LevelFinalize, APlayerAboveTheTopLevelIsSetToItWithGrantsAndItsExperienceClamped) {
    fullTable();
    Character& c = player.c;
    c.level = 52;
    c.experience = 999999;
    // Grants are not asked for here, yet Blaze is expected below, because capping the level leads
    // to a second pass that does grant.
    character_LevelFinalize(&c, false);
    EXPECT_EQ(c.level, kExperienceLevelMax);
    EXPECT_EQ(c.experience, 49000);
    // Set to the top level, the character is finalised again with the grants.
    const Power* granted = character_OwnsPower(&c, blaze());
    ASSERT_NE(granted, nullptr);
    EXPECT_EQ(granted->iLevelTaken, 20);  // an auto-issue power is taken at its Available level
}

TEST_F(LevelFinalize, ExperienceIsKeptWithinTheLevelAndTheTableEvenWhenTheTableIsShort) {
    Character& c = player.c;
    fullTable();
    c.level = 3;
    c.experience = 10;
    character_LevelFinalize(&c, false);
    // Level 3 needs 3 x 1000, so 10 is too little for the level the character already has.
    EXPECT_EQ(c.experience, 3000);  // raised to its level's requirement
    EXPECT_EQ(character_OwnsPower(&c, blaze()), nullptr);  // no grants asked for

    // Ten levels only: a player at level 52 ends at the table's last level, with its experience.
    setList(required(), {0, 10, 20, 30, 40, 50, 60, 70, 80, 90});
    c.level = 51;
    c.experience = 5;
    // The level falls to 9, the index of the last of ten entries, and the experience rises from 5
    // to that entry's 90.
    character_LevelFinalize(&c, false);
    EXPECT_EQ(c.level, 9);
    EXPECT_EQ(c.experience, 90);
    c.level = 8;
    c.experience = 500;
    character_LevelFinalize(&c, false);
    // The upper bound is the table's last entry, 90, and not the 80 of level 8 itself.
    EXPECT_EQ(c.experience, 90);

    // No table at all: the level is capped at the top level, the experience left alone.
    eaiDestroy(required());
    c.level = 60;
    c.experience = 1234;
    character_LevelFinalize(&c, false);
    EXPECT_EQ(c.level, kExperienceLevelMax);
    EXPECT_EQ(c.experience, 1234);
}

TEST_F(LevelFinalize, GrantsComeOnlyWhenAskedAndOnlyUpToTheLevel) {
    fullTable();
    Character& c = player.c;
    // Level 10 is below Blaze's 20, so asking for grants is not enough by itself.
    c.level = 10;
    character_LevelFinalize(&c, true);
    EXPECT_EQ(character_OwnsPower(&c, blaze()), nullptr);
    c.level = 20;
    character_LevelFinalize(&c, false);
    EXPECT_EQ(character_OwnsPower(&c, blaze()), nullptr);
    character_LevelFinalize(&c, true);
    EXPECT_NE(character_OwnsPower(&c, blaze()), nullptr);
    // Finalising again with grants must not add a second copy, as it happens at each level change;
    // the count below stays at 1.
    character_LevelFinalize(&c, true);
    EXPECT_EQ(character_CountOwnedPower(&c, blaze()), 1);
}

TEST_F(LevelFinalize, TheInspirationGridFollowsTheHighestBuildLevelAndFitsItsArray) {
    setList(&schedules().piInspirationCol, {0, 9, 19, 29, 39});
    setList(&schedules().piInspirationRow, {0, 0, 14, 24});
    Character& c = player.c;
    // The two levels differ to show which one is used: level 0 would open one column and two rows,
    // while 20 from the build levels opens 0, 9 and 19 for three columns and 0, 0 and 14 for three
    // rows.
    c.level = 0;
    c.buildLevels[3] = 20;
    character_LevelFinalize(&c, false);
    EXPECT_EQ(c.inspirationCols, 3);
    EXPECT_EQ(c.inspirationRows, 3);
    EXPECT_EQ(character_MaxBuildLevel(&c), 20);
    EXPECT_EQ(character_MaxBuildLevel(nullptr), 0);

    // A schedule with more entries than the grid has columns or rows.
    setList(&schedules().piInspirationCol, {0, 0, 0, 0, 0, 0, 0});
    setList(&schedules().piInspirationRow, {0, 0, 0, 0, 0, 0});
    // All seven column and six row entries are open at level 0, so only the clamp keeps the grid
    // within its maximum.
    character_LevelFinalize(&c, false);
    EXPECT_EQ(c.inspirationCols, kInspirationColsMax);
    EXPECT_EQ(c.inspirationRows, kInspirationRowsMax);
}

TEST_F(LevelFinalize, InstalledRulesFinaliseEveryNewCharacterAndGrantWhenAsked) {
    setList(&schedules().piInspirationCol, {0, 9});
    setList(&schedules().piInspirationRow, {0});
    charlevel_InstallRuleLinks();
    // Built by hand because HeldCharacter goes through character_Create, and the call under test
    // is character_CreateAndGrant. It therefore has to be destroyed explicitly below.
    Character made{};
    character_CreateAndGrant(&made, world.add(true), nullptr, nullptr);
    // A new character starts at level 0, so of the columns {0, 9} only the first is open. The
    // value shows that the installed rules ran during creation.
    EXPECT_EQ(made.inspirationCols, 1);
    EXPECT_EQ(made.inspirationRows, 1);
    character_Destroy(&made);
    ASSERT_NE(charRuleLinks().grantAutoIssuePowers, nullptr);
    player.c.level = 20;
    charRuleLinks().grantAutoIssuePowers(&player.c);
    EXPECT_NE(character_OwnsPower(&player.c, blaze()), nullptr);
    ASSERT_NE(charRuleLinks().canStackPower, nullptr);
    EXPECT_TRUE(charRuleLinks().canStackPower(&player.c, blaze()));  // owned but not stacking
    // The rule links are global, so the default ones are put back or later tests would finalise
    // their characters too.
    charSetRuleLinks(CharRuleLinks{});
}

class LevelFiles : public vtrtest::GameFolder {
protected:
    // This fixture derives from GameFolder and not from LevelTables, so it clears the two globals
    // itself. The base TearDown is hidden by this override and has to be called by name.
    void TearDown() override {
        StructClearFields(ParseLevelSchedulesFile, &g_Schedules);
        StructClearFields(ParseExperienceTableFile, &g_ExperienceTables);
        GameFolder::TearDown();
    }
    // The data file read as text and written as the cache the client loads.
    template <class Root>
    void cache(const char* file, const ParseTableRow* table, Root* parsed) {
        // A failed ASSERT leaves only this helper and not the test that called it, so the test
        // goes on to its load and fails there as well.
        ASSERT_TRUE(ParserReadText(chartest::dataFile(file).c_str(), table, parsed)) << file;
        std::filesystem::create_directories(dir.file("data/bin"));
        std::string bin = file;
        // Cuts the name at its first dot, so schedules.def is cached under data/bin as
        // schedules.bin.
        bin = "/" + dir.file("data/bin/" + bin.substr(0, bin.find('.')) + ".bin");
        ASSERT_TRUE(ParserWriteBinaryFile(nullptr, bin.c_str(), table, parsed, nullptr, 0));
    }
};

TEST_F(LevelFiles, SchedulesAndExperienceLoadFromTheirCaches) {
    // Parsed into roots of their own, so that whatever the globals hold after loading came from
    // the cache files.
    LevelSchedulesFile schedules{};
    ExperienceTableFile experience{};
    cache("schedules.def", ParseLevelSchedulesFile, &schedules);
    cache("experience.def", ParseExperienceTableFile, &experience);
    // The folder is started only once both caches are written, and the loads follow it.
    start();
    load_Schedules();
    load_Experience();

    const LevelSchedules& s = g_Schedules.powers;
    EXPECT_EQ(eaSize(&s.piFreeBoostSlotsOnPower), 6);
    EXPECT_EQ(eaSize(&s.piPoolPowerSet), 4);
    EXPECT_EQ(eaSize(&s.piEpicPowerSet), 2);
    EXPECT_EQ(eaSize(&s.piPower), 24);
    EXPECT_EQ(eaSize(&s.piAssignableBoost), 33);
    EXPECT_EQ(eaSize(&s.piInspirationCol), 5);
    EXPECT_EQ(eaSize(&s.piInspirationRow), 4);
    EXPECT_EQ(schedule_CountAllowed(s.piPoolPowerSet, 13), 2);

    const ExperienceTable& t = g_ExperienceTables.powers;
    ASSERT_EQ(eaSize(&t.piRequired), kExperienceLevels);
    EXPECT_EQ(eaSize(&t.piDefeatPenalty), kExperienceLevels);
    EXPECT_EQ(t.piRequired[1], 100);
    // Exactly the requirement of level 30 reaches level 30, and one point less stays at 29.
    EXPECT_EQ(experience_LevelFromExperience(t.piRequired[30]), 30);
    EXPECT_EQ(experience_LevelFromExperience(t.piRequired[30] - 1), 29);
    // The fixture clears only the globals, so the local roots free their own lists here.
    StructClearFields(ParseLevelSchedulesFile, &schedules);
    StructClearFields(ParseExperienceTableFile, &experience);
}

TEST_F(LevelFiles, MissingFilesLeaveTheTablesAbsent) {
    start();
    vtrtest::ErrorCapture errors;
    load_Schedules();
    load_Experience();
    // No cache was written, so both lists stay null, the same state in which the tests above
    // expect nothing to be allowed and level 0 to be reached.
    EXPECT_EQ(g_Schedules.powers.piPower, nullptr);
    EXPECT_EQ(g_ExperienceTables.powers.piRequired, nullptr);
}

}  // namespace
