// Image buttons and small controls.
#include "ui/uibutton.h"

#include "graphics/atlas.h"
#include "ui/uiart.h"
#include "ui/uiframe.h"
#include "ui/sprite.h"
#include "widgets/uibox.h"
#include "widgets/uimouse.h"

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
