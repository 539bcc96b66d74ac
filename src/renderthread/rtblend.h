// The blend-mode layer: the blend-mode word and its names, the per-card blend-mode switch, the
// draw types (client arrays, texture units and vertex program of each draw path), the material
// state of a trick with its undo, the per-unit texture binds and the frame's lighting block.
#pragma once

#include "renderthread/rtlighting.h"

#include <GL/glew.h>
#include <cstdint>

// Modes (low 16 bits of the word).
enum BlendMode : uint32_t {
    kBlendModeModulate = 0,
    kBlendModeMultiply = 1,
    kBlendModeColorBlendDual = 2,
    kBlendModeAddGlow = 3,
    kBlendModeAlphaDetail = 4,
    kBlendModeBumpMultiply = 5,
    kBlendModeBumpColorBlend = 6,
    kBlendModeWater = 7,
    kBlendModeMultiTexture = 8,
    kBlendModeSunFlare = 9,
};
inline constexpr int kBlendModeCount = 10;
// Variant flags (high 16 bits).
inline constexpr uint32_t kBlendFlagHq = 1u << 16;
inline constexpr uint32_t kBlendFlagShadow = 1u << 17;
inline constexpr uint32_t kBlendFlagCube = 1u << 18;
inline constexpr uint32_t kBlendFlagPr = 1u << 19;
inline constexpr uint32_t kBlendFlagSM = 1u << 20;
inline constexpr uint32_t kBlendFlagBldg = 1u << 21;
inline constexpr uint32_t kBlendFlagOTM = 1u << 30;
// World geometry: mode 2 of an NV1X-only card draws with the world list.
inline constexpr uint32_t kBlendFlagDual = 1u << 31;

constexpr uint32_t blendModeMake(uint32_t mode, uint32_t flags) {
    return flags << 16 | mode;
}
constexpr uint32_t blendModeOf(uint32_t word) {
    return word & 0xFFFF;
}
// The mode's name and its variant suffixes, in a buffer the next call reuses.
const char* rtBlendModeName(uint32_t word);
// Merges the blend modes of two materials of one model; bumpmaps: bump mapping is enabled.
uint32_t blendModeCombineWith(uint32_t a, uint32_t b, bool bumpmaps);

// Selects the blend mode for the next draws (fragment program of the mode's variant).
void rtSetBlendMode(uint32_t word, bool force);
// Selects the draw type 1..17; flags bit 0 forces, bit 1 the high-quality vertex program.
// Answers the flags without bit 0.
int rtSetBlendState(int type, int flags);
inline constexpr int kRtDrawForce = 0x1;
inline constexpr int kRtDrawHighQuality = 0x2;

// The plain vertex-colour set-up of the debug primitives: draw type 3, blend mode 0.
void rtPlainColorSetup();

struct RtDrawState {
    uint32_t blendMode = 0xffffffffu;
    bool texEnvDirty = true;
    int drawType = 0, drawFlags = 0;
    bool normalize = false;
    // What each logical texture slot holds.
    GLuint unitTexture[16] = {};
    bool texCoordArray[16] = {};
    const void* texCoordPointer[16] = {};
    int texCoordStride[16] = {};
};
RtDrawState& rtDrawState();
void rtDrawStateReset();

// Per-unit texture binds.
void rtTexBindUnit(GLuint texture, int unit);
void rtTexBindCube(GLuint texture);  // unit 10
void rtTexBindDefault(int unit);
void rtTexCoordPointer(const void* pointer, int unit, int stride);
void rtTexCoordArray(int unit, bool on);

// ---- Trick material state ----
// A trick's texture animation: one track per texture unit (0 and 1), sampled through the function
// the sender puts in the record, so the render thread needs nothing of the animation code.
using RtTexAnimSampler = void (*)(const void* track, int key, float fraction, bool interpolate,
                                  float rotation[4], float position[3]);
struct RtTexAnimTrack {
    const void* track;  // null: the unit is not animated
    int keyCount;       // the larger of its rotation and position key counts
};
struct RtTexAnim {
    RtTexAnimTrack tracks[2];
    float speed, scale;
    uint32_t flags;  // kRtTexAnim*
    RtTexAnimSampler sample;
};
inline constexpr uint32_t kRtTexAnimNoInterpolation = 0x1;
inline constexpr uint32_t kRtTexAnimOwnTime = 0x4;
// The texture matrix of one animation track at time t (in keys), 3x3 then translation.
void rtTexAnimMatrix(const RtTexAnim& anim, int unit, float t, float out[12]);
// Loads the texture matrices of units 0 and 1 from the animation, at the frame time or, for an
// animation on its own clock, at *nodeTime.
void rtTexAnimApply(const RtTexAnim& anim, const float* nodeTime);

// What the drawing code hands over of a model's trick.
struct RtTrickDef {
    const char* name1;
    const char* name2;
    float scroll0[2], scroll1[2];  // texture scroll rates of units 0 and 1
    float alphaRef;
    float lodBias;
    float todStart, todEnd;  // hours
    float cameraFaceNear;    // 0: 3.0 is written in
    RtTexAnim texAnim = {};
};
struct RtTrick {
    float texScale;
    uint32_t objectFlags;  // kTrick* of the trick files ("Additive" 0x1 ...)
    uint32_t renderFlags;  // kRtTrickRender* below
    RtTrickDef* def;
    const float* nodeTime = nullptr;  // the node's own animation time, or null
};
// The part of a model draw the trick state reads and moves.
struct RtTrickDraw {
    float matrix[12];  // model to view, 3x3 then translation
    uint32_t flags;    // bytes 0 and 1: the stencil value
    uint32_t drawParam;  // the draw's parameter word (the glow's flicker seed)
};
inline constexpr uint32_t kRtTrickAdditive = 0x1;
inline constexpr uint32_t kRtTrickSubtractive = 0x2;
inline constexpr uint32_t kRtTrickFrontFace = 0x4;
inline constexpr uint32_t kRtTrickCameraFace = 0x8;
inline constexpr uint32_t kRtTrickAlphaCutout = 0x10;
inline constexpr uint32_t kRtTrickDoubleSided = 0x40;
inline constexpr uint32_t kRtTrickNoZTest = 0x80;
inline constexpr uint32_t kRtTrickReflectTex1 = 0x100;
inline constexpr uint32_t kRtTrickNightLight = 0x400;
inline constexpr uint32_t kRtTrickNoZWrite = 0x800;
inline constexpr uint32_t kRtTrickNoFog = 0x80000;
inline constexpr uint32_t kRtTrickLightFace = 0x800000;
inline constexpr uint32_t kRtTrickReflectTex0 = 0x1000000;

inline constexpr uint32_t kRtTrickRenderGlow = 0x1;
inline constexpr uint32_t kRtTrickRenderScroll0 = 0x2;
inline constexpr uint32_t kRtTrickRenderStencilGequal = 0x4;
inline constexpr uint32_t kRtTrickRenderStencilLess = 0x8;
inline constexpr uint32_t kRtTrickRenderTexAnim = 0x4000;
inline constexpr uint32_t kRtTrickRenderScroll1 = 0x200;
inline constexpr uint32_t kRtTrickRenderWhite = 0x20000;
inline constexpr uint32_t kRtTrickRenderFullGlow = 0x200000;
inline constexpr uint32_t kRtTrickRenderGlowOnOff = 0x300000;
inline constexpr uint32_t kRtTrickRenderAlphaRef = 0x2000000;
inline constexpr uint32_t kRtTrickRenderLodBias = 0x8000000;
inline constexpr uint32_t kRtTrickRenderNightLights = 0x10000000;
inline constexpr uint32_t kRtTrickRenderTexScale = 0x40000000;
inline constexpr uint32_t kRtTrickRenderNoBlend = 0x80000000;

// 0 when the model is not to be drawn, else 1.
int rtTrickStateSet(const RtTrick* trick, RtTrickDraw* draw, uint32_t blendMode, bool noBlend);
void rtTrickStateReset(const RtTrick* trick, bool noBlend);
// Fog around an additive or subtractive pass: pushed and off, or (on cards that fog in the final
// combiner) the combiner's fog input dropped; the restore pops it or re-selects the program.
void rtFogOffForPass(uint32_t blendMode, bool subtractive);
void rtFogRestoreForPass();

// ---- The lighting block ----
// Render command 77.
void rtSetLightingCmd(void* payload);
const RtLightingBlock& rtLighting();
