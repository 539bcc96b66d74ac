// The payloads of the small frame commands: clearing, projection, viewport, fog, clear colour,
// frame-buffer read-back, stencil, clip planes, the debug primitives and the stored words.
#pragma once

#include <cstdint>

// Render command 4.
inline constexpr int32_t kRtClearSetBlack = 0x1;
inline constexpr int32_t kRtClearDepth = 0x2;
inline constexpr int32_t kRtClearStencil = 0x4;
inline constexpr int32_t kRtClearColor = 0x8;
inline constexpr int32_t kRtClearDepthToZero = 0x10;

struct RtViewportCmd {
    int32_t x, y, width, height, scissor;
};

struct RtFogCmd {
    float start, end, red, green, blue;
    int32_t flags;  // 0x1: the colour is valid
};
inline constexpr int32_t kRtFogColorValid = 0x1;

struct RtClearColorCmd {
    float red, green, blue;
};

// Render command 12. The destination stays the main thread's: it reads it after a flush.
enum RtReadKind : int32_t {
    kRtReadRgb = 1,
    kRtReadRgba = 2,
    kRtReadDepthUint = 3,
    kRtReadStencilUint = 4,
    kRtReadDepthFloat = 5,
};
struct RtReadFrameBufferCmd {
    int32_t x, y, width, height;
    void* destination;  // width x height pixels of the kind
    int32_t kind;
};

struct RtImageQuadCmd {
    int32_t update, width, height, unused;
    const void* pixels;  // RGBA, or null
    int32_t top, left, bottom, right;
};

// Render commands 27 to 30; colours 0xAARRGGBB.
struct RtDebugPrimitive {
    float x1, y1, z1, x2, y2, z2, x3, y3, z3;
    uint32_t color1, color2, color3, color4;
    float width;
};
static_assert(sizeof(RtDebugPrimitive) == 56, "the debug primitive record is 56 bytes");

struct RtStencilCmd {
    int32_t enable, mode, reference;  // mode 1 replace, 2 increment
};

struct RtClipPlanesCmd {
    int32_t count;  // low 3 bits used
    float planes[7][4];
};

struct RtFrameSettingsCmd {
    int32_t frameNumber;
    uint32_t settings;  // byte 0 sliClear, byte 1 sliFBOs, byte 2 sliLimit
};

// What render command 12 needs of an off-screen render target (filled by the render-target
// code while one is current).
struct RtReadTarget {
    int samples;
    uint32_t depthInternalFormat, depthFormat, depthType;
    // Copies (x, y, width, height) of its colour or depth buffer into the bound 2-D texture at
    // the same place.
    void (*copyToBoundTexture)(int x, int y, int width, int height, bool depth);
};
void rtSetReadTarget(const RtReadTarget* target);  // null: the window
// The view matrix the 3-D debug primitives use (the frame's lighting block sets it).
void rtSetDebugViewMatrix(const float view[16]);
