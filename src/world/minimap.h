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

// ---- The world walks ----

// The grids of the base the player is in and of the base editor come from the world's base
// table (`WorldBaseServices::baseGrid`, `editorGrid`); unset members: no base.

// An encounter spawn place: kind 1 "Mission", 2 "Around", 3 both; the two flags of the mission
// map's data at its position.
struct EncounterMarker {
    Mat4 mat;
    int32_t kind;
    uint8_t flags[2];
};
inline constexpr int kEncounterMission = 1;
inline constexpr int kEncounterAround = 2;

// The missions' map data (absent here): clearing it at the markers, and the two flags at a
// world position. Unset members: nothing to clear, both flags 0.
struct MapMissionServices {
    void (*clearMarkers)() = nullptr;
    void (*flagsAt)(const Vec3 pos, uint8_t flags[2]) = nullptr;
    // The mission items of the map: their number, and one's position and kind (1 or 2).
    int (*itemCount)() = nullptr;
    void (*itemAt)(int index, Vec3 pos, int* kind) = nullptr;
};
void mapSetMissionServices(const MapMissionServices* services);
const MapMissionServices* mapMissionServices();
EncounterMarker** mapEncounters();   // EArray
int mapEncounterCount();
void mapEncountersClear();

// Computes the loaded world's extents and answers their kind: a base's or the base editor's
// grid widened by a block (kind 5); with collectRegions the regions of "map_" defs and defs with
// "BlackpolyExtentsGroup", merged by group number, their union the extents (kind 0); without
// regions (or without collectRegions, after the "extentsMarkerGroup" marker pairs made theirs) the
// bounds of the last "map_" def (kind 3). With collectEncounters the encounter markers are
// collected afresh: a def with "EncounterGroup" is one, its kind from the "EncounterSpawn"
// values below it (kind 0: dropped); the visit enters only defs with properties below them.
int mapComputeExtents(bool collectRegions, bool collectEncounters);

// ---- The minimap description (the ".minimap" records) ----

struct ParseTableRow;

struct MinimapPlace {
    float x, y, z;
    float xScale, yScale;   // 0 when equal to the component's defaults
    float angle;
    int32_t color;
    int32_t textBackgroundColor;
    uint8_t additive;
};

struct MinimapComponent {
    char* mapImage;         // picture or text (owned)
    int32_t textNotImage;
    float defaultXScale, defaultYScale;
    MinimapPlace** places;  // EArray, owned
};

struct MinimapSubMap {
    int32_t floor;
    float defaultXScale, defaultYScale;
    MinimapComponent** components;   // EArray, owned, sorted by name (any case)
};

struct MinimapHeader {
    char* mapName;          // the map path from "maps" on (owned)
    MinimapSubMap** floorMaps;   // EArrays, owned, one per region
    MinimapSubMap** itemMaps;
    MinimapSubMap** spawnMaps;
};

extern const ParseTableRow kMinimapHeaderTable[];
extern const ParseTableRow kMinimapSubMapTable[];
extern const ParseTableRow kMinimapComponentTable[];
extern const ParseTableRow kMinimapPlaceTable[];
// Registers the four tables by their record names, once.
void minimapRegisterTables();

// Adds one placed picture or text to a sub-map: the component of that name and text flag is
// found or made (its first element sets its default scales); the place keeps its scales only
// where they differ from those defaults; a text place also keeps its background colour.
void minimapAddElement(MinimapSubMap* sub, const char* name, float x, float y, float z, float xScale,
                       float yScale, uint32_t flags, float angle, bool textNotImage, int32_t color,
                       int32_t textBackgroundColor);
// The minimap description of the loaded world for a map path: the extents with regions and
// encounters, then per region (once without any) the floor map (the pictures of vis trays and of
// "map_" models inside it, or for other extents the one picture "map_<map file>"), the item map
// (mission items as text) and the spawn map (encounter markers as text). Free it with
// minimapHeaderFree.
void minimapBuildDescription(const char* mapPath, MinimapHeader* out);
// Builds the description and lets it go: nothing is written.
void minimapBuild(const char* mapPath);
// Frees a description made by the builder or the reader.
void minimapHeaderFree(MinimapHeader* header);
// The description's file name: the map path with its extension replaced by ".minimap".
void minimapFileName(const char* mapPath, char* out, int size);
