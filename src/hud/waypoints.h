// Waypoints: the destinations the player is guided to (contacts, tasks, gates, team and league
// members, points and mission objectives the map server marks, key doors, task click targets),
// the confirmation round trip with the map server, the server commands that deliver them, the
// per-frame upkeep of moving destinations and the 3-D marker with its distance text. Shared by
// the compass, the zone map and the entity overlays. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "system/mathutil.h"

struct AtlasTex;
struct Entity;
struct Packet;

inline constexpr int kWaypointNameSize = 256;
inline constexpr int kWaypointMapNameSize = 512;
inline constexpr uint32_t kWaypointRequestIdMax = 16777213;  // request ids run 1 .. this

// Waypoint kinds this module treats specially (the zone map's icon kinds).
inline constexpr int kWaypointContact = 0;
inline constexpr int kWaypointGate = 1;
inline constexpr int kWaypointTeamMember = 3;
inline constexpr int kWaypointTask = 6;
inline constexpr int kWaypointPicked = 11;
inline constexpr int kWaypointServer = 14;
inline constexpr int kWaypointMission = 15;
inline constexpr int kWaypointKeydoor = 16;
inline constexpr int kWaypointClickTarget = 22;
inline constexpr int kWaypointLeagueMember = 28;

inline constexpr uint32_t kWaypointFlagOverlay = 1;     // draw iconOverlay
inline constexpr uint32_t kWaypointFlagConfirmed = 2;   // the server placed it; drawn
inline constexpr uint32_t kWaypointFlagOverlayPlace = 4;
inline constexpr uint32_t kWaypointFlagMapDrawn = 8;

inline constexpr int kMissionWaypointIdOffset = 400;
inline constexpr int kKeydoorWaypointIdOffset = 600;
inline constexpr int kClickTargetFirstNumber = 1000000;
inline constexpr int kClickTargetSlots = 32;
// Bounds on what one server can make us keep.
inline constexpr int kMissionWaypointsMax = 1000;
inline constexpr int kKeydoorWaypointsMax = 1000;
inline constexpr int kServerWaypointsMax = 1000;

inline constexpr uint32_t kWaypointRed = 0xff0000ffu;
inline constexpr uint32_t kWaypointYellow = 0xffff00ffu;
inline constexpr uint32_t kWaypointWhite = 0xffffffffu;

// One destination, copied by value. Identities are 64-bit so that the offsets and negations
// of the server's 32-bit ids never meet each other; records are told apart by (kind, id).
struct Waypoint {
    int active;
    int kind;
    uint32_t markerStyle;  // 4 on task click-target markers
    int64_t id;
    AtlasTex* icon;
    AtlasTex* iconOverlay;
    uint32_t iconColor;     // 0: white
    uint32_t overlayColor;  // 0: white
    float angle;
    float mapPlacement[6];  // the zone map's
    Mat4 location;          // the position (row 3) is what distances use
    Vec3 sentPos;
    uint8_t visibilityCheck;
    char name[kWaypointNameSize];
    char mapName[kWaypointMapNameSize];
    const char* requiresText;  // the zone map shows the icon only when it passes
    uint8_t nameIsLiteral;
    uint32_t requestId;
    uint32_t flags;
    int group;
    const void* phaseSource;
    Entity* entity;
    const char* requiresSource;
    uint32_t taskId[3];
};

// What this module needs of a task of the missions subsystem: its flags, map, id, click-target
// slots and name, and the location record it embeds.
inline constexpr uint32_t kTaskFlagComplete = 0x1;
inline constexpr uint32_t kTaskFlagHasLocation = 0x10;
inline constexpr uint32_t kTaskFlagFirstSeen = 0x80;
inline constexpr uint32_t kTaskFlagClickTargets = 0x400;
struct WaypointTask {
    uint32_t flags;
    const char* mapName;
    uint32_t id[3];
    int clickTargets[kClickTargetSlots];  // -1 unused
    Vec3 clickTargetPos[kClickTargetSlots];
    const char* clickTargetName;
    Waypoint location;
};

// The missions subsystem's side; each member left null does nothing.
struct WaypointHooks {
    // Fills the task's click-target positions.
    void (*loadClickTargets)(WaypointTask* task) = nullptr;
    // Refreshes the task's map icon and kind on its destination record.
    void (*taskMapIcon)(WaypointTask* task, Waypoint* destination) = nullptr;
    // Recolours the overlay of a task, mission or key-door waypoint before the compass draws it.
    void (*recolourOverlay)(Waypoint* waypoint) = nullptr;
};
void waypointSetHooks(const WaypointHooks& hooks);
const WaypointHooks& waypointHooks();

Waypoint& compassDestination();
Waypoint& taskDestination();

// ---- Sending and confirming
void compassSendWaypoint(Waypoint* w, bool showAtOnce);
void compassSetDestination(Waypoint* destination, const Waypoint& source);
void compassApplyWaypointUpdate(const float position[3], uint32_t requestId);
void compassResendWaypoints(bool showAtOnce);
void compassResendMissionWaypoints();

// ---- Selecting and clearing
// Zeroes the task destination and then the compass destination when they are that waypoint.
void compassClearWaypoint(int kind, int64_t id);
void compassClearDestination(Waypoint* w);
bool waypointMatches(const Waypoint& first, const Waypoint& second);
bool waypointSameTarget(const Waypoint& first, const Waypoint& second);
bool waypointEqual(const Waypoint& a, const Waypoint& b);
void waypointFromTask(WaypointTask* task, Waypoint* destination);
void compassSelectServerWaypoint(const char* name);
void compassSetWaypointToTarget();

// ---- Server commands 33, 145 and 146
void compassReceiveWaypoint(Packet* packet, int command);
void compassReceiveMissionWaypoints(Packet* packet, int command);
void compassReceiveWaypointList(Packet* packet, int command);
// The nearest mission waypoint in the ground plane for the group (null when none qualifies).
Waypoint* compassNearestMissionWaypoint(int group);
void zowieSetupForTask(Waypoint* destination, WaypointTask* task);

// ---- Upkeep and the stored waypoints
// Also the map reset's (the mission and key-door waypoints belong to the map left).
void compassFreeMissionWaypoints();
void compassUpdateDestinations();
Waypoint* serverWaypointFind(int serverId);
int serverWaypointCount();
Waypoint* const* missionWaypoints(int* count);
Waypoint* const* keydoorWaypoints(int* count);
int zowieMarkerCount();
Waypoint* zowieMarkerFind(int number);

// ---- The current map as the world received it
const char* waypointCurrentMapName();
int waypointCurrentMapType();
bool waypointOnCurrentMap(const Waypoint& w);

// ---- The 3-D marker and the distance text
// The marker's alpha at a distance from the camera.
int waypointMarkerAlpha(float distance);
// The distance text for an offset from the player to a point on a map, into out.
void waypointDistanceText(char* out, size_t size, const char* mapName, const Vec3 offset);
void waypointDrawDistanceText(const char* mapName, const Vec3 offset, float x, float y, uint32_t colour);
void waypointDrawWorldMarker(const Waypoint& w, uint32_t colour);
// The markers for the task destination, the compass destination and the key doors.
void waypointDrawWorldMarkers();

void waypointsInstall();
void waypointsResetForTests();
void waypointSetRequestCounterForTests(uint32_t last);
