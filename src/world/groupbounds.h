// Def bounds and derived flags: the boxes, centres, radii, visibility and sound reaches, subtree
// counts and somewhere-below content bits that culling, collision filing and drawing use,
// recomputed bottom-up after a def changes.
#pragma once

#include "system/mathutil.h"

struct GroupDef;
struct GroupFile;

inline constexpr float kBoundsWorldUnset = 8e16f;
inline constexpr float kBoundsUnset = 8e8f;  // a def box before anything grows it
inline constexpr float kVolumeVisDist = 3000.0f;

// The world box of def's box under mat: the extremes of its eight transformed corners.
void trackerGetBounds(const Mat4 mat, Vec3 max, Vec3 min, const GroupDef* def);
// Grows min..max by one placed child: its box under mat, or, when that box spans at least twice
// the child's radius on every axis, the sphere of that radius around its placed mid point.
void groupChildBounds(const Mat4 mat, const GroupDef* child, Vec3 min, Vec3 max);
// Grows min..max by the model boxes of def's subtree under mat (particle and "NoColl" models
// left out, volume-trigger defs skipped whole).
void groupTreeBounds(const GroupDef* def, const Mat4 mat, Vec3 min, Vec3 max);
// The box of every root reference's def box under its matrix.
void groupWorldBounds(Vec3 min, Vec3 max);

// Box, mid and radius of one def from its model and its children's current values. A def that
// is not loaded keeps what it has.
void groupSetBounds(GroupDef* def);
// Derived flags, reaches and counts of one def from its own data and its children's current
// values. A def that is not loaded keeps what it has.
void groupDefRecalcFlags(GroupDef* def);
// Both, for the def's subtree bottom-up, once a pass (edit bit 8 marks a def done).
void groupRecalcDef(GroupDef* def);
void groupRecalcAll();
void groupRecalcFile(GroupFile* file);
