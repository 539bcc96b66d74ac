// A click on a link of formatted text in the running client: the mouse read by the input layer,
// the interface's frame step, a screen drawing a block, and the console running the link's
// command only when the block's owner marked its text trusted.
#include <gtest/gtest.h>

#include <deque>

#include "app/cmdgamevars.h"
#include "app/window.h"
#include "font/smf.h"
#include "font/smfselect.h"
#include "program.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uimenu.h"

namespace {

using namespace clienttest;

std::deque<PlatMouseEvent> g_mouse;
SMFBlock* g_block = nullptr;

const InputDevices kMouseDevices = [] {
    InputDevices d = kDevices;
    d.readMouse = [](PlatMouseEvent* out, int max) {
        int n = 0;
        while (n < max && !g_mouse.empty()) {
            out[n++] = g_mouse.front();
            g_mouse.pop_front();
        }
        return n;
    };
    return d;
}();

class SmfClick : public Program {
protected:
    void SetUp() override {
        Program::SetUp();
        inpShutdown();
        inpSetDevices(&kMouseDevices);
        ASSERT_EQ(inpInit(), 0);
        windowSetForcedSize(1024, 768);
        uiArtSetLookup(&flatWhiteArt);
        savedPass_ = menuHandler(MENU_GAME);
        // A screen with one block of formatted text: a picture inside a command link.
        menuSetHandler(MENU_GAME, [] {
            smf_Display(g_block, 100, 100, 10, 300, 50, false, false, nullptr, nullptr);
        });
        menuSetGame();
        g_block = smfblock_Create();
        g_block->text = "<a href='cmd:notga 1'><img src=white width=40 height=20 border=0></a>";
        g_gameVars.notga = 0;
        // The game's key profile runs console lines, as after entering the game.
        keybind_pushProfile(keybindGameProfile());
    }
    void TearDown() override {
        keybind_popProfile(keybindGameProfile());
        smf_ClearSelection();
        smfblock_Destroy(g_block);
        g_block = nullptr;
        g_gameVars.notga = 0;
        menuSetHandler(MENU_GAME, savedPass_);
        menuSetLogin();
        uiArtSetLookup(nullptr);
        spriteListReset();
        windowClearForcedSize();
        g_mouse.clear();
        Program::TearDown();
    }
    static void uiFrame() {
        maptest::TestClock::advanceMs(kFrameMs);
        inpUpdate();
        serve_menus();
    }
    // Moves the pointer to (x, y) and clicks there within one frame.
    static void clickAt(int x, int y) {
        int px = 0, py = 0;
        inpMousePosOfFrame(&px, &py);
        const uint32_t now = cmdControlClockMs();
        g_mouse.push_back({PlatMouseEventKind::Motion, x - px, y - py, 0, false, 0, now});
        g_mouse.push_back({PlatMouseEventKind::Button, 0, 0, 0, true, 0, now});
        g_mouse.push_back({PlatMouseEventKind::Button, 0, 0, 0, false, 0, now});
        uiFrame();
    }
    MenuHandlerFn savedPass_ = nullptr;
};

TEST_F(SmfClick, AClickedCommandLinkRunsOnlyInTrustedText) {
    uiFrame();  // laid out and drawn once
    clickAt(120, 110);
    EXPECT_EQ(g_gameVars.notga, 0) << "text not marked trusted is inert";
    smf_SetTrustedCommands(g_block, true);
    clickAt(300, 140);
    EXPECT_EQ(g_gameVars.notga, 0) << "beside the link";
    clickAt(120, 110);
    EXPECT_EQ(g_gameVars.notga, 1) << "the console ran the link's command";
}

}  // namespace
