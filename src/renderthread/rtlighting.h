// The lighting block of render command 77: what one view tells the render thread besides its
// draws (lights, matrices, fog, post-processing weights, water and shadow parameters). The layout
// is fixed (644 bytes, little-endian words); the render thread keeps its own copy.
#pragma once

#include <cstddef>
#include <cstdint>

struct RtLightingBlock {
    float ambient[4];
    float diffuse[4];
    float zero0[4];
    float playerAmbient[4];
    float playerDiffuse[4];
    float zero1[4];
    float lightDirection[4];
    float lightDirectionView[4];
    float color4[4];
    float stencilLightDirection[3];
    float shadowLightDirection[3];
    float shadowProjectionStep[3];
    float invLightDirectionY;
    float shadowReferenceHeight;
    float lightPosition[3];
    float shadowColor[4];
    float viewMatrix[12];    // world to view, 3x4
    float cameraMatrix[12];  // view to world, 3x4
    float nearZ, farZ;
    float zero2[32];  // the render thread keeps its projection in the first 16
    float scale;
    uint32_t debugDisplay;
    uint32_t bits;  // kRtLightBit*
    int32_t frameWidth, frameHeight;
    int32_t windowWidth, windowHeight;
    uint8_t renderSizeOverride;
    uint8_t zero3[3];
    uint32_t frameTime;  // ticks of 1/30 s, wrapping at 65536
    float timeOfDay;
    float night;
    float tonemapWeight, bloomWeight, luminance, desaturation;
    uint8_t bloomScale;
    uint8_t nightByte;
    uint8_t zero4[2];
    uint32_t texWhite, texDummyBump, texGrey, texBlack, texBuildingLight;
    int32_t anisotropy;
    int32_t antialiasing;
    int32_t renderScaleFilter;
    float fogColor[3];
    float fogStart, fogEnd;
    float dofFocusDistance, dofFocusBlur, dofNearDistance, dofNearBlur, dofFarDistance, dofFarBlur;
    uint32_t zero5;
    int32_t viewType;
    int32_t cubemapLevel;
    int32_t shadowMode;
    float waterRefractionSkewNormalScale, waterRefractionSkewDepthScale, waterRefractionSkewMinimum;
    int32_t waterReflectionOverride;
    float waterReflectionSkewScale, waterReflectionStrength;
    float waterFresnelBias, waterFresnelScale, waterFresnelPower;
    float waterReflectionNightFactor;
};
static_assert(sizeof(RtLightingBlock) == 644, "the lighting block is 644 bytes");
static_assert(offsetof(RtLightingBlock, stencilLightDirection) == 144);
static_assert(offsetof(RtLightingBlock, viewMatrix) == 216);
static_assert(offsetof(RtLightingBlock, scale) == 448);
static_assert(offsetof(RtLightingBlock, renderSizeOverride) == 476);
static_assert(offsetof(RtLightingBlock, bloomScale) == 508);
static_assert(offsetof(RtLightingBlock, texWhite) == 512);
static_assert(offsetof(RtLightingBlock, fogColor) == 544);
static_assert(offsetof(RtLightingBlock, viewType) == 592);
static_assert(offsetof(RtLightingBlock, waterReflectionNightFactor) == 640);

// Bits of RtLightingBlock::bits.
inline constexpr uint32_t kRtLightWireframeMask = 0x7;  // mode 0..3
inline constexpr uint32_t kRtLightShadowVolShift = 3;   // 3 bits of "shadowvol"
inline constexpr uint32_t kRtLightGfxDebug256 = 0x40;
inline constexpr uint32_t kRtLightShadowMapView = 0x100;
// RtLightingBlock::viewType of a planar-reflection view.
inline constexpr int32_t kRtViewPlanarReflection = 1;
inline constexpr uint32_t kRtLightSceneFlag = 0x200;

// The planar-reflection settings the reflection menu edits and the lighting command hands to the
// fragment programs (read without locks: a change shows at the next view).
struct RtPlanarReflectionSettings {
    float distortionStrength = 0;  // "Reflect distortion map strength"
    float baseMapStrength = 0;     // "Reflect base map strength"
    float distortMix = 0;          // "Reflect distort mix"
    float normalFadeBegin = 0;     // "Base Normal Fade Begin"
    float normalFadeRange = 0;     // "Base Normal Fade Range"
};
RtPlanarReflectionSettings& rtPlanarReflectionSettings();
