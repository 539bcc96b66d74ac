// Octree over a mesh's triangles, for finding the vertices near a point, and triangle-cube tests.
#pragma once

#include "system/mathutil.h"

struct GenericMesh;

struct PolyCell {
    // null for a leaf, else 8 owned cells (null for an empty eighth); the eighth at offset
    // (x, y, z) in {0, 1}^3 has index x + 2z + 4y.
    PolyCell** children;
    int* tris;  // leaves only: owned triangle indices (32-bit, so any mesh size is served)
    int tri_count;
};

struct PolyGrid {
    PolyCell* root;  // null while no grid is built
    Vec3 pos;        // minimum corner of the mesh's vertices
    float size;      // edge of the grid's cube, a power of two
    float inv_size;
    int depth;  // log2(size)
};

void polyGridBuild(PolyGrid* grid, const GenericMesh* mesh);
void polyGridFree(PolyGrid* grid);
void polyCellFree(PolyCell* cell);  // children and triangles, not the record itself
// p relative to the grid's position; cellSize: the edge of the cube reached. Null outside.
PolyCell* polyGridFindCell(const Vec3 p, const PolyGrid* grid, int* cellSize);
// The distinct triangles of the leaves touching the box, in the order met. The array belongs to
// the calling thread and is reused by its next call.
int* polyGridGatherTris(const Vec3 max, const Vec3 min, const PolyGrid* grid, int* count);
bool polyGridDump(const char* filename, const PolyGrid* grid);
float nextPow2F(float x);  // -1 above 2^31
// corners: three points in the frame of the cube from -0.5 to 0.5; normal: the plane's unit normal.
bool triCubeIntersect(const float corners[9], const Vec3 normal);
bool triTouchesCube(const Vec3 c0, const Vec3 c1, const Vec3 cubeMin, float edge, const Vec3 c2);
