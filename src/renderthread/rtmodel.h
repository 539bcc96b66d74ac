// Drawing one static model instance on the render thread: the draw record of render commands 41
// and 42 (built by the main thread), the draw paths, and render command 75.
#pragma once

#include "renderthread/rtblend.h"
#include "renderthread/rtvbo.h"

#include <cstddef>
#include <cstdint>
#include <functional>

inline constexpr int kRtTexLayers = 11;

// One texture group's textures: GL names in the binding's layer order (0 = none).
struct RtTexEntry {
    uint32_t layers[kRtTexLayers];
    float gloss1, gloss2;
    uint32_t blend;
    const void* material;  // the binding's scroll-and-scale record, read through a hook
};

// The trick of a draw as the render thread needs it: the two colours and the material state.
struct RtDrawTrick {
    uint8_t color0[4];
    uint8_t color1[4];
    RtTrick trick;
};

// Record flags.
inline constexpr uint32_t kRtDrawAlphaMask = 0xff;
inline constexpr uint32_t kRtDrawTintFromRecord = 1u << 16;
inline constexpr uint32_t kRtDrawDefaultColors = 1u << 17;
inline constexpr uint32_t kRtDrawHasTrick = 1u << 18;
inline constexpr uint32_t kRtDrawOwnLight = 1u << 19;
inline constexpr uint32_t kRtDrawColorOnly = 1u << 20;
inline constexpr uint32_t kRtDrawParamBit7 = 1u << 21;
inline constexpr uint32_t kRtDrawTreeModel = 1u << 22;
inline constexpr uint32_t kRtDrawFlatWater = 1u << 23;
inline constexpr uint32_t kRtDrawTrickOption = 1u << 24;

struct RtDrawRecord {
    float matrix[12];  // model to view: 3x3 then translation
    VBO* vbo;
    uint32_t flags;
    int32_t texEntryCount;
    uintptr_t vertexColors;  // colour array address or colour buffer name; 0 none
    float brightness;
    float ambient[4];
    float diffuse[4];
    float reserved0[4];
    float lightDir[4];
    uint32_t drawParam;
    uint32_t blend;
    int16_t group;
    uint8_t tint1[4];
    uint8_t tint2[4];
    float reflectAmount;
    RtDrawTrick trick;
    const void* model;
    // RtTexEntry entries[texEntryCount] follow
};
inline RtTexEntry* rtDrawEntries(RtDrawRecord* d) {
    return reinterpret_cast<RtTexEntry*>(d + 1);
}
inline std::size_t rtDrawRecordSize(int entries) {
    return sizeof(RtDrawRecord) + sizeof(RtTexEntry) * std::size_t(entries > 0 ? entries : 0);
}

// Render command 43, a skinned model: the record, then boneCount bone transforms (12 floats each:
// x axis, y axis, z axis, translation, into view space), the texture entries (every group for
// group -1, else one), then the trick when hasTrick is 1.
struct RtBonedDrawRecord {
    float ambient[4];
    float diffuse[4];
    float lightDir[4];  // view space
    VBO* vbo;
    uint8_t tint1[3];
    uint8_t alpha;
    uint8_t tint2[3];
    uint8_t reserved0;
    uint16_t nodeFlags;
    uint8_t boneCount;
    uint8_t hasTrick;
    int16_t group;
    uint16_t reserved1;
    float reflectAmount;
    const void* model;
};
inline constexpr int kRtBoneFloats = 12;
inline constexpr int kRtMaxBonesVertexProgram = 16;
inline float* rtBonedBones(RtBonedDrawRecord* d) {
    return reinterpret_cast<float*>(d + 1);
}
inline RtTexEntry* rtBonedEntries(RtBonedDrawRecord* d) {
    return reinterpret_cast<RtTexEntry*>(rtBonedBones(d) + kRtBoneFloats * d->boneCount);
}
inline RtDrawTrick* rtBonedTrick(RtBonedDrawRecord* d, int entries) {
    return d->hasTrick ? reinterpret_cast<RtDrawTrick*>(rtBonedEntries(d) + entries) : nullptr;
}
inline std::size_t rtBonedRecordSize(int bones, int entries, bool trick) {
    return sizeof(RtBonedDrawRecord) + sizeof(float) * kRtBoneFloats * std::size_t(bones) +
           sizeof(RtTexEntry) * std::size_t(entries) + (trick ? sizeof(RtDrawTrick) : 0);
}
static_assert(sizeof(RtBonedDrawRecord) % alignof(RtTexEntry) == 0 && sizeof(RtTexEntry) % alignof(RtDrawTrick) == 0);

// Model flags the draw reads.
inline constexpr uint32_t kModelFullBright = 0x4;
inline constexpr uint32_t kModelNoLightAngle = 0x10;
inline constexpr uint32_t kModelTreeDraw = 0x100;
inline constexpr uint32_t kModelAllInvisible = 0x10000;

// What a binding's scroll-and-scale record gives the draw (the renderer answers it).
struct RtMaterialLight {
    float ambientScale[3], diffuseScale[3], ambientMin[3];
    float reflectivity, reflectivityBase, reflectivityScale, reflectivityPower;
};
using RtMaterialLightFn = bool (*)(const void* material, RtMaterialLight* out);
void rtSetMaterialLightReader(RtMaterialLightFn fn);
bool rtMaterialLight(const void* material, RtMaterialLight* out);

// The settings the draws read (console variables of the shell; the defaults until installed).
struct RtModelSettings {
    float skinnedFresnel[3] = {0, 0, 0};   // bias, scale, power
    float buildingFresnel[3] = {0, 0, 0};
    int reflectivityOverride = 0;
    int shadowVolumes = 0;                 // "shadowvol": 2 none
    int stippleFade = 0;
    bool singleDrawcallFullModels = false;
    bool cubemapsAvailable = false;
    bool bumpmaps = false;
    int specularColorMode = 0;             // 1 the diffuse light, 2 its hue, else white
};
RtModelSettings& rtModelSettings();

// The per-pixel paths of blend modes 5 and 6 (bump) and 8 (multi-layer).
void rtDrawBumpPath(RtDrawRecord* d, const RtTrick* trick);
void rtDrawMultiTexturePath(RtDrawRecord* d, const RtTrick* trick);
// The water surfaces: screen grabs, the reflection target and the water program parameters.
// A reflection view lights them with a fixed light instead of the sun.
void rtDrawWater(RtDrawRecord* d, const RtTrick* trick, bool reflectionView);

// The material paths of other draw modules (multi-layer, water, bump); unset ones draw lit.
struct RtModelPaths {
    void (*multiTexture)(RtDrawRecord* d, const RtTrick* trick) = &rtDrawMultiTexturePath;
    void (*water)(RtDrawRecord* d, const RtTrick* trick, bool reflectionView) = &rtDrawWater;
    void (*bump)(RtDrawRecord* d, const RtTrick* trick) = &rtDrawBumpPath;
};
RtModelPaths& rtModelPaths();

void rtDrawModel(RtDrawRecord* d);
void rtDrawModelAlpha(RtDrawRecord* d);
void rtDrawModelCmd(void* payload);
void rtDrawModelAlphaCmd(void* payload);
void rtResetRenderStateCmd(void* payload);

// The group rule of the textured draws: group -1 draws every texture group with its own entry,
// another index only that group with the record's single entry. drawGroup(entry, first, tris).
void rtForEachDrawnGroup(const VBO* v, int group, const std::function<void(int, int, int)>& drawGroup);
// Whether model records are in buffer mode, and their buffers bound in that mode.
bool rtVbosOn();
void rtBindModelBuffers(const VBO* v);
// A named program parameter (skipped when no program uses the name).
void rtSetNamedParam(const char* name, const float* values, int count = 1);
// glDrawElements after the texture-environment path's pending set-up: there the blend layer only
// records texture coordinates and textures, and this applies them to the units the program uses.
void rtDrawElements(uint32_t mode, int count, uint32_t type, const void* indices);
// glDrawElements of tris triangles from the first (counted in the stats).
void rtDrawTriangles(const VBO* v, int firstTri, int tris);
// Every triangle edge as a line: green where one triangle has it (an open edge), else blue.
void rtDrawEdgeLines(const VBO* v, const float* positions);

void rtSetReflectionParam(const RtTrick* trick);
void rtSetFresnelParams(const void* material, bool skinned, float amount);

// Draw counts of the group loop (tests): glDrawElements calls and texture binds.
struct RtModelStats {
    int drawCalls = 0;
    int textureBinds = 0;
    int lastPath = 0;  // kRtPath*
};
inline constexpr int kRtPathNone = 0, kRtPathDepthOnly = 1, kRtPathColorOnly = 2, kRtPathVertexColor = 3,
                     kRtPathLit = 4, kRtPathWire = 5, kRtPathOpenEdges = 6, kRtPathMultiTexture = 7,
                     kRtPathWater = 8, kRtPathBump = 9;
RtModelStats& rtModelStats();
