// The redirect list: what a refused step lists, which reasons the upkeep keeps on which screen,
// the pulse, the screen's button and the links its own text may run.
#include "creationfixture.h"

#include "font/smf.h"
#include "font/smfselect.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using creationtest::CreationFixture;
using creationtest::redirectOrders;

const SelectionEntry kChoice = {};
const int kSet = 1;

class Redirect : public CreationFixture {
protected:
    void SetUp() override {
        CreationFixture::SetUp();
        menu(MENU_ORIGIN);
        creation().origin = &kChoice;  // the tabs then take clicks
    }
    static int clickTab(int row) {
        pointer(82 + 124 * row, 40, true);
        return drawCreationScreenBase(kNavNew);
    }
};

TEST_F(Redirect, ThePowerCustomisationTabWithNothingChosenListsThreeReasonsAndLeadsToThePowers) {
    creation().archetype = &kChoice;
    EXPECT_EQ(clickTab(6), 1);
    EXPECT_EQ(menuRequested(), MENU_REDIRECT);
    EXPECT_EQ(redirectOrders(), (std::vector<int>{kRedirectPrimary, kRedirectSecondary, kRedirectPower}));
    // The screen: every reason's tab flashes and the button leads to the first reason's step.
    menu(MENU_REDIRECT);
    art("icon_redirect_power", 40, 40);
    pointer(512, 450, true);
    redirectMenu();
    EXPECT_EQ(menuRequested(), MENU_POWER);
    // On the power step the primary reason stays (its tab pulses) until a primary set is chosen.
    menu(MENU_POWER);
    redirectKeep();
    EXPECT_EQ(redirectOrders().size(), 3u);
    EXPECT_LT(redirectPulse(kRedirectPrimary), 1.0f);
    creation().primarySet = &kSet;
    redirectKeep();
    EXPECT_EQ(redirectOrders(), (std::vector<int>{kRedirectSecondary, kRedirectPower}));
    EXPECT_EQ(redirectPulse(kRedirectPrimary), 1.0f);
}

TEST_F(Redirect, ArrivingAtTheOriginKeepsOnlyItsOwnReasonUntilBothChoicesAreMade) {
    creation().origin = nullptr;
    creationGoToStep(MENU_POWER);
    EXPECT_EQ(redirectOrders(), (std::vector<int>{kRedirectOrigin, kRedirectClass}));
    menu(MENU_REDIRECT);
    redirectKeep();
    EXPECT_EQ(redirectOrders().size(), 2u) << "the redirect screen keeps every reason";
    menu(MENU_ORIGIN);
    redirectKeep();
    EXPECT_EQ(redirectOrders(), std::vector<int>{kRedirectOrigin});
    creation().origin = &kChoice;
    redirectKeep();
    EXPECT_EQ(redirectOrders(), std::vector<int>{kRedirectOrigin}) << "an archetype is still missing";
    menu(MENU_BODY);
    redirectKeep();
    EXPECT_TRUE(redirectList().empty()) << "any other screen drops it";
}

TEST_F(Redirect, OneEntryPerOrderAndTheCommandGoesToEachListedStep) {
    redirectAdd(3, MENU_POWER, "A", nullptr);
    redirectAdd(3, MENU_ORIGIN, "B", nullptr);
    ASSERT_EQ(redirectList().size(), 1u);
    EXPECT_EQ(redirectList()[0].message, "A");
    creation().archetype = &kChoice;
    creatorRedirect(3);
    EXPECT_EQ(menuRequested(), MENU_POWER);
    creation().archetype = nullptr;
    creatorRedirect(3);  // the step refuses: back to the redirect screen with its reasons
    EXPECT_EQ(menuRequested(), MENU_REDIRECT);
    EXPECT_EQ(redirectOrders(), std::vector<int>{kRedirectClass});
}

TEST_F(Redirect, OnlyTheScreensOwnRedirectLinksRun) {
    redirectAdd(kRedirectPower, MENU_POWER, "MustChoosePower", nullptr);
    creation().archetype = &kChoice;
    EXPECT_EQ(redirectLink("cmd:redirect 5"), 1);
    EXPECT_EQ(menuRequested(), MENU_POWER);
    menu(MENU_ORIGIN);
    for (const char* href : {"cmd:redirect", "cmd:redirect 5;quit", "cmd:createHero", "cmd:redirect 5 $$quit",
                             "http://redirect 5"})
        EXPECT_EQ(redirectLink(href), 0) << href;
    EXPECT_EQ(menuRequested(), -1);
    // Text of a server or a player runs no command link at all.
    SMFBlock* block = smfblock_Create();
    EXPECT_FALSE(smf_RunCmdLink(block, "cmd:redirect 5"));
    smfblock_Destroy(block);
    EXPECT_EQ(menuRequested(), -1);
}

TEST_F(Redirect, AnEmptyListSendsTheRedirectScreenToTheLogin) {
    menu(MENU_REDIRECT);
    pointer(0, 0);
    redirectMenu();
    EXPECT_EQ(menuRequested(), MENU_LOGIN);
}

TEST_F(Redirect, TheTailorCommandsOpenTheBodyStepInEditModeWithoutChecks) {
    tailorCommand();
    EXPECT_TRUE(creation().bodyEditMode);
    EXPECT_EQ(menuRequested(), MENU_BODY);
}

}  // namespace
