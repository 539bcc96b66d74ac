// Image buttons and small controls.
#include "ui/uibutton.h"

#include "core/language/msgformat.h"
#include "graphics/atlas.h"
#include "ui/uiart.h"
#include "ui/uiframe.h"
#include "ui/uiwindows.h"
#include "ui/sprite.h"
#include "widgets/uibox.h"
#include "widgets/uimouse.h"
#include "widgets/uitooltip.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Hover: 1, or 2 when a drag started in the box; the growth of the scales (0.2, 0.1 while the
// left button is held).
int hoverState(const CBox* box, float* growth) {
    // On a miss the growth is left unwritten, so the caller must set it to 0 first, as imageButton
    // does.
    if (!mouseCollision(box)) return kButtonNothing;
    *growth = mouseIsDown(kMouseButtonLeft) ? 0.1f : 0.2f;
    return mouseDragHit(box) ? kButtonDrag : kButtonHover;
}

// Shared body of the sprite buttons. The box is the caller's and stays at the resting size, so the
// growth under the mouse enlarges the picture but not the area that reacts.
int imageButton(AtlasTex* tex, float x, float y, float z, float xs, float ys, uint32_t colour, uint32_t hover,
                bool enabled, const CBox& box, float rotation, bool dimWhenDisabled) {
    if (!tex) return kButtonNothing;
    // A disabled button returns before the mouse is asked anything: no growth, no hover colour and
    // no click, drawn at its plain scales.
    if (!enabled) {
        displaySpriteRotatedClipped(tex, x, y, z, xs, ys, dimWhenDisabled ? kDisabledArtColour : colour, rotation);
        return kButtonNothing;
    }
    float growth = 0;
    int result = hoverState(&box, &growth);
    // Hover and drag share the one hover colour; the result alone tells them apart.
    if (result != kButtonNothing) colour = hover;
    // Grown about the centre.
    const float dx = growth * 0.5f * float(tex->width), dy = growth * 0.5f * float(tex->height);
    // Tested after the hover state so that a click replaces hover or drag in the result.
    if (mouseClickHit(&box, kMouseButtonLeft)) result = kButtonClicked;
    // The growth is added to the scales, not multiplied. A picture 40 wide with growth 0.2 becomes
    // 8 wider and starts 4 further left, so it spreads evenly, whatever scale it had. A small
    // scale therefore swells more in proportion: 0.5 to 0.7, against 2 to 2.2.
    displaySpriteRotatedClipped(tex, x - dx, y - dy, z, xs + growth, ys + growth, colour, rotation);
    return result;
}

// A picture centred on (x, y).
void centred(AtlasTex* tex, float x, float y, float z, float scale, uint32_t colour) {
    // A missing picture is skipped, which lets drawCloseButton pass its click and rest art on
    // without a check.
    if (!tex) return;
    displaySpriteClipped(tex, x - float(tex->width) * scale / 2, y - float(tex->height) * scale / 2, z, scale, scale,
                         colour);
}

}  // namespace

// Here (x, y) is the top left corner, and the box is the picture's resting rectangle. When
// disabled it turns to the disabled colour, unlike the rotated variants below.
int drawSpriteButton(AtlasTex* tex, float x, float y, float z, float xScale, float yScale, uint32_t colour,
                     uint32_t hoverColour, bool enabled) {
    // The size of the box is read from the picture, so the null check has to come before
    // imageButton makes its own.
    if (!tex) return kButtonNothing;
    CBox box;
    BuildCBox(&box, x, y, float(tex->width) * xScale, float(tex->height) * yScale);
    return imageButton(tex, x, y, z, xScale, yScale, colour, hoverColour, enabled, box, 0, true);
}

int drawSpriteButtonRotated(uint32_t colour, AtlasTex* tex, float x, float y, float z, float scale,
                            uint32_t hoverColour, bool enabled, float rotation) {
    if (!tex) return kButtonNothing;
    const float quarter = float(M_PI / 2);
    CBox box;
    // A quarter turn either way swaps the sides of the box, so a 40 by 20 picture at scale 1
    // reacts over 20 by 40. The comparison is exact: an angle that is not this very float value
    // gets the unturned box.
    if (rotation == quarter || rotation == -quarter) {
        const int tw = tex->width, th = tex->height;
        BuildCBox(&box, x - float((th - tw) / 2), y - float((tw - th) / 2), float(th) * scale, float(tw) * scale);
    } else {
        BuildCBox(&box, x, y, float(tex->width) * scale, float(tex->height) * scale);
    }
    // The last argument keeps the caller's colour on a disabled button, so a caller that wants it
    // dimmed must pass a dim colour.
    return imageButton(tex, x, y, z, scale, scale, colour, hoverColour, enabled, box, rotation, false);
}

int drawSpriteButtonRotatedArgs(AtlasTex* tex, float x, float y, float z, float scale, uint32_t colour,
                                uint32_t hoverColour, bool enabled) {
    // With rotation 0 this has the same box as drawSpriteButton, but a disabled button keeps its
    // colour.
    return drawSpriteButtonRotated(colour, tex, x, y, z, scale, hoverColour, enabled, 0);
}

// Here (x, y) is the centre of the button. True is returned on the frame of a click; closing is
// left to the caller.
bool drawCloseButton(float x, float y, float z, float scale, uint32_t colour) {
    AtlasTex* bevel = uiArt("Jelly_close_bevel.tga");
    AtlasTex* click = uiArt("Jelly_close_click.tga");
    AtlasTex* rest = uiArt("Jelly_close_rest.tga");
    // The bevel gives the size of the box, so without it there is no button. The other two
    // pictures may be missing and are then left out.
    if (!bevel) return false;
    const float bw = float(bevel->width) * scale, bh = float(bevel->height) * scale, grow = 5 * scale;
    CBox box;
    // The box reaches 5 scaled units past the bevel on each side: a bevel 20 wide at scale 1
    // reacts over 30.
    BuildCBox(&box, x - bw / 2 - grow, y - bh / 2 - grow, bw + 2 * grow, bh + 2 * grow);
    const bool over = mouseCollision(&box);
    if (over && mouseIsDown(kMouseButtonLeft)) centred(click, x, y, z + 3, scale, 0xffffffffu);
    centred(rest, x, y, z + 2, scale, over ? 0xffffffffu : kDisabledArtColour);
    centred(bevel, x, y, z + 1, scale, colour);
    return mouseClickHit(&box, kMouseButtonLeft);
}

// Draws the box centred on the block's (x, y) with the label to its right, and returns 1 on the
// frame it is pressed. The mark is drawn from the value before the press, so a change shows from
// the next call.
int drawCheckbox(int windowId, const CheckboxParams* p) {
    if (!p) return 0;
    uint32_t art = 0xffffffffu;
    // In a window: drawn only while it shows, in its colour. The block's position is already
    // in the window's coordinates, as its owner lays it out from the window's dimensions.
    if (windowId != 0) {
        float wx = 0, wy = 0, wz = 0, ww = 0, wh = 0, ws = 1;
        uint32_t colour = 0, back = 0;
        // When the window gives no dimensions the control is neither drawn nor pressed. Of the
        // values filled in, just the colour is used.
        if (!windowGetDims(windowId, &wx, &wy, &wz, &ww, &wh, &ws, &colour, &back)) return 0;
        // A window colour of 0 counts as none and leaves the art white.
        if (colour) art = colour;
    }
    AtlasTex* empty = uiArt("Context_checkbox_empty.tga");
    AtlasTex* filled = uiArt("Context_checkbox_filled.tga");
    // The empty picture gives the sizes for the layout, and both are required before the tooltip
    // is set or the mouse asked.
    if (!empty || !filled) return 0;
    const float s = p->scale, bw = float(empty->width) * s, bh = float(empty->height) * s;
    const int font = p->font == 0 ? kUiFontDemi9 : kUiFontDefault;
    const float labelWidth = uiTextWidth(font, s, p->label);
    // A text colour of 0 stands for white, so 0 cannot be used to hide the label.
    uint32_t text = p->textColour ? p->textColour : 0xffffffffu;
    // The area starts half a box left of the centre and is 1.5 boxes plus the label wide, so it
    // ends at x + bw + labelWidth, exactly where the label ends.
    if (p->tooltip)
        setWindowToolTip(p->x - bw / 2, p->y - bh / 2, labelWidth + 1.5f * bw, bh, p->tooltip, p->tooltipHold, windowId);
    if (!p->enabled) {
        // Clearing the 0x77 bits and setting 0x88 makes the low byte, the alpha, 0x88 whatever it
        // was. The colour bytes are untouched.
        art = (art & ~0x77u) | 0x88u;
        // The label just loses bits: an alpha of 0xff becomes 0x88, while one that is already low
        // can fall to 0.
        text &= ~0x77u;
    }
    // A missing state pointer is drawn as unchecked.
    const bool on = p->state && *p->state;
    if (on) {
        centred(filled, p->x, p->y, p->z + 1, s, art);
        centred(empty, p->x, p->y, p->z, s, art);
    } else {
        centred(empty, p->x, p->y, p->z + 1, s, art);
    }
    // The text starts a whole box width from the centre, which leaves a gap of half a box after
    // the picture.
    uiTextPrint(font, p->x + bw, p->y, p->z + 1, s, s, kUiPrintCentreY, text, text, p->label);
    CBox hit;
    BuildCBox(&hit, p->x - bw / 2, p->y - bh / 2, labelWidth + bw, bh);
    // On the press, not the release.
    if (!p->enabled || !mouseDownHit(&hit, kMouseButtonLeft)) return 0;
    // Without a state pointer nothing is toggled and the callback is not called, yet the press is
    // still reported by the 1 returned below.
    if (p->state) {
        *p->state = !*p->state;
        // Called after the toggle, so the callback gets the new value and finds it already stored.
        if (p->changed) p->changed(*p->state);
    }
    return 1;
}

namespace {

// The six pieces of one pill style. There is one end picture per role; the right end is the left
// one mirrored.
struct GenericArt {
    AtlasTex *end, *mid, *highlightEnd, *highlightMid, *shadowEnd, *shadowMid;
};
GenericArt s_generic[2];
// Whether a style was looked up, kept apart from the pointers so that a piece that came back null
// is not asked for again on each draw.
bool s_genericLoaded[2] = {false, false};

// Looks up a style's pieces at its first use and hands out the shared table entry from then on.
// The entry is refilled after buttonsResetArtForTests.
const GenericArt& genericArt(bool second) {
    // The names in each row must keep the order of the slots array below, since the two are
    // matched by index alone.
    static const char* const kNames[2][6] = {
        {"genericbutton_002_end", "genericbutton_002_mid", "genericbutton_002_highlight_end",
         "genericbutton_002_highlight_mid", "genericbutton_002_shadow_end", "genericbutton_002_shadow_mid"},
        {"genericbutton_003_end", "genericbutton_003_mid", "GenericButton_003_end_highlight",
         "genericbutton_003_mid_highlight", "GenericButton_003_end_shadow", "genericbutton_003_mid_shadow"}};
    const int i = second ? 1 : 0;
    if (!s_genericLoaded[i]) {
        AtlasTex** slots[6] = {&s_generic[i].end,          &s_generic[i].mid,       &s_generic[i].highlightEnd,
                               &s_generic[i].highlightMid, &s_generic[i].shadowEnd, &s_generic[i].shadowMid};
        for (int k = 0; k < 6; ++k) *slots[k] = uiArt(kNames[i][k]);
        s_genericLoaded[i] = true;
    }
    return s_generic[i];
}

float wOf(const AtlasTex* t) { return artWidth(t); }
float hOf(const AtlasTex* t) { return artHeight(t); }

}  // namespace

// Here (x, y) is the centre of the pill. The colours are settled in steps, each overriding the one
// before: default, custom, warning, grey, then hover. Changing the order changes which flag wins
// when several are set. Returns 1 on a click of a button that is not disabled, otherwise 0.
int drawGenericButton(uint32_t custom, const char* caption, const char* iconName, const char* overlayName, float x,
                      float y, float z, float width, float s, int flags) {
    const GenericArt& a = genericArt(flags & kGenericSecondArt);
    // Disabled implies the grey look, but kGenericGrey alone changes just the colours: such a
    // button still presses and clicks.
    const bool disabled = flags & kGenericDisabled, grey = flags & (kGenericDisabled | kGenericGrey);
    uint32_t base = 0x4f7065ffu, hoverBase = 0x96ce83ffu, text = 0xbff897ffu, overlayColour = 0x0f1817ffu,
             iconColour = 0x0f1918ffu, iconHover = 0x55784dffu, hoverText = text;
    if (flags & kGenericCustomColour) {
        // The custom colour is half faded at rest and full under the mouse: 0x336699ff is drawn as
        // 0x33669988 until hovered.
        base = custom & ~0x77u;
        hoverBase = custom;
        text = hoverText = 0xffffffffu;
        overlayColour = 0x111111ffu;
        iconColour = iconHover = 0;
    }
    // The icon colours are not set here, so they stay as the default or custom step left them.
    if (flags & kGenericWarning) {
        base = 0x7b2609ffu;
        text = 0xff9058ffu;
        overlayColour = 0x692500ffu;
        hoverBase = 0xb73e13ffu;
        hoverText = 0xffff88ffu;
    }
    // Resting and hover colours are made equal, the icon's too, so a grey button does not light up
    // under the mouse.
    if (grey) {
        base = hoverBase = 0x888888ffu;
        text = hoverText = 0xaaaaaaffu;
        overlayColour = 0x444444ffu;
        iconHover = iconColour;
    }
    const float endW = wOf(a.end), endH = hOf(a.end);
    CBox box;
    // The height comes from the end picture, while the width is the caller's.
    BuildCBox(&box, x - width / 2, y - s * endH / 2, width, s * endH);
    const bool hover = !disabled && mouseCollision(&box);
    if (hover) {
        base = hoverBase;
        iconColour = iconHover;
        text = hoverText;
    }
    // kGenericPressed holds the pressed look without the mouse, and also on a disabled button,
    // where hover is false.
    const bool pressed = (hover && mouseIsDown(kMouseButtonLeft)) || (flags & kGenericPressed);

    // The pill: ends and middle in the base colour, highlight strips on top and shadows below
    // (swapped and mirrored top to bottom while pressed).
    const float top = y - s * endH / 2, midW = width - 2 * s * endW;
    // The middle fills what the two scaled ends leave. With width 200, scale 1 and ends 20 wide it
    // must cover 160, so a picture 16 wide is stretched by 10. Art of no width gives 0 instead of
    // a division by zero.
    const float midXs = wOf(a.mid) > 0 ? midW / wOf(a.mid) : 0;
    // One row for each of left end, middle and right end, so that a single loop draws all three.
    // The right end reuses the left art with kFlipX.
    struct PieceAt {
        AtlasTex *body, *highlight, *shadow;
        float x, xs, bodyTop;
        int flip;
        uint32_t shadowColour;
    } pieces[3] = {
        {a.end, a.highlightEnd, a.shadowEnd, x - width / 2, s, top, 0, 0xffffffffu},
        {a.mid, a.highlightMid, a.shadowMid, x - width / 2 + s * endW, midXs * 1, y - s * hOf(a.mid) / 2, 0,
         0x000000ffu},
        {a.end, a.highlightEnd, a.shadowEnd, x + width / 2 - s * endW, s, top, kFlipX, 0xffffffffu},
    };
    for (const PieceAt& p : pieces) {
        const float pieceH = hOf(p.body) * s;
        // The strips of the middle are stretched by their own widths, as their pictures need not
        // be as wide as the body's. The ends keep the plain scale.
        const float hx = p.body == a.mid ? (wOf(p.highlight) > 0 ? midW / wOf(p.highlight) : 0) : s;
        const float sx = p.body == a.mid ? (wOf(p.shadow) > 0 ? midW / wOf(p.shadow) : 0) : s;
        displaySpriteFlippedClipped(p.body, p.x, p.bodyTop, z, p.xs, s, base, p.flip);
        const float upper = p.bodyTop;
        // Both values line a strip up with the bottom edge of the piece. Mind the names: lowerH is
        // the top of the shadow strip and lowerS that of the highlight strip.
        const float lowerH = p.bodyTop + pieceH - hOf(p.shadow) * s, lowerS = p.bodyTop + pieceH - hOf(p.highlight) * s;
        if (!pressed) {
            displaySpriteFlippedClipped(p.highlight, p.x, upper, z, hx, s, 0xffffffffu, p.flip);
            displaySpriteFlippedClipped(p.shadow, p.x, lowerH, z, sx, s, p.shadowColour, p.flip);
        } else {
            displaySpriteFlippedClipped(p.shadow, p.x, upper, z, sx, s, p.shadowColour, p.flip | kFlipY);
            displaySpriteFlippedClipped(p.highlight, p.x, lowerS, z, hx, s, 0xffffffffu, p.flip | kFlipY);
        }
    }

    // Icon and caption; a caption that is a message key is shown as its sentence.
    caption = localizedCaption(caption);
    // Measured after the caption was localized, because the icon's place depends on the width of
    // the text really shown.
    const float captionW = uiTextWidth(kUiFontTitle, s, caption);
    float centre = x, reserved = 0;
    AtlasTex* icon = iconName ? uiArt(iconName) : nullptr;
    AtlasTex* overlay = overlayName ? uiArt(overlayName) : nullptr;
    if (icon) {
        // With an overlay, the overlay's width decides the icon's place.
        const float iw = s * (overlay ? wOf(overlay) : wOf(icon));
        // How far the icon moves in from the end toward the caption. With width 200, caption 80,
        // scale 1 and ends 20 wide it is max(60, 30) - 20 = 40, which puts a left icon's right
        // edge at x - 40, where a centred caption would begin.
        const float beside = std::max(width / 2 - captionW / 2, 30 * s) - s * endW;
        float ix;
        if (flags & kGenericIconRight) {
            ix = x + width / 2 - iw - s * endW / 2;
            if (flags & kGenericIconBesideText) ix -= beside;
            // A right icon takes room from the caption but does not move it off the centre.
            reserved = iw + s * endW / 2;
        } else {
            ix = x - width / 2 + s * endW - iw;
            if (flags & kGenericIconBesideText) ix += beside;
        }
        // The shift has to come before the reserved width is worked out, since that reads ix for a
        // left icon that is not beside the text.
        if (flags & kGenericIconShift) ix += 20 * s;
        if (!(flags & kGenericIconRight)) {
            // Beside the text just the icon's width is reserved; otherwise everything from the
            // pill's left edge to the icon's right edge. The caption is then centred in what
            // remains, hence the half added to the centre.
            reserved = (flags & kGenericIconBesideText) ? iw : ix + s * wOf(icon) - (x - width / 2);
            centre += reserved / 2;
        }
        const uint32_t ic = (flags & kGenericIconColour) ? iconColour : text;
        displaySpriteClipped(icon, ix, y - s * hOf(icon) / 2, z, s, s, ic);
        if (overlay)
            displaySpriteClipped(overlay, ix, y - s * hOf(overlay) / 2, z, s, s,
                                 (flags & kGenericIconShift) ? 0xffffffffu : overlayColour);
    }
    if (caption) {
        float xs = s;
        // With width 200, scale 1 and no icon the room is 172, so a caption 215 wide is squeezed
        // to a horizontal scale of 0.8. The height stays, and a shorter caption is not widened.
        const float room = std::trunc(width - 28 * s - reserved);
        const float wide = uiTextWidth(kUiFontTitle, s, caption);
        if (wide > room && wide > 0) xs = s * room / wide;
        // The room can go below zero on a narrow button with a wide icon; the clamp keeps the text
        // from getting a negative scale. A pressed caption sinks by 2 scaled units.
        uiTextPrint(kUiFontTitle, centre, y + (pressed ? 2 * s : 0), z, std::max(xs, 0.0f), s, kUiPrintCentre, text,
                    text, caption);
    }
    return !disabled && mouseClickHit(&box, kMouseButtonLeft) ? 1 : 0;
}

namespace {

// Looks the art up once and keeps it in the slot. A null result is not remembered, so a missing
// picture is asked for again at the next call, unlike in genericArt.
AtlasTex* keep(AtlasTex** slot, const char* name) {
    if (!*slot) *slot = uiArt(name);
    return *slot;
}

// Art the bullet, arrow button, header bar and text field keep from their first call.
struct KeptArt {
    AtlasTex *bulletBase, *bulletRing, *bulletRingHighlight, *bulletFill, *bulletFillHighlight;
    AtlasTex *arrow, *arrowHighlight, *arrowShadow, *arrowInside, *arrowOutline;
    AtlasTex *headerL, *headerMid, *headerR, *headerFrameL, *headerFrameMid, *headerFrameR;
    AtlasTex *fieldCorner, *fieldLCS, *fieldTMS, *fieldRCS, *fieldLMS, *fieldRMS, *fieldLCH, *fieldBMH, *fieldRCH;
};
// Must start out all null, as keep takes a null slot for one not yet filled.
KeptArt s_kept{};

void flipped(AtlasTex* t, float x, float y, float z, float xs, float ys, uint32_t rgba, int flip) {
    if (flip) displaySpriteFlippedClipped(t, x, y, z, xs, ys, rgba, flip);
    else displaySpriteClipped(t, x, y, z, xs, ys, rgba);
}

}  // namespace

// Here (x, y) is the top left corner. The width follows from the caption and cannot be chosen, so
// the rectangle used is handed back through out for laying out what comes next.
int drawConningButton(const char* caption, float x, float y, float z, float s, uint32_t colour, uint32_t hoverColour,
                      bool enabled, UIBox* out) {
    AtlasTex* endL = uiArt("Conningmenu_button_end_L.tga");
    AtlasTex* endR = uiArt("Conningmenu_button_end_R.tga");
    AtlasTex* mid = uiArt("Conningmenu_button_mid.tga");
    const float textW = caption ? uiTextWidth(kUiFontDemi9, s, caption) : 0;
    const float textH = uiTextHeight(kUiFontDemi9, s);
    const float ends = wOf(endL) + wOf(endR) + 4;
    // The width is the text plus the scaled ends, and at least the unscaled ends. The added 4 is
    // the padding that the middle piece covers.
    const float W = std::max(textW + s * ends, ends), H = textH + 6 * s;
    CBox box;
    BuildCBox(&box, x, y, W, H);
    int result = kButtonNothing;
    float e = s;
    if (!enabled) {
        colour = kDisabledArtColour;
    } else if (mouseCollision(&box)) {
        result = mouseDragHit(&box) ? kButtonDrag : kButtonHover;
        // The art and text grow by 0.03 under the mouse and drop back while the left button is
        // held. W and H keep the resting scale, so neighbours do not move.
        e = mouseIsDown(kMouseButtonLeft) ? s : s + 0.03f;
        colour = hoverColour;
    }
    if (enabled && mouseClickHit(&box, kMouseButtonLeft)) result = kButtonClicked;
    // Without a caption nothing is drawn, but the box still reacts and out is still filled.
    if (caption) {
        drawFrame(6, 2, x, y, z + 2, W, 4 * e + s * hOf(mid), 1, colour, 0, kFrameModeNormal);
        displaySpriteClipped(endL, x, y + 2 * e, z, e, s, 0xffffffffu);
        displaySpriteClipped(endR, x + W - e * wOf(endR), y + 2 * e, z, e, s, 0xffffffffu);
        // At rest the middle meets both ends: with ends 10 wide, text 60 and scale 1, W is 84 and
        // the middle covers 64, from x + 10 to x + 74, where the right end begins.
        displaySpriteClipped(mid, x + e * wOf(endL), y + 2 * e, z, wOf(mid) > 0 ? (4 * e + textW) / wOf(mid) : 0, s,
                             0xffffffffu);
        uiTextPrint(kUiFontDemi9, x + W / 2, std::trunc(y + 2 * e + hOf(mid) - 2), z + 4, e, e, kUiPrintCentreX,
                    0xffffffffu, 0xffffffffu, caption);
    }
    if (out) uiBoxSet(out, x, y, W, H);
    return result;
}

// A round option with its label; (x, y) is the top left corner and the label reacts as well as the
// ring. Returns 1 on a click and toggles the state if there is one. Clearing the other bullets of
// a group is up to the caller.
int drawBullet(uint32_t textColour, float x, float y, float z, float s, const char* label, int* state,
               uint32_t ringColour, uint32_t hoverTextColour, uint32_t hoverRingColour, float* outWidth,
               float* outHeight) {
    AtlasTex* base = keep(&s_kept.bulletBase, "Bullet_base.tga");
    AtlasTex* ring = keep(&s_kept.bulletRing, "Bullet_ring.tga");
    AtlasTex* ringHighlight = keep(&s_kept.bulletRingHighlight, "Bullet_ring_highlight.tga");
    AtlasTex* fill = keep(&s_kept.bulletFill, "Bullet_fill.tga");
    AtlasTex* fillHighlight = keep(&s_kept.bulletFillHighlight, "Bullet_fill_highlight.tga");
    const float labelW = uiTextWidth(kUiFontDefault, s, label);
    // The 10 is a gap of 5 on each side of the label, whose text starts 5 past the ring.
    const float width = labelW + (wOf(ring) + 10) * s, height = hOf(ring) * s;
    if (outWidth) *outWidth = width;
    if (outHeight) *outHeight = height;
    CBox box;
    BuildCBox(&box, x, y, width, height);
    if (mouseCollision(&box)) {
        textColour = hoverTextColour;
        ringColour = hoverRingColour;
    }
    displaySpriteClipped(base, x, y, z, s, s, 0x000000ffu);
    displaySpriteClipped(ring, x, y, z, s, s, ringColour);
    displaySpriteClipped(ringHighlight, x, y, z, s, s, 0xffffffffu);
    // Drawn before the click is handled below, so a toggle shows from the next call. The fill
    // takes the ring's colour, hover included.
    if (state && *state) {
        displaySpriteClipped(fill, x, y, z, s, s, ringColour);
        displaySpriteClipped(fillHighlight, x, y, z, s, s, 0xffffffffu);
    }
    uiTextPrint(kUiFontDefault, x + (wOf(ring) + 5) * s, y + hOf(ring) * s / 2, z, s, s, kUiPrintCentreY, textColour,
                textColour, label);
    if (!mouseClickHit(&box, kMouseButtonLeft)) return 0;
    if (state) *state = !*state;
    return 1;
}

// Here (x, y) is the centre. Direction 0 mirrors the arrow art left to right; any other value
// draws it as it is.
bool drawArrowButton(float x, float y, float z, float s, int direction, bool forceHighlight) {
    AtlasTex* button = keep(&s_kept.arrow, "arrowbutton");
    AtlasTex* highlight = keep(&s_kept.arrowHighlight, "arrowbutton_highlight");
    AtlasTex* shadow = keep(&s_kept.arrowShadow, "arrowbutton_shadow");
    AtlasTex* inside = keep(&s_kept.arrowInside, "arrow_inside");
    AtlasTex* outline = keep(&s_kept.arrowOutline, "arrow_outline");
    const float bw = wOf(button) * s, bh = hOf(button) * s;
    CBox box;
    BuildCBox(&box, x - bw / 2, y - bh / 2, bw, bh);
    const bool lit = forceHighlight || mouseCollision(&box);
    // With forceHighlight the button looks pressed whenever the left mouse button is down, even
    // off its own box. drawArrowLink relies on this to press the arrow from anywhere along its
    // bar. The returned click still needs the button's own box.
    const bool pressed = lit && mouseIsDown(kMouseButtonLeft);
    const uint32_t arrowColour = lit ? 0xe6febaffu : 0xbff897ffu, buttonColour = lit ? 0x96ce83ffu : 0x4f7065ffu;
    // The art is drawn 2 scaled units above the centre of the box.
    const float yy = y - 2 * s, buttonTop = yy - s * hOf(button) / 2, buttonBottom = buttonTop + bh;
    auto centredX = [&](const AtlasTex* t) { return x - wOf(t) * s / 2; };
    displaySpriteClipped(button, centredX(button), buttonTop, z, s, s, buttonColour);
    if (!pressed) {
        displaySpriteClipped(highlight, centredX(highlight), buttonTop, z, s, s, 0xffffffffu);
        displaySpriteClipped(shadow, centredX(shadow), buttonBottom + s - hOf(shadow) * s, z, s, s, 0xffffffffu);
    } else {
        // Pressed, the strips trade places and are turned top to bottom, so the light seems to
        // come from below, and both move down by 3 scaled units.
        flipped(shadow, centredX(shadow), buttonTop + 3 * s, z, s, s, 0xffffffffu, kFlipY);
        flipped(highlight, centredX(highlight), buttonBottom + s - hOf(highlight) * s + 3 * s, z, s, s, 0xffffffffu,
                kFlipY);
    }
    const float sink = pressed ? 2 * s : 0;
    const int mirror = direction == 0 ? kFlipX : 0;
    flipped(inside, centredX(inside), yy - hOf(inside) * s / 2 + sink, z + 1, s, s, arrowColour, mirror);
    flipped(outline, centredX(outline), yy - hOf(outline) * s / 2 + sink, z, s, s, 0x0f1817ffu, mirror);
    return mouseClickHit(&box, kMouseButtonLeft);
}

// Here (x, y) is the top left corner, and the arrow's height is the height of the area that
// reacts. Side 0 puts the arrow at the left, any other value at the right.
bool drawArrowLink(const char* label, float x, float y, float z, float s, float width, int arrowSide) {
    AtlasTex* bar = uiArt("barfaded");
    AtlasTex* arrow = uiArt("arrowbutton");
    const float ah = hOf(arrow) * s, aw = wOf(arrow) * s;
    CBox box;
    BuildCBox(&box, x, y, width, ah);
    const bool over = mouseCollision(&box);
    const float sink = over && mouseIsDown(kMouseButtonLeft) ? 2 * s : 0;
    const uint32_t barColour = over ? 0x6bada1ffu : 0x4b8d81ffu, text = over ? 0xe6febaffu : 0xbff897ffu;
    const float midY = y + ah / 2;
    if (arrowSide == 0) {
        displaySpriteClipped(bar, x, midY - hOf(bar) * s / 2, z, s, s, barColour);
        // The arrow button is placed by its centre, hence half its width. Its result is dropped,
        // because the click is taken from the whole bar at the end.
        drawArrowButton(x + aw / 2 - s, midY + sink, z, s, 0, over);
        uiTextPrint(kUiFontTitle, x + aw + 10 * s, midY + sink, z, s, s, kUiPrintCentreY, text, text, label);
    } else {
        flipped(bar, x + width - wOf(bar) * s, midY - hOf(bar) * s / 2, z, s, s, barColour, kFlipX);
        drawArrowButton(x + width - aw / 2 + s, midY + sink, z, s, 1, over);
        const float labelW = uiTextWidth(kUiFontTitle, s, label);
        // The label is set back by its measured width so that it ends 10 before the arrow's space:
        // with width 200, arrow 30, label 50 and scale 1 it runs from x + 110 to x + 160.
        uiTextPrint(kUiFontTitle, x + width - 10 * s - aw - labelW, midY + sink, z, s, s, kUiPrintCentreY, text, text,
                    label);
    }
    return mouseClickHit(&box, kMouseButtonLeft);
}

bool drawSmallButton(const char* caption, float x, float y, float z, float width, float height, float s) {
    AtlasTex* E = uiArt("generic_button_004_end");
    AtlasTex* hlEnd = uiArt("generic_button_004_highlight_end");
    AtlasTex* hlMid = uiArt("generic_button_004_highlight_mid");
    AtlasTex* shEnd = uiArt("generic_button_004_shadow_end");
    AtlasTex* shMid = uiArt("generic_button_004_shadow_mid");
    CBox box;
    BuildCBox(&box, x, y, width, height);
    const bool over = mouseCollision(&box);
    const bool pressed = over && mouseIsDown(kMouseButtonLeft);
    // The scale of the body, which is full under the mouse and 0.8 at rest. The caption keeps its
    // own scale.
    const float k = over ? 1.0f : 0.8f;
    const float t = y + s * hOf(E) / 2;
    const float T = over ? t : t + 1;
    uiTextOutline(kUiFontDefault, false);
    uiTextPrint(kUiFontDefault, x + width / 2, t + s * hOf(E) / 2 + (pressed ? 2 * s : 0), z + 2, s, s, kUiPrintCentre,
                0x000000ffu, 0x000000ffu, caption);
    // The outline is a setting of the font, not of this one print, so it has to be switched back
    // on or later text in that font would lose it.
    uiTextOutline(kUiFontDefault, true);
    const uint32_t body = 0xa2e7eeffu, lit = 0xffffffffu, dark = 0x000000ffu;
    const int v = pressed ? kFlipY : 0;
    const float ys = hOf(E) > 0 ? k * height / hOf(E) : 0;
    flipped(E, x, T, z, k, ys, body, 0);
    flipped(hlEnd, x, T - 1, z, k, ys, lit, v);
    flipped(shEnd, x, T + 1, z, k, ys, dark, v);
    // The middle takes up what the ends give away, so the total width stays the same: with width
    // 100 and ends 10 wide it is 84 at rest and 80 under the mouse.
    const float midW = width - 2 * k * wOf(E);
    drawWhiteRect(x + k * wOf(E), T, z, midW, k * height, body, false);
    flipped(hlMid, x + k * wOf(E), T - 1, z, wOf(hlMid) > 0 ? midW / wOf(hlMid) : 0,
            hOf(hlMid) > 0 ? k * height / hOf(hlMid) : 0, lit, v);
    flipped(shMid, x + k * wOf(E), T + 1, z, wOf(shMid) > 0 ? midW / wOf(shMid) : 0,
            hOf(shMid) > 0 ? k * height / hOf(shMid) : 0, dark, v);
    const float rx = x + width - k * wOf(E);
    flipped(E, rx, T, z, k, ys, body, kFlipX | v);
    flipped(hlEnd, rx, T - 1, z, k, ys, lit, kFlipX | v);
    flipped(shEnd, rx, T + 1, z + 50, k, ys, dark, kFlipX | v);
    return mouseClickHit(&box, kMouseButtonLeft);
}

// Here (x, y) is the centre of the bar. The click is reported whether or not hoverHighlight is
// set; that flag governs the look alone.
bool drawHeaderBar(const char* caption, float x, float y, float z, float width, float s, bool bright,
                   bool hoverHighlight) {
    AtlasTex* L = keep(&s_kept.headerL, "Header_bar_002_L");
    AtlasTex* M = keep(&s_kept.headerMid, "Header_bar_002_MID");
    AtlasTex* R = keep(&s_kept.headerR, "Header_bar_002_R");
    AtlasTex* FL = keep(&s_kept.headerFrameL, "Header_bar_002_frame_L");
    AtlasTex* FM = keep(&s_kept.headerFrameMid, "Header_bar_002_frame_MID");
    AtlasTex* FR = keep(&s_kept.headerFrameR, "Header_bar_002_frame_R");
    CBox box;
    BuildCBox(&box, x - width / 2, y - s * hOf(L) / 2, width, s * hOf(L));
    uint32_t bar = bright ? 0x85cbcbffu : 0x6a9a9affu, text = bright ? 0xbff897ffu : 0xb6f7f7ffu;
    if (hoverHighlight && mouseCollision(&box)) {
        bar = 0xa5ebfbffu;
        text = 0xe6febaffu;
        // Applied after the box was built, so the area that reacts does not change as the bar
        // swells. The width is fixed, so the growth shows in the height, the ends and the text.
        s *= 1.01f;
    }
    const float left = x - width / 2, right = x + width / 2;
    const float run = width - s * (wOf(L) + wOf(R));
    // Draws one row of three pieces. The joints are taken from the bar's own ends L and R for both
    // rows, so the frame's middle and right piece start where the bar's do. Each middle is
    // stretched by its own width.
    auto row = [&](AtlasTex* l, AtlasTex* m, AtlasTex* r) {
        displaySpriteClipped(l, left, y - s * hOf(l) / 2, z, s, s, bar);
        displaySpriteClipped(m, left + s * wOf(L), y - s * hOf(m) / 2, z, wOf(m) > 0 ? run / wOf(m) : 0, s, bar);
        displaySpriteClipped(r, right - s * wOf(R), y - s * hOf(r) / 2, z, s, s, bar);
    };
    // The bar goes first and the frame over it, both at the same z and in the same colour.
    row(L, M, R);
    row(FL, FM, FR);
    // A caption that is a message key is shown as its sentence.
    caption = localizedCaption(caption);
    uiTextPrint(kUiFontTitle, x, y, z + 1, 0.9f * s, 0.9f * s, kUiPrintCentre, text, text, caption);
    return mouseClickHit(&box, kMouseButtonLeft);
}

// Draws just the field's background, in pieces around (x, y) as the top left corner, and returns
// whether it was clicked; the text is the caller's to draw.
bool drawTextField(float x, float y, float z, float w, float h, float s, int style) {
    AtlasTex* corner = keep(&s_kept.fieldCorner, "TextField_corner");
    AtlasTex* LCS = keep(&s_kept.fieldLCS, "TextField_L_corner_shadow");
    AtlasTex* TMS = keep(&s_kept.fieldTMS, "TextField_top_mid_shadow");
    AtlasTex* RCS = keep(&s_kept.fieldRCS, "TextField_R_corner_shadow");
    AtlasTex* LMS = keep(&s_kept.fieldLMS, "TextField_L_mid_shadow");
    AtlasTex* RMS = keep(&s_kept.fieldRMS, "TextField_R_mid_shadow");
    AtlasTex* LCH = keep(&s_kept.fieldLCH, "TextField_L_corner_highlight");
    AtlasTex* BMH = keep(&s_kept.fieldBMH, "TextField_btm_mid_highlight");
    AtlasTex* RCH = keep(&s_kept.fieldRCH, "TextField_R_corner_highlight");
    CBox box;
    BuildCBox(&box, x, y, w, h);
    uint32_t F = style == 0 ? 0x122323ccu : style == 1 ? 0x1c515fccu : 0x333333ffu;
    // Styles 0 to 2 brighten under the mouse, while 3 and above keep the plain grey of style 2.
    if (style <= 2 && mouseCollision(&box)) F = style == 2 ? 0x555555ffu : 0x2c616fccu;
    const uint32_t white = 0xffffffffu;
    auto stretchX = &artStretchX;
    auto stretchY = &artStretchY;
    // One corner picture serves all four corners, flipped as needed and tinted with the field's
    // colour. The white shading pieces are laid over it.
    displaySpriteClipped(corner, x, y, z, s, s, F);
    displaySpriteClipped(LCS, x, y, z, s, s, white);
    const float topW = w - s * (wOf(LCS) + wOf(RCS));
    drawWhiteRect(x + s * wOf(LCS), y, z, topW, s * hOf(LCS), F, false);
    displaySpriteClipped(TMS, x + s * wOf(LCS), y, z, stretchX(topW, TMS), s, white);
    // The corner is placed by the width of the shadow piece that covers it, so the two pictures
    // need matching sizes to line up.
    flipped(corner, x + w - s * wOf(RCS), y, z, s, s, F, kFlipX);
    displaySpriteClipped(RCS, x + w - s * wOf(RCS), y, z, s, s, white);
    // The sides fill the height between the top shadow corners and the bottom highlight corners.
    const float sideH = h - s * (hOf(LCS) + hOf(LCH));
    displaySpriteClipped(LMS, x, y + s * hOf(LCS), z, s, stretchY(sideH, LMS), white);
    drawWhiteRect(x, y + s * hOf(LCS), z, w, sideH, F, false);
    displaySpriteClipped(RMS, x + w - s * wOf(RMS), y + s * hOf(RCS), z, s,
                         stretchY(h - s * (hOf(RCS) + hOf(RCH)), RMS), white);
    flipped(corner, x, y + h - s * hOf(LCH), z, s, s, F, kFlipY);
    displaySpriteClipped(LCH, x, y + h - s * hOf(LCH), z, s, s, white);
    const float bottomW = w - s * (wOf(LCH) + wOf(RCH));
    drawWhiteRect(x + s * wOf(LCH), y + h - s * hOf(LCH), z, bottomW, s * hOf(LCH), F, false);
    // The strip hangs from the bottom edge by its own height, which may differ from that of the
    // corners.
    displaySpriteClipped(BMH, x + s * wOf(LCH), y + h - s * hOf(BMH), z, stretchX(bottomW, BMH), s, white);
    flipped(corner, x + w - s * wOf(RCH), y + h - s * hOf(RCH), z, s, s, F, kFlipX | kFlipY);
    displaySpriteClipped(RCH, x + w - s * wOf(RCH), y + h - s * hOf(RCH), z, s, s, white);
    return mouseClickHit(&box, kMouseButtonLeft);
}

void buttonsResetArtForTests() {
    // Clearing the flags is enough here, since genericArt then overwrites all six pointers of a
    // style before using them.
    s_genericLoaded[0] = s_genericLoaded[1] = false;
    // These slots have no flags, so the pointers themselves must go back to null for keep to look
    // the art up again.
    s_kept = KeptArt{};
}
