// The card's render path and feature words, its limits, the default GL state (render command 8)
// and the shader-file plumbing no single shader owns: the folders shader files and compiled
// programs live in, program names, and reloads when a shader file changes.
#pragma once

#include <cstdint>

// Render path bits (rdr_caps.chip).
inline constexpr uint32_t kRdrChipTexEnvCombine = 0x1;
inline constexpr uint32_t kRdrChipNv1x = 0x2;
inline constexpr uint32_t kRdrChipNv2x = 0x4;
inline constexpr uint32_t kRdrChipNv3x = 0x8;
inline constexpr uint32_t kRdrChipNv4x = 0x10;
inline constexpr uint32_t kRdrChipR200 = 0x100;
inline constexpr uint32_t kRdrChipR300 = 0x200;
inline constexpr uint32_t kRdrChipR430 = 0x400;
inline constexpr uint32_t kRdrChipArbVp = 0x10000;
inline constexpr uint32_t kRdrChipArbFp = 0x20000;
inline constexpr uint32_t kRdrChipGlsl = 0x40000;
inline constexpr uint32_t kRdrChipDx10Class = 0x80000;
inline constexpr uint32_t kRdrChipAnyVertexProgram = 0x50000;
inline constexpr uint32_t kRdrChipAnyFragmentProgram = 0x60000;

// Option bits of rdr_caps.rdrCapsFlags the main thread's path decision writes.
inline constexpr uint32_t kRdrCapsInitialised = 0x1;
inline constexpr uint32_t kRdrCapsVertexPrograms = 0x2;
inline constexpr uint32_t kRdrCapsFixedFunctionFp = 0x4;  // mode 0 draws without a fragment program
inline constexpr uint32_t kRdrCapsFixedFunctionVp = 0x8;  // draw types 1..6 emulate fixed function
inline constexpr uint32_t kRdrCapsPBufferInUse = 0x800;
inline constexpr uint32_t kRdrCapsNoStencilShadows = 0x40000000;
inline constexpr uint32_t kRdrCapsLimitFpInstructions = 0x80000000;

// Feature bits (rdr_caps.rdrCapsFlags) set at detection.
inline constexpr uint32_t kRdrCapsMissingEssential = 0x20;
inline constexpr uint32_t kRdrCapsCleared = 0x40;
inline constexpr uint32_t kRdrCapsNonPow2 = 0x100;
inline constexpr uint32_t kRdrCapsNonPow2Targets = 0x200;
inline constexpr uint32_t kRdrCapsTexRect = 0x400;
inline constexpr uint32_t kRdrCapsPBuffer = 0x1000;
inline constexpr uint32_t kRdrCapsFbo = 0x2000;
inline constexpr uint32_t kRdrCapsFloatTargets = 0x4000;
inline constexpr uint32_t kRdrCapsShaderTexLod = 0x8000;
inline constexpr uint32_t kRdrCapsVbo = 0x10;  // vertex buffer objects in use (not cleared by detection)
inline constexpr uint32_t kRdrCapsRenderTexture = 0x10000;
inline constexpr uint32_t kRdrCapsBlendMinMax = 0x20000;
inline constexpr uint32_t kRdrCapsPBufferMultisample = 0x40000;
inline constexpr uint32_t kRdrCapsFboMultisample = 0x80000;
inline constexpr uint32_t kRdrCapsFboBlit = 0x100000;
inline constexpr uint32_t kRdrCapsAnisotropy = 0x200000;
inline constexpr uint32_t kRdrCapsPackedDepthStencil = 0x400000;
inline constexpr uint32_t kRdrCapsOcclusionQuery = 0x800000;
inline constexpr uint32_t kRdrCapsShadow = 0x1000000;
inline constexpr uint32_t kRdrCapsNvFragmentProgram2 = 0x2000000;
inline constexpr uint32_t kRdrCapsDirectStateAccess = 0x4000000;
// The card clips with the vertex profile's user planes itself: no oblique near plane is needed.
inline constexpr uint32_t kRdrCapsNvClipPlanes = 1u << 27;

inline constexpr int kRdrMaxTexUnits = 16;
inline constexpr int kRdrMaxBlendUnits = 11;

struct RdrCaps {
    uint32_t chip;
    uint32_t rdrCapsFlags;
    int numTexUnits;
    int numBlendUnits;
    int numTexCoords;
    int maxTexSize;
    int maxFpLocalParams, maxFpEnvParams, maxFpNativeAttribs, maxFpNativeInstructions,
        maxFpNativeTemporaries;
    int maxAnisotropy;
    int pbufferSamples;
    int fboSamples;
    bool isAti, isNvidia;
    bool vertexProgramExists, fragmentProgramExists;      // made with GL
    bool cgVertexProgramExists, cgFragmentProgramExists;  // made through the Cg layer
};

// Written by render command 3 before its flush returns; the main thread reads it after.
extern RdrCaps rdr_caps;

// Render command 3's second step.
void rtDetectGLCaps();
void rtReportUnsupported(const char* extension);
// The main thread's override of the texture-unit limits (capped at 16 and 11).
void rdrSetMaxTexUnits(int units);
// The name of the first table row whose bit is set in the word; null when none.
const char* rtRenderPathName(uint32_t chip);
const char* rtRenderFeatureName(uint32_t features);
// Render command 8: the renderer's default GL state.
void rtDefaultGLState();
// Render commands 78 and 79 (null: reload everything).
void rtReloadShaderFile(const char* name);
// The shader sets rebuilt through the shader hooks: deleted, fragment (or fixed-function) sets,
// vertex programs.
void rtReloadShaderSets();
// Render command 84.
void rtSetShaderPath(const char* path);
// Where shader files are read: render command 84's folder, else the per-user cache folder
// ($XDG_CACHE_HOME/<app>/, made 0700 on first use). Ends with "/".
const char* rtShaderFolder();
// Render command 84's folder ("" when unset) and the per-user folder (made on first use).
const char* rtShaderOverrideFolder();
const char* rtShaderUserFolder();
// The shader file reloaded last (render commands 78 and 79); "" after a full reload.
const char* rtReloadedShaderFile();
void rtClearReloadedShaderFile();
// A program name, through the Cg layer while a Cg shader mode is selected (kind 1 vertex).
void rtGenProgramName(int kind, uint32_t* out);
// Makes the text end with the character instead of a slash; answers the old length (0 when
// empty).
int rtEnsureTrailingChar(char* text, int capacity, char c);
// The executable's path as the folder of relative shader paths (tests replace it).
void rtSetExecutablePath(const char* path);
// Forgets the words, limits and folders (tests).
void rtCapsReset();
