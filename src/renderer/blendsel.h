// The blend-mode word a model or graphics node is drawn with (mode plus variant bits: per-pixel,
// shadow map, cube map), the node material operations, the alpha questions of bindings, the
// water-plane candidate and the screen weight of a clipped view-space quad.
#pragma once

#include <cstdint>

struct GfxNode;
struct Model;
struct TexBind;
struct TrickNode;
struct RenderTreeAddParams;

// The lowest single-precision value: "not visible" for quad weights.
inline constexpr float kQuadNotVisible = -3.4e38f;

// Graphics-node flag bits the drawing code reads beside the tree's own (anim/gfxtree.h).
inline constexpr uint16_t kNodeNoDraw = 0x8;
inline constexpr uint16_t kNodeAlpha = 0x10;
inline constexpr uint16_t kNodeTwoTint = 0x20;
inline constexpr uint16_t kNodeSkinning = 0x40;
inline constexpr uint16_t kNodeFirstTint = 0x200;
inline constexpr uint16_t kNodeVisTest = 0x400;
inline constexpr uint16_t kNodeLinkedScale = 0x1000;

// The draw info of a node drawn with the shader path: a word and a bind per sub-object.
inline constexpr uint32_t kDrawInfoNoShadow = 0x100000;
struct NodeDrawInfo {
    const uint32_t* blends;     // per sub-object
    TexBind* const* binds;      // per sub-object
    int count;
    uint32_t flags;             // kDrawInfoNoShadow
};

// Shadow maps apply to this draw: shadow mode 2 on, the main view, no base loaded.
bool shadowMapsApply();

uint32_t modelBlendModeForNode(const GfxNode* node, int subObject, const NodeDrawInfo* info, float distance,
                               TexBind** outBind);
uint32_t modelBlendModeForInstance(const RenderTreeAddParams* params, int subObject, uint32_t flags, bool skip,
                                   TexBind** outBind);

// The node's own trick: one that is not a copy of its model's.
bool gfxNodeHasOwnTrick(const GfxNode* node);
// The node's blend mode from its model's and its own trick's (the tree keeps the mode byte).
uint32_t gfxNodeBlendWord(const GfxNode* node);
// The mode byte for the node drawing that model (the sequencer asks as it attaches models).
uint8_t gfxNodeComputeBlendMode(const GfxNode* node, const Model* model);
void gfxNodeSetBlendMode(GfxNode* node);
void gfxNodeSetTrick(GfxNode* node, const TrickNode* trick);
void gfxNodeSetTrickTree(GfxNode* node, const TrickNode* trick);
void gfxNodeSetColors(GfxNode* node, const uint8_t rgb1[3], const uint8_t rgb2[3], uint16_t flags);
void gfxNodeSetColorsTree(GfxNode* node, const uint8_t rgb1[3], const uint8_t rgb2[3], uint16_t flags);
bool gfxNodeHasAlphaFlag(const GfxNode* node);

bool texBindNeedsBlend(const TexBind* bind);
bool texBindOrLayersNeedBlend(const TexBind* bind);
// Any binding of the model blends (the sequencer marks such instances).
bool modelNeedsAlpha(const Model* model);
bool texBindReflects(const TexBind* bind);

// Offered every "FancyWater" model: keeps the flattest-and-largest visible box top as the view's
// water plane. modelToView takes the model into view space.
void waterPlaneCandidate(Model* model, const float modelToView[12]);

// How much of the view the quad (view space, counter-clockwise seen from the camera) fills after
// clipping to the view's frustum; kQuadNotVisible when clipped away, facing away or, with the
// distance limit, farther than 400.
float quadScreenWeight(const float a[3], const float b[3], const float c[3], const float d[3], bool noDistanceLimit);
// The same against explicit planes (the fuzz target and the tests drive it).
struct TreePlane;
float quadScreenWeightPlanes(const float a[3], const float b[3], const float c[3], const float d[3],
                             bool noDistanceLimit, const TreePlane* planes, int planeCount);
// The most triangles clipping two triangles against six planes yields.
inline constexpr int kQuadClipMaxTris = 2 << 6;

// Box helpers.
void mat4x3Mul(const float a[12], const float b[12], float out[12]);  // out = a then b
void mat4x3Transform(const float m[12], const float p[3], float out[3]);
void boxCorners(const float m[12], const float min[3], const float max[3], float out[8][3]);
void boxWorldBounds(const float min[3], const float max[3], float outMin[3], float outMax[3], const float m[12]);
constexpr bool boneIdValid(int id) { return id >= 0 && id < 99; }
