// Render-thread state that several render-thread modules share: what the small frame commands
// store for others to read. Touched only on the render thread (or inline on the main thread).
#pragma once

#include <cstdint>

struct PBuffer;

// Render command 91: the grab rings and reflection targets the water draw samples.
struct RtWaterTextures {
    int32_t colorCount;
    uint32_t color[4];
    int32_t depthCount;
    uint32_t depth[4];
    PBuffer* waterReflection;     // or null
    PBuffer* buildingReflection;  // or null
    int32_t textureWidth, textureHeight, copyWidth, copyHeight;
};

// Render command 93: the planar-reflection planes in view space and which were active.
struct RtReflectionParams {
    float buildingPlane[4];
    float waterPlane[4];
    uint8_t buildingActive, waterActive, reserved[2];
};
static_assert(sizeof(RtReflectionParams) == 36, "the reflection block is 36 bytes");

// RtState::passType of a planar-reflection view.
inline constexpr int kRtPassReflection = 7;

struct RtState {
    // Render command 76: the frame number, and byte 0 sliClear, byte 1 sliFBOs, byte 2 sliLimit.
    uint32_t frameNumber = 0;
    uint32_t frameSettings = 0;
    int viewportWidth = 0, viewportHeight = 0;
    float savedProjection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    void* perfTestRecord = nullptr;
    int maxAnisotropy = 1;
    RtWaterTextures grabRecord = {};
    RtReflectionParams reflectionParams = {};
    int preserveAlpha = 0;
    // The lighting block's flags word (bit 8: colour writes off) and pass-type word (the view
    // type: kRtPassReflection for a planar reflection).
    uint32_t lightingFlags = 0;
    int passType = 0;
    // The render features in force (the main thread's decision) and the "Projection Clipping
    // Mode" setting (0 none, 1 skinned only, 2 all).
    uint32_t featuresEnabled = 0;
    int projectionClipMode = 0;
    // The renderer's white default texture (0 until the texture library made it).
    uint32_t defaultTexture = 0;
    // Vertex colours uploaded as three floats (render command 44) instead of four bytes.
    bool floatVertexColors = false;
    // The render size the 2-D passes map to: the window's, or a render target's while one is
    // current (0: the viewport's).
    int renderWidth = 0, renderHeight = 0;
};

RtState& rtState();

inline int rtSliLimit() {
    return int((rtState().frameSettings >> 16) & 0xff);
}

inline int rtSliClear() {
    return int(rtState().frameSettings & 0xff);
}

// Per-GPU copies of the frame-buffer targets: 1 to 4.
inline int rtSliFbos() {
    const int n = int((rtState().frameSettings >> 8) & 0xff);
    return n < 1 ? 1 : n > 4 ? 4 : n;
}

inline int rtRenderWidth() {
    return rtState().renderWidth ? rtState().renderWidth : rtState().viewportWidth;
}

inline int rtRenderHeight() {
    return rtState().renderHeight ? rtState().renderHeight : rtState().viewportHeight;
}
