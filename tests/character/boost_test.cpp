// Enhancements: how strongly a boost works by level, its slot window, boosters and combine
// chances, the exemplar handicap, origin and type entries and powerup components.
#include "character/boost.h"

#include <gtest/gtest.h>

#include "character/origins.h"
#include "character/powerdefs.h"
#include "character/rewardtoken.h"
#include "core/earray.h"

namespace {

// Checks enhancement arithmetic on tables of a few entries each, so the expected numbers can be
// worked out by hand. SetUp writes those tables into the shared boostTables() and gives base its
// slot limits; a test then changes flags, tables or lists, and TearDown puts the tables and lists
// back. Boosts from make() point at base, so a flag set on base later also changes how an existing
// boost behaves.
class Boosts : public ::testing::Test {
protected:
    void SetUp() override {
        BoostTables& t = boostTables();
        t.effectAbove = {1.0f, 0.9f, 0.8f, 0.7f};
        t.effectBelow = {1.0f, 0.95f, 0.9f, 0.85f, 0.8f, 0.75f};
        t.effectBoosters = {1.0f, 1.05f, 1.1f};
        t.combineSameSet = {1.0f, 0.5f, 0.25f};
        t.combineBooster = {0.9f, 0.8f};
        base.iMinSlotLevel = -3;
        base.iMaxSlotLevel = 49;
    }
    void TearDown() override {
        // The tables and the origin list outlive the fixture, so anything left in them would reach
        // the next test.
        boostTables() = BoostTables{};
        eaiDestroy(&base.pBoostsAllowed);
        eaiDestroy(&power.pBoostsAllowed);
        eaDestroy(&g_CharacterOrigins.ppOrigins);
    }
    // The boost is returned by value and only points at the fixture's base, so it needs no
    // boost_Destroy. Its remaining fields are zero.
    Boost make(int level, int combines) {
        Boost b{};
        b.ppowBase = &base;
        b.iLevel = level;
        b.iNumCombines = combines;
        return b;
    }
    BasePower base{};
    BasePower power{};
};

TEST_F(Boosts, EffectivenessReadsTheTableOnTheSideOfTheDifference) {
    struct {
        int level, combines, used;
        float expect;
    } cases[] = {
        {20, 0, 18, 0.8f},   // two above: above[2]
        {20, 0, 25, 0.75f},  // five below: below[5]
        {20, 0, 20, 1.0f},
        {19, 1, 20, 1.0f},   // combines count as levels
        {20, 0, 16, 0.f},    // past the above table
        {20, 0, 26, 0.f},    // past the below table
    };
    for (const auto& c : cases) {
        Boost b = make(c.level, c.combines);
        // The gap between level plus combines and the level used is the table index. Four above
        // misses because effectAbove ends at index 3, and six below because effectBelow ends at
        // index 5; both give 0.
        EXPECT_FLOAT_EQ(boost_GetEffectiveness(nullptr, &b, c.used, false), c.expect)
            << c.level << "+" << c.combines << " at " << c.used;
    }
}

TEST_F(Boosts, IgnoringEffectivenessWorksInsideTheSlotWindowOnly) {
    base.bBoostIgnoreEffectiveness = 1;
    Boost b = make(30, 0);
    // Four entries above reach three levels down: 30 - (4 - 1) = 27.
    EXPECT_EQ(boost_GetMinSlotLevel(30, &base), 27);
    // With the flag set the upper end is iMaxSlotLevel itself, not 30 + 5 = 35 as effectBelow
    // would give.
    EXPECT_EQ(boost_GetMaxSlotLevel(&base, 30), 49);
    EXPECT_FLOAT_EQ(boost_GetEffectiveness(nullptr, &b, 26, false), 0.f);
    EXPECT_FLOAT_EQ(boost_GetEffectiveness(nullptr, &b, 27, false), 1.f);
    EXPECT_FLOAT_EQ(boost_GetEffectiveness(nullptr, &b, 49, false), 1.f);
    EXPECT_FLOAT_EQ(boost_GetEffectiveness(nullptr, &b, 50, false), 0.f);
    // The last argument lifts the lower bound: level 26 gave 0 without it.
    EXPECT_FLOAT_EQ(boost_GetEffectiveness(nullptr, &b, 26, true), 1.f);
    EXPECT_FALSE(boost_UsableAtLevel(&b, 26, nullptr, false));
    EXPECT_TRUE(boost_UsableAtLevel(&b, 27, nullptr, false));
    EXPECT_FALSE(boost_UsableAtLevel(&b, 50, nullptr, true));  // outside MaxSlotLevel

    // A boosted one works at its boosters' multiplier.
    base.bBoostBoostable = 1;
    // b still points at base, so the new flag applies to it; two combines read effectBoosters[2].
    b.iNumCombines = 2;
    EXPECT_FLOAT_EQ(boost_GetEffectiveness(nullptr, &b, 30, false), 1.1f);
}

TEST_F(Boosts, SlotWindowsOfOrdinaryAndPlayerLevelBoosts) {
    EXPECT_EQ(boost_GetMinSlotLevel(1, &base), -2);
    EXPECT_EQ(boost_GetMinSlotLevel(0, &base), -3);  // floored at MinSlotLevel
    // Six entries below reach five levels up: 20 + 6 - 1 = 25.
    EXPECT_EQ(boost_GetMaxSlotLevel(&base, 20), 25);
    EXPECT_EQ(boost_GetMaxSlotLevel(&base, 60), 54);  // MaxSlotLevel + below - 1
    // Now the window is the base's own range, whatever the boost's level.
    base.bBoostUsePlayerLevel = 1;
    EXPECT_EQ(boost_GetMinSlotLevel(30, &base), -3);
    EXPECT_EQ(boost_GetMaxSlotLevel(&base, 30), 49);
}

TEST_F(Boosts, BoostersAndCombineChances) {
    Boost b = make(10, 1);
    // No boost gives 0, but a boost that takes no boosters gives the neutral multiplier 1.
    EXPECT_FLOAT_EQ(boost_BoosterEffect(nullptr), 0.f);
    EXPECT_FLOAT_EQ(boost_BoosterEffect(&b), 1.f);  // not boostable
    EXPECT_FALSE(boost_CanBeBoosted(nullptr, &b));
    base.bBoostBoostable = 1;
    EXPECT_FLOAT_EQ(boost_BoosterEffect(&b), 1.05f);
    b.iNumCombines = 5;
    EXPECT_FLOAT_EQ(boost_BoosterEffect(&b), 1.f);  // outside the table
    EXPECT_FALSE(boost_CanBeBoosted(nullptr, &b));
    b.iNumCombines = 1;
    EXPECT_TRUE(boost_CanBeBoosted(nullptr, &b));   // 2 < 3
    b.iNumCombines = 2;
    EXPECT_FALSE(boost_CanBeBoosted(nullptr, &b));  // 3 is the table's length

    Boost a = make(10, 0), c = make(11, 1), far = make(40, 0);
    EXPECT_FLOAT_EQ(boost_SameSetCombineChance(&a, &a), 1.0f);
    // Combines count as levels, so this is 12 against 10. The higher one comes first here and
    // second in the next check: the gap is taken without its sign.
    EXPECT_FLOAT_EQ(boost_SameSetCombineChance(&c, &a), 0.25f);
    EXPECT_FLOAT_EQ(boost_SameSetCombineChance(&a, &far), 0.25f);  // past the end: the last
    EXPECT_FLOAT_EQ(boost_BoosterCombineChance(&c), 0.8f);
    EXPECT_FLOAT_EQ(boost_BoosterCombineChance(&far), 0.9f);
    // Two is past the two booster chances, and this table gives 0 there instead of repeating its
    // last entry.
    c.iNumCombines = 2;
    EXPECT_FLOAT_EQ(boost_BoosterCombineChance(&c), 0.f);
    boostTables().combineSameSet.clear();
    EXPECT_FLOAT_EQ(boost_SameSetCombineChance(&a, &c), 0.f);
}

TEST_F(Boosts, HandicapClampsAndScalesByTheWeightRatio) {
    BoostTables& t = boostTables();
    EXPECT_FLOAT_EQ(Handicap(0, 1, 7.f), 7.f);  // no tables
    t.limits = {1.f, 2.f};
    t.weights = {4.f, 2.f, 0.f};
    EXPECT_FLOAT_EQ(Handicap(0, 1, 0.5f), 0.5f);  // below the limit
    EXPECT_FLOAT_EQ(Handicap(0, 1, 1.f), 2.f);    // 1 x 4 / 2
    // The first index picks the weight to multiply by, the second the one to divide by: 3 x 0 / 4
    // = 0.
    EXPECT_FLOAT_EQ(Handicap(5, 0, 3.f), 0.f);    // indexes past the end read the last
    EXPECT_FLOAT_EQ(Handicap(0, 9, 3.f), 3.f);    // a zero weight leaves the magnitude
    t.preClamp = {1.5f};
    t.postClamp = {2.5f};
    EXPECT_FLOAT_EQ(Handicap(0, 1, 9.f), 2.5f);  // 1.5 x 4 / 2 = 3, clamped after
    g_bHandicapTrace = true;
    // 9 is cut to 1.5 first; scaling would have given 1.5 x 2 / 4 = 0.75.
    EXPECT_FLOAT_EQ(Handicap(1, 0, 9.f), 1.5f);  // clamped under the limit of 2: not scaled
    // TearDown does not reset the trace flag.
    g_bHandicapTrace = false;
}

TEST_F(Boosts, OriginAndTypeEntries) {
    const char* names[] = {"Vorashi", "Tekulor", "Maradon", "Quessil", "Obrinth"};
    // Static, because the global list holds their addresses until TearDown, when this function's
    // locals are gone.
    static CharacterOrigin origins[5];
    for (int i = 0; i < 5; ++i) {
        origins[i] = CharacterOrigin{names[i], nullptr, nullptr, nullptr, nullptr};
        eaPush(&g_CharacterOrigins.ppOrigins, &origins[i]);
    }
    // With five origins, entries 0 to 4 are origin numbers, while 7 and 12 are types.
    for (int v : {1, 3, 7, 12}) eaiPush(&base.pBoostsAllowed, v);
    eaiPush(&power.pBoostsAllowed, 12);

    EXPECT_TRUE(boost_AllowsOrigin(&base, "tekulor"));
    EXPECT_FALSE(boost_AllowsOrigin(&base, "Vorashi"));
    EXPECT_TRUE(boost_LacksSomeOrigin(&base));
    // Type 0 asks for nothing, so even a null base passes.
    EXPECT_TRUE(boost_HasRequiredType(0, nullptr));
    EXPECT_TRUE(boost_HasRequiredType(7, &base));
    EXPECT_FALSE(boost_HasRequiredType(9, &base));
    EXPECT_TRUE(boost_AllowedInPower(&power, &base));
    // An origin number in the power's list is no type match.
    eaiClear(&power.pBoostsAllowed);
    eaiPush(&power.pBoostsAllowed, 3);
    EXPECT_FALSE(boost_AllowedInPower(&power, &base));

    for (int v : {0, 2, 4}) eaiPush(&base.pBoostsAllowed, v);
    EXPECT_FALSE(boost_LacksSomeOrigin(&base));
}

TEST_F(Boosts, ComponentsFillTheFirstInvalidSlotAndCloneCopiesThem) {
    Boost* b = boost_Create(&base, 2, nullptr, 14, 1, nullptr, 0, nullptr, 0);
    const RewardSlot salvage{kRewardItemType_Salvage, "S_Veraviri"};
    const RewardSlot bad{999, "S_Roreduzaro"};
    EXPECT_EQ(boost_CountComponents(b->aComponents), 0);
    EXPECT_TRUE(boost_AddComponent(b, &salvage));
    EXPECT_TRUE(boost_AddComponent(b, &bad));  // lands in slot 1, which stays invalid
    EXPECT_EQ(boost_CountComponents(b->aComponents), 1);
    EXPECT_TRUE(boost_AddComponent(b, &salvage));  // overwrites the invalid slot 1
    EXPECT_EQ(boost_CountComponents(b->aComponents), 2);
    b->aComponents[1].bFilled = 1;
    b->afVars[3] = 2.5f;

    Boost* copy = boost_Clone(b);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->iLevel, 14);
    EXPECT_EQ(copy->idx, 2);
    EXPECT_FLOAT_EQ(copy->afVars[3], 2.5f);
    EXPECT_EQ(copy->aComponents[1].bFilled, 1);
    EXPECT_EQ(boost_CountComponents(copy->aComponents), 2);
    boost_ClearComponent(&copy->aComponents[0]);
    // Slot 1 is still valid, but counting stops at the first invalid slot.
    EXPECT_EQ(boost_CountComponents(copy->aComponents), 0);
    EXPECT_EQ(boost_Clone(nullptr), nullptr);

    // With every slot valid there is none left to take.
    for (int i = 0; i < kBoostComponentCount; ++i)
        b->aComponents[i] = BoostComponent{kRewardItemType_Salvage, "S_Veraviri", 0};
    EXPECT_FALSE(boost_AddComponent(b, &salvage));
    boost_Destroy(copy);
    boost_Destroy(b);
}

}  // namespace
