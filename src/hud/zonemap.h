// The zone map's model: the city map's zone definitions, the view record that places world
// positions on the map image, the icon kinds, the three icon lists (landmarks, the per-frame
// people and objectives, the thumbtack) and the item and critter markers of mission maps.
// Main thread only.
#pragma once

#include <cstdint>

#include "hud/waypoints.h"
#include "system/mathutil.h"

struct ComboBox;
struct Entity;
struct Packet;
struct ParseTableRow;

// ---- Zone definitions ("menu/*.map", cached as "map.bin")
inline constexpr int kDudaVestral = 0;
inline constexpr int kDudaSkarrow = 1;
inline constexpr int kDudaDizavozir = 2;
inline constexpr int kDudaNone = 3;
inline constexpr int kTeamAreaHeroes = 0;
inline constexpr int kTeamAreaVillains = 1;
inline constexpr int kTeamAreaPrimalCommon = 2;
inline constexpr int kTeamAreaRoreduzaros = 3;
inline constexpr int kTeamAreaEverybody = 4;
inline constexpr int kTeamAreaNone = 5;

struct ZoneMapDef {
    int hide;
    int duda;
    int teamArea;
    float location[2];
    float textLocation[2];
    char* name;
    char* icon;
};
struct ZoneMapDefList {
    ZoneMapDef** defs;  // EArray
};
extern const ParseTableRow ParseZoneMapDef[];
extern const ParseTableRow ParseZoneMapDefList[];

// Loads the definitions once; "Couldn't load map!!\n" on the console when they cannot be read.
void automap_loadMapDefs();
ZoneMapDef* const* zoneMapDefs(int* count);
// The city of the current map: the last zone whose name occurs in the map path and whose city is
// not "None", else the player's interface skin.
int automapCityOfMap(const Entity* player);

// ---- The view
inline constexpr int kMapKindSections = 0;
inline constexpr int kMapKindOutdoor = 1;
inline constexpr int kMapKindMission = 3;
inline constexpr int kMapKindSectionTextures = 4;
inline constexpr int kMapKindBase = 5;
inline constexpr int kViewKindCity = 1;
inline constexpr int kViewKindZone = 2;

struct AutomapView {
    int offsetX, offsetY;
    int worldWidth, worldDepth;
    int showNames;
    float zoom;  // 0: fit on the next frame
    Vec3 boundsMax, boundsMin;
    int mapKind;
    int spawnDisplay;
};
AutomapView& automapView();
AutomapView& automapSavedZoneView();
int automapViewKind();
void automapSetViewKind(int tabData);
// The server's mission-map flag or the developer switch.
bool automapOnMissionMap();

// The normalised map position of a world position (x mirrored: maxX is the left edge); false,
// and nothing written, when the view has no extent on an axis.
bool automapNormalise(const AutomapView& view, const Vec3 pos, float* fx, float* fz);
// The screen point of a normalised position on a map image of mapW x mapH screen units.
void automapMapToScreen(const AutomapView& view, float mapW, float mapH, float fx, float fz, float* sx, float* sy);
// The screen point of a world position in world-unit drawing (sections, bases, fog).
void automapWorldUnitsToScreen(const AutomapView& view, float x, float z, float* sx, float* sy);
// The world x and z of a point dx, dz screen units from the image's top-left corner.
void automapScreenToWorld(const AutomapView& view, float mapW, float mapH, float dx, float dz, float* x, float* z);

// ---- Icon kinds
inline constexpr int kMapIconThumbtack = 7;
inline constexpr int kMapIconNames = 8;
inline constexpr int kMapIconStore = 9;
inline constexpr int kMapIconMarked = 25;
inline constexpr int kMapIconCritter = 26;
inline constexpr int kMapIconItem = 27;
inline constexpr int kMapIconTrainer = 29;
inline constexpr int kMapIconCompletedContact = 33;

int mapIconKindFromCategory(const char* category);
struct SpecialMapIcon {
    const char* name;
    int kind;
    const char* icon;
    bool turns;
};
// The row of the "specialMapIcon" value, -1 when none.
int specialMapIconFind(const char* name);
const SpecialMapIcon& specialMapIconRow(int row);
// The legend message key of a kind, null for kinds without one.
const char* mapIconLegendKey(int kind);

// ---- Icon lists
inline constexpr int kAutomapIconsMax = 256;
Waypoint* automapStaticIcons(int* count);
Waypoint* automapDynamicIcons(int* count);
Waypoint& automapThumbtack();

// What the world walk hands each placed definition: its properties by name (null when absent)
// and whether its children carry properties.
struct AutomapDefProps {
    bool hasProperties;
    bool childrenHaveProperties;
    const char* (*get)(const void* context, const char* name);
    const void* context;
    const char* sourceFile;
};
// Adds the landmark of one definition; returns whether the walk enters its children.
bool automapIconFromWorldDef(const AutomapDefProps& def, const Mat4 matrix);

// The world's side: the kind of the map just loaded (filling the view's bounds and sizes) from
// the mission flag and the special-preparation flag; null until the world keeps map kinds (the
// view then stays as it is). The graphics side: map pictures are being prepared.
struct AutomapWorldHooks {
    int (*mapKind)(bool missionMap, bool specialPreparation) = nullptr;
    bool (*preparingMapImages)() = nullptr;
};
void automapSetWorldHooks(const AutomapWorldHooks& hooks);
const AutomapWorldHooks& automapWorldHooks();

// What the zone map reads of the missions and of the story-arc editor, which are not built yet.
// Unset members answer nothing: no NPC, every phase seen, no contacts or tasks, no test.
struct AutomapHooks {
    // Missions: the entity of a persistent NPC definition, and whether the player sees what a
    // definition's vision phases show.
    Entity* (*pnpcFindEntity)(const void* def) = nullptr;
    bool (*phaseVisible)(const Entity* player, const void* def) = nullptr;
    // Missions: the contact list's map locations (null for a contact without one, flag bit 8
    // clear) and the player's task set.
    int (*contactCount)() = nullptr;
    const Waypoint* (*contactLocation)(int index) = nullptr;
    int (*taskCount)() = nullptr;
    const WaypointTask* (*task)(int index) = nullptr;
    // Story-arc editor: a player-made mission is tested with its spawn display on.
    bool (*testingSpawns)() = nullptr;
};
void automapSetHooks(const AutomapHooks& hooks);
const AutomapHooks& automapHooks();
// The story-arc editor's test with spawn display on.
bool automapTestingSpawns();
// Whether the player sees the record (its entity's vision phase, else its definition's).
bool automapRecordVisible(const Entity* player, const Waypoint& record);

// The map's section holding the position (x and z, and y when testHeight) becomes the view's
// bounds; false (the view unchanged) when none holds it. *ownTexture: the section's picture.
bool automapEnterSection(const Vec3 pos, bool testHeight, const char** ownTexture);
// Adds the landmark of every placed definition of the world, at most 256.
void automapWalkLandmarks();

// The looking-for-group window's zone box: every zone the player may go to, in ascending order
// of translated name (the zone definitions are loaded first).
void zoneListFillCombo(ComboBox* combo);

void automapSetupForMap();
void automapRebuildStaticIcons();
// The map file the landmarks were built for.
const char* automapIconsBuiltFor();
void automapClearStaticIcons();
void automapResetSpread(int count, Waypoint* records);
void automapResetSeps();
void automapComputePlacement(int count, Waypoint* records, bool withFacing);
void automapBuildDynamicIcons();
void automapIconFromEntity(Waypoint* list, int index, int kind, const Mat4 position, int memberIndex, Entity* e);
int automapIconFromWaypoint(Waypoint* list, int index, const Waypoint& source);
// True once per map set-up until the map window consumed it.
bool automapTakeSetupFlag();

// ---- Item and critter markers (commands 198 and 199)
struct LocationMarker {
    int kind;
    Mat4 location;
    int claimed;
};
void receiveItemLocations(Packet* packet, int command);
void receiveCritterLocations(Packet* packet, int command);
// Removes every marker of the kind (-1 all), keeping the order of the rest.
void automapRemoveLocationMarkers(int kind);
LocationMarker* const* locationMarkers(int* count);

void zoneMapInstall();
// The zone map, its fog and the map select window with everything they install (zonemapinstall.cpp).
void zoneMapNavigationInstall();
void zoneMapResetForTests();
