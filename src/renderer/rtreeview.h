// What the render tree reads of the view being built: the graphics frame fills this record before
// it resets and fills the tree for a view (frustum planes, clip planes, view size and fade sizes,
// the scene's render-state word, the draw switches) and reads back what the tree found (the water
// plane, the main reflection plane, the lowest world point). The debug options the tree honours
// live beside it.
#pragma once

#include <cstdint>

inline constexpr int kTreeMaxClipPlanes = 6;

// Bits of the scene's render-state word of the current view.
inline constexpr uint32_t kSceneWaterPlane = 0x1;
inline constexpr uint32_t kSceneStencilShadows = 0x20;
inline constexpr uint32_t kSceneCubemaps = 0x40;
inline constexpr uint32_t kScenePlanarReflections = 0x80;
inline constexpr uint32_t kSceneHighQuality = 0x200;

// View types.
inline constexpr int kViewMain = 1;
inline constexpr int kViewReflection = 7;
inline constexpr int kViewPlaneCut = 8;

// A view-space plane: a point p is inside when n . p - d >= 0.
struct TreePlane {
    float n[3];
    float d;
};

struct TreeClipPlane {
    float plane[4];   // n and d as the render thread takes them
    bool entityOnly;  // the water surface: applies to entity and cloth entries only
};

struct RdrTreeView {
    int viewType = kViewMain;
    bool current = true;        // a view is being drawn (the screen-size fade needs one)
    int width = 0, height = 0;  // pixels
    float fadeOutSize = 0, fullSize = 0;
    float reflectionSizeThreshold = 0;  // view type 7 drops smaller models
    float planeCutoff = 0;              // view type 8
    TreePlane frustum[6] = {};          // near, far, then the four sides
    int frustumCount = 0;
    TreeClipPlane clip[kTreeMaxClipPlanes] = {};
    int clipCount = 0;
    uint32_t renderState = 0;   // kScene*
    bool forceLowQuality = false;
    bool cameraIndoors = false;
    bool baseLoaded = false;    // a supergroup base is loaded: no shadow maps
    bool shadowMapsSuppressed = false;
    bool stencilSuppressed = false;
    int shadowMode = 0;         // of the shadow-map settings
    uint32_t shadowFlags = 0;   // bit 18 upgrade shadowed per pixel, bit 19 always
    int reflectionQuality = 0;
    int waterSetting = 0;
    int gameMode = 0;
    float nightAmount = 0;      // 0..255
    float fogColor[3] = {};
    float camera[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};  // view to world, 3x4
    float view[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};    // world to view, 3x4
    // Draw switches of the view.
    bool drawOpaque = true, drawAlpha = true, drawUnderwater = false, drawWater = false, skip = false;
    bool sortOpaque = true, sortAlpha = true;

    // Results of the adds (the frame resets them per frame).
    float waterScore = -3.4e38f;
    float waterPlane[4] = {};
    float reflectionScore = -3.4e38f;
    float reflectionPlane[4] = {};
    float reflectionCorners[4][3] = {};
    float lowestPoint = 8e16f;
};
RdrTreeView& rdrTreeView();

// Debug and console options the tree reads.
struct RdrTreeOptions {
    int shadowvol = 0;
    int waterDebug = 0;
    bool disable2PassAlphaWater = false;
    int cardstats = 0;
    uint32_t perf = 0;          // bit 0x2000: alpha list in random order
    int reflectionDebug = 0;
    bool staticCubemapTerrain = false;
    float cubemapAttenuationStart = 0, cubemapAttenuationEnd = 0;
    float buildingReflectionNightReduction = 0;
};
RdrTreeOptions& rdrTreeOptions();

// Back to defaults (tests).
void rdrTreeViewReset();
