// Splats: a texture projected onto the world (character shadows, effect decals, the camera's
// own splat). Each splat gathers the world triangles in its box, clips them to it and keeps the
// mesh, texture coordinates and vertex colours on a graphics node of the character tree, which
// frees it with the node. Main thread only.
#pragma once

#include <cstdint>

#include "system/mathutil.h"

struct BasicTexture;
struct GfxNode;

inline constexpr uint32_t kSplatAdditive = 0x1;
inline constexpr uint32_t kSplatAddBase = 0x4;
inline constexpr uint32_t kSplatRoundTexture = 0x8;
inline constexpr uint32_t kSplatSubtractive = 0x10;
inline constexpr uint32_t kSplatCamera = 0x20;

enum SplatFalloff : int { kSplatFalloffNone, kSplatFalloffHeight1, kSplatFalloffHeight2, kSplatFalloffTwoLayers,
                          kSplatFalloffShadow };

// The world queries; our collision service names ordinary triangles with kCollNormalTris.
inline constexpr uint32_t kSplatQueryFlags = 0x00068081 | 0x800;
inline constexpr uint32_t kSplatCameraQueryFlags = 0x010480A1 | 0x800;
inline constexpr int kSplatMaxTris = 5000;        // more gathered hides the splat
inline constexpr int kSplatMaxVerts = 4999;       // a polygon that would pass it is dropped
inline constexpr int kSplatClipMax = 9;           // a triangle clipped by six planes
inline constexpr uint8_t kSplatHiddenAlpha = 12;  // at or below: hidden
inline constexpr int kSplatStartCapacity = 128;

struct SplatParams {
    Vec3 pos;         // the top of the box
    Vec3 dir;         // projection direction; every caller uses (0, -1, 0)
    float halfX, halfY, halfZ;
    float collDetail;  // the world query's detail limit
    uint8_t alpha;
    Mat4 mat;
    uint8_t rgb[3];
    uint32_t flags;
    const void* stAnim;
    int falloff;
    float normalFade, fadeCenter;
    GfxNode* node;
};

struct Splat {
    Vec3 centre, up, side, start, third;
    float halfZ, halfX, halfY;
    float lastScaleU, lastScaleV;
    uint8_t lastAlpha;
    BasicTexture* tex1;
    BasicTexture* tex2;
    uint32_t drawFrame;  // 0: not drawn
    uint32_t flags;
    const void* stAnim;
    int falloff;
    float normalFade, fadeCenter;
    int vertCapacity, triCapacity;
    int vertCount, triCount;
    Vec3* verts;
    Vec2* uv1;
    Vec2* uv2;
    int32_t (*tris)[3];
    uint8_t (*rgba)[4];
    Vec3 lastPos;
    Splat* lower;
};

// A new node at the end of the character tree's top level with a Splat (and a lower one for two
// layers); uid receives the node's id, by which the caller sees that the node was reused.
GfxNode* splatCreateNode(const char* texture2, uint32_t* uid, const char* texture1, bool twoLayers);
void splatUpdate(const SplatParams* params);
void splatUpdateTexCoords(const SplatParams* params, float scaleU, float scaleV);
// Frees a node's Splat with its arrays and lower layer (the graphics tree calls it).
void splatFree(void* splat);

// One triangle clipped by the planes {normal, d} (inside: normal . p + d >= 0) in order; answers
// the polygon's vertex count (0 when nothing is left).
int splatClipPolygon(const Vec4* planes, int planeCount, const Vec3 tri[3], Vec3 out[kSplatClipMax]);

// The entities' ground shadows: a handle that keeps its node's id, so a node freed and reused
// elsewhere is never written; the shadow then gets a node of its own again.
struct EntShadowSplat;
EntShadowSplat* splatShadowCreate(const char* baseTexture, const char* texture);
// size: half widths and depth; alpha 0..255; quality: the query's detail limit.
void splatShadowUpdate(EntShadowSplat* shadow, const Vec3 centre, const Vec3 size, float alpha, float quality,
                       bool rebuild);
void splatShadowFree(EntShadowSplat* shadow);
GfxNode* splatShadowNode(const EntShadowSplat* shadow);  // null once its node is gone
