// Interface rectangles and the pool of long-lived boxes.
#include "widgets/uibox.h"

#include "core/mempool.h"
#include "ui/screenscale.h"
#include "widgets/uimouse.h"

#include <algorithm>
#include <cmath>

namespace {

// Does the rectangle arithmetic behind interface layout and mouse tests. The functions work in
// place on boxes the caller owns, and most of them ignore null. Edge arithmetic only holds for
// sizes that are not negative, so overlap, growth and the mouse tests normalise first, which the
// caller sees in its own box. The mouse tests then turn the box into corners for the mouse code.
// The pool and the border drawer are the only shared state.
MemoryPool* s_boxPool = nullptr;
UIBoxBorderFn s_drawBorder = nullptr;

// On null it returns false and leaves out unfilled, so callers must test the result before reading
// the corners; their && does that.
bool toHitBox(UIBox* box, CBox* out) {
    if (!box) return false;
    uiBoxNormalize(box);
    uiBoxToCorners(box, out);
    return true;
}

}  // namespace

UIBox* uiBoxAlloc() {
    // The pool is made by the first allocation, so no start-up call is needed and a free before
    // that does nothing.
    if (!s_boxPool) {
        s_boxPool = createMemoryPool("UIBox", __FILE__, __LINE__);
        initMemoryPool(s_boxPool, sizeof(UIBox), 128);
    }
    return static_cast<UIBox*>(mpAlloc(s_boxPool));
}

void uiBoxFree(UIBox* box) {
    if (box && s_boxPool) mpFree(s_boxPool, box);
}

void uiBoxSet(UIBox* box, float x, float y, float width, float height) {
    if (box) *box = {x, y, width, height};
}

void uiBoxNormalize(UIBox* box) {
    if (!box) return;
    // A box with y 10 and height -4 becomes y 6 and height 4, covering the same area.
    if (box->height < 0) {
        box->y += box->height;
        box->height = -box->height;
    }
    if (box->width < 0) {
        box->x += box->width;
        box->width = -box->width;
    }
}

void uiBoxToCorners(const UIBox* box, CBox* out) {
    if (box && out) *out = {box->x, box->y, box->x + box->width, box->y + box->height};
}

void uiBoxFromCorners(UIBox* out, const CBox* corners) {
    if (out && corners) *out = {corners->lx, corners->ly, corners->hx - corners->lx, corners->hy - corners->ly};
}

bool uiBoxIntersects(UIBox* a, UIBox* b) {
    if (!a || !b) return false;
    uiBoxNormalize(a);
    uiBoxNormalize(b);
    return a->x + a->width >= b->x && a->y + a->height >= b->y && b->x + b->width >= a->x &&
           b->y + b->height >= a->y;
}

bool uiBoxContains(const UIBox* outer, const UIBox* inner) {
    if (!outer || !inner) return false;
    // Shared edges count as inside, so a box contains itself. Neither box is normalised here, so
    // both need sizes that are not negative.
    return inner->x >= outer->x && inner->y >= outer->y &&
           inner->x + inner->width <= outer->x + outer->width &&
           inner->y + inner->height <= outer->y + outer->height;
}

void uiBoxAlter(UIBox* box, int size, int scale, int flags) {
    if (!box) return;
    uiBoxNormalize(box);
    const float amount = float(size * scale);
    if (flags & kUIBoxAlterLeft) {
        // The left side stops at the right edge.
        const float right = box->x + box->width;
        // With x 0, width 20 and amount -30, x would reach 30 but stops at the right edge, 20,
        // leaving width 0.
        box->x = std::min(box->x - amount, right);
        box->width = right - box->x;
    }
    if (flags & kUIBoxAlterTop) {
        const float bottom = box->y + box->height;
        box->y = std::min(box->y - amount, bottom);
        box->height = bottom - box->y;
    }
    // Uses the width the left side has already changed. Shrinking x 0, width 20 by 15 on both
    // sides gives x 15, width 5, then width 0.
    if (flags & kUIBoxAlterRight) box->width = std::max(box->width + amount, 0.0f);
    if (flags & kUIBoxAlterBottom) box->height = std::max(box->height + amount, 0.0f);
}

void uiBoxConstrain(UIBox* box, const UIBox* bounds) {
    if (!box || !bounds) return;
    const float overRight = box->x + box->width - (bounds->x + bounds->width);
    if (overRight > 0) box->x -= overRight;
    const float overBottom = box->y + box->height - (bounds->y + bounds->height);
    if (overBottom > 0) box->y -= overBottom;
    // The near edges are settled last, so they win when the box is too large. In bounds 0 to 100,
    // a box at 10 of width 120 moves to -20, then back to 0.
    box->x = std::max(box->x, bounds->x);
    box->y = std::max(box->y, bounds->y);
}

void uiBoxFromScreen(UIBox* out, float x, float y, float width, float height) {
    if (!out) return;
    CBox corners;
    cornerBoxFromScreen(&corners, x, y, width, height);
    uiBoxFromCorners(out, &corners);
}

bool uiMouseClickHitBox(UIBox* box) {
    CBox hit;
    return toHitBox(box, &hit) && mouseClickHit(&hit, kMouseButtonRight);
}

bool uiMouseUpHitBox(UIBox* box) {
    CBox hit;
    return toHitBox(box, &hit) && mouseUpHit(&hit, kMouseButtonLeft);
}

bool uiMouseCollisionBox(UIBox* box) {
    CBox hit;
    return toHitBox(box, &hit) && mouseCollision(&hit);
}

void uiBoxSetBorderDrawer(UIBoxBorderFn draw) { s_drawBorder = draw; }

void uiBoxDrawBorder(UIBox* box, int z, uint32_t colour, uint32_t fillColour) {
    if (!box || !s_drawBorder) return;
    CBox corners;
    uiBoxToCorners(box, &corners);
    s_drawBorder(corners.lx, corners.ly, corners.hx, corners.hy, float(z), colour, fillColour, 1.0f);
}
