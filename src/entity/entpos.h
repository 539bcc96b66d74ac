// The position history: the position and orientation component of the entity update, the
// ring of the last 64 received samples of each entity, and the per-frame interpolation that
// shows every entity a little in the past. Main thread only.
#pragma once

#include <cstdint>

#include "system/quat.h"

struct Entity;
struct Packet;

inline constexpr int kEntPosBits = 24;
inline constexpr int kEntPosFractionBits = 6;
inline constexpr int kEntQuatCodeBits = 9;
inline constexpr int kEntInterpPoints = 7;
// A clock step back by more than this many server ticks (3.3 s) is taken, a smaller one not.
inline constexpr int32_t kEntInterpBackJump = 10000;

// A received 24-bit coordinate as a position.
float entPosDecode(int32_t v);
// The offset of an intermediate point of a level from its signed magnitude code.
float entInterpOffset(int level, int code);

// The position component of one entity's update.
void entReceivePosUpdate(Packet* packet, Entity* e, bool oddSendUpdate);
// Once a frame after the network receive: advances the clocks and places every interpolated
// entity. Answers the number of live entities.
int entNetUpdate();
// The position and orientation of an entity at a server time.
void entPosHistoryInterp(uint32_t time, Entity* e, Mat4 outMat, Quat outQuat);
