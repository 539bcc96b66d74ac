// The feeders of the render tree: the walk over a graphics tree with its visibility test and
// screen-size fade, the per-entity light records, the per-view matrix pool, the skinned node
// draw, and the shadow-map caster lists packed into render command 57.
#pragma once

#include "renderer/modeldraw.h"

#include <cstdint>

struct GfxNode;
struct Model;
struct SeqLight;
struct ShadowVolumeEntry;

// What the walk reads of the entity a node belongs to (node owner = its sequencer handle). The
// graphics frame's entity pass fills it; until then every entity is drawable, keeps the node's
// alpha and has no stored light.
struct RenderTreeEntityServices {
    bool (*drawable)(uint32_t owner);
    int (*alpha)(uint32_t owner);              // 0..255, or -1: leave the node's alpha
    const NodeLight* (*storedLight)(uint32_t owner);   // the entity's stored light block, or none
    // The light block of a lighting record a node without an owner carries, or none.
    const NodeLight* (*recordLight)(const SeqLight* record);
};
void rendertreeSetEntityServices(const RenderTreeEntityServices* services);
const RenderTreeEntityServices* rendertreeEntityServices();

// What the graphics frame tells of a splat node's record: its layers as drawn (the first one
// chaining the lower layer when there are two); false while the splat is hidden.
struct SplatDraw;
struct RenderTreeSplatServices {
    bool (*describe)(const void* splat, SplatDraw layers[2]);
};
void rendertreeSetSplatServices(const RenderTreeSplatServices* services);
const RenderTreeSplatServices* rendertreeSplatServices();

inline constexpr int kTreeMatrixPool = 2048;
inline constexpr int kTreeBoneCount = 99;
inline constexpr int kNodeMinAlpha = 5;

void rendertreeResetPools();
// The next pooled matrix, or none once the view used all of them.
float* rendertreeAllocMatrix();
int rendertreeMatrixPoolUsed();
EntLight* entLightAlloc();
int entLightPoolCount();

// The largest scale of a 3x4 matrix's basis rows (the bounding-radius scale).
float mat3x4MaxDiagonal(const float m[12]);

// The per-bone transforms (bone to view, 3x4) the walk stores for an entity's skeleton.
const float (*rendertreeBoneTable(uint32_t owner))[12];

void gfxTreeAddVisibleNodes(GfxNode* first, const float parent[12]);
void rendertreeAddEntityPart(GfxNode* node, const float matrix[12]);
void rendertreeAddEntityModel(GfxNode* node, const float matrix[12]);
// The node entry draw of the render tree: skinned nodes as render command 43.
void rendertreeDrawNodeModel(GfxNode* node, uint32_t renderKey, int subObject);
void rendertreeDrawShadowVolumes(const ShadowVolumeEntry* volumes, int count);

// Draws the sky tree's visible models at once, unsorted, one draw a texture group (the view
// matrix is the parent of the top nodes).
void gfxTreeDrawNodeSky(GfxNode* first, const float view[12]);

void gfxTreeSetAlpha(GfxNode* node, uint8_t alpha, bool onlyThisNode);
void gfxTreeSetAlphaAll(GfxNode* node, uint8_t alpha);

// ---- Shadow-map caster lists ----

// The texture whose alpha an alpha-tested sub-object's shadow reads, and whether it takes the
// second texture-coordinate set; 0 when none.
uint32_t texBindAlphaLayer(TexBind* bind, uint32_t blend, bool modelHasSecondSet, uint8_t* texcoordSet);
void rendertreeAddShadowNode(GfxNode* node, const float matrix[12]);
void rendertreeAddShadowGeometry();
void rendertreeAddShadowNodeModel();
// The entity tree's shadow casters: the walk of gfxTreeAddVisibleNodes (hidden and undrawable
// entities skipped, bone transforms kept), offering every node whose model is ready, whose alpha is
// at least minAlpha and whose sphere (view space) passes `visible`.
void gfxTreeAddShadowCasters(GfxNode* first, const float parent[12], int minAlpha,
                             bool (*visible)(const float centre[3], float radius));
// Packs the drawing set's caster lists into render command 57 for the shadow view whose view
// matrix (world to shadow view, 3x4) is given; false when nothing was sent.
bool drawSortedModels_shadowmap_new(const float shadowView[12]);
