// The options window's key-mapping page and the Windows page's extras: the player's bindings
// copied on opening, changes kept across pages and sent on Apply, undone on Cancel, a capture
// started by a click on the drawn page and stopped by leaving it, the sample bubble, and the
// mouse-tray copy.
#include "frontend/optionswindow.h"

#include "optionsfixture.h"
#include "../app/keymapcommands.h"

#include "app/input.h"
#include "app/keymap.h"
#include "app/services.h"
#include "core/earray.h"
#include "platform/settingsstore.h"
#include "protocol/clientcomm.h"
#include "protocol/gamesettings.h"
#include "support/settingsfolder.h"
#include "ui/uiwindows.h"
#include "widgets/uimouse.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kJ = 36, kK = 37;

struct Seen {
    KeyBindStore store{};
    std::vector<std::string> sent;
    std::vector<std::string> bubbles;
};
Seen* seen = nullptr;

class OptionsKeys : public OptionsFixture {
protected:
    void SetUp() override {
        OptionsFixture::SetUp();
        state_ = Seen{};
        seen = &state_;
        savedEntities_ = svcEntities();
        savedConnections_ = svcConnections();
        savedKeymap_ = keymapServices();
        keymapResetForTests();
        optionsWindowInstall();  // the page's drawing services
        KeymapServices keys = keymapServices();
        keys.sendKeyBindClear = [](const char* profile, int code, int modifier) {
            seen->sent.push_back("clear " + std::string(profile) + " " + std::to_string(code) + " " +
                                 std::to_string(modifier));
        };
        keymapSetServices(keys);
        EntityServices e = svcEntities();
        e.playerExists = [] { return true; };
        e.playerKeyBinds = []() -> KeyBindStore* { return &seen->store; };
        svcSetEntities(e);
        ConnectionServices c = svcConnections();
        c.sendKeyBind = [](const char* profile, int code, int modifier, int slot, const char* cmd) {
            seen->sent.push_back("bind " + std::string(profile) + " " + std::to_string(code) + " " +
                                 std::to_string(modifier) + " " + std::to_string(slot) + " " + cmd);
        };
        svcSetConnections(c);
        std::snprintf(state_.store.profileName, sizeof state_.store.profileName, "Modern");
        // The player has "jump" on J, stored as the server keeps it.
        keybind_setKey(kJ, keybindGameProfile(), 0, "jump", 0, false);
        state_.store.count = 1;
        state_.store.binds[0] = StoredKeyBind{kJ, 0, 0, 1, "jump"};
        keymaptest::addCategory("Moving", {{"jump", "Jump"}});
        keymapRefresh();
        inpClear();
        commNewInputPacket();
        gameSettingsResetForTests();
    }
    void TearDown() override {
        inpClear();
        keymapResetForTests();
        keybindClearProfile(keybindGameProfile());
        keymapSetServices(savedKeymap_);
        svcSetEntities(savedEntities_);
        svcSetConnections(savedConnections_);
        gameSettingsResetForTests();
        commNewInputPacket();
        seen = nullptr;
        OptionsFixture::TearDown();
    }
    static OptionsWindowState& S() { return optionsWindowState(); }
    static const char* boundTo(int code) {
        const char* text = keybindGameProfile()->keys[code].command[0];
        return text ? text : "";
    }
    // The drawn page, as the window pass draws it, with an optional click at (x, y).
    static void drawPage(int tab, float clickX = -1, float clickY = -1) {
        windowSetMode(kOptionsWindowId, kWdwOpen);
        if (!S().built) optionsWindowDraw();  // builds on page 0 and opens
        if (S().tab != tab) optionsWindowOnTab(tab);
        if (clickX >= 0) {
            const MouseEvent click[1] = {{int(clickX), int(clickY), 0, kMouseClick, 0, 0}};
            mouseSetFrameForTests(click, 1, int(clickX), int(clickY));
        } else {
            mouseSetFrameForTests(nullptr, 0, -100, -100);
        }
        uiMouseCaptured = 0;
        optionsWindowDraw();
        mouseSetFrameForTests(nullptr, 0, -100, -100);
    }
    // A click on the drawn primary key button of the page's first command starts its capture.
    static void clickPrimaryKey() {
        float x = 0, y = 0, z = 0, wd = 0, ht = 0, s = 1;
        windowGetDims(kOptionsWindowId, &x, &y, &z, &wd, &ht, &s, nullptr, nullptr);
        const float left = x + 10 * s, width = wd - 20 * s;
        const float bandTop = y + (30 + 72 + 6 + 24) * s;
        const float rowY = bandTop + 20 * s;  // under the category's title
        drawPage(kOptionsTabKeys, left + 10 * s + (width - 30 * s) * 0.4f, rowY + 9 * s);
    }
    // The capture takes K: pressed, then let go.
    static void pressK() {
        inpKeyEvent(kK, kInpKeyDown, 0, 0, 0);
        keymapCaptureFrame();
        inpClear();
        keymapCaptureFrame();
    }
    Seen state_;
    EntityServices savedEntities_;
    ConnectionServices savedConnections_;
    KeymapServices savedKeymap_;
    vtrtest::ScopedSettingsFolder settings_;
};

TEST_F(OptionsKeys, AClickOnTheDrawnPageCapturesAndLeavingThePageStopsIt) {
    drawPage(kOptionsTabKeys);
    ASSERT_TRUE(S().opened);
    EXPECT_TRUE(S().keymapReady);
    clickPrimaryKey();
    EXPECT_TRUE(keymapCaptureRunning());
    // A capture left running would keep every key from the bindings.
    optionsWindowOnTab(kOptionsTabGeneral);
    EXPECT_FALSE(keymapCaptureRunning());
    clickPrimaryKey();
    ASSERT_TRUE(keymapCaptureRunning());
    windowSetMode(kOptionsWindowId, kWdwShrinking);
    optionsWindowDraw();
    EXPECT_FALSE(keymapCaptureRunning());
}

TEST_F(OptionsKeys, ChangesOutliveAPageChangeAndApplySendsThem) {
    drawPage(kOptionsTabKeys);
    clickPrimaryKey();
    pressK();
    EXPECT_STREQ(boundTo(kK), "jump");
    EXPECT_STREQ(boundTo(kJ), "");
    optionsWindowOnTab(kOptionsTabWindows);
    EXPECT_NE(keymapChangeFlags(kK, 0), 0);
    optionsWindowApply();
    const std::vector<std::string> want = {"clear Modern 36 0", "bind Modern 37 0 0 jump"};
    EXPECT_EQ(seen->sent, want);
    EXPECT_EQ(keymapChangeFlags(kK, 0), 0);
    EXPECT_EQ(keymapChangeFlags(kJ, 0), 0);
}

TEST_F(OptionsKeys, CancelPutsTheBindingsBackAndSendsNoKey) {
    drawPage(kOptionsTabKeys);
    clickPrimaryKey();
    pressK();
    ASSERT_STREQ(boundTo(kK), "jump");
    optionsWindowCancel();
    EXPECT_STREQ(boundTo(kJ), "jump");
    EXPECT_STREQ(boundTo(kK), "");
    EXPECT_TRUE(seen->sent.empty());
    EXPECT_EQ(keymapChangeFlags(kK, 0), 0);
}

TEST_F(OptionsKeys, TheWindowsPageDrawsTheSampleBubbleInTheSliderColours) {
    OptionsWindowHooks hooks;
    hooks.drawBubbleSample = [](const char* key, float, float, float, float, uint32_t text, uint32_t back) {
        char line[96];
        std::snprintf(line, sizeof line, "%s %08X %08X", key, text, back);
        seen->bubbles.push_back(line);
    };
    optionsWindowSetHooks(hooks);
    drawPage(kOptionsTabWindows);
    optionsWorking().bubbleText[0] = 1.0f, optionsWorking().bubbleText[1] = 0, optionsWorking().bubbleText[2] = 0;
    optionsWorking().bubbleBack[0] = 0, optionsWorking().bubbleBack[1] = 0, optionsWorking().bubbleBack[2] = 1.0f;
    drawPage(kOptionsTabWindows);
    optionsWindowSetHooks(OptionsWindowHooks{});
    ASSERT_EQ(seen->bubbles.size(), 2u);
    EXPECT_EQ(seen->bubbles[1], "BubbleLook FF0000FF 0000FFFF");
    // Other pages draw none.
    drawPage(kOptionsTabGeneral);
    EXPECT_EQ(seen->bubbles.size(), 2u);
}

TEST_F(OptionsKeys, TheWindowsPageSavesTheWindowLayoutFromItsOwnButton) {
    drawPage(kOptionsTabWindows);
    float x = 0, y = 0, z = 0, wd = 0, ht = 0, s = 1;
    windowGetDims(kOptionsWindowId, &x, &y, &z, &wd, &ht, &s, nullptr, nullptr);
    // The wheel over the page takes it to its end, where the file buttons are.
    for (int i = 0; i < 200; ++i) {
        mouseSetFrameForTests(nullptr, 0, int(x + wd / 2), int(y + ht / 2));
        mouseSetWheelForTests(-50);
        uiMouseCaptured = 0;
        optionsWindowDraw();
    }
    mouseSetWheelForTests(0);
    const std::string layout = settingsUserFolder() + "/" + kWdwFileName;
    ASSERT_FALSE(std::filesystem::exists(layout));
    // At the end the extras' top lies 150 above the page's bottom edge; the layout row is the
    // second file row.
    const float extrasTop = y + ht - 26 * s - 150 * s;
    drawPage(kOptionsTabWindows, x + 0.8f * wd, extrasTop + (60 + 34) * s);
    EXPECT_FALSE(std::filesystem::exists(layout));  // that was "LoadFromFile"
    drawPage(kOptionsTabWindows, x + 0.55f * wd, extrasTop + (60 + 34) * s);
    EXPECT_TRUE(std::filesystem::exists(layout));
}

TEST_F(OptionsKeys, TheMouseTrayCopyFollowsTheControlsPageAndCancelRestoresIt) {
    gameSettingsSetTrayLayout(1);
    drawPage(kOptionsTabControls);
    EXPECT_EQ(optionsWorking().mouseTray, 1);
    optionsWorking().mouseTray = 0;
    drawPage(kOptionsTabControls);
    EXPECT_EQ(gameSettingsTrayLayout(), 0);
    optionsWindowCancel();
    EXPECT_EQ(gameSettingsTrayLayout(), 1);
}

}  // namespace
