// The collision grid: a sparse octree over a cube of side 65536 from -32768 that files objects
// by their axis-aligned boxes, so that near, point and line queries visit only nearby objects.
// The world collision grid holds the world's trackers; the same structure serves the vis-tray
// grid, light grids, effect debris and physics actors.
//
// An object is any pointer-sized value with bit 0 clear: a pointer, or a small even id. Entry
// slots are pointer-sized and hold the object with its type in bit 0 (1: an unopened tracker
// that the first walk reaching it expands).
#pragma once

#include <cstddef>
#include <cstdint>

#include "system/mathutil.h"

struct MemoryPool;

inline constexpr float kGridOrigin = -32768;
inline constexpr float kGridSize = 65536;
inline constexpr int kGridLevels = 16;
inline constexpr int kGridDefaultChunk = 4096;
inline constexpr int kGridSlotsPerBlock = 7;
inline constexpr int kGridFindCellMax = 1000;
inline constexpr uintptr_t kGridIdMax = 199999;   // values up to this are ids, checked exactly
inline constexpr uintptr_t kGridUnopened = 1;

// Entry types of gridAdd: the target cell side from the largest extent m (at least 16).
inline constexpr int kGridTypeObject = 0;         // m / 2
inline constexpr int kGridTypeTracker = 1;        // m, type kept
inline constexpr int kGridTypeWhole = 2;          // m
inline constexpr int kGridTypeLarge = 3;          // max(m, 128) / 2
inline constexpr int kGridTypeSmall = 4;          // max(m, 8) / 2

struct GridEntBlock {
    uintptr_t slots[kGridSlotsPerBlock];   // 0 empty
    GridEntBlock* next;
};

// One list per filed object, held by its owner: the addresses of the slots that hold it.
struct GridIdxList {
    uintptr_t* slots[kGridSlotsPerBlock];
    GridIdxList* next;
};

struct GridCell {
    GridCell** children;    // 8 pointers, none until the cell first subdivides
    GridEntBlock* entries;
    uint8_t childMask;      // bit i: child i made. Bit 0 upper x, bit 1 upper z, bit 2 upper y.
};

struct Grid {
    GridCell* cells;        // the root
    Vec3 origin;
    float size;
    int queryStamp;
    int levels;
    int generation;         // grows with every gridClear
    uint32_t edits;         // grows with every filing, removal and expansion in this grid
    int chunk;              // records per chunk of the node pools; 0 means 4096
    MemoryPool* entPool;
    MemoryPool* childPool;
    MemoryPool* cellPool;
    MemoryPool* idxPool;
};

Grid* gridCreate(int chunk);
void gridFree(Grid* grid);
// Files the object in the cells its box reaches. 0 when the box does not fit in the cube (or is
// not a number), else 1; idxList, when given, receives the object's new index list.
int gridAdd(const Vec3 max, const Vec3 min, Grid* grid, void* object, int type, GridIdxList** idxList);
// Empties every slot the list names, frees the list and sets it to none.
void gridRemoveObject(Grid* grid, GridIdxList** idxList);
// Frees every cell, block and pool; the grid is empty with generation + 1. Index lists into it
// are void afterwards.
void gridClear(Grid* grid);
// Up to capacity distinct objects of the cells near the sphere; the number found. An object can
// be reported twice when three or more pointers share a slot of the lossy table in one query.
int gridFindNear(Grid* grid, const Vec3 pos, float radius, void** out, int capacity);
void gridFindNearCallback(Grid* grid, const Vec3 pos, float radius, void (*callback)(void* object, void* user),
                          void* user);
// Up to 1000 objects of the cells from the root down to the deepest existing cell holding the
// point; that cell, or none when the point is outside.
GridCell* gridFindCell(const Vec3 pos, void** out, Grid* grid, int* count);
void gridMemStats(Grid* grid);
// Grows with every filing, removal, expansion and clearing in any grid: what a walk of a grid
// met stays valid while it is unchanged.
uint32_t gridEditCount();
// Where gridMemStats keeps its file (the state folder).
const char* gridMemLogPath();

// The world collision grid (chunk 4096).
Grid* worldGrid();
