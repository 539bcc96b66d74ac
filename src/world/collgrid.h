// World collision queries: what a line, or a sphere moving along a line, touches first in a
// collision grid (the world's by default), and the volume questions built on it: which volumes
// a point lies in, which group it is inside, and which scene object a line meets. Main thread.
#pragma once

#include <cstdint>

#include "system/mathutil.h"
#include "world/collinfo.h"

struct DefTracker;
struct Grid;
struct Model;

// Query flags.
inline constexpr uint32_t kCollDistFromStart = 0x1;
inline constexpr uint32_t kCollBothSides = 0x2;
inline constexpr uint32_t kCollAnyHit = 0x4;
inline constexpr uint32_t kCollNearestVertex = 0x8;
inline constexpr uint32_t kCollTrackerFilter = 0x10;
inline constexpr uint32_t kCollHitNoColl = 0x40;
inline constexpr uint32_t kCollBothSides2 = 0x80;
inline constexpr uint32_t kCollLineThrough = 0x100;
inline constexpr uint32_t kCollNormalTris = 0x800;
inline constexpr uint32_t kCollVolumes = 0x1000;
inline constexpr uint32_t kCollNearestCentre = 0x2000;
inline constexpr uint32_t kCollTriFilter = 0x4000;
inline constexpr uint32_t kCollGatherHits = 0x8000;
inline constexpr uint32_t kCollEdgeApproach = 0x10000;
inline constexpr uint32_t kCollDensity = 0x20000;
inline constexpr uint32_t kCollSkipHidden = 0x40000;
inline constexpr uint32_t kCollFilterOnly = 0x800000;
inline constexpr uint32_t kCollCameraRules = 0x1000000;
inline constexpr uint32_t kCollCallerList = 0x4000000;

inline constexpr uint32_t kCollOnLineFlags = 0x401;
inline constexpr uint32_t kCollVolumeProbeFlags = 0x810A1;
inline constexpr uint32_t kCollTrackerLineFlags = 0x8A1;
inline constexpr float kCollWallBias = 0.015625f;   // 1/64: a wall ranks behind a floor as far

// Volume-probe modes.
inline constexpr int kCollProbeNone = 0;
inline constexpr int kCollProbeInside = 2;
inline constexpr int kCollProbeVolumes = 3;

// 1 for a hit (ci filled), else 0. With kCollCallerList, ci->trackers and ci->trackerCount name
// the trackers to test (with their subtrees); the caches are neither read nor written then.
int collGrid(Grid* grid, const Vec3 start, const Vec3 end, CollInfo* ci, float radius, uint32_t flags);
int collTracker(const Vec3 end, const Vec3 start, CollInfo* ci, DefTracker* tracker);
// Frees the contacts kCollGatherHits appended.
void collInfoFreeHits(CollInfo* ci);
// The candidates the last grid walk gathered.
int collCandidateCount();
// The models whose triangle boxes the queries keep (dropped as a model's triangles are freed).
int collKeptTriangleBoxSets();
// Drops the boxes kept for a model (the world's start-up hands it to the model code, which calls
// it as the model's collision triangles are freed).
void collForgetModelBoxes(const Model* model);

// The scene object a line meets: end becomes the hit point; the first tracker from the hit one up
// whose def has properties or is a dynamic object, or none.
DefTracker* groupFindOnLine(const Vec3 start, Vec3 end, uint8_t* hit, Mat4 hitMat, bool selectOnlyClass);

struct VolumeEntry {
    DefTracker* volume;
    DefTracker* named;
};

struct VolumeList {
    VolumeEntry* entries;
    int count, capacity;
    const VolumeEntry* neighborhood;
    const VolumeEntry* material;
    const VolumeEntry* indoorLighting;   // none when not chosen
    VolumeEntry* previous;
    int previousCount, previousCapacity;
};
void volumeListFree(VolumeList* list);

DefTracker* groupFindVolumes(const Vec3 pos, bool* changed, int mode, VolumeList* list);
DefTracker* groupFindInside(const Vec3 pos);
VolumeList* worldVolumeList();
