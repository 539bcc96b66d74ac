// The option rows: slider arithmetic around a default at 80 %, the custom rows' words, cycles
// and clamps against injected renderer capabilities, row states, clicks drawn through the
// engine, and saving and restoring a table without sending anything.
#include "frontend/optionrows.h"

#include "optionsfixture.h"

#include "core/language/msgstore.h"
#include "frontend/optionswindow.h"
#include "frontend/useroptions.h"
#include "graphics/gfxsettings.h"
#include "net/packet.h"
#include "protocol/clientcomm.h"
#include "ui/uiwindows.h"
#include "widgets/uimouse.h"
#include "widgets/uitooltip.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace uitest;

// Fixture for the row tests: the base class resets options, window state and graphics settings
// before each test, so a test sets just the fields its rows read. Expected texts are message keys
// such as "TextureQualityMedium".
class OptionRows : public OptionsFixture {
protected:
    // Display functions return the row's label and value in one string, split by a newline, and
    // this keeps the value. With no newline, find gives npos, npos + 1 wraps to 0, and the whole
    // text comes back.
    static std::string value(OptionDisplayFn fn, UserOption* o = nullptr, void* var = nullptr) {
        const std::string text = fn(o, var);
        return text.substr(text.find('\n') + 1);
    }
    // Walks the table up to its end row. With id 0 the label alone decides; with an id, a labelled
    // row must match both, while a row without a label matches on the id. Gives nullptr when
    // nothing fits, so callers assert before using the row.
    static OptionRow* findRow(OptionRow* rows, const char* label, int id = 0) {
        for (OptionRow* r = rows; !optionRowEnd(*r); ++r)
            if ((r->label && std::strcmp(r->label, label) == 0 && (!id || r->optionId == id)) ||
                (id && r->optionId == id && !r->label))
                return r;
        return nullptr;
    }
    // Hands out a reference, so a write through it is what the display, adjust and state functions
    // see next, and their own writes show up here.
    static GfxSettings& W() { return optionsWorking().working; }
};

// The scale has two straight pieces that meet at the default: 1 to 20 fills positions 0 to 0.8,
// and 20 to 400 fills the last fifth. Both directions of the conversion must agree on that joint.
TEST_F(OptionRows, SliderWithDefaultInsideTheRangeSitsAtEightyPercentAndSnaps) {
    // The mouse scroll speed: 1 to 400, default 20.
    EXPECT_FLOAT_EQ(optionSliderPos(20, 1, 20, 400), 0.8f);
    EXPECT_FLOAT_EQ(optionSliderPos(1, 1, 20, 400), 0.0f);
    EXPECT_FLOAT_EQ(optionSliderPos(400, 1, 20, 400), 1.0f);
    struct Case {
        float p, want;
    } cases[] = {
        {0.781f, 20}, {0.8f, 20}, {0.819f, 20},               // the snap band
        {0.4f, 1 + 19 * 0.4f * 1.25f},                          // below the default
        {0.9f, 20 + (0.9f - 0.8f) * 5 * 380},                   // above it
        {0.0f, 1}, {1.0f, 400},
    };
    // Worked through: 0.4 gives 1 + 19 * 0.5 = 10.5, and 0.9 gives 20 + 0.1 * 5 * 380 = 210.
    // Without the snap, 0.781 would give about 19.5 and 0.819 about 56, so the band matters most
    // just above the default.
    for (const Case& c : cases) EXPECT_NEAR(optionSliderFromPos(c.p, 1, 20, 400), c.want, 0.01f) << c.p;
    // A default at an end: the line, snapping within 2 % of that end.
    EXPECT_FLOAT_EQ(optionSliderFromPos(0.99f, 0, 1, 1), 1);
    EXPECT_FLOAT_EQ(optionSliderFromPos(0.5f, 0, 1, 1), 0.5f);
    // The plain line would give 0.004 + 0.01 * 0.996, about 0.014; being within the band at the
    // low end, it lands on the default exactly.
    EXPECT_FLOAT_EQ(optionSliderFromPos(0.01f, 0.004f, 0.004f, 1), 0.004f);
    // An empty range, where minimum, default and maximum are all 3, answers 0 instead of dividing
    // by a zero width, even for a value outside it.
    EXPECT_FLOAT_EQ(optionSliderPos(5, 3, 3, 3), 0);

    // Through the real row: the value column's number and colour.
    OptionRow* scroll = findRow(optionsControlsRows(), "MouseScrollSpeedText");
    ASSERT_NE(scroll, nullptr);
    optionSetf(81, 20, false);  // a float option on an integer slider
    char label[64], text[64];
    uint32_t colour = 0;
    optionRowTexts(*scroll, label, 64, text, 64, &colour, 0xFFFFFFFF);
    EXPECT_STREQ(text, "20");
    EXPECT_EQ(colour, kRowDefaultColour);
    // Position 0.9 works out at 210, and the row must store that in the option itself. As 210 is
    // above the default of 20, the next call for texts changes the colour.
    optionRowSetSliderValue(*scroll, optionSliderFromPos(0.9f, 1, 20, 400));
    EXPECT_FLOAT_EQ(optionGetf(81), 210);
    optionRowTexts(*scroll, label, 64, text, 64, &colour, 0xFFFFFFFF);
    EXPECT_EQ(colour, kRowAboveDefaultColour);
    // A float row shows a whole percentage.
    OptionRow* delay = findRow(optionsGeneralRows(), "TooltipDelay");
    optionSetf(58, 0.6f, false);
    optionRowTexts(*delay, label, 64, text, 64, &colour, 0xFFFFFFFF);
    EXPECT_STREQ(text, "60%");
}

// Nearest is by plain distance: 0.3 is 0.05 from 0.25 but 0.2 from 0.5, and 0.9 is 0.1 from 1 but
// 0.15 from 0.75.
TEST_F(OptionRows, NotchedSlidersTakeTheNearestNotch) {
    const OptionNotchRange r{0, 0, 1, kNotchLengthFactor, 5, {0, 0.25f, 0.5f, 0.75f, 1}};
    EXPECT_FLOAT_EQ(optionNotchNearest(r, 0.3f), 0.25f);
    EXPECT_FLOAT_EQ(optionNotchNearest(r, 0.9f), 1.0f);
    // With a notch count of 0 there is nothing to snap to, and the result is the range's second
    // value, 0.5, not the 0.9 passed in.
    const OptionNotchRange none{0, 0.5f, 1, kNotchLengthFactor, 0, {}};
    EXPECT_FLOAT_EQ(optionNotchNearest(none, 0.9f), 0.5f);
}

TEST_F(OptionRows, TextureQualityByVideoMemory) {
    OptionCaps caps{};
    struct Case {
        int memory, mip;
        const char* want;
    } cases[] = {
        {768, -1, "TextureQualityVeryHighNotRecommended"}, {769, -1, "TextureQualityVeryHigh"},
        {768, 0, "TextureQualityHighNotRecommended"},      {512, 1, "TextureQualityMediumNotRecommended"},
        {513, 1, "TextureQualityMedium"},                  {256, 3, "TextureQualityVeryLow"},
    };
    // The memory limits are exclusive: exactly 768 MB still carries the warning at mip -1 and 769
    // does not, and 512 against 513 does the same at mip 1. The lowest quality, mip 3, shows no
    // warning at 256.
    for (const Case& c : cases) {
        caps.videoMemoryMb = c.memory;
        optionCapsInject(caps);
        W().mipLevel = c.mip;
        EXPECT_EQ(value(&optDisplayTexture), c.want) << c.memory << " " << c.mip;
    }
    caps.videoMemoryMb = 512;
    optionCapsInject(caps);
    // Character textures are named one step apart from world textures: mip 1 reads as High here,
    // while the same number read as Medium in the table above.
    W().characterMipLevel = 1;
    EXPECT_EQ(value(&optDisplayCharTexture), "TextureQualityHighNotRecommended");
    // The steps wrap: -1 goes to 3, 0 to 4.
    W().mipLevel = -1;
    optAdjustTexture(nullptr, nullptr);
    EXPECT_EQ(W().mipLevel, 3);
    W().characterMipLevel = 0;
    optAdjustCharTexture(nullptr, nullptr);
    EXPECT_EQ(W().characterMipLevel, 4);
}

// Asking for the display text also clamps the stored size. A 2048 target allows at most size 1, a
// 4096 target allows 2, and 1024 leaves just 0.
TEST_F(OptionRows, ShadowMapSizeIsLimitedByTheLargestTarget) {
    OptionCaps caps{};
    struct Case {
        int target, size, stored;
        const char* want;
    } cases[] = {
        {2048, 2, 1, "OptionShadowMapSize_Medium"}, {4096, 2, 2, "OptionShadowMapSize_Large"},
        {1024, 2, 0, "OptionShadowMapSize_Small"},  {1024, 1, 0, "OptionShadowMapSize_Small"},
    };
    for (const Case& c : cases) {
        caps.maxRenderTarget = c.target;
        optionCapsInject(caps);
        // Set again for each case, because the display call may have lowered the previous one.
        W().shadowMapSize = c.size;
        EXPECT_EQ(value(&optDisplayShadowSize), c.want);
        EXPECT_EQ(W().shadowMapSize, c.stored);
    }
}

// Each step doubles the level, 1 to 2 to 4, until the injected maximum of 4 sends it back to 1.
// While the level is above 1 the bias row reads Smooth, and the bias chosen earlier, 0, must
// return once the level is 1 again.
TEST_F(OptionRows, AnisotropyForcesSmoothBiasAndGivesTheOldOneBack) {
    OptionCaps caps{};
    caps.anisotropy = true;
    caps.maxAnisotropy = 4;
    optionCapsInject(caps);
    W().texAniso = 1;
    W().texLodBias = 0;
    EXPECT_EQ(value(&optDisplayLodBias), "TextureLODBiasCrisp");
    optAdjustAniso(nullptr, nullptr);
    EXPECT_EQ(W().texAniso, 2);
    optAdjustAniso(nullptr, nullptr);
    EXPECT_EQ(W().texAniso, 4);
    EXPECT_EQ(value(&optDisplayAniso), "4x");
    EXPECT_EQ(value(&optDisplayLodBias), "TextureLODBiasSmooth");
    optAdjustAniso(nullptr, nullptr);  // at the maximum: back to 1
    EXPECT_EQ(W().texAniso, 1);
    EXPECT_EQ(W().texLodBias, 0);
    EXPECT_EQ(value(&optDisplayAniso), "TextureAnisoOff");
    // Writing the fields directly goes round the adjust function, so the bias stays at 1 beside a
    // level of 2. The display then names the clash in its text.
    W().texAniso = 2, W().texLodBias = 1;
    EXPECT_EQ(value(&optDisplayLodBias), "TextureLODBiasMediumNotWithAniso");
    // Not supported, or a maximum of 1: disabled (with the advanced rows shown).
    W().showAdvanced = 1;
    EXPECT_EQ(optStateAniso(), kRowNormal);
    caps.maxAnisotropy = 1;
    optionCapsInject(caps);
    EXPECT_EQ(optStateAniso(), kRowDisabled);
    // The card still lacks support at this point, so this shows that hidden takes precedence over
    // disabled.
    W().showAdvanced = 0;
    EXPECT_EQ(optStateAniso(), kRowHidden);
}

// The player row steps 1, 2, 4, 6, 0 and back to 1, while the villain row has no 1 and goes from 0
// to 2. Values off the cycle must rejoin it: 3 and 5 go to 2 on the player row, 3 goes to 4 on the
// villain row, and 7 goes to 0 on both.
TEST_F(OptionRows, ShowCyclesOfPlayerVillainAndOwnerRows) {
    struct Case {
        OptionAdjustFn adjust;
        int id;
        int from, to;
    } cases[] = {
        {&optAdjustShowPlayer, 59, 1, 2},  {&optAdjustShowPlayer, 59, 2, 4},  {&optAdjustShowPlayer, 59, 4, 6},
        {&optAdjustShowPlayer, 59, 6, 0},  {&optAdjustShowPlayer, 59, 0, 1},  {&optAdjustShowPlayer, 59, 7, 0},
        {&optAdjustShowPlayer, 59, 3, 2},  {&optAdjustShowPlayer, 59, 5, 2},  {&optAdjustShowVillain, 63, 2, 4},
        {&optAdjustShowVillain, 63, 4, 6}, {&optAdjustShowVillain, 63, 6, 0}, {&optAdjustShowVillain, 63, 0, 2},
        {&optAdjustShowVillain, 63, 3, 4}, {&optAdjustShowVillain, 63, 7, 0}, {&optAdjustOwnerName, 68, 0, 1},
        {&optAdjustOwnerName, 68, 1, 0},   {&optAdjustTeamComplete, 35, 2, 0}, {&optAdjustMousePitch, 69, 2, 0},
    };
    for (const Case& c : cases) {
        optionSet(c.id, c.from, false);
        c.adjust(optionFind(c.id), nullptr);
        EXPECT_EQ(optionGet(c.id), c.to) << c.id << " from " << c.from;
    }
    optionSet(61, 6, false);
    EXPECT_EQ(value(&optDisplayShowPlayer, optionFind(61)), "ShowWhenSelectedOrMouseOver");
    // The helper drops everything before the newline, so the label is checked on the raw text; 10
    // is the length of "PlayerName".
    EXPECT_EQ(std::string(optDisplayShowPlayer(optionFind(61), nullptr)).substr(0, 10), "PlayerName");
    // 5 is 4 + 1, a value the cycle never produces, and it must still read as always shown.
    optionSet(61, 5, false);
    EXPECT_EQ(value(&optDisplayShowPlayer, optionFind(61)), "ShowAlways");
    optionSet(61, 0, false);
    EXPECT_EQ(value(&optDisplayShowPlayer, optionFind(61)), "ShowHidden");
}

// The row's own variable holds the mode, and each click also writes two separate options. Mode 0
// sets the disable option, mode 2 sets the team option and mode 1 clears both, so the two are not
// on together.
TEST_F(OptionRows, PetSayAndStackingCycles) {
    int mode = 0;
    struct Case {
        int mode, disable, team;
    } cases[] = {{1, 0, 0}, {2, 0, 1}, {0, 1, 0}};
    // The cases depend on their order: mode is not reset between them, so each click starts from
    // the last result, 0 to 1 to 2 to 0.
    for (const Case& c : cases) {
        optAdjustPetSay(nullptr, &mode);
        EXPECT_EQ(mode, c.mode);
        EXPECT_EQ(optionGet(kOptionIdChatDisablePetSay), c.disable);
        EXPECT_EQ(optionGet(kOptionIdChatEnablePetTeamSay), c.team);
    }
    int choice = 2;
    optAdjustStacking(nullptr, &choice);
    EXPECT_EQ(choice, 0);
    EXPECT_EQ(value(&optDisplayStacking, nullptr, &choice), "DefaultStacking");
}

// Displaying the resolution also settles the scale: the snapped factor is written back to the
// slider and to the graphics settings, and the use flag goes off at full size.
TEST_F(OptionRows, RenderScaleSnapsToPowersOfTwoAndFractions) {
    OptionsWorking& k = optionsWorking();
    // The snapping works on pixels, so the screen size has to be set first. At 0.395 the width is
    // 505.6, close to 512, which gives 0.4; the height is snapped apart from it and stays at 404.
    // At 0.74 the width of 947 goes to 960 and the height of 758 to 768.
    k.screenWidth = 1280, k.screenHeight = 1024;
    struct Case {
        float in;
        const char* shown;
        float x;
        int use;
    } cases[] = {
        {0.995f, "1280x1024", 1.0f, 0},  // at the top: off
        {0.5f, "640x512", 0.5f, 1},      // a fraction already
        {0.395f, "512x404", 0.4f, 1},    // 512 / 1280 wide; the height has no power of two near
        {0.74f, "960x768", 0.75f, 1},    // within 0.02 of three quarters
    };
    for (const Case& c : cases) {
        k.renderScale = c.in;
        EXPECT_EQ(value(&optDisplay3DResolution), c.shown) << c.in;
        EXPECT_NEAR(W().renderScaleX, c.x, 1e-4f);
        EXPECT_NEAR(k.renderScale, c.x, 1e-4f);
        EXPECT_EQ(W().useRenderScale, c.use);
    }
}

// Notches are the sample counts 1, 2, 4, 8 and so on: 8 samples give four and 16 give five. 64
// would give seven by doubling, but the count stops at six. The index starts at 1, so 4x is 3 and
// 8x is 4, which is why the range's maximum equals the count.
TEST_F(OptionRows, AntialiasingNotchesFromTheSampleCount) {
    OptionCaps caps{};
    struct Case {
        int samples, notches, aa, index;
        const char* shown;
    } cases[] = {
        {8, 4, 4, 3, "4x"}, {16, 5, 1, 1, "AntialiasingOff"}, {64, 6, 8, 4, "8x"}, {1, 1, 4, 3, "DisabledOptionDisplay"},
    };
    for (const Case& c : cases) {
        caps.maxSamples = c.samples;
        optionCapsInject(caps);
        W().antiAliasing = c.aa;
        // Must follow both the injection and the chosen level, since it builds the range from the
        // first and the index from the second.
        optionsSetupAntialiasing();
        EXPECT_EQ(optionsWorking().aaRange.count, c.notches) << c.samples;
        EXPECT_EQ(optionsWorking().aaRange.max, float(c.notches));
        EXPECT_EQ(optionsWorking().aaIndex, c.index);
        EXPECT_EQ(value(&optDisplayAntialiasing), c.shown);
        EXPECT_EQ(optStateAntialiasing(), c.samples < 2 ? kRowDisabled : kRowNormal);
    }
    // The last case asked for 4 with one sample. Its index was still worked out as 3, but the
    // setting itself has to end at 1.
    EXPECT_EQ(W().antiAliasing, 1);  // no multisampling
}

// These display functions do more than name a preset: they write its detail settings into the
// working copy. The order of the steps matters, as each part inherits the switches the one before
// it left.
TEST_F(OptionRows, PresetsFromTheQualityShadowAndAmbientRows) {
    GfxSettings& w = W();
    // Ambient: the first notch the value lies under names the preset, which sets the details.
    w.ambientOptionScale = 0.4f;
    EXPECT_EQ(value(&optDisplayAmbient), "AmbientOptionBalanced");
    EXPECT_EQ(w.ambientStrength, 2);
    EXPECT_EQ(w.ambientResolution, 1);
    EXPECT_EQ(w.ambientBlur, 3);
    w.ambientOptionScale = 1;
    EXPECT_EQ(value(&optDisplayAmbient), "AmbientOptionUltra");
    EXPECT_EQ(w.ambientStrength, 4);
    // With both advanced switches on the details are the player's own.
    w.showAdvanced = w.ambientShowAdvanced = 1;
    w.ambientStrength = 1;
    // Called for its side effect alone: a preset would overwrite the strength of 1 just set.
    value(&optDisplayAmbient);
    EXPECT_EQ(w.ambientStrength, 1);
    // Shadows: mode 5 gives the large map.
    w.showAdvanced = 0;
    w.shadowMapShowAdvanced = 1;
    w.shadowMode = 5;
    EXPECT_EQ(value(&optDisplayShadowMode), "ShadowMode_Highest");
    EXPECT_EQ(w.shadowMapShowAdvanced, 0);
    EXPECT_EQ(w.shadowMapShader, 3);
    EXPECT_EQ(w.shadowMapSize, 2);
    EXPECT_EQ(w.shadowMapDistance, 2);
    // Quality: applied while the advanced rows are off, customised while they are on.
    w.graphicsQuality = 0;
    EXPECT_EQ(value(&optDisplayQuality), "OptionUgly");
    EXPECT_EQ(w.maxParticles, 100);
    EXPECT_EQ(optStateQuality(), kRowNormal);
    w.showAdvanced = 1;
    EXPECT_EQ(optStateQuality(), kRowCustomised);
}

TEST_F(OptionRows, CapabilitiesDisableOrHideRows) {
    GfxSettings& w = W();
    // Needed before any state is read, because an advanced row reports hidden, not disabled, while
    // this is 0.
    w.showAdvanced = 1;
    optionCapsInject(OptionCaps{});
    const OptionStateFn disabledWithout[] = {&optStateCubemap, &optStateWater, &optStateVbo, &optStateDof,
                                             &optStateBloom,   &optStateDesaturate, &optStateAgeia,
                                             &optStateShowAmbientAdvanced, &optStateHardwareLights};
    for (OptionStateFn f : disabledWithout) EXPECT_EQ(f(), kRowDisabled);
    EXPECT_EQ(value(&optDisplayWater), "DisabledOptionDisplay");
    EXPECT_EQ(value(&optDisplayBloom), "DisabledOptionDisplay");
    // The click is sent from 1 and not from 0, so that a result of 0 shows the option being forced
    // off.
    w.useBloom = 1;
    optAdjustBloom(nullptr, nullptr);
    EXPECT_EQ(w.useBloom, 0);  // stays off without bloom
    OptionCaps all{};
    all.cubemaps = all.geometryBuffers = all.dof = all.bloom = all.desaturate = all.ambient = true;
    all.waterLevel = 4;
    all.sound3D = true;
    optionCapsInject(all);
    for (OptionStateFn f : {&optStateCubemap, &optStateWater, &optStateVbo, &optStateDof, &optStateBloom})
        EXPECT_EQ(f(), kRowNormal);
    // With bloom available, 2 is the last step, and the click wraps round to 0.
    w.useBloom = 2;
    optAdjustBloom(nullptr, nullptr);
    EXPECT_EQ(w.useBloom, 0);
    // The ambient detail rows: hidden until asked for, the sub-rows off while strength is 0.
    EXPECT_EQ(optStateAmbientDetail(), kRowHidden);
    w.ambientShowAdvanced = 1;
    // Zero strength leaves the strength row itself usable, otherwise the player could not raise it
    // again; the rows that refine the effect are the ones disabled.
    w.ambientStrength = 0;
    EXPECT_EQ(optStateAmbientDetail(), kRowNormal);
    EXPECT_EQ(optStateAmbientSub(), kRowDisabled);
    EXPECT_EQ(optStateAmbient(), kRowCustomised);
    // 3-D sound.
    EXPECT_EQ(optState3DSound(), kRowNormal);
    all.sound3D = false;
    optionCapsInject(all);
    EXPECT_EQ(optState3DSound(), kRowDisabled);
}

// The geometry buffer row serves as the disabled example: without that capability a click must
// leave its setting at 0, and its text and colour must say so.
TEST_F(OptionRows, DisabledRowsIgnoreClicksAndHiddenRowsTakeNoSpace) {
    OptionRow* rows = optionsGraphicsRows();
    optionCapsInject(OptionCaps{});
    W().showAdvanced = 0;
    const int shown = optionRowsCountVisible(rows);
    W().showAdvanced = 1;
    EXPECT_GT(optionRowsCountVisible(rows), shown);
    OptionRow* vbo = nullptr;
    // Matched by its display function, since its label comes out of the display text.
    for (OptionRow* r = rows; !optionRowEnd(*r); ++r)
        if (r->display == &optDisplayVbo) vbo = r;
    ASSERT_NE(vbo, nullptr);
    W().enableVBOs = 0;
    optionRowClick(*vbo);
    EXPECT_EQ(W().enableVBOs, 0);
    char label[64], text[64];
    uint32_t colour = 0;
    optionRowTexts(*vbo, label, 64, text, 64, &colour, 0xFFFFFFFF);
    EXPECT_STREQ(label, "OptionUseGeometryBuffers");
    EXPECT_STREQ(text, "DisabledOptionDisplay");
    EXPECT_EQ(colour, kRowDisabledColour);
    // Laid out by the engine: hidden rows are not counted.
    EXPECT_EQ(optionRowsDraw(rows, 0, 0, 500, 0, 5000, 10, 1), optionRowsCountVisible(rows));
}

TEST_F(OptionRows, AClickOnTheValueTogglesTheOptionAndSends) {
    OptionRow* rows = optionsGeneralRows();
    OptionRow* tips = findRow(rows, "OptionToolTips");
    ASSERT_NE(tips, nullptr);
    optionSet(10, 0, false);
    // Find the row's line: rows before it that are shown, 22 units each.
    int n = 0;
    // Hidden rows take no line, so counting them would put the click too low.
    for (OptionRow* r = rows; r != tips; ++r)
        if (optionRowState(*r) != kRowHidden) ++n;
    const float width = 600;
    // The bottom edge of the row's line. With two shown rows before it, base is 66 and the click
    // at 61 falls inside the band from 44 to 66; across, it lands at 600 - 290 + 20 = 330, in the
    // value column.
    const float base = 22.0f * float(n) + 22;
    const MouseEvent click[1] = {{int(width - 290 + 20), int(base - 5), 0, kMouseClick, 0, 0}};
    mouseSetFrameForTests(click, 1, int(width - 290 + 20), int(base - 5));
    // A capture left over from earlier input would keep the row from taking the click.
    uiMouseCaptured = 0;
    // Drawing is also what handles the mouse, so the event has to be in place before this call.
    optionRowsDraw(rows, 0, 0, width, 0, 2000, 10, 1);
    EXPECT_EQ(optionGet(10), 1);
}

TEST_F(OptionRows, TooltipsOnlyForTranslatedKeysPreferringTheCardsOwn) {
    MessageStore* saved = localizedGetMainStore();
    MessageStore* store = msCreate(false);
    initMessageStore(store, 0, nullptr);
    msLoadFromMemory(store,
                     "\"MouseLookToolTip\", \"How fast the view turns\"\r\n"
                     "\"MouseLookToolTipATI\", \"How fast the view turns on this card\"\r\n"
                     "\"MousePitchOptionToolTip\", \"What the pitch does\"\r\n");
    localizedSetMainStore(store);
    // Runs once for an ordinary card and once for one with its own key. Just one of the two
    // translated rows has such a key, so the pitch row must fall back to its plain one.
    for (bool ati : {false, true}) {
        optionsWindowResetForTests();
        OptionCaps caps{};
        caps.ati = ati;
        optionCapsInject(caps);
        OptionRow* rows = optionsControlsRows();
        optionRowsBuildTooltips(rows);
        int tips = 0;
        for (OptionRow* r = rows; !optionRowEnd(*r); ++r) tips += r->tooltip != nullptr;
        // The count is the same in both rounds: the card's own text replaces the general one and
        // does not add a tooltip, and rows without a translated key get none.
        EXPECT_EQ(tips, 2);  // the slider and the custom row (by its display text's label)
        OptionRow* look = findRow(rows, "MouseLook");
        ASSERT_NE(look->tooltip, nullptr);
        EXPECT_STREQ(look->tooltip->key, ati ? "MouseLookToolTipATI" : "MouseLookToolTip");
    }
    optionsWindowResetForTests();
    // The earlier store goes back before the temporary one is destroyed, so the main store never
    // points at freed memory.
    localizedSetMainStore(saved);
    destroyMessageStore(store);
}

// Covers the three kinds of value a table can hold: float options, a whole-number option behind a
// custom row, and fields of the working graphics settings. Each is saved, changed and then
// expected back.
TEST_F(OptionRows, SaveAndRestoreAreUnsent) {
    OptionRow* controls = optionsControlsRows();
    OptionRow* graphics = optionsGraphicsRows();
    optionSetf(1, 1.5f, false);
    optionSetf(81, 30, false);
    optionSet(69, 1, false);
    W().gamma = 1.2f;
    W().showAdvanced = 0;
    W().screenX = 1280;
    optionRowsSave(controls);
    optionRowsSave(graphics);
    optionSetf(1, 0.7f, false);
    optionSetf(81, 300, false);
    optAdjustMousePitch(optionFind(69), nullptr);
    W().gamma = 2.5f;
    W().showAdvanced = 1;
    W().screenX = 640;
    // The packet is started and measured after the changes and just before the restore, so any
    // extra bits at the end could come from the restore alone.
    commNewInputPacket();
    const auto sentBefore = commInputPacket()->stream.bitLength;
    optionRowsRestore(controls);
    optionRowsRestore(graphics);
    EXPECT_FLOAT_EQ(optionGetf(1), 1.5f);
    EXPECT_FLOAT_EQ(optionGetf(81), 30);
    EXPECT_EQ(optionGet(69), 1);
    EXPECT_FLOAT_EQ(W().gamma, 1.2f);
    EXPECT_EQ(W().showAdvanced, 0);
    EXPECT_EQ(W().screenX, 1280);  // the never-shown rows keep the screen with the rest
    EXPECT_EQ(commInputPacket()->stream.bitLength, sentBefore);
}

}  // namespace
