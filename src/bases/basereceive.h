// The client's side of a received base: decode it, resolve its rooms' templates, build its world
// groups, move the items of a base that stands at an offset, refresh lighting and set up the map
// window; a base that does not decode makes the client ask for a fresh world update.
#pragma once

#include "system/mathutil.h"

struct Base;
struct Packet;
struct MapBaseGrid;

// One base of a multi-base map (index 1..n, last for the n-th) at its world offset.
bool baseClientReceive(Packet* packet, int index, bool last, const Vec3 offset);
// The apply steps; true when the base was built. Index 0 is the map's own base (no offset).
bool baseClientApply(int index, const float* offset, bool last);
// The map kind of the multi-base update being received, read before its bases.
void baseSetIncomingMultiBaseKind(int kind);

// The player-update values the bases read: the third, the base-beta value and the fifth.
void baseSetServerValues(int third, int betaBase, int fifth);
int baseBetaValue();
// The current map is a base: a base with rooms, or the bases of a multi-base map, arrived.
bool baseOnBaseMap();
// The room group at a world position of the map's own base, and its tracker.
const struct GroupDef* baseRoomDefAt(const Vec3 pos);
struct DefTracker* baseRootTracker();
// The block range of the map's own base (blocks of its RoomBlockSize); false without rooms.
bool baseBlockGrid(MapBaseGrid* out);
// The demo player's base read from its recording: templates, then its world groups.
bool baseDemoSetUp();

// Installs the world's, the entities' and the characters' members the base receive owns.
void baseReceiveInstall();
