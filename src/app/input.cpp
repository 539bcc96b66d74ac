// The input layer: devices read once a frame into the 256-code key space, the mouse's click,
// double-click, drag and chord logic, the controller's sticks, hats and buttons, the typed-text
// buffer, and the routing of presses and releases to the key bindings.
#include "app/input.h"

#include "app/services.h"
#include "app/window.h"
#include "app/winmsg.h"
#include "core/language/msgformat.h"
#include "platform/clock.h"
#include "platform/debugger.h"
#include "platform/media/controller.h"
#include "platform/media/events.h"
#include "platform/media/window.h"
#include "system/errordialog.h"
#include "system/strprintf.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

constexpr int kKeyboardBufferSize = 128;
constexpr int kMouseBufferSize = 256;
constexpr int kStallSeconds = 2;  // a frame this long under a debugger is a stall
constexpr uint32_t kStallGapMs = 1000;
constexpr int kMouseLookSettleFrames = 2;
constexpr int kWheelNotch = 120;

// Mouse buttons, in the columns of the mouse events.
enum Column { kLeft, kMiddle, kRight, kColumns };

struct ButtonCodes {
    int click, doubleClick, drag;
};
constexpr ButtonCodes kButtonCodes[kColumns] = {
    {INP_LCLICK, INP_LDBLCLICK, INP_LDRAG},
    {INP_MCLICK, INP_MDBLCLICK, INP_MDRAG},
    {INP_RCLICK, INP_RDBLCLICK, INP_RDRAG},
};

// One button's press, from going down to its end as a click or a drag. "armed" means the press may
// still become either; startDrag and the release both clear it, so one press cannot end as both.
// The current position follows relative motion from the press point, not the cursor.
struct Button {
    bool held, armed, dragging;
    int pressX, pressY;
    uint32_t pressTime;
    int curX, curY;
    bool clicked;  // a click position is known
    int clickX, clickY;
    bool pressed;  // an earlier press is known
    uint32_t lastPressTime;
    bool lastPressDouble;
};

// All state of the layer. "held" counts the presses of a code up to kInpHoldMax, except for
// INP_MOUSEWHEEL, where it is the signed sum of notches; "pressed" marks the codes that went down
// freshly since the last update that read the devices.
struct InputState {
    int held[kInpKeyCodes];
    uint8_t pressed[kInpKeyCodes];
    int repressFrames;
    InpTextRecord text[kInpTextBufferSize];
    int textModifiers;
    InpMouseEvent mouseEvents[kInpMouseEventsMax];
    int mouseEventCount;
    int wheelAtFrameStart;
    int wheel;
    int dx, dy;
    int mouseX, mouseY;  // the frame's position
    Button buttons[kColumns];
    bool capture;
    int lookX, lookY;      // the virtual cursor
    int returnX, returnY;  // where mouse-look started
    int settleFrames;
    bool focusLost;
    uint32_t lastUpdate;
    int doubleClickMs;
    bool systemKeysBlocked;
    bool open;
};
InputState g_in;

// ---- The desktop's devices ----

bool deskOpen(int keyboard, int mouse) {
    // Without a window the open fails, which makes inpInit show its alert and return 1.
    if (!g_gameWindow.window) return false;
    platInputOpen(keyboard, mouse);
    return true;
}
bool deskHasFocus() {
    return platWindowHasFocus(g_gameWindow.window);
}
void deskCursor(int* x, int* y) {
    platMouseGetPosition(g_gameWindow.window, x, y);
}
void deskWarp(int x, int y) {
    platMouseWarp(g_gameWindow.window, x, y);
}

// The initialisers are positional: an entry added to or moved in InputDevices must be added or
// moved here at the same place.
const InputDevices kDesktop = {
    &deskOpen,      &platInputClose,     &deskHasFocus,        &platKeyboardRead,
    &platMouseRead, &platControllerOpen, &platControllerClose, &platControllerPoll,
    &deskCursor,    &deskWarp,           &platCursorShow,      &platShiftHeld,
    &platNumLockOn, &platDoubleClickMs,  &clockMilliseconds,   &debuggerAttached,
};
// Not null at any time, since inpSetDevices puts the desktop's table in place of a null one.
const InputDevices* g_devices = &kDesktop;

bool inRange(int code) {
    return code >= 0 && code < kInpKeyCodes;
}

// The check keeps codes that are not down from sending a release to the bindings each time a
// caller reports them up. The code indexes the table directly, so it must be in range.
void releaseIfHeld(int code, uint32_t time) {
    if (g_in.held[code]) inpKeyEvent(code, 0, time, g_in.mouseX, g_in.mouseY);
}

// Turns a level into events. Callers may repeat the same level every frame: a repeated "down" just
// raises the hold count, and a repeated "up" does nothing.
void pressOrRelease(int code, bool down, uint32_t time) {
    if (down)
        inpKeyEvent(code, kInpKeyDown, time, g_in.mouseX, g_in.mouseY);
    else
        releaseIfHeld(code, time);
}

// The keys a focused edit box uses for itself.
// A key of the main keyboard that types a character: the digit row, the letter rows with their
// punctuation, and the space bar.
bool typingKey(int c) {
    // Codes between the ranges, such as 14, 15, 28, 29 and 42, stay open to the bindings while a
    // box has the focus, unless editBoxKey lists them or the widget takes all keys.
    return (c >= 2 && c <= 13) || (c >= 16 && c <= 27) || (c >= 30 && c <= 41) || (c >= 43 && c <= 53) || c == 57;
}

bool editBoxKey(int c) {
    // What the player types into the box is not also a bound command (W walking, 1 firing a
    // power while a chat line is written).
    if (typingKey(c)) return true;
    switch (c) {
        case INP_ESCAPE:
        case INP_HOME:
        case INP_UP:
        case INP_PRIOR:
        case INP_LEFT:
        case INP_RIGHT:
        case INP_END:
        case INP_DOWN:
        case INP_NEXT:
            return true;
        default:
            break;
    }
    // With number lock on, the pad's digits below are not claimed for the box. With it off they
    // count as its navigation keys.
    if (g_devices->numLock()) {
        return inpLevel(INP_CONTROL) && (c == INP_A || c == INP_X || c == INP_C || c == INP_V);
    }
    switch (c) {
        case INP_NUMPAD7:
        case INP_NUMPAD8:
        case INP_NUMPAD9:
        case INP_NUMPAD4:
        case INP_NUMPAD6:
        case INP_NUMPAD1:
        case INP_NUMPAD2:
        case INP_NUMPAD3:
            return true;
        default:
            return false;
    }
}

// The game receives keys: a cut-scene, the game view (no off-screen render), or a context menu
// over the player.
bool gameTakesKeys() {
    if (svcEntities().cutsceneRunning()) return true;
    if (svcUi().gameViewActive() && !svcGraphics().offscreenRenderActive()) return true;
    return svcEntities().playerExists() && svcWidgets().contextMenuOpen();
}

// Forgets presses under way, because their releases may not be seen. The last click and press
// stay, and so do the held codes, which inpClear resets.
void clearMouseState() {
    g_in.mouseEventCount = 0;
    for (Button& b : g_in.buttons)
        b.held = b.armed = b.dragging = false;
}

// ---- The mouse ----

void addMouseEvent(int x, int y, int column, int state) {
    // Events beyond the array's size are dropped; the button's own state still advances, so just
    // the widgets miss them.
    if (g_in.mouseEventCount >= kInpMouseEventsMax) return;
    InpMouseEvent& e = g_in.mouseEvents[g_in.mouseEventCount++];
    e = {};
    e.x = x;
    e.y = y;
    (column == kLeft ? e.left : column == kMiddle ? e.middle : e.right) = state;
}

bool mouseInsideClient() {
    int width = 0, height = 0;
    windowGetSize(&width, &height);
    // The position includes the motion handled so far this frame. In a client area 800 wide, x
    // from 0 to 799 is inside.
    return g_in.mouseX >= 0 && g_in.mouseY >= 0 && g_in.mouseX < width && g_in.mouseY < height;
}

// Reports the drag where the button went down, so that a widget picks up what was under the press
// and not what the cursor has since reached. Disarming it means the later release is no click.
void startDrag(int column) {
    Button& b = g_in.buttons[column];
    addMouseEvent(b.pressX, b.pressY, column, kMouseDrag);
    b.armed = false;
    b.dragging = true;
}

// Takes one press or release through the click, double-click and drag logic. It adds the events
// the widgets read and also sends the click codes through inpKeyEvent, so that both can be bound
// like keys.
void buttonEvent(int column, bool down, uint32_t time) {
    Button& b = g_in.buttons[column];
    const ButtonCodes& codes = kButtonCodes[column];
    const int x = g_in.mouseX, y = g_in.mouseY;
    bool clicked = false, doubled = false;
    if (down && !b.held) {
        // A press outside the client area is ignored unless a window is being dragged. As "held"
        // then stays false, its release is ignored as well.
        if (mouseInsideClient() || svcUi().windowDragging()) {
            addMouseEvent(x, y, column, kMouseDown);
            b.held = b.armed = true;
            b.pressX = b.curX = x;
            b.pressY = b.curY = y;
            b.pressTime = time;
            // The time is taken from press to press and the distance from the last click's
            // position. A press that made a double-click cannot start another, so three quick
            // clicks give one double-click and then a single one.
            if (b.pressed && !b.lastPressDouble && b.clicked &&
                int(time - b.lastPressTime) < g_in.doubleClickMs &&
                std::abs(x - b.clickX) <= kInpDoubleClickPixels &&
                std::abs(y - b.clickY) <= kInpDoubleClickPixels) {
                addMouseEvent(x, y, column, kMouseDoubleClick);
                inpKeyEvent(codes.doubleClick, kInpKeyDown, time, x, y);
                doubled = true;
            }
            b.pressed = true;
            b.lastPressTime = time;
            b.lastPressDouble = doubled;
        }
    } else if (!down && b.held) {
        addMouseEvent(x, y, column, kMouseUp);
        b.held = b.dragging = false;
        // A click needs a press that did not become a drag, ended near where it began and soon
        // enough. The unsigned subtraction gives the right time even when the millisecond clock
        // wraps between press and release.
        if (b.armed && std::abs(b.curX - b.pressX) <= kInpClickMaxPixels &&
            std::abs(b.curY - b.pressY) <= kInpClickMaxPixels &&
            time - b.pressTime <= uint32_t(kInpClickMaxMs)) {
            // The widgets hit-test a click where the button went down.
            addMouseEvent(b.pressX, b.pressY, column, kMouseClick);
            // The place of the release is kept for the next double-click test, although the click
            // event above carries the place of the press.
            b.clicked = true;
            b.clickX = x;
            b.clickY = y;
            inpKeyEvent(codes.click, kInpKeyDown, time, x, y);
            clicked = true;
        }
        b.armed = false;
    }
    // A click or double-click code stays down until the button's next event.
    if (!clicked) releaseIfHeld(codes.click, time);
    // Runs for ignored presses and releases too, so a click code left down by the previous event
    // ends here.
    if (!doubled) releaseIfHeld(codes.doubleClick, time);
}

// Moves the frame's position by relative motion while events are handled, so each button event
// gets the position it happened at. mouseUpdate replaces the sum with the real cursor position at
// the end.
void motion(int dx, int dy, uint32_t time) {
    g_in.mouseX += dx;
    g_in.mouseY += dy;
    g_in.dx += dx;
    g_in.dy += dy;
    for (int column = 0; column < kColumns; ++column) {
        Button& b = g_in.buttons[column];
        b.curX += dx;
        b.curY += dy;
        // Either enough movement or enough time turns a press into a drag, but time is tested here
        // just when the mouse moves. A button held still is handled at the end of mouseUpdate.
        if (b.armed && (std::abs(b.curX - b.pressX) > kInpDragPixels ||
                        std::abs(b.curY - b.pressY) > kInpDragPixels ||
                        time - b.pressTime >= uint32_t(kInpDragMs)))
            startDrag(column);
    }
}

void updateChord(uint32_t time) {
    // Once widgets block mouse input the chord counts as released, even with both buttons still
    // down.
    bool both =
        g_in.buttons[kLeft].held && g_in.buttons[kRight].held && !svcWidgets().mouseInputBlocked();
    pressOrRelease(INP_MOUSE_CHORD, both, time);
}

// Replays the buffered mouse events in order, then settles what depends on time and not on an
// event: drags of a still mouse, the drag codes, and the chord.
void mouseUpdate() {
    // Kept so that a reader can subtract it from the running total to get this frame's wheel
    // movement.
    g_in.wheelAtFrameStart = g_in.wheel;
    g_in.doubleClickMs = g_devices->doubleClickMs();
    bool reverse = svcOptions().get(kOptionMouseButtonReverse) != 0;
    PlatMouseEvent events[kMouseBufferSize];
    int count = g_devices->readMouse(events, kMouseBufferSize);
    if (count < 0) return;
    g_in.mouseEventCount = 0;
    bool leftOrRight = false;
    for (int i = 0; i < count; ++i) {
        const PlatMouseEvent& e = events[i];
        switch (e.kind) {
            case PlatMouseEventKind::Motion:
                motion(e.dx, e.dy, e.time);
                break;
            case PlatMouseEventKind::Wheel: {
                g_in.wheel += e.wheel;
                // Division drops part notches: 240 gives 2, -120 gives -1 and 60 gives 0. The
                // direction codes go down once per event whatever the number of notches, while
                // INP_MOUSEWHEEL adds the number up.
                int notches = e.wheel / kWheelNotch;
                if (notches >= 1)
                    inpKeyEvent(INP_MOUSEWHEEL_FORWARD, kInpKeyDown, e.time, g_in.mouseX,
                                g_in.mouseY);
                else if (notches < 0)
                    inpKeyEvent(INP_MOUSEWHEEL_BACKWARD, kInpKeyDown, e.time, g_in.mouseX,
                                g_in.mouseY);
                else {
                    releaseIfHeld(INP_MOUSEWHEEL_FORWARD, e.time);
                    releaseIfHeld(INP_MOUSEWHEEL_BACKWARD, e.time);
                }
                inpKeyEvent(INP_MOUSEWHEEL, notches, e.time, g_in.mouseX, g_in.mouseY);
                break;
            }
            case PlatMouseEventKind::Button: {
                int button = e.button;
                // Swaps left and right before anything else looks at the button, so clicks, drags,
                // the chord and the key codes all follow the option.
                if (reverse && button <= 1) button = 1 - button;
                int code = 0;
                if (button == 0) {
                    // The click logic runs before the button's own code is sent, so a binding of
                    // INP_LBUTTON runs after those of the click and double-click codes.
                    buttonEvent(kLeft, e.down, e.time);
                    code = INP_LBUTTON;
                    leftOrRight = true;
                } else if (button == 1) {
                    buttonEvent(kRight, e.down, e.time);
                    code = INP_RBUTTON;
                    leftOrRight = true;
                } else if (button == 2) {
                    buttonEvent(kMiddle, e.down, e.time);
                    code = INP_MBUTTON;
                } else if (button <= 7) {
                    // Button 3 becomes INP_BUTTON4 and button 7 the code four above it. Higher
                    // buttons keep code 0 and send nothing.
                    code = INP_BUTTON4 + button - 3;
                }
                if (code)
                    inpKeyEvent(code, e.down ? kInpKeyDown : 0, e.time, g_in.mouseX, g_in.mouseY);
                // Checked at each event, so that a chord pressed and released within one frame is
                // still seen.
                if (button == 0 || button == 1) updateChord(e.time);
                break;
            }
        }
    }
    uint32_t now = g_devices->nowMs();
    // With no mouse event this frame, a button held still past the click time becomes a drag here.
    // The strict comparison matches the click test, which still accepts a release at exactly
    // kInpClickMaxMs.
    if (g_in.mouseEventCount == 0) {
        for (int column = 0; column < kColumns; ++column) {
            Button& b = g_in.buttons[column];
            if (b.armed && now - b.pressTime > uint32_t(kInpClickMaxMs)) startDrag(column);
        }
    }
    // The drag codes follow the state once a frame, so a drag that starts and ends between two
    // updates does not press its code.
    for (int column = 0; column < kColumns; ++column)
        pressOrRelease(kButtonCodes[column].drag, g_in.buttons[column].dragging, now);
    // Without a left or right event the chord can still change, for instance when widgets begin to
    // block the mouse.
    if (!leftOrRight) updateChord(now);
    // Replaces the summed motion with the real cursor position, so that errors do not add up from
    // frame to frame.
    inpMousePos(&g_in.mouseX, &g_in.mouseY);
}

// ---- The keyboard ----

void keyboardUpdate() {
    PlatKeyEvent events[kKeyboardBufferSize];
    int count = g_devices->readKeyboard(events, kKeyboardBufferSize);
    // A negative count is tried once more. If that fails too, everything held is dropped, since
    // releases may have been missed and keys would otherwise stay down.
    if (count < 0) count = g_devices->readKeyboard(events, kKeyboardBufferSize);
    if (count < 0) {
        inpClear();
        return;
    }
    // The window procedure fills it again during this frame's pump.
    g_in.text[0].type = kInpTextEnd;
    if (!gameTakesKeys() || svcShell().keyCaptureRunning() ||
        (svcWidgets().focusHeld() && svcWidgets().focusTakesAllKeys()))
        std::memset(g_in.pressed, 0, kInpLastKeyboardCode + 1);
    for (int i = 0; i < count; ++i)
        if (inRange(events[i].key))
            inpKeyEvent(events[i].key, events[i].down ? kInpKeyDown : 0, events[i].time,
                        g_in.mouseX, g_in.mouseY);
}

// ---- The controller ----

struct HatCodes {
    int up, down, left, right;
};
constexpr HatCodes kHatCodes[kPlatControllerHats] = {
    {INP_JOYPAD_UP, INP_JOYPAD_DOWN, INP_JOYPAD_LEFT, INP_JOYPAD_RIGHT},
    {INP_POV1_UP, INP_POV1_DOWN, INP_POV1_LEFT, INP_POV1_RIGHT},
    {INP_POV2_UP, INP_POV2_DOWN, INP_POV2_LEFT, INP_POV2_RIGHT},
    {INP_POV3_UP, INP_POV3_DOWN, INP_POV3_LEFT, INP_POV3_RIGHT},
};

// A value exactly at the threshold counts as centred. The two axes are independent, so a diagonal
// holds two codes down together.
void stick(int horizontal, int vertical, const HatCodes& codes, uint32_t time) {
    pressOrRelease(codes.left, horizontal < -kInpStickThreshold, time);
    pressOrRelease(codes.right, horizontal > kInpStickThreshold, time);
    pressOrRelease(codes.up, vertical < -kInpStickThreshold, time);
    pressOrRelease(codes.down, vertical > kInpStickThreshold, time);
}

// The first ten buttons and the later ones use two separate runs of codes: index 9 is INP_JOY1 + 9
// and index 10 is INP_JOY11.
int buttonCode(int index) {
    return index < 10 ? INP_JOY1 + index : INP_JOY11 + index - 10;
}

void controllerUpdate() {
    PlatControllerState state;
    // When the poll returns false, the controller's codes stay as the last applied state left
    // them.
    if (g_devices->pollController(&state)) inpControllerApply(&state, g_devices->nowMs());
}

void openController() {
    if (svcOptions().get(kOptionEnableJoystick)) g_devices->openController();
}

bool shiftHeldNow() {
    return g_devices->shiftHeld();
}

}  // namespace

// Replaces the device table, null restoring the desktop's. It neither closes the old devices nor
// opens the new ones, so it belongs before inpInit.
void inpSetDevices(const InputDevices* devices) {
    g_devices = devices ? devices : &kDesktop;
}
const InputDevices* inpDesktopDevices() {
    return &kDesktop;
}

// Returns 0 on success and 1 when the devices cannot be opened. The controller and the shift hook
// are set up after a successful open, so a failure leaves inpShutdown nothing to undo.
int inpInit() {
    g_in = {};
    g_in.settleFrames = kMouseLookSettleFrames;
    // Started at the current time so that the first update's stall test does not measure from 0.
    g_in.lastUpdate = g_devices->nowMs();
    if (!g_devices->open(kKeyboardBufferSize, kMouseBufferSize)) {
        std::fputs("Input system failed to initialize\n", stderr);
        winMsgAlert(localizedPrintf("GetDirectX"));
        return 1;
    }
    g_in.open = true;
    inpMousePos(&g_in.mouseX, &g_in.mouseY);
    openController();
    dialogSetShiftHeldHook(&shiftHeldNow);
    return 0;
}

void inpShutdown() {
    // Makes a second call, or one after a failed inpInit, do nothing.
    if (!g_in.open) return;
    dialogSetShiftHeldHook(nullptr);
    g_devices->closeController();
    g_devices->close();
    g_in.open = false;
}

void inpJoystickOptionChanged() {
    if (svcOptions().get(kOptionEnableJoystick))
        openController();
    else
        g_devices->closeController();
}

// The frame's one reading of the devices: it ends last frame's wheel codes, deals with a lost
// focus or a debugger stall, and then reads mouse, keyboard and controller. The mouse comes first
// because the other two pass its position along with their key events.
void inpUpdate() {
    g_in.held[INP_MOUSEWHEEL] = 0;
    // Reset before the early returns below, so a frame without focus reports no movement.
    g_in.dx = g_in.dy = 0;
    uint32_t now = g_devices->nowMs();
    // The direction codes of the wheel end with the frame, as the wheel's own code does.
    releaseIfHeld(INP_MOUSEWHEEL_FORWARD, now);
    releaseIfHeld(INP_MOUSEWHEEL_BACKWARD, now);

    if (!g_devices->hasFocus()) {
        clearMouseState();
        // Moves the point that ending mouse-look returns to, so that the cursor is not pulled back
        // from where the user has taken it in the meantime.
        g_devices->cursorPosition(&g_in.returnX, &g_in.returnY);
        g_in.focusLost = true;
        inpClear();
        return;
    }
    // The first frame with focus again. Clearing once more also drops text that arrived since the
    // last frame without it.
    if (g_in.focusLost) {
        g_in.focusLost = false;
        svcWidgets().mouseReset();
        inpClear();
    }

    const ShellServices& shell = svcShell();
    int maxFps = shell.maxFps();
    // All conditions must hold: no editor, no frame cap of 1 or 2, a debugger attached, a last
    // frame over two seconds, and over a second since the last update.
    if (!shell.editorRunning() && (maxFps == 0 || maxFps > 2) && g_devices->debuggerAttached() &&
        shell.lastFrameSeconds() > float(kStallSeconds) && now - g_in.lastUpdate > kStallGapMs) {
        // Back from a debugger's breakpoint: what was buffered meanwhile is stale.
        PlatMouseEvent mouse[kMouseBufferSize];
        PlatKeyEvent keys[kMouseBufferSize];
        g_devices->readMouse(mouse, kMouseBufferSize);
        g_devices->readKeyboard(keys, kMouseBufferSize);
        clearMouseState();
        // For these frames inpKeyEvent treats a code that is already held as freshly pressed, so
        // keys still down after the stall act again.
        g_in.repressFrames = kInpRepressFrames;
        g_in.lastUpdate = now;
        return;
    }

    if (g_in.repressFrames > 0) --g_in.repressFrames;
    g_in.lastUpdate = now;
    // Cleared right before the devices are read, so an edge can be seen until the next update that
    // gets this far.
    std::memset(g_in.pressed, 0, sizeof g_in.pressed);

    mouseUpdate();
    keyboardUpdate();
    controllerUpdate();

    int x = 0, y = 0;
    g_devices->cursorPosition(&x, &y);
    if (g_in.capture) {
        // The first frames of a capture do not move the virtual cursor, so motion left over from
        // before it causes no jump. Frames without capture set the count back to 2.
        if (g_in.settleFrames > 0) {
            --g_in.settleFrames;
        } else {
            g_in.lookX += g_in.dx;
            g_in.lookY += g_in.dy;
            int width = 0, height = 0;
            windowClientSize(&width, &height);
            // The real cursor is put back in the middle once it touches an edge, or it would stop
            // there and give no more motion. With a width of 800 that is x at 0 or less, or 799 or
            // more, and it returns to 400.
            if (!svcUi().windowDragging() &&
                (x <= 0 || x >= width - 1 || y <= 0 || y >= height - 1))
                g_devices->warpCursor(width / 2, height / 2);
        }
    } else {
        g_in.settleFrames = kMouseLookSettleFrames;
        // Without capture the virtual cursor is the real one, so mouse-look starts from where the
        // cursor stands.
        g_in.lookX = x;
        g_in.lookY = y;
    }
    svcGraphics().clearConsoleWheel();
}

// Nonzero while the code is held. For the combined codes the two counts are joined bit by bit, so
// the result is a yes or no and not a count: 1 and 2 give 3. Codes out of range give 0.
int inpLevel(int code) {
    switch (code) {
        case INP_CONTROL:
            return g_in.held[INP_LCONTROL] | g_in.held[INP_RCONTROL];
        case INP_SHIFT:
            return g_in.held[INP_LSHIFT] | g_in.held[INP_RSHIFT];
        case INP_ALT:
            return g_in.held[INP_LMENU] | g_in.held[INP_RMENU];
        default:
            return inRange(code) ? g_in.held[code] : 0;
    }
}

// True when the code went down freshly since the last reading of the devices; auto-repeat does not
// count. The combined codes answer for either side.
bool inpEdge(int code) {
    switch (code) {
        case INP_CONTROL:
            return g_in.pressed[INP_LCONTROL] || g_in.pressed[INP_RCONTROL];
        case INP_SHIFT:
            return g_in.pressed[INP_LSHIFT] || g_in.pressed[INP_RSHIFT];
        case INP_ALT:
            return g_in.pressed[INP_LMENU] || g_in.pressed[INP_RMENU];
        default:
            return inRange(code) && g_in.pressed[code];
    }
}

bool inpAnyPressed() {
    return std::any_of(std::begin(g_in.pressed), std::end(g_in.pressed),
                       [](uint8_t p) { return p != 0; });
}

bool inpEnterPressed() {
    // Enter counts just while no widget holds the focus, where it would belong to the widget.
    return g_in.pressed[INP_RETURN] && !svcWidgets().focusHeld();
}

// Writes the tables directly, so no releases reach the bindings. The click and drag state of the
// buttons is not touched; clearMouseState does that.
void inpClear() {
    std::memset(g_in.held, 0, sizeof g_in.held);
    std::memset(g_in.pressed, 0, sizeof g_in.pressed);
    std::memset(g_in.text, 0, sizeof g_in.text);
    g_in.textModifiers = 0;
}

// Clears the three plain button codes and leaves the click logic alone: a press under way can
// still end as a click or a drag.
void inpClearMouseButtons() {
    for (int code : {INP_LBUTTON, INP_MBUTTON, INP_RBUTTON}) {
        g_in.held[code] = 0;
        g_in.pressed[code] = 0;
    }
}

// Whether a key may reach the bindings: the game must take keys, no key capture may run, and a
// focused widget must not want this key.
bool inpKeyRoutingOpen(int code) {
    if (!gameTakesKeys() || svcShell().keyCaptureRunning()) return false;
    const WidgetServices& widgets = svcWidgets();
    if (widgets.focusHeld() && (widgets.focusTakesAllKeys() || editBoxKey(code))) return false;
    return true;
}

// The one entrance for key, button, wheel and controller codes; a value of 0 is a release. It
// updates the held and pressed tables whether or not the bindings get to hear of the event, so
// inpLevel and inpEdge work while a widget has the focus.
void inpKeyEvent(int code, int value, uint32_t time, int x, int y) {
    if (!inRange(code)) return;
    const ShellServices& shell = svcShell();
    if (value == 0) {
        g_in.held[code] = 0;
        if (inpKeyRoutingOpen(code)) shell.bindKey(code, false, time, x, y);
        return;
    }
    // Auto-repeat and further notches of a held code do not fire the bindings again.
    bool fresh = g_in.held[code] == 0 || g_in.repressFrames > 0;
    if (fresh) g_in.pressed[code] = 1;
    if (code == INP_MOUSEWHEEL)
        g_in.held[code] += value;
    else
        g_in.held[code] = std::min(g_in.held[code] + 1, kInpHoldMax);
    if (!fresh) return;

    // Read before the binding runs, so the branches below follow the view as it was when the key
    // arrived.
    bool gameView = svcUi().gameViewActive();
    if (inpKeyRoutingOpen(code)) {
        shell.bindKey(code, true, time, x, y);
        if (gameView) return;
    } else if (gameView) {
        // In the game view, mouse and controller codes reach the bindings even when routing is
        // closed, for instance by a focused edit box. A running key capture still keeps them back.
        if (code > kInpLastKeyboardCode && !shell.keyCaptureRunning())
            shell.bindKey(code, true, time, x, y);
        return;
    }
    // Reached outside the game view alone, so that a key bound to return to the game works from
    // the other screens.
    if (shell.boundToGameReturn(code)) shell.runCommand("gamereturn", x, y);
}

// Gives the cursor position now and returns true when it lies outside the client area: with a
// width of 800, x of 799 is inside and 800 is outside. Either pointer may be null.
bool inpMousePos(int* x, int* y) {
    int px = 0, py = 0;
    g_devices->cursorPosition(&px, &py);
    if (x) *x = px;
    if (y) *y = py;
    int width = 0, height = 0;
    windowGetSize(&width, &height);
    return px < 0 || py < 0 || px > width - 1 || py > height - 1;
}

// The position the last update ended with, which stays the same through the frame while
// inpMousePos asks the device again.
void inpMousePosOfFrame(int* x, int* y) {
    if (x) *x = g_in.mouseX;
    if (y) *y = g_in.mouseY;
}

void inpWarpCursor(int x, int y) {
    if (g_devices->warpCursor) g_devices->warpCursor(x, y);
}

void inpMouseCapture(bool on) {
    // A repeated request must stop here: a second "on" would overwrite the return point with the
    // moved virtual cursor.
    if (on == g_in.capture) return;
    g_in.capture = on;
    if (on) {
        // Ending the capture puts both the virtual and the real cursor back here, so the cursor
        // reappears where mouse-look began.
        g_in.returnX = g_in.lookX;
        g_in.returnY = g_in.lookY;
    } else {
        g_in.lookX = g_in.returnX;
        g_in.lookY = g_in.returnY;
        g_devices->warpCursor(g_in.returnX, g_in.returnY);
        svcWidgets().mouseReset();
    }
    g_devices->showCursor(!on);
}

bool inpMouseCaptured() {
    return g_in.capture;
}

void inpMouseLookPos(int* x, int* y) {
    if (x) *x = g_in.lookX;
    if (y) *y = g_in.lookY;
}

// Points into the layer's own array, which later updates overwrite, so callers must not keep it.
// The count gives the valid entries; there is no end mark.
const InpMouseEvent* inpMouseEvents(int* count) {
    if (count) *count = g_in.mouseEventCount;
    return g_in.mouseEvents;
}

int inpWheel() {
    return g_in.wheel;
}
int inpWheelAtFrameStart() {
    return g_in.wheelAtFrameStart;
}

void inpMouseDelta(int* dx, int* dy) {
    if (dx) *dx = g_in.dx;
    if (dy) *dy = g_in.dy;
}

// Null when nothing was typed. Go on with inpTextNext, which knows where the buffer ends.
const InpTextRecord* inpTextBuffer() {
    return g_in.text[0].type == kInpTextEnd ? nullptr : &g_in.text[0];
}

const InpTextRecord* inpTextNext(const InpTextRecord* record) {
    if (!record) return nullptr;
    const InpTextRecord* next = record + 1;
    // The bound is tested first because a full buffer has no end record, and reading the type
    // there would pass the array.
    if (next >= g_in.text + kInpTextBufferSize || next->type == kInpTextEnd) return nullptr;
    return next;
}

// Control characters that stand for an editing key give that key's code; others give 0.
int inpCharToKey(int character) {
    switch (character) {
        case 8:
            return INP_BACKSPACE;
        case '\t':
            return INP_TAB;
        case '\r':
            return INP_RETURN;
        case 27:
            return INP_ESCAPE;
        default:
            return 0;
    }
}

void inpAddText(int code, int type, int modifiers) {
    // Control characters become key records: 8 turns into INP_BACKSPACE, while 32, the space,
    // stays a character.
    if (type == kInpTextChar && code < 32) {
        type = kInpTextKey;
        code = inpCharToKey(code);
    }
    int used = 0;
    // Looks for the end record from the start, so records keep the order they were typed in. When
    // the buffer is full the new one is dropped with a message.
    while (used < kInpTextBufferSize && g_in.text[used].type != kInpTextEnd)
        ++used;
    if (used >= kInpTextBufferSize) {
        std::fputs("Text keyboard buffer overflow!\n", stderr);
        return;
    }
    g_in.text[used] = {type, code, modifiers};
    // The end moves behind the new record. In the last slot there is no room for one, and the
    // array's size ends the list.
    if (used + 1 < kInpTextBufferSize) g_in.text[used + 1].type = kInpTextEnd;
}

bool inpIsTextKey(int code, int symbol) {
    switch (code) {
        case INP_BACKSPACE:
        case INP_PRIOR:
        case INP_NEXT:
        case INP_END:
        case INP_HOME:
        case INP_LEFT:
        case INP_UP:
        case INP_RIGHT:
        case INP_DOWN:
        case INP_INSERT:
        case INP_DELETE:
            return true;
        default:
            break;
    }
    // Uses the modifiers set through inpSetTextModifier and not the held keys, so it agrees with
    // the text records even before the devices are read.
    bool ctrl = (g_in.textModifiers & kInpModCtrl) != 0;
    return ctrl && (symbol == 'a' || symbol == 'c' || symbol == 'v' || symbol == 'x');
}

void inpSetTextModifier(int modifier, bool on) {
    if (on)
        g_in.textModifiers |= modifier;
    else
        g_in.textModifiers &= ~modifier;
}

int inpTextModifiers() {
    return g_in.textModifiers;
}

bool inpNumLock() {
    return g_devices->numLock();
}

void inpBlockSystemKeys() {
    platWindowGrabKeyboard(g_gameWindow.window, true);
    g_in.systemKeysBlocked = true;
}

bool inpSystemKeysBlocked() {
    return g_in.systemKeysBlocked;
}

// Takes the controller's whole state as levels; pressOrRelease turns them into presses and
// releases, so applying the same state again fires no new binding outside the repress frames.
void inpControllerApply(const PlatControllerState* state, uint32_t time) {
    stick(state->axes[kPlatAxisX], state->axes[kPlatAxisY],
          {INP_JOYSTICK1_UP, INP_JOYSTICK1_DOWN, INP_JOYSTICK1_LEFT, INP_JOYSTICK1_RIGHT}, time);
    // The second stick: Z across, Z rotation up and down; the third: the X and Y rotations.
    stick(state->axes[kPlatAxisZ], state->axes[kPlatAxisRz],
          {INP_JOYSTICK2_UP, INP_JOYSTICK2_DOWN, INP_JOYSTICK2_LEFT, INP_JOYSTICK2_RIGHT}, time);
    stick(state->axes[kPlatAxisRx], state->axes[kPlatAxisRy],
          {INP_JOYSTICK3_UP, INP_JOYSTICK3_DOWN, INP_JOYSTICK3_LEFT, INP_JOYSTICK3_RIGHT}, time);
    for (int hat = 0; hat < kPlatControllerHats; ++hat) {
        // Hundredths of degrees, signed: a centred hat's -1 lies in no range, and the left
        // range has no upper bound.
        int v = state->hats[hat];
        const HatCodes& codes = kHatCodes[hat];
        // Neighbouring ranges share their limits, so a diagonal holds two codes: 4500 is up and
        // right, 9000 right alone, 13500 right and down.
        pressOrRelease(codes.up, (v >= 0 && v <= 4500) || v >= 31500, time);
        pressOrRelease(codes.right, v >= 4500 && v <= 13500, time);
        pressOrRelease(codes.down, v >= 13500 && v <= 22500, time);
        pressOrRelease(codes.left, v >= 22500, time);
    }
    for (int i = 0; i < kPlatControllerButtons; ++i)
        pressOrRelease(buttonCode(i), state->buttons[i] != 0, time);
}
