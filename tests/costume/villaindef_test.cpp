// Villain groups and definitions: group numbers and defines, the definition fields and their
// defaults, validation, the name index with conflicts, and the group-and-rank lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/earray.h"
#include "costume/villaindef.h"
#include "costumefixture.h"
#include "support/errorcapture.h"
#include "textparser/parserread.h"

namespace {

class Villains : public ::testing::Test {
protected:
    // The lists are global, so they are emptied on both sides of each test.
    void SetUp() override { villain_Clear(); }
    void TearDown() override { villain_Clear(); }
    // The extra text is appended to the definitions file and parsed along with it. Groups are read
    // and finished first, because the definitions name their groups. An ASSERT that fails in here
    // leaves only this helper, not the calling test.
    void load(const std::string& extra = "") {
        ASSERT_TRUE(ParserReadText(costumetest::dataFile("villainGroups.def").c_str(), ParseVillainGroupList,
                                   &g_VillainGroups));
        villainGroups_Finish();
        ASSERT_TRUE(ParserReadText((costumetest::dataFile("villains.villain") + extra).c_str(), ParseVillainDefList,
                                   &g_VillainDefList));
        villainDefs_Finish();
    }
    // Copies the names into strings, so the result can be compared as a vector and does not depend
    // on the list staying in place.
    std::vector<std::string> namesOf(int group, int rank) {
        int count = 0;
        const VillainDef* const* list = villainDefsOfGroupAndRank(group, rank, &count);
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i) names.push_back(list[i]->name);
        return names;
    }
    vtrtest::ErrorCapture errors;
};

TEST_F(Villains, GroupsAreNumberedInOrder) {
    load();
    EXPECT_EQ(villainGroupCount(), 3);
    EXPECT_EQ(villainGroupFromName("korvathi"), 1);
    // A name that is not found gives 0, the same number as the generic group, so a caller cannot
    // tell the two apart from the number.
    EXPECT_EQ(villainGroupFromName("Zelmora"), 0);  // the generic group
    EXPECT_STRCASEEQ(villainGroupDisplaySingular(1), "VG_Korvathi_One");
    EXPECT_STRCASEEQ(villainGroupDescription(1), "VG_Korvathi_Desc");
    EXPECT_EQ(villainGroupShowInKiosk(1), 1);
    EXPECT_EQ(villainGroupAlly(1), 3);
    EXPECT_EQ(villainGroupAlly(2), 1);
    // The count of 3 includes the generic group 0, so the valid numbers are 0 to 2 and this is the
    // first one past the end.
    EXPECT_EQ(villainGroupName(3), nullptr);
    EXPECT_EQ(villainGroupShowInKiosk(-1), 0);
}

TEST_F(Villains, FieldsDefaultsAndValidation) {
    load();
    // The file spells it "Korv_Brute"; the lookup ignores case.
    const VillainDef* brute = villainFindByName("KORV_BRUTE");
    ASSERT_NE(brute, nullptr);
    EXPECT_EQ(brute->group, 1);
    EXPECT_EQ(brute->gender, 2);
    EXPECT_EQ(brute->rank, kVillainRankBoss);
    EXPECT_EQ(brute->spawnLimit, 3);
    EXPECT_EQ(brute->spawnLimitMission, 3);  // -2 takes the spawn limit
    EXPECT_FLOAT_EQ(brute->rewardScale, 1);
    EXPECT_EQ(brute->petVisibility, -1);
    // 13 is 8 + 4 + 1, three separate flag bits.
    EXPECT_EQ(brute->flags, 13u);
    ASSERT_EQ(eaSize(&brute->powers), 2);
    EXPECT_STRCASEEQ(brute->powers[0]->power, "Punch");
    EXPECT_EQ(brute->powers[0]->level, 1);
    EXPECT_EQ(brute->powers[0]->dontSetStance, 1);
    ASSERT_EQ(eaSize(&brute->petCommands), 1);
    EXPECT_EQ(eaSize(&brute->petCommands[0]->passive), 2);
    EXPECT_STRCASEEQ(villainDefFirstDisplayName(brute), "Korv_Brute_Name");
    EXPECT_TRUE(villainDefHasPowerTag(brute, "stomper"));
    EXPECT_FALSE(villainDefHasPowerTag(brute, "Flying"));
    EXPECT_FALSE(villainDefHasPowerTag(nullptr, "Heavy"));

    const VillainDef* archer = villainFindByName("Korv_Archer");
    ASSERT_NE(archer, nullptr);
    // An explicit mission limit is kept as written, in contrast to the brute's -2.
    EXPECT_EQ(archer->spawnLimitMission, 7);
    EXPECT_FLOAT_EQ(archer->rewardScale, 2.5f);

    // Faulty levels are reported but do not fail the load, as load() asserted that both files were
    // read.
    EXPECT_TRUE(errors.saw("VillainDef: \"Suv_Scout\" levels are not contiguous or in order"));
    EXPECT_TRUE(errors.saw("VillainDef: \"Lost_One\" does not have any levels defined"));
    // The text includes the word after the name, so only a complaint about this definition's
    // levels would match.
    EXPECT_FALSE(errors.saw("\"Korv_Archer\" levels"));  // 4, 5 are contiguous
}

// A first level at the top of the int range has no successor: any level after it breaks the
// order, and the check itself must not overflow.
TEST_F(Villains, LevelsAfterTheLargestLevelAreOutOfOrder) {
    load("VillainDef Suv_Ancient\n{\n\tVillainGroup Suvremi\n\tRank Minion\n"
         "\tLevel 2147483647\n\t{\n\t}\n\tLevel 1\n\t{\n\t}\n}\n");
    EXPECT_TRUE(errors.saw("VillainDef: \"Suv_Ancient\" levels are not contiguous or in order"));
}

TEST_F(Villains, GroupAndRankListsSkipGroupless) {
    load();
    // Built from the last definition to the first: the sorted order reversed.
    EXPECT_EQ(namesOf(1, kVillainRankBoss), (std::vector<std::string>{"Korv_Brute", "Korv_Archer"}));
    EXPECT_EQ(namesOf(2, kVillainRankMinion), (std::vector<std::string>{"Suv_Scout"}));
    // Group 0 has no lists, so a definition without a group cannot be found this way. Ranks 0 and
    // 12 below give empty lists as well and must not be read out of bounds.
    EXPECT_TRUE(namesOf(0, kVillainRankMinion).empty());
    EXPECT_TRUE(namesOf(1, 0).empty());
    EXPECT_TRUE(namesOf(1, 12).empty());
    EXPECT_TRUE(errors.saw("VillainDef: \"Lost_One\" does not have a villain group"));
    EXPECT_TRUE(errors.saw("VillainDef: \"Suv_Nobody\" does not have a villain rank"));
}

TEST_F(Villains, ANameConflictEmptiesEveryList) {
    // Differs from the existing name only in case, which is enough for a conflict. Its group and
    // rank are different, so the lists would not clash by themselves.
    load("VillainDef korv_archer\n{\n\tVillainGroup Suvremi\n\tRank Minion\n\tLevel 1\n\t{\n\t}\n}\n");
    EXPECT_TRUE(errors.saw("Villain def name conflict for Korv_Archer in "));
    int conflicts = 0;
    // Each match adds 1, since the comparison converts to an int. The conflict must be reported
    // once, not again for every list or lookup.
    for (const std::string& t : errors.texts()) conflicts += t.find("name conflict") != std::string::npos;
    EXPECT_EQ(conflicts, 1);
    EXPECT_TRUE(namesOf(1, kVillainRankBoss).empty());
    // Suv_Scout would be in this list and has no part in the conflict: one duplicate name empties
    // the lists of every group.
    EXPECT_TRUE(namesOf(2, kVillainRankMinion).empty());
    // The first stays loadable by name.
    ASSERT_NE(villainFindByName("Korv_Archer"), nullptr);
    // Group 1 shows that this is the original definition and not the one appended here, which
    // names Suvremi.
    EXPECT_EQ(villainFindByName("Korv_Archer")->group, 1);
}

TEST_F(Villains, LevelOneAndRankValues) {
    // The first field is the level number. The levels are local variables, so the arrays below
    // only borrow them.
    VillainLevel l0{0, 0, nullptr, nullptr}, l1{1, 0, nullptr, nullptr}, l2{2, 0, nullptr, nullptr},
        l3{3, 0, nullptr, nullptr}, lm{-1, 0, nullptr, nullptr};
    struct Case {
        std::vector<VillainLevel*> levels;
        // Compared by address, so the very element of the list must come back. In the row with 0
        // and 2 the levels lie on both sides of 1 without reaching it, and the answer is null
        // instead of the nearest.
        const VillainLevel* want;
    } cases[] = {
        {{&l2, &l3}, &l2},       // all above 1: the first
        {{&lm, &l0}, &l0},       // all below 1: the last
        {{&l0, &l1, &l2}, &l1},  // level 1
        {{&l0, &l2}, nullptr},   // neither, and no level 1
        {{}, nullptr},
    };
    for (const Case& c : cases) {
        // Value-initialised, so the list starts as null. The empty row pushes nothing and so tests
        // a null list.
        VillainDef def{};
        for (VillainLevel* l : c.levels) eaPush(&def.levels, l);
        EXPECT_EQ(villainDefLevelOne(&def), c.want);
        // Frees the array only; the levels in it belong to the test.
        eaDestroy(&def.levels);
    }
    // Indexed by rank, 0 to 12. The values do not rise with the rank: rank 1 gives -1, rank 9
    // gives 100 and rank 12 gives 0 again, so a rank must not be used as a measure of strength. A
    // negative rank gives 0.
    const int values[] = {0, -1, 0, 1, 1, 2, 3, 5, 5, 100, 1, 1, 0};
    for (int rank = 0; rank <= 12; ++rank) EXPECT_EQ(villainRankValue(rank), values[rank]) << rank;
    EXPECT_EQ(villainRankValue(-3), 0);
}

}  // namespace
