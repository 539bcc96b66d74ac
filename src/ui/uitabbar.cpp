// Tab bar, bulb bars and panel backgrounds.
#include "ui/uitabbar.h"

#include "core/earray.h"
#include "graphics/atlas.h"
#include "app/mainloop.h"
#include "ui/sprite.h"
#include "ui/uibutton.h"
#include "ui/uiart.h"
#include "ui/uiframe.h"
#include "widgets/uibox.h"
#include "widgets/uicursor.h"
#include "widgets/uimouse.h"

#include <algorithm>
#include <vector>

namespace {

// Draws a tab bar, two bulb-shaped bars and two panel backgrounds in immediate mode: a bar tests
// the mouse, draws its pieces and returns the outcome within one call. Nothing is stored here
// between frames, so the caller keeps the selected tab and the slide offset and passes them in
// again. The tab bar and the panels take x as their left edge, while the bulb bars take x and y as
// their centre. Art sizes are unscaled and get multiplied by the scale where they are used. Pieces
// of one widget mostly share a z, so the order of the calls matters.
float w(const AtlasTex* t) { return artWidth(t); }
float h(const AtlasTex* t) { return artHeight(t); }
float stretch(float length, const AtlasTex* t) { return artStretchX(length, t); }
float stretchY(float length, const AtlasTex* t) { return artStretchY(length, t); }

// A flip of 0 takes the plain clipped path; kFlipX or kFlipY mirrors the piece in place.
void put(AtlasTex* t, float x, float y, float z, float xs, float ys, uint32_t rgba, int flip = 0) {
    if (flip) displaySpriteFlippedClipped(t, x, y, z, xs, ys, rgba, flip);
    else displaySpriteClipped(t, x, y, z, xs, ys, rgba);
}

struct TabColours {
    uint32_t line, fill, selectedText, text, hoverText;
};

}  // namespace

int drawTabBar(float x, float y, float z, float s, float width, float height, int style, const char** labels,
               int selected) {
    const FrameTextureSet* set = frameTextureSetGet(kFrameModeNormal, 2, 16);
    frameTextureSetGet(kFrameModeNormal, 2, 27);
    AtlasTex* end = uiArt("Tab_end.tga");
    AtlasTex* mid = uiArt("Tab_mid.tga");
    const TabColours c = style == kTabStyleGreen
                             ? TabColours{0xffffff22u, 0x00ffff11u, 0xb6f7f7ffu, 0xbff897ffu, 0xe6febaffu}
                             : TabColours{0x44444488u, 0x44444488u, 0xffffaaffu, 0xccccccffu, 0xffffffffu};
    // Corner size in unscaled art units, so each use below multiplies it by s.
    const float C = w(set->ul), Ch = h(set->ul);
    // The outline setting belongs to the shared title font, not to this call. It is switched back
    // on just before the return, so an early return added in between would leave later title text
    // without its outline.
    uiTextOutline(kUiFontTitle, false);

    const int count = eaSize(&labels);
    // A negative count would turn into a huge size_t, hence the clamp to 0.
    std::vector<float> labelWidths(size_t(std::max(count, 0)));
    float labelSum = 0;
    // The inner assignment keeps each width for the drawing loop while the sum is built.
    for (int i = 0; i < count; ++i) labelSum += labelWidths[size_t(i)] = uiTextWidth(kUiFontTitle, s, labels[i]);
    // For example, at s = 1 three labels of 100 in a bar 330 wide need 300 + 75 = 375, so the
    // padding drops from 25 to 30 / 3 = 10 and the tabs end exactly at 330.
    float pad = 25 * s;
    // Tabs that overflow the bar give up padding until they fit (none left when the labels alone
    // are wider).
    if (count > 0 && labelSum + pad * float(count) > width) pad = std::max(0.0f, (width - labelSum) / float(count));

    // The tabs stand on y: they reach up from it by the height of their art, and the panel hangs
    // below it.
    const float tabTop = y - s * h(end);
    float tx = x;
    for (int i = 0; i < count; ++i) {
        const float tw = labelWidths[size_t(i)] + pad;
        CBox hover;
        // The hit box starts at the tab's left edge and is 20 * s wider than the label, so at full
        // padding it stops 5 * s short of the next tab.
        BuildCBox(&hover, tx, tabTop, labelWidths[size_t(i)] + 20 * s, s * h(end) - s);
        const bool over = mouseCollision(&hover);
        if (i == selected) {
            // The panel's top line is drawn in two pieces that leave a gap under the selected tab,
            // which joins that tab to the panel. The length check drops an empty piece, such as
            // the left one when the first tab is selected. With a selection of -1 no tab gets here
            // and no top line is drawn.
            auto line = [&](float from, float to) {
                if (to > from) put(set->horiz, from, y, z, stretch(to - from, set->horiz), s, c.line);
            };
            line(x, tx);
            line(tx + tw, x + width - s * C + 3 * s);
            drawWhiteRect(tx, y, z, tw, 2 * s, c.fill, false);
        }
        const uint32_t colour = over ? 0x00ffff44u : c.fill;
        put(end, tx + s, tabTop, z, s, s, colour);
        // The middle spans exactly from cap to cap. With s = 1, caps 10 wide and a tab of 100, the
        // left cap covers 1 to 11, the middle 11 to 89 and the mirrored cap 89 to 99, leaving one
        // unit free at either side.
        put(mid, tx + s * (w(end) + 1), tabTop, z, stretch(tw - 2 * s * w(end) - 2 * s, mid), s, colour);
        put(end, tx + tw - s * w(end) - s, tabTop, z, s, s, colour, kFlipX);
        const uint32_t text = over ? c.hoverText : i == selected ? c.selectedText : c.text;
        uiTextPrint(kUiFontTitle, tx + tw / 2, y - 4 * s, z + 1, s, s, kUiPrintCentre, text, text, labels[i]);
        // This tab has already been drawn by now, so its selected look appears on the next call,
        // once the caller passes the returned index back.
        if (mouseClickHit(&hover, kMouseButtonLeft)) selected = i;
        tx += tw;
    }

    // The panel is built in two parts: this strip, one corner high, and the open-topped frame
    // below it, whose height is reduced by the same s * Ch. The left side is a straight line
    // without a rounded corner; only the right side gets corner art.
    drawWhiteRect(x + 2 * s, y + 2 * s, z - 1, width - s * C - 2 * s, s * Ch - 2 * s, c.fill, false);
    put(set->vert, x, y + 2 * s, z + 1, s, stretchY(s * Ch - 2 * s, set->vert), c.line);
    put(set->bgUR, x + width - s * C, y, z, s, s, c.fill);
    put(set->ur, x + width - s * C, y, z, s, s, c.line);
    drawOpenTopFrame(c.fill, x, y + s * Ch, z, width, height - s * Ch, s, c.line);
    uiTextOutline(kUiFontTitle, true);
    return selected;
}

int drawBulbBar(const char* icon, const char* caption, const char* hoverIcon, float x, float y, float width, float z,
                float s, int flags) {
    AtlasTex* bulbEnd = uiArt("BulbBar_bulb_end");
    AtlasTex* bulbEndShadow = uiArt("BulbBar_bulb_end_shadow");
    AtlasTex* bulbHighlight = uiArt("BulbBar_bulb_highlight");
    AtlasTex* end = uiArt("BulbBar_end");
    AtlasTex* endHighlight = uiArt("BulbBar_end_highlight");
    AtlasTex* endShadow = uiArt("BulbBar_end_shadow");
    AtlasTex* mid = uiArt("BulbBar_mid");
    AtlasTex* midHighlight = uiArt("BulbBar_mid_highlight");
    AtlasTex* midShadow = uiArt("BulbBar_mid_shadow");
    AtlasTex* ring = uiArt("BulbBar_ring");
    AtlasTex* ringHighlight = uiArt("BulbBar_ring_highlight");
    AtlasTex* ringShadow = uiArt("BulbBar_ring_shadow");
    AtlasTex* ringBase = uiArt("BulbHeaderBar_ring_base");
    const bool disabled = flags & kBulbBarDisabled;
    const float left = x - width / 2, top = y - s * h(bulbEnd) / 2;
    // The braces take two opposite corners, whereas BuildCBox takes a corner with a width and a
    // height.
    CBox box = {left, top, x + width / 2, y + s * h(bulbEnd) / 2};
    // Being disabled rules out hovering, and through it the pressed state, the hover colours and
    // the hover icon.
    const bool over = !disabled && mouseCollision(&box);
    const bool pressed = over && mouseIsDown(kMouseButtonLeft);
    const uint32_t bar = disabled ? 0xccccccffu : over ? 0x96ce83ffu : 0x4f7065ffu;
    const uint32_t text = disabled ? 0x888888ffu : over ? 0xe6febaffu : 0xbff897ffu;
    const uint32_t white = 0xffffffffu;
    // Pressed: highlights and shadows mirror top to bottom, the ring, icons and caption sink.
    const int lit = pressed ? kFlipY : 0;
    const float sink = pressed ? 2 * s : 0;

    const float endX = x + width / 2 - s * w(end);
    put(end, endX, top, z, s, s, bar);
    put(endHighlight, endX, top, z, s, s, white, lit);
    put(endShadow, endX, top, z, s, s, white, lit);
    // The middle starts under the centre of the bulb and is drawn before it, so the bulb covers
    // the joint. Its right edge lands on endX when the bulb art is 30 wide, since half of that
    // cancels the 15.
    const float midX = left + s * w(bulbEnd) / 2, run = width - s * (w(end) + 15);
    put(mid, midX, top, z, stretch(run, mid), s, bar);
    put(midHighlight, midX, top, z, stretch(run, midHighlight), s, white, lit);
    put(midShadow, midX, top, z, stretch(run, midShadow), s, white, lit);
    put(bulbEnd, left, top, z, s, s, bar);
    put(bulbHighlight, left, top, z, s, s, white, lit);
    put(bulbEndShadow, left, top, z, s, s, white, lit);
    // The ring's shadow and highlight sink with the ring but are not mirrored, unlike those of the
    // bar.
    put(ringShadow, left, top + sink, z, s, s, white);
    put(ringHighlight, left, top + sink, z, s, s, white);
    put(ringBase, left - 2 * s, y - float(int(h(ringBase)) / 2) + sink, z, s, s, bar);
    put(ring, left, top + sink, z, s, s, 0x2c453fffu);
    auto drawIcon = [&](const char* name, uint32_t colour) {
        AtlasTex* t = uiArt(name);
        put(t, left + s * (w(bulbEnd) - w(t)) / 2, y - s * h(t) / 2 + sink, z, s, s, colour);
    };
    if (over && hoverIcon) drawIcon(hoverIcon, 0xddffadffu);
    if (icon) drawIcon(icon, over ? 0x52754bffu : 0x0f1817ffu);
    uiTextPrint(kUiFontDefault, x, y + sink, z, 1, 1, kUiPrintCentre, text, text, caption);
    // The disabled test comes first, so a disabled bar never asks for the click.
    return !disabled && mouseClickHit(&box, kMouseButtonLeft) ? 1 : 0;
}

int drawBulbHeaderBar(const char* icon, const char* caption, const char* hoverIcon, float x, float y, float width,
                      float z, float s, bool bright, float* slideOffset) {
    AtlasTex* bulbEnd = uiArt("BulbHeaderBar_bulb_end");
    AtlasTex* bulbShadow = uiArt("BulbHeaderBar_bulb_shadow");
    AtlasTex* bulbOutline = uiArt("BulbHeaderBar_bulb_outline");
    AtlasTex* end = uiArt("BulbHeaderBar_end");
    AtlasTex* endShadow = uiArt("BulbHeaderBar_shadow");
    AtlasTex* mid = uiArt("BulbHeaderBar_mid");
    AtlasTex* midShadow = uiArt("BulbHeaderBar_mid_shadow");
    AtlasTex* ring = uiArt("BulbHeaderBar_ring");
    AtlasTex* ringBase = uiArt("BulbHeaderBar_ring_base");
    AtlasTex* ringHighlight = uiArt("BulbHeaderBar_ring_highlight");
    AtlasTex* ringShadow = uiArt("BulbHeaderBar_ring_shadow");
    AtlasTex* outlineEnd = uiArt("BulbHeaderBar_ouline_end");
    AtlasTex* outlineMid = uiArt("BulbHeaderBar_ouline_mid");
    AtlasTex* dropShadow = uiArt("BulbHeaderBar_dropshadow");
    float unused = 0;
    // Without a caller's offset the slide works on a local that starts at 0 in each call, so it
    // never builds up.
    float& o = slideOffset ? *slideOffset : unused;
    const float left = x - width / 2, top = y - s * h(bulbEnd) / 2;
    CBox box;
    // The hit box shrinks as the bar slides left, to leave the uncovered delete button out of it.
    // It uses the offset from the previous call, because o is advanced further down.
    BuildCBox(&box, left, top, width - o - 20 * s, s * h(bulbEnd));
    int result = kBulbHeaderNothing;
    // A drag wins over a click, and it is not reported while the cursor is already dragging
    // something.
    if (mouseDragHit(&box) && !cursorState().dragging) result = kBulbHeaderDrag;
    else if (mouseClickHit(&box, kMouseButtonLeft)) result = kBulbHeaderClicked;
    CBox whole;
    // This box ignores the slide. If the shrinking box were used to keep the bar open, moving the
    // pointer onto the uncovered strip would close it again.
    BuildCBox(&whole, left, top, width, s * h(bulbEnd));
    const bool overWhole = mouseCollision(&whole);
    const bool hovered = mouseCollision(&box);
    const uint32_t captionColour = hovered ? 0xe6febaffu : 0xbff897ffu;
    const uint32_t bar = hovered ? 0xa5ebfbffu : bright ? 0x85cbcbffu : 0x6a9a9affu;
    const uint32_t iconColour = hovered ? 0x52754bffu : 0x0f1817ffu;
    if (hovered) uiMouseCaptured = 1;
    // The offset moves by 4 per unit of TIMESTEP, so at s = 1 the full way from -10 to 30 takes 10
    // units. At -10 the right cap sits 10 beyond the nominal width.
    o += (bright || overWhole ? 4.0f : -4.0f) * TIMESTEP;
    // std::clamp needs its lower bound not to exceed the upper one, which the inner max ensures.
    o = std::clamp(o, -10.0f, std::max(30 * s, -10.0f));

    // The button is issued before the bar's pieces, which slide away from over it. A hit replaces
    // any click or drag found above.
    if (drawGenericButton(0, "", "delete_button_inside", "delete_button_outside", left + width - 44 * s, y, z, 80 * s,
                          0.8f * s, kGenericWarning | kGenericSecondArt | kGenericIconRight))
        result = kBulbHeaderDelete;

    // The result is the alpha of a black shadow that deepens as the bar opens: at o = 10 it is 20
    // * 0.025 * 255, about 127. At s = 2 the offset can reach 60, which would give 446 and spill
    // into the colour bytes without the clamp.
    const float black = std::clamp((o + 10) * 0.025f * 255, 0.0f, 255.0f);
    put(dropShadow, left + width - o - s * w(dropShadow), top, z, s, s, uint32_t(black));
    const float endX = left + width - o - s * w(end);
    put(end, endX, top, z, s, s, bar);
    put(endShadow, endX, top, z, s, s, 0xffffffffu);
    put(outlineEnd, endX, top, z, s, s, 0x000000ffu);
    // The slide is taken off the length here and off endX above, so the middle still meets the cap
    // at any offset.
    const float midX = left + s * w(bulbEnd) / 2, run = width - o - s * (w(bulbEnd) / 2 + w(end));
    put(mid, midX, top, z, stretch(run, mid), s, bar);
    put(midShadow, midX, top, z, stretch(run, midShadow), s, 0xffffffffu);
    put(outlineMid, midX, top, z, stretch(run, outlineMid), s, 0x000000ffu);
    // The caption stays centred on x and does not follow the slide.
    uiTextPrint(kUiFontDefault, x, y, z, 1, 1, kUiPrintCentre, captionColour, captionColour, caption);
    put(bulbEnd, left, top, z, s, s, bar);
    put(bulbShadow, left, top, z, s, s, bar);
    put(bulbOutline, left, top, z, s, s, 0x000000ffu);
    put(ring, left, top, z, s, s, 0x2c453fffu);
    put(ringBase, left, top, z, s, s, bar);
    put(ringShadow, left, top, z, s, s, 0xffffffffu);
    put(ringHighlight, left, top, z, s, s, 0xffffffffu);
    auto drawIcon = [&](const char* name, uint32_t colour) {
        AtlasTex* t = uiArt(name);
        put(t, left + s * (w(bulbEnd) - w(t)) / 2, y - s * h(t) / 2, z, s, s, colour);
    };
    if (hovered && hoverIcon) drawIcon(hoverIcon, 0xddffadffu);
    if (icon) drawIcon(icon, iconColour);
    return result;
}

namespace {

// The art shared by both panel backgrounds; C is the unscaled width of the upper left corner and
// is used as the size of all four.
struct PanelArt {
    AtlasTex* gradient;
    AtlasTex* ul;
    AtlasTex* ur;
    AtlasTex* lr;
    AtlasTex* ll;
    float C;
};

PanelArt panelArt() {
    PanelArt a{uiArt("gradient"), uiArt("Frame_3px_10r_Background_UL"), uiArt("Frame_3px_10r_Background_UR"),
               uiArt("Frame_3px_10r_Background_LR"), uiArt("Frame_3px_10r_Background_LL"), 0};
    a.C = w(a.ul);
    return a;
}

// The colours go round the corners as left, right, right, left, so the blend runs across and does
// not change from top to bottom.
void gradient(const PanelArt& a, float x, float y, float z, float width, float height, uint32_t left, uint32_t right) {
    displaySpriteGradientClipped(a.gradient, x, y, z, stretch(width, a.gradient), stretchY(height, a.gradient), left,
                                 right, right, left);
}

}  // namespace

void drawArchitectBackground(uint32_t leftColour, uint32_t rightColour, float x, float y, float z, float s, float w_,
                             float h_, uint32_t borderColour, bool emblem) {
    drawFrame(10, 3, x, y, z, w_, h_, s, borderColour, 0, kFrameModeNormal);
    const PanelArt a = panelArt();
    const float C = a.C;
    // The fill is three bands inside the 3-unit border: solid left, gradient, solid right. With s
    // = 1, C = 10 and a width of 200 they cover 3 to 10, 10 to 190 and 190 to 197.
    gradient(a, x + C * s, y + 3 * s, z, w_ - 2 * C * s, h_ - 6 * s, leftColour, rightColour);
    put(a.ul, x, y, z, s, s, leftColour);
    put(a.ll, x, y + h_ - C * s, z, s, s, leftColour);
    drawWhiteRect(x + 3 * s, y + C * s, z, (C - 3) * s, h_ - 2 * C * s, leftColour, false);
    put(a.ur, x + w_ - C * s, y, z, s, s, rightColour);
    put(a.lr, x + w_ - C * s, y + h_ - C * s, z, s, s, rightColour);
    drawWhiteRect(x + w_ - C * s, y + C * s, z, (C - 3) * s, h_ - 2 * C * s, rightColour, false);
    if (emblem) {
        AtlasTex* mark = uiArt("RaverarUzovevari_Watermark");
        // Art without a size would cause a division by zero below.
        if (w(mark) > 0 && h(mark) > 0) {
            // The smaller ratio keeps the mark's proportions and fits it inside the corners: a 100
            // by 100 mark in a 400 by 200 space gets k = 2 and is centred.
            const float k = std::min((h_ - 2 * C * s) / h(mark), (w_ - 2 * C * s) / w(mark));
            put(mark, x + (w_ - k * w(mark)) / 2, y + (h_ - k * h(mark)) / 2, z, k, k, 0xffffff22u);
        }
    }
}

void drawArchitectBackgroundLeft(uint32_t leftColour, uint32_t rightColour, float x, float y, float z, float s,
                                 float w_, float h_, float topOffset, float gradientRight, uint32_t borderColour) {
    drawFrame(10, 3, x, y, z, w_, h_, s, borderColour, 0, kFrameModeNormal);
    const PanelArt a = panelArt();
    const float C = a.C;
    // gradientRight is measured from x, so the corner width is taken off to get the length. The
    // strip of topOffset under the top border stays unfilled.
    gradient(a, x + C * s, y + 3 * s + topOffset, z, gradientRight - C * s, h_ - topOffset - 6 * s, leftColour,
             rightColour);
    // With a topOffset of at least C * s the band ends where the lower corner begins: for h_ =
    // 200, s = 1, C = 10 and an offset of 40 it runs from 43 for 147 units, to 190.
    drawWhiteRect(x + 3 * s, y + 3 * s + topOffset, z, (C - 3) * s, h_ - 3 * s - C * s - std::max(C * s, topOffset),
                  leftColour, false);
    put(a.ll, x, y + h_ - C * s, z, s, s, leftColour);
}
