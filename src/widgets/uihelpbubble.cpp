// The message-window frame and the help bubble.
#include "widgets/uihelpbubble.h"

#include "core/language/msgformat.h"
#include "font/smf.h"
#include "graphics/atlas.h"
#include "ui/screenscale.h"
#include "ui/uiart.h"
#include "ui/uiframe.h"
#include "ui/uimenu.h"
#include "ui/uiwindows.h"
#include "widgets/uibox.h"
#include "widgets/uiclipper.h"
#include "widgets/uimouse.h"

#include <cmath>
#include <cstdlib>

namespace {

// Draws a gradient panel with an inner line frame, and a round icon that opens formatted help
// inside such a panel. Each drawTooltipFrame call handles input and drawing together: it creates
// the caller's state if there is none, toggles it on an icon click, picks the side with room, lays
// the text out to learn its height, then draws panel, text and icon. The sprites sit in one shared
// set, looked up on first use. The caller keeps the state between calls and releases it with
// helpBubbleStateFree.
struct Art {
    AtlasTex *corner, *frameCorner, *midCentre, *midSide, *white;
    AtlasTex *icon, *glow, *outline, *glowBright;
};
Art s_art{};
bool s_artLoaded = false;
// Copied afresh from the defaults before each layout, so one bubble's scale does not carry over to
// the next.
SmfTextDefaults s_attribs;

// The lookups run on the first draw rather than at program start; later calls return the same set.
const Art& art() {
    if (!s_artLoaded) {
        s_art.corner = uiArt("MessageWindow_corner");
        s_art.frameCorner = uiArt("MessageWindow_frame_corner");
        s_art.midCentre = uiArt("MessageWindow_frame_mid_center");
        s_art.midSide = uiArt("MessageWindow_frame_mid_side");
        s_art.white = uiArt("white");
        s_art.icon = uiArt("tooltip");
        s_art.glow = uiArt("tooltip_glow");
        s_art.outline = uiArt("tooltip_outline");
        s_art.glowBright = uiArt("tooltip_glow_bright");
        s_artLoaded = true;
    }
    return s_art;
}

// "white" stretched over w x h with the four corner colours.
void gradient(float x, float y, float z, float w, float h, uint32_t ul, uint32_t ur, uint32_t lr, uint32_t ll) {
    AtlasTex* white = art().white;
    // Callers subtract the corner art from the panel size, so a small panel can give a strip of
    // zero or negative size, which is skipped.
    if (w <= 0 || h <= 0) return;
    displaySpriteGradientClipped(white, x, y, z, artStretchX(w, white), artStretchY(h, white), ul, ur, lr, ll);
}

// Two halves running outer to centre and centre to outer.
void gradientRow(float x, float y, float z, float w, float h, uint32_t outer, uint32_t centre) {
    // A sprite takes colours at its four corners alone, so a peak in the middle needs two. With x
    // = 50 and w = 200 the halves start at 50 and 150 and meet in the centre colour.
    gradient(x, y, z, w / 2, h, outer, centre, centre, outer);
    gradient(x + w / 2, y, z, w / 2, h, centre, outer, outer, centre);
}

void piece(AtlasTex* tex, float x, float y, float z, float xs, float ys, uint32_t colour, int flip) {
    displaySpriteFlippedClipped(tex, x, y, z, xs, ys, colour, flip);
}

}  // namespace

// The corner art is drawn at scale s and mirrored by the flip flags; the strips between are
// stretched to fill w and h. s scales the art and the inset, not the panel's size.
void drawMessageWindowFrame(uint32_t outer, uint32_t centre, float x, float y, float z, float w, float h, float s,
                            uint32_t inner) {
    const Art& a = art();
    const float cw = artWidth(a.corner), ch = artHeight(a.corner);
    const float fw = artWidth(a.frameCorner), fh = artHeight(a.frameCorner);
    // Outer panel: top row, middle band, bottom row.
    piece(a.corner, x, y, z, s, s, outer, 0);
    gradientRow(x + s * fw, y, z, w - 2 * s * fw, s * fh, outer, centre);
    piece(a.corner, x + w - s * cw, y, z, s, s, outer, kFlipX);
    const float bandY = y + s * ch, bandH = h - 2 * s * fh;
    gradient(x, bandY, z, s * cw, bandH, outer, outer, outer, outer);
    gradient(x + w - s * cw, bandY, z, s * cw, bandH, outer, outer, outer, outer);
    gradientRow(x + s * cw, bandY, z, w - 2 * s * cw, bandH, outer, centre);
    piece(a.corner, x, y + h - s * ch, z, s, s, outer, kFlipY);
    gradientRow(x + s * fw, y + h - s * fh, z, w - 2 * s * fw, s * fh, outer, centre);
    piece(a.corner, x + w - s * cw, y + h - s * fh, z, s, s, outer, kFlipX | kFlipY);

    // Inner line frame, inset by 15 on every side.
    const float X = x + 15 * s, Y = y + 15 * s, W = w - 30 * s, H = h - 30 * s;
    const float sideW = artWidth(a.midSide), lineH = artHeight(a.midCentre);
    piece(a.frameCorner, X, Y, z, s, s, inner, 0);
    piece(a.midCentre, X + s * fw, Y, z, artStretchX(W - 2 * s * fw, a.midCentre), s, inner, 0);
    piece(a.frameCorner, X + W - s * fw, Y, z, s, s, inner, kFlipX);
    piece(a.midSide, X, Y + s * fh, z, s, artStretchY(H - 2 * s * fh, a.midSide), inner, 0);
    piece(a.midSide, X + W - s * sideW, Y + s * fh, z, s, artStretchY(H - 2 * s * fh, a.midSide), inner, kFlipX);
    piece(a.frameCorner, X, Y + H - s * fh, z, s, s, inner, kFlipY);
    piece(a.midCentre, X + s * fw, Y + H - s * lineH, z, artStretchX(W - 2 * s * fw, a.midCentre), s, inner, kFlipY);
    piece(a.frameCorner, X + W - s * fw, Y + H - s * fh, z, s, s, inner, kFlipX | kFlipY);
}

// x, y is the icon's centre. Returns the y just below the help text if the panel was drawn in this
// call, otherwise 0.
float drawTooltipFrame(HelpBubbleState** state, float x, float y, float z, float s, const char* key,
                       const CBox* bounds, int flags, uint32_t inner, uint32_t outer, uint32_t centre, uint32_t icon,
                       uint32_t outline) {
    if (!key || !state) return 0;
    const Art& a = art();
    // calloc leaves open at 0, so a new bubble starts closed.
    if (!*state) {
        *state = static_cast<HelpBubbleState*>(std::calloc(1, sizeof(HelpBubbleState)));
        if (!*state) return 0;
        (*state)->block = smfblock_Create();
        (*state)->block->text = localizedPrintf(key);
        (*state)->block->textChanged = true;
    }
    HelpBubbleState* st = *state;
    const float i = artWidth(a.icon) * s, r = i / 2;
    CBox iconBox{x - r, y - r, x + r, y + r};
    bool toggled = false;
    if (mouseClickHit(&iconBox, kMouseButtonLeft)) {
        st->open = !st->open;
        // Remembers that this click was on the icon, or the close-on-click test below would shut
        // the bubble in the call that opened it.
        toggled = true;
    }
    float result = 0;
    const float zp = z + 30;
    if (st->open) {
        float screenW = kRefScreenWidth, screenH = kRefScreenHeight;
        if (menuIsCurrent(MENU_GAME)) {
            int sw = 0, sh = 0;
            windowScreenSize(&sw, &sh);
            screenW = float(sw);
            screenH = float(sh);
        }
        const CBox b = bounds ? *bounds : CBox{0, 0, screenW, screenH};
        const float popup = (flags & kHelpBubbleBoundsWidth) ? b.hx - b.lx : 300 * s;
        // An icon outside the bounds closes its bubble. The panel is still drawn in this call and
        // is gone in the next.
        if (x < b.lx || x > b.hx || y < b.ly || y > b.hy) st->open = 0;
        const float roomRight = b.hx - x, roomLeft = x - b.lx;
        float boxX, boxW, textX;
        // Opens rightward if the full width fits, else leftward if there is more room there, else
        // rightward but narrowed to end at b.hx. With s = 1, i = 20, popup 300 and bounds 0 to
        // 1024, x = 100 gives a box from 80 to 390; x = 900 gives one from 620 to 920.
        if (popup <= roomRight) {
            boxX = x - 10 * s - r;
            boxW = popup + 10 * s;
            textX = boxX + 10 * s + i;
        } else if (roomRight < roomLeft) {
            boxW = popup;
            boxX = x + 10 * s + r - boxW;
            textX = boxX + 20 * s;
        } else {
            boxX = x - 10 * s - r;
            boxW = roomRight + 10 * s + r;
            textX = boxX + 10 * s + i;
        }
        const float textW = boxW - 30 * s - i;
        s_attribs = smfDefaultAttribs;
        // The scale is passed as a whole percentage: 0.75 becomes 75.
        s_attribs.value[kSmfStackScale] = intptr_t(100 * s);
        // Laid out before anything is drawn, because the text height t decides whether the box
        // opens up or down and how tall it is.
        const float t = float(smf_ParseAndFormat(localizedPrintf(key), st->block, 0, 0, 0, textW, 0, false, false,
                                                 false, &s_attribs, nullptr));
        const float roomAbove = y - b.ly, roomBelow = b.hy - y;
        float boxY, textY;
        // Opens upward if there is more room above or the text would pass the screen's bottom.
        // With s = 1, i = 20, t = 80 and y = 700, boxY is 590 and the text runs from 610 to 690,
        // the icon's top edge.
        if (roomAbove > roomBelow || y + t > screenH) {
            boxY = y + r + 10 * s - (30 * s + t + i);
            textY = y - t - r;
        } else {
            boxY = y - 10 * s - r;
            textY = y + r;
        }
        const float boxH = 30 * s + t + i;
        // Panel and text use this null clip entry instead of the caller's; after the pop the icon
        // is drawn under the caller's again.
        clipperPush(nullptr);
        drawMessageWindowFrame(outer, centre, boxX, boxY, zp, boxW, boxH, s, inner);
        smf_SetText(st->block, localizedPrintf(key), textX, textY, zp, textW, 0, false, false, &s_attribs, nullptr,
                    nullptr, true);
        clipperPop();
        // Tested after drawing, so the panel is still visible in the call whose click closes it.
        if (!toggled && (mouseLeftClick() || (!mouseInputBlocked() && (mouseClick(kMouseButtonLeft) ||
                                                                        mouseClick(kMouseButtonRight)))))
            st->open = 0;
        CBox over{boxX, boxY, boxX + boxW, boxY + boxH};
        if (mouseCollision(&over)) uiMouseCaptured = 1;
        result = textY + t;
    }
    const bool hover = mouseCollision(&iconBox);
    // result is nonzero when a click has just closed a drawn panel; the icon must then still lie
    // above that panel at zp.
    const float iz = st->open || result != 0 ? zp + 2 : z + 2;
    auto centred = [&](AtlasTex* tex, uint32_t colour) {
        displaySpriteUnscaledClipped(tex, x - artWidth(tex) * s / 2, y - artHeight(tex) * s / 2, iz, s, s, colour);
    };
    if (hover || st->open) centred(a.glowBright, 0xffffff44u);
    centred(a.glow, 0xffffffffu);
    centred(a.icon, icon);
    centred(a.outline, outline);
    if (hover) uiMouseCaptured = 1;
    return result;
}

float drawTooltipFrameStd(HelpBubbleState** state, float x, float y, float z, float scale, const char* key,
                          const CBox* bounds, int flags) {
    return drawTooltipFrame(state, x, y, z, scale, key, bounds, flags, kHelpBubbleInner, kHelpBubbleOuter,
                            kHelpBubbleCentre, kHelpBubbleIcon, kHelpBubbleOutline);
}

// Accepts null. The block goes first, as its pointer lives in the state. The caller's own pointer
// is not cleared and must be nulled before it is passed to drawTooltipFrame again.
void helpBubbleStateFree(HelpBubbleState* state) {
    if (!state) return;
    smfblock_Destroy(state->block);
    std::free(state);
}

void helpBubbleResetForTests() {
    s_art = {};
    s_artLoaded = false;
}
