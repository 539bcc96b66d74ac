// A square facing the eye as a memory-mode model record, and occluding squares drawn through
// render command 30 in view space (the render thread's debug view matrix starts as identity):
// what the sun-visibility tests hide the sun behind.
#pragma once

#include "renderthread/rdrcmd.h"
#include "renderthread/rtframe.h"
#include "renderthread/rtqueue.h"
#include "renderthread/rtvbo.h"

#include <cstdint>

namespace vtrtest {

struct ViewSquare {
    float positions[12];
    float texCoords[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    uint32_t tris[6] = {0, 1, 2, 0, 2, 3};
    VboTexGroup group{0, 2};
    VBO v{};
    explicit ViewSquare(float half)
        : positions{-half, -half, 0, half, -half, 0, half, half, 0, -half, half, 0} {
        v.positions = positions;
        v.texCoords0 = texCoords;
        v.triIndices = tris;
        v.texGroups = &group;
        v.texGroupCount = 1;
        v.triCount = 2;
        v.vertexCount = 4;
    }
};

// An opaque grey rectangle (x0, y0)-(x1, y1) at view depth z (negative: in front of the eye).
inline void drawOccluder(float x0, float y0, float x1, float y1, float z) {
    RtDebugPrimitive p{};
    p.color1 = p.color2 = p.color3 = 0xff808080u;
    const float corners[2][9] = {{x0, y0, z, x1, y0, z, x1, y1, z}, {x0, y0, z, x1, y1, z, x0, y1, z}};
    for (const float* c : corners) {
        p.x1 = c[0], p.y1 = c[1], p.z1 = c[2];
        p.x2 = c[3], p.y2 = c[4], p.z2 = c[5];
        p.x3 = c[6], p.y3 = c[7], p.z3 = c[8];
        rdrQueue(RDRCMD_DRAW_TRIANGLE_3D, &p, sizeof p);
    }
}

// A 90-degree view (across the window's height) of depth 1..100 over a window of width x height,
// cleared to the colour with the given clear bits.
inline void beginViewScene(int width, int height, const RtClearColorCmd& clearColour, uint32_t clearBits) {
    rdrQueueCmd(RDRCMD_SET_DEFAULT_STATE);
    const RtViewportCmd whole{0, 0, width, height, 0};
    rdrQueue(RDRCMD_SET_VIEWPORT, &whole, sizeof whole);
    const float n = 1, f = 100, aspect = float(width) / float(height);
    const float projection[16] = {1 / aspect, 0, 0, 0, 0, 1, 0, 0, 0, 0, -(f + n) / (f - n), -1,
                                  0, 0, -2 * f * n / (f - n), 0};
    rdrQueue(RDRCMD_SET_PROJECTION, projection, sizeof projection);
    rdrQueue(RDRCMD_SET_CLEAR_COLOR, &clearColour, sizeof clearColour);
    rdrQueue4(RDRCMD_CLEAR, clearBits);
}

}  // namespace vtrtest
