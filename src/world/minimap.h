// The regions of the loaded world's map: the region table (one per floor or area), the marker
// pairs that bound regions, merging and the union into the current extents, the picture scale
// of the zone map, and the lookup of the region holding a point.
#pragma once

#include <cstdint>

#include "system/mathutil.h"
#include "world/mapextents.h"

inline constexpr int kMapRegionMax = 20;
inline constexpr float kMapPictureSize = 255.0f;   // the picture is 256 units square
inline constexpr float kMapPictureCentre = 127.5f;
inline constexpr float kMapUnionStart = 800000000.0f;

struct MapRegion {
    Vec3 min;
    Vec3 max;
    uint8_t fromPicture;
    char* pictureName;   // owned; none when the region names no picture
    int32_t group;       // the region's group number while regions are merged
};

struct MapMarker {
    Mat4 mat;
    int32_t group;
};

// Width, height, scale and offset of extents whose corners are set: the scale is the smaller of
// 255/width and 255/height (1 for a zero size), the offset scale x -(size/2) + 127.5.
void mapExtentsComputeScale(MapExtents* extents);

// Adds a region; false (and nothing added) once the table holds kMapRegionMax.
bool mapRegionAdd(const Vec3 min, const Vec3 max, int group, const char* pictureName);
// Merges regions of the same group number pairwise into the box spanned by both.
void mapRegionsMerge();
// The current extents become the union of every region, kind kMapExtentsFromMarkers.
void mapExtentsFromRegions();
// Adds a marker (up to kMapRegionMax); pairs of markers of one group number make regions.
bool mapMarkerAdd(const Mat4 mat, int group);
int mapMarkersToRegions();
void mapRegionsClear();
void mapMarkersClear();

// Makes the region holding the point (x and z, and y when testHeight) the current extents,
// searching from the last region to the first; false when none holds it.
bool mapFindRegion(const Vec3 point, bool testHeight);

MapRegion* mapRegions();
int mapRegionCount();
MapExtents* mapCurrentExtents();
MapMarker* mapMarkers();
int mapMarkerCount();
