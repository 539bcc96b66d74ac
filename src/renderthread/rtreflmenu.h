// Render command 66: the "Planar Reflections" and "Cubemap" menus of the render thread's tweak
// menu. Every item points at a settings variable; the main thread's reflection and cube-map code
// (and the draws) read the same variables. Until the renderer points an entry at its console
// variable, the entry edits a variable of this module.
#pragma once

#include <cstdint>

struct RtReflectionMenuVars {
    // "Planar Reflections"
    int32_t* reflectionEnable;
    int32_t* textureSize;
    int32_t* separateViewports;
    float* waterMinScreenSize;
    float* waterEntityDistance;
    float* waterFresnel[3];  // bias, scale, power
    float* waterNightReduction;
    float* waterSkewScale;
    float* waterLodScale;
    int32_t* waterModelLodOverride;
    int32_t* allowSimpleWater;
    int32_t* planarReflectionMode;
    int32_t* reflectivityOverride;
    float* buildingFresnel[3];
    float* buildingNightReduction;
    float* buildingLodScale;
    int32_t* buildingModelLodOverride;
    float* buildingFadeBegin;
    float* buildingFadeEnd;
    float* buildingEntityDistance;
    int32_t* reflectionDebug;
    int32_t* blurFilter;
    int32_t* blurImplementation;
    int32_t* projectionClipMode;
    // "Cubemap"
    int32_t* staticChars;
    int32_t* staticTerrain;
    int32_t* faceFilter;
    int32_t* staticGenFlags;
    int32_t* captureTextureSize;
    int32_t* genTextureSize;
    int32_t* dynamicMode;
    int32_t* dynamicTextureSize;
    int32_t* forceCubeFace;
    int32_t* displayFace;
    int32_t* update4Faces;
    int32_t* update3Faces;
    int32_t* charsInCubemap;
    float* cubemapEntityDistance;
    int32_t* lodModelBias;
    float* skinnedFresnel[3];
    float* mipBias;
    float* attenuationStart;
    float* attenuationEnd;
    float* attenuationSkinStart;
    float* attenuationSkinEnd;
    int32_t* reflectNormals;
    float* distortionStrength;
    float* baseMapStrength;
    float* distortMix;
    float* normalFadeBegin;
    float* normalFadeRange;
};

// The variables the menus edit: the module's own until pointed elsewhere (before command 66).
RtReflectionMenuVars& rtReflectionMenuVars();
// Back to the module's own variables, every one zero but the sizes (tests).
void rtReflectionMenuReset();

// Blur filter values: 0 none, 1 2-D fast, 2 2-D alpha, 3 two-pass 1-D Gaussian.
inline constexpr int32_t kRtReflectionBlurDefault = 2;

void rtReflectionMenusCmd(void* payload);  // 66
