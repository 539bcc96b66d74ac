// The per-pixel material parameters of the bump-mapped and multi-layer draws: light and gloss,
// specular colours, Fresnel reflection, per-layer scroll and scale, constant colours and glow.
// Shared by the static, skinned and cloth draws.
#pragma once

#include "renderthread/rtmodel.h"

#include <cstdint>

inline constexpr int kRtScrollLayers = 10;  // Base1 .. AddGlow1

// What a binding's scroll-and-scale record gives the material parameters (the renderer answers).
struct RtMaterialParams {
    float scale[kRtScrollLayers][2];
    float scroll[kRtScrollLayers][2];
    int32_t scrollType[kRtScrollLayers];  // 0 Normal, 1 PingPong, 2 Oval
    uint8_t alphaMask, multiply1Reflect, multiply2Reflect, baseAddGlow, minAddGlow, maxAddGlow, addGlowMat2,
        addGlowTint, reflectionTint, reflectionDesaturate, alphaWater, ownColors;
    uint8_t color3[3], color4[3], specularColor1[3], specularColor2[3];
    float specularExponent1, specularExponent2;
    float maskWeight;
    uint32_t serial;  // the record's creation number: the glow's phase
};
using RtMaterialParamsFn = bool (*)(const void* material, RtMaterialParams* out);
void rtSetMaterialParamsReader(RtMaterialParamsFn fn);
bool rtMaterialParams(const void* material, RtMaterialParams* out);

// The scroll offset of one layer at frame time t (ticks of 1/30 s): type 0 "Normal", 1
// "PingPong", 2 "Oval". Returns (s offset, t offset).
void rtScrollOffset(int type, float speedS, float speedT, float t, float out[2]);

// The gloss factor of a diffuse colour: 0.3 when r + g + b < 0.28, rising to 1.0 at 0.38.
float rtAmbientBrightnessCurve(const float rgb[3]);

// The layer rule of the multi-layer draw.
enum RtLayerUse { kRtLayerSkip, kRtLayerBindOnly, kRtLayerFull };
RtLayerUse rtMultiLayerUse(uint32_t blend, int layer);

// g_MiscParamFP's glow: from the record and the night, or the night alone without one.
float rtMaterialGlow(const RtMaterialParams* m, uint8_t nightByte, float night);
// The glow's phase of a record: 0 .. 15/128, fixed for the record's life and between runs.
float rtMaterialGlowPhase(const RtMaterialParams* m);

void rtSetBumpLightParams(const float diffuse[4], const float ambient[4], const RtTexEntry* e, const float lightDir[4],
                          uint32_t blend, bool skinned, bool useBindScales, float amount);
void rtSetMultiParams(const float diffuse[4], const RtTexEntry* e, const float ambient[4], const float lightDir[4],
                      uint32_t blend, bool vertexLit, bool useBindScales, bool skinned, float amount);
void rtSetMultiReflect(const float lightDir[4], const RtTexEntry* e);
// A world-space direction turned into view space by the lighting block's view matrix (w = 0).
void rtWorldDirectionToView(const float w[3], float out[4]);
// A record's ambient and diffuse, times tint 1 / 255 when the record's tint bit (17) is set.
void rtTintedLight(const RtDrawRecord* d, float ambient[4], float diffuse[4]);

// The g_ScrollScaleArrFP slots the last rtSetMultiParams filled (bit per layer) and the values
// (tests).
struct RtMultiParamsSeen {
    uint32_t filledLayers = 0;
    float scrollScale[kRtScrollLayers][4] = {};
    float misc[4] = {};
    float gloss[4] = {};
};
const RtMultiParamsSeen& rtMultiParamsSeen();
