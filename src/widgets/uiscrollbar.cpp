// The scroll bar. Worked along the bar ("a") and across it ("c"); a vertical bar maps a to y,
// a horizontal one to x.
#include "widgets/uiscrollbar.h"
#include "core/standin.h"

#include "app/mainloop.h"
#include "app/services.h"
#include "app/window.h"
#include "entity/entity.h"
#include "graphics/atlas.h"
#include "ui/screenscale.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uibutton.h"
#include "ui/uihooks.h"
#include "ui/uimenu.h"
#include "ui/uiwindows.h"
#include "widgets/uibox.h"
#include "widgets/uimouse.h"
#include "widgets/uislider.h"
#include "widgets/uistdbutton.h"

#include <algorithm>
#include <cmath>

namespace {

// Lays out, works and draws one scroll bar per call of doScrollBar, which a caller repeats each
// frame with the same ScrollBar. A call places the tab from the offset it finds, lets a drag, the
// wheel and the arrows change that offset, clamps it, and last draws the tab, so input moves the
// drawn tab on the next call. Drag, fade, rib and arrow state lives in the ScrollBar; only the art
// is kept here, shared by all bars. The global flags uiMouseCaptured and uiMouseBlock are set when
// the bar takes the mouse.
struct Art {
    AtlasTex *top, *mid, *rib, *btm;  // top: the cap before the tab
    AtlasTex *back, *forward;
};
Art s_art[2];  // vertical, horizontal
bool s_artLoaded = false;

void loadArt() {
    if (s_artLoaded) return;
    s_art[0] = {uiArt("scrollbar_top.tga"), uiArt("scrollbar_mid_plain.tga"), uiArt("scrollbar_mid_rib.tga"),
                uiArt("scrollbar_btm.tga"), uiArt("map_zoom_uparrow.tga"), uiArt("map_zoom_downarrow.tga")};
    // The leading cap, at the left, is the btm picture and the trailing one the top picture, the
    // reverse of the vertical set.
    s_art[1] = {uiArt("h_scrollbar_btm.tga"), uiArt("h_scrollbar_mid_plain.tga"), uiArt("h_scrollbar_mid_rib.tga"),
                uiArt("h_scrollbar_top.tga"), uiArt("map_zoom_leftarrow.tga"), uiArt("map_zoom_rightarrow.tga")};
    s_artLoaded = true;
}

// Lengths along the bar and sizes across it.
float along(const AtlasTex* t, bool h) { return h ? artWidth(t) : artHeight(t); }
float across(const AtlasTex* t, bool h) { return h ? artHeight(t) : artWidth(t); }

// A box given along/across the bar, as screen corners.
CBox boxAC(float a0, float a1, float c0, float c1, bool h) {
    return h ? CBox{a0, c0, a1, c1} : CBox{c0, a0, c1, a1};
}

// A sprite placed along/across with its scales along and across.
void piece(AtlasTex* t, float a, float c, float z, float sa, float sc, uint32_t colour, bool h) {
    if (!t) return;
    if (h) displaySpriteClipped(t, a, c, z, sa, sc, colour);
    else displaySpriteClipped(t, c, a, z, sc, sa, colour);
}

bool mouseOver(const CBox& box) {
    int mx = 0, my = 0;
    mouseGetPos(&mx, &my);
    return mouseInScaledBox(&box, mx, my);
}

}  // namespace

int doScrollBar(ScrollBar* bar, int view, int content, float x, float y, float z, const CBox* wheelArea,
                const UIBox* areaBox, float xScale, float yScale) {
    // A view of no length would divide below; the caller has nothing to scroll.
    if (!bar || view <= 0) return 0;
    // With room to spare and nothing scrolled there is no bar. An offset left over from longer
    // content lets the call go on, so that the clamp below, with a range of 0, brings it back to
    // 0.
    if (view > content && bar->offset == 0) return 0;
    loadArt();
    const bool h = bar->horizontal != 0;
    const Art& art = s_art[h ? 1 : 0];

    uint32_t colour = 0xFFFFFFFFu, ribColour = 0xFFFFFF88u;
    float s = 1, mouseFactor = 1;
    float wx = 0, wy = 0, ww = 0, wh = 0;
    const bool game = menuCurrent() == MENU_GAME;
    if (bar->windowId > 0) {
        float wz = 0;
        uint32_t wc = 0;
        if (!windowGetDims(bar->windowId, &wx, &wy, &wz, &ww, &wh, &s, &wc, nullptr)) return 0;
        // A horizontal bar takes x relative to the window; a vertical one drops the given x and
        // stands on the window's right edge.
        if (h) x += wx;
        else x = wx + ww;
        y += wy;
        colour = (wc & 0xFFFFFF00u) | 0xFFu;
    } else if (bar->windowId == 0) {
        if (game) {
            colour = ribColour = (windowGetColor(kWdwStatus) & 0xFFFFFF00u) | 0xFFu;
        } else {
            const Entity* e = VTR_CALL_HOOK(svcEntities(), controlled);
            switch (entGetUISkin(e)) {
            case kUiSkinTutorial: colour = 0x6E6E6EFFu, ribColour = 0x6E6E6E88u; break;
            case kUiSkinVillain: colour = 0x444444FFu, ribColour = 0x44444488u; break;
            default: colour = 0x2A77FFFFu, ribColour = 0x2A77FF88u; break;
            }
            int sw = 0, sh = 0;
            windowClientSize(&sw, &sh);
            // Brings the mouse from client pixels to a 1024 x 768 layout: in a client area 1536
            // high the factor is 0.5, so mouse row 600 becomes 300.
            mouseFactor = h ? 1024.0f / float(std::max(1, sw)) : 768.0f / float(std::max(1, sh));
        }
    }
    // Later lines win: the bar's own colour replaces the window or skin colour, and a colour
    // scheme replaces both.
    if (bar->colourFlags & 1) colour = ribColour = bar->colour;
    if (bar->colourScheme == 1) colour = 0xA2E7EEFFu, ribColour = 0xA2E7EE88u;
    else if (bar->colourScheme == 2) colour = 0xFFFF88FFu, ribColour = 0xFFFF8888u;

    // Along and across: a is the bar's start, c its line.
    const float aScale = h ? xScale : yScale, cScale = h ? yScale : xScale;
    const float a = h ? x : y, c = h ? y : x;
    const float p = s * std::min(xScale, yScale);
    const float topA = along(art.top, h), btmA = along(art.btm, h), midA = along(art.mid, h);
    const float topC = across(art.top, h), midC = across(art.mid, h);

    // The tab is to the view as the view is to the content, but its middle is at least two art
    // lengths long. With view 200, content 800, caps of 10 each and a middle of 10 at scale 1, the
    // ratio is 4, the tab 50, the middle repeats 3 times and the travel is 150. The range is 600,
    // so offset 300 puts the tab 75 along.
    const float ratio = std::max(1.0f, float(content) / float(view));
    const float tabLength = float(view) / ratio;
    const float caps = s * (topA + btmA);
    const float repeat = std::max(2.0f, midA > 0 ? (tabLength - caps) / midA : 2.0f);
    const float travel = float(view) - (repeat * midA + caps);
    const int range = std::max(0, content - view);
    // The track starts one cap length in because pos marks the start of the middle piece; the
    // leading cap is drawn before it.
    const float trackStart = a + s * topA;
    const float pos = range > 0 ? aScale * (trackStart + float(bar->offset) / float(range) * travel)
                                : aScale * trackStart;
    const float midLen = aScale * repeat * midA;

    const float line = c * cScale;
    const CBox hitBox = boxAC(pos - p * topA, pos + midLen + p * btmA, line - p * topC / 2,
                              line - p * topC / 2 + p * midC, h);
    const CBox barBox = boxAC(aScale * a, aScale * (a + float(view)), line - p * topC, line - p * topC + 2 * p * midC, h);
    const CBox hoverBox = boxAC(pos - 2 * p * topA, pos + midLen + p * (topA + 2 * btmA), line - p * topC,
                                line - p * topC + 2 * p * midC, h);

    int mx = 0, my = 0;
    mouseGetPos(&mx, &my);
    const float mouseA = float(h ? mx : my) * mouseFactor;

    // A travel of nothing (or less) cannot map a mouse movement onto the range.
    if (range > 0 && travel > 0 && mouseDownHit(&hitBox, kMouseButtonLeft)) {
        bar->dragging = 1;
        // Keeps the tab's place relative to the pointer for the whole drag. With travel 150 and
        // range 600, moving the mouse by 15 changes the offset by 60.
        bar->grab = int(float(bar->offset) / float(range) * travel - mouseA);
        bar->grabFraction = midLen > 0 ? (mouseA - pos) / midLen : 0;
        uiMouseCaptured = 1;
    } else if (g_canLook || !mouseIsDown(kMouseButtonLeft)) {
        // Until the button is up or g_canLook is set, a drag goes on even with the pointer off the
        // tab.
        bar->dragging = 0;
    }

    const float dt = TIMESTEP;
    // In the game the bar dims to half when the mouse is away, taking 5 time units from 1 to 0.5;
    // in other menus it stays at full strength.
    if (mouseCollision(&hoverBox)) {
        bar->fade = std::min(1.0f, bar->fade + dt * 0.1f);
        uiMouseCaptured = 1;
    } else if (game) {
        bar->fade = std::max(0.5f, bar->fade - dt * 0.1f);
    } else {
        bar->fade = 1;
    }
    bar->fade = std::clamp(bar->fade, 0.5f, 1.0f);

    if (bar->dragging && travel > 0) {
        bar->fade = 1;
        uiMouseBlock = 1;
        bar->offset = int((mouseA + float(bar->grab)) / travel * float(range));
        bar->ribs = std::min(10, bar->ribs + 2);
    } else {
        bar->dragging = 0;
        bar->ribs = std::max(0, bar->ribs - 2);
    }

    int backResult = kButtonNothing, forwardResult = kButtonNothing;
    bool backHeld = false, forwardHeld = false;
    if (bar->pageButtons) {
        // The page bar: the slider track along the bar, a "next" button outside each end.
        const float pageTop = (h ? barBox.ly : barBox.lx) + 16 * s;
        if (h) drawSliderBar(aScale * a, pageTop, z, aScale * float(view), s, 0);
        const float lower = aScale * a - 20 * s, upper = aScale * (a + float(view)) + 20 * s;
        const bool lowerClicked = drawArrowButton(h ? lower : pageTop, h ? pageTop : lower, z + 2, s, 0, false);
        const bool upperClicked = drawArrowButton(h ? upper : pageTop, h ? pageTop : upper, z + 2, s, 1, false);
        float* page = uiHookCall<&UiFrontendHooks::charSelectPagePos>(uiFrontendHooks());
        if (page && travel != 0) {
            if (lowerClicked && *page > 0) *page -= 500;
            if (upperClicked && *page < 1000) *page += 500;
        }
    } else if (travel != 0) {
        const float arrowScale = 1.1f * p;
        const float backC = across(art.back, h), backA = along(art.back, h);
        const float arrowLine = line - (backC / 2 + 3) * p;
        const float backAt = aScale * a - backA * p, forwardAt = aScale * (a + float(view));
        auto arrow = [&](AtlasTex* t, float at, bool* held) {
            const float bx = h ? at : arrowLine, by = h ? arrowLine : at;
            const int r = drawSpriteButton(t, bx, by, z + 2, arrowScale, arrowScale, colour, colour, true);
            *held = r == kButtonDrag || (r == kButtonHover && mouseIsDown(kMouseButtonLeft));
            return r;
        };
        backResult = arrow(art.back, backAt, &backHeld);
        forwardResult = arrow(art.forward, forwardAt, &forwardHeld);
        if (bar->pulse && !h && bar->offset < range && art.forward) {
            // The glow is a copy of the arrow that grows from 1 to 3 times its size while it fades
            // out, then starts over. At phase 0.5 it has twice the size, 50 added to its colour
            // and alpha 127. Half the growth is taken off its position so that it stays centred on
            // the arrow.
            bar->pulsePhase += dt * 0.06f;
            if (bar->pulsePhase > 1) bar->pulsePhase = 0;
            const float phase = bar->pulsePhase;
            const float grown = arrowScale * (1 + 2 * phase);
            uint32_t glow = colour;
            colorAddRGB(&glow, int((1 - phase) * 100));
            glow = (glow & 0xFFFFFF00u) | uint32_t(std::clamp((1 - phase) * 255.0f, 0.0f, 255.0f));
            const float fw = artWidth(art.forward), fh = artHeight(art.forward);
            displaySpriteClipped(art.forward, arrowLine - (grown - arrowScale) * fw / 2,
                                 forwardAt - (grown - arrowScale) * fh / 2, z + 4, grown, grown, glow);
        }
    }
    if (backResult != kButtonNothing || forwardResult != kButtonNothing) uiMouseCaptured = 1;

    // The wheel looks past this frame's capture: the bar itself may have taken the mouse above.
    if (!svcOptions().get(kOptionDisableMouseScroll) && !g_canLook) {
        bool over = mouseOver(barBox);
        if (wheelArea) over = over || mouseOver(*wheelArea);
        else if (areaBox) {
            CBox area;
            uiBoxToCorners(areaBox, &area);
            over = over || mouseOver(area);
        } else if (bar->windowId > 0) {
            CBox area{wx, wy, wx + ww, wy + wh};
            over = over || mouseOver(area);
        }
        if (over) {
            bar->offset += int(mouseScrollAmount() * s);
            VTR_CALL_HOOK(svcGraphics(), consoleUsedWheel);
        }
    }

    if (!bar->pageButtons) {
        if (backResult == kButtonClicked) bar->offset -= int(kScrollClick * s);
        if (forwardResult == kButtonClicked) bar->offset += int(kScrollClick * s);
        // The hold is latched: once an arrow is held, scrolling goes on until the button is up,
        // even if the pointer slides off. At dt 1 and scale 1 that moves 50 a call, where a click
        // moves 15.
        if (!mouseIsDown(kMouseButtonLeft) || g_canLook) bar->arrowHold = 0;
        else if (backHeld || bar->arrowHold == 1) bar->arrowHold = 1;
        else if (forwardHeld || bar->arrowHold == 2) bar->arrowHold = 2;
        if (bar->arrowHold) {
            const int step = int(dt * kScrollHeldRate * s);
            bar->offset += bar->arrowHold == 1 ? -step : step;
            uiMouseBlock = 1;
        }
    }
    // The drag, wheel and arrow code above changes the offset without bounds, so this clamp must
    // come after all of it.
    bar->offset = std::clamp(bar->offset, 0, range);

    // Every piece centred 2 p before the line, its width across scaled by the fade.
    const float pc = p * bar->fade;
    const float drawLine = line - 2 * p;
    auto centredAt = [&](const AtlasTex* t) { return drawLine - across(t, h) * pc / 2; };
    // The count grows by 2 a call during a drag and shrinks by 2 otherwise; each 2 gives one pair
    // about the middle, so 6 draws three on either side. A rib that would stick out of the middle
    // piece is skipped.
    if (bar->ribs >= 2 && art.rib) {
        const float ribA = along(art.rib, h) * p;
        const float middle = pos + midLen / 2;
        for (int k = 1; k <= bar->ribs / 2; ++k) {
            for (float at : {middle + float(k) * ribA, middle - float(k) * ribA}) {
                if (at < pos || at + ribA > pos + midLen) continue;
                piece(art.rib, at, centredAt(art.rib), z + 4, p, pc, ribColour, h);
            }
        }
    }
    piece(art.top, pos - topA * p, centredAt(art.top), z + 2, p, pc, colour, h);
    if (art.mid && midA > 0) piece(art.mid, pos, centredAt(art.mid), z + 1, midLen / midA, pc, colour, h);
    piece(art.btm, pos + midLen - 1, centredAt(art.btm), z + 3, p, pc, colour, h);
    return 0;
}

int doScrollBarDebug(ScrollBar* bar, int view, int content, float x, float y, float z) {
    if (!bar) return 0;
    AtlasTex* white = uiArtWhite();
    // The strips are the white art stretched by length over art size, hence the test for zero. The
    // red one is the view; the yellow one is the content moved up by the offset, so the part of it
    // level with the red strip is what is in view.
    if (white && artWidth(white) > 0 && artHeight(white) > 0) {
        displaySpriteClipped(white, x - 15, y, z - 1, 10 / artWidth(white), float(view) / artHeight(white),
                             0xFF0000FFu);
        displaySpriteClipped(white, x + 5, y - float(bar->offset), z - 1, 10 / artWidth(white),
                             float(content) / artHeight(white), 0xFFFF00FFu);
    }
    return doScrollBar(bar, view, content, x, y, z, nullptr, nullptr, 1, 1);
}

// Drops only the flag; the next bar to be laid out asks uiArt for the pictures again.
void scrollBarResetArtForTests() { s_artLoaded = false; }
