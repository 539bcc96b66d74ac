// The world's map extents: where the playable area of the loaded world lies and how it is
// scaled into the 256-unit square of the zone map's picture.
#pragma once

#include <cstdint>

#include "system/mathutil.h"

// Kinds of extents.
inline constexpr int kMapExtentsFromMarkers = 0;
inline constexpr int kMapExtentsFromMapDefs = 3;
inline constexpr int kMapExtentsSinglePicture = 4;
inline constexpr int kMapExtentsFixedGrid = 5;

struct MapExtents {
    int32_t kind;
    Vec3 min;
    Vec3 max;
    int32_t width;   // x, world units
    int32_t height;  // z
    float scale;
    Vec2 offset;
};

// Whether mat's position lies in the extents in x and z (bounds included), or the extents are of
// kind 1, 2 or 3, which hold everything.
bool mapExtentsContain(const MapExtents* extents, const Mat4 mat);
