// The options window: the front end's single page, the resolution and refresh lists from the
// display modes, Apply's buff settings and sends, Cancel giving the window colour back, the
// pulse while the graphics need Apply, Defaults, closing that keeps the changes, and the
// sub-headers' sentences.
#include "frontend/optionswindow.h"

#include "optionsfixture.h"
#include "../ui/glyphtexts.h"

#include "app/displaymode.h"
#include "core/language/msgformat.h"
#include "core/language/msgstore.h"
#include "frontend/useroptions.h"
#include "graphics/gfxsettings.h"
#include "net/packet.h"
#include "protocol/clientcomm.h"
#include "support/settingsfolder.h"
#include "ui/uiwindows.h"
#include "widgets/uitooltip.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace uitest;

// 1024 x 768 stands twice, so its refresh list has two rates to choose between. 1920 x 1080 has
// the rate 0 alone, which makes it a known mode with an empty refresh list.
const PlatDisplayMode kModes[] = {{1024, 768, 32, 60}, {1024, 768, 32, 75}, {1280, 1024, 32, 60},
                                  {1920, 1080, 32, 0}};

// A display driver answered from fixed data, so the lists don't depend on the machine's own
// screen. The current mode is the desktop mode, 1920 x 1080 at 60.
DisplayDriver testDriver() {
    DisplayDriver d;
    d.desktopMode = [](PlatDisplayMode* m) {
        *m = {1920, 1080, 32, 60};
        return true;
    };
    d.currentMode = d.desktopMode;
    d.mode = [](int index, PlatDisplayMode* m) {
        // Indices 0 to 3 give a mode; any other returns false and leaves *m as it was.
        if (index < 0 || index >= int(std::size(kModes))) return false;
        *m = kModes[index];
        return true;
    };
    return d;
}

class OptionsWindow : public OptionsFixture {
protected:
    void SetUp() override {
        OptionsFixture::SetUp();
        // Static, because the window code is handed a pointer to it: the driver has to outlive
        // SetUp, until TearDown passes nullptr.
        static const DisplayDriver driver = testDriver();
        winSetDisplayDriver(&driver);
        optionCapsInject(OptionCaps{});
        // A new packet for each test, so that bits left by an earlier one can't satisfy the check
        // that Apply sent something.
        commNewInputPacket();
    }
    void TearDown() override {
        winSetDisplayDriver(nullptr);
        commNewInputPacket();
        OptionsFixture::TearDown();
    }
    static OptionsWorking& K() { return optionsWorking(); }
    static OptionsWindowState& S() { return optionsWindowState(); }
    // Builds and opens directly, without touching the window's mode. Tests about opening or
    // closing set the mode themselves and let optionsWindowDraw act on it.
    static void open() {
        optionsWindowBuild();
        optionsWindowOpen();
    }
    // Matches the whole text and gives -1 when there is none. A result of 1 or more therefore
    // means found, and not as the desktop's entry at the front.
    static int indexOf(const char* text) {
        for (size_t i = 0; i < S().resolutionTexts.size(); ++i)
            if (S().resolutionTexts[i] == text) return int(i);
        return -1;
    }
    vtrtest::ScopedSettingsFolder settings_;
};

TEST_F(OptionsWindow, TheFrontEndShowsOnlyTheGraphicsPage) {
    // With the mode open, the draw below has to build and open the page by itself; the test calls
    // neither optionsWindowBuild nor optionsWindowOpen.
    windowSetMode(kOptionsWindowId, kWdwOpen);
    menu(MENU_LOGIN);
    optionsWindowOnTab(kOptionsTabWindows);
    optionsWindowDraw();
    EXPECT_EQ(S().tab, kOptionsTabGraphics);
    EXPECT_TRUE(S().built);
    EXPECT_TRUE(S().opened);
    menu(MENU_GAME);
    optionsWindowOnTab(kOptionsTabWindows);
    optionsWindowDraw();
    EXPECT_EQ(S().tab, kOptionsTabWindows);
}

TEST_F(OptionsWindow, ResolutionListAndRefreshRates) {
    open();
    // The desktop first, every mode, then the windowed entry.
    ASSERT_GE(S().resolutionTexts.size(), 5u);
    // rfind with position 0 tests the start alone, so what follows the size in the desktop's entry
    // is left open.
    EXPECT_EQ(S().resolutionTexts.front().rfind("1920 x 1080 ", 0), 0u);
    EXPECT_EQ(S().resolutionTexts.back(), "OptionsWindowed");
    EXPECT_GE(indexOf("1024 x 768"), 1);
    // Refresh rates of a mode, 0 left out; the current one's index, else the first's, else -1.
    EXPECT_EQ(resolutionRefreshList(1024, 768, 75), 1);
    // The list is a side effect of the call: resolutionRefreshList fills refreshTexts and returns
    // the index to select in it.
    EXPECT_EQ(S().refreshTexts, (std::vector<std::string>{"60", "75"}));
    EXPECT_EQ(resolutionRefreshList(1024, 768, 85), 0);
    // The size is known but its one rate is 0, so the index is 0 over an empty list. A caller
    // can't take 0 to mean that an entry exists.
    EXPECT_EQ(resolutionRefreshList(1920, 1080, 60), 0);
    EXPECT_TRUE(S().refreshTexts.empty());
    EXPECT_EQ(resolutionRefreshList(640, 480, 60), -1);

    // Choosing a mode goes full screen with that mode's size and its refresh list.
    optionsWindowChooseResolution(indexOf("1024 x 768"));
    EXPECT_EQ(K().working.screenX, 1024);
    EXPECT_EQ(K().working.screenY, 768);
    EXPECT_EQ(K().working.fullScreen, 1);
    EXPECT_TRUE(S().refreshShown);
    EXPECT_EQ(optStateRefreshRate(), kRowNormal);
    // Index 1 of the list {"60", "75"} that choosing 1024 x 768 has just filled.
    optionsWindowChooseRefresh(1);
    EXPECT_EQ(K().working.refreshRate, 75);
    // The windowed entry: the window's size, and no refresh list or row.
    optionsWindowChooseResolution(indexOf("OptionsWindowed"));
    EXPECT_EQ(K().working.fullScreen, 0);
    EXPECT_EQ(K().working.screenX, 1024);  // the fixture's forced size
    EXPECT_FALSE(S().refreshShown);
    EXPECT_EQ(optStateRefreshRate(), kRowHidden);
}

TEST_F(OptionsWindow, ApplyBuildsBuffSettingsAndKeepsBitsNoRowEdits) {
    // Bits 1, 7, 9 and 23 have no row; bit 11 (group stacking 1) is replaced.
    const uint32_t before = 1u << 1 | 1u << 7 | 1u << 9 | 1u << 11 | 1u << 23;
    // Stored before open(), which reads the option into the working values: bit 11 arrives as
    // stacking[1] == 1.
    optionSet(kOptionIdBuffSettings, int(before), false);
    open();
    EXPECT_EQ(K().stacking[1], 1);
    // Each buff window has eight bits, and stacking takes two of them, at offsets 3 and 4. For
    // window 1 a value of 1 is bit 8 + 3 = 11 and a value of 2 is bit 8 + 4 = 12, so the old bit
    // must go when the new one is set.
    K().stacking[1] = 2;
    optionsWindowApply();
    const uint32_t after = uint32_t(optionGet(kOptionIdBuffSettings));
    EXPECT_TRUE(after & (1u << 12));
    EXPECT_FALSE(after & (1u << 11));
    EXPECT_EQ(after & (1u << 1 | 1u << 7 | 1u << 9 | 1u << 23), 1u << 1 | 1u << 7 | 1u << 9 | 1u << 23);
    // Every option went to the server.
    EXPECT_GT(commInputPacket()->stream.bitLength, 0u);
    // A table of single settings against their bits.
    struct Case {
        int window, setting;
        uint32_t bit;
    } cases[] = {{0, 0, 1u << 0}, {0, 2, 1u << 2}, {1, 5, 1u << 13}, {2, 6, 1u << 22}, {2, 3, 1u << 19}};
    // The expected bit is window * 8 + setting: window 1 with setting 5 gives 13, window 2 with
    // setting 6 gives 22.
    for (const Case& c : cases) {
        OptionsWorking& k = K();
        // Clears what the case before switched on; otherwise its bit would be in this value too.
        for (int b = 0; b < 3; ++b) k.hideAuto[b] = k.noBlink[b] = k.stacking[b] = k.hideNumbers[b] = k.hideAll[b] = 0;
        // Setting 3 falls through to the last choice, stacking, where the value 1 written below
        // stands for offset 3.
        int* field = c.setting == 0 ? k.hideAuto : c.setting == 2 ? k.noBlink : c.setting == 5 ? k.hideNumbers
                     : c.setting == 6 ? k.hideAll : k.stacking;
        field[c.window] = 1;
        EXPECT_EQ(optionsBuffSettingsValue(0), c.bit) << c.window << "/" << c.setting;
    }
}

TEST_F(OptionsWindow, ApplySetsBubbleColoursAndPetSay) {
    open();
    K().bubbleText[0] = 1, K().bubbleText[1] = 0, K().bubbleText[2] = 0;
    K().bubbleBack[0] = 0, K().bubbleBack[1] = 0, K().bubbleBack[2] = 1;
    K().petSayMode = 2;
    optionsWindowApply();
    // Red text and blue background show the byte order: red in the top byte, then green and blue,
    // with a full alpha of 0xFF in the lowest.
    EXPECT_EQ(uint32_t(optionGet(kOptionIdChatBubbleColor1)), 0xFF0000FFu);
    EXPECT_EQ(uint32_t(optionGet(kOptionIdChatBubbleColor2)), 0x0000FFFFu);
    // One working value feeds two options: mode 2 leaves pet say enabled and also turns on the
    // team's pet say.
    EXPECT_EQ(optionGet(kOptionIdChatDisablePetSay), 0);
    EXPECT_EQ(optionGet(kOptionIdChatEnablePetTeamSay), 1);
}

TEST_F(OptionsWindow, CancelGivesTheWindowColourBack) {
    windowSetAllColors(10, 20, 30, 200);
    // Read from the status window, not the options window, since the colour rows recolour the
    // other windows as well.
    const uint32_t opening = windowGetColor(kWdwStatus);
    windowSetMode(kOptionsWindowId, kWdwOpen);
    optionsWindowOnTab(kOptionsTabWindows);
    optionsWindowDraw();
    ASSERT_TRUE(S().opened);
    optionsWindowOnTab(kOptionsTabWindows);
    K().windowColour[0] = 1.0f;  // the red slider moved
    // Drawing carries the slider's value to the windows at once, without Apply, which is why
    // Cancel has something to take back.
    optionsWindowDraw();
    EXPECT_NE(windowGetColor(kWdwStatus), opening);
    optionSetf(kOptionIdMouseSpeed, 1.7f, false);  // a row of its own: edited in place
    optionsWindowCancel();
    EXPECT_EQ(windowGetColor(kWdwStatus), opening);
    EXPECT_FLOAT_EQ(optionGetf(kOptionIdMouseSpeed), 1.0f);
    EXPECT_FALSE(S().opened);
    EXPECT_EQ(windowGetMode(kOptionsWindowId), kWdwShrinking);
}

TEST_F(OptionsWindow, ApplyNowPulsesWhileTheGraphicsNeedApply) {
    open();
    EXPECT_FALSE(graphicsNeedApply());
    // The choice changes the working settings alone. They differ from the live ones until Apply,
    // and that difference is what graphicsNeedApply reports.
    optionsWindowChooseResolution(indexOf("1280 x 1024"));
    EXPECT_TRUE(graphicsNeedApply());
    optionsWindowApply();
    EXPECT_FALSE(graphicsNeedApply());
    // Texture levels and shadow modes also need it.
    K().working.mipLevel += 1;
    // The level is put back after this check, so that the shadow mode alone causes the next true.
    EXPECT_TRUE(graphicsNeedApply());
    K().working.mipLevel -= 1;
    K().working.shadowMode = 3;
    EXPECT_TRUE(graphicsNeedApply());
    // The pulse: sin(2 pi t) brightens towards 255 and darkens towards 0.
    const uint32_t c = 0x80402011;
    EXPECT_EQ(optionsPulseColour(c, 0.0), c);
    // Whole turns drop out: 12.25 is a quarter turn, where the sine is 1 and each colour byte
    // reaches 255. The lowest byte, 0x11, is alpha and stays.
    EXPECT_EQ(optionsPulseColour(c, 12.25), 0xFFFFFF11u);
    // At three quarters the sine is -1 and the colour bytes reach 0; the mask leaves alpha out of
    // the comparison.
    EXPECT_EQ(optionsPulseColour(c, 0.75) & 0xFFFFFF00u, 0u);
}

TEST_F(OptionsWindow, ClosingOtherwiseKeepsTheChanges) {
    windowSetMode(kOptionsWindowId, kWdwOpen);
    optionsWindowDraw();
    K().working.gamma = 1.7f;
    // Closed by its mode, with neither Apply nor Cancel called. The next draw notices it, and that
    // draw makes the changed gamma live.
    windowSetMode(kOptionsWindowId, kWdwShrinking);
    optionsWindowDraw();
    EXPECT_FALSE(S().opened);
    GfxSettings live{};
    gfxGetSettings(&live);
    EXPECT_FLOAT_EQ(live.gamma, 1.7f);
}

TEST_F(OptionsWindow, DefaultsResetTheGraphicsPage) {
    open();
    K().working.gamma = 2.0f;
    K().windowScale = 0.8f;
    K().bubbleText[1] = 0.5f;
    optionsWindowDefaults();
    GfxSettings d{};
    gfxGetDefaultSettings(&d);
    EXPECT_EQ(K().working.mipLevel, d.mipLevel);
    // Read from the live settings: Defaults takes effect without a call to Apply.
    EXPECT_FLOAT_EQ(gfxLiveSettings().gamma, 1.0f);
    EXPECT_FLOAT_EQ(K().windowScale, 1.0f);
    EXPECT_FLOAT_EQ(K().bubbleText[1], 0.004f);
    EXPECT_FLOAT_EQ(K().bubbleBack[0], 1.0f);
    // The working scale is the default plus 0.0005. The tolerance of 1e-6 is far below that
    // offset, so the check fails if the offset is lost.
    EXPECT_NEAR(K().renderScale, d.renderScaleX + 0.0005f, 1e-6f);
}

TEST_F(OptionsWindow, SubHeadersDrawTheSentenceOfTheirKey) {
    MessageStore* saved = localizedGetMainStore();
    MessageStore* store = msCreate(false);
    initMessageStore(store, 0, nullptr);
    msLoadFromMemory(store,
                     "\"OptionShadowMapAdvanced\", \"Shadow detail\"\r\n"
                     "\"OptionAmbientAdvanced\", \"Ambient detail\"\r\n"
                     "\"OptionsGraphicsAdvanced\", \"More graphics\"\r\n");
    localizedSetMainStore(store);
    OptionCaps caps{};
    caps.shadowMaps = caps.ambient = true;
    optionCapsInject(caps);
    menu(MENU_LOGIN);
    windowSetMode(kOptionsWindowId, kWdwOpen);
    optionsWindowDraw();  // builds and opens
    // Set after the first draw, because opening fills the working values and would overwrite them.
    K().working.showAdvanced = K().working.shadowMapShowAdvanced = K().working.ambientShowAdvanced = 1;
    K().working.shadowMode = 2;
    // Tall enough for the whole page, so that no row is clipped away.
    windowSetDims(kOptionsWindowId, 0, 0, 824, 3000);
    // Created after the first draw, so that the texts come from the draw with the advanced parts
    // showing.
    GlyphTexts drawn;
    optionsWindowDraw();
    const std::vector<std::string> texts = drawn.take();
    for (const char* sentence : {"Shadow detail", "Ambient detail", "More graphics"})
        EXPECT_THAT(texts, testing::Contains(std::string(sentence))) << sentence;
    EXPECT_THAT(texts, testing::Not(testing::Contains(std::string("%s")))) << "a format drawn as it stands";
    // The main store is shared by the whole program, so the former one goes back before this one
    // is destroyed; otherwise later lookups would read a freed store.
    localizedSetMainStore(saved);
    destroyMessageStore(store);
}

}  // namespace
