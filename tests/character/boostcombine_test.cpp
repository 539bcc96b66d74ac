// Combining, boosters and catalysts: which enhancement is kept and where it lands, the chance
// tables against the draw, the salvage they use up, and the refusals that keep both
// enhancements when the result would have nowhere to go.
#include "character/boostcombine.h"

#include <gtest/gtest.h>

#include "character/boost.h"
#include "character/boostinv.h"
#include "character/genericinv.h"
#include "character/itemdict.h"
#include "character/salvage.h"
#include "charfixtures.h"
#include "chartestdata.h"
#include "crtseed.h"
#include "system/rand.h"
#include "textparser/parserread.h"

namespace {

using chartest::LivePowers;
using chartest::Reports;

constexpr char kCategories[] = R"(
PowerCategory Boosts
{
	PowerSets Boosts.Tavo
}
PowerCategory Arcane_Blast
{
	PowerSets Arcane_Blast.Flame
}
)";
constexpr char kSets[] = R"(
PowerSet Boosts.Tavo
{
	Name Tavo
	Powers Boosts.Tavo.Tavo_Acc Boosts.Tavo.Tavo_Dmg Boosts.Tavo.Tavo_Acc_Bright Boosts.Tavo.Tavo_Lost
}
PowerSet Arcane_Blast.Flame
{
	Name Flame
	Powers Arcane_Blast.Flame.Scorch
}
)";
constexpr char kPowers[] = R"(
Power Boosts.Tavo.Tavo_Acc
{
	Name Tavo_Acc
	Type kBoost
	BoostCatalystConversion Boosts.Tavo.Tavo_Acc_Bright
}
Power Boosts.Tavo.Tavo_Dmg
{
	Name Tavo_Dmg
	Type kBoost
}
Power Boosts.Tavo.Tavo_Acc_Bright
{
	Name Tavo_Acc_Bright
	Type kBoost
}
Power Boosts.Tavo.Tavo_Lost
{
	Name Tavo_Lost
	Type kBoost
	BoostCatalystConversion Boosts.Tavo.Nowhere
}
Power Arcane_Blast.Flame.Scorch
{
	Name Scorch
	Type kClick
	MaxBoosts 6
}
)";

constexpr char kSalvage[] = R"(
Salvage
{
	Name S_EnhancementBooster
	Type Invention
}
Salvage
{
	Name S_EnhancementCatalyst
	Type Invention
	MaxInventoryAmount 2
}
)";

float r(int v) { return float(v) / 32768.0f; }

class Combining : public ::testing::Test {
protected:
    void SetUp() override {
        boostTables().combineSameSet = {1.0f, 0.5f, 0.25f};
        boostTables().combineBooster = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
        Reports quiet;  // no salvage id map here
        ASSERT_TRUE(ParserReadText(kSalvage, salvage_ParseTable(), &g_SalvageDefs));
        salvage_FinalizeDefs(&g_SalvageDefs, false);
        power = power_Create(LivePowers::power("Arcane_Blast.Flame.Scorch"));
        for (int i = 0; i < 3; ++i) eaPush(&power->ppSlots, nullptr);
    }
    void TearDown() override {
        power_Destroy(power);
        for (int i = 0; i < kCharacterBoostSlots; ++i) character_DestroyBoost(&c, i);
        character_InventoryFree(&c);
        salvage_Clear(&g_SalvageDefs);
        dbidmap_Clear(&g_DbIdMaps[kInventoryType_Salvage]);
        boostTables() = BoostTables{};
    }

    // An enhancement in a power slot (power given) or an inventory slot, and its operand.
    BoostOperand slot(const char* name, int level, int combines, Power* in, int idx) {
        const BasePower* base = LivePowers::power(name);
        if (in) power_SlotBoost(nullptr, in, idx, base, level, combines);
        else character_SetBoost(&c, idx, base, level, combines, nullptr, 0, nullptr, 0);
        return BoostOperand{base, level, combines, in, idx};
    }
    void hold(const char* salvage, int amount) {
        const Salvage* s = salvage_IsEnhancementBooster(salvage);
        ASSERT_NE(s, nullptr);
        genericinv_SetItem(genericinv_FindSlot(c.salvageInv, s), &c.salvageInv, &c, kInventoryType_Salvage, s, amount, "test");
    }
    int held(const char* salvage) {
        return character_InventoryCount(&c, kInventoryType_Salvage,
                                        salvage_IsEnhancementBooster(salvage));
    }
    static void expectBoost(const Boost* b, const char* name, int level, int combines) {
        ASSERT_NE(b, nullptr) << name;
        EXPECT_STREQ(b->ppowBase->pchName, name);
        EXPECT_EQ(b->iLevel, level) << name;
        EXPECT_EQ(b->iNumCombines, combines) << name;
    }

    LivePowers live{kCategories, kSets, kPowers};
    Character c{};
    Power* power = nullptr;
};

TEST_F(Combining, TheKeptOneLandsInItsPowerSlotCombinedByTheTableAtTheDifference) {
    // Tavo_Acc is operand a in power slot 0, Tavo_Dmg operand b in inventory slot 4.
    struct Case {
        int aLevel, aCombines, bLevel, bCombines;
        bool draw(int v) const { return low ? r(v) < chance : r(v) >= chance; }
        float chance;
        bool low;  // a draw below the chance
        bool aKept;
        int result;
    } cases[] = {
        // Equal levels: more combines is kept; difference 1 reads 0.5.
        {20, 1, 20, 0, 0.5f, true, true, kBoostChangeSucceeded},
        {20, 1, 20, 0, 0.5f, false, true, kBoostChangeFailed},
        {20, 0, 20, 1, 0.5f, false, false, kBoostChangeFailed},
        // A full tie keeps a; difference 0 reads 1.0, which every draw is below.
        {20, 0, 20, 0, 1.0f, true, true, kBoostChangeSucceeded},
        // Difference 5 is past the table: its last entry, 0.25.
        {25, 0, 20, 0, 0.25f, true, true, kBoostChangeSucceeded},
        {25, 0, 20, 0, 0.25f, false, true, kBoostChangeFailed},
        // The higher level wins over combines.
        {18, 2, 19, 0, 0.5f, true, false, kBoostChangeSucceeded},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.aLevel << "+" << k.aCombines << " vs " << k.bLevel
                                        << "+" << k.bCombines << " low " << k.low);
        BoostOperand a = slot("Boosts.Tavo.Tavo_Acc", k.aLevel, k.aCombines, power, 0);
        BoostOperand b = slot("Boosts.Tavo.Tavo_Dmg", k.bLevel, k.bCombines, nullptr, 4);
        chartest::seedRuntimeDraws([&](int v, int) { return k.draw(v); });
        EXPECT_EQ(boost_Combine(&c, &a, &b), k.result);
        const BoostOperand& kept = k.aKept ? a : b;
        const int combines = kept.iNumCombines + (k.result == kBoostChangeSucceeded);
        // Kept in the inventory, it moves into the consumed one's power slot.
        expectBoost(power->ppSlots[0], kept.ppowBase->pchName, kept.iLevel, combines);
        EXPECT_EQ(power->ppSlots[0]->ppowParent, power);
        EXPECT_EQ(power->ppSlots[0]->idx, 0);
        EXPECT_EQ(c.boosts[4], nullptr);
        power_DestroyBoost(power, 0);
    }
}

TEST_F(Combining, TwoSlottedEnhancementsLeaveTheConsumedSlotEmpty) {
    BoostOperand a = slot("Boosts.Tavo.Tavo_Acc", 10, 0, power, 0);
    BoostOperand b = slot("Boosts.Tavo.Tavo_Dmg", 12, 0, power, 2);
    chartest::seedRuntimeDraws([](int, int) { return true; });  // difference 2 reads 0.25
    boost_Combine(&c, &a, &b);
    EXPECT_EQ(power->ppSlots[0], nullptr);
    ASSERT_NE(power->ppSlots[2], nullptr);
    EXPECT_STREQ(power->ppSlots[2]->ppowBase->pchName, "Tavo_Dmg");
    EXPECT_EQ(power->ppSlots[2]->iLevel, 12);
}

TEST_F(Combining, RefusalsChangeNothingWhenTheResultHasNowhereToGo) {
    // Both in the inventory: nothing is destroyed (both were lost before anything was checked).
    BoostOperand a = slot("Boosts.Tavo.Tavo_Acc", 20, 0, nullptr, 1);
    BoostOperand b = slot("Boosts.Tavo.Tavo_Dmg", 20, 0, nullptr, 2);
    EXPECT_EQ(boost_Combine(&c, &a, &b), kBoostChangeRefused);
    expectBoost(c.boosts[1], "Tavo_Acc", 20, 0);
    expectBoost(c.boosts[2], "Tavo_Dmg", 20, 0);

    // One slot named twice.
    BoostOperand s = slot("Boosts.Tavo.Tavo_Acc", 20, 0, power, 1);
    EXPECT_EQ(boost_Combine(&c, &s, &s), kBoostChangeRefused);
    expectBoost(power->ppSlots[1], "Tavo_Acc", 20, 0);

    // An empty consumed slot, and an inventory slot past the 70.
    BoostOperand empty{LivePowers::power("Boosts.Tavo.Tavo_Dmg"), 10, 0, power, 2};
    EXPECT_EQ(boost_Combine(&c, &s, &empty), kBoostChangeRefused);
    BoostOperand past{LivePowers::power("Boosts.Tavo.Tavo_Dmg"), 10, 0, nullptr, 70};
    EXPECT_EQ(boost_Combine(&c, &s, &past), kBoostChangeRefused);
    expectBoost(power->ppSlots[1], "Tavo_Acc", 20, 0);

    // An empty kept slot is reported with the kept operand's name; the consumed one stays.
    BoostOperand ghost{LivePowers::power("Boosts.Tavo.Tavo_Acc"), 30, 0, power, 0};
    Reports reports;
    EXPECT_EQ(boost_Combine(&c, &ghost, &b), kBoostChangeRefused);
    EXPECT_TRUE(
        reports.saw("Unable to find appropriate boost for combining original Tavo_Acc level 30"));
    expectBoost(c.boosts[2], "Tavo_Dmg", 20, 0);
    EXPECT_EQ(boost_Combine(nullptr, &a, &b), kBoostChangeRefused);
}

TEST_F(Combining, ABoosterPastItsTableNeverSucceedsButIsUsedUp) {
    hold(kSalvageEnhancementBooster, 3);
    struct Case {
        int combines;
        int result, combinesAfter, heldAfter;
    } cases[] = {
        {2, kBoostChangeSucceeded, 3, 2},  // table entry 1.0: every draw succeeds
        {5, kBoostChangeFailed, 5, 1},     // five entries: chance 0
        {4, kBoostChangeSucceeded, 5, 0},
        {3, kBoostChangeSucceeded, 4, 0},  // none left to use up: nothing to take
    };
    for (const Case& k : cases) {
        BoostOperand op = slot("Boosts.Tavo.Tavo_Dmg", 22, k.combines, power, 1);
        EXPECT_EQ(boost_UseBooster(&c, &op), k.result) << k.combines;
        expectBoost(power->ppSlots[1], "Tavo_Dmg", 22, k.combinesAfter);
        EXPECT_EQ(held(kSalvageEnhancementBooster), k.heldAfter) << k.combines;
    }
    // Only a slotted enhancement takes a booster; refusing uses nothing.
    hold(kSalvageEnhancementBooster, 1);
    BoostOperand loose = slot("Boosts.Tavo.Tavo_Dmg", 22, 0, nullptr, 3);
    BoostOperand empty{LivePowers::power("Boosts.Tavo.Tavo_Dmg"), 22, 0, power, 2};
    EXPECT_EQ(boost_UseBooster(&c, &loose), kBoostChangeRefused);
    EXPECT_EQ(boost_UseBooster(&c, &empty), kBoostChangeRefused);
    EXPECT_EQ(power->ppSlots[2], nullptr);
    EXPECT_EQ(held(kSalvageEnhancementBooster), 1);
}

TEST_F(Combining, ACatalystConvertsInPlaceKeepingTheLevelAndDroppingTheCombines) {
    hold(kSalvageEnhancementCatalyst, 2);
    BoostOperand op = slot("Boosts.Tavo.Tavo_Acc", 30, 2, power, 1);
    EXPECT_EQ(boost_UseCatalyst(&c, &op), kBoostChangeSucceeded);
    expectBoost(power->ppSlots[1], "Tavo_Acc_Bright", 30, 0);
    EXPECT_EQ(power->ppSlots[1]->idx, 1);
    EXPECT_EQ(held(kSalvageEnhancementCatalyst), 1);

    // A conversion naming nothing loaded, or no conversion at all: refused, nothing used.
    BoostOperand lost = slot("Boosts.Tavo.Tavo_Lost", 30, 1, power, 2);
    BoostOperand none = slot("Boosts.Tavo.Tavo_Dmg", 30, 1, power, 0);
    EXPECT_EQ(boost_UseCatalyst(&c, &lost), kBoostChangeRefused);
    EXPECT_EQ(boost_UseCatalyst(&c, &none), kBoostChangeRefused);
    expectBoost(power->ppSlots[2], "Tavo_Lost", 30, 1);
    EXPECT_EQ(held(kSalvageEnhancementCatalyst), 1);
}

TEST_F(Combining, SalvageOverItsLimitIsNotTaken) {
    // Held beyond the limit of 2 (one less still exceeds it): the catalyst is not taken.
    hold(kSalvageEnhancementCatalyst, 4);
    BoostOperand op = slot("Boosts.Tavo.Tavo_Acc", 30, 0, power, 1);
    EXPECT_EQ(boost_UseCatalyst(&c, &op), kBoostChangeSucceeded);
    EXPECT_EQ(held(kSalvageEnhancementCatalyst), 4);
}

}  // namespace
