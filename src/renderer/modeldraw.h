// The main thread's side of drawing one rigid model instance: its light, the texture entries of
// its groups (bindings, overrides and swap scopes resolved into GL names), the blend word and the
// trick, then render command 41 or 42.
#pragma once

#include "renderthread/rtmodel.h"

#include <cstdint>

struct BasicTexture;
struct GfxNode;
struct Model;
struct TexBind;
struct TrickNode;

struct EntLight {
    uint8_t flags;  // kEntLight*
    float ambient[4];
    float diffuse[4];
    float direction[4];
    float ambientScale, diffuseScale;
};
inline constexpr uint8_t kEntLightOwnDirection = 0x1;
inline constexpr uint8_t kEntLightScales = 0xc;
inline constexpr uint8_t kEntLightCopied = 0x10;

struct ModelInstance {
    float matrix[12];  // model to view
    float viewPos[3];
    Model* model;
    const EntLight* light;
    float brightness;
    TexBind** binds;   // one a texture group
    uintptr_t vertexColors;
    uint8_t alpha;
    uint8_t byte2;
    uint32_t flags;    // kInst*
    uint8_t tint1[4], tint2[4];
    uint32_t drawParam;
    TrickNode* trick;
    // The visible planar reflection quads' planes (n, d) in the view's plane pool.
    const float (*reflectionPlanes)[4];
    int reflectionPlaneCount;
};
inline constexpr uint32_t kInstTint = 0x1;
inline constexpr uint32_t kInstDefaultColors = 0x2;
inline constexpr uint32_t kInstOwnTrick = 0x4;
inline constexpr uint32_t kInstColorOnly = 0x8;
inline constexpr uint32_t kInstAlphaCheck = 0x10;
inline constexpr uint32_t kInstUseCopy = 0x20;
inline constexpr uint32_t kInstSkippable = 0x40;
inline constexpr uint32_t kInstStaticReflection = 0x80;  // also: added as part of an entity
inline constexpr uint32_t kInstNoShadowMap = 0x100;


// A texture override of an instance or node: a binding and a replacement texture (either null).
struct TexOverride {
    TexBind* bind;
    BasicTexture* replacement;
};
// The world drawing's swap scopes: entries {kind, source, target} (kind non-zero swaps whole
// bindings, 0 single textures) and the parent scope's index; index 0 ends the chain.
struct TexScopeSwap {
    int kind;
    void* source;
    void* target;
};
struct TexSwapScope {
    const TexScopeSwap* entries;
    int count;
    int parent;
};

// The chosen binding of a group; layers gets the 11 layer textures, the entry its gloss values,
// blend word and material record (not its GL names).
TexBind* texGroupEntry(const TexOverride* override, bool replaceableOnly, const TexSwapScope* scopes, int scope,
                       Model* model, int group, bool world, BasicTexture* layers[11], RtTexEntry* entry,
                       uint32_t* firstBlend);
uint32_t texGroupBlendMode(uint32_t modelBlend, uint32_t bindBlend, bool world);
// GL name of a texture for drawing: stamped used, its load requested when it has none.
uint32_t texBindGLName(BasicTexture* texture);

void modelDrawInstance(const ModelInstance* instance, uint32_t blend, int group);
RtDrawRecord* modelBuildDrawRecord(const ModelInstance* instance, int command, Model* model, const RtDrawTrick* trick,
                                   const RtTexEntry* entry, uint32_t blend, int group);

// The texture entries of one group, or of every group for group -1, with the GL names of all 11
// layers; the array is the module's own and holds until the next call.
RtTexEntry* modelTexEntries(Model* model, const TexOverride* override, bool replaceableOnly, int group, bool world);

// The instance's trick over the model's: flags ORed (the instance's texture animation dropped),
// the instance's colours when it sets any. False when neither has a trick.
bool trickMerge(const TrickNode* instance, const TrickNode* model, RtDrawTrick* out);

// ---- Skinned nodes ----

// The sequencer's light of a skinned node: its own light (flag 0x1, direction in world space)
// and its factors (flags 0xc); and the node type's ambient adjustments, each off at its default.
struct NodeLight {
    uint8_t flags = 0;
    float ambient[4] = {}, diffuse[4] = {}, direction[4] = {};
    float ambientFactor = 1, diffuseFactor = 1;
    float ambientOverride = -2048;         // active above -1024: ambient = override x 0.25
    float ambientScale[3] = {-1, -1, -1};  // active when the first is not negative
    float ambientMin[3] = {-2048, -2048, -2048};  // active when the first is above -1024
};
inline constexpr uint8_t kNodeLightOwn = 0x1;
inline constexpr uint8_t kNodeLightFactors = 0xc;

// What the skinned draw reads beside the graphics node: the animated transforms of the
// skeleton's bones by bone id (bone to view, x/y/z axes then translation), the base offset of
// the node's own bone, the sequencer's light and the instance's texture override.
struct BonedNodeDraw {
    GfxNode* node;
    const float (*bones)[12];
    float baseOffset[3];
    const NodeLight* light;
    const TexOverride* override;  // used with node flag 0x4
};

// The shared table that lets a rigid part follow one bone: every vertex (1, 0) weights and
// (0, 0) ids.
struct RigidBoneInfo {
    bool valid;
    int boneId;
    const float* weights;    // 2 a vertex
    const int16_t* ids;      // 2 a vertex
};
inline constexpr int kRigidBoneVertices = 768;
// The record of the bone named after the model name's 4-character prefix ("GEO_"); bone 0 when
// the rest names no bone.
const RigidBoneInfo* rigidBoneInfoGet(const char* modelName);
// Grows the shared arrays to the vertex count when it is beyond them; their capacity.
int rigidBoneInfoFit(int vertexCount);
// A node's light: view-space direction (w 0), ambient and diffuse.
void gfxNodeComputeLight(const BonedNodeDraw* node, float direction[4], float ambient[4], float diffuse[4]);
// The bones a skinned model is drawn with (its bone-weight record, else its rigid bone).
int modelBoneList(const Model* model, int out[kRtMaxBonesVertexProgram]);
// Render command 43 for a skinned node: one group, or every group for group -1.
void modelDrawBoned(const BonedNodeDraw* node, uint32_t blend, int group);
