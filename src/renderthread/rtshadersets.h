// The renderer's program sets: fragment programs of the ten blend modes in up to 64 variants,
// the 21 full-screen effect programs, the vertex programs by draw type and their high-quality
// twins. Which exist, their files and defines, and which render features survive a failure.
#pragma once

#include <cstdint>

inline constexpr int kShaderBlendModes = 10;
inline constexpr int kShaderVariants = 64;
inline constexpr int kShaderFragmentSlots = kShaderBlendModes * kShaderVariants;  // 640
inline constexpr int kShaderEffectSlots = 21;
inline constexpr int kShaderVertexSlots = 19;


struct RtShaderSlots {
    uint32_t fragment[kShaderFragmentSlots];
    uint32_t effect[kShaderEffectSlots];
    uint32_t vertex[kShaderVertexSlots];
    uint32_t vertexHq[kShaderVertexSlots];
    bool fragmentMade, vertexMade;
};
// The slots of the current shader mode (GL names in mode 0, Cg table indices otherwise).
const RtShaderSlots& rtShaderSlots();
// The fragment slot of a blend-mode word (low 16 bits the mode, the variant above).
uint32_t shaderFragmentSlot(uint32_t blendModeWord);

bool shaderVariantNeeded(int mode, int variant);
void shaderVariantDefines(int mode, int variant);
void shaderInitFragmentPrograms();
void shaderInitVertexPrograms();
void shaderSetsDelete();
// Fills the render thread's shader hooks with this code (the renderer's start-up installs them).
struct RtHooks;
void rtShaderInstallHooks(RtHooks* hooks);

// Render commands 81 and 82.
void rtSetShaderModeCmd(void* payload);
void rtSetNormalMapTestCmd(void* payload);
int rtNormalMapTestValue();

// Back to a fresh start: no sets, the first initialisations still to come (tests).
void rtShaderSetsReset();
