// The cloth draw request: a cloth node's current level becomes render command 85 (and, while
// debug drawing is asked for, render command 2 with the render thread's cloth debug draw).
#pragma once

#include <cstdint>

#include "renderthread/rtcloth.h"

struct GfxNode;
struct TexBind;

// What the cloth code tells of a node's cloth object at its current level of detail.
struct RdrClothSource {
    RtClothGrid grid;          // with the render mesh (null: nothing to draw)
    const float* particles;    // grid.particleCount x 3 floats, relative to origin
    const float* extraVectors;  // grid.particleCount x 3 floats, or null
    float origin[3];           // world space
    void* renderData;          // what the render thread rebuilds the mesh from
    TexBind* sides[2];         // the front and back bindings (null: untextured)
    uint32_t debugBits;        // the cloth's own debug bits of the flag word (bit 0: its shapes)
};
struct RdrClothServices {
    // False when the object has no render mesh at its level or cannot be drawn.
    bool (*source)(void* clothObject, RdrClothSource* out) = nullptr;
};
RdrClothServices& rdrClothServices();

// The debug bits of the flag word from the "wireframe" (0..3) and "gfxdebug" settings.
uint32_t clothDebugBits(int wireframe, int gfxdebug);

// Queues the node's cloth with the blend word (and the debug draw when a debug bit is set).
void clothDrawRequest(GfxNode* node, uint32_t blend);

// The last request's payload (tests): header and positions as queued.
const RtClothCmd* clothLastRequest();
