// The input layer on devices of the test's own: the key space, the hold counter, the mouse's
// clicks, double clicks and drags, the wheel, the controller, the text buffer, routing to the
// key bindings and what focus loss clears.
#include "app/input.h"

#include "appfixture.h"
#include "platform/media/controller.h"
#include "platform/media/events.h"
#include "system/errordialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

namespace {

// The devices: events the test queues, a pointer, a clock and a controller.
struct Devices {
    // Queued input, which take() drains from the front; an event the layer has not read yet stays
    // here for its next read.
    std::deque<PlatKeyEvent> keys;
    std::deque<PlatMouseEvent> mouse;
    bool focus = true;
    int cursorX = 100, cursorY = 100;
    // The clock moves when a test moves it, so elapsed times are exact. It starts well above zero,
    // and event times are given relative to it.
    uint32_t now = 10000;
    bool padOpen = false;
    PlatControllerState pad = {};
    bool shift = false;
    bool numLock = true;
    bool debugger = false;
    // Each warpCursor call in order, so a test can tell how often the pointer was moved as well as
    // where it ended up.
    std::vector<std::pair<int, int>> warps;
    bool cursorShown = true;
};
// The device callbacks are lambdas without captures, so the state they share with the tests has to
// live at namespace scope. SetUp replaces it whole before each test.
Devices g_dev;

// Moves up to max events from the front of the queue into out and returns how many it moved. Order
// is kept, 0 means the queue was empty, and anything beyond max waits for the next call.
template <class T>
int take(std::deque<T>& from, T* out, int max) {
    int n = 0;
    while (n < max && !from.empty()) {
        out[n++] = from.front();
        from.pop_front();
    }
    return n;
}

const InputDevices kDevices = {
    .open = [](int, int) { return true; },
    .close = [] {},
    .hasFocus = [] { return g_dev.focus; },
    .readKeyboard = [](PlatKeyEvent* out, int max) { return take(g_dev.keys, out, max); },
    .readMouse = [](PlatMouseEvent* out, int max) { return take(g_dev.mouse, out, max); },
    .openController = [] { return g_dev.padOpen = true; },
    .closeController = [] { g_dev.padOpen = false; },
    .pollController =
        [](PlatControllerState* state) {
            *state = g_dev.pad;
            // The state is copied out whether or not the pad is open; the return value is what
            // says a controller is there.
            return g_dev.padOpen;
        },
    .cursorPosition =
        [](int* x, int* y) {
            *x = g_dev.cursorX;
            *y = g_dev.cursorY;
        },
    .warpCursor =
        [](int x, int y) {
            // The warp also moves the pretend pointer, so a later cursorPosition call reports the
            // new place just as a desktop would.
            g_dev.warps.push_back({x, y});
            g_dev.cursorX = x;
            g_dev.cursorY = y;
        },
    .showCursor = [](bool shown) { g_dev.cursorShown = shown; },
    .shiftHeld = [] { return g_dev.shift; },
    .numLock = [] { return g_dev.numLock; },
    .doubleClickMs = [] { return 500; },
    .nowMs = [] { return g_dev.now; },
    .debuggerAttached = [] { return g_dev.debugger; },
};

// What reached the key bindings, and what the interface around the layer says.
struct Binding {
    int code;
    bool down;
    // std::count in presses() and the comparisons of whole g_bound lists rely on this equality;
    // both the code and the direction must match.
    bool operator==(const Binding&) const = default;
};
// Calls to bindKey in the order they came, presses and releases mixed. Tests clear it when they
// want to count from a certain point.
std::vector<Binding> g_bound;
std::vector<std::string> g_commands;
bool g_gameView = true;
bool g_focusHeld = false;
bool g_focusTakesAll = false;
bool g_keyCapture = false;
int g_reverseButtons = 0;

class Input : public ::testing::Test {
protected:
    void SetUp() override {
        // Services, window and device state are wiped before anything is installed, so nothing set
        // by an earlier test reaches this one.
        svcResetAll();
        apptest::resetWindowState();
        g_dev = Devices{};
        g_bound.clear();
        g_commands.clear();
        g_gameView = true;
        g_focusHeld = g_focusTakesAll = g_keyCapture = false;
        g_reverseButtons = 0;
        // The shell double records what arrives instead of acting on it. Escape is the one code it
        // reports as bound to leaving the menu.
        svcSetShell({
            .bindKey =
                [](int code, bool down, uint32_t, int, int) {
                    g_bound.push_back({code, down});
                },
            .boundToGameReturn = [](int code) { return code == INP_ESCAPE; },
            .keyCaptureRunning = [] { return g_keyCapture; },
            .runCommand = [](const char* text, int, int) {
                g_commands.push_back(text);
                return 1;
            },
        });
        svcSetUi({.gameViewActive = [] { return g_gameView; }});
        svcSetWidgets({
            .focusHeld = [] { return g_focusHeld; },
            .focusTakesAllKeys = [] { return g_focusTakesAll; },
        });
        // The joystick is enabled for all tests here, while button reversal follows
        // g_reverseButtons at the time of asking, so a test can switch it after inpInit. Other
        // options read 0.
        svcSetOptions({.get = [](int id) {
            return id == kOptionMouseButtonReverse ? g_reverseButtons
                   : id == kOptionEnableJoystick   ? 1
                                                   : 0;
        }});
        // A 640 x 480 client area.
        g_gameWindow.width = 640;
        g_gameWindow.height = 480;
        // The doubles have to be in place before inpInit, so that the layer starts on them and not
        // on real devices.
        inpSetDevices(&kDevices);
        // A fatal failure here skips the test body, but TearDown still runs.
        ASSERT_EQ(inpInit(), 0);
    }
    void TearDown() override {
        // Shut down while the doubles are still installed, then take them out; the other way round
        // the layer would close devices it never opened.
        inpShutdown();
        inpSetDevices(nullptr);
        svcResetAll();
        apptest::resetWindowState();
    }

    // One frame: the queued events, then the frame's update at `now`.
    void frame() { inpUpdate(); }
    void keyEvent(int code, bool down) { g_dev.keys.push_back({code, down, g_dev.now}); }
    // The caller gives the time, so one frame can hold a whole press and release sequence with
    // exact gaps between its events.
    void button(int index, bool down, uint32_t at) {
        g_dev.mouse.push_back({PlatMouseEventKind::Button, 0, 0, index, down, 0, at});
    }
    // Queues the relative motion and moves the pointer too. Both are needed, as the layer can ask
    // for the pointer's position apart from reading events.
    void motion(int dx, int dy, uint32_t at) {
        g_dev.mouse.push_back({PlatMouseEventKind::Motion, dx, dy, 0, false, 0, at});
        g_dev.cursorX += dx;
        g_dev.cursorY += dy;
    }
    // One notch is 120; a negative amount turns the wheel backward.
    void wheel(int amount) {
        g_dev.mouse.push_back({PlatMouseEventKind::Wheel, 0, 0, 0, false, amount, g_dev.now});
    }
    // The left button's part of the last frame's mouse events, in order. An event that concerns
    // the right button alone shows up as kMouseNone rather than being left out.
    std::vector<int> leftColumn() {
        int count = 0;
        const InpMouseEvent* events = inpMouseEvents(&count);
        std::vector<int> out;
        for (int i = 0; i < count; ++i)
            out.push_back(events[i].left);
        return out;
    }
    // Counts presses that reached the bindings since g_bound was last cleared; releases are not
    // counted.
    int presses(int code) {
        return int(std::count(g_bound.begin(), g_bound.end(), Binding{code, true}));
    }
};

// Contrasts two ways of holding. The stick is polled and counts as pressed again in each frame, so
// its level climbs; 200 frames are enough to run past the limit of 127 and show that it stops
// there. A key sends one event, so its level stays at 1 while it is held. Either way the binding
// fires once.
TEST_F(Input, AHeldCodeFiresItsBindingOnceAndItsCounterStopsAt127) {
    g_dev.padOpen = true;
    g_dev.pad.axes[kPlatAxisX] = -800;  // the stick held left, pressed again every frame
    for (int i = 0; i < 200; ++i)
        frame();
    EXPECT_EQ(inpLevel(INP_JOYSTICK1_LEFT), kInpHoldMax);
    EXPECT_EQ(presses(INP_JOYSTICK1_LEFT), 1);
    g_dev.pad.axes[kPlatAxisX] = 0;
    frame();
    EXPECT_EQ(inpLevel(INP_JOYSTICK1_LEFT), 0);
    EXPECT_EQ(g_bound.back(), (Binding{INP_JOYSTICK1_LEFT, false}));

    keyEvent(INP_A, true);
    frame();
    EXPECT_TRUE(inpEdge(INP_A));
    EXPECT_EQ(inpLevel(INP_A), 1);
    // No event is queued for this frame: the key remains down, but its edge lasted for one frame.
    frame();
    EXPECT_FALSE(inpEdge(INP_A));
    EXPECT_EQ(inpLevel(INP_A), 1);
    EXPECT_EQ(presses(INP_A), 1);
}

// Control is pressed on the right and Shift on the left, so the combined codes are shown to follow
// either side. Alt, never touched, stays up.
TEST_F(Input, TheModifiersAnswerForEitherSide) {
    keyEvent(INP_RCONTROL, true);
    keyEvent(INP_LSHIFT, true);
    frame();
    EXPECT_TRUE(inpLevel(INP_CONTROL));
    EXPECT_TRUE(inpEdge(INP_CONTROL));
    EXPECT_TRUE(inpLevel(INP_SHIFT));
    EXPECT_FALSE(inpLevel(INP_ALT));
    EXPECT_TRUE(inpAnyPressed());
    keyEvent(INP_RCONTROL, false);
    frame();
    EXPECT_FALSE(inpLevel(INP_CONTROL));
    // Shift is still held here, but it went down a frame earlier, so it has no edge.
    EXPECT_FALSE(inpEdge(INP_SHIFT));
}

// The level is the frame's signed notch count, while inpWheel is a running total. Two notches of
// 120 give level 2, one press and a total of 240. The next notch gives level 1 and presses again,
// although no idle frame lay between.
TEST_F(Input, WheelNotchesCountAsOnePressAFrame) {
    wheel(120);
    wheel(120);
    frame();
    EXPECT_EQ(inpLevel(INP_MOUSEWHEEL), 2);
    EXPECT_EQ(presses(INP_MOUSEWHEEL), 1);
    EXPECT_EQ(presses(INP_MOUSEWHEEL_FORWARD), 1);
    EXPECT_EQ(inpWheel(), 240);
    wheel(120);
    frame();
    EXPECT_EQ(inpLevel(INP_MOUSEWHEEL), 1);
    EXPECT_EQ(presses(INP_MOUSEWHEEL), 2);
    EXPECT_EQ(presses(INP_MOUSEWHEEL_FORWARD), 2);
    // The total as it stood before this frame's notch was added: 240, not 360.
    EXPECT_EQ(inpWheelAtFrameStart(), 240);
    wheel(-240);
    frame();
    EXPECT_EQ(inpLevel(INP_MOUSEWHEEL), -2);
    EXPECT_TRUE(inpEdge(INP_MOUSEWHEEL_BACKWARD));
    EXPECT_FALSE(inpLevel(INP_MOUSEWHEEL_FORWARD));
    // A frame without wheel events brings the level back to 0, since a wheel has no release event
    // of its own.
    frame();
    EXPECT_EQ(inpLevel(INP_MOUSEWHEEL), 0);
    EXPECT_FALSE(inpLevel(INP_MOUSEWHEEL_BACKWARD));
}

// Pins both limits from each side. A move of 15 pixels still clicks and 16 drags; motion 250 ms
// after the press still clicks and 251 drags. A release at 300 ms without any motion gives neither
// a click nor a drag.
TEST_F(Input, ClicksAndDragsByTimeAndDistance) {
    struct Case {
        const char* name;
        int moveX;        // pixels moved between press and release
        uint32_t moveAt;  // ms after the press
        uint32_t releaseAt;
        std::vector<int> expected;  // the left column of the frame's mouse events
    };
    const std::vector<Case> cases = {
        {"300 ms is too slow", 0, 0, 300, {kMouseDown, kMouseUp}},
        {"200 ms and 10 pixels", 10, 100, 200, {kMouseDown, kMouseUp, kMouseClick}},
        {"16 pixels start a drag", 16, 100, 200, {kMouseDown, kMouseDrag, kMouseUp}},
        {"17 pixels start a drag", 17, 100, 200, {kMouseDown, kMouseDrag, kMouseUp}},
        {"15 pixels still click", 15, 100, 200, {kMouseDown, kMouseUp, kMouseClick}},
        {"motion at 251 ms drags", 1, 251, 260, {kMouseDown, kMouseDrag, kMouseUp}},
        {"motion at 250 ms does not", 1, 250, 250, {kMouseDown, kMouseUp, kMouseClick}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_bound.clear();
        // The clock stays at t while the events carry later times, so the outcome depends on the
        // event times and not on the frame's own clock.
        uint32_t t = g_dev.now;
        button(0, true, t);
        // No motion event is queued when moveX is 0. The moves add up over the cases, taking the
        // pointer from 100 to 160, still well inside the 640-pixel client area.
        if (c.moveX) motion(c.moveX, 0, t + c.moveAt);
        button(0, false, t + c.releaseAt);
        frame();
        EXPECT_EQ(leftColumn(), c.expected);
        bool clicked =
            std::find(c.expected.begin(), c.expected.end(), kMouseClick) != c.expected.end();
        EXPECT_EQ(presses(INP_LCLICK), clicked ? 1 : 0);
        EXPECT_EQ(presses(INP_LBUTTON), 1);
        // The gap must exceed the 500 ms that doubleClickMs answers, or the next case's press
        // would count as a double click.
        g_dev.now += 5000;  // far from any double click
        frame();
        EXPECT_FALSE(inpLevel(INP_LDRAG));
    }
}

// Up and down are where they happened; the click is where the press was, as a drag is.
TEST_F(Input, AClickCarriesThePressPosition) {
    int x0 = 0, y0 = 0;
    // An empty frame lets the layer pick up the pointer's starting place before it is read as the
    // reference.
    frame();
    inpMousePosOfFrame(&x0, &y0);
    const uint32_t t = g_dev.now;
    button(0, true, t);
    // A move of 10 and 4 pixels stays under the drag distance, so the release still makes a click
    // while press and release positions differ.
    motion(10, 4, t + 50);
    button(0, false, t + 100);
    frame();
    int count = 0;
    const InpMouseEvent* events = inpMouseEvents(&count);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(events[0].left, kMouseDown);
    EXPECT_EQ(events[0].x, x0);
    EXPECT_EQ(events[1].left, kMouseUp);
    EXPECT_EQ(events[1].x, x0 + 10);
    EXPECT_EQ(events[1].y, y0 + 4);
    EXPECT_EQ(events[2].left, kMouseClick);
    EXPECT_EQ(events[2].x, x0);
    EXPECT_EQ(events[2].y, y0);
}

// No motion is sent at all: the frame's update starts the drag from the clock alone. At 200 ms
// nothing happens; 51 ms more makes 251, past the limit.
TEST_F(Input, AButtonHeldStillStartsADragAfter250Ms) {
    button(0, true, g_dev.now);
    frame();
    EXPECT_EQ(leftColumn(), std::vector<int>{kMouseDown});
    g_dev.now += 200;
    frame();
    EXPECT_TRUE(leftColumn().empty());
    g_dev.now += 51;
    frame();
    EXPECT_EQ(leftColumn(), std::vector<int>{kMouseDrag});
    EXPECT_EQ(presses(INP_LDRAG), 1);
    frame();
    // A drag in progress counts up from frame to frame like the held stick, yet its binding fired
    // once.
    EXPECT_GT(inpLevel(INP_LDRAG), 1);
    button(0, false, g_dev.now);
    frame();
    EXPECT_FALSE(inpLevel(INP_LDRAG));
    // A press that turned into a drag ends without a click.
    EXPECT_EQ(presses(INP_LCLICK), 0);
}

// Six events in one frame, 50 ms apart. The second press comes 100 ms after the first and is a
// double click. The third comes 100 ms after the second, also within 500 ms, but is reported as a
// plain press because the double click used up the pair. Each of the three releases still clicks.
TEST_F(Input, AThirdQuickPressAfterADoubleClickStartsOver) {
    uint32_t t = g_dev.now;
    button(0, true, t);
    button(0, false, t + 50);
    button(0, true, t + 100);
    button(0, false, t + 150);
    button(0, true, t + 200);
    button(0, false, t + 250);
    frame();
    EXPECT_EQ(leftColumn(),
              (std::vector<int>{kMouseDown, kMouseUp, kMouseClick, kMouseDown, kMouseDoubleClick,
                                kMouseUp, kMouseClick, kMouseDown, kMouseUp, kMouseClick}));
    EXPECT_EQ(presses(INP_LDBLCLICK), 1);
    EXPECT_EQ(presses(INP_LCLICK), 3);
    // The click code stays down until the button's next event.
    EXPECT_TRUE(inpLevel(INP_LCLICK));
    EXPECT_FALSE(inpLevel(INP_LDBLCLICK));
}

// Device button 0 comes out as the right button and button 1 as the left, in the key codes and in
// the mouse events alike. The chord code is down while both are held.
TEST_F(Input, ReversedButtonsMakeTheLeftButtonTheRight) {
    g_reverseButtons = 1;
    button(0, true, g_dev.now);
    button(1, true, g_dev.now);
    frame();
    EXPECT_TRUE(inpLevel(INP_RBUTTON));
    EXPECT_TRUE(inpLevel(INP_LBUTTON));
    EXPECT_TRUE(inpLevel(INP_MOUSE_CHORD));
    int count = 0;
    const InpMouseEvent* events = inpMouseEvents(&count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(events[0].right, kMouseDown);
    EXPECT_EQ(events[0].left, kMouseNone);
    // Device button 1 is the left one here, so its release ends the chord while the right button
    // stays down.
    button(1, false, g_dev.now);
    frame();
    EXPECT_FALSE(inpLevel(INP_LBUTTON));
    EXPECT_FALSE(inpLevel(INP_MOUSE_CHORD));
    EXPECT_EQ(inpMouseEvents(&count)[0].left, kMouseUp);
}

TEST_F(Input, PressesOutsideTheClientAreaAreNoMouseEvents) {
    g_dev.cursorX = 700;  // right of the 640-pixel client
    frame();
    button(0, true, g_dev.now);
    frame();
    EXPECT_TRUE(leftColumn().empty());
    // The position decides about mouse events; the button's key code is set wherever the pointer
    // is.
    EXPECT_TRUE(inpLevel(INP_LBUTTON));
    int x = 0, y = 0;
    EXPECT_TRUE(inpMousePos(&x, &y));
    EXPECT_EQ(x, 700);
    // inpMousePos returns true while the pointer is outside the client area. At 700 it lies
    // outside a width of 640 but inside 1024, so the answer turns false. Both output pointers may
    // be null.
    windowSetForcedSize(1024, 768);
    EXPECT_FALSE(inpMousePos(nullptr, nullptr));
    windowClearForcedSize();
}

TEST_F(Input, AFocusedEditBoxKeepsItsOwnKeysFromTheBindings) {
    // The box holds the focus without taking all keys, so routing is decided by the code: F1 still
    // passes, letters and Escape do not, and numpad 8 passes only with Num Lock on.
    g_focusHeld = true;
    struct Case {
        int code;
        bool numLock;
        bool routed;
    };
    const std::vector<Case> cases = {
        {INP_NUMPAD8, false, false}, {INP_NUMPAD8, true, true}, {INP_ESCAPE, true, false},
        {INP_LEFT, true, false},     {INP_A, true, false},      {INP_A, false, false},
        {57, false, false},          {2, true, false},          {59, true, true},  // space, 1, F1
    };
    for (const Case& c : cases) {
        g_dev.numLock = c.numLock;
        EXPECT_EQ(inpKeyRoutingOpen(c.code), c.routed) << c.code << " num lock " << c.numLock;
    }
    // The keys that type into the box belong to it, Ctrl held or not.
    g_dev.numLock = true;
    keyEvent(INP_LCONTROL, true);
    frame();
    EXPECT_FALSE(inpKeyRoutingOpen(INP_A));
    g_dev.numLock = false;
    EXPECT_FALSE(inpKeyRoutingOpen(INP_A));

    // Num Lock is off at this point, so the key is kept from the bindings. Its level is set all
    // the same: routing decides who is told, not whether the key counts as down.
    keyEvent(INP_NUMPAD8, true);
    frame();
    EXPECT_EQ(presses(INP_NUMPAD8), 0);
    EXPECT_TRUE(inpLevel(INP_NUMPAD8));
}

TEST_F(Input, OutsideTheGameViewOnlyOpenKeysAndGameReturnCount) {
    // A box that takes every key: in the game view only mouse codes still reach the bindings.
    g_focusHeld = g_focusTakesAll = true;
    keyEvent(INP_A, true);
    button(0, true, g_dev.now);
    frame();
    EXPECT_EQ(presses(INP_A), 0);
    EXPECT_EQ(presses(INP_LBUTTON), 1);
    // A key capture of the key-mapping page stops those too.
    g_keyCapture = true;
    button(0, false, g_dev.now);
    button(1, true, g_dev.now);
    frame();
    EXPECT_EQ(presses(INP_RBUTTON), 0);

    // Outside the game view a key bound to leave the menu runs "gamereturn".
    g_gameView = false;
    g_keyCapture = false;
    g_focusHeld = g_focusTakesAll = false;
    keyEvent(INP_ESCAPE, true);
    frame();
    EXPECT_EQ(g_commands, std::vector<std::string>{"gamereturn"});
}

TEST_F(Input, HatsByAngle) {
    // The angles run clockwise from up, with 9000 for right and 18000 for down. Diagonals set two
    // directions: 2000 is still plain up, while 33000 already counts as up and left.
    g_dev.padOpen = true;
    struct Case {
        int value;
        bool up, down, left, right;
    };
    const std::vector<Case> cases = {
        {-1, false, false, false, false},   {0, true, false, false, false},
        {2000, true, false, false, false},  {4500, true, false, false, true},
        {9000, false, false, false, true},  {13500, false, true, false, true},
        {18000, false, true, false, false}, {22500, false, true, true, false},
        {27000, false, false, true, false}, {31500, true, false, true, false},
        {33000, true, false, true, false},
    };
    for (const Case& c : cases) {
        // A zeroed hat would mean up, as the case for 0 shows, so the hats have to be centred one
        // by one.
        for (int& hat : g_dev.pad.hats)
            hat = kPlatHatCentred;
        g_dev.pad.hats[2] = c.value;
        frame();
        EXPECT_EQ(inpLevel(INP_POV2_UP) != 0, c.up) << c.value;
        EXPECT_EQ(inpLevel(INP_POV2_DOWN) != 0, c.down) << c.value;
        EXPECT_EQ(inpLevel(INP_POV2_LEFT) != 0, c.left) << c.value;
        EXPECT_EQ(inpLevel(INP_POV2_RIGHT) != 0, c.right) << c.value;
    }
    // Centred again: everything that was down is released, through the bindings.
    g_dev.pad.hats[0] = 22500;
    frame();
    // Cleared after the hat is down, so the list holds the releases alone. Hat 2 keeps the loop's
    // last angle through both frames and adds nothing.
    g_bound.clear();
    g_dev.pad.hats[0] = kPlatHatCentred;
    frame();
    EXPECT_EQ(g_bound, (std::vector<Binding>{{INP_JOYPAD_DOWN, false}, {INP_JOYPAD_LEFT, false}}));
}

TEST_F(Input, SticksAndButtonsOfTheController) {
    g_dev.padOpen = true;
    // An axis counts once it passes 500 in either direction: 501 and -501 do, and the 500 on Rx's
    // neighbour Ry does not.
    g_dev.pad.axes[kPlatAxisY] = 501;
    g_dev.pad.axes[kPlatAxisZ] = -501;
    g_dev.pad.axes[kPlatAxisRz] = -600;
    g_dev.pad.axes[kPlatAxisRx] = 900;
    g_dev.pad.axes[kPlatAxisRy] = 500;  // not beyond the threshold
    // The button codes are not one continuous run: button 9 is code 99, button 10 is 127 and
    // button 23 is 140.
    g_dev.pad.buttons[0] = g_dev.pad.buttons[9] = g_dev.pad.buttons[10] = g_dev.pad.buttons[23] = 1;
    for (int& hat : g_dev.pad.hats)
        hat = kPlatHatCentred;
    frame();
    for (int code : {INP_JOYSTICK1_DOWN, INP_JOYSTICK2_LEFT, INP_JOYSTICK2_UP, INP_JOYSTICK3_RIGHT,
                     INP_JOY1, 99, 127, 140})
        EXPECT_TRUE(inpLevel(code)) << code;
    for (int code : {INP_JOYSTICK1_UP, INP_JOYSTICK3_DOWN, INP_JOYSTICK3_UP, 91, INP_JOY25})
        EXPECT_FALSE(inpLevel(code)) << code;
}

TEST_F(Input, LosingFocusClearsEveryKey) {
    keyEvent(INP_A, true);
    keyEvent(INP_LSHIFT, true);
    button(0, true, g_dev.now);
    frame();
    // Puts a record in the text buffer, so that its being emptied along with the keys is seen too.
    inpAddText('a', kInpTextChar, 0);
    ASSERT_TRUE(inpLevel(INP_A));
    g_dev.focus = false;
    frame();
    for (int code = 0; code < kInpKeyCodes; ++code)
        EXPECT_EQ(inpLevel(code), 0) << code;
    EXPECT_EQ(inpTextBuffer(), nullptr);
    EXPECT_EQ(inpTextModifiers(), 0);
    // The first frame with focus again starts clean as well.
    static int resets = 0;
    resets = 0;
    // Installed after the focus was lost, so the count covers the return of focus and nothing
    // before it.
    svcSetWidgets({.mouseReset = [] { ++resets; }});
    g_dev.focus = true;
    frame();
    EXPECT_EQ(resets, 1);
    // The button's release was never sent, but it must not come back as held.
    EXPECT_FALSE(inpLevel(INP_LBUTTON));
}

TEST_F(Input, TheTextBufferHolds64Records) {
    inpClear();
    // Control characters that arrive as text are stored as key records: carriage return becomes
    // INP_RETURN and 27 becomes INP_ESCAPE.
    inpAddText('\r', kInpTextChar, 0);
    inpAddText(27, kInpTextChar, kInpModShift);
    const InpTextRecord* first = inpTextBuffer();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->type, kInpTextKey);
    EXPECT_EQ(first->code, INP_RETURN);
    EXPECT_EQ(inpTextNext(first)->code, INP_ESCAPE);
    EXPECT_EQ(inpTextNext(inpTextNext(first)), nullptr);
    // Two records are already in, so counting from 2 fills the buffer exactly. The next one is
    // dropped with a message, and the count stays at the limit.
    for (int i = 2; i < kInpTextBufferSize; ++i)
        inpAddText('a' + i % 26, kInpTextChar, 0);
    testing::internal::CaptureStderr();
    inpAddText('z', kInpTextChar, 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Text keyboard buffer overflow!\n");
    int count = 0;
    for (const InpTextRecord* r = inpTextBuffer(); r; r = inpTextNext(r))
        ++count;
    EXPECT_EQ(count, kInpTextBufferSize);
    // The keyboard's update empties it for the frame's pump.
    frame();
    EXPECT_EQ(inpTextBuffer(), nullptr);
}

TEST_F(Input, MouseLookRecentresAtTheBorderAndReturnsWhereItStarted) {
    g_dev.cursorX = 200;
    g_dev.cursorY = 150;
    frame();
    inpMouseCapture(true);
    EXPECT_FALSE(g_dev.cursorShown);
    frame();
    frame();                    // two frames to settle
    motion(500, 0, g_dev.now);  // to the right border
    frame();
    int x = 0, y = 0;
    inpMouseLookPos(&x, &y);
    // The look position carries on from where the capture began, 200 + 500, and the recentring
    // does not disturb it.
    EXPECT_EQ(x, 700);
    ASSERT_EQ(g_dev.warps.size(), 1u);
    // The centre of the 640 by 480 client area. It is the sole warp so far, so the settling frames
    // moved nothing.
    EXPECT_EQ(g_dev.warps[0], (std::pair<int, int>{320, 240}));
    inpMouseCapture(false);
    EXPECT_TRUE(g_dev.cursorShown);
    EXPECT_EQ(g_dev.warps.back(), (std::pair<int, int>{200, 150}));
    inpMouseLookPos(&x, &y);
    EXPECT_EQ(x, 200);
}

TEST_F(Input, AfterADebuggerStallHeldKeysPressAgain) {
    keyEvent(INP_A, true);
    frame();
    // An attached debugger together with a three-second frame makes the layer treat the pause as a
    // stall. The replacement shell table must bring its own bindKey to keep the recording going.
    g_dev.debugger = true;
    svcSetShell({.bindKey =
                     [](int code, bool down, uint32_t, int, int) {
                         g_bound.push_back({code, down});
                     },
                 .lastFrameSeconds = [] { return 3.0f; }});
    g_dev.now += 1500;
    keyEvent(48, true);
    frame();
    EXPECT_TRUE(g_dev.keys.empty());  // what came meanwhile is dropped
    EXPECT_FALSE(inpLevel(48));
    g_dev.debugger = false;
    g_bound.clear();
    // Handed straight to the layer, not queued. A repeat of a held key would normally not fire its
    // binding again; it does here because the stall made the layer forget that the key was down.
    inpKeyEvent(INP_A, kInpKeyDown, g_dev.now, 0, 0);  // a repeat of the held key
    frame();
    EXPECT_EQ(presses(INP_A), 1);
}

TEST_F(Input, ShiftKeepsTheErrorDialogsAway) {
    // Static so that the captureless presenter can reach it, and set back to 0 separately so that
    // a repeated run of the test starts fresh.
    static int shown = 0;
    shown = 0;
    static const DialogPresenter presenter = {[](const DialogBoxRequest*, int* pressed) {
                                                  ++shown;
                                                  *pressed = -1;
                                                  return true;
                                              },
                                              nullptr};
    dialogSetPresenter(&presenter);
    // No frame runs between changing Shift and raising the dialog, so the key is looked up at the
    // moment the dialog is wanted.
    g_dev.shift = true;
    testing::internal::CaptureStderr();
    errorDialog("Error", "Shift is held", nullptr, false);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(shown, 0);
    g_dev.shift = false;
    errorDialog("Error", "Shift is not held", nullptr, false);
    EXPECT_EQ(shown, 1);
    // The fixture does not take the presenter out itself, so it is removed here before later tests
    // can raise dialogs.
    dialogSetPresenter(nullptr);
}

}  // namespace
