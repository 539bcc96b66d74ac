// Cascaded shadow maps on the render thread, and the settings block both threads share: the
// defaults and tweak menu (render command 56), the depth bias around each cascade's pass (58,
// 59), the frame's copy of the cascades (60), the shading constants and the atlas on unit 11 for
// the main view (61, 62), and a scene's shadow overrides (65).
#pragma once

#include <cstddef>
#include <cstdint>

// Shared by the main and the render thread without a lock; a change shows at its next use.
struct ShadowMapSettings {
    int32_t shadowMode;  // 0 off, 1 stencil shadows, 2..5 shadow maps Low..Highest
    int32_t showAdvanced;
    int32_t shaderSelect;  // 0 none, 1 fast, 2 medium, 3 high quality, 4 tweakable
    int32_t shaderSelectApplied;
    int32_t numCascades;  // 0..4
    int32_t mapSize;      // one cascade's edge; the atlas is twice that
    int32_t mapsActive;
    int32_t debugFlags;
    int32_t lightDirMode;  // 0 sun, 1 almost down, 2 -Z, 3 view, 4/5/6 30/45/60 degrees, 7 altitude
    float lightAltitude;
    float sunAngleClamp;
    int32_t splitMode;  // 0 dynamic with 4 splits, 1 dynamic, 2 static
    int32_t bindTexture;
    float maxShadowVisZ;
    float lightSizeXY;
    int32_t viewBound;  // 0 fixed, 1 tight, 2 sphere, 3 approx
    int32_t freeze;
    float lightZRange;
    float splitLambda;
    float splitZ[3];
    float biasScale[4];
    int32_t opaqueLodFadeMode;
    int32_t alphaLodFadeMode;
    uint32_t flags;  // kShadowFlag*
    int32_t deflickerMode;  // 1 none, 2 static, 3 always
    float scaleQuantLevels;
    float debugPercent1, debugPercent2;
    int32_t lodAlphaSnapEntities;
    int32_t lodAlphaSnap;
    int32_t lodFadeBegin, lodFadeEnd;
    float capsuleCullExtraFov;
    float splitBlend[4];
};
ShadowMapSettings& shadowMapSettings();

inline constexpr uint32_t kShadowFlagRenderWithMaps = 0x1;
inline constexpr uint32_t kShadowFlagLocalQuant = 0x2;
inline constexpr uint32_t kShadowFlagOrientOnView = 0x8;
inline constexpr uint32_t kShadowFlagFastMapGen = 0x80;
inline constexpr uint32_t kShadowFlagDrawSkinned = 0x100;
inline constexpr uint32_t kShadowFlagSingleDrawCall = 0x200;
inline constexpr uint32_t kShadowFlagCapsuleCull = 0x10000;
inline constexpr uint32_t kShadowFlagSkinnedInInterior = 0x20000;
inline constexpr uint32_t kShadowFlagTestToggle = 0x80000000u;
// What "Reset to Defaults" sets (other bits keep their values).
inline constexpr uint32_t kShadowDefaultFlags = 0x1 | 0x2 | 0x4 | 0x8 | 0x80 | 0x100 | 0x10000 | 0x40000 | 0x100000;

inline constexpr int kShadowMaxCascades = 4;

// One cascade. The render thread sees it only as the copy render command 60 carries.
struct ShadowMap {
    uint8_t inViewportList;
    uint8_t index;
    float biasScale;
    float lastLightDir[3];
    float lastCenter[3];
    float lastSnappedCenter[3];
    float lastDiameter;
    float splitNear, splitFar;  // negative view depths
    float lightViewProj[16];
    float shadowTexMatrix[16];  // world to atlas coordinate and depth
    float lightView[12];
    float lightViewInverse[12];
    int32_t depthTexture[4];  // the atlas's GL name per GPU
    void* viewport;           // the frame's viewport of the cascade
    float minCasterSize;
    float debugColour[4];
    char name[32];
};

struct ShadowMapSet {
    int32_t count;
    ShadowMap maps[kShadowMaxCascades];
};

// Render-thread values of the tweak menu.
struct ShadowMapTweaks {
    int32_t pcfOnFetch;
    int32_t culling;
    float slopeBias, constantBias;
    float ambientClamp, diffuseClamp, specularClamp, vertexLitClamp, rolloffClamp, ambientOnlyClamp;
    float nightReduction;
    float debugAlpha;
    float showSplitStrength;
    int32_t pcfShader;
    float debugScale;
    uint32_t showViewFrustInMap;
    int32_t showMapSize, showMapOffsetX, showMapOffsetY;
    float fadeOverLastCascade;
};
ShadowMapTweaks& shadowMapTweaks();

// Render command 65 carries the first 208 bytes of the scene record; -1 leaves a value alone.
inline constexpr std::size_t kShadowSceneBytes = 208;
inline constexpr std::size_t kShadowSceneFirstOffset = 168;
inline constexpr int kShadowOverrideCount = 10;
// The scene's own "ShadowMaps_Off", as the last command 65 set it.
int32_t shadowSceneMapsOff();

// The override table: each entry's variable, its default and the scene field it reads.
void shadowOverridesRegister();
void shadowOverridesSnapshot();
void shadowOverridesRestore();
void shadowOverrideApply(int index, const void* source);

// The render thread's copy of the cascades and what the shading reads of it.
const ShadowMapSet& rtShadowMaps();
uint32_t rtShadowMapDepthTexture();
const float* rtShadowMapTexMatrix(int index);  // null past the count
uint32_t rtNoShadowTexture();
// The constants the main view's shading is given, for the camera matrix of the lighting block.
struct ShadowShadingConstants {
    float matrices[kShadowMaxCascades][16];
    float params[4];   // ambient, diffuse, specular and vertex-lit clamps after the night blend
    float splits[4];
    float params2[4];  // last far, fade factor, rolloff clamp, 1 / atlas width
    float params3[4];  // split blend
    float ambientOnly;
};
ShadowShadingConstants rtShadowMapConstants(const float cameraMatrix[12], float night, bool debugNoNight);
// Model drawing around objects lit by ambient light only.
void rtShadowParamsAmbientOnly();
void rtShadowParamsRestore();
// Forgets the set, the 1x1 texture and the override table (tests and context loss).
void rtShadowReset();

// Column-major 4x4 helpers shared by both halves: a 4x3 (rotation rows, translation row) widened
// with a (0, 0, 0, 1) column, and a x b.
void shadowMat4FromMat4x3(const float m[12], float out[16]);
void shadowMat4Mul(const float a[16], const float b[16], float out[16]);

// Handlers.
void rtShadowMapInitMenuCmd(void* payload);
// Render command 57 (payload in rtcasters.h): the casters of the current cascade into its depth.
void rtShadowMapDrawCastersCmd(void* payload);
void rtShadowMapBeginCascadeCmd(void* payload);
void rtShadowMapEndCascadeCmd(void* payload);
void rtShadowMapSetStateCmd(void* payload);
void rtShadowMapBindForViewCmd(void* payload);
void rtShadowMapUnbindForViewCmd(void* payload);
void rtShadowMapApplySceneOverridesCmd(void* payload);
