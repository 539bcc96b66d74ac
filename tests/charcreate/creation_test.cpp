// The creator's spine: the two step tables, the tabs across the top before and after an origin,
// the redirect when a step may not be entered, Next and Back with Enter and the edit mode's
// skipping, the reset's order, and the critter editor's step bar.
#include "creationfixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using creationtest::CreationFixture;
using creationtest::redirectOrders;

// Log of the hooks' calls in the order they ran. The hooks are lambdas without captures, so they
// reach the list through this function instead of a fixture member. The static outlives a test,
// which is why both fixtures clear it in SetUp and why tests with several phases clear it in
// between.
std::vector<std::string>& calls() {
    static std::vector<std::string> list;
    return list;
}

// An empty entry whose address is what counts: it makes the origin pointer non-null. The reset
// test also puts it in the playstyle and archetype.
const SelectionEntry kOrigin = {};
const SelectionEntry kArchetype = {};
// Lends its address to the power set and first power pointers, so that they are non-null. The
// value 1 is not looked at.
const int kSet = 1;

class Creation : public CreationFixture {
protected:
    // The base goes first because it puts the creator's state back to its start. The tests also
    // count on menu() dropping the request of an earlier step: menuRequested() is -1 again after
    // it.
    void SetUp() override {
        CreationFixture::SetUp();
        calls().clear();
        menu(MENU_ORIGIN);
    }
    // One creation frame with the pointer on the tab of the row, clicked.
    static int clickTab(int row, int mode = kNavNew) {
        // Tabs are 124 apart starting at x 82, so row 3 is clicked at 82 + 372 = 454.
        const int x = 82 + 124 * row;
        pointer(x, 40, true);
        return drawCreationScreenBase(mode);
    }
    // The position and the kind are passed separately and have to agree: x 969 goes with the Next
    // kinds, x 55 with kind 0, Back.
    static void clickButton(bool next, int kind, int disabled = 0) {
        pointer(next ? 969 : 55, 741, true);
        drawNextBackButtons(kind, disabled, "SomeTip");
    }
};

TEST_F(Creation, TheTablesListTheirStepsInOrder) {
    struct Case {
        int mode;
        std::vector<int> menus;
    } cases[] = {
        {kNavNew,
         {MENU_ORIGIN, MENU_PLAYSTYLE, MENU_ARCHETYPE, MENU_POWER, MENU_BODY, MENU_COSTUME, MENU_POWER_CUST,
          MENU_REGISTER}},
        {kNavEdit,
         {MENU_BODY, MENU_TAILOR, MENU_POWER_CUST, MENU_POWER_CUST_POWERPOOL, MENU_POWER_CUST_INCARNATE}},
        {kNavNone, {}},
    };
    // The count starts at -1, so a call that leaves it unwritten fails even for the mode with no
    // rows. The ASSERT comes before the loop because a wrong count would index past one of the two
    // lists.
    for (const Case& c : cases) {
        int count = -1;
        const CreationStep* rows = creationSteps(c.mode, &count);
        ASSERT_EQ(count, int(c.menus.size())) << c.mode;
        for (int i = 0; i < count; ++i) EXPECT_EQ(rows[i].menu, c.menus[i]) << c.mode << " row " << i;
    }
    // Only the power and power-customisation steps check anything before an origin is chosen.
    const CreationStep* rows = creationSteps(kNavNew, nullptr);
    // The equality tests and the || bind tighter than ?:, so the expected value is 0 for the two
    // named menus (rows 3 and 6) and 1 for the other six.
    for (int i = 0; i < kCreationStepsNew; ++i)
        EXPECT_EQ(rows[i].canEnter(0), rows[i].menu == MENU_POWER || rows[i].menu == MENU_POWER_CUST ? 0 : 1) << i;
}

TEST_F(Creation, BeforeAnOriginOnlyTheOriginTabTakesClicksAndNextStaysPut) {
    // A refused tab reports no press and requests no screen, not even the redirect. Row 0 is tried
    // after the loop because its click does leave a request, which menu() then has to drop.
    for (int row = 1; row < kCreationStepsNew; ++row) {
        EXPECT_EQ(clickTab(row), 0) << row;
        EXPECT_EQ(menuRequested(), -1) << row;
    }
    EXPECT_EQ(clickTab(0), 1);
    EXPECT_EQ(menuRequested(), MENU_ORIGIN);
    menu(MENU_ORIGIN);
    // Next is disabled on the origin step whatever the caller passed: neither a click nor Enter.
    clickButton(true, 1);
    EXPECT_EQ(menuRequested(), -1);
    // This takes the pointer and its click off the button, so a press could now come from Enter
    // alone.
    pointer(0, 0);
    pressEnter();
    EXPECT_EQ(drawNextBackButtons(1, 0, nullptr), 0);
    EXPECT_EQ(menuRequested(), -1);
}

TEST_F(Creation, APowersTabWithoutAnArchetypeEndsOnTheRedirectScreenWithItsReason) {
    // With an origin the tab takes the click and returns 1, but the step's own check still
    // refuses. The request therefore goes to the redirect screen, and the step that was wanted is
    // kept in redirectTarget.
    creation().origin = &kOrigin;
    EXPECT_EQ(clickTab(3), 1);
    EXPECT_EQ(menuRequested(), MENU_REDIRECT);
    EXPECT_EQ(creation().redirectTarget, MENU_POWER);
    EXPECT_EQ(redirectOrders(), std::vector<int>{kRedirectClass});
    EXPECT_TRUE(played("N_Error"));
    // With the archetype the same click enters the step, running its enter action first.
    creationSetStepActions(kNavNew, MENU_POWER, nullptr, [] { calls().push_back("enter powers"); }, nullptr);
    creation().archetype = &kArchetype;
    // This drops the pending redirect request. The sounds need no such care, since pointer()
    // inside clickTab empties their list, so N_Select below belongs to this click.
    menu(MENU_ORIGIN);
    EXPECT_EQ(clickTab(3), 1);
    EXPECT_EQ(menuRequested(), MENU_POWER);
    EXPECT_EQ(calls(), std::vector<std::string>{"enter powers"});
    EXPECT_TRUE(played("N_Select"));
}

TEST_F(Creation, TabsGlowForTheRedirectTargetAndFlashForOneFrame) {
    creation().origin = &kOrigin;
    creation().redirectTarget = MENU_POWER;
    menu(MENU_REDIRECT);
    // The flash is a bit mask indexed by menu number, and drawing one frame empties it. The shift
    // is defined only for menu numbers below the width of unsigned.
    creationTabFlash = 1u << MENU_BODY;
    pointer(0, 0);
    drawCreationScreenBase(kNavNew);
    EXPECT_EQ(creationTabFlash, 0u);
    const CreationStep* rows = creationSteps(kNavNew, nullptr);
    // One frame at the fixture's time step of 1 takes the target's hover from 0 to 0.5. Row 4 is
    // the body step that flashed in the same frame, and its hover stays at 0: the flash does not
    // feed the glow.
    EXPECT_EQ(rows[3].hover, 0.5f);  // the target fades in without the mouse
    EXPECT_EQ(rows[4].hover, 0.0f);
    EXPECT_FALSE(played("N_MouseEnter"));
}

TEST_F(Creation, NextAndBackRunTheLeaveActionAndEnterThePassingStep) {
    creation().origin = &kOrigin;
    creationSetStepActions(kNavNew, MENU_PLAYSTYLE, nullptr, nullptr, [] { calls().push_back("leave playstyle"); });
    creationSetStepActions(kNavNew, MENU_ARCHETYPE, nullptr, [] { calls().push_back("enter archetype"); }, nullptr);
    menu(MENU_PLAYSTYLE);
    clickButton(true, 1);
    EXPECT_EQ(menuRequested(), MENU_ARCHETYPE);
    // The leave action of the old step has to come before the enter action of the new one. The
    // extra parentheses keep the macro from splitting the braced list at its comma; the
    // one-element lists elsewhere do without them.
    EXPECT_EQ(calls(), (std::vector<std::string>{"leave playstyle", "enter archetype"}));
    EXPECT_TRUE(played("N_SelectTab"));
    // Back on the first row runs the step's leave action and stays.
    creationSetStepActions(kNavNew, MENU_ORIGIN, nullptr, nullptr, [] { calls().push_back("leave origin"); });
    calls().clear();
    menu(MENU_ORIGIN);
    clickButton(false, 0);
    EXPECT_EQ(menuRequested(), -1);
    EXPECT_EQ(calls(), std::vector<std::string>{"leave origin"});
    EXPECT_TRUE(played("N_Deselect"));
    // Kinds 2 and 3 only report their press.
    menu(MENU_PLAYSTYLE);
    calls().clear();
    pointer(969, 741, true);
    EXPECT_EQ(drawNextBackButtons(3, 0, nullptr), 1);
    EXPECT_EQ(menuRequested(), -1);
    EXPECT_TRUE(calls().empty());
}

TEST_F(Creation, EnterPressesNextOnlyWithoutFocusAndNeverOnTheLastStep) {
    creation().origin = &kOrigin;
    struct Case {
        int menu;
        int kind;
        bool focus;
        int requested;
    } cases[] = {
        {MENU_PLAYSTYLE, 1, false, MENU_ARCHETYPE},
        {MENU_PLAYSTYLE, 1, true, -1},   // an edit box has the keyboard
        {MENU_PLAYSTYLE, 5, false, -1},  // kind 5 never takes Enter
        {MENU_PLAYSTYLE, 0, false, -1},  // nor does Back
        {MENU_REGISTER, 1, false, -1},   // the last row
    };
    // Most of these cases leave the Enter key unused, so inpClear() ends each round to keep it
    // from pressing Next in the following one. The origin set above matters too: without it Next
    // would not move at all.
    for (const Case& c : cases) {
        menu(c.menu);
        creationtest::focusHeld() = c.focus;
        pointer(0, 0);
        pressEnter();
        drawNextBackButtons(c.kind, 0, nullptr);
        EXPECT_EQ(menuRequested(), c.requested) << c.menu << " kind " << c.kind << " focus " << c.focus;
        inpClear();
    }
}

TEST_F(Creation, EditModeSkipsRefusedRowsInBothDirections) {
    // Static, so that the captureless check lambdas can read them. The checks are installed once
    // and each case only changes the flags.
    static bool poolAllowed, incarnateAllowed, bodyAllowed;
    creationSetStepActions(kNavEdit, MENU_POWER_CUST_POWERPOOL, [](int) { return poolAllowed ? 1 : 0; }, nullptr, nullptr);
    creationSetStepActions(kNavEdit, MENU_POWER_CUST_INCARNATE, [](int) { return incarnateAllowed ? 1 : 0; }, nullptr,
                           nullptr);
    creationSetStepActions(kNavEdit, MENU_BODY, [](int) { return bodyAllowed ? 1 : 0; }, nullptr, nullptr);
    creationSetStepActions(kNavEdit, MENU_POWER_CUST, nullptr, nullptr, [] { calls().push_back("leave"); });
    // In the first case the search starts at the power customisation row, finds the pool row
    // refused and lands on the incarnate row. In the third both rows after it refuse, so nothing
    // is requested. The last case walks back over the refused pool row in the same way.
    struct Case {
        int from;
        bool next;
        bool pool, incarnate, body;
        int requested;
    } cases[] = {
        {MENU_POWER_CUST, true, false, true, false, MENU_POWER_CUST_INCARNATE},
        {MENU_POWER_CUST, true, true, true, false, MENU_POWER_CUST_POWERPOOL},
        {MENU_POWER_CUST, true, false, false, false, -1},
        {MENU_TAILOR, false, false, false, false, -1},
        {MENU_TAILOR, false, false, false, true, MENU_BODY},
        {MENU_POWER_CUST_INCARNATE, false, false, false, false, MENU_POWER_CUST},
    };
    for (const Case& c : cases) {
        poolAllowed = c.pool, incarnateAllowed = c.incarnate, bodyAllowed = c.body;
        menu(c.from);
        calls().clear();
        pointer(c.next ? 969 : 55, 741, true);
        // The buttons take no mode argument and follow this global, which drawCreationScreenBase
        // otherwise sets. The test draws no tabs here, so it sets the mode itself before the
        // buttons are drawn.
        creationNavMode = kNavEdit;
        EXPECT_EQ(drawNextBackButtons(c.next ? 1 : 0, 0, nullptr), 1);
        EXPECT_EQ(menuRequested(), c.requested) << c.from << (c.next ? " next" : " back");
        // The leave action runs once per press even when no row accepts, as in the third case, so
        // a leave action cannot assume that the screen will change.
        EXPECT_EQ(calls().size(), c.from == MENU_POWER_CUST ? 1u : 0u) << c.from;
    }
    // Refused tabs are disabled in edit mode and take no clicks; no redirect in edit mode.
    poolAllowed = incarnateAllowed = bodyAllowed = false;
    menu(MENU_TAILOR);
    EXPECT_EQ(clickTab(0, kNavEdit), 0);
    EXPECT_EQ(menuRequested(), -1);
    creationGoToStep(MENU_BODY);
    EXPECT_EQ(menuRequested(), -1);
}

TEST_F(Creation, ANextStepAndTheLastStepQuestionFollowTheTable) {
    creation().origin = &kOrigin;
    menu(MENU_COSTUME);
    EXPECT_EQ(creationIsLastStep(), 0);  // registration may always be entered
    creationNextStep();
    EXPECT_EQ(menuRequested(), MENU_REDIRECT);  // no primary set yet
    // The archetype is missing here as well, yet the power customisation step lists just the three
    // power choices. The powers tab, refused for the same missing archetype, gave the class reason
    // instead.
    EXPECT_EQ(redirectOrders(), (std::vector<int>{kRedirectPrimary, kRedirectSecondary, kRedirectPower}));
    // These three are enough for the power customisation step: the archetype is still null when it
    // is entered below.
    creation().primarySet = creation().secondarySet = creation().firstPower = &kSet;
    menu(MENU_COSTUME);
    creationNextStep();
    EXPECT_EQ(menuRequested(), MENU_POWER_CUST);
    menu(MENU_POWER_CUST);
    redirectKeep();  // the reasons of the power step go on any other screen
    EXPECT_TRUE(redirectList().empty());
    menu(MENU_REGISTER);
    EXPECT_EQ(creationIsLastStep(), 1);
    // A menu that has no row in the current mode's table gives -1. With kNavNone the table is
    // empty, so even the origin step has no index.
    EXPECT_EQ(creationStepIndex(MENU_GAME), -1);
    creationNavMode = kNavNone;
    EXPECT_EQ(creationStepIndex(MENU_ORIGIN), -1);
}

TEST_F(Creation, ModeTwoDrawsNoTabsAndTheSharedPhaseWraps) {
    // One frame takes 0.01 off the phase: 0.005 - 0.01 = -0.005, which wraps to 6.28318 - 0.005 =
    // 6.27818. The phase moves even though this mode draws no tabs.
    creationTabPhase = 0.005f;
    pointer(82, 40, true);
    EXPECT_EQ(drawCreationScreenBase(kNavNone), 0);
    EXPECT_EQ(menuRequested(), -1);
    EXPECT_NEAR(creationTabPhase, 6.28318f - 0.005f, 1e-4f);
    EXPECT_EQ(creationNavMode, kNavNone);
    // A frame without tabs changes the current mode but leaves the last mode that had tabs as it
    // was.
    EXPECT_EQ(creationLastTabMode, kNavNew);
    for (int i = 0; i < spriteListCount(); ++i)
        EXPECT_STRNE(spriteListGet(i)->atlasTexture->name, "toptab_0");
}

TEST_F(Creation, TheResetRunsItsNineStepsInOrder) {
    creationSetNameCheckReset([] { calls().push_back("name check"); });
    // The names stand in the order of the reset steps, eight of them; the name check, which has
    // its own setter, runs before them and makes nine.
    const char* names[kResetStepCount] = {"origin", "archetype", "powers", "body", "costume", "power cust",
                                          "registration", "preview"};
    static const char* const* s_names = names;
    creationSetResetStep(kResetOrigin, [] { calls().push_back(s_names[0]); });
    creationSetResetStep(kResetArchetype, [] { calls().push_back(s_names[1]); });
    creationSetResetStep(kResetPowers, [] { calls().push_back(s_names[2]); });
    creationSetResetStep(kResetBody, [] {
        calls().push_back(s_names[3]);
        for (float& v : creation().bodySliders) v = 0.5f;  // the body model's defaults
    });
    creationSetResetStep(kResetCostume, [] { calls().push_back(s_names[4]); });
    creationSetResetStep(kResetPowerCust, [] { calls().push_back(s_names[5]); });
    creationSetResetStep(kResetRegistration, [] { calls().push_back(s_names[6]); });
    creationSetResetStep(kResetPreview, [] { calls().push_back(s_names[7]); });
    // A reference, so the checks after the reset read the live state and not a copy taken before
    // it.
    CreationState& s = creation();
    s.roreduzaro = 1;
    s.origin = s.playstyle = s.archetype = &kOrigin;
    s.primarySet = s.firstPower = &kSet;
    s.enteringGame[0] = s.enteringGame[1] = true;
    creationNavMode = kNavEdit;
    creationTabFlash = 0xFF;
    const CBox box = {1, 1, 5, 5};
    setCreationToolTip(&box, "SomeTip");
    // Makes sure the tip was really queued; otherwise the count of 0 after the reset would prove
    // nothing.
    ASSERT_EQ(toolTipCount(), 1);
    creationReset();
    EXPECT_EQ(calls(), (std::vector<std::string>{"name check", "origin", "archetype", "powers", "body", "costume",
                                                 "power cust", "registration", "preview"}));
    EXPECT_EQ(s.roreduzaro, 0);
    // The hooks for the origin and archetype only log here, so these null pointers come from
    // creationReset itself.
    EXPECT_EQ(s.origin, nullptr);
    EXPECT_EQ(s.playstyle, nullptr);
    EXPECT_EQ(s.archetype, nullptr);
    EXPECT_EQ(s.primarySet, nullptr);
    EXPECT_EQ(s.firstPower, nullptr);
    EXPECT_FALSE(s.enteringGame[0] || s.enteringGame[1]);
    // The body hook wrote 0.5 to each slider, so a 0 in the first one shows that the reset clears
    // it after the body step has run. Cleared any earlier, it would read 0.5 like its neighbour.
    EXPECT_EQ(s.bodySliders[0], 0.0f);
    EXPECT_EQ(s.bodySliders[1], 0.5f);
    EXPECT_EQ(creationNavMode, kNavNew);
    EXPECT_EQ(creationTabFlash, 0u);
    EXPECT_EQ(toolTipCount(), 0);
}

// ---- The critter editor's bar

class NavBar : public CreationFixture {
protected:
    void SetUp() override {
        CreationFixture::SetUp();
        calls().clear();
        menu(MENU_NPC_COSTUME);
        static const char* const labels[] = {"AAAA", "BBBB", "CCCC", "DDDD"};
        // The four steps have consecutive menu numbers and only the first label, the hero's. The
        // braces leave the other label null, which the skin test relies on.
        for (int i = 0; i < 4; ++i) {
            CreationNavStep step{};
            step.menu = MENU_PCC_POWERS + i;
            step.labels[0] = labels[i];
            bar.steps.push_back(step);
        }
        bar.steps[0].onLeave = [] { calls().push_back("leave 0"); };
        bar.steps[1].onPass = [] { calls().push_back("pass 1"); };
        bar.steps[2].onPass = [] { calls().push_back("pass 2"); };
        bar.steps[3].onEnter = [] { calls().push_back("enter 3"); };
        bar.steps[3].onLeave = [] { calls().push_back("leave 3"); };
        bar.steps[0].onEnter = [] { calls().push_back("enter 0"); };
    }
    // Labels 24 wide at the art book's advance, 150 between them, from x 7 (end pieces 8 high).
    static int rowX(int row) { return 7 + 174 * row + 80; }
    // A new fixture object is made for each test, so the hidden and disabled hooks set on this bar
    // do not carry over, unlike the static call log.
    CreationNavBar bar;
};

TEST_F(NavBar, AJumpForwardRunsLeavePassAndEnterAndAJumpBackNoPass) {
    pointer(rowX(3), 12, true);
    EXPECT_EQ(drawCreationNavBar(&bar, 0, 0), 1);
    // Row 0 is left, rows 1 and 2 lie between and are passed, and row 3 is entered. On the way
    // back rows 1 and 2 still have their pass hooks, so their absence from the log shows that they
    // were not run.
    EXPECT_EQ(calls(), (std::vector<std::string>{"leave 0", "pass 1", "pass 2", "enter 3"}));
    EXPECT_EQ(bar.current, 3);
    EXPECT_EQ(menuRequested(), MENU_PCC_POWERS + 3);
    calls().clear();
    pointer(rowX(0), 12, true);
    EXPECT_EQ(drawCreationNavBar(&bar, 3, 3), 1);
    EXPECT_EQ(calls(), (std::vector<std::string>{"leave 3", "enter 0"}));
}

TEST_F(NavBar, DisabledAndCurrentRowsTakeNoClickAndHiddenRowsTakeNoRoom) {
    bar.steps[2].disabled = [] { return 1; };
    pointer(rowX(2), 12, true);
    EXPECT_EQ(drawCreationNavBar(&bar, 0, 0), 0);
    pointer(rowX(0), 12, true);
    EXPECT_EQ(drawCreationNavBar(&bar, 0, 0), 0);
    EXPECT_TRUE(uitest::ArtFixture::asked("CCNAV_NonSelected_Mid"));
    EXPECT_TRUE(uitest::ArtFixture::asked("CCNAV_H_Selected_Round"));
    // With row 1 hidden, row 2's place is taken by row 3 (row 2 still disabled).
    bar.steps[1].hidden = [] { return 1; };
    calls().clear();
    // The visible rows are now 0, 2 and 3, so the third place, at x 7 + 348 + 80 = 435, holds row
    // 3. The jump still runs the pass hooks of the hidden row 1 and the disabled row 2.
    pointer(rowX(2), 12, true);
    EXPECT_EQ(drawCreationNavBar(&bar, 0, 0), 1);
    EXPECT_EQ(bar.current, 3);
    EXPECT_EQ(calls(), (std::vector<std::string>{"leave 0", "pass 1", "pass 2", "enter 3"}));
}

TEST_F(NavBar, TheSkinPicksTheArtAndAMissingLabelFallsBackToTheHeros) {
    menuMessagesSetUiSkin(1);
    bar.steps[0].labels[1] = "VVVV";
    // Besides moving the pointer away, this empties the record of printed text, so the list below
    // holds just the labels of this one frame.
    pointer(0, 0);
    drawCreationNavBar(&bar, 0, 1);
    EXPECT_TRUE(uitest::ArtFixture::asked("CCNAV_V_Default_Round"));
    EXPECT_TRUE(uitest::ArtFixture::asked("CCNAV_V_Selected_Arrow_R"));
    std::vector<std::string> texts;
    for (const uitest::PrintedText& p : uitest::artBook().printed) texts.push_back(p.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"VVVV", "BBBB", "CCCC", "DDDD"}));
    EXPECT_EQ(uitest::artBook().printed[1].top, 0xff9900ffu);  // the highlighted row in the villain colour
}

}  // namespace
