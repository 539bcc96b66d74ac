// The zone map's drawings made from other data than a map image: the textures placed in an
// indoor mission map's sections, a supergroup base or raid drawn from its rooms, a player-made
// mission map from its image lists, the encounter and area markers shown while such a mission is
// tested, and a map section rendered into a pixel area for a map picture. Everything is drawn in
// world units through the zone map's view (x mirrored). Main thread only.
#pragma once

#include <cstdint>

#include "system/mathutil.h"

struct AtlasTex;
struct GroupDef;

// ---- What the bases hand in
// A room: its corner (x, z), width x depth blocks of {floor, ceiling} (row-major, row r column c
// at 2 (r width + c)); a block whose floor is not below its ceiling is empty. Doorways are
// {column, row} pairs and may lie one block outside the grid.
struct MapBaseRoom {
    float x, z;
    int width, depth;
    const float* blocks;
    const int* doorways;
    int doorwayCount;
};
struct MapBase {
    float originX, originZ;  // a raid's base; 0 for a single base
    const MapBaseRoom* rooms;
    int roomCount;
};

// ---- What the missions hand in: a mission map's images
struct MissionMapPlacement {
    float x, y;
    float depth;                       // added to the drawing's depth
    float widthFactor, heightFactor;   // 0: the image's, then the floor's
    float rotation;
    int colours[2];                    // text top and bottom: codes of mapMarkerColour
    uint32_t flags;                    // bit 0: additive
};
struct MissionMapImage {
    const char* name;  // texture name, or a message key when text
    bool text;
    int width, height;
    const MissionMapPlacement* placements;
    int placementCount;
};
struct MissionMapFloor {
    int width, height;
    const MissionMapImage* images;
    int imageCount;
};
struct MissionMap {
    const MissionMapFloor* floors;
    int floorCount;
    const MissionMapFloor* overlaysA;  // at the floors' indices; may be shorter
    int overlayACount;
    const MissionMapFloor* overlaysB;
    int overlayBCount;
};

// The test markers of a player-made mission: its areas' points (glyph 1 or 2).
inline constexpr uint32_t kMissionAreaFlagGreen = 1u << 0;
inline constexpr uint32_t kMissionAreaFlagSecond = 1u << 1;
struct MissionAreaPoint {
    Vec3 pos;
    int glyph;
};
struct MissionArea {
    uint32_t flags;
    const MissionAreaPoint* points;
    int pointCount;
};

// The bases' and the missions' side. Unset members: no base, no mission maps, no areas.
struct MapRenderHooks {
    // Bases: the map's bases (several on a raid map) and the block size; false outside a base.
    bool (*bases)(const MapBase** list, int* count, float* blockSize) = nullptr;
    // Missions: a mission map's images by name (null when unknown) and every mission map's name.
    const MissionMap* (*missionMapFind)(const char* name) = nullptr;
    int (*missionMapNames)(const char* const** names) = nullptr;
    // Missions: the tested mission's areas.
    int (*areaCount)() = nullptr;
    const MissionArea* (*area)(int index) = nullptr;
};
void mapRenderSetHooks(const MapRenderHooks& hooks);
const MapRenderHooks& mapRenderHooks();

// Marker and mission-map text colours: 1 green, 2 blue, 3 red, anything else white.
uint32_t mapMarkerColour(int code);

// The section-texture callback of the world walk (user: the depth, a float); 1 enters the
// definition's children. automapDrawSections walks the whole world with it.
int automapDrawSectionDef(GroupDef* def, const Mat4 mat, void* user);
void automapDrawSections(float z);

// The test markers: selector 0 both lists, 1 the areas' points, 2 the encounter groups.
void automapDrawSpawnMarkers(int selector, bool altColour, float z);

// Section `section` of the world fitted into a pixel area at the screen origin; a selector of
// kNoSpawnSelector draws the map, any other the test markers on red. The view is left as it was.
inline constexpr int kNoSpawnSelector = -1;
void automapRenderImage(int pixelHeight, int pixelWidth, int section, int selector);

// Bases: whether the neighbour (column, row) of a room's block is open (inside: empty; outside:
// not a doorway), and the one-base and raid drawings.
bool baseMapCellOpen(const MapBaseRoom& room, int column, int row);
void baseMapDraw(float z);
void raidMapDraw(float z);
// The colour of a raid's base k (the three colours repeat from the fourth base on).
uint32_t raidBaseColour(int k);

// Mission maps.
void missionMapDrawSelected(const MissionMap* map, float x, float y, float z, float scale, float width,
                            float height);
void missionMapDrawFloor(const MissionMapFloor* floor, const MissionMapFloor* overlayA,
                         const MissionMapFloor* overlayB, float x, float y, float z, float width, float height,
                         float scale);
void missionMapDrawImages(const MissionMapFloor* floor, AtlasTex* base, float x, float y, float z, float width,
                          float height, float scale, float textScale);

void mapRenderResetForTests();
