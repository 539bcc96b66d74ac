// Mouse hit tests: the gates that refuse them, the clip that hides widget parts, click positions
// in reference units, thinning the events, ids; and a scripted mouse through the input layer.
#include "../ui/uifixture.h"

#include "app/mainloop.h"
#include "support/quietinput.h"
#include "widgets/uibox.h"

#include <deque>

namespace {

using uitest::UiFixture;

// The fourth field holds the left button's state and the sixth the right's, so each event speaks
// for one button and leaves the other at 0.
MouseEvent left(int x, int y, int state) { return {x, y, 0, state, 0, 0}; }
MouseEvent right(int x, int y, int state) { return {x, y, 0, 0, 0, state}; }

class Mouse : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        menu(MENU_GAME);
        // The look flag is a global that outlives a test; it is cleared here and again in TearDown
        // so that a failed run cannot leak mouse-look into the next one.
        g_canLook = 0;
    }
    void TearDown() override {
        g_canLook = 0;
        UiFixture::TearDown();
    }
    // The cursor is passed apart from the events: hover queries read it, hit tests read the
    // events. By default it sits at 50, 50, the centre of box_.
    void frame(std::initializer_list<MouseEvent> events, int x = 50, int y = 50) {
        const std::vector<MouseEvent> list(events);
        mouseSetFrameForTests(list.data(), int(list.size()), x, y);
    }
    CBox box_ = {40, 40, 60, 60};
};

TEST_F(Mouse, HitTestsByStateAndButton) {
    // There is no right-button press in this frame, so the mouseDownHit check for the right button
    // fails on the button alone; position and state would both match.
    frame({left(50, 50, kMouseDown), left(50, 50, kMouseUp), left(50, 50, kMouseClick), left(50, 50, kMouseDrag),
           left(50, 50, kMouseDoubleClick), right(50, 50, kMouseClick)});
    EXPECT_TRUE(mouseDownHit(&box_, kMouseButtonLeft));
    EXPECT_TRUE(mouseUpHit(&box_, kMouseButtonLeft));
    EXPECT_TRUE(mouseClickHit(&box_, kMouseButtonLeft));
    EXPECT_TRUE(mouseClickHit(&box_, kMouseButtonRight));
    EXPECT_TRUE(mouseDragHit(&box_));
    EXPECT_TRUE(mouseDoubleClickHit(&box_));
    EXPECT_FALSE(mouseDownHit(&box_, kMouseButtonRight));
    EXPECT_FALSE(mouseClickHit(&box_, 2)) << "only left and right match";
    const CBox away = {100, 100, 120, 120};
    EXPECT_FALSE(mouseClickHit(&away, kMouseButtonLeft));
    EXPECT_TRUE(mouseCollision(&box_));
    EXPECT_FALSE(mouseCollision(&away));
}

TEST_F(Mouse, GatesRefuseWhatTheirRowsSay) {
    frame({left(50, 50, kMouseClick), left(50, 50, kMouseDown)});
    // Captured: hit tests no, the "any" queries still answer.
    uiMouseCaptured = 1;
    EXPECT_FALSE(mouseClickHit(&box_, kMouseButtonLeft));
    EXPECT_FALSE(mouseCollision(&box_));
    // mouseLeftClick and mouseClick(kMouseButtonLeft) are not interchangeable: capture refuses the
    // first and lets the second through.
    EXPECT_FALSE(mouseLeftClick());
    EXPECT_FALSE(mouseDown(kMouseButtonLeft));
    EXPECT_TRUE(mouseClick(kMouseButtonLeft));
    EXPECT_TRUE(mouseDownAny(kMouseButtonLeft));
    uiMouseCaptured = 0;

    // Mouse-look: clicks still hit, hovering and presses do not.
    g_canLook = 1;
    // This is the reverse of the captured case: here the box test passes and mouseClick is
    // refused, so neither gate can stand in for the other.
    EXPECT_TRUE(mouseClickHit(&box_, kMouseButtonLeft));
    EXPECT_FALSE(mouseCollision(&box_));
    EXPECT_FALSE(mouseDownHit(&box_, kMouseButtonLeft));
    EXPECT_FALSE(mouseClick(kMouseButtonLeft));
    g_canLook = 0;

    // Blocks: a drag between windows, a window move, the frame block, a base-editor drag.
    static int dragState;
    // dragState has static storage so the captureless lambda can read it, and so it still exists
    // if the hook is called after this body ends.
    UiBaseHooks base;
    base.dragState = [](int i) { return i == 3 ? dragState : 0; };
    uiSetBaseHooks(base);
    dragState = 1;
    EXPECT_TRUE(mouseInputBlocked());
    EXPECT_FALSE(mouseClickHit(&box_, kMouseButtonLeft));
    EXPECT_TRUE(mouseCollision(&box_)) << "a base drag does not stop hovering";
    dragState = 0;
    // A window move refuses hovering as well, unlike the base drag above.
    uiWindowMoveOrResize = 1;
    EXPECT_FALSE(mouseCollision(&box_));
    EXPECT_TRUE(mouseInputSuspended());
    uiWindowMoveOrResize = 0;
    uiMouseBlock = 1;
    EXPECT_FALSE(mouseClick(kMouseButtonLeft));
    uiMouseBlock = 0;

    static bool overlay;
    // Assigned separately because a static's initialiser runs only once; when the test is repeated
    // in one process, the last run has left the flag false.
    overlay = true;
    UiDevHooks dev;
    dev.debugMenuOwnsMouse = [] { return overlay; };
    uiSetDevHooks(dev);
    EXPECT_FALSE(mouseClick(kMouseButtonLeft));
    EXPECT_TRUE(mouseDown(kMouseButtonLeft)) << "overlays do not refuse the plain press query";
    overlay = false;
    // With each gate open again the original click still hits, so the refusals above came from the
    // gates and not from a used-up event.
    EXPECT_TRUE(mouseClickHit(&box_, kMouseButtonLeft));
}

TEST_F(Mouse, ClickOutsideTheClipIsNoHit) {
    frame({left(50, 50, kMouseClick)});
    // The click at 50, 50 lies inside box_ (40 to 60) but past the clip's far edge at 45.
    const UIBox clip = {0, 0, 45, 45};
    clipperPush(&clip);
    EXPECT_FALSE(mouseClickHit(&box_, kMouseButtonLeft));
    EXPECT_FALSE(mouseCollision(&box_));
    // The clip is popped before the scissor is set, so the next refusal is the scissor's alone.
    clipperPop();
    setScissorBox(0, 0, 45, 45);
    setScissor(1, __FILE__, __LINE__);
    EXPECT_FALSE(mouseClickHit(&box_, kMouseButtonLeft));
    setScissor(0, __FILE__, __LINE__);
    EXPECT_TRUE(mouseClickHit(&box_, kMouseButtonLeft));
}

TEST_F(Mouse, ClickPositionsInReferenceUnits) {
    setWindow(1920, 1080);
    menu(MENU_LOGIN);
    // The expected values fit a 1024 x 768 picture scaled by 1080 / 768 = 1.40625 and centred with
    // 240 pixels on each side: (380 - 240) / 1.40625 = 99.6 and 281 / 1.40625 = 199.8, both
    // truncated.
    frame({right(380, 281, kMouseClick)});
    int x = -1, y = -1;
    ASSERT_TRUE(mouseRightClickPos(&x, &y));
    EXPECT_EQ(x, 99);
    EXPECT_EQ(y, 199);
    EXPECT_FALSE(mouseLeftClickPos(&x, &y));
    // The reference box {90, 190, 20, 20} is hit by the same click.
    CBox box;
    BuildCBox(&box, 90, 190, 20, 20);
    // Read as plain pixels, 380, 281 would be far outside 90..110 by 190..210, so this hit depends
    // on the conversion.
    EXPECT_TRUE(mouseClickHit(&box, kMouseButtonRight));
}

TEST_F(Mouse, ConsumeKeepsWhatFollowsARightRelease) {
    // The events up to and including the right release are dropped, and the left click after it
    // moves to index 0.
    frame({left(1, 1, kMouseDown), right(2, 2, kMouseUp), left(3, 3, kMouseClick)});
    mouseConsumeEvents();
    ASSERT_EQ(mouseEventCount(), 1);
    EXPECT_EQ(mouseEvents()[0].x, 3);
    mouseConsumeEvents();
    EXPECT_EQ(mouseEventCount(), 0) << "no right release: everything goes";
}

TEST_F(Mouse, IdsNeverZeroAcrossTheWrap) {
    // The seed is the last id given out, not the next one: 0x7ffffffe yields 0x7fffffff.
    uiNextIdSetForTests(0x7ffffffeu);
    EXPECT_EQ(uiNextId(), 0x7fffffff);
    EXPECT_LT(uiNextId(), 0) << "past the largest int the count runs on through the negatives";
    // The first call gives 0xffffffff, which is -1 as an int; the next step would wrap to 0, which
    // is skipped.
    uiNextIdSetForTests(0xfffffffeu);
    EXPECT_EQ(uiNextId(), -1);
    EXPECT_EQ(uiNextId(), 1) << "after -1 comes 1, never 0";
    EXPECT_EQ(uiNextId(), 2);
}

// ---- A scripted mouse through the input layer's synthesiser

struct Script {
    std::deque<PlatMouseEvent> mouse;
    uint32_t now = 1000;
    int x = 0, y = 0;  // the desktop's cursor
};
// A global because the device callbacks below are captureless lambdas and have no other way to
// reach the script.
Script g_script;

InputDevices scriptedDevices() {
    InputDevices d = vtrtest::kQuietInputDevices;
    d.readMouse = [](PlatMouseEvent* out, int max) {
        int n = 0;
        // Events beyond max stay queued for the next read, in order.
        while (n < max && !g_script.mouse.empty()) {
            out[n++] = g_script.mouse.front();
            g_script.mouse.pop_front();
        }
        return n;
    };
    d.nowMs = [] { return g_script.now; };
    d.cursorPosition = [](int* x, int* y) {
        *x = g_script.x;
        *y = g_script.y;
    };
    return d;
}

class ScriptedMouse : public Mouse {
protected:
    void SetUp() override {
        Mouse::SetUp();
        g_script = Script{};
        devices_ = scriptedDevices();
        // The layer is given the address of a member, so the devices must be in place before
        // inpInit, and TearDown shuts the layer down and detaches them before the fixture dies.
        inpSetDevices(&devices_);
        ASSERT_EQ(inpInit(), 0);
        // Button events carry no position, so the cursor is first brought to 200, 200, the centre
        // of target_, in a frame of its own.
        move(200, 200, 900);
        step();
    }
    void TearDown() override {
        inpShutdown();
        inpSetDevices(nullptr);
        Mouse::TearDown();
    }
    void move(int dx, int dy, uint32_t at) {
        g_script.mouse.push_back({PlatMouseEventKind::Motion, dx, dy, 0, false, 0, at});
        // The desktop cursor moves along with the queued motion so that both sources agree on the
        // position.
        g_script.x += dx;
        g_script.y += dy;
    }
    void press(bool down, uint32_t at) {
        g_script.mouse.push_back({PlatMouseEventKind::Button, 0, 0, 0, down, 0, at});
    }
    // One frame: the input layer's update, then the frame's events for the widgets.
    void step(uint32_t now = 0) {
        // Zero means the clock stays where it is, so time 0 itself cannot be scripted.
        if (now) g_script.now = now;
        // The update must come first: it makes the events that mouseTakeFrameEvents then hands to
        // the widgets.
        inpUpdate();
        mouseTakeFrameEvents();
    }
    InputDevices devices_;
    CBox target_ = {190, 190, 210, 210};
};

TEST_F(ScriptedMouse, QuickPressAndReleaseClickInside) {
    press(true, 1000);
    press(false, 1100);
    step(1100);
    EXPECT_TRUE(mouseDownHit(&target_, kMouseButtonLeft));
    EXPECT_TRUE(mouseClickHit(&target_, kMouseButtonLeft));
    EXPECT_FALSE(mouseDragHit(&target_));
}

TEST_F(ScriptedMouse, HoldingStillStartsADragInAFrameWithoutInput) {
    press(true, 1000);
    step(1000);
    EXPECT_FALSE(mouseDragHit(&target_));
    // Nothing is queued here; only the clock has moved on by 300 ms, so the drag comes from time
    // and not from motion.
    step(1300);
    EXPECT_TRUE(mouseDragHit(&target_)) << "the drag carries the press position";
}

TEST_F(ScriptedMouse, ThreeQuickPressesGiveOneDoubleClick) {
    int doubles = 0;
    // If every press were paired with the one before it, the second and third would both count and
    // the sum would be 2.
    for (uint32_t t : {1000u, 1100u, 1200u}) {
        press(true, t);
        press(false, t + 20);
        step(t + 20);
        doubles += mouseDoubleClickHit(&target_) ? 1 : 0;
    }
    EXPECT_EQ(doubles, 1);
}

}  // namespace
