// The classic menus' shared chrome: every widget draws this frame's sprites, tests the mouse and
// answers what it did; only the few animation values below live between frames.
#include "charcreate/uiutilmenu.h"
#include "core/standin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/input.h"
#include "app/mainloop.h"
#include "charcreate/spritehelpers.h"
#include "core/language/menumessages.h"
#include "core/language/msgformat.h"
#include "graphics/atlas.h"
#include "system/rand.h"
#include "ui/screenscale.h"
#include "ui/uiart.h"
#include "ui/uihooks.h"
#include "ui/uimenu.h"
#include "widgets/uibox.h"
#include "widgets/uiclipper.h"
#include "widgets/uimouse.h"
#include "widgets/uistdbutton.h"

// Draws the classic menus' backgrounds, frames, arrows, title bars, check bars, trays and buttons
// straight from the current frame's input. Widgets place art by pixel size and z layer, test a hit
// box and return what the mouse did. The check widgets read this shared colour record, so
// uiSetSkinColors or uiSetSkinColorsFor has to fill it before they draw and again after a skin
// change. Fades, hover phases, the title width and the colour cycle live in one state object,
// shared by all callers and advanced by drawing, so a widget drawn twice in a frame animates twice
// as fast.
CreationSkinColors creationSkinColors;

namespace {

constexpr float kHalfTurn = 3.14159265f;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
// Colours are packed red, green, blue, alpha from the high byte down, so opaque black still needs
// 0xFF in its low byte.
constexpr uint32_t kBlack = 0x000000FFu;

// One row per skin, in the record's field order.
constexpr CreationSkinColors kSkinColors[3] = {
    {0x0061D9FF, 0xFFFFFFFF, 0x90E2FCFF, 0x4F94FFFF, 0x0061D968, 0xFFFFFF88, 0xFFFFFFFF, 0x00D919FF, 0xFFFFFFFF,
     0x88FFAAFF, 0x00D919FF, 0x00D91968, 0xFFFFFF88, 0x00D919FF, 0xFFFFFFFF, 0x00FF00FF, 0x1E1E1EFF, 0xFFFFFFFF,
     0x8FA1B8FF, 0x444444FF, 0x6E6E6E68, 0xFFFFFF22},
    {0x580008FF, 0xFFFFFFFF, 0xFCE290FF, 0xFFFFFFFF, 0x58000868, 0xFFFFFF88, 0xFFFFFFFF, 0xA00008FF, 0xFFFFFFFF,
     0xFF88AAFF, 0xFCA91AFF, 0xA0000868, 0xFFFFFF88, 0xA00008FF, 0xFFFFFFFF, 0xFF0000FF, 0x1E1E1EFF, 0xFFFFFFFF,
     0x8FA1B8FF, 0x444444FF, 0x6E6E6E68, 0xFFFFFF22},
    {0x424242FF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0x151515FF, 0xFFFFFF88, 0xFFFFFFFF, 0x989898FF, 0xFFFFFFFF,
     0xFFFFFFFF, 0xE0FF00FF, 0x444444FF, 0xFFFFFF88, 0x989898FF, 0xFFFFFFFF, 0xA0A0A0FF, 0x1E1E1EFF, 0xFFFFFFFF,
     0x8FA1B8FF, 0x444444FF, 0x6E6E6E68, 0xFFFFFF22},
};

// A single instance serves the whole module. Two title bars shown together would share one width
// and phase, and both glow arrows share one phase.
struct UtilMenuState {
    AtlasTex* background = nullptr;
    AtlasTex* previous = nullptr;
    // Progress of the background cross-fade: 1 means settled, and a new texture is accepted only
    // then.
    float fade = 1;
    bool hovering[2] = {false, false};
    float arrowPhase = 0;
    float titleWidth = 0;
    float titlePhase = 0;
    // Four corners with three channels each: corner i owns entries 3i to 3i+2, as red, green and
    // blue.
    int channels[12] = {};
    bool channelDown[12] = {};
    bool channelsSeeded = false;
    uint32_t seed = 1;  // the colour cycle's own generator: no shared one is reseeded
    uint32_t corners[4] = {};
};
UtilMenuState g;

// Any value other than 1 or 2 falls back to 0, so callers need to handle just three skins.
int skin() {
    const int s = menuMessagesGetUiSkin();
    return s == 1 || s == 2 ? s : 0;
}

bool leftHeld() { return mouseIsDown(kMouseButtonLeft); }

CBox centredBox(float x, float y, float w, float h) { return {x - w / 2, y - h / 2, x + w / 2, y + h / 2}; }

// A null or empty key gives an empty string, so callers can measure and print the result without a
// test of their own.
const char* translated(const char* key) { return key && *key ? localizedPrintf(key) : ""; }

// The art of a name, with "_tintable" before ".tga" when the skin is not 0.
AtlasTex* tintable(const char* name) {
    if (skin() == 0) return uiArt(name);
    char buffer[128];
    // The stem is cut at the extension: "frame_blue_4px_horiz.tga" keeps 20 characters and becomes
    // "frame_blue_4px_horiz_tintable.tga". A name without ".tga" is kept whole and gains the
    // extension.
    const char* dot = std::strstr(name, ".tga");
    const int stem = dot ? int(dot - name) : int(std::strlen(name));
    std::snprintf(buffer, sizeof buffer, "%.*s_tintable.tga", stem, name);
    return uiArt(buffer);
}

void stretch(uint32_t colour, AtlasTex* tex, float x, float y, float z, float w, float h) {
    // w and h are target sizes in pixels, turned into scales from the art's own size. Empty or
    // negative areas are dropped, so drawBlueFrame can pass its leftover strips unchecked.
    if (w <= 0 || h <= 0) return;
    displaySpriteClippedUnscaled(colour, tex, x, y, z, artStretchX(w, tex), artStretchY(h, tex));
}

void centred(uint32_t colour, AtlasTex* tex, float x, float y, float z, float scale) {
    displaySpriteAnchored(colour, tex, x, y, z, scale, scale, kAnchorCentre, kAnchorCentre);
}

// The largest scale up to `scale` at which the text fits the width.
float scaleToFit(int font, float scale, float width, const char* text) {
    // Relies on text width growing in step with scale: text measuring 300 at scale 1.5 in a width
    // of 200 comes back as 1.0. The w > 0 test keeps empty text out of the division.
    const float w = uiTextWidth(font, scale, text);
    return w > width && w > 0 ? scale * width / w : scale;
}

}  // namespace

// The row is copied, so a later skin change has no effect on the check widgets until this is
// called again. An unknown skin such as 7 takes row 0.
void uiSetSkinColorsFor(int s) { creationSkinColors = kSkinColors[s == 1 || s == 2 ? s : 0]; }
void uiSetSkinColors() { uiSetSkinColorsFor(menuMessagesGetUiSkin()); }

// ---- Menu background

void drawMenuBackground(AtlasTex* texture) {
    // The first draw sets both textures to the default, so the menu opens without fading in from
    // nothing.
    if (!g.background) g.background = g.previous = uiArt("background_skyline_normal.tga");
    // A request made during a fade is ignored. Callers that pass their texture on every frame get
    // it picked up once the running fade ends.
    if (texture && texture != g.background && g.fade >= 1) g.background = texture;
    if (g.background != g.previous && g.fade >= 1) g.fade = 0;
    // At 0.025 a tick a full fade lasts 40 ticks. The clamp makes it end on exactly 1, which the
    // tests for a settled background depend on.
    g.fade = std::clamp(g.fade + 0.025f * TIMESTEP, 0.0f, 1.0f);
    if (g.fade >= 1) {
        g.previous = g.background;
        displaySpriteClippedColour(kWhite, g.background, 0, 0, 3, 1, 1);
        return;
    }
    // The half cosine eases the old picture out: fade 0 gives alpha 255, 0.25 gives 217, 0.5 gives
    // 127 and 1 gives 0. The old picture lies above at z 3 and thins out to reveal the opaque new
    // one at z 2.
    const int alpha = int((std::cos(g.fade * kHalfTurn) + 1) * 0.5f * 255);
    displaySpriteClippedColour(colourWithAlpha(kWhite, alpha), g.previous, 0, 0, 3, 1, 1);
    displaySpriteClippedColour(kWhite, g.background, 0, 0, 2, 1, 1);
}

float menuBackgroundFade() { return g.fade; }

// ---- Blue frame

void drawBlueFrame(int cornerKind, float x, float y, float z, float width, float height, uint32_t frameColour,
                   uint32_t backgroundColour) {
    // Position and size come in unscaled menu units, and the two axes scale separately. The
    // corners below use their own scale cs, so they are not distorted when the axes differ.
    float xs = 1, ys = 1;
    calcScreenScale(&xs, &ys);
    x *= xs;
    width *= xs;
    y *= ys;
    height *= ys;
    const bool small = cornerKind == kBlueFrame12;
    AtlasTex* ul = tintable(small ? "frame_blue_4px_12r_UL.tga" : "frame_blue_4px_25r_UL.tga");
    AtlasTex* ur = tintable(small ? "frame_blue_4px_12r_UR.tga" : "frame_blue_4px_25r_UR.tga");
    AtlasTex* ll = tintable(small ? "frame_blue_4px_12r_LL.tga" : "frame_blue_4px_25r_LL.tga");
    AtlasTex* lr = tintable(small ? "frame_blue_4px_12r_LR.tga" : "frame_blue_4px_25r_LR.tga");
    AtlasTex* horiz = tintable("frame_blue_4px_horiz.tga");
    AtlasTex* vert = tintable("frame_blue_4px_vert.tga");
    AtlasTex* white = uiArtWhite();
    const float cw = std::max(1.0f, artWidth(ul));
    // Corners shrink when two of them would not fit along a side: with 25-pixel art and a width of
    // 30, cs is 0.6 and k is 15, so the corners just meet and no line is left between them. The
    // minimum of 1 for cw avoids a division by zero.
    const float cs = std::min({1.0f, width / (2 * cw), height / (2 * cw)});
    const float k = cw * cs;
    // Line thickness in whole pixels, used to place the bottom and right lines and to inset the
    // background strips. A cs of 0.6 gives 2.
    const float t = std::trunc(4 * cs);
    // Frame: corners, then the lines between them (the bottom line keeps its natural height).
    displaySpriteClippedUnscaled(frameColour, ul, x, y, z + 2, cs, cs);
    displaySpriteClippedUnscaled(frameColour, ur, x + width - k, y, z + 2, cs, cs);
    displaySpriteClippedUnscaled(frameColour, ll, x, y + height - k, z + 2, cs, cs);
    displaySpriteClippedUnscaled(frameColour, lr, x + width - k, y + height - k, z + 2, cs, cs);
    const float across = width - 2 * k, down = height - 2 * k;
    if (across > 0) {
        displaySpriteClippedUnscaled(frameColour, horiz, x + k, y, z + 1, artStretchX(across, horiz), cs);
        displaySpriteClippedUnscaled(frameColour, horiz, x + k, y + height - t, z + 1, artStretchX(across, horiz), 1);
    }
    if (down > 0) {
        displaySpriteClippedUnscaled(frameColour, vert, x, y + k, z + 1, cs, artStretchY(down, vert));
        displaySpriteClippedUnscaled(frameColour, vert, x + width - t, y + k, z + 1, cs, artStretchY(down, vert));
    }
    // Background: its corners, the strips inside the lines and the centre.
    displaySpriteClippedUnscaled(backgroundColour, uiArt("frame_blue_background_UL.tga"), x, y, z, cs, cs);
    displaySpriteClippedUnscaled(backgroundColour, uiArt("frame_blue_background_UR.tga"), x + width - k, y, z, cs, cs);
    displaySpriteClippedUnscaled(backgroundColour, uiArt("frame_blue_background_LL.tga"), x, y + height - k, z, cs,
                                 cs);
    displaySpriteClippedUnscaled(backgroundColour, uiArt("frame_blue_background_LR.tga"), x + width - k,
                                 y + height - k, z, cs, cs);
    // The fill is five rectangles in a cross, because the rounded corners must stay free. The
    // strips are k - t thick: they begin inside the line and stop where the centre begins, so a
    // translucent background does not overlap itself.
    stretch(backgroundColour, white, x + k, y + t, z, across, k - t);
    stretch(backgroundColour, white, x + k, y + height - k, z, across, k - t);
    stretch(backgroundColour, white, x + t, y + k, z, k - t, down);
    stretch(backgroundColour, white, x + width - k, y + k, z, k - t, down);
    stretch(backgroundColour, white, x + k, y + k, z, across, down);
}

// ---- Arrow buttons

int drawGlowArrowButton(float x, float y, float z, float s, int direction, bool locked, const char* label) {
    const char c = direction == 0 ? 'L' : 'R';
    const char* p = locked ? "locked_" : "";
    char name[64];
    std::snprintf(name, sizeof name, "next_%sbutton_%c.tga", p, c);
    AtlasTex* button = uiArt(name);
    std::snprintf(name, sizeof name, "next_%sfade_afterimage_%c.tga", p, c);
    AtlasTex* after = uiArt(name);
    std::snprintf(name, sizeof name, "next_%sfade_tail_%c.tga", p, c);
    AtlasTex* tail = uiArt(name);
    std::snprintf(name, sizeof name, "next_button_%c_glow.tga", c);
    AtlasTex* glow = uiArt(name);
    const bool right = direction != 0;
    const float B = artWidth(button) * s, H = artHeight(button) * s, T = artWidth(tail) * s;
    // On an unscaled screen just the middle half of the art's height reacts to the mouse.
    const float boxH = isScreenScaled() ? H : H / 2;
    // The hit box covers the tail as well as the arrow. At x 500 with B 60 and T 200, the right
    // arrow reacts from 300 to 530 and the left one from 470 to 700.
    const CBox box = right ? CBox{x - T, y - boxH / 2, x + B / 2, y + boxH / 2}
                           : CBox{x - B / 2, y - boxH / 2, x + T, y + boxH / 2};
    const bool hovered = mouseCollision(&box);
    // A reference into the shared state, so the assignments below are remembered for the next
    // frame's check of whether the hover is new.
    bool& hovering = g.hovering[right ? 1 : 0];
    uint32_t top, bottom;
    const int sk = skin();
    if (hovered && !locked) {
        // A new hover starts the sine at its lowest point, so the glow grows smoothly from about
        // 1.0 times s up to 1.2 instead of jumping to a random size.
        if (!hovering) g.arrowPhase = -kHalfTurn / 2;
        hovering = true;
        g.arrowPhase += 0.1f * TIMESTEP;
        centred(kWhite, glow, x, y, z + 2, s * (1.1f + 0.1f * std::sin(g.arrowPhase)));
        top = kWhite;
        bottom = sk == 2 ? kWhite : sk == 1 ? 0xFF4444FFu : 0x8888FFFFu;
    } else {
        // A locked arrow clears the flag too, so one that unlocks under a resting mouse starts its
        // glow afresh.
        hovering = false;
        centred(kWhite, button, x, y, z + 2, s);
        if (locked) {
            top = kWhite;
            bottom = 0xAAAAAAFFu;
        } else if (sk == 2) {
            top = bottom = 0xE6DAA4FFu;
        } else {
            top = 0xFFFF00FFu;
            bottom = 0xFFA500FFu;
        }
    }
    // Both sprites are anchored at their left edge. The right arrow's are moved back by their own
    // width to end at x, while the left arrow's begin at x.
    const float tailX = right ? x - artWidth(tail) * s : x, afterX = right ? x - artWidth(after) * s : x;
    displaySpriteAnchored(kWhite, tail, tailX, y, z, s, s, kAnchorStart, kAnchorCentre);
    displaySpriteAnchored(kWhite, after, afterX, y, z + 1, s, s, kAnchorStart, kAnchorCentre);
    const char* text = translated(label);
    const float labelScale = 1.5f * s;
    // The right arrow's label ends at the button's inner edge, which is why its width has to be
    // measured. The left one's begins 5 scaled pixels past the button.
    const float labelX = right ? x - B / 2 - uiTextWidth(kUiFontDemi12, labelScale, text) : x + s * (artWidth(button) / 2 + 5);
    uiTextPrint(kUiFontDemi12, labelX, y + 7 * s, z + 3, labelScale, labelScale, 0, top, bottom, text);
    return !locked && mouseClickHit(&box, kMouseButtonLeft) ? 1 : 0;
}

int drawClassicBackNext(bool nextShown) {
    float xs = 1, ys = 1;
    calcScreenScale(&xs, &ys);
    // The smaller axis scale keeps the arrows' proportions and their fit on stretched screens.
    const float s = std::min(xs, ys);
    float bx = 40, by = 740, nx = 980, ny = 740;
    scaleToScreen(&bx, &by, true);
    scaleToScreen(&nx, &ny, true);
    // Back is handled first: on the frame it is clicked the function returns before Next is drawn,
    // and an Enter press in that same frame does not count.
    if (drawGlowArrowButton(bx, by, 5000, s, 0, false, "BackString")) return kClassicBack;
    // Enter stands in for a click on Next, but just while Next is shown.
    if (nextShown && (drawGlowArrowButton(nx, ny, 5000, s, 1, false, "NextString") || inpEnterPressed()))
        return kClassicNext;
    return kClassicNone;
}

int drawNextArrowButton(float x, float y, float z, float s, int direction, bool locked) {
    char name[64];
    std::snprintf(name, sizeof name, "next_%sbutton_%c.tga", locked ? "locked_" : "", direction == 0 ? 'L' : 'R');
    AtlasTex* button = uiArt(name);
    const CBox box = centredBox(x, y, artWidth(button) * s, artHeight(button) * s);
    const bool hovered = mouseCollision(&box);
    // The arrow grows by a tenth under the mouse and drops back while the button is held. The hit
    // box keeps the normal size, so the growth cannot make the hover flicker at the edge.
    centred(kWhite, button, x, y, z + 2, hovered && !locked && !leftHeld() ? 1.1f * s : s);
    return !locked && mouseClickHit(&box, kMouseButtonLeft) ? 1 : 0;
}

// ---- Title bar

void drawTitleBar(float x, float y, const char* label, float s, bool restart) {
    AtlasTex* dot = uiArt("titlebar_dot.tga");
    AtlasTex* dotGlow = uiArt("titlebar_dot_glow.tga");
    AtlasTex* horiz = uiArt("titlebar_frame_horiz.tga");
    AtlasTex* cap = uiArt("titlebar_frame_cap_R.tga");
    AtlasTex* backLR = uiArt("frame_blue_background_LR.tga");
    AtlasTex* backUR = uiArt("frame_blue_background_UR.tga");
    const float Dw = artWidth(dot), Dh = artHeight(dot), Cw = artWidth(cap), Ch = artHeight(cap);
    const char* text = translated(label);
    g.titlePhase += 0.1f * TIMESTEP;
    // A restart collapses the bar to its dot and cap, and it then slides open by 30 scaled pixels
    // a tick. Without a restart it keeps the width the last title left behind.
    if (restart) g.titleWidth = s * (Dw / 2 + Cw);
    g.titleWidth += 30 * s * TIMESTEP;
    const float full = uiTextWidth(kUiFontTitle18, 1.5f * s, text) + s * (Cw + Dw / 2);
    // The clamp also works downwards: a shorter label cuts the bar to its new full width at once,
    // while a longer one lets it go on growing.
    g.titleWidth = std::min(g.titleWidth, full);
    const float W = g.titleWidth;
    const int sk = skin();
    // Black backing behind the bar, ending in the background corners under the cap.
    const float capX = x + W - s * Cw;
    // The backing is inset by 4 scaled art pixels at top and bottom, which leaves the bar's frame
    // lines uncovered.
    const float backTop = y - s * (Ch / 2 - 4), backH = s * (Ch - 8);
    displaySpriteClippedColour(kBlack, backUR, capX, backTop, 20, s * Cw / std::max(1.0f, artWidth(backUR)),
                               backH / 2 / std::max(1.0f, artHeight(backUR)));
    displaySpriteClippedColour(kBlack, backLR, capX, backTop + backH / 2, 20,
                               s * Cw / std::max(1.0f, artWidth(backLR)), backH / 2 / std::max(1.0f, artHeight(backLR)));
    // Skin 2 has no dot, so its band and lines run from the screen's left edge instead of from the
    // dot.
    const float bandX = sk == 2 ? 0 : x + s * (Dw / 2 + 1);
    AtlasTex* white = uiArtWhite();
    if (capX > bandX)
        displaySpriteClippedColour(kBlack, white, bandX, backTop, 20, artStretchX(capX - bandX, white),
                                   artStretchY(backH, white));
    if (sk != 2) {
        displaySpriteClippedColour(kWhite, dot, x, y - s * Dh / 2, 23, s, s);
        // The glow pulses between 1.0 and 1.5 times s, driven by titlePhase, which a restart does
        // not reset.
        centred(0xFFFFFF88u, dotGlow, x + s * Dw / 2, y, 22, s * (1.25f + 0.25f * std::sin(g.titlePhase)));
    }
    const float lineX = sk == 2 ? 0 : x + s * Dw / 2;
    if (capX > lineX) {
        displaySpriteClippedColour(kWhite, horiz, lineX, y - s * Ch / 2, 21, artStretchX(capX - lineX, horiz), s);
        displaySpriteClippedColour(kWhite, horiz, lineX, y + s * (Ch / 2 - 4), 21, artStretchX(capX - lineX, horiz), s);
    }
    displaySpriteClippedColour(kWhite, cap, capX, y - s * Ch / 2, 22, s, s);
    const uint32_t top = sk == 2 ? 0xE6DAA4FFu : 0xFFFF00FFu, bottom = sk == 2 ? 0xE6DAA4FFu : 0xFFA500FFu;
    const float labelX = x + s * (Dw / 2 - 10);
    // While the bar is still opening, the label is clipped to the part already uncovered. At full
    // width no clip is set, and the same flag guards the pop so that pushes and pops stay paired.
    const bool clip = W < full;
    if (clip) {
        const UIBox box = {std::trunc(labelX), 0, std::trunc(W - s * (Cw + 50)), std::trunc(500 * s)};
        clipperPush(&box);
    }
    uiTextPrint(kUiFontTitle18, labelX, y + 13.5f * s, 23, 1.5f * s, 1.5f * s, 0, top, bottom, text);
    if (clip) clipperPop();
}

float titleBarWidth() { return g.titleWidth; }

// ---- Check box and check bars

namespace {

struct Palette {
    uint32_t base, textTop, textBottom, edge, fill, highlight;
};

Palette palette(bool disabled, bool selected) {
    const CreationSkinColors& c = creationSkinColors;
    // Disabled is tested first and so wins over selected.
    if (disabled)
        return {c.disabledBase, c.disabledTextTop, c.disabledTextBottom, c.disabledEdge, c.disabledFill,
                c.disabledHighlight};
    if (selected)
        return {c.selectedBase, c.selectedTextTop, c.selectedTextBottom, c.selectedEdge, c.selectedFill,
                c.selectedHighlight};
    return {c.normalBase, c.normalTextTop, c.normalTextBottom, c.normalEdge, c.normalFill, c.normalHighlight};
}

int drawCheckBox(float x, float y, float z, float s, bool checked, bool clickable, bool disabled, bool powerRing,
                 AtlasTex* icon, uint32_t barColour, bool barHovered) {
    const CreationSkinColors& c = creationSkinColors;
    const int sk = skin();
    AtlasTex* base = uiArt("checkbox_base.tga");
    uint32_t ring = disabled ? c.disabledBase : checked ? c.selectedBase : c.normalBase;
    const uint32_t fill = disabled ? c.disabledFill : checked ? c.selectedFill : c.normalFill;
    const uint32_t highlight = disabled ? 0xFFFFFF88u
                               : checked ? (sk == 2 ? 0xFFFFFFBFu : 0xA4F042BFu)
                                         : c.normalHighlight;
    // The hit box is fixed before s grows below, so the hover enlargement does not change the area
    // that reacts.
    const CBox box = centredBox(x, y, 1.1f * artWidth(base) * s, 1.1f * artHeight(base) * s);
    int result = kUtilNothing;
    if (mouseCollision(&box)) result = mouseDown(kMouseButtonLeft) ? kUtilHeld : kUtilHover;
    // Hovering over the surrounding bar lights the box as well, so the two look like one control.
    if ((result || barHovered) && clickable) {
        colorAddRGB(&ring, 60);
        s += 0.1f;
    }
    if (icon) centred(kWhite, icon, x, y, z + 10, s);
    // Three looks are possible: a power ring, with any icon above it; an icon alone; or the full
    // box art when there is neither.
    if (powerRing) {
        uint32_t ringColour = barColour;
        centred(ringColour, uiArt("tray_ring_power.tga"), x, y, z + 9, s);
        if (!disabled) {
            // The ring itself is already drawn in the bar's colour, so under skin 2 this yellow
            // reaches the highlight alone.
            if (sk == 2) ringColour = 0xFFE700FFu;
            centred(ringColour, uiArt("EnhncTray_RingHole_highlight.tga"), x, y, z + 1, s);
        } else {
            centred(0xCCCCCCFFu, uiArt(sk == 2 ? "P_EnhncTray_RingHole_Disable.tga" : "EnhncTray_RingHole.tga"), x,
                    y, z + 1, s);
        }
    } else if (!icon) {
        // The base is drawn a tenth larger and shifted right and down. With 40-pixel art at s 1 it
        // is 44 wide and moved by 2.2, spanning -19.8 to 24.2: the left edge nearly stays put and
        // the extra shows at the far side.
        const float bs = 1.1f * s;
        centred(ring, base, x + 0.05f * artWidth(base) * bs, y + 0.05f * artHeight(base) * bs, z, bs);
        centred(0x00000093u, uiArt("checkbox_base_shadow.tga"), x, y, z + 1, s);
        centred(highlight, uiArt("checkbox_base_highlight.tga"), x, y, z + 2, s);
        centred(0x000000BFu, uiArt("checkbox_ring_dropshadow.tga"), x, y, z + 5, s);
        centred(ring, uiArt("checkbox_ring.tga"), x, y, z + 6, s);
        centred(0x0000007Au, uiArt("checkbox_ring_shadow.tga"), x, y, z + 7, s);
        centred(highlight, uiArt("checkbox_ring_highlight.tga"), x, y, z + 8, s);
        if (sk == 2 && !disabled) centred(kWhite, uiArt("checkbox_base_underlight"), x, y, z + 9, s);
        if (checked) {
            centred(kWhite, uiArt("checkedbox_checkmark.tga"), x, y, z + 10, s);
        } else {
            // The unchecked box shows a small hole, a quarter of the normal scale, beneath the
            // fill that tints it.
            centred(ring, uiArt("EnhncTray_RingHole.tga"), x, y, z + 3, s / 4);
            centred(fill, uiArt("checkbox_base_fill.tga"), x, y, z + 4, s);
        }
    }
    // A disabled box only looks different: it reports hover but never a click.
    if (clickable && !disabled && mouseClickHit(&box, kMouseButtonLeft)) return kUtilClicked;
    return result;
}

// The three frame pieces of a check bar, "checkbar_frame_lg_" + prefix + piece + tint + ".tga".
void frameArt(const char* const pieces[3], const char* prefix, const char* tint, AtlasTex* out[3]) {
    // The prefix "selected_", the piece "MID" and the tint "_tintable" give
    // "checkbar_frame_lg_selected_MID_tintable.tga".
    for (int i = 0; i < 3; ++i) {
        char name[96];
        std::snprintf(name, sizeof name, "checkbar_frame_lg_%s%s%s.tga", prefix, pieces[i], tint);
        out[i] = uiArt(name);
    }
}

// Left-anchored piece vertically centred on y, stretched to a length.
void piece(uint32_t colour, AtlasTex* tex, float x, float y, float z, float length, float s) {
    // Callers subtract the end pieces from the total length, so a narrow bar can come out at zero
    // or below; its middle is then left out.
    if (length <= 0) return;
    displaySpriteAnchored(colour, tex, x, y, z, artStretchX(length, tex), s, kAnchorStart, kAnchorCentre);
}

}  // namespace

int drawCheckBar(float x, float y, float z, float s, float width, const char* label, bool checked, bool clickable,
                 bool disabled, bool powerRing, bool smallLabel, AtlasTex* icon) {
    const int sk = skin();
    // A power ring counts as selected even when checked is false, and disabled overrides both.
    const bool selected = !disabled && (checked || powerRing);
    Palette pal = palette(disabled, selected);
    const char* prefix = selected ? "selected_" : "";
    static const char* const kPieces[3] = {"L_bulb", "MID", "R"};
    AtlasTex* frame[3];
    frameArt(kPieces, prefix, sk != 0 ? "_tintable" : "", frame);
    AtlasTex* bulb = frame[0];
    AtlasTex* mid = frame[1];
    AtlasTex* right = frame[2];
    // x is the centre of the check box, not the bar's left edge. The box's left half lies outside
    // this area and is covered by drawCheckBox's own test.
    const CBox box = {x, y - artHeight(bulb) * s / 2, x + width, y + artHeight(bulb) * s / 2};
    int result = kUtilNothing;
    if (mouseCollision(&box)) result = leftHeld() ? kUtilHeld : kUtilHover;
    // The bar's hit test has to come first, because the box needs to know whether the bar is
    // hovered. The box gets the base colour before it is brightened below.
    const int boxResult =
        drawCheckBox(x, y, z + 4, s, checked, clickable, disabled, powerRing, icon, pal.base, result != kUtilNothing);
    // Keeps the stronger of the two answers, which relies on the kUtil results being ordered from
    // nothing up to clicked.
    if (boxResult > result) result = boxResult;
    if (result && clickable) {
        colorAddRGB(&pal.base, 60);
        colorAddRGB(&pal.textTop, 60);
        // The bar grows on hover unless its label is small. Its hit box was measured earlier and
        // keeps its size.
        if (!smallLabel) s += 0.1f;
    }
    const float rw = artWidth(right) * s;
    displaySpriteAnchored(pal.edge, bulb, x - s * (artWidth(bulb) / 2 + 3), y, z + 5, s, s, kAnchorStart,
                          kAnchorCentre);
    piece(pal.edge, mid, x, y, z + 3, width - rw, s);
    displaySpriteAnchored(pal.edge, right, x + width, y, z + 4, s, s, kAnchorEnd, kAnchorCentre);
    struct Meat {
        const char* mid;
        const char* right;
        uint32_t colour;
        float z;
    };
    // The bar's body is stacked from three layers at rising z: tinted base, highlight and shadow.
    // The frame pieces and the label go above them.
    const Meat meats[] = {{"checkbar_meat_base_MID.tga", "checkbar_meat_base_R.tga", pal.base, z},
                          {"checkbar_meat_highlight_MID.tga", "checkbar_meat_highlight_R.tga", pal.highlight, z + 1},
                          {"checkbar_meat_shadow_MID.tga", "checkbar_meat_shadow_R.tga", 0x0000007Au, z + 2}};
    for (const Meat& m : meats) {
        AtlasTex* r = uiArt(m.right);
        piece(m.colour, uiArt(m.mid), x, y, m.z, width - artWidth(r) * s, s);
        displaySpriteAnchored(m.colour, r, x + width, y, m.z, s, s, kAnchorEnd, kAnchorCentre);
    }
    if (sk == 2 && !disabled) {
        AtlasTex* r = uiArt("checkbar_meat_base_underlight_R");
        piece(kWhite, uiArt("checkbar_meat_base_underlight_mid"), x, y, z + 3, width - artWidth(r) * s, s);
        displaySpriteAnchored(kWhite, r, x + width, y, z + 3, s, s, kAnchorEnd, kAnchorCentre);
    }
    const char* text = translated(label);
    if (smallLabel) {
        uiTextPrint(kUiFontTitle9, x + 19 * s, y, z + 5, s, s, 0, pal.textTop, pal.textBottom, text);
    } else {
        // The label shrinks to fit the width less one and a half right-hand pieces, so long
        // translations stay inside the bar.
        const float fit = scaleToFit(kUiFontTitle12, s, width - 1.5f * s * artWidth(right), text);
        uiTextPrint(kUiFontTitle12, x + 24 * s, y + 5 * s, z + 5, fit, fit, 0, pal.textTop, pal.textBottom, text);
    }
    // Disabled never clicks, whatever clickable says.
    if (result == kUtilClicked && (!clickable || disabled)) return kUtilHover;
    if (clickable && !disabled && mouseClickHit(&box, kMouseButtonLeft)) return kUtilClicked;
    return result;
}

int drawCheckBarLarge(float x, float y, float z, float s, float width, const char* label, bool selected,
                      bool inactive, uint32_t barColour, int font, bool skinLabelColours) {
    const CreationSkinColors& c = creationSkinColors;
    const bool inGame = menuIsCurrent(MENU_GAME);
    const bool lit = selected && !inactive;
    // The inactive flag removes the selected look and, further down, the hover and click answers
    // as well.
    uint32_t base = lit ? c.selectedBase : c.normalBase;
    uint32_t labelColour = inGame ? kWhite : lit ? c.selectedTextTop : c.normalTextTop;
    const char* prefix = lit ? "selected_" : "";
    static const char* const kPieces[3] = {"L", "MID", "R"};
    AtlasTex* frame[3];
    // In the game menu the untinted frame art is used whatever the skin, and the label colour
    // starts as white.
    frameArt(kPieces, prefix, skin() != 0 && !inGame ? "_tintable" : "", frame);
    AtlasTex* frameL = frame[0];
    AtlasTex* frameM = frame[1];
    AtlasTex* frameR = frame[2];
    // Unlike drawCheckBar, x is the bar's centre here and width is multiplied by s.
    float w = width * s;
    const float boxH = artWidth(frameL) * s;
    const CBox box = {x - w / 2, y - boxH / 2, x + w / 2, y + boxH / 2};
    int result = kUtilNothing;
    if (!inactive && mouseCollision(&box)) {
        colorAddRGB(&base, 45);
        result = kUtilHover;
        if (leftHeld()) {
            result = kUtilHeld;
            base = c.pressedBase;
            labelColour = c.pressedText;
            // A held bar shrinks about its centre: 200 pixels at s 1 are drawn as 180. The hit box
            // above still measures 200, so pressing near the end does not lose the hover.
            s *= 0.9f;
            w *= 0.9f;
        }
    }
    const float left = x - w / 2;
    AtlasTex* meatL = uiArt("checkbar_meat_base_L.tga");
    AtlasTex* meatR = uiArt("checkbar_meat_base_R.tga");
    const float ends = (artWidth(meatL) + artWidth(meatR)) * s;
    displaySpriteAnchored(barColour, frameL, left, y, z + 5, s, s, kAnchorStart, kAnchorCentre);
    piece(barColour, frameM, left + artWidth(frameL) * s, y, z + 6, w - ends, s);
    displaySpriteAnchored(barColour, frameR, x + w / 2, y, z + 5, s, s, kAnchorEnd, kAnchorCentre);
    struct Meat {
        const char *l, *m, *r;
        uint32_t colour;
        float z;
    };
    const Meat meats[] = {
        {"checkbar_meat_base_L.tga", "checkbar_meat_base_MID.tga", "checkbar_meat_base_R.tga", base, z},
        {"checkbar_meat_highlight_L.tga", "checkbar_meat_highlight_MID.tga", "checkbar_meat_highlight_R.tga",
         0xFFFFFF88u, z + 1},
        {"checkbar_meat_shadow_L.tga", "checkbar_meat_shadow_MID.tga", "checkbar_meat_shadow_R.tga", 0x0000007Au,
         z + 2},
        {"checkbar_meat_base_Underlight_L.tga", "checkbar_meat_base_Underlight_Mid.tga",
         "checkbar_meat_base_Underlight_R.tga", kWhite, z + 3},
    };
    // The fourth layer is the underlight, which belongs to skin 2; the other skins stop after the
    // shadow.
    for (int i = 0; i < (skin() == 2 ? 4 : 3); ++i) {
        const Meat& meat = meats[i];
        AtlasTex* ml = uiArt(meat.l);
        displaySpriteAnchored(meat.colour, ml, left, y, meat.z, s, s, kAnchorStart, kAnchorCentre);
        piece(meat.colour, uiArt(meat.m), left + artWidth(ml) * s, y, meat.z, w - ends, s);
        displaySpriteAnchored(meat.colour, uiArt(meat.r), x + w / 2, y, meat.z, s, s, kAnchorEnd, kAnchorCentre);
    }
    const uint32_t top = skinLabelColours ? c.normalTextTop : kWhite;
    // labelColour, with its selected and pressed variants, takes effect only when skinLabelColours
    // is false, and then as the bottom colour under a white top.
    const uint32_t bottom = skinLabelColours ? c.normalTextBottom : labelColour;
    uiTextPrint(font, x, y + 6 * s, z + 6, 1.1f * s, 1.1f * s, kUiPrintCentreX, top, bottom, translated(label));
    if (!inactive && mouseClickHit(&box, kMouseButtonLeft)) return kUtilClicked;
    return result;
}

// ---- Enhancement tray

void drawEnhancementTray(float x, float y, float width, float s) {
    AtlasTex* l = uiArt("EnhncTray_tray_L.tga");
    AtlasTex* m = uiArt("EnhncTray_tray_MID.tga");
    AtlasTex* r = uiArt("EnhncTray_tray_R.tga");
    AtlasTex* bl = uiArt("EnhncTray_trayback_L.tga");
    AtlasTex* br = uiArt("EnhncTray_trayback_R.tga");
    const float endsAtOne = artWidth(l) + artWidth(r);
    // When the two end pieces alone would overrun the width, the whole tray shrinks to fit them:
    // ends of 160 in a width of 100 give s 0.625 and leave no middle.
    if (width < endsAtOne * s && endsAtOne > 0) s = width / endsAtOne;
    const float left = x - width / 2, right = x + width / 2;
    displaySpriteAnchored(kWhite, l, left, y, 151, s, s, kAnchorStart, kAnchorCentre);
    displaySpriteAnchored(kWhite, r, right, y, 151, s, s, kAnchorEnd, kAnchorCentre);
    displaySpriteAnchored(kBlack, bl, left, y, 150, s, s, kAnchorStart, kAnchorCentre);
    displaySpriteAnchored(kBlack, br, right, y, 150, s, s, kAnchorEnd, kAnchorCentre);
    // Computed after s is final, so the middle fills exactly what the scaled ends leave over.
    const float inner = width - endsAtOne * s;
    if (inner > 0) {
        piece(kWhite, m, left + artWidth(l) * s, y, 151, inner, s);
        AtlasTex* white = uiArtWhite();
        displaySpriteAnchored(kBlack, white, left + artWidth(l) * s, y, 150, artStretchX(inner, white),
                              artStretchY(artHeight(m) * s, white), kAnchorStart, kAnchorCentre);
    }
}

// ---- Colour-cycle text button

const int* colorCycleChannels() { return g.channels; }
// Points into the live state, so the values change with the next draw of the button. Entry 1 is
// printed as the top colour and entry 0 as the bottom one.
const uint32_t* colorCycleCorners() { return g.corners; }

int drawColorCycleTextButton(uint32_t a, float x, float y, float z, float s, const char* label, uint32_t b) {
    // Seeding waits for the first draw, so a seed set through utilMenuResetForTests decides the
    // starting colours. Each channel starts between 0 and 254.
    if (!g.channelsSeeded) {
        g.channelsSeeded = true;
        for (int& ch : g.channels) ch = qrandState15(&g.seed) % 255;
    }
    const char* text = translated(label);
    const float w = uiTextWidth(kUiFontDefault, s, text), h = uiTextHeight(kUiFontDefault, s);
    const CBox box = {x, y - h, x + w, y};
    const bool hovered = mouseCollision(&box);
    if (!hovered) {
        // At rest the text runs from a at the top to b at the bottom. The channels are left alone,
        // so the next hover resumes the cycle where it stopped.
        g.corners[0] = b;
        g.corners[1] = a;
        g.corners[2] = a;
        g.corners[3] = b;
    } else {
        for (int i = 0; i < 12; ++i) {
            // Each hovered draw moves a channel by 0 to 9, whatever the frame time, so the cycle
            // runs faster at higher frame rates.
            const int step = qrandState15(&g.seed) % 10;
            int& ch = g.channels[i];
            ch += g.channelDown[i] ? -step : step;
            // A channel turns round when it overshoots: 250 plus 8 is 258, which is cut to 255 and
            // counts down from then on. Landing on 255 or 0 exactly does not turn it yet.
            if (ch >= 256) {
                ch = 255;
                g.channelDown[i] = true;
            } else if (ch < 0) {
                ch = 0;
                g.channelDown[i] = false;
            }
        }
        for (int corner = 0; corner < 4; ++corner) {
            const int* c = &g.channels[corner * 3];
            // Channels 255, 128 and 0 pack into 0xFF8000FF; the alpha is fixed at opaque.
            g.corners[corner] = uint32_t(c[0]) << 24 | uint32_t(c[1]) << 16 | uint32_t(c[2]) << 8 | 0xFFu;
        }
        // Pressing shrinks the printed text; the click area was measured at the size passed in.
        if (mouseDown(kMouseButtonLeft)) s -= 0.1f;
    }
    // The font layer draws a top and a bottom colour: the upper corners' pair stands for the four.
    uiTextPrint(kUiFontDefault, x, y, z + 5, s, s, 0, g.corners[1], g.corners[0], text);
    return mouseClickHit(&box, kMouseButtonLeft) ? 1 : 0;
}

// ---- Colour ring

int drawColorRing(float x, float y, float z, int flags, uint32_t swatch, float s) {
    AtlasTex* main = uiArt("costume_color_ring_main.tga");
    centred(swatch, uiArt("costume_color_ring_background.tga"), x, y, z, s);
    centred(kWhite, main, x, y, z + 2, s);
    const CBox box = centredBox(x, y, artWidth(main) * s, artHeight(main) * s);
    // The marks sit between the swatch at z and the ring art at z + 2. A selected ring shows its
    // full mark, and the half-transparent hover ring appears on unselected ones alone.
    if (flags & kRingSelected) {
        centred(kWhite, uiArt("costume_color_selected_3d.tga"), x, y, z + 1, s);
        centred(kWhite, uiArt("select_color_ring.tga"), x, y, z + 1, s);
    } else if ((flags & kRingHoverRing) && mouseCollision(&box)) {
        centred(0xFFFFFF7Fu, uiArt("select_color_ring.tga"), x, y, z + 1, s);
    }
    // Clicking depends on its own flag, so a selected ring can still report a click.
    if ((flags & kRingClickable) && mouseClickHit(&box, kMouseButtonLeft)) {
        VTR_CALL_HOOK(uiSoundHooks(), playSpatial, "color", kSoundOwnerInterface);
        return 1;
    }
    return 0;
}

// ---- Accept and Cancel

int drawAcceptCancelButtons(int flags, float sx, float sy) {
    const float ts = 2 * std::min(sx, sy);
    int result = 0;
    // The offsets 44 and 21 are half the button's 88 by 42, so the position passed is the middle
    // of a rectangle starting at 16, 720. That puts Cancel's centre at x 60 and Accept's at 966,
    // before scaling.
    const int cancel = drawStdButton(16 * sx + 44 * sx, 720 * sy + 21 * sy, 5000, 88 * sx, 42 * sy, 0x990000FFu,
                                     translated("CancelString"), ts, (flags & kCancelDisabled) ? kStdButtonDisabled : 0);
    const int accept = drawStdButton(922 * sx + 44 * sx, 720 * sy + 21 * sy, 5000, 88 * sx, 42 * sy, 0x00FF00FFu,
                                     translated("AcceptString"), ts, (flags & kAcceptDisabled) ? kStdButtonDisabled : 0);
    // The answers are bits and may be combined. A click on a disabled button gets a bit of its
    // own, so the caller can react to it without treating it as accepted or cancelled.
    if (accept == kStdButtonClicked) result |= kAcceptClicked;
    if (accept == kStdButtonClickedDisabled) result |= kAcceptClickedDisabled;
    if (cancel == kStdButtonClicked) result |= kCancelClicked;
    if (cancel == kStdButtonClickedDisabled) result |= kCancelClickedDisabled;
    return result;
}

// ---- Dotted titles

void drawDottedTitle(const char* label, float x, float y, float z, uint32_t top, uint32_t bottom, float s) {
    AtlasTex* dot = uiArt("EnhncTray_powertitle_dot.tga");
    const char* text = translated(label);
    const float w = uiTextWidth(kUiFontDefault, s, text);
    uiTextPrint(kUiFontDefault, x, y, z, s, s, kUiPrintCentre, top, bottom, text);
    // The dots stand 5 scaled pixels clear of the text on both sides. The measured width must use
    // the same font and scale as the print above, or the gaps become uneven.
    displaySpriteAnchored(kWhite, dot, x - w / 2 - 5 * s, y, z, s, s, kAnchorEnd, kAnchorCentre);
    displaySpriteAnchored(kWhite, dot, x + w / 2 + 5 * s, y, z, s, s, kAnchorStart, kAnchorCentre);
}

void drawDescriptionTitle(float x, float y, float s, const char* label) {
    AtlasTex* dot = uiArt("EnhncTray_powertitle_dot.tga");
    displaySpriteAnchored(kWhite, dot, x, y, 20, s, s, kAnchorStart, kAnchorEnd);
    // y is the dot's bottom edge, so the text is centred half the dot's height above it and starts
    // 5 scaled pixels to its right.
    uiTextPrint(kUiFontDemi18, x + s * (artWidth(dot) + 5), y - artHeight(dot) * s / 2, 20, s, s, kUiPrintCentreY,
                kWhite, kWhite, translated(label));
}

void utilMenuResetForTests(uint32_t seed) {
    // Everything goes back to its defaults, including the seeded flag and the remembered
    // background textures. The seed has to be set after this assignment or it would be
    // overwritten; creationSkinColors lies outside the state and keeps its values.
    g = UtilMenuState{};
    g.seed = seed;
}
