// Software z-occlusion: the best occluders offered during the last traversal are rasterised on the
// CPU into a 256 x 256 depth buffer, reduced into a min/max hierarchy, and boxes and spheres are
// tested against it. An object with an id is culled only when the buffer hides it in three
// consecutive frames, each drawn with a different sub-pixel jitter. Main thread only.
#pragma once

#include "system/mathutil.h"

#include <cstdint>

struct BasicTexture;
struct Model;

inline constexpr int kZoSize = 256;
inline constexpr int kZoLevels = 8;
inline constexpr int kZoMaxOccluders = 200;
inline constexpr int kZoMaxTriangles = 2000;
inline constexpr int kZoMaxVertices = 8000;
inline constexpr int kZoMaxIds = 2000000;

// Once a frame before any test: camera to world, projection (16 floats, columns first), world to
// camera, and the near-plane distance. Draws the occluders chosen from last frame's offers.
void zoInitFrame(const Mat4 camera, const float projection[16], const Mat4 view, float nearDist);
// corners: 8 view-space points, index bit 0 max x, bit 1 max y, bit 2 max z. 0 hidden, 1 visible
// (tested), 2 visible (crosses the near plane, not tested).
int zoTestBox(int nearClip, int id, int idCount, const Vec3 corners[8]);
int zoTestBoxMatrix(const Mat4 modelView, const Vec3 min, const Vec3 max, int id, int idCount);
// A view-space sphere already found in the frustum and in front of the near plane.
int zoIsVisible(const Vec3 centre, float radius);
// Offers a drawn instance for the next frame, scored by the box test made just before it.
int zoAddOccluder(const Mat4 modelView, Model* model, int id);
bool zoIsOccluder(int id, const Model* model);
void zoRemoveModel(const Model* model);
void zoClearCache();
void zoDebugDisplay();
// The buffer's sprite the display asked for, drawn in the frame's 2-D stage.
void zoDebugDraw();
// The buffer as RGBA bytes (rows flipped, 256 x 256 x 4), as the debug texture shows it.
void zoZBufferImage(uint8_t* rgba);
BasicTexture* zoGetZBufferTexture();

// What the module holds, for the debug display and tests.
struct ZoStats {
    int occluders;
    int candidates;
    int occluderTriangles;
    int bufferTests;
    int queries;
    float lastScore;
    float lowestScore;
    int slot;
};
ZoStats zoStats();
// The depth buffer (row 0 at the bottom) and hierarchy level k's min and max grids (2^k square);
// none before the first frame.
const float* zoDepthBuffer();
const float* zoLevelMin(int level);
const float* zoLevelMax(int level);
// The candidate at rank i (highest score first), or none.
const Model* zoCandidateModel(int i, float* score = nullptr, int* id = nullptr);

// The rasteriser in buffer coordinates, for tests and the benchmark.
struct ZoVertex {
    int x, y;      // column and row 0..255
    float depth;   // NDC depth
};
void zoDrawTriangle(const ZoVertex& a, const ZoVertex& b, const ZoVertex& c);
// The clip-space triangle path (clipping, culling of back faces, rasterising) of one triangle.
void zoDrawClipTriangle(const float clipA[4], const float clipB[4], const float clipC[4]);
void zoClearBuffer();
void zoBuildHierarchy();
// Spans four cells at a time with SSE2 (default), or one at a time; both give the same cells.
void zoUseScalarSpans(bool scalar);
// Everything back to nothing (tests).
void zoReset();
// The world walk's occlusion hooks and what the loaders, the game start and the entity pass ask.
void gfxOcclusionInstall();
