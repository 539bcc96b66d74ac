// The enhancement tables over an invented power: totals of slotted enhancements shaped by the
// power's curve, the category table with and without a candidate, the HUD's statistics writer
// taking rows (the knockback row also for knockup), and the power's tooltip with set bonuses.
#include "economy/enhtables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "character/attribnames.h"
#include "character/boost.h"
#include "character/boostset.h"
#include "character/characcrual.h"
#include "character/character.h"
#include "character/powerdefs.h"
#include "character/powers.h"
#include "core/earray.h"
#include "economy/econhooks.h"

namespace {

// Builds a power by hand, slots enhancements made from invented definitions into it, and checks
// both the summed numbers and the markup the table functions return. The fixture holds the
// definitions; make creates an enhancement and slot puts it into the power. The attribute names,
// the boost tables, the switch for the curve and the economy hooks are globals, so TearDown
// restores or clears them for the next test. Expected percentages follow from the bonus given to
// make, because level scaling is set to 1.
int count(const std::string& text, const std::string& what) {
    int n = 0;
    // The search resumes one character after each hit, so overlapping matches count separately:
    // "aa" is found twice in "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

struct StatsCall {
    int offset;
    float value, combine, replace;
    bool noDifference;
};
// The statistics hook captures nothing, so it records its calls in this shared list. The list
// outlives a test, which is why SetUp clears it.
std::vector<StatsCall>& statsCalls() {
    static std::vector<StatsCall> calls;
    return calls;
}

class EnhancementTables : public ::testing::Test {
protected:
    AttribName types[3]{};
    BasePower blast{}, spark{}, bonusPower{}, otherBonus{};
    AttribModTemplate damage{};
    DimReturn knee{0.5f, 0.5f, 0.5f};
    DimReturn** curve = nullptr;
    Character c{};
    PowerSet set{};
    Power power{};
    BoostTables savedTables;
    std::vector<Boost*> boosts;

    void SetUp() override {
        types[0] = {"Accuracy_Boost", "AccuracyName", nullptr};
        types[1] = {"Damage_Boost", "DamageName", nullptr};
        types[2] = {"Knockback_Boost", "KnockbackName", nullptr};
        // The global list receives pointers into this fixture's own array, so TearDown has to
        // empty it before the fixture goes. The positions are what pBoostsAllowed names: 1 is
        // damage, 2 is knockback.
        for (AttribName& t : types) eaPush(&g_AttribNames.ppBoost, &t);  // no origins: entries 0, 1, 2
        // The copy has to be taken before the next two lines overwrite the tables.
        savedTables = boostTables();
        // With a factor of 1.0, and enhancements made at the character's own level of 24, a bonus
        // counts in full: 0.3 stays 0.3.
        boostTables().effectAbove = {1.0f};
        boostTables().effectBelow = {1.0f};
        // An enhancement whose first variable is its damage bonus, a strength template.
        damage.bBoostTemplate = 1;
        // Offset 0 is fDamageType[0], the total the first test reads, and also the offset by which
        // the statistics hook recognises the damage row.
        damage.offAttrib = 0;
        damage.offAspect = kModAspect_Strength;
        // The strength is variable 0 times the scale of 1, so make(0.3f) yields a bonus of 0.3.
        damage.iVarIndex = 0;
        damage.fScale = 1;
        eaPush(&spark.ppTemplates, &damage);
        spark.pchName = "Veraviri_Spark";
        eaiPush(&spark.pBoostsAllowed, 1);
        blast.pchName = "Veraviri_Blast";
        blast.pchDisplayName = "VeraviriBlastName";
        blast.pchDisplayShortHelp = "VeraviriBlastHelp";
        eaiPush(&blast.pBoostsAllowed, 1);
        eaPush(&curve, &knee);
        // Hangs the curve on the damage attribute. A total up to 0.5 passes unchanged, and half of
        // what lies above it is lost.
        blast.appDimReturns[0] = curve;
        c.level = c.combatLevel = 24;
        set.pOwner = &c;
        power.pDefinition = &blast;
        power.pOwnerSet = &set;
        g_boostDiminishOn = 1;
        statsCalls().clear();
    }
    void TearDown() override {
        // The vector owns the enhancements, since candidates are made that never enter a slot. The
        // slot array holds the same pointers and is only released as an array.
        for (Boost* b : boosts) boost_Destroy(b);
        eaDestroy(&power.ppSlots);
        eaDestroy(&spark.ppTemplates);
        eaiDestroy(&spark.pBoostsAllowed);
        eaiDestroy(&blast.pBoostsAllowed);
        eaDestroy(&curve);
        eaDestroy(&g_AttribNames.ppBoost);
        boostTables() = savedTables;
        g_boostDiminishOn = 0;
        economySetHooks(EconomyHooks{});
    }
    // Makes a level 24 enhancement with the bonus as its one variable; without a base it is a
    // damage enhancement. The result is recorded for TearDown whether or not it is slotted later.
    Boost* make(float bonus, const BasePower* base = nullptr) {
        const float vars[1] = {bonus};
        Boost* b = boost_Create(base ? base : &spark, 0, nullptr, 24, 0, vars, 1, nullptr, 0);
        boosts.push_back(b);
        return b;
    }
    void slot(Boost* b) {
        // The index is read before the push, so it equals the position the enhancement gets: 0 for
        // the first, 1 for the second.
        b->idx = eaSize(&power.ppSlots);
        b->ppowParent = &power;
        eaPush(&power.ppSlots, b);
    }
};

TEST_F(EnhancementTables, TwoDamageEnhancementsGiveOneDiminishedLine) {
    slot(make(0.3f));
    slot(make(0.3f));
    CharacterAttributes totals;
    powerBoostTotals(&power, &totals, nullptr);
    // 0.6 summed, past the knee at 0.5 at half slope: 0.55.
    EXPECT_NEAR(totals.fDamageType[0], 0.55f, 1e-6);
    const std::string table = enhancementInfoTable(&power, nullptr, nullptr, 0);
    EXPECT_EQ(count(table, "Damage_Boost:"), 1) << table;
    // Both percent signs are really in the text, since find takes its argument literally and not
    // as a format.
    EXPECT_NE(table.find("<td><color vestral>+55.0%%</color></td>"), std::string::npos) << table;
    // The two closing tags are 16 characters long, so the last match has to end exactly where the
    // text ends.
    EXPECT_EQ(table.rfind("</table></scale>"), table.size() - 16);

    g_boostDiminishOn = 0;
    powerBoostTotals(&power, &totals, nullptr);
    EXPECT_NEAR(totals.fDamageType[0], 0.6f, 1e-6);
}

TEST_F(EnhancementTables, ACandidateShowsItsDifferenceAndOneThatAddsNothingNoTable) {
    Boost* slotted = make(0.3f);
    slot(slotted);
    // The same enhancement again in slot 0: nothing changes, so no header either.
    EXPECT_STREQ(enhancementInfoTable(&power, slotted, make(0.3f), 0), "");
    // A stronger one: its replace difference in green, the value without a sign.
    const std::string table = enhancementInfoTable(&power, nullptr, make(0.4f), 0);
    EXPECT_NE(table.find("<td>ReplaceTitle</td>"), std::string::npos) << table;
    // 0.4 in place of the 0.3 in slot 0 makes 40 percent, 10 more than the 30 shown. Both lie
    // under 0.5, so the curve takes nothing away.
    EXPECT_NE(table.find("<td><color vestral>30.0%%</color></td><td><color #00ff00>+10.0%%</color></td>"),
              std::string::npos)
        << table;
    const std::string weaker = enhancementInfoTable(&power, nullptr, make(0.1f), 0);
    // 0.1 in place of 0.3 lowers the total from 30 to 10 percent, and a loss is shown in red.
    EXPECT_NE(weaker.find("<td><color #ff0000>-20.0%%</color></td>"), std::string::npos) << weaker;
}

TEST_F(EnhancementTables, TheStatisticsWriterTakesRowsAndKnockbackAlsoReportsKnockup) {
    eaiPush(&blast.pBoostsAllowed, 2);  // knockback too
    BasePower push{};
    AttribModTemplate knock = damage;
    // The offset counts bytes over four-byte floats, so index 82 is 328. Everything else, such as
    // the strength aspect and variable 0, comes from the damage template.
    knock.offAttrib = 82 * 4;
    eaPush(&push.ppTemplates, &knock);
    eaiPush(&push.pBoostsAllowed, 2);
    slot(make(0.3f));
    slot(make(0.2f, &push));
    EconomyHooks h;
    // The result tells the table whether the hook has written the row. On false the table writes
    // its own line, as it does here for damage.
    h.powerStatsRows = [](const BasePower*, float value, float combine, float replace, char**, bool noDifference,
                          int offset) {
        statsCalls().push_back({offset, value, combine, replace, noDifference});
        return offset != 0;  // the damage row stays the table's own
    };
    economySetHooks(h);
    const std::string table = enhancementInfoTable(&power, nullptr, nullptr, 0);
    // Two attributes are enhanced but three calls arrive, because the knockback row is reported a
    // second time under the knockup offset. The assertion stops the test before a shorter list is
    // indexed.
    ASSERT_EQ(statsCalls().size(), 3u);
    EXPECT_EQ(statsCalls()[0].offset, 0);
    EXPECT_EQ(statsCalls()[1].offset, 82 * 4);
    EXPECT_EQ(statsCalls()[2].offset, 81 * 4);
    // No enhancement here touches index 81, so the 0.2 can only be the knockback value carried
    // over.
    EXPECT_NEAR(statsCalls()[2].value, 0.2f, 1e-6);
    EXPECT_TRUE(statsCalls()[2].noDifference);
    EXPECT_EQ(count(table, "Damage_Boost:"), 1);
    EXPECT_EQ(count(table, "Knockback_Boost:"), 0) << "written by the statistics writer";
    eaDestroy(&push.ppTemplates);
    eaiDestroy(&push.pBoostsAllowed);
}

TEST_F(EnhancementTables, TheTooltipListsTypesAndActiveBonusesButNeverAOneEnhancementBonus) {
    BoostSet veraviri{};
    veraviri.pchName = "Veraviri";
    veraviri.pchDisplayName = "VeraviriSet";
    veraviri.pchGroupName = "RangedGroup";
    BoostList pieces[3]{};
    // The number of lists is the size of the set, the 3 in "(2/3)".
    for (BoostList& l : pieces) eaPush(&veraviri.ppBoostLists, &l);
    bonusPower.pchDisplayHelp = "+5% recovery";
    otherBonus.pchDisplayHelp = "OneAlone";
    BoostSetBonus two{}, one{}, three{};
    two.iMinBoosts = 2;
    two.pBonusPower = &bonusPower;
    one.iMinBoosts = 1;
    // Two slotted pieces would satisfy this minimum of 1, yet the bonus must stay out, while the
    // minimum of 3 is not reached. Both use the same text, so one search covers both cases.
    one.pBonusPower = &otherBonus;
    three.iMinBoosts = 3;
    three.pBonusPower = &otherBonus;
    for (BoostSetBonus* b : {&one, &two, &three}) eaPush(&veraviri.ppBonuses, b);
    eaPush(&blast.ppBoostSets, static_cast<const BoostSet*>(&veraviri));
    spark.pBoostSetMember = &veraviri;
    // The membership is set before this copy so that both definitions belong to the set. The copy
    // shares the arrays of spark, so only those of spark are destroyed.
    BasePower sparkB = spark;
    sparkB.pchName = "Veraviri_Spark_B";
    slot(make(0.1f));
    slot(make(0.1f, &sparkB));
    const std::string tip = combineSpecPowerTooltip(&power);
    // Searching backwards from position 0 can match only at the start, so this checks how the tip
    // begins.
    EXPECT_EQ(tip.rfind("<color InfoBlue><b>VeraviriBlastName</b></color><br>VeraviriBlastHelp<br><br>", 0), 0u);
    EXPECT_NE(tip.find("AllowedEnhancements:<br><color InfoBlue>DamageName</color>"), std::string::npos) << tip;
    EXPECT_NE(tip.find("AllowedBoostCategories:<br><color InfoBlue>RangedGroup</color>"), std::string::npos);
    EXPECT_NE(tip.find("<br><color InfoBlue>VeraviriSet (2/3)</color>"), std::string::npos) << tip;
    // The help text has a single percent sign, which the tip doubles.
    EXPECT_NE(tip.find("&nbsp;&nbsp;&nbsp;&nbsp;+5%% recovery</color>"), std::string::npos) << tip;
    EXPECT_EQ(tip.find("OneAlone"), std::string::npos) << "one enhancement's bonus, or three's, never listed";
    // The set ends with this test while spark lives on in the fixture, so the link is cut before
    // TearDown runs.
    spark.pBoostSetMember = nullptr;
    eaDestroy(&blast.ppBoostSets);
    eaDestroy(&veraviri.ppBoostLists);
    eaDestroy(&veraviri.ppBonuses);
}

}  // namespace
