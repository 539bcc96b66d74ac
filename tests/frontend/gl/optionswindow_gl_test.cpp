// The options window's graphics and sound page on the front-end screen, drawn on the driver
// with the box-glyph face, the advanced rows shown, and two injected renderers: one that can do
// nothing and one that can do everything; and the key-mapping page in the game with two
// commands, one bound. Golden pictures of each.
#include "frontend/optionswindow.h"

#include "../../app/keymapcommands.h"
#include "app/keymap.h"

#include "font/smffixture.h"
#include "frontend/useroptions.h"
#include "graphics/gfxsettings.h"
#include "ui/gl/uigl.h"
#include "ui/uifont.h"
#include "ui/uiwindows.h"
#include "widgets/uitooltip.h"

#include <string>

namespace {

// Draws the options window into a frame and compares it with stored pictures. SetUp puts the
// fonts, options, windows and button art into a known state, and the page helpers draw the window
// twice, since a page is adjusted only after the first draw has built it. The tests differ in the
// capabilities they inject, the menu they run under and the tab they show. Without a display SetUp
// stops early, so each test checks ready() before it draws.
class OptionsPageGl : public uigl::GlUi<smftest::SmfFixture> {
protected:
    void SetUp() override {
        GlUi::SetUp();
        if (!ready()) return;
        savedBody_ = bodyFont;
        savedDefault_ = defaultFont;
        // Both global fonts point at the fixture's face until TearDown puts the saved ones back.
        bodyFont = defaultFont = mono_;
        optionsResetForTests();
        optionsWindowResetForTests();
        gfxSettingsReset();
        windowsResetForTests();
        menu(MENU_LOGIN);
        windowInitAll(true);
        useWhiteDefault();
        // Dark row bars, so that the words on them show.
        for (const char* piece : {"L", "MID", "R"})
            for (const char* layer : {"highlight", "meat", "shadow", "dropshadow"}) {
                // Three pieces by four layers give twelve textures, such as
                // "GenericButton_rest_MID_meat.tga".
                const std::string name = std::string("GenericButton_rest_") + piece + "_" + layer + ".tga";
                art(name.c_str(), 16, 32);
                paint(uiArt(name.c_str()), 0x202838FF);
            }
    }
    void TearDown() override {
        // TearDown also runs after a skipped test. The saved fonts are still empty then, and
        // restoring them would overwrite the real globals.
        if (ready()) {
            optionsWindowResetForTests();
            optionsResetForTests();
            windowsResetForTests();
            toolTipsResetForTests();
            bodyFont = savedBody_;
            defaultFont = savedDefault_;
        }
        GlUi::TearDown();
    }
    std::vector<uint8_t> gamePage(int tab) {
        optionCapsInject(OptionCaps{});
        // Replaces the login menu that SetUp chose.
        menu(MENU_GAME);
        windowSetDims(kOptionsWindowId, 100, 20, 824, 730);
        windowSetMode(kOptionsWindowId, kWdwOpen);
        spriteListReset();
        optionsWindowDraw();  // builds and opens
        optionsWindowOnTab(tab);
        // Drops the first draw's sprites; otherwise the frame would hold the window twice, with
        // the earlier tab underneath.
        spriteListReset();
        optionsWindowDraw();
        return uigl::drawFrame(gl_);
    }
    // The capabilities go in before the first draw, which builds the page.
    std::vector<uint8_t> page(const OptionCaps& caps) {
        optionCapsInject(caps);
        windowSetDims(kOptionsWindowId, 100, 20, 824, 730);
        windowSetMode(kOptionsWindowId, kWdwOpen);
        spriteListReset();
        optionsWindowDraw();  // builds and opens
        optionsWorking().working.showAdvanced = 1;
        spriteListReset();
        optionsWindowDraw();
        return uigl::drawFrame(gl_);
    }
    TTDrawContext savedBody_{}, savedDefault_{};
};

TEST_F(OptionsPageGl, GraphicsPageWithNoCapabilities) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    const std::vector<uint8_t> rgba = page(OptionCaps{});
    // No tab was picked, so this pins the graphics page as the one a reset window opens on.
    EXPECT_EQ(optionsWindowState().tab, kOptionsTabGraphics);
    EXPECT_TRUE(vtrtest::matchesGolden("frontend_options_caps_none", rgba, uigl::kWidth, uigl::kHeight));
}

TEST_F(OptionsPageGl, GraphicsPageWithEveryCapability) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    // A capability not set here keeps its default, so a new field must be added below to appear in
    // this picture.
    OptionCaps all{};
    all.geometryBuffers = all.anisotropy = all.shadowMaps = all.cubemaps = all.ambient = true;
    all.desaturate = all.dof = all.bloom = all.ati = all.physicsHardware = true;
    all.sound3D = all.keyboardLights = true;
    all.maxAnisotropy = 16;
    all.maxSamples = 8;
    all.waterLevel = 4;
    all.maxRenderTarget = 8192;
    all.videoMemoryMb = 2048;
    const std::vector<uint8_t> rgba = page(all);
    EXPECT_TRUE(vtrtest::matchesGolden("frontend_options_caps_all", rgba, uigl::kWidth, uigl::kHeight));
}

TEST_F(OptionsPageGl, KeyMappingPageInTheGame) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    const KeymapServices saved = keymapServices();
    keymapResetForTests();
    optionsWindowInstall();
    keymaptest::addCategory("Moving", {{"jump", "Jump"}, {"crouch", "Crouch"}});
    // Only "jump" gets a key, so the page shows a bound and an unbound command.
    keybind_setKey(36, keybindGameProfile(), 0, "jump", 0, false);  // J
    keymapRefresh();
    const std::vector<uint8_t> rgba = gamePage(kOptionsTabKeys);
    // The picture is already in rgba, so the keymap can be cleared before the comparison. The
    // saved services go back last, after the reset.
    keymapResetForTests();
    keybindClearProfile(keybindGameProfile());
    keymapSetServices(saved);
    EXPECT_TRUE(vtrtest::matchesGolden("frontend_options_keymapping", rgba, uigl::kWidth, uigl::kHeight));
}

}  // namespace
