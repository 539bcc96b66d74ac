// The record of one world collision query (segment, radius and flags in; hit, distance,
// triangle, tracker and surface out) and its per-contact hits. The caller owns it; a cached
// copy is the whole record.
#pragma once

#include <cstdint>

#include "system/mathutil.h"

struct CTri;
struct DefTracker;
struct Grid;

inline constexpr float kCollNoHit = 8e16f;

struct CollHit {
    DefTracker* tracker;
    int triIndex;
    Mat3 mat;          // triangle frame times tracker rotation
    Vec3 pos;          // world
    Vec3 corners[3];   // world
};

struct CollInfo {
    Mat4 mat;                  // hit surface rotation and the hit point
    float dist;                // ranking of the best hit; kCollNoHit none
    const CTri* ctri;
    uint32_t flags;
    DefTracker* tracker;
    int triIndex;
    int backSide;
    float radius;
    Vec3 start;
    Vec3 end;
    Vec3 dir;
    float length;
    int (*filter)(DefTracker* tracker, uint8_t sideByte);
    int (*triFilter)(DefTracker* tracker, const CTri* ctri);
    Grid* grid;
    const void* surface;
    float invLength, halfLength, length2;
    uint8_t sideByte;
    uint8_t cullBack;
    int keepGoing;
    int generation;
    DefTracker** trackers;
    int trackerCount;
    CollHit** hits;            // EArray of every accepted contact (flag 0x8000)
    float maxDensity;
};
