// The per-frame window pass: draw order, the dragged window, content, animation, keeping
// windows on screen and placing attached windows against their parents.
#include <algorithm>
#include "core/standin.h"
#include <cmath>
#include <vector>

#include "app/mainloop.h"
#include "app/services.h"
#include "ui/uihooks.h"
#include "ui/uimenu.h"
#include "ui/uiwindows.h"
#include "widgets/uimouse.h"

namespace {

// State kept from one frame to the next. The mouse position is stored to work out movement, and
// order is a member so that its storage is reused by each pass.
struct Pass {
    bool prepared = false;
    int dragMode = 0;
    int lastMouseX = 0, lastMouseY = 0;
    std::vector<int> order;
};

Pass& pass() {
    static Pass p;
    return p;
}

// Relies on the tray ids from kWdwTray1 to kWdwTray8 being consecutive.
bool isExtraTray(int id) { return id >= kWdwTray1 && id <= kWdwTray8; }

Entity* controlledEntity() { return VTR_CALL_HOOK(svcEntities(), controlled); }

// The world editor's panels are processed only while it is on, every other window only while it is off.
bool editorOn() { return svcDevTools().editorActive(); }

}  // namespace

// 0 means no drag, 1 a window following the mouse by its grab point, and 2 a window moved by mouse
// differences after the mouse reached the screen edge.
int windowDragMode() { return pass().dragMode; }

int windowsPrepareDrawOrder() {
    Pass& p = pass();
    if (p.prepared) return 1;
    // Set before the work below, so a nested call returns at once and the slots are numbered only
    // once.
    p.prepared = true;
    for (int id = 0; id < kWdwStateCount; ++id) {
        WindowState* w = windowState(id);
        // Using the id as the first slot gives every window a distinct place in the order.
        w->drawSlot = id;
        w->animTime = 0;
    }
    // A dock without a mode is taken as the sign that no layout has been set up yet.
    if (windowGetMode(kWdwDock) == kWdwModeNone) windowResetDefaults();
    return 1;
}

// An attached window shares its parent's depth: with the parent in slot 3 both get 310. A
// shrinking window drops to 10, the depth of slot 0, whatever its own slot.
int windowContentDepth(const WindowState* w) {
    if (w->base.mode == kWdwShrinking) return 10;
    const WindowState* owner = w->base.attached && w->parent ? w->parent : w;
    return 100 * owner->drawSlot + 10;
}

void windowGrowOrigin(const WindowState* w, float* x, float* y) {
    int sw = 0, sh = 0;
    windowScreenSize(&sw, &sh);
    // The screen centre is the fallback for a window with neither a parent entry nor a button
    // below.
    float ox = float(sw) / 2, oy = float(sh) / 2;
    if (w->base.attached && w->parent) {
        for (int i = 0; i < w->parent->childCount; ++i)
            if (w->parent->children[i].target == w) windowChildAttachPoint(w->parent, i, &ox, &oy);
    } else {
        const int dockButton = w->id == kWdwTarget ? 2 : w->id == kWdwTray ? 1 : w->id == kWdwChat ? 0 : w->id == kWdwCompass ? 3 : -1;
        if (dockButton >= 0) windowChildAttachPoint(windowState(kWdwStatus), dockButton, &ox, &oy);
    }
    *x = ox;
    *y = oy;
}

// Places attached children above or below the parent and hands down its scale, colours and alphas.
// The parent's position and size must be settled first, since everything here is computed from
// them.
void windowLayoutChildren(WindowState* parent) {
    int sw = 0, sh = 0;
    windowScreenSize(&sw, &sh);
    const float s = parent->base.scale;
    float px = 0, py = 0;
    windowGetAnchoredPos(parent->id, &px, &py);
    const float pw = float(parent->base.width) * s, ph = float(parent->base.height) * s;
    // A pending flip already counts here, so children are placed for the side the tabs are about
    // to take.
    const bool flipped = parent->flipPending ? !parent->tabsFlipped : parent->tabsFlipped;
    for (int i = 0; i < parent->childCount; ++i) {
        WindowState* c = parent->children[i].target;
        // Skipping a child also skips everything attached to it, as the recursion is at the end of
        // the loop.
        if (!c || c->base.attached == 0 || c->base.mode == kWdwClosed) continue;
        c->base.scale = s;
        c->base.colour = parent->base.colour;
        c->base.backColour = parent->base.backColour;
        c->chromeAlpha = parent->chromeAlpha;
        c->chromeAlpha2 = parent->chromeAlpha2;
        c->tabsFlipped = parent->tabsFlipped;
        const float cw = float(c->base.width) * s;
        float x;
        if (pw < cw) {
            // A child wider than its parent is centred on it, kept on screen, then lined up with a
            // parent edge that is close. At scale 1, a parent at 100 with width 200 and a child of
            // width 260 give 70; that is 30 from the parent's left edge, under 44, so x becomes
            // 100. The inner max keeps the clamp range valid when the child is wider than the
            // screen.
            x = std::clamp(px + (pw - cw) / 2, 0.0f, std::max(0.0f, float(sw) - cw));
            if (std::fabs(x - px) < 44 * s) x = px;
            else if (std::fabs((x + cw) - (px + pw)) < 44 * s) x = px + pw - cw;
        } else {
            x = parent->leftHalf ? px : px + pw - cw;
        }
        float ch = float(c->base.height) * s;
        float y;
        if (!flipped) {
            y = py - (float(c->base.height) + kWdwStripHeight) * s;
            if (y < 0 && c->base.resizeMode != kWdwFixed) {
                // y is negative here, so adding y / s removes just the part above the screen. At
                // scale 1, height 300 and y -40 give 260, and the new y is 0. A larger minHeight
                // wins, and the child then still reaches past the top.
                const float fit = std::max(float(c->minHeight), float(c->base.height) + y / s);
                c->base.height = int32_t(fit);
                ch = fit * s;
                y = py - ch - kWdwStripHeight * s;
            }
        } else {
            y = py + ph + kWdwStripHeight * s;
            if (y + ch > float(sh) && c->base.resizeMode != kWdwFixed) {
                // Below the parent y stays fixed, so the height is cut to the room left under it,
                // but not below minHeight.
                c->base.height = int32_t(std::max(float(c->minHeight), (float(sh) - y) / s));
            }
        }
        // Children are placed directly: the keep-on-screen rules are the parent's.
        windowStoreEdges(c->id, x, y);
        // The child's edges must be stored before this call, which reads them back as the parent
        // position.
        windowLayoutChildren(c);
    }
}

void windowUpdateDisplayRect(int id) {
    WindowState* w = windowState(id);
    if (!w) return;
    // A scale of zero or less counts as 1, because sizes are divided by s further down.
    const float s = w->base.scale > 0 ? w->base.scale : 1.0f;
    int sw = 0, sh = 0;
    windowScreenSize(&sw, &sh);
    float x = 0, y = 0;
    windowGetAnchoredPos(id, &x, &y);
    float wd = float(w->base.width) * s, ht = float(w->base.height) * s;
    // Maximising changes only the rectangle worked out here; the stored position and size stay as
    // they were for when it ends.
    if (w->base.maximised) {
        x = 0;
        y = kWdwStripHeight * s;
        wd = std::max(float(sw), wd);
        ht = std::max(float(sh) - kWdwStripHeight * s, ht);
    }
    // Only open, free-standing windows are corrected. Attached ones are placed by their parent,
    // and without a known screen size there are no edges to test against.
    if (w->base.mode == kWdwOpen && sw > 0 && sh > 0 && !w->base.maximised && !(w->base.attached && w->parent)) {
        const float nx = x, ny = y;
        // A tray that is 50 by 50 counts as a column, not a row.
        const bool singleRow = isExtraTray(id) && w->base.height == 50 && w->base.width != 50;
        const bool singleColumn = isExtraTray(id) && w->base.width == 50;
        if (singleRow) {
            // A row may slide off either side as long as 50 scaled units stay visible: at scale 1,
            // a 500 wide row on a 1000 wide screen can range from -450 to 950.
            x = std::clamp(x, 50 * s - wd, float(sw) - 50 * s);
            y = std::clamp(y, 0.0f, std::max(0.0f, float(sh) - ht));
        } else {
            if (singleColumn) {
                // There is no absolute value here, so a column is pulled back however far it hangs
                // off the left. The other windows snap to the left edge only when within 10 of it.
                if (x < 10) x = 0;
                if (x + wd > float(sw) - 10) x = float(sw) - wd;
            } else if (id == kWdwMap) {
                if (std::fabs(x) < 10) x = 0;
                if (x + wd + 5 * s > float(sw) - 10) x = float(sw) - wd - 5 * s;
            } else {
                if (std::fabs(x) < 10) x = 0;
                else if (id != kWdwDock && std::fabs(x + wd - float(sw)) < 10) x = float(sw) - wd;
            }
            const float bottomGap = id == kWdwBaseInv ? 5 * s : 0;
            // The first matching rule wins, so keeping clear of the top strip comes before
            // snapping to the bottom or top edge.
            if (w->keepBelowTop && y < kWdwStripHeight * s) y = kWdwStripHeight * s;
            else if (std::fabs(y + ht - (float(sh) - bottomGap)) < 10) y = float(sh) - bottomGap - ht;
            else if (std::fabs(y) < 10) y = 0;
        }
        bool sizeSent = false;
        if (w->base.resizeMode == kWdwFixed) {
            // A fixed window cannot be shrunk to fit, so its top is put just under the strip and
            // the excess runs off the bottom.
            if (ht > float(sh)) y = kWdwStripHeight * s;
        } else if (w->base.resizeMode != kWdwResizeHeight) {
            if (wd > float(sw)) {
                // At scale 2 on an 800 wide screen, width 500 covers 1000 and is cut to 400.
                // minWidth can still leave the window wider than the screen.
                w->base.width = std::max(w->minWidth, int(float(sw) / s));
                wd = float(w->base.width) * s;
                x = 0;
                sizeSent = true;
            }
            if (w->base.resizeMode != kWdwResizeWidth && ht > float(sh)) {
                w->base.height = std::max(w->minHeight, int(float(sh) / s));
                ht = float(w->base.height) * s;
                y = 0;
                sizeSent = true;
            }
        }
        if (x != nx || y != ny) {
            windowStoreEdges(id, x, y);
            // Read back so that the rectangle below matches the position as stored.
            windowGetAnchoredPos(id, &x, &y);
        }
        // Sent after the edges are stored. A correction that only moves the window sends nothing.
        if (sizeSent) windowSendState(id);
    }
    // Left, top, right and bottom, without the tab strip; the mouse tests add the strip
    // themselves.
    w->displayRect[0] = x;
    w->displayRect[1] = y;
    w->displayRect[2] = x + wd;
    w->displayRect[3] = y + ht;
    windowLayoutChildren(w);
}

// Moves the first window found with its dragging flag set, then returns, so one window moves per
// frame.
void windowsDragUpdate() {
    Pass& p = pass();
    int mx = 0, my = 0;
    mouseGetPos(&mx, &my);
    const int dx = mx - p.lastMouseX, dy = my - p.lastMouseY;
    // Updated even when nothing is dragged, so a new drag starts from the last frame's position
    // and does not jump.
    p.lastMouseX = mx;
    p.lastMouseY = my;
    for (int id = 0; id < kWdwBuiltinCount + windowCustomCount(); ++id) {
        WindowState* w = windowState(id);
        if (!w->dragging) continue;
        if (w->base.mode == kWdwClosed) {
            // A window closed during a drag has to drop the flag here, or it would resume moving
            // when shown again.
            w->dragging = 0;
            p.dragMode = 0;
            return;
        }
        int sw = 0, sh = 0;
        windowScreenSize(&sw, &sh);
        // Once in mode 2 the drag stays there until it ends, even if the mouse comes back inside.
        // On an 800 wide screen, mouse x 798 already counts as the edge.
        if (p.dragMode == 2 || mx < 0 || my < 0 || mx >= sw - 2 || my >= sh - 2) {
            w->base.x += dx;
            w->base.y += dy;
            p.dragMode = 2;
        } else {
            // Working from the grab point instead of adding differences keeps rounding from
            // building up.
            windowSetPos(id, float(mx - w->grabX), float(my - w->grabY));
            p.dragMode = 1;
        }
        windowLayoutChildren(w);
        return;
    }
    p.dragMode = 0;
}

bool windowMouseOverAny() {
    int mx = 0, my = 0;
    mouseGetPos(&mx, &my);
    for (int id = 0; id < kWdwBuiltinCount + windowCustomCount(); ++id) {
        const WindowState* w = windowState(id);
        if (!windowIsOpen(id)) continue;
        // The strip belongs to the window for mouse tests; it lies above the window, or below it
        // when the tabs are flipped.
        const float top = w->displayRect[1] - (w->tabsFlipped ? 0 : kWdwStripHeight * w->base.scale);
        const float bottom = w->displayRect[3] + (w->tabsFlipped ? kWdwStripHeight * w->base.scale : 0);
        if (mx >= w->displayRect[0] && mx < w->displayRect[2] && my >= top && my < bottom) return true;
    }
    return false;
}

// Answers the id of the front window at the point, or -1. Windows compare by the slot of their
// outermost parent, and on a tie a child beats its root whichever is visited first, because a root
// needs a strictly higher slot.
int windowTopAt(int x, int y) {
    int top = -1, topSlot = -1;
    for (int id = 0; id < kWdwBuiltinCount + windowCustomCount(); ++id) {
        const WindowState* w = windowState(id);
        if (!windowIsOpen(id) || id == kWdwDialog || (w->editorWindow != 0) != editorOn()) continue;
        const float upper = w->displayRect[1] - (w->tabsFlipped ? 0 : kWdwStripHeight * w->base.scale);
        const float lower = w->displayRect[3] + (w->tabsFlipped ? kWdwStripHeight * w->base.scale : 0);
        if (x < w->displayRect[0] || x >= w->displayRect[2] || y < upper || y >= lower) continue;
        // An attached window is drawn with its parent, just after it.
        const WindowState* root = w;
        while (root->base.attached && root->parent) root = root->parent;
        const bool child = root != w;
        if (root->drawSlot > topSlot || (root->drawSlot == topSlot && child)) {
            top = id;
            topSlot = root->drawSlot;
        }
    }
    return top;
}

namespace {

// A window's attached children, depth first; answers whether the mouse is over any of them.
int processChildren(WindowState* w) {
    int over = 0;
    for (int i = 0; i < w->childCount; ++i) {
        WindowState* t = w->children[i].target;
        if (!t) continue;
        // Values above 2 are reduced to plain attached before the cases below.
        if (t->base.attached > 2) t->base.attached = 1;
        if (t->base.attached == 1 && t->base.mode != kWdwClosed) {
            windowSetCurrent(t->id);
            if (t->drawFunction) t->drawFunction();
            over |= windowDrawFrame(t->id);
        } else if (t->base.attached == 2) {
            // For one pass the content is drawn without a frame; the window then becomes plainly
            // attached, its state is sent, and frames start with the next pass.
            windowSetCurrent(t->id);
            if (t->drawFunction) t->drawFunction();
            t->base.attached = 1;
            windowSendState(t->id);
        }
        over |= processChildren(t);
    }
    return over;
}

// The mode changes one call after the time reaches its limit, so the last animation step is drawn
// first. Negative time steps count as zero.
void advance(WindowState* w, int doneMode) {
    if (w->animTime < kWdwAnimTime) {
        w->animTime = std::min(kWdwAnimTime, w->animTime + std::max(0.0f, TIMESTEP));
    } else if (doneMode == kWdwOpen) {
        w->base.mode = kWdwOpen;
        // This changes draw slots during the pass, but the order list was sorted beforehand and is
        // not disturbed.
        windowBringToFront(w->id);
    } else {
        w->base.mode = kWdwClosed;
    }
}

}  // namespace

void windowsProcessAll() {
    Pass& p = pass();
    windowsPrepareDrawOrder();
    windowsDragUpdate();
    p.order.clear();
    const bool game = menuIsCurrent(MENU_GAME);
    if (game) {
        // Without a controlled entity no window is processed, though preparation and dragging have
        // already run.
        if (!controlledEntity()) return;
        for (int id = 0; id < kWdwBuiltinCount + windowCustomCount(); ++id) p.order.push_back(id);
        // Highest slot first, so the front windows are handled before those behind them; equal
        // slots keep id order.
        std::stable_sort(p.order.begin(), p.order.end(),
                         [](int a, int b) { return windowState(a)->drawSlot > windowState(b)->drawSlot; });
    } else if (menuIsCurrent(MENU_LOGIN)) {
        p.order.push_back(kWdwOptions);
    } else {
        return;
    }
    // All resizing is done before any content is drawn, so content and attached windows see this
    // frame's sizes.
    for (int id : p.order) windowResizeDrag(id);
    for (int id : p.order) {
        WindowState* w = windowState(id);
        if (id == kWdwDialog || (w->editorWindow != 0) != editorOn()) continue;
        // A window that has lost its parent becomes free-standing again; otherwise nobody would
        // draw its content.
        if (!w->parent) w->base.attached = 0;
        if (!w->base.attached) {
            windowSetCurrent(id);
            // Runs in every mode, closed included, as the mode is looked at only afterwards. A
            // non-zero answer ends the pass for all remaining windows.
            if (w->drawFunction && w->drawFunction() != 0) return;
        }
        switch (w->base.mode) {
        case kWdwGrowing:
            windowDrawFrame(id);
            advance(w, kWdwOpen);
            break;
        case kWdwOpen:
            // The parent's processChildren draws this window's frame, so drawing it here would do
            // it twice.
            if (w->base.attached) break;
            if (id >= kWdwBuiltinCount && VTR_HOOK_INSTALLED(windowHooks(), customWindowCollapsed)) {
                const int collapsed = windowHooks().customWindowCollapsed(id);
                // A negative answer continues to the normal frame. Zero or more skips it, and
                // anything above zero also captures the mouse.
                if (collapsed >= 0) {
                    if (collapsed) uiMouseCaptured = 1;
                    break;
                }
            }
            // The single | is deliberate: with || the children would not be processed whenever the
            // parent's frame answered non-zero.
            if (windowDrawFrame(id) | processChildren(w)) uiMouseCaptured = 1;
            break;
        case kWdwShrinking:
            windowDrawFrame(id);
            advance(w, kWdwClosed);
            break;
        case kWdwClosed:
            // Custom windows still get their frame call while closed; built-in ones do not.
            if (id >= kWdwBuiltinCount) windowDrawFrame(id);
            break;
        default: break;
        }
    }
    // On the login screen an open options window captures the mouse wherever it is.
    if (!game && windowIsOpen(kWdwOptions)) uiMouseCaptured = 1;
}

// Clears prepared as well, so the next pass numbers the draw slots afresh.
void windowsPassResetForTests() { pass() = Pass{}; }
