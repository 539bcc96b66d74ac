// The game window on a private X server: keys and mouse clicks sent through the server's
// synthetic keyboard and mouse reach the input layer, the text buffer and the key bindings.
#include "app/displaymode.h"
#include "app/input.h"

#include "appfixture.h"
#include "platform/media/window.h"
#include "platform/thread.h"
#include "support/xdisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <vector>

namespace {

// Sends real key and mouse events to the game window through xdotool and checks what the input
// layer makes of them. SetUp installs a bindKey callback that notes binding calls in g_bound, then
// creates the window and starts input. A test sends its events first and then runs frames(), which
// pumps input and messages and gathers text records and mouse events until a condition holds. The
// wait is needed because the X server delivers events asynchronously.
struct Binding {
    int code;
    bool down;
    bool operator==(const Binding&) const = default;
};
std::vector<Binding> g_bound;

class DesktopInput : public ::testing::Test {
protected:
    void SetUp() override {
        VTR_SKIP_WITHOUT_DISPLAY(display_);
        VTR_SKIP_WITHOUT_XDOTOOL();
        svcResetAll();
        apptest::resetWindowState();
        inpClear();
        g_bound.clear();
        svcSetUi({.gameViewActive = [] { return true; }});
        svcSetShell({.bindKey = [](int code, bool down, uint32_t, int, int) {
            g_bound.push_back({code, down});
        }});
        winSetSplashEnabled(false);
        winRegisterClass();
        winCreate();
        ASSERT_NE(g_gameWindow.window, nullptr);
        // googletest runs TearDown even after a skip or a failed assertion in SetUp; this flag
        // tells it whether there is a window to destroy.
        created_ = true;
        winShowMainWindow(false, false);
        // xdotool sends its keys to whichever window has the focus, so no test may start before
        // the game window has it.
        ASSERT_TRUE(frames([] { return platWindowHasFocus(g_gameWindow.window); }));
        ASSERT_EQ(inpInit(), 0);
    }
    void TearDown() override {
        if (!created_) return;
        inpShutdown();
        winDestroyWindow();
        winUnregisterClass();
        winSetSplashEnabled(true);
        svcResetAll();
        apptest::resetWindowState();
    }
    // Frames as the frame loop runs them, until done() holds after one (or a time that only
    // a desktop that never answers reaches: the X server is another process).
    bool frames(const std::function<bool()>& done, int timeoutMs = 20000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            inpUpdate();
            winPumpMessages();
            // Records are copied before done() is asked, so a condition on text_ already sees this
            // frame's records, and the tests can check input spread over several frames.
            for (const InpTextRecord* r = inpTextBuffer(); r; r = inpTextNext(r))
                text_.push_back(*r);
            int count = 0;
            const InpMouseEvent* events = inpMouseEvents(&count);
            mouse_.insert(mouse_.end(), events, events + count);
            if (done()) return true;
            threadSleepMs(10);
        }
        return false;
    }
    bool bound(int code, bool down) {
        for (const Binding& b : g_bound)
            if (b == Binding{code, down}) return true;
        return false;
    }
    vtrtest::VirtualDisplay display_;
    bool created_ = false;
    std::vector<InpTextRecord> text_;
    std::vector<InpMouseEvent> mouse_;
};

TEST_F(DesktopInput, TypedKeysReachTheBindingsAndTheTextBuffer) {
    ASSERT_TRUE(vtrtest::xdotool({"key", "a", "shift+b", "Left"}));
    // Left is the last key sent, so its release means the earlier keys have arrived too.
    ASSERT_TRUE(frames([&] { return bound(INP_LEFT, false); }));
    EXPECT_TRUE(bound(INP_A, true));
    EXPECT_TRUE(bound(INP_A, false));
    EXPECT_TRUE(bound(INP_LSHIFT, true));
    EXPECT_TRUE(bound(48, true));
    // The result is left unchecked because the size assertion below reports a shortfall.
    frames([&] { return text_.size() >= 3; }, 500);
    ASSERT_EQ(text_.size(), 3u);
    EXPECT_EQ(text_[0].type, kInpTextChar);
    EXPECT_EQ(text_[0].code, 'a');
    EXPECT_EQ(text_[1].code, 'B');
    EXPECT_EQ(text_[1].modifiers, kInpModShift);
    EXPECT_EQ(text_[2].type, kInpTextKey);
    EXPECT_EQ(text_[2].code, INP_LEFT);
    EXPECT_EQ(inpLevel(INP_A), 0);
}

TEST_F(DesktopInput, AClickAndTheWheelReachTheMouseEventsAndTheBindings) {
    // The client area starts at 100, 100 of the screen.
    ASSERT_TRUE(vtrtest::xdotool({"mousemove", "150", "160"}));
    // 150 - 100 = 50 and 160 - 100 = 60. The clicks wait until the pointer is there, since the
    // events are checked for that position.
    ASSERT_TRUE(frames([] {
        int x = 0, y = 0;
        inpMousePosOfFrame(&x, &y);
        return x == 50 && y == 60;
    }));
    // X numbers the left button 1 and a wheel step forward 4.
    ASSERT_TRUE(vtrtest::xdotool({"click", "1", "click", "4"}));
    ASSERT_TRUE(
        frames([&] { return bound(INP_MOUSEWHEEL_FORWARD, true) && bound(INP_LBUTTON, false); }));
    EXPECT_TRUE(bound(INP_LBUTTON, true));
    EXPECT_TRUE(bound(INP_LCLICK, true));
    EXPECT_TRUE(bound(INP_MOUSEWHEEL, true));
    std::vector<int> left;
    for (const InpMouseEvent& e : mouse_) {
        left.push_back(e.left);
        EXPECT_EQ(e.x, 50);
        EXPECT_EQ(e.y, 60);
    }
    // Exactly three entries: neither the pointer's move nor the wheel step adds a mouse event.
    EXPECT_EQ(left, (std::vector<int>{kMouseDown, kMouseUp, kMouseClick}));
    EXPECT_EQ(inpWheel(), 120);
}

}  // namespace
