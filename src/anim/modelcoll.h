// Collision data of models: the triangles (anim/ctri.h) built from a model's packed arrays,
// their class flags from textures and tricks, portals, and the model's triangle octree. Main
// thread only (the decoding scratch arrays are shared).
#pragma once

#include <cstddef>
#include <cstdint>

#include "system/mathutil.h"

struct Model;

// A cell of a model's triangle octree, unpacked from the collision-grid block.
struct ModelCell {
    ModelCell** children;     // eight (a slot may be none), or none
    const uint16_t* tris;     // triangle indices, or none
    int triCount;
};

// Where a "PORTAL" texture run lies (48 bytes in the original record).
struct ModelPortal {
    Vec3 pos;      // the centre of the box
    Vec3 min;
    Vec3 max;
    Vec3 normal;   // of the run's first triangle
};
inline constexpr int kModelPortalsMax = 8;
struct ModelPortals {
    int32_t count;
    ModelPortal portals[kModelPortalsMax];
};

// Builds the model's collision data (reading its file's data area when needed): 1 when built,
// 0 when there was nothing to do (no triangles, no collision grid, already built) or the data is
// damaged (reported once; the model then never collides).
int modelCreateCtris(Model* model);
// Sets and clears class flags of count triangles from first (building the collision data
// first when flags are to be set). Triangles that cannot collide (flags 0) stay 0.
void modelSetCtriFlags(uint32_t setMask, Model* model, int first, int count, uint32_t clearMask);
void modelFreeCtris(Model* model);
// Told as a model's collision triangles are freed, so whoever keeps data made from them lets it go.
void modelSetCtrisFreedHook(void (*hook)(const Model* model));
using ModelCtrisFreedHook = void (*)(const Model* model);
ModelCtrisFreedHook modelCtrisFreedHook();
// Whether the model can collide at all: it has triangles and a collision grid, and its collision
// data was not found damaged.
bool modelHasCollisionData(const Model* model);
// Bytes of collision grids unpacked so far.
int64_t modelCollisionGridBytes();
// The decoding scratch arrays shared by every build: their size, and their release once a batch
// of builds is done.
size_t modelCollisionScratchBytes();
void modelFreeCollisionScratch();
