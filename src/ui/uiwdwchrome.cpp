// Window chrome (the strip, its buttons, fading, tab flips), dragging, edge resizing, and the
// child buttons that open attached windows or run commands.
#include <algorithm>
#include "core/standin.h"
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/cmdparse.h"
#include "app/mainloop.h"
#include "app/services.h"
#include "core/language/msgformat.h"
#include "graphics/atlas.h"
#include "ui/uiart.h"
#include "ui/sprite.h"
#include "ui/uifont.h"
#include "ui/uiframe.h"
#include "ui/uihooks.h"
#include "ui/uimenu.h"
#include "ui/uiwindows.h"
#include "widgets/uibox.h"
#include "widgets/uimouse.h"

namespace {

// Paired with kTrayHeights by index, so one index is one whole tray shape: 0 is 50 by 450, 2 is
// 130 by 170, 5 is 450 by 50. The heights are the widths in reverse order, so a change to one
// table needs the matching change in the other.
constexpr float kTrayWidths[] = {50, 90, 130, 170, 250, 450};
constexpr float kTrayHeights[] = {450, 250, 170, 130, 90, 50};
constexpr int kTraySteps = 6;
// Window ids for which closeButton answers 0 before it draws or tests anything.
constexpr int kNoCloseButton[] = {9, 28, 32, 37, 43, 46, 49, 50, 51, 106, 112, 114, 117};

// How far the mouse was from the grabbed edge when a resize began. windowResizeZones writes the
// pair on the press and windowResizeDrag reads it in later frames. One pair serves all windows, so
// it describes a single resize at a time.
int g_resizeGrabX = 0, g_resizeGrabY = 0;

// Never negative, so a step computed from it can't run a fade backwards.
float dt() { return std::max(0.0f, TIMESTEP); }

int option(const char* name) {
    const WindowHooks& h = windowHooks();
    return VTR_CALL_HOOK(h, optionGet, name);
}

// Resize codes as windowResizeZone answers them: 1 bottom right, 2 bottom left, 3 top left, 4 top
// right, 5 left, 6 right, 7 top, 8 bottom; 0 is no zone. A corner code satisfies two of these four
// tests, which is how a corner drag moves two edges.
bool rightEdge(int code) { return code == 1 || code == 4 || code == 6; }
bool leftEdge(int code) { return code == 2 || code == 3 || code == 5; }
bool topEdge(int code) { return code == 3 || code == 4 || code == 7; }
bool bottomEdge(int code) { return code == 1 || code == 2 || code == 8; }

bool inRect(float mx, float my, float x0, float y0, float x1, float y1) {
    return mx >= x0 && mx <= x1 && my >= y0 && my <= y1;
}

// A corner square of side e without the 7-pixel square at its inner corner.
bool inCorner(float mx, float my, float cx, float cy, float e, int sx, int sy) {
    // The signs point outwards: sx 1 is a right corner and sy 1 a bottom one. For the bottom right
    // corner at (100, 100) with e 13 the square runs from 87 to 100 both ways, and the part from
    // 87 to 94 both ways is cut out, which leaves an L along the window's outer edges.
    const float x0 = sx > 0 ? cx - e : cx, y0 = sy > 0 ? cy - e : cy;
    if (!inRect(mx, my, x0, y0, x0 + e, y0 + e)) return false;
    const float ix = sx > 0 ? cx - e : cx + e - 7, iy = sy > 0 ? cy - e : cy + e - 7;
    return !inRect(mx, my, ix, iy, ix + 7, iy + 7);
}

// A child button's label is a message key ("TrayTab"); a label the store does not hold ("+",
// a chat window's number) is its own text.
const char* labelText(const WindowChildButton* b) { return localizedPrintfEx(MSPRINTF_KEY_IS_TEXT, b->label); }

float labelWidth(WindowChildButton* b, float s) {
    // The width is measured again only when the scale changes. The font choice here must stay the
    // same as in windowChildButtonDraw, or the boxes would be sized for another font than the one
    // drawn.
    if (b->labelScale != s) {
        b->labelWidth = uiTextWidth(s < 0.82f ? kUiFontSmall : kUiFontDefault, s, labelText(b));
        b->labelScale = s;
    }
    return b->labelWidth;
}

// windowCheckFlip stores the new side in tabsFlipped at once and raises flipPending. Until the
// chrome has faded out this still answers the former side. windowChildAttachPoint applies the same
// rule.
bool parentFlipped(const WindowState* p) { return p->flipPending ? !p->tabsFlipped : p->tabsFlipped; }

// Climbs to the window that an attached chain moves with. A detached child ends the climb at
// itself, so it drags alone although its parent pointer is still set.
WindowState* rootOf(WindowState* w) {
    while (w->base.attached && w->parent) w = w->parent;
    return w;
}

void drawSprite(const char* name, float x, float y, float z, float xs, float ys, uint32_t rgba) {
    if (AtlasTex* t = uiArt(name)) displaySpriteClipped(t, x, y, z, xs, ys, rgba);
}

// Hides a button whose feature is off: the pet toggle command without ShowPets, mail under
// DisableEmail, and the converter while the salvage hook doesn't report the item. A hidden button
// is neither drawn nor clickable, but windowChildAttachPoint still counts its width, so its place
// in the row stays empty.
bool hidden(const WindowChildButton& b) {
    if (std::strstr(b.command.c_str(), "toggle pet") && !option("ShowPets")) return true;
    if (b.targetId == kWdwEmail && option("DisableEmail")) return true;
    if (b.targetId == kWdwConverter && !uiHookCall<&WindowHooks::hasSalvage>(windowHooks(), "S_EnhancementConverter")) return true;
    return false;
}

// The strip drag and its release, shared by every chrome kind.
int stripDrag(WindowState* w, const CBox* strip) {
    WindowState* root = rootOf(w);
    // A window being resized can't start a drag as well; windowResizeDrag makes the opposite
    // check.
    if (!root->dragging && !root->resizeEdge && mouseDragHit(strip)) {
        root->dragging = 1;
        float ax = 0, ay = 0;
        windowGetAnchoredPos(root->id, &ax, &ay);
        int mx = 0, my = 0;
        mouseGetPos(&mx, &my);
        // The grab is the mouse's offset from the root's anchored position: a press at x 300 on a
        // window at x 250 stores 50. The flag and the grab go on the root, so a strip anywhere in
        // an attached chain takes hold of the whole chain.
        root->grabX = int(float(mx) - ax);
        root->grabY = int(float(my) - ay);
    }
    if (root->dragging && !mouseIsDown(kMouseButtonLeft)) {
        root->dragging = 0;
        // Trays snap before the send, so the state that goes out holds the snapped position.
        if (root->id >= kWdwTray1 && root->id <= kWdwTray8) windowTraySnap(root->id);
        windowSendState(root->id);
        if (VTR_HOOK_INSTALLED(windowHooks(), customWindowsSave) && root->id >= kWdwBuiltinCount) windowHooks().customWindowsSave();
        // The release frame answers 0 even with the mouse still over the strip.
        return 0;
    }
    // 2 is a drag or a held press on the strip, 1 is hovering, 0 is nothing. The button functions
    // answer on the same scale, so the chrome functions can combine the results with max.
    return root->dragging || (mouseCollision(strip) && mouseIsDown(kMouseButtonLeft)) ? 2 : mouseCollision(strip) ? 1 : 0;
}

int closeButton(WindowState* w, float x, float y, float z, float s, float alpha) {
    // A window that has child buttons but no parent gets no close button, with kWdwPet as the
    // exception.
    if (w->noCloseButton || (w->childCount > 0 && !w->parent && w->id != kWdwPet)) return 0;
    for (int id : kNoCloseButton)
        if (w->id == id) return 0;
    AtlasTex* bevel = uiArt("Jelly_close_bevel.tga");
    const float bw = bevel ? float(bevel->width) * s : 16 * s, bh = bevel ? float(bevel->height) * s : 16 * s;
    const float left = x - bw, top = y - bh / 2;
    CBox box;
    // The clickable box reaches 5 scaled pixels past the art on each side.
    BuildCBox(&box, left - 5 * s, top - 5 * s, bw + 10 * s, bh + 10 * s);
    int result = mouseCollision(&box) ? 1 : 0;
    // Colours are RGBA with alpha in the lowest byte, so a fade replaces that byte and keeps the
    // other three.
    const uint32_t a = uint32_t(std::clamp(alpha, 0.0f, 1.0f) * 255) & 0xffu;
    drawSprite("Jelly_close_bevel.tga", left, top, z, s, s, (windowGetColor(w->id) & 0xffffff00u) | a);
    if ((result && mouseIsDown(kMouseButtonLeft)) || w->base.mode == kWdwShrinking) {
        drawSprite("Jelly_close_click.tga", left, top, z + 1, s, s, 0xffffffffu);
        if (result) result = 2;
    }
    drawSprite("Jelly_close_rest.tga", left, top, z + 2, s, s, result ? 0xffffffffu : 0xffffff00u | a);
    if (mouseClickHit(&box, kMouseButtonLeft)) {
        windowCloseClicked(w->id);
        result = 2;
    }
    return result;
}

int pinButton(WindowState* w, float x, float y, float z, float s, float alpha) {
    // A closed ring with a pin in it shows an attached window, an open ring a detached one. The 12
    // pixel fallback keeps the button clickable when the art is missing.
    AtlasTex* ring = uiArt(w->base.attached ? "Jelly_pin_ring.tga" : "Jelly_pin_ring_open.tga");
    const float rw = ring ? float(ring->width) * s : 12 * s, rh = ring ? float(ring->height) * s : 12 * s;
    const float left = x - rw / 2, top = y - rh / 2;
    const uint32_t a = uint32_t(std::clamp(alpha, 0.0f, 1.0f) * 255) & 0xffu;
    if (ring) displaySpriteClipped(ring, left, top, z, s, s, 0xffffff00u | a);
    if (w->base.attached) drawSprite("Jelly_pin.tga", left, top, z + 1, s, s, 0xffffff00u | a);
    CBox box;
    BuildCBox(&box, left, top, rw, rh);
    if (mouseClickHit(&box, kMouseButtonLeft)) {
        windowPinClicked(w);
        return 2;
    }
    return mouseCollision(&box) ? 1 : 0;
}

int maximiseButton(WindowState* w, float x, float y, float z, float s) {
    const float size = 12 * s;
    CBox box;
    BuildCBox(&box, x - size, y - size / 2, size, size);
    const bool over = mouseCollision(&box);
    const uint32_t colour = windowGetColor(w->id);
    CBox outline;
    // A maximised window shows one square. Otherwise two overlapping squares are drawn, at scale 1
    // each 8 pixels wide and 4 apart, inside the same 12 pixel box, so the clickable area doesn't
    // change with the state.
    if (w->base.maximised) {
        BuildCBox(&outline, box.lx, box.ly, size, size);
        drawBoxBorder(&outline, over ? 0xFFFFFF33u : colour, int(z), 0, 1);
    } else {
        BuildCBox(&outline, box.lx, box.ly + size / 3, size * 2 / 3, size * 2 / 3);
        drawBoxBorder(&outline, over ? 0xFFFFFF33u : colour, int(z), 0, 1);
        BuildCBox(&outline, box.lx + size / 3, box.ly, size * 2 / 3, size * 2 / 3);
        drawBoxBorder(&outline, over ? 0xFFFFFF33u : colour, int(z), 0, 1);
    }
    if (mouseClickHit(&box, kMouseButtonLeft)) {
        w->base.maximised = !w->base.maximised;
        windowSendState(w->id);
        return 2;
    }
    return over ? 1 : 0;
}

int fullChrome(WindowState* w, float x, float y, float z, float width, float height, float s) {
    // A maximised window keeps its strip fully opaque; otherwise the stronger of the two fade
    // values counts.
    const float alpha = w->base.maximised ? 1.0f : std::max(w->chromeAlpha, w->chromeAlpha2);
    const uint32_t tint = (windowGetColor(w->id) & 0xffffff00u) | (uint32_t(255 * std::clamp(alpha, 0.0f, 1.0f)) & 0xffu);
    const bool below = w->tabsFlipped;
    // The strip lies outside the window's rectangle: above it normally, directly below it when the
    // tabs are flipped.
    const float top = below ? y + height : y - kWdwStripHeight * s;
    const float sz = z - 50;
    const bool small = w->frameSize < 14;
    AtlasTex* endL = uiArt(small ? "Jelly_sm_end_L.tga" : "Jelly_lg_end_L.tga");
    AtlasTex* endR = uiArt(small ? "Jelly_sm_end_R.tga" : "Jelly_lg_end_R.tga");
    AtlasTex* meat = uiArt("Jelly_meat.tga");
    const float lw = endL ? float(endL->width) * s : 0, rw = endR ? float(endR->width) * s : 0;
    // The end pieces are stretched vertically to the strip's height whatever the height of their
    // art, and the middle piece fills the width left between them. On a window narrower than both
    // ends the middle shrinks to zero width instead of turning negative.
    const float eh = endL && endL->height > 0 ? kWdwStripHeight * s / float(endL->height) : s;
    if (endL) displaySpriteClipped(endL, x, top, sz, s, eh, tint);
    if (meat && meat->width > 0 && meat->height > 0)
        displaySpriteClipped(meat, x + lw, top, sz, std::max(0.0f, width - lw - rw) / float(meat->width),
                             kWdwStripHeight * s / float(meat->height), tint);
    if (endR) displaySpriteClipped(endR, x + width - rw, top, sz, s, eh, tint);
    CBox strip;
    BuildCBox(&strip, x, top, width, kWdwStripHeight * s);
    int result = 0;
    // Found anew on each pass. windowPinClicked uses childOpen and openChild to learn which
    // attached sibling has to make room. If several were open, the last one in the row would be
    // kept.
    w->childOpen = 0;
    for (int i = 0; i < w->childCount; ++i) {
        result = std::max(result, windowChildButtonDraw(i, w, 0, z, nullptr));
        const WindowState* t = w->children[i].target;
        if (t && t->base.attached && windowIsOpen(t->id)) {
            w->childOpen = 1;
            w->openChild = i;
        }
    }
    if (w->hasTitle) {
        // A window with a parent has its pin at the left, so the title starts 20 scaled pixels
        // further right.
        const float tx = x + (float(std::min(w->frameSize, 13)) + 7) * s + (w->parent ? 20 * s : 0);
        uiTextPrint(kUiFontDefault, tx, top + kWdwStripHeight * s / 2, sz + 1, s, s, kUiPrintCentreY, 0xffffffffu,
                    0xffffffffu, w->title);
    }
    const float mid = top + kWdwStripHeight * s / 2;
    result = std::max(result, closeButton(w, x + width - float(w->frameSize) * s, mid, sz + 1, s, alpha));
    if (w->maximisable)
        result = std::max(result, maximiseButton(w, x + width - float(w->frameSize) * s - 35 * s, mid, sz + 1, s));
    if (w->parent) result = std::max(result, pinButton(w, x + float(w->frameSize) * s, mid, sz + 1, s, alpha));
    // The strip lies under all its buttons and is asked last, only when none of them has the
    // mouse. Asked first, a press on a button would also start a drag.
    if (result == 0) result = stripDrag(w, &strip);
    return result;
}

int plainChrome(WindowState* w, float x, float y, float z, float width, float height, float s) {
    // The tray's border is drawn 3 scaled pixels inside its rectangle, but the drag area below
    // still covers the full rectangle.
    const float inset = w->base.resizeMode == kWdwResizeTray ? 3 * s : 0;
    int result = 0;
    for (int i = 0; i < w->childCount; ++i) result = std::max(result, windowChildButtonDraw(i, w, 0, z, nullptr));
    CBox border;
    BuildCBox(&border, x + inset, y + inset, width - 2 * inset, height - 2 * inset);
    drawBoxBorder(&border, 0x888888FFu, int(z), 0, 1);
    CBox row;
    BuildCBox(&row, x, y, width, height);
    // Without a strip the whole window is the handle, again only where no child button has the
    // mouse.
    if (result == 0) result = stripDrag(w, &row);
    return result;
}

int statusChrome(WindowState* w, float x, float y, float z, float s) {
    int result = 0;
    // The child buttons are shifted right by 30, a plain pixel offset that isn't multiplied by the
    // scale.
    for (int i = 0; i < w->childCount; ++i) result = std::max(result, windowChildButtonDraw(i, w, 30, z, nullptr));
    const float alpha = std::max(w->chromeAlpha, w->chromeAlpha2);
    drawSprite("Jelly_healthbar_HP_END_Only.tga", x, y, z, s, s,
               (w->base.colour & 0xffffff00u) | (uint32_t(255 * std::clamp(alpha, 0.0f, 1.0f)) & 0xffu));
    CBox box;
    BuildCBox(&box, w->displayRect[0], w->displayRect[1], w->displayRect[2] - w->displayRect[0],
              w->displayRect[3] - w->displayRect[1]);
    if (result == 0) result = stripDrag(w, &box);
    return result;
}

void chromeAlphaStep(WindowState* w, bool over) {
    // A flip first fades the chrome to nothing, three times as fast as the normal step, and only
    // then clears flipPending. From the next frame on it climbs back towards the usual target.
    if (w->flipPending) {
        w->chromeAlpha = std::max(0.0f, w->chromeAlpha - 0.15f * dt());
        if (w->chromeAlpha <= 0) w->flipPending = 0;
        return;
    }
    const float step = 0.05f * dt();
    // The chrome rests at 0.3, rises to 0.5 under the mouse and to 1 while its root is dragged.
    // The min and max stop each step at the target, so it can't swing around it. From 0 the rest
    // value takes 6 units of dt at 0.05 each.
    float target = over ? 0.5f : 0.3f;
    if (rootOf(w)->dragging) target = 1.0f;
    if (w->chromeAlpha < target) w->chromeAlpha = std::min(target, w->chromeAlpha + step);
    else w->chromeAlpha = std::max(target, w->chromeAlpha - step);
}

const char* fadeOption(int id) {
    if (id >= kWdwTray1 && id <= kWdwTray8) return "FadeExtraTrays";
    if (id == kWdwChat) return "ChatFade";
    static const char* const kChats[] = {"Chat1Fade", "Chat2Fade", "Chat3Fade", "Chat4Fade"};
    // Indexing by difference needs the four chat ids to be consecutive and in the same order as
    // the names.
    if (id >= kWdwChat1 && id <= kWdwChat4) return kChats[id - kWdwChat1];
    if (id == kWdwCompass) return "CompassFade";
    return nullptr;
}

}  // namespace

void windowFadeStep(WindowState* w, bool mouseOver) {
    int alpha = int(w->base.colour & 0xffu);
    if (mouseOver) {
        // Under the mouse the window brightens by 40 for each unit of dt up to 255, and the hold
        // is set to 30 again. After the mouse leaves, the alpha doesn't fall until those 30 units
        // have run out.
        alpha = std::min(255, alpha + int(40 * dt()));
        w->fadeHold = 30;
    } else {
        w->fadeHold = std::max(0.0f, w->fadeHold - dt());
        // Rounding up gives a fall of at least 1 whenever time has passed; plain truncation would
        // stall the fade at high frame rates, where 5 times dt is below 1. The floor is 77, and an
        // alpha already below it is raised to it.
        if (w->fadeHold <= 0) alpha = std::max(77, alpha - int(std::ceil(5 * dt())));
    }
    w->base.colour = (w->base.colour & 0xffffff00u) | uint32_t(alpha);
    const uint32_t dockBack = windowState(kWdwDock)->base.backColour;
    const float k = float(alpha) / 255.0f;
    // The back takes the dock's back colour, with the dock's alpha scaled by this window's: a dock
    // alpha of 136 at window alpha 77 gives 136 * 77 / 255, cut to 41.
    w->base.backColour = (dockBack & 0xffffff00u) | (uint32_t(float(dockBack & 0xffu) * k) & 0xffu);
}

void windowCheckFlip(WindowState* w) {
    // An attached window doesn't choose a side itself.
    if (w->base.attached || w->keepBelowTop) return;
    int sw = 0, sh = 0;
    windowScreenSize(&sw, &sh);
    const float s = w->base.scale;
    const float top = w->displayRect[1], bottom = w->displayRect[3];
    float lowest = bottom;  // the open child hangs below a flipped window
    bool childOpen = false;
    for (int i = 0; i < w->childCount; ++i) {
        const WindowState* c = w->children[i].target;
        if (!c || !c->base.attached || !windowIsOpen(c->id)) continue;
        childOpen = true;
        lowest = std::max(lowest, c->displayRect[3]);
    }
    int flipped = w->tabsFlipped;
    // Flips when the top edge is in the upper eighth of the screen and the strip still fits under
    // the window. On a screen 800 high that means a top above 100. Flipping back needs the top at
    // 100 or lower, and with an attached child open also a stack that reaches below 700, so an
    // open child isn't thrown to the other side while it has room.
    if (!flipped && top < float(sh) / 8 && float(sh) - kWdwStripHeight * s > bottom) flipped = 1;
    else if (flipped && top >= float(sh) / 8 && (!childOpen || lowest > float(sh) * 7 / 8)) flipped = 0;
    if (flipped != w->tabsFlipped) {
        w->tabsFlipped = flipped;
        w->flipPending = 1;
        for (int i = 0; i < w->childCount; ++i) {
            WindowState* c = w->children[i].target;
            // Attached children hang on the side that is being left, so they are closed at once,
            // without the shrinking mode, and can be reopened on the new side.
            if (c && c->base.attached) c->base.mode = kWdwClosed;
        }
    }
    w->leftHalf = (w->displayRect[0] + w->displayRect[2]) / 2 < float(sw) / 2;
}

void windowPinClicked(WindowState* w) {
    // Without a parent there is nothing to attach to, so the click does nothing.
    if (!w || !w->parent) return;
    if (w->base.attached) {
        w->base.attached = 0;  // stays where it is and moves on its own
    } else {
        WindowState* p = w->parent;
        if (!windowIsOpen(p->id)) {
            // A window pinned back to a parent that isn't open has nothing to hang on, so it
            // closes with it.
            windowSetMode(w->id, kWdwShrinking);
        } else if (p->childOpen && p->openChild >= 0 && p->openChild < p->childCount) {
            // Pinning back takes the place of the attached sibling now shown, which shrinks away.
            // openChild comes from the last chrome pass, and a button may have been removed since,
            // hence the range check in the condition above.
            WindowState* shown = p->children[p->openChild].target;
            if (shown && shown != w && shown->base.attached) windowSetMode(shown->id, kWdwShrinking);
        }
        w->base.attached = 2;  // placed against the parent on the next pass
    }
    windowSendState(w->id);
}

void windowCloseClicked(int id) {
    const WindowHooks& h = windowHooks();
    switch (id) {
    // These windows have something to finish or cancel first; the hook runs before the window
    // starts to shrink. Other windows just shrink.
    case kWdwContactDialog: uiHookCall<&WindowHooks::contactDialogCancel>(h); break;
    case kWdwTrade: uiHookCall<&UiEconomyHooks::sendTradeCancel>(uiEconomyHooks(), 1); break;
    case kWdwChatOptions: uiHookCall<&WindowHooks::chatOptionsApply>(h); break;
    case kWdwOptions: uiHookCall<&WindowHooks::optionsSend>(h); break;
    default: break;
    }
    windowSetMode(id, kWdwShrinking);
}

int windowDrawFrame(int id) {
    WindowState* w = windowState(id);
    if (!w) return 0;
    float x = 0, y = 0, z = 0, width = 0, height = 0, s = 0;
    windowGetDims(id, &x, &y, &z, &width, &height, &s, nullptr, nullptr);
    // The flip is settled before the chrome is drawn, so the strip and the buttons use this
    // frame's side.
    windowCheckFlip(w);
    int chrome = 0;
    if (w->base.mode == kWdwOpen) {
        if (id == kWdwStatus) {
            if (uiHookCall<&UiBaseHooks::editMode>(uiBaseHooks()) == 0) chrome = statusChrome(w, x, y, z, s);
        } else if (id == kWdwOptions || !shellMenuActive()) {
            chrome = w->frameless ? plainChrome(w, x, y, z, width, height, s) : fullChrome(w, x, y, z, width, height, s);
        }
    }
    int mx = 0, my = 0;
    mouseGetPos(&mx, &my);
    // Resize zones are looked at only when the chrome didn't take the mouse, so a press on a
    // button or strip near an edge doesn't start a resize too.
    if (w->base.resizeMode != kWdwFixed && !w->resizeEdge && chrome == 0) windowResizeZones(id, float(mx), float(my));
    const bool over = inRect(float(mx), float(my), w->displayRect[0], w->displayRect[1], w->displayRect[2], w->displayRect[3]);
    chromeAlphaStep(w, over || chrome);
    if (id > 0 && !w->base.attached) {
        const char* own = fadeOption(id);
        // WindowFade turns fading on for every detached window with an id above 0; otherwise the
        // window's own option from fadeOption decides. Attached windows are left out of it.
        if (option("WindowFade") || (own && option(own))) windowFadeStep(w, over);
    }
    if (id == kWdwMap) w->displayRect[2] += 5 * w->base.scale;
    CBox rect;
    BuildCBox(&rect, w->displayRect[0], w->displayRect[1], w->displayRect[2] - w->displayRect[0],
              w->displayRect[3] - w->displayRect[1]);
    // A press on a window lying over this one is that window's.
    if (mouseDownHitOnTop(&rect, kMouseButtonLeft, id) || chrome == 2) windowBringToFront(id);
    return over || chrome ? 1 : 0;
}

int windowResizeZone(int id, float mx, float my) {
    const WindowState* w = windowState(id);
    if (!w) return 0;
    const float s = w->base.scale;
    const float X = w->displayRect[0], Y = w->displayRect[1];
    const float W = w->displayRect[2] - X, H = w->displayRect[3] - Y;
    // The corner squares' side, in whole pixels. The edge strips are 3 scaled pixels deep.
    const float e = std::trunc(13 * s);
    // Mode 2 allows only the top and bottom edges, 3 only the left and right ones, and 4 all edges
    // but no corners. Fixed windows aren't sorted out here; windowDrawFrame checks for them before
    // asking.
    const int mode = w->base.resizeMode;
    const bool attached = w->base.attached && w->parent;
    // An attached window can't be resized on the side that touches its parent. Above an unflipped
    // parent its top is free, below a flipped one its bottom. Its left edge and left corners are
    // never offered, so its left side stays in line.
    const bool topOk = mode != 3 && (!attached || !parentFlipped(w->parent));
    const bool bottomOk = mode != 3 && (!attached || parentFlipped(w->parent));
    // The order of the tests settles overlaps. For a window 200 by 100 at the origin and scale 1,
    // (199, 50) is the right edge, 6. (199, 99) lies in the bottom strip, which spans the full
    // width and comes before the corners, so it gives 8. (199, 95) is above that strip and gives
    // the corner, 1.
    if (mode != 2 && inRect(mx, my, X + W - 3 * s, Y + e, X + W, Y + H - e)) return 6;
    if (topOk && inRect(mx, my, X + e, Y, X + W - e, Y + 3 * s)) return 7;
    if (topOk && mode != 2 && mode != 4 && inCorner(mx, my, X + W, Y, e, 1, -1)) return 4;
    if (bottomOk && inRect(mx, my, X, Y + H - 3 * s, X + W, Y + H)) return 8;
    if (bottomOk && mode != 2 && mode != 4 && inCorner(mx, my, X + W, Y + H, e, 1, 1)) return 1;
    const bool freeCorner = !attached && mode != 2 && mode != 3 && mode != 4;
    if (freeCorner && inCorner(mx, my, X, Y, e, -1, -1)) return 3;
    if (freeCorner && inCorner(mx, my, X, Y + H, e, -1, 1)) return 2;
    if (!attached && mode != 2 && inRect(mx, my, X, Y, X + 3 * s, Y + H)) return 5;
    return 0;
}

void windowResizeZones(int id, float mx, float my) {
    WindowState* w = windowState(id);
    const int code = windowResizeZone(id, mx, my);
    if (!w || !code) return;
    // Hovering over a zone is enough to claim the mouse; the resize itself starts only with the
    // press.
    uiMouseCaptured = 1;
    if (!mouseDown(kMouseButtonLeft)) return;
    w->resizeEdge = code;
    // Signed distance from the edge to the mouse: edge 400, mouse 398 stores -2. A later mouse x
    // of 450 then puts the edge at 452, so the edge doesn't jump to the pointer. An axis the code
    // doesn't move stores 0.
    g_resizeGrabX = rightEdge(code) ? int(mx - w->displayRect[2]) : leftEdge(code) ? int(mx - w->displayRect[0]) : 0;
    g_resizeGrabY = bottomEdge(code) ? int(my - w->displayRect[3]) : topEdge(code) ? int(my - w->displayRect[1]) : 0;
}

void windowTrayStep(bool horizontalEdge, float width, float height, float scale, float* outWidth, float* outHeight) {
    const float s = scale > 0 ? scale : 1.0f;
    int pick = kTraySteps - 1;
    for (int i = 0; i < kTraySteps; ++i) {
        // Walks from the smallest step to the largest along the dragged axis and takes the first
        // that is at least as long as the wanted size. A width of 100 at scale 1 passes 50 and 90,
        // stops at 130 and gives 130 by 170. A height of 100 gives 130 too, but as 170 by 130.
        const float step = horizontalEdge ? kTrayWidths[i] : kTrayHeights[kTraySteps - 1 - i];
        if (step * s >= (horizontalEdge ? width : height)) {
            pick = horizontalEdge ? i : kTraySteps - 1 - i;
            break;
        }
        // Reached only when the height exceeds every step, which leaves the tallest shape, 50 by
        // 450. A width beyond every step keeps the initial pick, 450 by 50.
        if (!horizontalEdge && i == kTraySteps - 1) pick = 0;
    }
    *outWidth = kTrayWidths[pick] * s;
    *outHeight = kTrayHeights[pick] * s;
}

void windowResizeDrag(int id) {
    WindowState* w = windowState(id);
    if (!w || !w->resizeEdge || w->dragging) return;
    if (!mouseIsDown(kMouseButtonLeft)) {
        // Letting go ends the resize and sends the final size once. Nothing is sent while the edge
        // is moving.
        w->resizeEdge = 0;
        windowSendState(id);
        if (VTR_HOOK_INSTALLED(windowHooks(), customWindowsSave) && id >= kWdwBuiltinCount) windowHooks().customWindowsSave();
        return;
    }
    const int code = w->resizeEdge;
    int sw = 0, sh = 0;
    windowScreenSize(&sw, &sh);
    int imx = 0, imy = 0;
    mouseGetPos(&imx, &imy);
    float mx = float(imx), my = float(imy);
    int gx = g_resizeGrabX, gy = g_resizeGrabY;
    // Within 10 pixels of a screen border the edge jumps to the border itself. The grab offset is
    // dropped there, since it would leave the edge a few pixels off.
    if (mx < 10) mx = 0, gx = 0;
    if (mx > float(sw) - 10) mx = float(sw), gx = 0;
    if (my < 10) my = 0, gy = 0;
    if (my > float(sh) - 10) my = float(sh), gy = 0;
    const float s = w->base.scale;
    float x0 = w->displayRect[0], y0 = w->displayRect[1], x1 = w->displayRect[2], y1 = w->displayRect[3];
    if (rightEdge(code)) x1 = mx - float(gx);
    if (leftEdge(code)) x0 = mx - float(gx);
    if (bottomEdge(code)) y1 = my - float(gy);
    if (topEdge(code)) y0 = my - float(gy);
    // The limits are unscaled and the rectangle is on screen, so they are multiplied by the scale.
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // doesn't allow.
    float width = std::clamp(x1 - x0, float(w->minWidth) * s, float(std::max(w->minWidth, w->maxWidth)) * s);
    float height = std::clamp(y1 - y0, float(w->minHeight) * s, float(std::max(w->minHeight, w->maxHeight)) * s);
    // When the left or top edge is dragged, the opposite edge is the fixed one, so the origin is
    // worked out from the limited size. Otherwise the window would slide once it reached its
    // smallest or largest size.
    if (leftEdge(code)) x0 = x1 - width;
    if (topEdge(code)) y0 = y1 - height;
    const WindowState* near = nullptr;
    if (w->base.attached && w->parent) near = w->parent;
    else
        for (int i = 0; i < w->childCount && !near; ++i)
            if (w->children[i].target && w->children[i].target->base.attached && windowIsOpen(w->children[i].target->id))
                near = w->children[i].target;
    // Windows that hang together settle on a common width. Beside a neighbour 300 wide at scale 1,
    // a dragged width of 270 becomes 300, while 256 is 44 away and stays. The neighbour is the
    // parent for an attached window, otherwise the first open attached child.
    if (near && std::fabs(width - float(near->base.width) * s) < 44 * s) width = float(near->base.width) * s;
    if (w->base.resizeMode == kWdwResizeTray) {
        const bool horizontal = leftEdge(code) || rightEdge(code);
        windowTrayStep(horizontal, width, height, s, &width, &height);
    }
    windowSetDims(id, x0, y0, width, height);
}

void windowTraySnap(int id) {
    WindowState* w = windowState(id);
    if (!w) return;
    int sw = 0, sh = 0;
    windowScreenSize(&sw, &sh);
    const float s = w->base.scale;
    const float step = 40 * s;
    float x = 0, y = 0;
    windowGetAnchoredPos(id, &x, &y);
    const float wd = float(w->base.width) * s, ht = float(w->base.height) * s;
    // A tray pushed past a screen border hides in steps of 40 scaled pixels, rounded up and capped
    // at ten. At scale 1 an x of -50 is 1.25 steps, so it becomes 2 steps and x -80.
    auto steps = [&](float hiddenPart) { return std::min(10.0f, std::ceil(hiddenPart / step)); };
    // Only the first border found to be crossed is handled, in the order left, right, top, bottom.
    // A tray fully on the screen keeps its position.
    if (x < 0) w->base.x = int32_t(-step * steps(-x));
    else if (x + wd > float(sw)) w->base.x = int32_t(float(sw) - wd + step * steps(x + wd - float(sw)));
    else if (y < 0) w->base.y = int32_t(-step * steps(-y));
    else if (y + ht > float(sh)) w->base.y = int32_t(float(sh) - ht + step * steps(y + ht - float(sh)));
}

// ---- Child buttons

void windowInitChildButton(int index, WindowState* w, int targetId, const char* label, const char* command) {
    // Fills a slot without touching childCount, so the caller must count it. The slot is reset
    // first, which also drops the cached label width of its former button.
    if (!w || index < 0 || index >= kWdwChildMax) return;
    WindowChildButton& b = w->children[index];
    b = WindowChildButton{};
    b.hoverGrow = 0.5f;
    b.command = command ? command : "";
    std::snprintf(b.label, sizeof b.label, "%s", label ? label : "");
    b.targetId = targetId;
    if (targetId) {
        b.target = windowState(targetId);
        if (b.target) {
            // A target window becomes an attached child here, with this window as its parent.
            // Target id 0 stands for a button without a window.
            b.target->base.attached = 1;
            b.target->parent = w;
        }
    }
}

bool windowAddChildButton(WindowState* w, int targetId, const char* label, const char* command) {
    if (!w || !label || w->childCount >= kWdwChildMax) return false;
    for (int i = 0; i < w->childCount; ++i)
        if (w->children[i].targetId == targetId) return false;
    windowInitChildButton(w->childCount, w, targetId, label, command);
    ++w->childCount;
    return true;
}

void windowRemoveChildButton(WindowState* w, const char* label) {
    if (!w || !label) return;
    for (int i = 0; i < w->childCount; ++i) {
        if (std::strncmp(w->children[i].label, label, kWdwLabelSize) != 0) continue;
        // Closes the gap to keep the row in order, then clears the slot that fell free. Buttons
        // behind the removed one move down one index, so an index kept from before may mean
        // another button.
        for (int j = i; j + 1 < w->childCount; ++j) w->children[j] = w->children[j + 1];
        w->children[--w->childCount] = WindowChildButton{};
        return;
    }
}

void windowChildAttachPoint(const WindowState* cw, int index, float* x, float* y) {
    // The cast is for labelWidth, which stores the measured width in the button; nothing else of
    // the window changes.
    WindowState* w = const_cast<WindowState*>(cw);
    *x = 0;
    *y = 0;
    if (!w || index < 0 || index >= w->childCount) return;
    if (w->base.mode == kWdwClosed || w->base.mode == kWdwModeNone) return;
    const float s = w->base.scale;
    float px = w->displayRect[0] + (float(std::min(w->frameSize, 13)) + 7) * s;
    // Adds up the widths before this button to find its centre. At scale 1 with frame size 10 and
    // labels 40 and 30 wide, the second centre lies 17 + 47 + 15 = 79 pixels from the left edge,
    // and 20 more when the window has a parent and so a pin.
    for (int i = 0; i < index; ++i) px += labelWidth(&w->children[i], s) + 7 * s;
    px += labelWidth(&w->children[index], s) / 2;
    if (w->parent) px += 20 * s;
    if (w->id == kWdwStatus) {
        *x = px + 10 * s;
        *y = w->displayRect[1] + 12 * s;
        return;
    }
    const bool flipped = w->flipPending ? !w->tabsFlipped : w->tabsFlipped;
    *x = px;
    *y = flipped ? w->displayRect[3] + 9 * s : w->displayRect[1] - 9 * s;
}

void windowChildButtonClick(WindowState* w, int index) {
    WindowChildButton& b = w->children[index];
    // An action goes before a command, and a command before the target window; only the first one
    // present runs. The index isn't checked here, windowChildButtonDraw has done that.
    if (b.action) {
        b.action(w);
        return;
    }
    if (!b.command.empty()) {
        int mx = 0, my = 0;
        mouseGetPos(&mx, &my);
        cmdParse(b.command.c_str(), mx, my);
        return;
    }
    WindowState* t = b.target;
    if (!t) return;
    if (windowIsOpen(t->id)) {
        windowSetMode(t->id, kWdwShrinking);
        return;
    }
    // Attached children share one place beside the parent, so the others that are open shrink
    // before this one grows. A detached target opens without disturbing them.
    if (t->base.attached)
        for (int i = 0; i < w->childCount; ++i) {
            WindowState* o = w->children[i].target;
            if (o && o != t && o->base.attached && windowIsOpen(o->id)) windowSetMode(o->id, kWdwShrinking);
        }
    windowSetMode(t->id, kWdwGrowing);
}

int windowChildButtonDraw(int index, WindowState* w, float xOffset, float z, float* outBox) {
    if (!w || index < 0 || index >= w->childCount) return 0;
    WindowChildButton& b = w->children[index];
    // Returns before outBox is written, so a caller can't count on outBox when the answer is 0.
    if (hidden(b)) return 0;
    const float s = w->base.scale;
    const float lw = labelWidth(&b, s);
    float cx = 0, cy = 0;
    windowChildAttachPoint(w, index, &cx, &cy);
    cx += xOffset;
    const float bw = lw + 7 * s, bh = kWdwStripHeight * s;
    CBox box;
    BuildCBox(&box, cx - bw / 2, cy - bh / 2, bw, bh);
    if (outBox) {
        outBox[0] = box.lx;
        outBox[1] = box.ly;
        outBox[2] = box.hx;
        outBox[3] = box.hy;
    }
    int result = 0;
    if (mouseCollision(&box)) {
        // The label's alpha moves between 0.5 and 1, rising twice as fast under the mouse as it
        // falls afterwards.
        b.hoverGrow = std::min(1.0f, b.hoverGrow + 0.1f * dt());
        result = 1;
        if (mouseClickHit(&box, kMouseButtonLeft)) {
            result = 2;
            windowChildButtonClick(w, index);
        }
    } else {
        b.hoverGrow = std::max(0.5f, b.hoverGrow - 0.05f * dt());
    }
    ++b.drawCount;
    uint32_t colour = 0xffffff00u | (uint32_t(b.hoverGrow * 255) & 0xffu);
    // Checked after the click was handled, so the colour follows the target's state as the click
    // left it. Green marks an open target.
    if (b.target && windowIsOpen(b.target->id)) colour = 0x00FF00FFu;
    if (b.targetId == kWdwEnhancements && mouseDoubleClickHit(&box)) {
        int mx = 0, my = 0;
        mouseGetPos(&mx, &my);
        cmdParse("manage", mx, my);
    }
    const float ly = std::strcmp(b.label, "+") == 0 ? cy + 2 * s : cy;
    uiTextPrint(s < 0.82f ? kUiFontSmall : kUiFontDefault, cx, ly, z + 1, s, s, kUiPrintCentre, colour, colour,
                labelText(&b));
    return result;
}
