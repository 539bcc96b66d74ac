// Dynamic world objects: placed scenery the map server can damage or switch (defs with the
// property "Health"). The client keeps them in world order with one state byte each, which the
// server updates inside the entity update and the drawing code reads. Main thread only.
#pragma once

#include <cstdint>

#include "system/mathutil.h"

struct DefTracker;
struct Packet;

inline constexpr uint8_t kDynHealthMask = 0x7f;   // health percentage, 0..100
inline constexpr uint8_t kDynFlag = 0x80;
inline constexpr uint8_t kDynFreshState = 100;

// Rebuilds the list from the world's root trackers (opening them as needed) and resets every
// state byte to 100.
void groupDynBuildList();
// The dynamic-object block of an entity update. A bad block marks the packet damaged and keeps
// the states already known.
void groupDynReceive(Packet* packet);

int groupDynCount();                 // listed trackers
int groupDynStateCount();            // bytes of the state array: one per listed object
const uint8_t* groupDynStates();
// By 1-based dynamic index; none (or 0) beyond the list or the array.
DefTracker* groupDynTracker(int index);
bool groupDynMat(int index, Mat4 out);
uint8_t groupDynState(int index);
// Sets a state byte by 0-based position (demo playback); ignored beyond the array.
void groupDynSetState(int position, int health, int flag);
