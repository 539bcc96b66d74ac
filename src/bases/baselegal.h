// Whether a base is acceptable as a whole and whether a change to its rooms, doors or items keeps
// it so: rooms joined through doors, rooms inside the plot, the plot's and room templates' item
// limits, items inside their room. The connectivity questions work on copies of the room list.
#pragma once

struct Base;
struct BaseRoom;
struct Detail;
struct Plot;
struct RoomDetail;
struct RoomTemplate;

#include "system/mathutil.h"

enum BaseErr : int {
    kBaseErr_None = 0,
    kBaseErr_NotConnected,
    kBaseErr_PlotTooSmall,
    kBaseErr_PlotRestrictions,
    kBaseErr_BlocksDoors,
    kBaseErr_BlocksDetail,
};
inline constexpr int kPlotNoLimit = 2147483647;

// The message key of a code, in one buffer every call overwrites (a code above 5 leaves it).
const char* baseErrorKey(int code);
bool baseCheckLegal(Base* base, int* code);
bool baseFitsPlot(const Base* base, int plotWidth, int plotHeight, Vec3 plotCentre, bool clamp);
bool basePlotLimitsOk(const Base* base, const Plot* plot);

// A door's block {x, z} in its room's block coordinates.
BaseRoom* roomNeighbourAcrossDoor(const BaseRoom* room, const Base* base, const int door[2], int otherDoor[2]);
BaseRoom* doorLinkable(const Base* base, const int door[2], const BaseRoom* room, const float heights[2],
                       int otherDoor[2]);
struct BaseDoor* roomFindDoor(BaseRoom* room, const int door[2], bool create);
BaseRoom* baseLinkDoor(const int door[2], Base* base, BaseRoom* room, const float heights[2], bool create);
void baseRelinkDoors(Base* base, bool create);
bool baseAllRoomsConnected(Base* base);

// On working copies of g_base's rooms.
bool baseDoorRemovalOk(const int door[2], int roomId);
bool baseRoomRemovalOk(int roomId);
bool baseRoomChangeOk(const BaseRoom* changedRoom);
// Changes the base given (callers pass a scratch copy).
bool baseRoomPlacementOk(const float heights[2], const RoomTemplate* info, Base* base, int roomId, const int size[2],
                         int turns, const Vec3 pos, struct BaseDoor* const* doors, int doorCount);

bool roomCategoryLimitOk(const BaseRoom* room, const RoomDetail* item, bool adding);
bool plotCategoryLimitOk(const RoomDetail* item);
int plotCategoryLimit(const char* category);
bool detailInsideRoom(RoomDetail* item, const BaseRoom* room);
