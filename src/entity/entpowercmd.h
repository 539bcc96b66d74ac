// Power commands to the map server: the bodies of the activation, location activation,
// default-power and stance commands (the caller writes the command id first), the inspiration
// position, the handler of the server's stance answer, and the time of the last request.
// Main thread only.
#pragma once

#include <cstdint>

#include "system/mathutil.h"

struct Entity;
struct Packet;

// The owned power at build, set index, power index: build (auto), set index and power index
// (packed, start width 4 each).
void entPower_SendPowerRef(Packet* packet, int build, int iset, int ipow);
// Then the target's server id (packed 16) and unique id (packed 32); 0 and 0 without one.
void entPower_SendActivate(Packet* packet, int build, int iset, int ipow, const Entity* target);
// Then the camera's eye height over the controlled entity, the location and the camera's
// position, as floats.
void entPower_SendActivateAtLocation(Packet* packet, int build, int iset, int ipow, const Entity* target,
                                     const Vec3 location);
void entPower_SendStance(Packet* packet, int build, int iset, int ipow);
void entPower_SendNoStance(Packet* packet);
void entPower_SendInspirationRef(Packet* packet, int column, int row);

// SERVER_SET_STANCE: the controlled character's stance power becomes the power named, or none.
void receiveSetStance(Packet* packet);

// Seconds since 2000 (server clock) of the last power request or stance change.
uint32_t entPower_RequestTime();
void entPower_SetRequestTime(uint32_t seconds);

// Installs receiveSetStance as the game command's handler.
void entPowerCmdInstall();
