// Mission control: how NPCs may move on the map, drawn in the 3-D view while "missioncontrol" is
// on: the patrol routes and spawn volumes placed as tagged groups, and the NPC beacon graph the
// map server sends (SERVER_MISSION_CONTROL).
#pragma once

#include <cstdint>
#include <vector>

#include "system/mathutil.h"

struct Packet;

enum MissionRouteType { kRoutePingPong = 0, kRouteCircle = 1, kRouteOneWay = 2 };

// Debug-line colours: red in the low byte, then green and blue; the alpha goes in the top byte.
inline constexpr uint32_t kRouteColourPingPong = 0x0000FF;
inline constexpr uint32_t kRouteColourCircle = 0x00FF00;
inline constexpr uint32_t kRouteColourOneWay = 0xFF0000;
inline constexpr uint32_t kBeaconColourConnected = 0x0000FF;
inline constexpr uint32_t kBeaconColourUnconnected = 0xFF0000;
inline constexpr uint32_t kBeaconLinkColour = 0x7F00FF;
inline constexpr uint32_t kSpawnEncounterColour = 0xFF000F;
inline constexpr uint32_t kSpawnBoxColour = 0xFFFFFF;

inline constexpr float kRouteArrowSpacing = 12;  // a segment gets length / 12 arrows, rounded
inline constexpr float kRouteArrowLength = 10;
inline constexpr float kRouteArrowWidth = 2;
inline constexpr float kRouteLift = 0.1f;         // segments are drawn this far above their points
inline constexpr float kRouteFadeNear = 125, kRouteFadeFar = 200;
inline constexpr float kBeaconFadeNear = 115, kBeaconFadeFarExtra = 159;  // far: radius + 159
inline constexpr float kSpawnFadeNear = 95, kSpawnFadeFar = 259, kSpawnCentreSlack = 25;
// Texts after this in a spawn volume's name give its width and height.
inline constexpr const char* kSpawnVolumeTag = "vol_trigger_spawn";
inline constexpr int kSpawnVolumeTagLength = 17;

struct MissionPos {
    Vec3 pos;
};

// Points: the encounter positions, the route start, then patrol points 2, 3, ... in number order.
struct MissionRoute {
    int type;
    int encounterCount;  // leading points that are encounter positions
    std::vector<MissionPos> points;
};

// Corner k: x sign (k & 4), top (k & 2), z sign (k & 1); a set bit is the plus side or the top.
struct MissionSpawnVolume {
    Vec3 corners[8];
    Vec3 centre;
    std::vector<MissionPos> encounters;
};

struct MissionBeacon {
    Vec3 pos;
    bool usable;     // the position is a number: a beacon that is not stays only as an index
    bool connected;  // it has a link list (its own links, or it is a link's target)
    std::vector<int> links;
};

// The switch is "missioncontrol". On: asks the map server for fresh beacons (the commands
// "beaconprocessnpc" and "servermissioncontrol 1" at the mouse position). Off: remembers that
// the beacons are out of date, so turning it on asks on the next frame. Runs after every world
// update and from the frame step.
void routeServerRun();
bool routeServerRequested();
// Collects routes and spawn volumes when they are out of date, then draws everything.
void routeRebuild();
void missionControlDraw();  // beacons and spawn volumes
// SERVER_MISSION_CONTROL: packed radius, packed count, per beacon 16 floats (its position the
// first three of the fourth row) and packed link indexes ended by 0. A message cut short or
// damaged changes nothing; links past the message's beacons are dropped.
void routeReceivePoints(Packet* packet);

// Walks every world root now (routes and volumes start empty).
void routeCollect();
// 255 up to near, 0 from far (both times the visibility scale), linear between; 0 for NaN.
int missionControlAlpha(float distance, float nearDist, float farDist);

const std::vector<MissionRoute>& missionRoutes();
const std::vector<MissionSpawnVolume>& missionSpawnVolumes();
const std::vector<MissionBeacon>& missionBeacons();
int missionBeaconRadius();
float missionLongestLink();
bool missionRoutesCollected();

void missionControlResetForTests();

// Installs the frame loop's and world update's members, and the game command's handler.
void missionControlInstall();
