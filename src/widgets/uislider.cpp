// The value slider and the zone map's zoom slider.
#include "widgets/uislider.h"
#include "core/standin.h"

#include "app/mainloop.h"
#include "app/services.h"
#include "entity/entity.h"
#include "graphics/atlas.h"
#include "ui/screenscale.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uiframe.h"
#include "ui/uimenu.h"
#include "ui/uiwindows.h"
#include "widgets/uibox.h"
#include "widgets/uiclipper.h"
#include "widgets/uimouse.h"
#include "widgets/uistdbutton.h"

#include <algorithm>

namespace {

// Colours are packed red, green, blue, alpha from the high byte down, so the trailing FF makes
// each of these opaque.
constexpr uint32_t kGrey = 0xA0A0A0FFu;
constexpr uint32_t kYellow = 0xFFFF00FFu;
constexpr uint32_t kBlack = 0x000000FFu;

// Shared by every value slider: the id of the one being dragged, or -1. A caller must not use -1
// as its own id, because it would then match the idle state and count as dragged.
intptr_t s_dragId = -1;
// Tab centre minus mouse position at the press. Adding it back each frame keeps the tab from
// jumping under the cursor: grabbed at 96 with the centre at 100 it holds 4, so a mouse at 110
// puts the centre at 114.
float s_grab = 0;
int s_zoomDrag = -1;  // 30 while the zoom slider is dragged
float s_zoomGrab = 0;

bool gameView() { return menuCurrent() == MENU_GAME; }
int uiSkin() {
    const Entity* e = VTR_CALL_HOOK(svcEntities(), controlled);
    return entGetUISkin(e);
}

// The mouse in reference units where the interface is scaled, except in the game view.
void mouseRef(float* x, float* y) {
    int mx = 0, my = 0;
    mouseGetPos(&mx, &my);
    float fx = float(mx), fy = float(my);
    // Both axes are converted together, before either is handed out; callers pass null for the
    // axis they don't need.
    if (isScreenScaled() && !gameView()) pixelsToReference(&fx, &fy);
    if (x) *x = fx;
    if (y) *y = fy;
}

void centredSprite(AtlasTex* t, float cx, float cy, float z, float scale, uint32_t colour) {
    if (!t) return;
    displaySpriteClipped(t, cx - artWidth(t) * scale / 2, cy - artHeight(t) * scale / 2, z, scale, scale, colour);
}

// The game-view tab: the top cap above the bottom cap, centred on (cx, cy).
void capsTab(float cx, float cy, float z, float scale, uint32_t colour) {
    AtlasTex* top = uiArt("scrollbar_top.tga");
    AtlasTex* btm = uiArt("scrollbar_btm.tga");
    if (!top || !btm) return;
    // The caps meet at cy whatever the scale, so the hover enlargement grows away from the join
    // instead of shifting the tab.
    displaySpriteClipped(top, cx - artWidth(top) * scale / 2, cy - artHeight(top) * scale, z, scale, scale, colour);
    displaySpriteClipped(btm, cx - artWidth(btm) * scale / 2, cy, z, scale, scale, colour);
}

// A grey frame over the part of the game-view track outside [from, to].
void greyPart(float left, float y, float z, float width, float yScale, float from, float to) {
    // The whole frame is redrawn in grey and only the clip narrows it, so its borders fall exactly
    // on the coloured frame beneath. The offsets and height must match the frame drawn in
    // doSlider, and the push needs its pop.
    UIBox clip{from, y - 6, to - from, 4 * yScale + 8};
    clipperPushRestrict(&clip);
    drawFrame(4, 2, left, y - 6, z, width, 4 * yScale + 8, 1, kGrey, kGrey, 0);
    clipperPop();
}

}  // namespace

void drawSliderBar(float x, float y, float z, float length, float scale, int flags) {
    // Two-colour mode needs the tintable art under every skin, since the cyan and yellow come from
    // the sprite colours.
    const bool tint = uiSkin() != kUiSkinHero || (flags & kSliderTwoColour);
    AtlasTex* l = uiArt(tint ? "bodytype_scroll_bar_L_tintable.tga" : "bodytype_scroll_bar_L.tga");
    AtlasTex* m = uiArt(tint ? "bodytype_scroll_bar_mid_tintable.tga" : "bodytype_scroll_bar_mid.tga");
    AtlasTex* r = uiArt(tint ? "bodytype_scroll_bar_R_tintable.tga" : "bodytype_scroll_bar_R.tga");
    if (!l || !m || !r) return;
    const bool two = flags & kSliderTwoColour;
    const uint32_t cyan = 0x00DEFFFFu;
    // The middle piece is stretched to fill what the end caps leave: with length 200, scale 1 and
    // caps 10 wide it runs from x + 10 to x + 190.
    const float midStart = x + artWidth(l) * scale, midEnd = x + length - artWidth(r) * scale;
    displaySpriteClipped(l, x, y - artHeight(l) * scale / 2, z, scale, scale, two ? cyan : 0xFFFFFFFFu);
    const float midTop = y - artHeight(m) * scale / 2;
    if (!two) {
        displaySpriteClipped(m, midStart, midTop, z, artStretchX(midEnd - midStart, m), scale, 0xFFFFFFFFu);
    } else {
        // The left half is plain cyan; the right half blends from cyan to yellow so that it meets
        // the yellow end cap without a step.
        const float half = x + length / 2;
        displaySpriteClipped(m, midStart, midTop, z, artStretchX(half - midStart, m), scale, cyan);
        display_sprite_ex(m, nullptr, half, midTop, z, artStretchX(midEnd - half, m), scale, cyan, kYellow, kYellow,
                          cyan, 0, 0, 1, 1, 0, 0, clipperGetCurrent(), 1, 0, 0);
    }
    displaySpriteClipped(r, midEnd, y - artHeight(r) * scale / 2, z, scale, scale, two ? kYellow : 0xFFFFFFFFu);
}

// Turns the value into a tab position, lets the mouse move it, clamps it and turns it back into a
// value. The caller has to store the result and pass it in on the next frame, or a drag won't
// last.
float doSlider(float x, float y, float z, float width, float xScale, float yScale, float value, float min, float max,
               intptr_t id, uint32_t colour, int flags, int count, const float* values) {
    const bool disabled = flags & kSliderDisabled;
    const bool game = gameView();
    const float left = x - width * xScale * 0.5f;
    // min is settled first because it is the lower bound for max. Reversed limits collapse to one
    // point: min 0.5 with max 0.2 gives max 0.5, and the tab is pinned there.
    min = std::clamp(min, -1.0f, 1.0f);
    max = std::clamp(max, min, 1.0f);

    if (game) {
        if (flags & kSliderTwoColour) {
            const uint32_t cells[9] = {kBlack, kBlack, kYellow, kBlack, kBlack, kYellow, kBlack, kBlack, kYellow};
            drawFrameEx(4, 2, left, y - 6, z, width * xScale, 4 * yScale + 8, 1, kFrameGradientX, kFramePiecesAll, cells, colour);
        } else {
            drawFrame(4, 2, left, y - 6, z, width * xScale, 4 * yScale + 8, 1, colour, kBlack, 0);
        }
        // Limits map onto the full track width: at 200 wide, a min of -0.5 greys the first 200 *
        // 0.5 * 0.5 = 50 units.
        if (min > -1) greyPart(left, y, z, width * xScale, yScale, left, left + width * xScale * (min + 1) * 0.5f);
        if (max < 1)
            greyPart(left, y, z, width * xScale, yScale, left + width * xScale * (max + 1) * 0.5f, left + width * xScale);
    } else {
        drawSliderBar(left, y, z, width * xScale, std::min(xScale, yScale), flags);
    }

    AtlasTex* tab = game ? uiArt("scrollbar_top.tga")
                         : uiArt(uiSkin() != kUiSkinHero ? "bodytype_scroll_tab_tintable.tga" : "bodytype_scroll_tab.tga");
    const float tabW = artWidth(tab), tabH = artHeight(tab);
    // The travel to either side of the centre, shortened by half a tab so the tab stays within the
    // track: width 200, tab 20 and xScale 1 give 90, and a value of 0.5 sits 45 right of x.
    const float half = xScale * (width - tabW) * 0.5f;
    float c = x + half * value;

    CBox box;
    if (game) BuildCBox(&box, c - tabW / 2, y - tabH, tabW, 2 * tabH);
    else BuildCBox(&box, c - xScale * tabW / 2, y - yScale * tabH / 2, xScale * tabW, yScale * tabH);
    const bool dragged = s_dragId == id;
    const float hover = ((!disabled && mouseCollision(&box)) || dragged) ? 1.2f : 1.0f;

    float mx = 0;
    if (!disabled && mouseDownHit(&box, kMouseButtonLeft)) {
        mouseRef(&mx, nullptr);
        s_dragId = id;
        s_grab = c - mx;
    }
    uint32_t tabColour = colour;
    // Also runs on the frame of the press, where s_grab + mx gives back the same centre, so a
    // plain click moves nothing. On release the position is still taken before the drag ends.
    if (s_dragId == id) {
        mouseRef(&mx, nullptr);
        c = s_grab + mx;
        tabColour = windowSkinColour();
        if (disabled || g_canLook || !mouseIsDown(kMouseButtonLeft)) s_dragId = -1;
    }
    // The limits along the travel, so that min and max are the values the tab stops at.
    const float low = x + half * min, high = x + half * max;
    // Applies without a drag too, so a stored value beyond the limits is pulled in. A track
    // narrower than its tab makes half negative and swaps low and high; the min and max keep the
    // bounds in the order std::clamp requires.
    c = std::clamp(c, std::min(low, high), std::max(low, high));

    if (game) capsTab(c, y, z + 1, hover, tabColour);
    else centredSprite(tab, c, y, z + 1, std::min(xScale, yScale) * hover, tabColour);

    AtlasTex* tick = count > 0 && values ? uiArt("compass_facing_top.tga") : nullptr;
    for (int i = 0; tick && i < count; ++i) {
        const float v = values[i];
        uint32_t tc = colour;
        // Grey for an unreachable tick wins over the two-colour yellow, which starts at the fourth
        // tick.
        if (v < min || v > max) tc = kGrey;
        else if ((flags & kSliderTwoColour) && i >= 3) tc = kYellow;
        // Uses the same travel as the tab, so the tab's centre lines up with a tick when the value
        // equals it.
        const float tx = x + xScale * v * 0.5f * (width - tabW) - artWidth(tick) / 2;
        displaySpriteClipped(tick, tx, y + 9 * yScale - yScale * artHeight(tick) / 2, z, 1, 1, tc);
    }
    // No travel leaves the value where it was rather than dividing by nothing.
    if (!(half > 0 || half < 0)) return std::clamp(value, -1.0f, 1.0f);
    // The inverse of x + half * value; a negative half cancels out here.
    return std::clamp((c - x) / half, -1.0f, 1.0f);
}

float doSliderEx(int flags, float x, float y, float z, float width, float xScale, float yScale, float value,
                 intptr_t id, uint32_t colour, int count, const float* values) {
    return doSlider(x, y, z, width, xScale, yScale, value, -1, 1, id, colour, flags, count, values);
}

float doSliderSimple(int flags, uint32_t colour, float x, float y, float z, float width, float xScale, float yScale,
                     float value, intptr_t id) {
    return doSlider(x, y, z, width, xScale, yScale, value, -1, 1, id, colour, flags, 0, nullptr);
}

float mapZoomSlider(float x, float y, float z, float length, float value, uint32_t colour) {
    const WindowState* map = windowState(kWdwMap);
    // While the map window is being moved or resized, the buttons don't step and no new tab drag
    // starts.
    const bool disabled = map && (map->dragging || map->resizeEdge);
    AtlasTex* minus = uiArt("map_zoom_minus.tga");
    AtlasTex* plus = uiArt("map_zoom_plus.tga");
    AtlasTex* barArt = uiArt("map_zoom_bar.tga");
    AtlasTex* top = uiArt("scrollbar_top.tga");
    AtlasTex* btm = uiArt("scrollbar_btm.tga");
    if (!minus || !plus || !barArt || !top || !btm) return value;
    const float bh = artHeight(minus), topEnd = y - length / 2, bottomEnd = y + length / 2;
    const float bw = artWidth(minus);

    CBox minusBox, plusBox, barBox;
    // The buttons lie outside length, one beyond each end, and the bar art reaches half a button
    // height under both.
    BuildCBox(&minusBox, x - bw / 2, topEnd - bh, bw, bh);
    BuildCBox(&plusBox, x - artWidth(plus) / 2, bottomEnd, artWidth(plus), artHeight(plus));
    BuildCBox(&barBox, x - artWidth(barArt) / 2, topEnd - bh / 2, artWidth(barArt), length + bh);
    displaySpriteClipped(minus, minusBox.lx, minusBox.ly, z + 1, 1, 1, 0xFFFFFFFFu);
    displaySpriteClipped(barArt, barBox.lx, barBox.ly, z, 1, artStretchY(length + bh, barArt), colour);
    displaySpriteClipped(plus, plusBox.lx, plusBox.ly, z + 1, 1, 1, 0xFFFFFFFFu);
    const bool overMinus = mouseCollision(&minusBox), overPlus = mouseCollision(&plusBox);
    // Taken once the slider's own tests of this frame are made.
    const bool overBar = mouseCollision(&barBox);

    const float tabH = artHeight(top) + artHeight(btm);
    // With length 200 and caps totalling 20 the travel is 90, so a value of 0.5 puts the join 45
    // below y.
    float p = y + (length - tabH) * 0.5f * value;
    // Steps on every frame the button is held, not once per click. Skipped during a tab drag, so
    // dragging over a button adds no steps. The step comes before the tab's box is built, so the
    // hit test uses the moved position.
    if (!disabled && !g_canLook && s_zoomDrag < 0 && mouseIsDown(kMouseButtonLeft)) {
        if (overMinus) p -= length * 0.05f;
        else if (overPlus) p += length * 0.05f;
    }
    CBox tabBox;
    BuildCBox(&tabBox, x - artWidth(top) / 2, p - artHeight(top), artWidth(top), tabH);
    const float hover = (s_zoomDrag >= 0 || mouseCollision(&tabBox)) ? 1.2f : 1.0f;
    float my = 0;
    if (!disabled && mouseDownHit(&tabBox, kMouseButtonLeft)) {
        mouseRef(nullptr, &my);
        s_zoomDrag = 30;
        s_zoomGrab = p - my;
    }
    if (s_zoomDrag >= 0) {
        mouseRef(nullptr, &my);
        p = s_zoomGrab + my;
        if (!mouseIsDown(kMouseButtonLeft) || g_canLook) s_zoomDrag = -1;
    }
    // Set after the button and tab tests above, so claiming the mouse for the bar can't affect
    // them within this call.
    if (overBar) uiMouseCaptured = 1;
    const float reach = (length - tabH) * 0.5f;
    // A track shorter than its tab gives a negative reach; treating it as zero keeps the bounds
    // ordered and centres the tab on y.
    p = std::clamp(p, y - std::max(0.0f, reach), y + std::max(0.0f, reach));
    capsTab(x, p, z + 1, hover, colour);
    if (!(reach > 0)) return std::clamp(value, -1.0f, 1.0f);
    return std::clamp((p - y) / reach, -1.0f, 1.0f);
}

intptr_t sliderDraggedId() { return s_dragId; }

// Drag state outlives a call, so a test that ends in mid-drag would otherwise pass it on to the
// next.
void sliderResetForTests() {
    s_dragId = -1;
    s_grab = 0;
    s_zoomDrag = -1;
    s_zoomGrab = 0;
}
