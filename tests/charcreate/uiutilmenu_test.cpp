// The classic menus' chrome: the skin colour table, the background's cross-fade, the blue frame
// at small sizes, the glow arrows, check bars (a disabled bar never clicks), the large bar, the
// colour-cycle button's channels, Accept and Cancel, and the title bar's growth.
#include "creationfixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/uiart.h"

namespace {

using creationtest::CreationFixture;
using uitest::artBook;
using uitest::drawn;
using uitest::findDrawn;

// Draws the menu widgets with made-up art sizes and a scripted pointer, then checks the recorded
// sprites, the printed text and the returned click codes. A test first registers the art whose
// size matters, then calls pointer, which sets position, click and held state and starts an empty
// record, then draws. After that, countDrawn and findDrawn look at what was drawn, while asked
// tells which art names were requested. Fades, colour cycles and the title bar keep their state
// between draws, so repeated calls in one test stand for successive frames.
class UtilMenu : public CreationFixture {
protected:
    void SetUp() override {
        CreationFixture::SetUp();
        menu(MENU_COMBINE_SPEC);
    }
    static int countDrawn(const std::string& name) {
        int n = 0;
        for (const uitest::Drawn& d : drawn())
            if (d.name == name) ++n;
        return n;
    }
};

// Skin 3 has the same colours as skin 0, and -1 shows that a number outside the table falls back
// to skin 0's row.
TEST_F(UtilMenu, SkinColoursFollowTheSkinAndUnknownSkinsTakeTheFirst) {
    struct Case {
        int skin;
        uint32_t normalBase, selectedEdge, sliderActive;
    } cases[] = {
        {0, 0x0061D9FF, 0x00D919FF, 0x00FF00FF}, {1, 0x580008FF, 0xFCA91AFF, 0xFF0000FF},
        {2, 0x424242FF, 0xE0FF00FF, 0xA0A0A0FF}, {3, 0x0061D9FF, 0x00D919FF, 0x00FF00FF},
        {-1, 0x0061D9FF, 0x00D919FF, 0x00FF00FF},
    };
    for (const Case& c : cases) {
        uiSetSkinColorsFor(c.skin);
        EXPECT_EQ(creationSkinColors.normalBase, c.normalBase) << c.skin;
        EXPECT_EQ(creationSkinColors.selectedEdge, c.selectedEdge) << c.skin;
        EXPECT_EQ(creationSkinColors.sliderActive, c.sliderActive) << c.skin;
        EXPECT_EQ(creationSkinColors.disabledHighlight, 0xFFFFFF22u) << c.skin;
    }
    // Without an argument the colours follow the skin last set through menuMessagesSetUiSkin.
    menuMessagesSetUiSkin(1);
    uiSetSkinColors();
    EXPECT_EQ(creationSkinColors.normalTextBottom, 0xFCE290FFu);
}

// Each draw moves a running fade on by 1/40 = 0.025, whichever texture is passed. The very first
// background appears at once, with the fade already at 1.
TEST_F(UtilMenu, TheBackgroundFadesOnceAndIgnoresNewTexturesMeanwhile) {
    AtlasTex* night = uiArt("background_night.tga");
    AtlasTex* dawn = uiArt("background_dawn.tga");
    pointer(0, 0);
    drawMenuBackground(nullptr);
    EXPECT_EQ(menuBackgroundFade(), 1.0f);
    EXPECT_EQ(countDrawn("background_skyline_normal.tga"), 1);
    pointer(0, 0);
    drawMenuBackground(night);
    EXPECT_FLOAT_EQ(menuBackgroundFade(), 0.025f);
    // Both drawn: the old one over the new, nearly opaque.
    const auto list = drawn();
    ASSERT_NE(findDrawn(list, "background_skyline_normal.tga"), nullptr);
    ASSERT_NE(findDrawn(list, "background_night.tga"), nullptr);
    // The low byte of a colour is its alpha. At a fade of 0.025 the old texture keeps about 0.975
    // * 255 = 248, just above the 0xF0 (240) asked for.
    EXPECT_GT(findDrawn(list, "background_skyline_normal.tga")->rgba[0] & 0xFF, 0xF0u);
    for (int i = 0; i < 10; ++i) drawMenuBackground(dawn);  // ignored while the fade runs
    // One draw of night and ten of dawn make 11 * 0.025 = 0.275, so the ignored texture still
    // advances the fade.
    EXPECT_FLOAT_EQ(menuBackgroundFade(), 0.275f);
    int frames = 0;
    // The remaining 0.725 takes 0.725 / 0.025 = 29 draws. The test allows one more or less for
    // float rounding, and the limit of 100 keeps a stuck fade from hanging it.
    while (menuBackgroundFade() < 1 && frames < 100) {
        drawMenuBackground(night);
        ++frames;
    }
    EXPECT_NEAR(frames, 29, 1);  // forty units end to end
    // The record is emptied here, as the loop above drew night many times and the count below must
    // cover a single frame.
    pointer(0, 0);
    drawMenuBackground(night);  // the current texture never restarts a fade
    EXPECT_EQ(menuBackgroundFade(), 1.0f);
    EXPECT_EQ(countDrawn("background_night.tga"), 1);
    drawMenuBackground(dawn);  // taken now that the fade is over
    EXPECT_FLOAT_EQ(menuBackgroundFade(), 0.025f);
}

TEST_F(UtilMenu, ABlueFrameTwoCornersWideHasNoMiddleStripsAndASmallerOneShrinksItsCorners) {
    art("frame_blue_4px_25r_UL.tga", 25, 25);
    art("frame_blue_4px_horiz.tga", 4, 4);
    art("frame_blue_4px_vert.tga", 4, 4);
    art("white", 8, 8);
    pointer(0, 0);
    // Two 25-pixel corners fill 50 exactly, leaving 0 pixels for the lines and for the white
    // middle.
    drawBlueFrame(kBlueFrame25, 100, 100, 10, 50, 50, 0xFFFFFFFFu, 0x000000FFu);
    EXPECT_EQ(countDrawn("frame_blue_4px_horiz.tga"), 0);
    EXPECT_EQ(countDrawn("frame_blue_4px_vert.tga"), 0);
    EXPECT_EQ(countDrawn("white"), 0);
    // Half as large: corners, top, left and right lines at half scale; the bottom line keeps 4 pixels.
    pointer(0, 0);
    drawBlueFrame(kBlueFrame25, 100, 100, 10, 25, 40, 0xFFFFFFFFu, 0x000000FFu);
    const auto list = drawn();
    const uitest::Drawn* ul = findDrawn(list, "frame_blue_4px_25r_UL.tga");
    ASSERT_NE(ul, nullptr);
    EXPECT_FLOAT_EQ(ul->w, 12.5f);
    const uitest::Drawn* left = findDrawn(list, "frame_blue_4px_vert.tga", 0);
    ASSERT_NE(left, nullptr);
    EXPECT_FLOAT_EQ(left->w, 2.0f);
    EXPECT_EQ(countDrawn("frame_blue_4px_horiz.tga"), 0);  // 25 wide: still no room across
    pointer(0, 0);
    // Now the height is the smaller side, and the 60 pixels of width leave room for the horizontal
    // lines. Both use the same art, so they are told apart by draw order: top first, then bottom.
    drawBlueFrame(kBlueFrame25, 100, 100, 10, 60, 20, 0xFFFFFFFFu, 0x000000FFu);
    const auto wide = drawn();
    const uitest::Drawn* top = findDrawn(wide, "frame_blue_4px_horiz.tga", 0);
    const uitest::Drawn* bottom = findDrawn(wide, "frame_blue_4px_horiz.tga", 1);
    ASSERT_NE(top, nullptr);
    ASSERT_NE(bottom, nullptr);
    EXPECT_NEAR(top->h, 1.6f, 1e-3f);  // cs = 20 / 50
    EXPECT_FLOAT_EQ(bottom->h, 4.0f);
    EXPECT_FLOAT_EQ(bottom->y, 120.0f - 1.0f);  // y + height - trunc(4 cs)
}

// Only the frame's corners and lines change to the tintable names; the background piece keeps its
// plain name in skin 2 as well.
TEST_F(UtilMenu, TheTintableArtIsAskedForInTheOtherSkins) {
    menuMessagesSetUiSkin(2);
    pointer(0, 0);
    drawBlueFrame(kBlueFrame12, 0, 0, 1, 100, 100, 0xFFFFFFFFu, 0);
    EXPECT_TRUE(asked("frame_blue_4px_12r_UL_tintable.tga"));
    EXPECT_TRUE(asked("frame_blue_4px_horiz_tintable.tga"));
    EXPECT_TRUE(asked("frame_blue_background_UL.tga"));
}

TEST_F(UtilMenu, ALockedGlowArrowNeverGlowsOrClicksAndARightLabelEndsAtTheButton) {
    art("next_locked_button_R.tga", 40, 30);
    art("next_button_R.tga", 40, 30);
    art("next_fade_tail_R.tga", 20, 30);
    pointer(500, 300, true);
    // The pointer is on the arrow and clicking, so the result 0 comes from the locked flag alone.
    EXPECT_EQ(drawGlowArrowButton(500, 300, 10, 1, 1, true, "GoString"), 0);
    EXPECT_TRUE(asked("next_locked_button_R.tga"));
    EXPECT_EQ(countDrawn("next_button_R_glow.tga"), 0);
    // Unlocked and hovered: the glow takes the button's place, and the click counts.
    pointer(500, 300, true);
    EXPECT_EQ(drawGlowArrowButton(500, 300, 10, 1, 1, false, "GoString"), 1);
    EXPECT_EQ(countDrawn("next_button_R_glow.tga"), 1);
    EXPECT_EQ(countDrawn("next_button_R.tga"), 0);
    for (const char* label : {"Go", "AMuchLongerLabel"}) {
        pointer(0, 0);
        drawGlowArrowButton(500, 300, 10, 1, 1, false, label);
        ASSERT_EQ(artBook().printed.size(), 1u);
        const uitest::PrintedText& p = artBook().printed[0];
        // The label's start plus its width must give the same 480 for a short and a long text, so
        // a longer label starts further left. The width is measured at the scale the text was
        // printed with, since that scale may differ from label to label.
        EXPECT_FLOAT_EQ(p.x + uiTextWidth(kUiFontDemi12, p.xScale, p.text.c_str()), 500 - 20.0f) << label;
        EXPECT_EQ(p.top, 0xFFFF00FFu);
    }
}

// A click on a bar that is disabled or not clickable is lowered to a hover, so callers can still
// react to the pointer. Holding the button is reported even on a disabled bar: disabled with held
// gives kUtilHeld, disabled with a click gives kUtilHover.
TEST_F(UtilMenu, ADisabledCheckBarReportsHoverButNeverAClick) {
    art("checkbar_frame_lg_L_bulb.tga", 20, 20);
    struct Case {
        bool disabled, clickable, held, click;
        int result;
    } cases[] = {
        {false, true, false, true, kUtilClicked}, {false, true, true, false, kUtilHeld},
        {true, true, false, true, kUtilHover},    {true, true, true, false, kUtilHeld},
        {false, false, false, true, kUtilHover},  {true, true, false, false, kUtilHover},
    };
    for (const Case& c : cases) {
        pointer(150, 200, c.click, c.held);
        EXPECT_EQ(drawCheckBar(100, 200, 10, 1, 120, "OptionString", false, c.clickable, c.disabled, false, false,
                               nullptr),
                  c.result)
            << c.disabled << c.clickable << c.held << c.click;
    }
}

// The bar is both checked and disabled, and disabled wins: the fill takes disabledBase and the
// frame is the unselected one.
TEST_F(UtilMenu, ACheckedDisabledBarDrawsWithTheDisabledPalette) {
    pointer(0, 0);
    drawCheckBar(100, 200, 10, 1, 120, "OptionString", true, true, true, false, false, nullptr);
    const auto list = drawn();
    const uitest::Drawn* meat = findDrawn(list, "checkbar_meat_base_MID.tga");
    ASSERT_NE(meat, nullptr);
    EXPECT_EQ(meat->rgba[0], creationSkinColors.disabledBase);
    EXPECT_TRUE(asked("checkbar_frame_lg_L_bulb.tga"));
    EXPECT_FALSE(asked("checkbar_frame_lg_selected_L_bulb.tga"));
}

TEST_F(UtilMenu, AnInactiveLargeCheckBarNeverReportsAndUsesTheUnselectedPalette) {
    art("checkbar_frame_lg_L.tga", 20, 20);
    pointer(200, 300, true, true);
    // Both calls pass the same checked state; only the flag after it differs. With it set, even a
    // click with the button held returns kUtilNothing, not a hover as on the small bar.
    EXPECT_EQ(drawCheckBarLarge(200, 300, 10, 1, 160, "ChoiceString", true, true, 0xFFFFFFFFu, kUiFontDefault, false),
              kUtilNothing);
    EXPECT_FALSE(asked("checkbar_frame_lg_selected_L.tga"));
    pointer(200, 300, true);
    EXPECT_EQ(drawCheckBarLarge(200, 300, 10, 1, 160, "ChoiceString", true, false, 0xFFFFFFFFu, kUiFontDefault, false),
              kUtilClicked);
}

// With the pointer away, the button's own two colours show: the last argument at corners 0 and 3,
// the first at 1 and 2. Hovering starts the cycle, which runs on 12 channels, three for each of
// the four corners.
TEST_F(UtilMenu, ColourCycleChannelsStayInRangeAndTurnAtTheEnds) {
    pointer(0, 0);
    drawColorCycleTextButton(0x112233FFu, 100, 100, 5, 1, "Shiny", 0x445566FFu);
    const uint32_t* corners = colorCycleCorners();
    EXPECT_EQ(corners[0], 0x445566FFu);
    EXPECT_EQ(corners[1], 0x112233FFu);
    EXPECT_EQ(corners[2], 0x112233FFu);
    EXPECT_EQ(corners[3], 0x445566FFu);
    bool sawTop = false, sawBottom = false;
    for (int frame = 0; frame < 2000; ++frame) {
        pointer(110, 95);
        drawColorCycleTextButton(0x112233FFu, 100, 100, 5, 1, "Shiny", 0x445566FFu);
        for (int i = 0; i < 12; ++i) {
            const int v = colorCycleChannels()[i];
            ASSERT_GE(v, 0);
            ASSERT_LE(v, 255);
            // One channel touching an end is enough. The range checks above are fatal, so a
            // channel that ran past 0 or 255 instead of turning would stop the test on that frame.
            sawTop = sawTop || v == 255;
            sawBottom = sawBottom || v == 0;
        }
    }
    EXPECT_TRUE(sawTop);
    EXPECT_TRUE(sawBottom);
    const int* ch = colorCycleChannels();
    // Corner 0 is packed from the first three channels, red in the top byte, with alpha fixed at
    // 0xFF.
    EXPECT_EQ(colorCycleCorners()[0], uint32_t(ch[0]) << 24 | uint32_t(ch[1]) << 16 | uint32_t(ch[2]) << 8 | 0xFF);
}

// At height 741, x = 966 lies on Accept, 60 on Cancel and 500 on neither. A disabled button still
// answers a click, but with a different value, so a caller must compare with the exact bit and not
// merely test for nonzero.
TEST_F(UtilMenu, AcceptAndCancelReportClicksOnDisabledButtonsInTheirOwnBits) {
    struct Case {
        int flags, x;
        int result;
    } cases[] = {
        {0, 966, kAcceptClicked},
        {kAcceptDisabled, 966, kAcceptClickedDisabled},
        {0, 60, kCancelClicked},
        {kAcceptDisabled | kCancelDisabled, 60, kCancelClickedDisabled},
        {kAcceptDisabled | kCancelDisabled, 500, 0},
    };
    for (const Case& c : cases) {
        pointer(c.x, 741, true);
        EXPECT_EQ(drawAcceptCancelButtons(c.flags, 1, 1), c.result) << c.flags << " at " << c.x;
    }
}

TEST_F(UtilMenu, TheTitleBarGrowsFromTheDotAndIsClippedUntilFull) {
    art("titlebar_dot.tga", 20, 20);
    art("titlebar_frame_cap_R.tga", 30, 40);
    pointer(0, 0);
    drawTitleBar(100, 100, "Title", 1, true);
    // Half the 20-pixel dot and the 30-pixel cap give 40, and the first draw adds 30 of growth.
    EXPECT_FLOAT_EQ(titleBarWidth(), 40.0f + 30.0f);  // dot half and cap, then one unit of growth
    // A clip set while the bar is growing must be taken off before the draw returns, or it would
    // also cut whatever is drawn next.
    EXPECT_EQ(clipperGetCount(), 0);
    const float full = uiTextWidth(kUiFontTitle18, 1.5f, "Title") + 30 + 10;
    // The final argument is true only on the first draw; these draws pass false and carry on from
    // the width reached. The bar must stop exactly at full, not grow past it.
    for (int i = 0; i < 10; ++i) drawTitleBar(100, 100, "Title", 1, false);
    EXPECT_FLOAT_EQ(titleBarWidth(), full);
}

}  // namespace
