// Visibility of view-space spheres, points and boxes against the current view: its frustum, or
// the six planes (near, far, left, right, top, bottom) that replace it in orthographic and
// special views.
#pragma once

#include "system/mathutil.h"

#include <cstdint>

// Clip-code bits. 0x40 alone: wholly inside, no box test needed; 0: outside.
inline constexpr int kClipVisible = 0x40;
inline constexpr int kClipNear = 0x10;
inline constexpr int kClipFar = 0x20;
inline constexpr int kClipLeft = 0x04;
inline constexpr int kClipRight = 0x08;
inline constexpr int kClipBottom = 0x02;
inline constexpr int kClipTop = 0x01;

int frustumSphereClip(const Vec3 centre, float radius);
int frustumPlanesSphereClip(const Vec4 planes[6], const Vec3 centre, float radius);
// The bits of the planes a view-space point is outside of.
int frustumPointClip(const Vec3 p);
int frustumPlanesPointClip(const Vec4 planes[6], const Vec3 p);
// 1 when the box (model space, placed by the model-view matrix) may be visible, 0 when all its
// corners lie outside one of the planes its sphere straddled (the code's plane bits).
int frustumBoxCull(const Mat4 modelView, const Vec3 boxMin, const Vec3 boxMax, int code);
// 2: every view-space corner lies in front of the near plane (nearer than it), 1: some, 0: none.
int frustumBoxNearCount(const Vec3 corners[8]);
// The eight corners of a box under a matrix.
void frustumBoxCorners(const Mat4 m, const Vec3 boxMin, const Vec3 boxMax, Vec3 out[8]);

// A world point inside the view volume.
bool gfxPointInView(const Vec3 world);
// The world box holding the camera and the view volume between two distances from it.
void gfxFrustumBox(Vec3 boxMin, Vec3 boxMax, float nearDistance, float farDistance);
// Whether any corner of a world box lies inside the view volume.
bool gfxBoxCornerInView(const Vec3 boxMin, const Vec3 boxMax);
// The largest screen area, in pixels, of the box's six faces (model space, placed in view
// space by the matrix), each face's corners clamped to the window.
float gfxBoxScreenArea(const Mat4 modelView, const Vec3 boxMin, const Vec3 boxMax);
