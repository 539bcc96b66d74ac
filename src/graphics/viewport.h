// One rendering of the 3-D scene: camera, projection, rectangle, render target and the passes it
// draws. The main view is one every frame; secondary views use the same record.
#pragma once

#include "system/mathutil.h"

#include <cstdint>

struct PBuffer;
struct BasicTexture;

inline constexpr int kViewportKindMain = 1;
inline constexpr int kViewportKindShadowFirst = 2;  // shadow-map cascades 2..5
inline constexpr int kViewportKindShadowLast = 5;
inline constexpr int kViewportKindSpecialMain = 9;  // a load-only or special main view
inline constexpr int kViewportMaxClipPlanes = 6;

// Clear-mask bits of a secondary view (render command 4's).
inline constexpr int kViewportClearDepth = 0x2;
inline constexpr int kViewportClearStencil = 0x4;
inline constexpr int kViewportClearColor = 0x8;

struct Viewport {
    const char* name;
    int kind;
    PBuffer* target;       // its own render target, or null for the main buffer
    bool targetHasStencil;
    Mat4 cameraMatrix;
    float nearPlane, farPlane;
    float lodScale;
    float fov, aspect;
    bool useOwnFovAndAspect;  // keep fov and aspect (the 4:3 screen mapping sets it)
    bool useFrameFov;         // the frame's field of view, not its own
    int x, y, width, height;
    int subX, subY, subWidth, subHeight;  // -1: the full width or height
    bool left_right_set;  // the orthographic box below is given
    float left, right, bottom, top;
    // Passes.
    bool drawSky, drawWorld, drawEntities, drawOpaque, drawAlpha, drawWater, drawStencilShadows;
    bool drawAmbient, drawParticles, drawPre3DText, playerView;
    int specialView;
    bool mirrorX;
    int clipPlaneCount;
    Vec4 clipPlanes[kViewportMaxClipPlanes];
    bool clipPlaneEnabled[kViewportMaxClipPlanes];
    int clearMask;
    BasicTexture* background;  // drawn at once after the clear, or null
};

// The defaults a view starts from: every pass off, "nearz"/"farz", lod scale 1, no target.
void viewportInit(Viewport* viewport, const char* name, int width, int height);
