// The text-on-texture editor's GL preview: one layer of a layout drawn with GL into the current
// render target (a canvas-sized off-screen target), images as textured quads with corner
// colours, glyphs additively, each rotated about its layer's position. The main thread reads the
// target back afterwards.
#pragma once

#include <cstdint>

// How a quad meets what is under it.
inline constexpr int32_t kRtTwGlImage = 0;  // alpha-saturate source by destination alpha
inline constexpr int32_t kRtTwGlGlyph = 1;  // alpha tested, added

// Tightly packed RGBA, row 0 the picture's top row.
struct RtTwGlImage {
    const uint8_t* pixels;
    int32_t width, height;
};

// In canvas pixels, y downwards; texture coordinates past 1 repeat the picture (tiling).
struct RtTwGlQuad {
    int32_t image;
    int32_t kind;
    float x, y, width, height;
    float u0, v0, u1, v1;
    uint8_t rgba[4][4];  // top-left, top-right, bottom-right, bottom-left
    float pivotX, pivotY, degrees;
};

// The main thread keeps the images and quads until the queue is flushed.
struct RtTwGlLayer {
    int32_t canvasWidth, canvasHeight;
    int32_t clipWidth, clipHeight;  // the layout's part of the canvas
    int32_t imageCount, quadCount;
    const RtTwGlImage* images;
    const RtTwGlQuad* quads;
};

// Render thread, between render commands 21 and 22: clears the target to transparent black and
// draws the quads.
void rtTexWordGlDrawLayer(const RtTwGlLayer& layer);
// The same, as the function of a call command (id 2) whose bytes are one RtTwGlLayer.
void rtTexWordGlDrawLayerCall(void* data);
// Render thread: source-alpha blending and the alpha test as the default state has them.
void rtTexWordGlRestoreState();
