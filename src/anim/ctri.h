// Collision triangles: a model triangle kept in its own plane frame (one corner in model space,
// the other two as 2-D coordinates in the plane) for fast swept-sphere tests, and the segment
// and triangle routines the world queries run on it.
#pragma once

#include <cstdint>

#include "system/mathutil.h"

// Class flags of a triangle (set by the model builder); a query's flags must share a bit.
inline constexpr uint32_t kCtriVolume = 0x20;          // portals, region markers, trigger volumes
inline constexpr uint32_t kCtriNoColl = 0x40;
inline constexpr uint32_t kCtriEntBlocker = 0x200;
inline constexpr uint32_t kCtriSelectOnly = 0x400;
inline constexpr uint32_t kCtriNormal = 0x800;         // every ordinary collision triangle
inline constexpr uint32_t kCtriNotSelectable = 0x80000;
inline constexpr uint32_t kCtriSurfaceSlick = 0x100000;
inline constexpr uint32_t kCtriSurfaceIcy = 0x200000;
inline constexpr uint32_t kCtriSurfaceBouncy = 0x400000;
inline constexpr uint32_t kCtriNoCameraCollide = 0x2000000;

// The frame: base is the origin, norm the y axis, the x axis horizontal ((-n.z, 0, n.x) scaled
// by normInvXZ, or (1, 0, 0) for a vertical normal) and z = x cross norm. Every corner has y 0.
struct CTri {
    Vec3 base;          // first corner, model space
    float corner1[2];   // (x, z) of the second corner in the frame
    float corner2[2];
    float boxMid[2];    // the 2-D box over the origin and both corners
    float boxHalf[2];
    Vec3 norm;
    float normInvXZ;    // 1 / sqrt(n.x^2 + n.z^2); infinite for a vertical normal
    uint32_t flags;
    const void* surface;   // the triangle's texture, reported with a hit
};

// What a query keeps about its segment for the triangle tests.
struct CtriSeg {
    float invLength;    // 1 / length (1 for a zero length)
    float halfLength;
    float length;
    uint8_t backSide;   // out: the latest test touched the back side
    uint8_t cullBack;   // back-side contacts do not count
};

inline constexpr float kCtriUpSnap = 0.9999f;
inline constexpr float kCtriCornerMin = 1e-6f;
inline constexpr float kCtriAxisMin = 1e-7f;
inline constexpr float kCtriFlatSegment = 0.001f;   // horizontal length below which a segment runs along the normal
inline constexpr float kCtriParallelDot = 1e-5f;
inline constexpr float kCtriLineThroughScale = 40;  // the probe triangle's size in radii
inline constexpr float kCtriEdgeRayLength = 1000;

// Fills ct from the corners p0, p1, p2 (in index order; base is p0): 1, or 0 for a degenerate
// triangle. Corners a hair apart in the plane also print "Bogus Col Tri!!!" on stderr.
int ctriCreate(const Vec3 p2, CTri* ct, const Vec3 p0, const Vec3 p1);
// A vector relative to base into the frame of a normal, and back.
void ctriToLocal(const Vec3 v, Vec3 out, const Vec3 norm, float normInvXZ);
void ctriToWorld(const Vec3 v, Vec3 out, const Vec3 norm, float normInvXZ);
// Rows: x axis, normal, z axis.
void ctriGetMat3(Mat3 out, const Vec3 norm, float normInvXZ);
// The three corners in model space.
void ctriGetVerts(const CTri* ct, Vec3 out[3]);
// The segment start-end swept by a sphere of the radius against the triangle: -1 for no
// contact, else the squared distance between segment and triangle (0 when it passes through)
// with the nearest triangle point in hit. seg->backSide tells a back-side contact.
float ctriCollideSegment(const Vec3 start, const CTri* ct, CtriSeg* seg, const Vec3 end, Vec3 hit, float radius);
// Squared distance between the nearest points of two segments given by unit direction, start
// and length; the points go to p1 and p2.
float segSegClosest(const Vec3 dir1, const Vec3 dir2, const Vec3 start1, const Vec3 start2, float length1, Vec3 p1,
                    float length2, Vec3 p2);
// Confirms a contact that the swept test found beyond an end of the segment (corners in the
// segment's space): -1 when the hit lies between the ends (nothing to confirm); 1 when the
// triangle passes within the radius of that end in the plane across the segment there (hit
// and *distSq become that point and its squared distance from the end); 0 otherwise.
int ctriLineThrough(const Vec3 corners[3], const Vec3 start, Vec3 hit, const Vec3 end, float radius, float* distSq);
// Moves a swept contact to the triangle point within the radius of the ray start->end that
// lies nearest the start, judged along the ray; answers its squared distance from the ray.
float ctriEdgeApproach(const Vec3 end, const Vec3 nearest, const Vec3 start, float radius, const Vec3 corners[3],
                       const Vec3 norm, Vec3 hit);
