// Def bounds: the boxes, centres and radii that culling, collision filing and drawing use.
#pragma once

#include "system/mathutil.h"

struct GroupDef;

inline constexpr float kBoundsWorldUnset = 8e16f;

// The world box of def's box under mat: the extremes of its eight transformed corners.
void trackerGetBounds(const Mat4 mat, Vec3 max, Vec3 min, const GroupDef* def);
