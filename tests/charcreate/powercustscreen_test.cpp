// The power customisation screen: the sets each page lists, the squeeze of the set list, one open
// set a page, the panels' growth, the match buttons, and the edit mode's fee line and blocked Next.
#include <gtest/gtest.h>

#include "powercustfixture.h"

#include <string>

#include "charcreate/powercustscreen.h"
#include "charcreate/tailor.h"
#include "character/powercust.h"
#include "textparser/parserread.h"

namespace {

using powercusttest::PowerCustFixture;

// Drives the power customisation screen through its own click and frame functions and reads the
// outcome back from its edit state, its screen state and the text the art book recorded. The
// fixture supplies a character owning Glow and Shell on page 0, and each test adds the pools,
// looks or menu blocks it needs. Screen and tailor state outlive a test, so both are reset after
// the base setup and again before the base teardown. Clicks change the edit state at once, while
// panel heights and row openings move only when powerCustMenu runs a frame.
class PowerCustScreen : public PowerCustFixture {
protected:
    void SetUp() override {
        PowerCustFixture::SetUp();
        powerCustScreenResetForTests();
        tailorResetForTests();
        select(nullptr);
    }
    void TearDown() override {
        powerCustScreenResetForTests();
        tailorResetForTests();
        PowerCustFixture::TearDown();
    }
    static std::vector<std::string> names(const std::vector<const BasePowerSet*>& sets) {
        std::vector<std::string> out;
        for (const BasePowerSet* s : sets) out.emplace_back(s->pchName);
        return out;
    }
    // Matches the whole recorded string. The record keeps earlier frames too, so a check that
    // something was not drawn has to clear it first.
    static bool printed(const std::string& what) {
        for (const auto& p : uitest::artBook().printed)
            if (p.text == what) return true;
        return false;
    }
};

TEST_F(PowerCustScreen, EachPageListsItsKindOfOwnedSets) {
    EXPECT_EQ(names(powerCustMenuSets(me, 0)), (std::vector<std::string>{"Glow", "Shell"}));
    EXPECT_TRUE(powerCustMenuSets(me, 1).empty());
    own("Pool.Drift");
    // Owning the pool set is enough for page 1, but page 2 stays empty until a menu block names
    // the set.
    EXPECT_EQ(names(powerCustMenuSets(me, 1)), (std::vector<std::string>{"Drift"}));
    EXPECT_TRUE(powerCustMenuSets(me, 2).empty()) << "no menu block lists a set";
    ASSERT_TRUE(ParserReadText("Menu\n Category Pool\n Sets Drift\nEnd\n", ParsePowerCustMenus, &g_PowerCustMenus));
    EXPECT_EQ(names(powerCustMenuSets(me, 2)), (std::vector<std::string>{"Drift"}));
}

TEST_F(PowerCustScreen, TheSetListSqueezesFromThreeRows) {
    struct Case {
        float squeeze;
        int rows;
        float scale;
    } cases[] = {{1, 1, 1}, {1, 2, 1}, {1, 5, 0.85f}, {0, 5, 1}, {0.5f, 4, 0.95f}, {1, 9, 0.65f}};
    // The expected values fit 1 - squeeze * 0.05 * (rows - 2), held at 1 for short lists: five
    // rows at full squeeze give 1 - 0.15 = 0.85, and four rows at half squeeze give 1 - 0.05 =
    // 0.95.
    for (const Case& c : cases) EXPECT_FLOAT_EQ(powerCustRowScale(c.squeeze, c.rows), c.scale) << c.rows;
}

TEST_F(PowerCustScreen, OpeningASecondSetClosesTheFirstAndClearsTheSelectedPower) {
    const BasePowerSet* glow = set("Ember_Blast.Glow");
    const BasePowerSet* shell = set("Ember_Guard.Shell");
    powerCustClickSet(me, 0, glow);
    EXPECT_EQ(powerCustEdit().openSet[0], glow);
    powerCustClickPower(me, 0, power("Ember_Blast.Glow.Glow_Bolt"));
    EXPECT_EQ(powerCustEdit().selected[0], power("Ember_Blast.Glow.Glow_Bolt"));
    powerCustClickSet(me, 0, shell);
    EXPECT_EQ(powerCustEdit().openSet[0], shell);
    // The selected power belonged to Glow, so it must not stay selected once Shell is the page's
    // open set.
    EXPECT_EQ(powerCustEdit().selected[0], nullptr);
    EXPECT_TRUE(powerCustEdit().priceDirty);
    powerCustClickSet(me, 0, shell);
    EXPECT_EQ(powerCustEdit().openSet[0], nullptr) << "a second click closes it";
    powerCustClickPower(me, 0, power("Ember_Blast.Glow.Glow_Wave"));
    powerCustClickPower(me, 0, power("Ember_Blast.Glow.Glow_Wave"));
    EXPECT_EQ(powerCustEdit().selected[0], nullptr) << "a second click deselects";
}

TEST_F(PowerCustScreen, MatchButtonsSwitchModesAndPropagateOnlyWhenSwitchedOn) {
    give("Ember_Blast.Glow.Glow_Bolt", "Cinder", powercusttest::rgba(10, 20, 30), powercusttest::rgba(40, 50, 60));
    give("Ember_Blast.Glow.Glow_Wave", "Rime", powercusttest::rgba(1, 2, 3), powercusttest::rgba(4, 5, 6));
    give("Ember_Guard.Shell.Shell_Ward", "Cinder", powercusttest::rgba(7, 8, 9), powercusttest::rgba(9, 8, 7));
    select("Ember_Blast.Glow.Glow_Bolt");
    powerCustClickMatch(me, 1);
    EXPECT_EQ(powerCustEdit().matchMode, 1);
    // Going from mode 1 straight to mode 2 needs no switching off between; only a click on the
    // mode already active returns to 0.
    powerCustClickMatch(me, 2);
    EXPECT_EQ(powerCustEdit().matchMode, 2);
    const std::string across = colorText(entry("Ember_Guard.Shell.Shell_Ward")->color1);
    EXPECT_EQ(across, colorText(entry("Ember_Blast.Glow.Glow_Bolt")->color1)) << "every power matched";
    // A red of 99 differs from the bolt's 10, so another propagation during the switch-off would
    // overwrite it and show up below.
    entry("Ember_Guard.Shell.Shell_Ward")->color1[0] = 99;
    powerCustClickMatch(me, 2);
    EXPECT_EQ(powerCustEdit().matchMode, 0);
    EXPECT_EQ(entry("Ember_Guard.Shell.Shell_Ward")->color1[0], 99) << "switching off changes no colour";
}

TEST_F(PowerCustScreen, APanelOpensAtFortyUnitsATickAndItsRowsFollowTheSelection) {
    menu(MENU_POWER_CUST);
    powerCustNavEnter();
    EXPECT_TRUE(powerCustEdit().started);
    const BasePowerSet* glow = set("Ember_Blast.Glow");
    powerCustClickSet(me, 0, glow);
    powerCustMenu();
    EXPECT_TRUE(printed("CustomizePowerString"));
    EXPECT_FLOAT_EQ(powerCustPanelHeight(glow), 40);
    powerCustMenu();
    EXPECT_FLOAT_EQ(powerCustPanelHeight(glow), 80);
    const BasePower* bolt = power("Ember_Blast.Glow.Glow_Bolt");
    powerCustClickPower(me, 0, bolt);
    // The power's rows open by 10 a frame, so three frames give 30, and the single frame after
    // deselecting takes them back to 20.
    for (int i = 0; i < 3; ++i) powerCustMenu();
    EXPECT_FLOAT_EQ(powerCustPowerOpening(bolt), 30);
    powerCustClickPower(me, 0, bolt);
    powerCustMenu();
    EXPECT_FLOAT_EQ(powerCustPowerOpening(bolt), 20);
    // An open panel also drives the page's squeeze up from 0, which is what shrinks a long set
    // list.
    EXPECT_GT(powerCustScreen().squeeze[0], 0);
    powerCustNavLeave();
}

TEST_F(PowerCustScreen, TheHideButtonKeepsOnlyTheFrameAndThePreview) {
    menu(MENU_POWER_CUST);
    powerCustNavEnter();
    powerCustScreen().interfaceHidden = true;
    // Dropping the earlier text makes the missing title below speak for the hidden frame alone.
    uitest::artBook().printed.clear();
    powerCustMenu();
    EXPECT_FALSE(printed("CustomizePowerString"));
    EXPECT_TRUE(powerCustEffectPreviewOn());
    menu(MENU_TAILOR);
    // The preview depends on the current menu as well: moving to the tailor turns it off though no
    // further frame has run.
    EXPECT_FALSE(powerCustEffectPreviewOn());
}

}  // namespace
