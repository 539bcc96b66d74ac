// Small geometry routines of the collision code: nearest points on rays and segments, segment
// and plane crossings, rigid inverses and the triangle-triangle intersection test.
#pragma once

#include "system/mathutil.h"

inline constexpr float kPlaneOnEpsilon = 1e-5f;    // an end this near a plane lies on it
inline constexpr float kTriTriEpsilon = 1e-6f;     // plane distances below this count as 0

// Inverse of a rigid transform: the transposed rotation and -R^T t.
void invertMat4Rigid(const Mat4 m, Mat4 out);
// The point nearest p on the ray from origin along the unit dir, clamped to [0, maxLength];
// answers its squared distance from p.
float rayNearestPoint(const Vec3 p, const Vec3 origin, const Vec3 dir, float maxLength, Vec3 out);
// Squared distance from p to the segment q-r.
float pointSegmentDistSq(const Vec3 p, const Vec3 q, const Vec3 r);
// The projection of p on the segment a-b, clamped to it.
void segmentNearestPoint(const Vec3 p, const Vec3 a, const Vec3 b, Vec3 out);
// Where the segment a-b crosses the plane through point with the normal: false when both ends
// lie strictly on one side. An end on the plane (within kPlaneOnEpsilon) is the crossing.
bool segmentCrossPlane(const Vec3 a, const Vec3 b, const Vec3 point, const Vec3 normal, Vec3 out);
// The part of the segment p-q inside the axis-aligned box of centre c and half side e (slab
// clipping; an axis without movement must lie inside its slab): false when nothing is left.
// Computed on the three axes at once.
bool segmentClipBox(const Vec3 p, const Vec3 q, const Vec3 c, float e, Vec3 outP, Vec3 outQ);
// The same one axis after another: the form segmentClipBox equals bit for bit.
bool segmentClipBoxByAxis(const Vec3 p, const Vec3 q, const Vec3 c, float e, Vec3 outP, Vec3 outQ);
// Whether triangles v and u intersect (Moller's interval test with the intersection segment).
// Coplanar triangles set *coplanar and leave the segment unset; otherwise the segment's ends go
// to isect1 and isect2.
int triTriIntersectLine(const Vec3 v0, const Vec3 v1, const Vec3 v2, const Vec3 u0, const Vec3 u1, const Vec3 u2,
                        int* coplanar, Vec3 isect1, Vec3 isect2);
