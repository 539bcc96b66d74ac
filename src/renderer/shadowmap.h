// Cascaded sun shadows on the main thread: once a frame, whether maps are on, how many cascades
// there are, their split distances along the view, the light direction, and per cascade a light
// box, its view-projection and the matrix from world position to shadow-atlas coordinate. The
// four cascades share one depth target laid out 2 x 2; cascade i draws into column i & 1, row
// i >> 1. The whole set reaches the render thread as render command 60.
#pragma once

#include "renderthread/rtshadow.h"

#include <cstddef>
#include <cstdint>

// What the frame tells the update about its main view.
struct ShadowMapFrameInputs {
    float sunDirection[3];   // unit vector toward the sun
    float camera[12];        // the main camera, view to world (4x3)
    float nearPlane, farPlane;   // positive distances
    float fovX, fovY;        // full fields of view, degrees
    bool editorActive, baseLoaded;
};

// The frame's cascade viewports (the graphics frame installs these). initViewport prepares the
// cascade's quarter w x h of a 2w x 2h depth target (cascade 0 owns it, the others share it) and
// fills depthTexture; release takes the viewport out of the list and, when owner, deletes the
// target; add puts a cascade's viewport in the list with its light camera and box.
struct ShadowMapViewportServices {
    bool (*initViewport)(ShadowMap* map, int index, int width, int height) = nullptr;
    void (*release)(ShadowMap* map, bool ownsTarget) = nullptr;
    void (*add)(ShadowMap* map, const float lightCamera[12], const float boxMin[3], const float boxMax[3]) = nullptr;
    int (*targetWidth)(const ShadowMap* cascade0) = nullptr;   // 0 when none
    void (*debugLog)(const char* text) = nullptr;
};
void shadowMapSetViewportServices(const ShadowMapViewportServices* services);
// The shader reload of a changed shadow shader, behind the frame's loading screen; unset: render
// command 78 alone.
void shadowMapSetShaderReload(void (*reload)());
const ShadowMapViewportServices* shadowMapViewportServices();

// Cascades created (0..4) and the set command 60 copies.
ShadowMapSet& shadowMapSet();
// Forgets the cascades and the first-update flag (tests).
void shadowMapReset();

// At exit: the render thread is sent an all-zero set (no cascade, nothing bound).
void shadowMapSendReset();

void shadowMapUpdate(const ShadowMapFrameInputs& in, bool featureShadowmap);
void shadowMapsEnsure(int n);
void shadowMapRelease(ShadowMap* map);
void shadowMapSetupCascades(const ShadowMapFrameInputs& in);

// Geometry.
void shadowMapLightDir(const ShadowMapFrameInputs& in, float out[3]);
void shadowDirFromAltitude(float out[3], float degrees);
// s holds n + 1 distances; split mode 0 forces n to 4, mode 2 uses the static splits. Returns the
// count of cascades the splits bound.
int shadowMapSplits(float* s, int n, float lambda, float nearZ, float farZ);
void frustumSliceCorners(const float camera[12], float out[8][3], float nearZ, float farZ, float fovX, float fovY);
void frustumSliceSphere(const float camera[12], float centre[3], float* radius, float nearZ, float farZ, float fovX,
                        float fovY);
void orthoMatrix(float out[16], float l, float r, float b, float t, float n, float f);
void shadowLightMatrix(const float direction[3], const float position[3], const float mainCamera[12], float out[12]);
void shadowMapSetupCascade(const float direction[3], const float centre[3], const float mainCamera[12], ShadowMap* map,
                           const float boxMin[3], const float boxMax[3]);
void shadowMapSnapCenter(const float direction[3], float out[3], ShadowMap* map, const float centre[3], float diameter,
                         const float mainCamera[12]);

// The frame's half of a cascade's fast depth pass (the graphics frame installs these).
// beginView makes the cascade's view current (the frame camera at the light, the render tree's
// view begun); setCullFrustum builds the culling frustum from the main camera with these fields of
// view and slice (negative view depths); collectGroups adds the world's casters;
// entitiesCast answers whether entity casters are walked (the view's draw-skinned flag, and the
// camera outdoors unless skinned casters are asked for inside too); updateEntities brings their
// graphics up to date; beginTarget makes the shared target current with the cascade's quarter,
// scissor and projection; endView ends the pass. The capsule (start plus direction) and sphere
// tests are in main-view space against the culling frustum.
struct ShadowMapSceneServices {
    void (*beginView)(ShadowMap* map) = nullptr;
    void (*setCullFrustum)(float fovX, float fovY, float nearZ, float farZ) = nullptr;
    bool (*inGame)() = nullptr;
    void (*collectGroups)() = nullptr;
    bool (*entitiesCast)(const ShadowMap* map) = nullptr;
    void (*updateEntities)() = nullptr;
    void (*beginTarget)(ShadowMap* map) = nullptr;
    void (*endView)() = nullptr;
    bool (*capsuleVisible)(const float start[3], const float direction[3], float radius) = nullptr;
    bool (*sphereVisible)(const float centre[3], float radius) = nullptr;
};
void shadowMapSetSceneServices(const ShadowMapSceneServices* services);
const ShadowMapSceneServices* shadowMapSceneServices();

// The fast depth pass of one cascade: casters collected and culled along the light, sorted, and
// drawn into the cascade's quarter as render command 57. False without the frame's services.
bool shadowMapDrawScene(ShadowMap* map);
// The culling slice of a cascade: its split widened by the debug percentages (the near end only
// while it stays in front of the eye).
void shadowMapCullSlice(const ShadowMap* map, float* nearZ, float* farZ);
// The caster tests of the pass being drawn. shadowCasterVisible takes a sphere in the cascade's
// view space: too small a caster is dropped, the others are extruded along the light down to the
// lowest point of the main view and culled; shadowCasterCull tests a main-view capsule (flag bit
// 16) or its start sphere.
bool shadowCasterVisible(const float centre[3], float radius);
bool shadowCasterCull(const float start[3], const float direction[3], float radius);
float shadowMapSmallestCaster();

// Viewport callbacks of a cascade: the depth bias around its pass (render commands 58, 59).
bool shadowMapPreRender(ShadowMap* map, uint32_t* renderState);
bool shadowMapPostRender(ShadowMap* map, uint32_t* renderState);
inline constexpr uint32_t kRenderStateShadowMap = 0x1;

// The 2-D stage's debug views: render commands 21, 63 and 22 with "Show Maps" or "Show Overview";
// with "Show Splits" the line of split distances for the frame's debug text (else empty).
inline constexpr int32_t kShadowDebugShowMaps = 0x1;
inline constexpr int32_t kShadowDebugShowSplits = 0x10;
inline constexpr int32_t kShadowDebugShowOverview = 0x20;
void shadowMapDebugOverlay(char* splitsText, std::size_t size);

