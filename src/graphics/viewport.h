// One rendering of the 3-D scene: camera, projection, rectangle, render target and the passes it
// draws. The main view is one every frame; secondary views use the same record.
#pragma once

#include "renderthread/rtpbuffer.h"
#include "system/mathutil.h"

#include <cstdint>

struct BasicTexture;

inline constexpr int kViewportKindMain = 1;
inline constexpr int kViewportKindShadowFirst = 2;  // shadow-map cascades 2..5
inline constexpr int kViewportKindShadowLast = 5;
inline constexpr int kViewportKindCubemap = 6;
inline constexpr int kViewportKindWaterReflection = 7;
inline constexpr int kViewportKindPlanarReflection = 8;
inline constexpr int kViewportKindSpecialMain = 9;  // a load-only or special main view
inline constexpr int kViewportKindPortrait = 10;
inline constexpr int kViewportListMax = 32;
inline constexpr int kViewportMaxClipPlanes = 6;

// Clear-mask bits of a secondary view (render command 4's).
inline constexpr int kViewportClearDepth = 0x2;
inline constexpr int kViewportClearStencil = 0x4;
inline constexpr int kViewportClearColor = 0x8;

// Texture targets of a view's render target: a 2-D texture or one face of a cube map.
inline constexpr uint32_t kViewportTexture2D = 0x0DE1;
inline constexpr uint32_t kViewportCubeFaceFirst = 0x8515;
inline constexpr uint32_t kViewportCubeFaceLast = 0x851A;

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
    // Secondary views: drawn in frames where the phase is 0, the phase advancing modulo the interval.
    int renderInterval, phase;
    bool drawPlayer;       // the controlled player's own character (with drawEntities)
    int forcedWorldLod;    // > 0: world models draw that level of detail (1-based)
    int forcedEntityLod;   // becomes "forcelod" while the view draws
    float drawDistance;
    // A false pre-render skips the view this time; a null render draws it with gfxRenderViewport.
    bool (*preRender)(Viewport* viewport);
    void (*render)(Viewport* viewport);
    void (*postRender)(Viewport* viewport);
    void* userData;
    // Render to texture: the options and parameters its target is made with.
    bool renderToTexture;
    bool targetColorTexture;   // flag 16
    bool targetDepthTexture;   // flag 32
    bool targetSecondColor;    // flag 2048 (what the in-place filter draws through)
    bool targetAlpha;          // flag 64
    bool targetMipmap;         // flag 512
    bool floatTarget;          // flag 2 where the card has float targets
    int32_t targetParamA;      // multisamples wanted
    int32_t targetParamB;      // multisamples required (the rest is supersampled)
    int32_t targetParamC;      // stencil bits
    int32_t targetParamD;      // depth bits
    uint32_t targetParamE;     // highest mip level
    uint32_t targetParamF;     // extra colour buffers
    uint32_t textureTarget;    // kViewportTexture2D or a cube-map face
    PBuffer ownTarget;
    PBuffer* sharedTarget;     // several faces or cascades drawing into one target
};

// The defaults a view starts from: every pass off, "nearz"/"farz", lod scale 1, no target.
void viewportInit(Viewport* viewport, const char* name, int width, int height);

// A secondary view's defaults: every pass but water, shadows, particles and text on, a 128 x 128
// target, 90 degrees, interval 1, clear mask 14.
Viewport* viewportInitToDefault(Viewport* viewport);

// Makes the view's render target (or takes its shared one) and points the view at it; waits for
// the render thread. Always true.
bool viewportInitRenderToTexture(Viewport* viewport);
// The same with the view's own target kept in a record its owner holds (not ownTarget).
bool viewportInitRenderToTextureIn(Viewport* viewport, PBuffer* own);
// The flags the view's own target is made with, from its options and the card's features.
uint32_t viewportTargetFlags(const Viewport* viewport);
// Deletes the view's own target; a view drawing into a shared one leaves it alone.
void viewportDeleteRenderTarget(Viewport* viewport);
// A post-render callback (the planar reflections'): the render thread blurs the view's target
// with the reflection filter.
void viewportFilterTargetCallback(Viewport* viewport);

// The frame's list of secondary views, kept in ascending order of kind (a new one goes before
// those of its kind); at most kViewportListMax. The list only points to the views.
bool viewportAdd(Viewport* viewport);
bool viewportRemove(Viewport* viewport);
int viewportCount();
Viewport* viewportAt(int index);
void viewportListReset();  // tests

// Draws every listed view that is due, highest kind first, then restores the frame's camera,
// projection, "lod_scale", "forcelod" and fields of view; the window becomes the target again.
void viewportRenderAll();
// Draws one view now whatever its interval; true when it was drawn.
bool viewportRender(Viewport* viewport);

// The player's view draw bits while a view draws: 1 hides the controlled player's character in
// it. The entity pass reads them.
int gfxPlayerViewDrawBits();
