// Stencil shadow volumes on the render thread: each caster's volume is extruded along the light
// and counted into the stencil buffer with the depth-fail method, then one screen quad darkens
// every counted pixel. The same file writes the stipple ramp of screen-door fading.
#pragma once

#include <cstddef>
#include <cstdint>

struct VBO;
struct StencilShadowData;
struct RtTexAnim;

// Render command 51.
struct RtStencilVolumeCmd {
    const VBO* vbo;
    float modelView[12];   // 4x3
    float light[3];        // model space: the light direction times the extrusion length
    int32_t alpha;         // 255 opaque, lower stippled
    int32_t stencilId;     // 0 none
    float length;
};

// Render command 52, a splat (a texture projected onto the world, in world space): this header,
// then its arrays in order: triCount x 3 int32 vertex indices, vertCount positions (3 floats),
// two sets of texture coordinates (2 floats each), colours (4 bytes), and two trailing words the
// render thread does not read (the sender's matrix word and its running splat count).
struct RtSplatCmd {
    uint32_t texture0, texture1;  // GL names
    uint32_t flags;               // kRtSplat*
    int32_t vertCount, triCount;
    const RtTexAnim* texAnim;     // texture scrolling of units 0 and 1, or null
};
inline constexpr uint32_t kRtSplatAdditive = 0x1;
inline constexpr uint32_t kRtSplatSubtractive = 0x10;
std::size_t rtSplatPayloadSize(int vertCount, int triCount);

// The scratch every volume is built into: the near copies of the welded vertices, then the far
// copies, and the triangle indices.
inline constexpr int kStencilVolumeVertices = 10000;
inline constexpr int kStencilVolumeIndices = 10000;
inline constexpr int kStencilVolumeColours = 100000;

// Welded vertices, face normals and the edges that can bound a volume, from the record's
// main-memory triangles; null when the record has no main-memory arrays.
StencilShadowData* stencilShadowBuildData(const VBO* vbo);
// The volume for the model-space light vector into the scratch; the index count, or -1 when the
// volume does not fit the scratch (nothing is drawn then).
int stencilShadowBuildVolume(const float light[3], const VBO* vbo);
const float* stencilShadowVolumeVertices();
const int32_t* stencilShadowVolumeIndices();

// Stipple level k (0..15) as 32 rows of 4 bytes; an alpha a uses level a >> 4.
const uint8_t* stippleLevel(int alpha);
// The 256-level random pattern set (level j has 4j bits set).
const uint8_t* stippleLevelRandom(int level);

// Handlers of render commands 50, 51, 52 and 105.
void rtStencilShadowFinishCmd(void* payload);
void rtDrawSplatCmd(void* payload);
void rtStencilShadowVolumeCmd(void* payload);
void rtStippleRampCmd(void* payload);
