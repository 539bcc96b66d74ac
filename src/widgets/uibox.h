// Interface rectangles: UIBox (origin and size) and CBox (corners), in reference units with y
// growing downward, their conversions, overlap, growth and keep-inside, and pooled boxes.
#pragma once

#include <cstdint>

struct UIBox {
    float x, y, width, height;
};

struct CBox {
    float lx, ly, hx, hy;
};

// Sides for uiBoxAlter.
inline constexpr int kUIBoxAlterLeft = 1;
inline constexpr int kUIBoxAlterTop = 2;
inline constexpr int kUIBoxAlterRight = 4;
inline constexpr int kUIBoxAlterBottom = 8;

// From the pool "UIBox" (128 a chunk), zeroed; a null free is ignored.
UIBox* uiBoxAlloc();
void uiBoxFree(UIBox* box);

void uiBoxSet(UIBox* box, float x, float y, float width, float height);
// Negative sizes made positive, the origin moved by them.
void uiBoxNormalize(UIBox* box);
void uiBoxToCorners(const UIBox* box, CBox* out);
void uiBoxFromCorners(UIBox* out, const CBox* corners);
// Normalises both in place; touching edges intersect.
bool uiBoxIntersects(UIBox* a, UIBox* b);
bool uiBoxContains(const UIBox* outer, const UIBox* inner);
// Moves the flagged sides outward by size * scale (inward when negative, never past the
// opposite side), in the order left, top, right, bottom.
void uiBoxAlter(UIBox* box, int size, int scale, int flags);
// Moves the box, keeping its size, to lie inside bounds (left or top edge when it is larger).
void uiBoxConstrain(UIBox* box, const UIBox* bounds);
// The box of something drawn at x, y with size width, height under the sprite position mode.
void uiBoxFromScreen(UIBox* out, float x, float y, float width, float height);

// Mouse tests; each normalises the box in place (null: false).
bool uiMouseClickHitBox(UIBox* box);   // a right-button click inside
bool uiMouseUpHitBox(UIBox* box);      // a left-button release inside
bool uiMouseCollisionBox(UIBox* box);  // the mouse is over it and nothing above

// A one-unit border inside the box's edges at layer z; fill 0 leaves the inside empty. Draws
// through the frame drawing hook (nothing until frames are built).
void uiBoxDrawBorder(UIBox* box, int z, uint32_t colour, uint32_t fillColour);

// Corner-box shortcuts.
inline void BuildCBox(CBox* box, float x, float y, float width, float height) {
    *box = {x, y, x + width, y + height};
}
inline float CBoxWidth(const CBox* box) { return box->hx - box->lx; }
inline float CBoxHeight(const CBox* box) { return box->hy - box->ly; }
inline void CBoxToPoints(const CBox* box, float* x0, float* y0, float* x1, float* y1) {
    *x0 = box->lx;
    *y0 = box->ly;
    *x1 = box->hx;
    *y1 = box->hy;
}
inline void CBoxFromPoints(CBox* box, float x0, float y0, float x1, float y1) { *box = {x0, y0, x1, y1}; }

// Frame borders are drawn by the frame module of the interface; it installs this.
using UIBoxBorderFn = void (*)(float lx, float ly, float hx, float hy, float z, uint32_t colour,
                               uint32_t fillColour, float thickness);
void uiBoxSetBorderDrawer(UIBoxBorderFn draw);
