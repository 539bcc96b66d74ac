// Material bindings: a base texture with up to 10 more layer textures, a blend-mode word and
// scales, derived from the binding's material trick and the render features in force; the
// private copies (clones) drawing code changes per instance; the alpha questions of drawing.
#pragma once

#include "renderthread/rtblend.h"

#include <cstdint>

struct BasicTexture;
struct TextureTrick;

inline constexpr int kTexLayerCount = 11;
enum TexLayer : int {
    kLayerBase1 = 0,
    kLayerMultiply1,
    kLayerBumpMap1,
    kLayerDualColor1,
    kLayerMask,
    kLayerBase2,
    kLayerMultiply2,
    kLayerBumpMap2,
    kLayerDualColor2,
    kLayerAddGlow1,
    kLayerCubeMap,
};

// Blend modes and their variant flags are the render thread's (renderthread/rtblend.h).

// State bits of a binding.
inline constexpr uint8_t kBindNeedsAlpha = 0x1;
inline constexpr uint8_t kBindOwnsScrollsScales = 0x2;
inline constexpr uint8_t kBindSimplified = 0x8;

// Per-layer scale pairs and scrolls of a material: pair 0 ScaleST1, pair 1 ScaleST0, then one
// per layer in layer order; the switches and lighting vectors the drawing code reads.
inline constexpr int kScrollPairs = 13;
inline constexpr int scrollPairOfLayer(int layer) { return layer + 2; }
struct ScrollsScales {
    float scale[kScrollPairs][2];
    float scroll[kScrollPairs][2];
    int32_t scrollType[kScrollPairs];
    uint8_t alphaMask, multiply1Reflect, multiply2Reflect, baseAddGlow, minAddGlow, maxAddGlow, addGlowMat2,
        addGlowTint, reflectionTint, reflectionDesaturate, alphaWater;
    uint8_t color3[4], color4[4], specularColor1[4], specularColor2[4];
    float specularExponent1, specularExponent2;
    float reflectivity, reflectivityBase, reflectivityScale, reflectivityPower;
    float maskWeight;
    float derivedDiffuseScale[3], derivedAmbientScale[3];
    float diffuseScaleVec[3], ambientScaleVec[3], ambientMinVec[3];
    uint8_t colorsOn;  // the material gives its own Color3 and Color4
    uint32_t serial;  // creation number of the record (its copies keep it): the glow's phase
};

struct TexBind {
    const char* name;
    int32_t width, height;
    const char* dirname;
    uint32_t blend;
    float scale[2][2];
    uint32_t use;
    BasicTexture* layers[kTexLayerCount];
    uint8_t swappable[kTexLayerCount];
    uint8_t state;
    TextureTrick* trick;
    ScrollsScales* scrolls_scales;
    TexBind* clone;
    TexBind* source;
};

// A binding from the pool, zero-filled, named (name and dirname are kept, not copied).
TexBind* texBindCreate(const char* name, const char* dirname);
void destroyTexBind(TexBind* bind);

int texBindApplyTrick(TexBind* bind, bool clone);
void texBindCloneOnce(TexBind* bind);
void texBindFreeClone(TexBind* bind);
bool texBindHasAlpha(const TexBind* bind, uint32_t blend);

// What the derivation reads of the render features and the graphics settings; the defaults are
// the live feature words and the live settings' water level (0 while WATER is off).
struct TexBindEnv {
    uint32_t (*featuresEnabled)();
    uint32_t (*featuresAllowed)();
    int (*waterLevel)();
};
