// Filled 2-D rectangles of the frame: the renderer-side box of two corners and four corner
// colours, the font code's debug boxes moved by an offset, and the shell's squares. They are
// drawn over everything else in the frame's 2-D stage and then forgotten.
#pragma once

#include <cstdint>

inline constexpr int kFrameBoxMax = 1024;  // boxes of one frame; more are dropped

// x, y, width and height in screen pixels, then the corner colours in drawFilledBox's order
// (0xRRGGBBAA: top-left, top-right, bottom-right, bottom-left).
struct ColorBox {
    float x, y, width, height;
    uint32_t rgba[4];
};

// A box between two corners, whatever their order.
void drawFilledBox(int x0, int y0, int x1, int y1, const uint32_t rgba[4]);
// The record's box moved by (dx, dy): left and right the smaller and larger of x + dx and
// x + dx + width, each edge truncated toward zero.
void drawColorBox(const ColorBox* box, float dx, float dy);

// The frame's boxes so far (tests), and the 2-D stage's step that draws and forgets them.
int frameBoxCount();
bool frameBoxAt(int index, int out[4], uint32_t rgba[4]);
void frameBoxesFlush();
void frameBoxesReset();
