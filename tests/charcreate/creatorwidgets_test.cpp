// The new creator's controls: the arrow tab's disabled and snapping fades, the selection tab's
// lit, display-only and sweep behaviour, the circular button's "_0" picture, Next and Back's
// labels and tooltips, the shared tooltip's expiry, entry textures, and the step bar and buttons
// as sprite goldens in the three skins.
#include "creationfixture.h"

#include <gtest/gtest.h>

#include <string>

#include "ui/uiart.h"

namespace {

using creationtest::CreationFixture;
using uitest::artBook;
using uitest::drawn;
using uitest::findDrawn;

class CreatorWidgets : public CreationFixture {
protected:
    void SetUp() override {
        CreationFixture::SetUp();
        menu(MENU_ORIGIN);
        art("arrowtab_tip_0", 20, 40);
        art("roundlongtab_tip_0", 20, 40);
        art("selectiontabsharp_mid", 10, 48);
    }
    // The frame's first sprite of the art, copied (none: a nameless record).
    static uitest::Drawn sprite(const std::string& name) {
        const auto list = drawn();
        const uitest::Drawn* d = findDrawn(list, name);
        return d ? *d : uitest::Drawn{};
    }
    static bool drew(const std::string& name) { return !sprite(name).name.empty(); }
    static SelectionEntry entry(const char* name, const char* help = nullptr) {
        SelectionEntry e{};
        e.name = name;
        e.help = help;
        return e;
    }
};

TEST_F(CreatorWidgets, ADisabledArrowTabFadesAndShowsItsTooltipButNeitherGrowsNorReports) {
    SelectionEntry e = entry("GoString", "GoTip");
    pointer(500, 400, true, true);
    EXPECT_EQ(drawArrowTab(&e, 500, 400, 10, 150, 1, 0, kArrowDisabled), kCreatorNothing);
    EXPECT_EQ(e.fade, 0.5f);
    EXPECT_TRUE(creationToolTipShown());
    EXPECT_TRUE(played("N_PopHover"));
    EXPECT_FALSE(played("N_Select"));
    EXPECT_FALSE(drew("arrowtab_tip_0"));  // the round shape without arrow flags
    const uitest::Drawn round = sprite("roundlongtab_tip_0");
    ASSERT_FALSE(round.name.empty());
    EXPECT_FLOAT_EQ(round.h, 40.0f);  // scale 1: not grown
    EXPECT_EQ(round.rgba[0], 0x666666FFu);
    // Enabled: hover grows it by 5%, held shrinks that by 5%, a click plays the select sound.
    SelectionEntry f = entry("GoString");
    pointer(500, 400);
    EXPECT_EQ(drawArrowTab(&f, 500, 400, 10, 150, 1, 0, 0), kCreatorHover);
    EXPECT_FLOAT_EQ(sprite("roundlongtab_tip_0").h, 42.0f);
    pointer(500, 400, false, true);
    EXPECT_EQ(drawArrowTab(&f, 500, 400, 10, 150, 1, 0, 0), kCreatorHeld);
    pointer(500, 400, true);
    EXPECT_EQ(drawArrowTab(&f, 500, 400, 10, 150, 1, 0, 0), kCreatorClicked);
    EXPECT_TRUE(played("N_Select"));
}

TEST_F(CreatorWidgets, FlagFourSnapsTheFadeWithoutTheHoverSound) {
    SelectionEntry e = entry("GoString");
    pointer(500, 400);
    drawArrowTab(&e, 500, 400, 10, 150, 1, 0, kArrowSnapFade);
    EXPECT_EQ(e.fade, 1.0f);
    EXPECT_FALSE(played("N_PopHover"));
    pointer(0, 0);
    drawArrowTab(&e, 500, 400, 10, 150, 1, 0, kArrowSnapFade);
    EXPECT_EQ(e.fade, 0.0f);
}

TEST_F(CreatorWidgets, ASelectedSelectionTabIsLitWithoutHoverAndLeavesSilently) {
    SelectionEntry e = entry("ChoiceString");
    for (int i = 0; i < 3; ++i) {
        pointer(0, 0);
        EXPECT_EQ(drawSelectionTab(&e, true, 300, 300, 10, 300, 1, 0, 1, 0), kCreatorNothing);
    }
    EXPECT_EQ(e.fade, 1.0f);
    EXPECT_FALSE(played("N_MouseEnter"));
    // The mouse passes over and leaves: the tab stays lit and makes no sound.
    pointer(310, 300);
    EXPECT_EQ(drawSelectionTab(&e, true, 300, 300, 10, 300, 1, 0, 1, 0), kCreatorHover);
    pointer(0, 0);
    drawSelectionTab(&e, true, 300, 300, 10, 300, 1, 0, 1, 0);
    EXPECT_EQ(e.fade, 1.0f);
    EXPECT_FALSE(played("N_MouseExit"));
    // A tab that is not selected sounds on the way in and on the way out.
    SelectionEntry f = entry("ChoiceString");
    pointer(310, 300);
    drawSelectionTab(&f, false, 300, 300, 10, 300, 1, 0, 1, 0);
    EXPECT_TRUE(played("N_MouseEnter"));
    pointer(310, 300);
    drawSelectionTab(&f, false, 300, 300, 10, 300, 1, 0, 1, 0);
    pointer(0, 0);
    drawSelectionTab(&f, false, 300, 300, 10, 300, 1, 0, 1, 0);
    EXPECT_TRUE(played("N_MouseExit"));
}

TEST_F(CreatorWidgets, ADisplayOnlySelectionTabReportsHoverOnlyAndNeverAnimates) {
    SelectionEntry e = entry("ChoiceString");
    for (MouseEvent ev : {widgettest::leftEvent(310, 300, kMouseClick), widgettest::leftEvent(310, 300, kMouseDoubleClick)}) {
        widgettest::mouseFrame(310, 300, {ev});
        EXPECT_EQ(drawSelectionTab(&e, false, 300, 300, 10, 300, 1, kSelDisplayOnly, 1, 0), kCreatorHover);
        EXPECT_EQ(e.fade, 0.0f);
    }
    SelectionEntry f = entry("ChoiceString");
    widgettest::mouseFrame(310, 300, {widgettest::leftEvent(310, 300, kMouseDoubleClick)});
    EXPECT_EQ(drawSelectionTab(&f, false, 300, 300, 10, 300, 1, 0, 1, 0), kCreatorDoubleClicked);
}

TEST_F(CreatorWidgets, TheSweepRunsATenthOfItsCycleAndRepeats) {
    SelectionEntry e = entry("ChoiceString");
    int lit = 0, restarts = 0;
    float last = 0;
    for (int frame = 0; frame < 102; ++frame) {
        pointer(0, 0);
        drawSelectionTab(&e, true, 300, 300, 10, 300, 1, kSelSweep, 1, 0);
        if (drew("white")) ++lit;
        if (e.flash < last) ++restarts;
        last = e.flash;
    }
    // 0.1 a unit: lit for ten units (a third of a second), the cycle 51 units (1.7 s).
    EXPECT_EQ(restarts, 2);
    EXPECT_GE(lit, 18);  // nine or ten frames a cycle, as the sum of tenths lands
    EXPECT_LE(lit, 20);
}

TEST_F(CreatorWidgets, ACircularButtonFallsBackToTheZeroPicture) {
    static const char* known[] = {"icon_power_blast_0", "circulartab_0.tga", "circulartab_1.tga",
                                  "circulartab_2.tga"};
    uiArtSetLookup([](const char* name) -> AtlasTex* {
        for (const char* k : known)
            if (std::string(name) == k) return uitest::fakeArt(name);
        return uitest::fakeArt("white");
    });
    SelectionEntry e = entry("BlastString");
    e.pictures[0] = "icon_power_blast";
    pointer(0, 0);
    drawCircularButton(&e, 200, 200, 10, 1, 0xFFFFFFFFu, 0, nullptr);
    EXPECT_TRUE(drew("icon_power_blast_0"));
    SelectionEntry none = entry("NothingString");
    none.pictures[0] = "icon_unknown";
    pointer(0, 0);
    drawCircularButton(&none, 200, 200, 10, 1, 0xFFFFFFFFu, kCircleBase, nullptr);
    EXPECT_FALSE(drew("white"));  // no icon: the base alone
    EXPECT_TRUE(drew("circulartab_0.tga"));
    // Entry textures: a picture that resolves to the white stand-in is no texture.
    SelectionEntry loaded{};
    loaded.pictures[0] = "icon_power_blast_0";
    loaded.pictures[2] = "icon_unknown";
    selectionEntryLoadTextures(&loaded);
    EXPECT_NE(loaded.textures[0], nullptr);
    EXPECT_EQ(loaded.textures[1], nullptr);
    EXPECT_EQ(loaded.textures[2], nullptr);
    uiArtSetLookup(&uitest::fakeArt);
}

TEST_F(CreatorWidgets, NextAlwaysReadsNextAndTheCallersKeyIsItsTooltip) {
    creationNavMode = kNavNone;
    pointer(969, 741);
    drawNextBackButtons(1, 0, "PickAPowerTip");
    ASSERT_FALSE(artBook().printed.empty());
    EXPECT_EQ(artBook().printed[0].text, "NextString");
    EXPECT_TRUE(creationToolTipShown());
    EXPECT_STREQ(creationToolTip()->key, "PickAPowerTip");
}

TEST_F(CreatorWidgets, TheSharedTooltipLeavesTheListTheFrameNothingSetsIt) {
    const CBox box = {10, 10, 20, 20};
    setCreationToolTip(&box, "SomeTip");
    creationToolTipExpire();
    EXPECT_EQ(toolTipCount(), 1);  // set this frame: kept
    creationToolTipExpire();
    EXPECT_EQ(toolTipCount(), 0);
}

// The step bar over an origin and the Next and Back buttons, as one frame's sprites, in each skin
// (the check bar is drawn with it: its colours follow the skin).
class StepBarGolden : public CreatorWidgets, public ::testing::WithParamInterface<int> {};

TEST_P(StepBarGolden, MatchesItsGolden) {
    menuMessagesSetUiSkin(GetParam());
    uiSetSkinColors();
    art("toptab_0", 122, 60);
    static const SelectionEntry origin{};
    creation().origin = &origin;
    creationTabFlash = 1u << MENU_COSTUME;
    pointer(82 + 124 * 2, 40);
    drawCreationScreenBase(kNavNew);
    drawNextBackButtons(0, 0, nullptr);
    drawNextBackButtons(1, 0, nullptr);
    drawCheckBar(100, 600, 10, 1, 200, "OptionString", GetParam() == 1, true, false, false, false, nullptr);
    creationFrameTidy();
    uitest::expectSpriteGolden("charcreate_stepbar_skin" + std::to_string(GetParam()) + ".txt");
}

INSTANTIATE_TEST_SUITE_P(Skins, StepBarGolden, ::testing::Values(0, 1, 2));

}  // namespace
