// Mouse events and hit tests.
#include "widgets/uimouse.h"

#include "app/mainloop.h"
#include "app/services.h"
#include "ui/screenscale.h"
#include "ui/uihooks.h"
#include "ui/uiwindows.h"
#include "widgets/uiclipper.h"

#include <cstring>

// Any control may set this, and from then on hitRefused turns down the box tests of the frame. The
// mouseDownAny, mouseUpAny and mouseClick group and mouseIsDown do not look at it.
int uiMouseCaptured = 0;
int uiMouseBlock = 0;
int uiMouseBlockPrev = 0;
int uiWindowMoveOrResize = 0;

namespace {

// One frame's snapshot. Only the first count entries of events are meaningful, and x and y are the
// frame's pointer position, which can differ from the position stored in each event.
struct FrameMouse {
    MouseEvent events[kInpMouseEventsMax];
    int count = 0;
    int held[3] = {0, 0, 0};  // left, middle, right
    int x = 0, y = 0;
};

FrameMouse s_mouse;
// The id handed out last, so uiNextId increments before it returns.
uint32_t s_nextId = 0;
int s_wheelForTests = 0;  // notches standing in for the input layer's wheel

bool developerOverlay() {
    return uiHookCall<&UiDevHooks::debugMenuOpen>(uiDevHooks()) || uiHookCall<&UiDevHooks::debugMenuOwnsMouse>(uiDevHooks());
}
bool mouseLook() { return g_canLook != 0; }

// The state a button's column holds; any button but left and right matches nothing.
int stateOf(const MouseEvent& e, int button) {
    if (button == kMouseButtonLeft) return e.left;
    if (button == kMouseButtonRight) return e.right;
    return -1;
}

// Gives the first match in list order, pointing into s_mouse, so the result holds only until the
// list is next replaced, cleared or consumed.
const MouseEvent* findEvent(int button, int state) {
    for (int i = 0; i < s_mouse.count; ++i)
        if (stateOf(s_mouse.events[i], button) == state) return &s_mouse.events[i];
    return nullptr;
}

// Tests each event at its own position, not at the frame's pointer, so a press still counts when
// the pointer has left the box by the end of the frame.
bool hit(const CBox* box, int button, int state) {
    if (!box) return false;
    for (int i = 0; i < s_mouse.count; ++i) {
        const MouseEvent& e = s_mouse.events[i];
        if (stateOf(e, button) != state) continue;
        // The clip is the one in force during the call, so a control must ask while its own clip
        // is pushed. A miss goes on to the next event, which may still hit.
        if (mouseInScaledBox(box, e.x, e.y) && !mouseOutsideCurrentClip(float(e.x), float(e.y))) return true;
    }
    return false;
}

// As hit, where the window is the top one at the event's point.
bool hitOnTop(const CBox* box, int button, int state, int windowId) {
    if (!box) return false;
    for (int i = 0; i < s_mouse.count; ++i) {
        const MouseEvent& e = s_mouse.events[i];
        if (stateOf(e, button) != state || !mouseInScaledBox(box, e.x, e.y)) continue;
        // Box, clip and top window must all agree for the same event; two events that each pass a
        // part do not add up to a hit.
        if (!mouseOutsideCurrentClip(float(e.x), float(e.y)) && windowTopAt(e.x, e.y) == windowId) return true;
    }
    return false;
}

// Refused while developer overlays, mouse-look (when asked), capture or a block hold the mouse.
bool hitRefused(bool lookRefuses) {
    return developerOverlay() || (lookRefuses && mouseLook()) || uiMouseCaptured || mouseInputBlocked();
}

// Reports the first click of that button. On false the outputs are left untouched, and either
// pointer may be null.
bool clickPos(int button, int* x, int* y) {
    if (hitRefused(true)) return false;
    const MouseEvent* e = findEvent(button, kMouseClick);
    if (!e) return false;
    int px = e->x, py = e->y;
    // Hit tests compare raw event positions through mouseInScaledBox, while callers of this one
    // get the position after unscaling.
    unscaleFromScreenInt(&px, &py, true);
    if (x) *x = px;
    if (y) *y = py;
    return true;
}

}  // namespace

// Replaces the previous list instead of adding to it, with the count clamped to
// 0..kInpMouseEventsMax so that the copy fits the array.
void mouseTakeFrameEvents() {
    int count = 0;
    const InpMouseEvent* events = inpMouseEvents(&count);
    if (count < 0) count = 0;
    if (count > kInpMouseEventsMax) count = kInpMouseEventsMax;
    if (events && count) std::memcpy(s_mouse.events, events, sizeof(MouseEvent) * std::size_t(count));
    s_mouse.count = count;
    // The comparison stores exactly 0 or 1, which mouseIsDown relies on when it tests for 1.
    s_mouse.held[0] = inpLevel(INP_LBUTTON) > 0;
    s_mouse.held[1] = inpLevel(INP_MBUTTON) > 0;
    s_mouse.held[2] = inpLevel(INP_RBUTTON) > 0;
    inpMousePosOfFrame(&s_mouse.x, &s_mouse.y);
}

int mouseEventCount() { return s_mouse.count; }
// Points at the internal array; read no further than mouseEventCount entries.
const MouseEvent* mouseEvents() { return s_mouse.events; }
void mouseGetPos(int* x, int* y) {
    if (x) *x = s_mouse.x;
    if (y) *y = s_mouse.y;
}

// Drags, window moves and the one-frame block stop input here. A base drag counts only in state 1;
// other values let input through.
bool mouseInputBlocked() {
    if (uiHookCall<&UiHudHooks::dragInProgress>(uiHudHooks()) || uiWindowMoveOrResize || uiMouseBlock) return true;
    for (int i = 0; i < kUiBaseDragStates; ++i)
        if (uiHookCall<&UiBaseHooks::dragState>(uiBaseHooks(), i) == 1) return true;
    return false;
}

// Wider than mouseInputBlocked in covering overlays, mouse-look and capture, but it does not ask
// about drags.
bool mouseInputSuspended() {
    return developerOverlay() || mouseLook() || uiMouseCaptured || uiWindowMoveOrResize || uiMouseBlock;
}

// The clipper's top entry wins, and the scissor counts only when there is none. With neither, no
// point is outside.
bool mouseOutsideCurrentClip(float x, float y) {
    ClipEntry* top = clipperGetCurrent();
    CBox box;
    if (top) {
        uiBoxToCorners(&top->box, &box);
    } else if (scissorIsOn()) {
        uiBoxToCorners(scissorBox(), &box);
    } else {
        return false;
    }
    // The casts drop the fraction, so 10.9 is tested as 10.
    return !mouseInScaledBox(&box, int(x), int(y));
}

bool mouseDown(int button) {
    if (mouseLook() || uiMouseCaptured || mouseInputBlocked()) return false;
    return findEvent(button, kMouseDown) != nullptr;
}

bool mouseUp(int button) {
    if (mouseLook() || uiMouseCaptured || mouseInputBlocked()) return false;
    return findEvent(button, kMouseUp) != nullptr;
}

// The "any" forms answer through uiMouseCaptured.
bool mouseDownAny(int button) {
    if (developerOverlay() || mouseLook() || mouseInputBlocked()) return false;
    return findEvent(button, kMouseDown) != nullptr;
}

bool mouseUpAny(int button) {
    if (developerOverlay() || mouseLook() || mouseInputBlocked()) return false;
    return findEvent(button, kMouseUp) != nullptr;
}

// As with the "any" forms, capture does not refuse this one, whereas mouseLeftClick and
// mouseRightClick do refuse under capture.
bool mouseClick(int button) {
    if (developerOverlay() || mouseLook() || mouseInputBlocked()) return false;
    return findEvent(button, kMouseClick) != nullptr;
}

bool mouseLeftClick() { return !hitRefused(true) && findEvent(kMouseButtonLeft, kMouseClick); }
bool mouseRightClick() { return !hitRefused(true) && findEvent(kMouseButtonRight, kMouseClick); }
bool mouseLeftClickPos(int* x, int* y) { return clickPos(kMouseButtonLeft, x, y); }
bool mouseRightClickPos(int* x, int* y) { return clickPos(kMouseButtonRight, x, y); }

bool mouseDownHit(const CBox* box, int button) { return !hitRefused(true) && hit(box, button, kMouseDown); }
bool mouseUpHit(const CBox* box, int button) { return !hitRefused(true) && hit(box, button, kMouseUp); }
bool mouseDragHit(const CBox* box) { return !hitRefused(true) && hit(box, kMouseButtonLeft, kMouseDrag); }
// Mouse-look does not refuse clicks.
bool mouseClickHit(const CBox* box, int button) { return !hitRefused(false) && hit(box, button, kMouseClick); }
bool mouseClickHitOnTop(const CBox* box, int button, int windowId) {
    return !hitRefused(false) && hitOnTop(box, button, kMouseClick, windowId);
}
bool mouseDownHitOnTop(const CBox* box, int button, int windowId) {
    return !hitRefused(true) && hitOnTop(box, button, kMouseDown, windowId);
}
bool mouseDoubleClickHit(const CBox* box) {
    return !hitRefused(false) && hit(box, kMouseButtonLeft, kMouseDoubleClick);
}

// Hover test at the frame's pointer, with no event needed. It leaves out mouseInputBlocked, so
// boxes still answer while something is being dragged over them.
bool mouseCollision(const CBox* box) {
    if (!box || developerOverlay() || mouseLook() || uiMouseCaptured || uiWindowMoveOrResize || uiMouseBlock)
        return false;
    return mouseInScaledBox(box, s_mouse.x, s_mouse.y) &&
           !mouseOutsideCurrentClip(float(s_mouse.x), float(s_mouse.y));
}

// Reads the held state, not events, and only mouse-look refuses it. A control can therefore set
// uiMouseCaptured and still ask whether the button is down.
bool mouseIsDown(int button) {
    if (mouseLook()) return false;
    if (button == kMouseButtonLeft) return s_mouse.held[0] == 1;
    if (button == kMouseButtonRight) return s_mouse.held[2] == 1;
    return false;
}

// The pointer position stays, so mouseCollision keeps working after the events are gone.
void mouseClearEvents() {
    s_mouse.count = 0;
    s_mouse.held[0] = s_mouse.held[1] = s_mouse.held[2] = 0;
}

void mouseConsumeEvents() {
    for (int i = 0; i < s_mouse.count; ++i) {
        if (s_mouse.events[i].right != kMouseUp) continue;
        // With 5 events and the right release at index 2, kept is 2: entries 3 and 4 move to the
        // front. The ranges can overlap, hence memmove. Held buttons are not changed on this path.
        const int kept = s_mouse.count - (i + 1);
        std::memmove(s_mouse.events, s_mouse.events + i + 1, sizeof(MouseEvent) * std::size_t(kept));
        s_mouse.count = kept;
        return;
    }
    mouseClearEvents();
}

// The input layer's count is a running one, so the frame's movement is its difference from the
// frame start. A nonzero test value takes its place.
int mouseWheelTurned() { return s_wheelForTests ? s_wheelForTests : inpWheel() - inpWheelAtFrameStart(); }

float mouseScrollAmount() {
    if (svcOptions().get(kOptionDisableMouseScroll)) return 0;
    // Only the direction matters: turning -1 or -3 notches gives the same speed, and no movement
    // gives 0.
    const int turned = mouseWheelTurned();
    const float speed = svcOptions().getf(kOptionMouseScrollSpeed);
    // The wheel counts positive away from the user.
    if (turned < 0) return speed;
    if (turned > 0) return -speed;
    return 0;
}

int uiNextId() {
    // Unsigned, so the wrap is defined; 0 is never handed out.
    if (++s_nextId == 0) ++s_nextId;
    // Ids above 0x7FFFFFFF come out negative, so test an id against 0, not for being positive.
    return int(s_nextId);
}

// The id counter is left alone; uiNextIdSetForTests sets it.
void mouseResetForTests() {
    s_mouse = FrameMouse{};
    s_wheelForTests = 0;
    uiMouseCaptured = uiMouseBlock = uiMouseBlockPrev = uiWindowMoveOrResize = 0;
}

// Held buttons are not part of this and keep their values until mouseSetHeldForTests changes them.
void mouseSetFrameForTests(const MouseEvent* events, int count, int x, int y) {
    s_mouse.count = count < 0 ? 0 : count > kInpMouseEventsMax ? kInpMouseEventsMax : count;
    if (s_mouse.count) std::memcpy(s_mouse.events, events, sizeof(MouseEvent) * std::size_t(s_mouse.count));
    s_mouse.x = x;
    s_mouse.y = y;
}

void uiNextIdSetForTests(uint32_t last) { s_nextId = last; }

void mouseSetHeldForTests(int button, bool held) {
    if (button == kMouseButtonLeft) s_mouse.held[0] = held;
    if (button == kMouseButtonRight) s_mouse.held[2] = held;
}

void mouseSetWheelForTests(int turned) { s_wheelForTests = turned; }
