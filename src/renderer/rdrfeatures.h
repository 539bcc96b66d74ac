// The render feature words, and the lists of render feature and render path names that reports
// and settings print (each bit named by the capability code's tables).
#pragma once

#include <cstdint>

// Render features (rdrFeaturesAllowed: what this card and driver can do; rdrFeaturesEnabled:
// the allowed ones the settings leave on).
inline constexpr uint32_t kGfxFeatureWater = 0x1;
inline constexpr uint32_t kGfxFeatureBloom = 0x2;
inline constexpr uint32_t kGfxFeatureTonemap = 0x4;
inline constexpr uint32_t kGfxFeatureMultitex = 0x8;
inline constexpr uint32_t kGfxFeatureMultitexDual = 0x10;
inline constexpr uint32_t kGfxFeatureHqBump = 0x20;
inline constexpr uint32_t kGfxFeatureMultitexHqBump = 0x40;
inline constexpr uint32_t kGfxFeatureFpRender = 0x80;
inline constexpr uint32_t kGfxFeatureWaterDepth = 0x100;
inline constexpr uint32_t kGfxFeatureDof = 0x200;
inline constexpr uint32_t kGfxFeatureBumpmaps = 0x400;
inline constexpr uint32_t kGfxFeatureBumpmapsWorld = 0x800;
inline constexpr uint32_t kGfxFeatureDesaturate = 0x1000;
inline constexpr uint32_t kGfxFeatureAmbient = 0x2000;
inline constexpr uint32_t kGfxFeatureCubemap = 0x4000;
inline constexpr uint32_t kGfxFeatureShadowmap = 0x8000;
inline constexpr uint32_t kGfxFeatureWaterReflections = 0x10000;

extern uint32_t rdrFeaturesAllowed;
extern uint32_t rdrFeaturesEnabled;

// The names of the features, lowest bit first, each followed by one blank: with enabledOnly
// false every allowed feature, an enabled one marked "*" right after its name; with true only
// the features both allowed and enabled, unmarked. Into a buffer the next call reuses.
const char* rdrFeaturesToString(bool enabledOnly);
// The same from the two words given.
const char* rdrFeaturesToStringOf(uint32_t allowed, uint32_t enabled, bool enabledOnly);
// The names of the set bits of a render path word, lowest first, each followed by one blank.
const char* rdrPathToString(uint32_t chip);
// Merges the blend-mode words of two materials of one model (bump modes count as bump while
// bump maps are enabled).
uint32_t blendModeCombine(uint32_t a, uint32_t b);
