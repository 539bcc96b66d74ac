// The 2-D entity debug displays: status lines, world texts, the target's and the player's texts
// with the target's zoom wash, item labels, the client panel and the server's debug buttons.
#include "devtools/entdebugview.h"
#include "core/standin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/cmdcontrol.h"
#include "app/cmdgamevars.h"
#include "app/input.h"
#include "app/mainloop.h"
#include "app/services.h"
#include "app/window.h"
#include "devtools/debugmenu.h"
#include "devtools/entdebug.h"
#include "devtools/entdebugrecv.h"
#include "devtools/entdebugtext.h"
#include "entity/entclient.h"
#include "entity/entcoll.h"
#include "entity/entity.h"
#include "entity/entrecv.h"
#include "entity/motion.h"
#include "graphics/camera.h"
#include "graphics/colorbox.h"
#include "graphics/gfxview.h"
#include "system/mathutil.h"
#include "ui/uimenu.h"

namespace {

// Live display state that outlasts the frame and ties the displays together. entDebugFrameFlags
// starts a frame by saving last frame's hover flag and clearing textDrawn; displayEntDebugInfoText
// then eases the zoom, draws the texts and sets textDrawn, which decides whether the hide button
// appears. displayClientStuff keeps its open or closed panel here too, while displayDebugButtons
// works its slide out afresh from the mouse on each call. Everything is laid out in window pixels
// with y up, so mouse positions are flipped against the window height first.
EntDebugViewState g_view;
EntDebugHooks g_hooks;

constexpr float kZoomStep = 0.3f;
constexpr float kWashAlpha = 229.5f;
constexpr uint32_t kWashTop = 0x003066, kWashBottom = 0x003077;
constexpr float kFarPixels = 100000;

struct Window {
    int w = 0, h = 0;
    int mx = 0, my = 0;  // the mouse, y down
    bool mouseIn = false;
};

Window window() {
    Window win;
    windowGetSize(&win.w, &win.h);
    inpMousePos(&win.mx, &win.my);
    // The upper bounds are exclusive: in a window 800 wide, x 799 is inside and 800 is not.
    win.mouseIn = win.mx >= 0 && win.my >= 0 && win.mx < win.w && win.my < win.h;
    return win;
}

// Packs to 0xRRGGBBAA and limits alpha to a byte so it can't spill into blue: 0x003066 with alpha
// 229 gives 0x003066E5.
uint32_t rgba(uint32_t rgb, int alpha) { return rgb << 8 | uint32_t(std::clamp(alpha, 0, 255)); }

// A box in window pixels with y up, its top corners in one colour and its bottom in another
// (0xRRGGBBAA each), or its left and right.
void boxUp(int x0, int y0, int x1, int y1, const uint32_t corners[4], int h) {
    // The flip swaps the edges as well: with h 600, a box from y 2 to 151 goes out as 449 to 598.
    // Corners run top left, top right, bottom right, bottom left.
    drawFilledBox(x0, h - y1, x1, h - y0, corners);
}
void boxUp(int x0, int y0, int x1, int y1, uint32_t colour, int h) {
    const uint32_t c[4] = {colour, colour, colour, colour};
    boxUp(x0, y0, x1, y1, c, h);
}

// True while the debug menu is open or a widget has captured the mouse. The zoom then keeps its
// last target, and the server's buttons are not drawn at all.
bool menuOrWindowHoldsMouse() {
    return debugMenuState().root != nullptr || (VTR_CALL_HOOK(svcWidgets(), mouseCaptured));
}

int entityBits() { return g_gameVars.entdebugclient; }

// A world point on the window (y up); false behind the camera.
bool project(const Vec3 world, float* x, float* y, float* distance) {
    Vec3 view;
    mulVecMat4(cam_info.viewMat, world, view);
    *distance = distance3(world, cam_info.mat[3]);
    // View space looks down negative z, so a positive z is behind the eye. The distance is already
    // written by now, but x and y are left as the caller set them.
    if (view[2] > 0) return false;
    Vec2 screen;
    gfxWorldToScreen(screen, view);
    // A point beside the eye projects far off the window; the printer takes whole pixels.
    if (!std::isfinite(screen[0]) || !std::isfinite(screen[1])) return false;
    *x = std::clamp(screen[0], -kFarPixels, kFarPixels);
    *y = std::clamp(screen[1], -kFarPixels, kFarPixels);
    return true;
}

void statusLines(const Window& win) {
    const int flags = VTR_CALL_HOOK(g_hooks, controlFlags);
    const char* lines[3] = {(flags & kEntDebugServerIgnoresControls) ? "^1server says controls are ignored" : nullptr,
                            (flags & kEntDebugServerDisabledShell) ? "^1server says shell is disabled" : nullptr,
                            (flags & kEntDebugClientIgnoresControls) ? "^1client says controls are ignored" : nullptr};
    // y steps down only for a line that is shown, so a single active status takes the top place
    // and no gaps appear.
    int y = win.h - 115;
    for (const char* line : lines) {
        if (!line) continue;
        int size[2];
        // The first call passes size and only measures; the second draws, moved left by half that
        // width to centre the line.
        entDebugPrintColoredText(line, 0, 0, 1, 0, -1, 0, 255, size);
        entDebugPrintColoredText(line, win.w / 2 - size[0] / 2, y, 1, 0, -1, 0, 255, nullptr);
        y -= 15;
    }
}

void worldTexts() {
    const int n = entDebugTextCount();
    for (int i = 0; i < n; ++i) {
        const EntDebugText* t = entDebugTextAt(i);
        float x, y, d;
        if (!t || !project(t->position, &x, &y, &d)) continue;
        // Zero means out of range. Texts inside the range shrink with distance but stay readable:
        // 1.5 at the camera, 1.0 at 100 units, just over 0.5 near 200.
        const float scale = entDebugWorldTextScale(d);
        if (scale > 0) entDebugPrintColoredText(t->text, int(x), int(y), scale, 11, -1, 0, 255, nullptr);
    }
}

void itemLabels(const EntDebugInfo& info) {
    for (const EntDebugItem& item : info.items) {
        if (!item.hasLabel || item.label.empty()) continue;
        const Vec3 p = {item.x, item.y, item.z};
        float x, y, d;
        // The range test also keeps the scale below positive: 2 - d * 0.01 falls from 2 at the
        // camera to 0 at exactly 200.
        if (!project(p, &x, &y, &d) || !(d < kEntDebugTextRange)) continue;
        entDebugPrintColoredText(item.label.c_str(), int(x), int(y), 2 - d * 0.01f, 11, -1, 0, 255, nullptr);
    }
}

// The player's own text beside its projected position, kept inside the window.
void playerText(const std::string& text, float sx, float sy, const Window& win) {
    int size[2];
    entDebugPrintColoredText(text.c_str(), 0, 0, 1, kEntDebugTextLine, -1, 0, 255, size);
    float scale = 1;
    // Only shrinks: a block 1200 high in a 600 pixel window gets scale 0.5, while shorter blocks
    // stay at 1.
    if (size[1] > win.h) scale = float(win.h) / float(size[1]);
    const int width = int(float(size[0]) * scale), height = int(float(size[1]) * scale);
    int x = int(sx) + 100;
    if (x + width > win.w) x = win.w - width;
    // The first line's base; the block hangs below it, 30 pixels clear of the window's edges
    // where it fits.
    const int line = int(kEntDebugTextLine * scale);
    int y = int(sy) + height / 2;
    // The order of the two limits matters, as the later one wins. With a window of 600 and a block
    // of 130 at scale 1, y lies between 147 and 557. A block of 600 gives an upper limit of 557
    // but a lower one of 587, so the top margin is given up to keep the last line in the window.
    y = std::min(y, win.h - 30 - line);
    y = std::max(y, std::min(height - line + 30, win.h - line));
    entDebugPrintColoredText(text.c_str(), x, y, scale, kEntDebugTextLine, -1, 0, 255, nullptr);
}

void zoomStep(const Entity* e, const Window& win) {
    // A new target starts unzoomed rather than inheriting the previous one's zoom. Slot 0 stands
    // for no entity, and the drawing loop starts at slot 1, so the first target also resets it.
    if (g_view.zoomSlot != e->slot) {
        g_view.zoomSlot = e->slot;
        g_view.zoom = 0;
    }
    if (!menuOrWindowHoldsMouse()) {
        // The passes clear the control flag before the texts draw: the last frame's counts too.
        if (entDebugMouseOverControl || g_view.overControl || !win.mouseIn)
            g_view.zoomTarget = 0;
        else
            g_view.zoomTarget =
                std::clamp(float(kEntDebugZoomBand - std::min(win.mx, win.my)) / float(kEntDebugZoomBand), 0.0f, 1.0f);
    }
    // The step is 0.06 per unit of TIMESTEP, with TIMESTEP held to 0..5: a slow frame moves the
    // zoom by at most 0.3 and a negative one not at all. At TIMESTEP 1, going from 0 to 1 takes 17
    // steps.
    const float most = kZoomStep * std::min(5.0f, std::max(0.0f, TIMESTEP)) * 0.2f;
    g_view.zoom += std::clamp(g_view.zoomTarget - g_view.zoom, -most, most);
}

void zoomWash(const Window& win) {
    const int alpha = int(g_view.zoom * kWashAlpha);
    const uint32_t top = rgba(kWashTop, alpha), bottom = rgba(kWashBottom, alpha);
    // A solid strip over the zoom band, then a second box that starts at the same alpha and fades
    // to nothing at the right edge, so no seam shows where they meet.
    const uint32_t left[4] = {top, top, bottom, bottom};
    boxUp(0, 0, kEntDebugZoomBand, win.h, left, win.h);
    const uint32_t fade[4] = {top, rgba(kWashTop, 0), rgba(kWashBottom, 0), bottom};
    boxUp(kEntDebugZoomBand, 0, win.w, win.h, fade, win.h);
}

void targetText(const Entity* e, const std::string& text, const Window& win) {
    // Runs before the hidden check so the zoom goes on following the mouse while the texts are
    // hidden.
    zoomStep(e, win);
    if (g_view.textsHidden) return;
    if (g_view.zoom > 0) zoomWash(win);
    int size[2];
    entDebugPrintColoredText(text.c_str(), 0, 0, 1, kEntDebugTextLine, -1, 0, 255, size);
    const float scale = entDebugTargetTextScale(g_view.zoom, size[1], win.h);
    int x = 3;
    const int width = int(float(size[0]) * scale);
    // A text wider than the window ends up with a negative x: its right end stays visible and its
    // left end is cut.
    if (x + width > win.w) x = win.w - width;
    const int y = win.h - 5 - int(kEntDebugTextLine * scale);
    entDebugPrintColoredText(text.c_str(), x, y, scale, kEntDebugTextLine, -1, 0, 255, nullptr);
}

void hideButton(const Window& win) {
    // The button rests near the top left corner and slides up out of the window as the mouse
    // leaves. Within 100 pixels of (50, h - 30) it stays put; at 160 pixels it is raised by 60, to
    // h + 30, above the top edge.
    const int myUp = win.h - win.my;
    const float d = std::hypot(float(win.mx - 50), float(myUp - (win.h - 30)));
    const int y = win.h - 30 + int(std::max(0.0f, d - 100));
    if (entDebugButton(100, 25, y, 5, true, g_view.textsHidden ? "^2Show Text" : "^1Hide Text", 1, nullptr, nullptr))
        g_view.textsHidden = !g_view.textsHidden;
}

float dist2d(float x0, float y0, float x1, float y1) { return std::hypot(x1 - x0, y1 - y0); }

}  // namespace

EntDebugViewState& entDebugViewState() { return g_view; }

EntDebugHooks& entDebugHooks() { return g_hooks; }

// Has to run before the overlay pass clears entDebugMouseOverControl, or the last frame's hover is
// lost and the zoom would react while the mouse is on a button.
void entDebugFrameFlags() {
    g_view.overControl = entDebugMouseOverControl;
    g_view.textDrawn = false;
}
Entity* entDebugTarget() { return VTR_CALL_HOOK(g_hooks, target); }
Entity* entDebugHovered() { return VTR_CALL_HOOK(g_hooks, hovered); }

float entDebugWorldTextScale(float distance) {
    // Written as a negated less-than so that a NaN distance also gives 0.
    if (!(distance < kEntDebugTextRange)) return 0;
    return 1.5f - distance * 0.005f;
}

float entDebugTargetTextScale(float zoom, int textHeight, int windowHeight) {
    // The largest scale at which the block fits the window's height; an empty block takes 3 and so
    // avoids dividing by zero.
    const float fit = textHeight > 0 ? float(windowHeight) / float(textHeight) : 3.0f;
    // The fit is applied last and may go below the minimum of 1. Window 900, text 130, zoom 0.5: 3
    // * 0.5 * 1.2 = 1.8. Window 900, text 1300, zoom 1: raised to 1, then cut to the fit of about
    // 0.69.
    float scale = std::clamp(std::min(3.0f, fit) * zoom * 1.2f, 1.0f, 2.0f);
    if (scale > fit) scale = fit;
    return scale;
}

void displayEntDebugInfoText() {
    if (!menuIsCurrent(MENU_GAME)) return;
    // Either side can switch the texts on: the server by sending entity debug data, or the player
    // through a nonzero entdebugclient.
    if (!entReceiveState()->entDebugFollows && !entityBits()) return;
    const Window win = window();
    if (win.w <= 0 || win.h <= 0) return;

    statusLines(win);
    worldTexts();

    Entity* target = entDebugTarget();
    Entity* controlled = VTR_CALL_HOOK(svcEntities(), controlled);
    for (int slot = 1; slot < entitiesMax; ++slot) {
        Entity* e = entities[slot];
        // Just the target and the controlled entity are shown, and when they are the same entity
        // it is visited once. The slot must be in use and the entity must have a sequencer.
        if (!(entInUse[slot] & 1) || !e || (e != target && e != controlled) || !e->seq) continue;
        const EntDebugInfo* info = entDebugInfoOf(e);
        if (!info) continue;
        const int kind = entKind(e);
        std::string text = info->text;
        if (kind == kEntKindCritter && text.empty() && (entityBits() & kEntDebugHistory))
            text = "ID: ^4" + std::to_string(e->serverId);
        float sx = 0, sy = 0, d = 0;
        const bool inFront = project(e->mat[3], &sx, &sy, &d);
        // A critter's text is pinned to the window's corner, so it shows even when the critter is
        // behind the camera. Other kinds need a projected position.
        if (!text.empty() && (kind == kEntKindCritter || inFront)) {
            // Set even while the texts are hidden; otherwise the button that shows them again
            // would vanish with them.
            g_view.textDrawn = true;
            if (kind == kEntKindPlayer) {
                if (!g_view.textsHidden) playerText(text, sx, sy, win);
            } else {
                targetText(e, text, win);
            }
        }
        // Labels don't depend on the entity's own text or on textsHidden; each one projects its
        // own position.
        itemLabels(*info);
    }
    if (g_view.textDrawn) hideButton(win);
}

void displayClientStuff() {
    if (!(entityBits() & kEntDebugPanelBits)) return;
    const Window win = window();
    const int h = win.h;
    if (g_view.panelShown) {
        // The light box is one pixel larger on each side, which leaves a thin border around the
        // dark one drawn over it.
        boxUp(2, 2, 301, 151, rgba(0xffffff, 0xd0), h);
        boxUp(3, 3, 300, 150, rgba(0x442233, 0xd0), h);
        char text[512];
        // Room for the longer branch: three common lines and five for a target make eight. Each
        // line is copied out of text before the buffer is used again.
        std::string lines[9];
        int n = 0;
        const float hours = g_serverTimeValues.time;
        const int hour = int(hours);
        // The fraction of the hour becomes minutes, padded to two digits: 13.5 prints as 13:30.
        std::snprintf(text, sizeof text, "Time: ^4%d:%2.2d^0, ABS TIME: ^4%d", hour, int((hours - float(hour)) * 60),
                      int(entReceiveState()->absTime));
        lines[n++] = text;
        std::snprintf(text, sizeof text, "Yaw: ^4%1.3f^0, Pitch: ^4%1.3f", double(cam_info.pyr[1]),
                      double(cam_info.pyr[0]));
        lines[n++] = text;
        Entity* player = VTR_CALL_HOOK(svcEntities(), controlled);
        const float* cam = cam_info.mat[3];
        Vec3 offset = {0, 0, 0};
        if (player) subVec3(cam, player->mat[3], offset);
        // The offset from the player is left out when there is no player or the camera sits
        // exactly on it.
        if (offset[0] != 0 || offset[1] != 0 || offset[2] != 0)
            std::snprintf(text, sizeof text,
                          "Pos: ^4%1.3f^0, ^4%1.3f^0, ^4%1.3f ^d(^4%1.3f^0, ^4%1.3f^0, ^4%1.3f^d) %1.3f (%1.3fxz)",
                          double(cam[0]), double(cam[1]), double(cam[2]), double(offset[0]), double(offset[1]),
                          double(offset[2]), double(lengthVec3(offset)), double(std::hypot(offset[0], offset[2])));
        else
            std::snprintf(text, sizeof text, "Pos: ^4%1.3f^0, ^4%1.3f^0, ^4%1.3f", double(cam[0]), double(cam[1]),
                          double(cam[2]));
        lines[n++] = text;
        if (Entity* t = entDebugTarget()) {
            std::snprintf(text, sizeof text, "Target Dist: ^4%1.2f",
                          double(player ? distance3(player->mat[3], t->mat[3]) : 0));
            lines[n++] = text;
            EntDebugTypeFacts facts;
            entDebugTypeFacts(t, &facts);
            // A null name is replaced by an empty string below, since %s must not be given null.
            const char* npc = VTR_CALL_HOOK(g_hooks, npcName, t);
            std::snprintf(text, sizeof text,
                          "Target LOD (^3%s (%s:%d)^0, ^4%d^0, NPC %s): ^4%1.2f^0, ^4%1.2f^0, ^4%1.2f^0, ^4%1.2f",
                          facts.name, facts.file, 0, facts.lod, npc ? npc : "",
                          double(facts.distances[0]), double(facts.distances[1]), double(facts.distances[2]),
                          double(facts.distances[3]));
            lines[n++] = text;
            std::snprintf(text, sizeof text, "Target Pos: ^4%f^0, ^4%f^0, ^4%f ^0(^4%d^0, ^4%d^0, ^4%d^0)",
                          double(t->mat[3][0]), double(t->mat[3][1]), double(t->mat[3][2]), int(t->netPosRaw[0]),
                          int(t->netPosRaw[1]), int(t->netPosRaw[2]));
            lines[n++] = text;
            // An entity without a capsule prints zeros.
            const EntityCapsule* cap = entCapsule(t);
            std::snprintf(text, sizeof text, "Target Capsule: ^4%1.3f^0, ^4%1.3f^0, ^4%d",
                          double(cap ? cap->length : 0), double(cap ? cap->radius : 0), cap ? int(cap->dir) : 0);
            lines[n++] = text;
            std::snprintf(text, sizeof text, "Target: ^1%s^0, ID ^4%d^0, Server ID ^4%d", t->name, int(t->slot),
                          int(t->serverId));
            lines[n++] = text;
        } else {
            float speed[4] = {0, 0, 0, 0};
            VTR_CALL_HOOK(g_hooks, moveSpeed, speed);
            std::snprintf(text, sizeof text, "speed: x:^4%1.3f^0, y:^4%1.3f^0, z:^4%1.3f^0, back:^4%1.3f",
                          double(speed[0]), double(speed[1]), double(speed[2]), double(speed[3]));
            lines[n++] = text;
            const float* surf = player && player->motion ? player->motion->surf_normal : offset;
            std::snprintf(text, sizeof text, "surf: x:^4%1.3f^0, y:^4%1.3f^0, z:^4%1.3f^0", double(surf[0]),
                          double(surf[1]), double(surf[2]));
            lines[n++] = text;
        }
        // Upward from the panel's foot: the first line lowest.
        for (int i = 0; i < n; ++i) entDebugPrintColoredText(lines[i].c_str(), 5, 7 + 15 * i, 1, 11, -1, 0, 255, nullptr);
    }
    // Both buttons slide down out of the window as the mouse moves away from (350, 0): up to 100
    // pixels they rest at y 10, and at 150 they are at 10 - 50 = -40.
    const float d = dist2d(350, 0, float(win.mx), float(h - win.my));
    const int y = 10 - int(std::max(0.0f, d - 100));
    if (entDebugButton(40, 40, y, 310, true, g_view.panelShown ? "^1hide" : "^2show", 1, nullptr, nullptr))
        g_view.panelShown = !g_view.panelShown;
    // Clears all the bits, so this function returns at once from the next call. panelShown is
    // kept, and the panel comes back as it was when a panel bit is set again.
    if (entDebugButton(40, 40, y, 360, true, "^1OFF", 1, nullptr, nullptr)) g_gameVars.entdebugclient = 0;
}

void displayDebugButtons() {
    if (menuOrWindowHoldsMouse()) return;
    const int count = entDebugButtonCount();
    const Window win = window();
    if (!count || !win.mouseIn) return;
    const int b = std::max(0, win.mx - 200);
    // The strip slides off to the left with the square of the mouse's distance past x 200: at 250
    // it sits at -110, and by about 266 its whole width of 190 is outside.
    const int x = -int(0.044 * double(b) * double(b));
    boxUp(x, 0, x + 190, 20 * count + 10, rgba(0x000044, 0xc0), win.h);
    const int myUp = win.h - win.my;
    for (int i = 0; i < count; ++i) {
        const DebugButton* button = entDebugButtonAt(i);
        const int y = 5 + 20 * i;
        // Signed distance from the mouse to the middle of the row. Within 10 pixels the button
        // grows by the full 20, at 15 by 10, and from 20 on not at all, so neighbouring rows swell
        // as the mouse passes.
        const int n = myUp - (y + 10);
        const int widen = std::clamp(2 * (20 - std::abs(n)), 0, 20);
        entDebugButton(180 + widen, 20, y, x + 5, false, button->label, 1.2f, button->command, nullptr);
    }
}

// Resets the display state alone; the installed hooks stay in place.
void entDebugViewResetForTests() {
    g_view = EntDebugViewState{};
}
