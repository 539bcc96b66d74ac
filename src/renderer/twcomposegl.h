// The editor's GL preview of layer compositing ("usegl"): the main thread draws each layer with
// the render thread into a canvas-sized off-screen target and reads it back; blends, filters
// and the result stay those of the software compositor.
#pragma once

#include <cstdint>
#include <vector>

#include "renderthread/rttwgl.h"

// One layer's drawing: the pictures (owned copies) and the quads that use them.
struct TwGlDrawing {
    std::vector<std::vector<uint8_t>> pixels;
    std::vector<RtTwGlImage> images;
    std::vector<RtTwGlQuad> quads;

    // A copy of a width x height picture whose rows are pitch bytes apart; answers its index.
    int addImage(const uint8_t* rgba, int width, int height, int pitch);
    void addQuad(int image, int kind, float x, float y, float width, float height, float u1, float v1,
                 const uint32_t colours[4], float pivotX, float pivotY, float degrees);
};

// Makes the canvas-sized off-screen target current ("Initializing...").
void twGlBegin(int canvasWidth, int canvasHeight);
// Draws one layer inside render commands 21 and 22 and reads the target into dest (canvas
// sized, row 0 on top: GL's bottom-first rows are flipped).
void twGlDrawLayer(const TwGlDrawing& drawing, int canvasWidth, int canvasHeight, int clipWidth, int clipHeight,
                   uint8_t* dest);
// The window becomes the render target again, with the frame's 2-D screen and viewport.
void twGlEnd();
