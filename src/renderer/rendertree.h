// The render tree: the main thread's per-view lists of what is drawn as a model (rigid instances
// and graphics nodes with a special draw path), two list sets that swap roles (one built while the
// other is drawn), the opaque and back-to-front alpha sorts, the four draw passes with their clip
// planes, the planar reflection quads of models and the stencil shadow-volume list.
#pragma once

#include "renderer/modeldraw.h"

#include <cstddef>
#include <cstdint>

struct GfxNode;
struct Model;
struct TexBind;
struct TrickNode;

// Entry flags.
inline constexpr uint8_t kEntryInstance = 0x1;
inline constexpr uint8_t kEntryFlat = 0x2;
inline constexpr uint8_t kEntryOpaque = 0x4;
inline constexpr uint8_t kEntryCutout = 0x8;
inline constexpr uint8_t kEntryTreeDraw = 0x10;
inline constexpr uint8_t kEntryEntity = 0x20;
inline constexpr uint8_t kEntryLayerAlpha = 0x40;

struct SortEntry {
    float matrix[12];
    uintptr_t owner;        // instance index (kEntryInstance) or the GfxNode
    float depth;            // view-space depth key
    Model* model;
    TexBind* texBind;
    uint32_t renderKey;     // blend-mode word
    int16_t subObject;      // -1: the whole model
    uint8_t alpha;
    uint8_t texcoordSet;    // shadow-map alpha entries: 1 reads the second set
    uint8_t flags;          // kEntry*
    // Shadow-map caster entries only.
    uint16_t firstTri, triCount;
    uint32_t glTexture;
};

struct ShadowVolumeEntry {
    Model* model;
    float matrix[12];
    uint8_t alpha;
    uint8_t mode;           // always 64
};

template <typename T>
struct TreeArray {
    T* data = nullptr;
    int count = 0;
    int capacity = 0;
};

struct RenderTreeLists {
    TreeArray<SortEntry> opaque;
    TreeArray<SortEntry> alpha;
    int extraEntries = 0;
    TreeArray<ModelInstance> instances;
    TreeArray<ShadowVolumeEntry> shadowVolumes;
    TreeArray<GfxNode*> splats;  // splat nodes, drawn after the opaque pass
};

// Add flags.
inline constexpr uint32_t kAddPlainDepth = 0x2;
inline constexpr uint32_t kAddFlat = 0x4;
inline constexpr uint32_t kAddEntity = 0x8;
// Drawn with the binds' private copies, which always hold the simplified (fallback) material.
inline constexpr uint32_t kAddFallbackMaterial = 0x10;
inline constexpr uint32_t kAddTwoTints = 0x20;
inline constexpr uint32_t kAddFirstTint = 0x40;
inline constexpr uint32_t kAddSkippable = 0x80;  // left out of views that skip (the camera's tray)
inline constexpr uint32_t kAddNoShadowMap = 0x100;

// Model flags beyond the object flags that the tree reads.
inline constexpr uint32_t kModelLit = 0x800;
inline constexpr uint32_t kModelAllAlpha = 0x40000;

struct NodeDrawInfo;

struct RenderTreeAddParams {
    GfxNode* node;
    Model* model;
    const float* matrix;        // 12 floats, model to view
    const float* position;      // 3 floats, view space
    uint8_t alpha;
    uint8_t alpha2;
    const void* tint;
    const uint8_t* colors;      // two RGB colours, 3 bytes each
    const EntLight* light;
    float brightness;
    TrickNode* trick;           // the node's own trick
    uint32_t flags;             // kAdd*
    int drawIndex;
    TexBind** binds;
    int reflectionQuadCount;
    const float* reflectionQuads;   // 4 corners x 3 floats a quad, model space
    const NodeDrawInfo* drawInfo;   // node adds with the shader path
    uintptr_t vertexColors;     // a colour buffer drawn instead of the lighting; 0 none
};
// The one add block; every add clears it (drawIndex back to -1).
RenderTreeAddParams& rdrAddParams();
void rendertreeClearAddParams();

// Reflection quads.
inline constexpr int kMaxReflectionQuadsPerModel = 40;
inline constexpr int kReflectionPlanePool = 1024;

struct RenderTreeStats {
    int alphaAdded, opaqueAdded, nodesDrawn;
    int nodesConsidered;
    int matrixPoolDropped;          // cloth and stencil nodes dropped: the matrix pool was full
    int passCounters[4][2];
    // For the developers' render display, zeroed when it reads them.
    int gfxNodeCalls;     // gfx tree nodes visited by the adds
    int boned;            // skinned nodes drawn
    int nonBoned;         // other models drawn opaque
    int nonBonedAlpha;    // other models drawn in the alpha passes
    int sortedByType;     // opaque entries sorted
    int sortedByDist;     // alpha entries sorted
};
RenderTreeStats& rendertreeStats();

// The two sets: building (filled by the adds) and drawing (sorted and drawn).
RenderTreeLists* rendertreeBuilding();
RenderTreeLists* rendertreeDrawing();
void rendertreeResetBuilding();
void rendertreeSwapLists();
// The drawing set's i-th instance, or none past the count.
ModelInstance* rendertreeInstance(int i);
void rendertreeFillInstance(ModelInstance* instance);

void rendertreeAddModel();
void rendertreeAddNodeModel();
void rendertreeAddShadowVolume(const float matrix[12], uint8_t alpha, Model* model);
void rendertreeAddSplatNode(GfxNode* node);
// Queues the drawing set's splats (command 52) through the splat services.
void rendertreeDrawSplats();

// Comparisons of the sorts (< 0: a drawn first). The alpha one sees the entity and bone of node
// entries through the node.
int rendertreeCompareOpaque(const SortEntry* a, const SortEntry* b);
int rendertreeCompareOpaqueByModel(const SortEntry* a, const SortEntry* b);
int rendertreeCompareAlpha(const SortEntry* a, const SortEntry* b);
// The bone's rank in the alpha sort of one entity's parts (HAIR 0 ... every other bone last).
int rendertreeBoneRank(int boneId);
void sortModels(bool sortOpaque, bool sortAlpha);

void rendertreeDrawPass(int pass, bool skipFlag, bool force);
void modelDrawGfxNode(GfxNode* node, uint32_t renderKey, int subObject, const SortEntry* entry);
void drawShadowVolumes();
// Clip-plane state of the render thread as the tree last set it (tests).
bool rendertreeClipping();
// Per view: the passes the frame runs after the walk (swap, sort, passes 0-3).
void rendertreeDrawView();

// Quads and planes of the current view; the pool's use count.
int rendertreeReflectionPlanesUsed();
void rendertreeAddReflectionQuads(ModelInstance* instance, const RenderTreeAddParams* params);

// Tests: both sets emptied and freed.
void rendertreeFreeAll();
