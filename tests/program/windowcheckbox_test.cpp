// A check box drawn inside a game window, through the mouse and the frame's window pass: the
// auction window's "ForSale" box flips on each press in it; with the window closed the same click
// finds no box.
#include <gtest/gtest.h>

#include "app/cmdparse.h"
#include "app/input.h"
#include "app/window.h"
#include "economy/auctionhouse.h"
#include "program.h"
#include "ui/screenscale.h"
#include "ui/uihooks.h"
#include "ui/uimenu.h"
#include "ui/uiwindows.h"
#include "widgets/uidialog.h"

namespace {

class WindowCheckBox : public clienttest::Program {
protected:
    maptest::MapServer server;
    UiLowerState savedLower{};
    static inline int cursorX = 0, cursorY = 0;
    static inline InputDevices pointer = clienttest::kDevices;
    int savedModes[kWdwBuiltinCount] = {};

    void SetUp() override {
        Program::SetUp();
        savedLower = uiLowerState();
        UiLowerState lower = savedLower;
        lower.renderTargetSize = [](int* width, int* height) {
            *width = 800;
            *height = 600;
            return true;
        };
        uiSetLowerState(lower);
        ASSERT_NE(enterGame(server), nullptr);
        pointer.cursorPosition = [](int* px, int* py) {
            *px = cursorX;
            *py = cursorY;
        };
        inpSetDevices(&pointer);
        windowSetForcedSize(800, 600);
        // The auction window alone: no dialog or window an earlier test left open lies over it
        // or acts.
        dialogClearQueue(0);
        dialogClearQueue(1);
        for (int id = 0; id < kWdwBuiltinCount; ++id) {
            WindowState* other = windowState(id);
            savedModes[id] = other ? other->base.mode : 0;
            if (other && id != kAuctionWindow) other->base.mode = kWdwClosed;
        }
        cmdParse("auctionhouse", 0, 0);
        WindowState* ws = windowState(kAuctionWindow);
        ws->base.mode = kWdwOpen;
        ws->base.scale = 1;
        windowSetDims(kAuctionWindow, 100, 100, 600, 400);
        windowBringToFront(kAuctionWindow);
        step();
    }
    void TearDown() override {
        windowSetMode(kAuctionWindow, kWdwClosed);
        step();
        auctionSearch() = AuctionSearch{};
        for (int id = 0; id < kWdwBuiltinCount; ++id)
            if (WindowState* other = windowState(id)) other->base.mode = savedModes[id];
        windowClearForcedSize();
        inpSetDevices(&clienttest::kDevices);
        leave();
        uiSetLowerState(savedLower);
        Program::TearDown();
    }
    void step() {
        frame(server);
        serve_menus();
    }
    // A left click at a point of the auction window (reference units from its corner), then a frame.
    void clickAt(float ux, float uy) {
        float px = 100 + ux, py = 100 + uy;
        scaleToScreenWithOffset(&px, &py);
        cursorX = int(px);
        cursorY = int(py);
        clienttest::Mouse::get().click(cursorX, cursorY);
        step();
    }
};

// The search panel's second row starts 36 units down; its first box is centred 250 units in and
// 4 below that row.
constexpr float kForSaleX = 250, kForSaleY = 8 + 28 + 4;

TEST_F(WindowCheckBox, TheAuctionWindowsForSaleBoxFlipsOnAClickAndOnlyWhileTheWindowShows) {
    ASSERT_EQ(windowGetMode(kAuctionWindow), kWdwOpen);
    ASSERT_FALSE(auctionSearch().forSaleOnly);
    clickAt(kForSaleX, kForSaleY);
    EXPECT_TRUE(auctionSearch().forSaleOnly) << "the press in the box sets it";
    clickAt(kForSaleX, kForSaleY);
    EXPECT_FALSE(auctionSearch().forSaleOnly) << "a second press clears it";
    clickAt(kForSaleX + 120, kForSaleY + 60);  // in the window, away from every box
    EXPECT_FALSE(auctionSearch().forSaleOnly);

    windowSetMode(kAuctionWindow, kWdwClosed);
    step();
    clickAt(kForSaleX, kForSaleY);
    EXPECT_FALSE(auctionSearch().forSaleOnly) << "a closed window shows no box to press";
}

}  // namespace
