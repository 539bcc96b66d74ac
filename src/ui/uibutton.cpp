// Image buttons and small controls.
#include "ui/uibutton.h"

#include "graphics/atlas.h"
#include "ui/uiart.h"
#include "ui/uiframe.h"
#include "ui/sprite.h"
#include "widgets/uibox.h"
#include "widgets/uimouse.h"

#include <algorithm>
#include <cmath>

namespace {

// Hover: 1, or 2 when a drag started in the box; the growth of the scales (0.2, 0.1 while the
// left button is held).
int hoverState(const CBox* box, float* growth) {
    if (!mouseCollision(box)) return kButtonNothing;
    *growth = mouseIsDown(kMouseButtonLeft) ? 0.1f : 0.2f;
    return mouseDragHit(box) ? kButtonDrag : kButtonHover;
}

int imageButton(AtlasTex* tex, float x, float y, float z, float xs, float ys, uint32_t colour, uint32_t hover,
                bool enabled, const CBox& box, float rotation, bool dimWhenDisabled) {
    if (!tex) return kButtonNothing;
    if (!enabled) {
        displaySpriteRotatedClipped(tex, x, y, z, xs, ys, dimWhenDisabled ? kDisabledArtColour : colour, rotation);
        return kButtonNothing;
    }
    float growth = 0;
    int result = hoverState(&box, &growth);
    if (result != kButtonNothing) colour = hover;
    // Grown about the centre.
    const float dx = growth * 0.5f * float(tex->width), dy = growth * 0.5f * float(tex->height);
    if (mouseClickHit(&box, kMouseButtonLeft)) result = kButtonClicked;
    displaySpriteRotatedClipped(tex, x - dx, y - dy, z, xs + growth, ys + growth, colour, rotation);
    return result;
}

// A picture centred on (x, y).
void centred(AtlasTex* tex, float x, float y, float z, float scale, uint32_t colour) {
    if (!tex) return;
    displaySpriteClipped(tex, x - float(tex->width) * scale / 2, y - float(tex->height) * scale / 2, z, scale, scale,
                         colour);
}

}  // namespace

int drawSpriteButton(AtlasTex* tex, float x, float y, float z, float xScale, float yScale, uint32_t colour,
                     uint32_t hoverColour, bool enabled) {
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
    if (rotation == quarter || rotation == -quarter) {
        const int tw = tex->width, th = tex->height;
        BuildCBox(&box, x - float((th - tw) / 2), y - float((tw - th) / 2), float(th) * scale, float(tw) * scale);
    } else {
        BuildCBox(&box, x, y, float(tex->width) * scale, float(tex->height) * scale);
    }
    return imageButton(tex, x, y, z, scale, scale, colour, hoverColour, enabled, box, rotation, false);
}

int drawSpriteButtonRotatedArgs(AtlasTex* tex, float x, float y, float z, float scale, uint32_t colour,
                                uint32_t hoverColour, bool enabled) {
    return drawSpriteButtonRotated(colour, tex, x, y, z, scale, hoverColour, enabled, 0);
}

bool drawCloseButton(float x, float y, float z, float scale, uint32_t colour) {
    AtlasTex* bevel = uiArt("Jelly_close_bevel.tga");
    AtlasTex* click = uiArt("Jelly_close_click.tga");
    AtlasTex* rest = uiArt("Jelly_close_rest.tga");
    if (!bevel) return false;
    const float bw = float(bevel->width) * scale, bh = float(bevel->height) * scale, grow = 5 * scale;
    CBox box;
    BuildCBox(&box, x - bw / 2 - grow, y - bh / 2 - grow, bw + 2 * grow, bh + 2 * grow);
    const bool over = mouseCollision(&box);
    if (over && mouseIsDown(kMouseButtonLeft)) centred(click, x, y, z + 3, scale, 0xffffffffu);
    centred(rest, x, y, z + 2, scale, over ? 0xffffffffu : kDisabledArtColour);
    centred(bevel, x, y, z + 1, scale, colour);
    return mouseClickHit(&box, kMouseButtonLeft);
}

int drawCheckbox(int windowId, const CheckboxParams* p) {
    // Windows place check boxes once the window layer exists; until then no window is shown.
    if (!p || windowId != 0) return 0;
    AtlasTex* empty = uiArt("Context_checkbox_empty.tga");
    AtlasTex* filled = uiArt("Context_checkbox_filled.tga");
    if (!empty || !filled) return 0;
    const float s = p->scale, bw = float(empty->width) * s, bh = float(empty->height) * s;
    const int font = p->font == 0 ? kUiFontDemi9 : kUiFontDefault;
    const float labelWidth = uiTextWidth(font, s, p->label);
    uint32_t art = 0xffffffffu, text = p->textColour ? p->textColour : 0xffffffffu;
    if (!p->enabled) {
        art = (art & ~0x77u) | 0x88u;
        text &= ~0x77u;
    }
    const bool on = p->state && *p->state;
    if (on) {
        centred(filled, p->x, p->y, p->z + 1, s, art);
        centred(empty, p->x, p->y, p->z, s, art);
    } else {
        centred(empty, p->x, p->y, p->z + 1, s, art);
    }
    uiTextPrint(font, p->x + bw, p->y, p->z + 1, s, s, kUiPrintCentreY, text, text, p->label);
    CBox hit;
    BuildCBox(&hit, p->x - bw / 2, p->y - bh / 2, labelWidth + bw, bh);
    // On the press, not the release.
    if (!p->enabled || !mouseDownHit(&hit, kMouseButtonLeft)) return 0;
    if (p->state) {
        *p->state = !*p->state;
        if (p->changed) p->changed(*p->state);
    }
    return 1;
}

namespace {

struct GenericArt {
    AtlasTex *end, *mid, *highlightEnd, *highlightMid, *shadowEnd, *shadowMid;
};
GenericArt s_generic[2];
bool s_genericLoaded[2] = {false, false};

const GenericArt& genericArt(bool second) {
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

float wOf(const AtlasTex* t) { return t ? float(t->width) : 0.0f; }
float hOf(const AtlasTex* t) { return t ? float(t->height) : 0.0f; }

}  // namespace

int drawGenericButton(uint32_t custom, const char* caption, const char* iconName, const char* overlayName, float x,
                      float y, float z, float width, float s, int flags) {
    const GenericArt& a = genericArt(flags & kGenericSecondArt);
    const bool disabled = flags & kGenericDisabled, grey = flags & (kGenericDisabled | kGenericGrey);
    uint32_t base = 0x4f7065ffu, hoverBase = 0x96ce83ffu, text = 0xbff897ffu, overlayColour = 0x0f1817ffu,
             iconColour = 0x0f1918ffu, iconHover = 0x55784dffu, hoverText = text;
    if (flags & kGenericCustomColour) {
        base = custom & ~0x77u;
        hoverBase = custom;
        text = hoverText = 0xffffffffu;
        overlayColour = 0x111111ffu;
        iconColour = iconHover = 0;
    }
    if (flags & kGenericWarning) {
        base = 0x7b2609ffu;
        text = 0xff9058ffu;
        overlayColour = 0x692500ffu;
        hoverBase = 0xb73e13ffu;
        hoverText = 0xffff88ffu;
    }
    if (grey) {
        base = hoverBase = 0x888888ffu;
        text = hoverText = 0xaaaaaaffu;
        overlayColour = 0x444444ffu;
        iconHover = iconColour;
    }
    const float endW = wOf(a.end), endH = hOf(a.end);
    CBox box;
    BuildCBox(&box, x - width / 2, y - s * endH / 2, width, s * endH);
    const bool hover = !disabled && mouseCollision(&box);
    if (hover) {
        base = hoverBase;
        iconColour = iconHover;
        text = hoverText;
    }
    const bool pressed = (hover && mouseIsDown(kMouseButtonLeft)) || (flags & kGenericPressed);

    // The pill: ends and middle in the base colour, highlight strips on top and shadows below
    // (swapped and mirrored top to bottom while pressed).
    const float top = y - s * endH / 2, midW = width - 2 * s * endW;
    const float midXs = wOf(a.mid) > 0 ? midW / wOf(a.mid) : 0;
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
        const float hx = p.body == a.mid ? (wOf(p.highlight) > 0 ? midW / wOf(p.highlight) : 0) : s;
        const float sx = p.body == a.mid ? (wOf(p.shadow) > 0 ? midW / wOf(p.shadow) : 0) : s;
        displaySpriteFlippedClipped(p.body, p.x, p.bodyTop, z, p.xs, s, base, p.flip);
        const float upper = p.bodyTop;
        const float lowerH = p.bodyTop + pieceH - hOf(p.shadow) * s, lowerS = p.bodyTop + pieceH - hOf(p.highlight) * s;
        if (!pressed) {
            displaySpriteFlippedClipped(p.highlight, p.x, upper, z, hx, s, 0xffffffffu, p.flip);
            displaySpriteFlippedClipped(p.shadow, p.x, lowerH, z, sx, s, p.shadowColour, p.flip);
        } else {
            displaySpriteFlippedClipped(p.shadow, p.x, upper, z, sx, s, p.shadowColour, p.flip | kFlipY);
            displaySpriteFlippedClipped(p.highlight, p.x, lowerS, z, hx, s, 0xffffffffu, p.flip | kFlipY);
        }
    }

    // Icon and caption.
    const float captionW = uiTextWidth(kUiFontTitle, s, caption);
    float centre = x, reserved = 0;
    AtlasTex* icon = iconName ? uiArt(iconName) : nullptr;
    AtlasTex* overlay = overlayName ? uiArt(overlayName) : nullptr;
    if (icon) {
        const float iw = s * (overlay ? wOf(overlay) : wOf(icon));
        const float beside = std::max(width / 2 - captionW / 2, 30 * s) - s * endW;
        float ix;
        if (flags & kGenericIconRight) {
            ix = x + width / 2 - iw - s * endW / 2;
            if (flags & kGenericIconBesideText) ix -= beside;
            reserved = iw + s * endW / 2;
        } else {
            ix = x - width / 2 + s * endW - iw;
            if (flags & kGenericIconBesideText) ix += beside;
        }
        if (flags & kGenericIconShift) ix += 20 * s;
        if (!(flags & kGenericIconRight)) {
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
        const float room = std::trunc(width - 28 * s - reserved);
        const float wide = uiTextWidth(kUiFontTitle, s, caption);
        if (wide > room && wide > 0) xs = s * room / wide;
        uiTextPrint(kUiFontTitle, centre, y + (pressed ? 2 * s : 0), z, std::max(xs, 0.0f), s, kUiPrintCentre, text,
                    text, caption);
    }
    return !disabled && mouseClickHit(&box, kMouseButtonLeft) ? 1 : 0;
}

void buttonsResetArtForTests() { s_genericLoaded[0] = s_genericLoaded[1] = false; }
