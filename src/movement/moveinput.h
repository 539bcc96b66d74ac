// Movement keys as a step consumes them: per-key hold times grown step by step, the speed scale
// a hold gives, and the local input velocity of a step from the held keys and the server's
// movement block. Main thread only.
#pragma once

#include <cstdint>

#include "system/mathutil.h"

struct ControlStateChange;
struct Entity;
struct MotionState;
struct ServerMoveBlock;

inline constexpr int kKeyHoldMax = 1000;
inline constexpr int kKeyHoldMoving = 250;  // an already moving player's keys start here
inline constexpr int kKeyTapMs = 50;
inline constexpr int kKeyFutureDueMs = 2999;
inline constexpr uint32_t kMotionJumpRelease = 0x10;  // of the motion state's input flags
inline constexpr uint32_t kMotionJumpRequest = 0x10;

struct MoveKeys {
    uint8_t keysThisStep;
    uint8_t keysChanged;
    int32_t keyTimes[6];
    int32_t holds[6];
    int32_t longestHold;
};
MoveKeys& moveKeys();

int moveKeyOpposite(int key);
// "FORWARD" .. "DOWN", "UNKNOWN" for any other index: the names of the key logs.
const char* moveKeyName(int key);
// An applied key change (Algorithms of the key commands): key state, hold time, step bytes.
void moveKeyApply(const ControlStateChange* change, uint8_t keysAtStepStart, MotionState* motion);
// Once a step after the angles.
void moveKeyHoldTimes(int32_t stepTime, bool controlsIgnored, const MotionState* motion);
// The speed scale of a key's hold this step.
float moveKeyScale(int key, bool flying);
// The step's local input velocity (side, vertical, forward) and its speed factor.
void moveInputVelocity(const ServerMoveBlock& block, float speed, bool controlsIgnored, MotionState* motion,
                       Vec3 out, float* factor);
// End of a step: released or opposed keys lose their hold, key times move to the step time.
void moveKeyEndStep(int32_t stepTime);
void moveKeysReset();
