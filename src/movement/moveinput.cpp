// Movement keys: hold times and the input velocity of a step.
#include "movement/moveinput.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/cmdcontrol.h"
#include "app/mainloop.h"
#include "entity/motion.h"
#include "file/conprint.h"
#include "movement/control.h"

namespace {

// Turns timed key presses into hold durations, and those into the local velocity of one simulated
// step. Key changes go through moveKeyApply, moveKeyHoldTimes then adds the time of keys still
// down, moveInputVelocity reads the sums through moveKeyScale, and moveKeyEndStep prepares the
// next step. The stages share g_keys and the held-key bits in g_controlState, so another order
// would count time twice or lose it.
MoveKeys g_keys;

bool held(int key) { return (g_controlState.heldKeys >> key) & 1; }
bool logging() { return g_controlState.settings.controldebug & 1; }

}  // namespace

MoveKeys& moveKeys() { return g_keys; }
void moveKeysReset() { g_keys = MoveKeys{}; }

// Opposite keys differ in the lowest bit of their index, so the key order must keep its pairs:
// LEFT 2 gives RIGHT 3, and 3 gives 2.
int moveKeyOpposite(int key) { return key ^ 1; }

const char* moveKeyName(int key) {
    static constexpr const char* kNames[kControlKeyCount] = {"FORWARD", "BACKWARD", "LEFT", "RIGHT", "UP", "DOWN"};
    return key >= 0 && key < kControlKeyCount ? kNames[key] : "UNKNOWN";
}

void moveKeyApply(const ControlStateChange* c, uint8_t keysAtStepStart, MotionState* m) {
    const int key = c->kind;
    if (key < 0 || key >= kControlKeyCount) return;
    const uint8_t mask = uint8_t(1u << key);
    const bool press = c->value & 1;
    ControlState& cs = g_controlState;
    // A repeated press must not move the key's start time, and a repeated release must not credit
    // its hold again.
    if (press == held(key)) return;
    if (press) {
        cs.heldKeys |= mask;
        if (!(keysAtStepStart & mask)) {
            g_keys.keysThisStep |= mask;
            g_keys.keysChanged |= mask;
        }
        g_keys.keyTimes[key] = c->time;
        if (logging()) conPrintf("\nKeyDown: %s @ %dms\n", moveKeyName(key), int(c->time));
        return;
    }
    cs.heldKeys &= uint8_t(~mask);
    // A key tapped entirely within the step was not held at its start, so its bit stays in
    // keysThisStep and moveKeyScale still counts the tap.
    if (keysAtStepStart & mask) {
        g_keys.keysThisStep &= uint8_t(~mask);
        g_keys.keysChanged |= mask;
    }
    if (key == kControlKeyUp && m) m->fly_flags |= kMotionJumpRelease;
    const int32_t before = g_keys.holds[key];
    if (!held(moveKeyOpposite(key))) {
        const int32_t added = c->time - g_keys.keyTimes[key];
        if (added > 0) g_keys.holds[key] = std::min(g_keys.holds[key] + added, kKeyHoldMax);
        // A press and release at the same millisecond still leaves a hold of 1, which scales to
        // 0.2 once released instead of vanishing.
        if (g_keys.holds[key] == 0) g_keys.holds[key] = 1;
    }
    if (logging())
        conPrintf("\nKeyUp: %s @ %dms, %dms added, %dms total\n", moveKeyName(key), int(c->time),
                  int(g_keys.holds[key] - before), int(g_keys.holds[key]));
}

void moveKeyHoldTimes(int32_t stepTime, bool controlsIgnored, const MotionState* m) {
    if (controlsIgnored && !g_alwaysMobile) {
        for (int32_t& h : g_keys.holds) h = 0;
        return;
    }
    bool moving = m && (m->flags & kMotionRising);
    for (int32_t h : g_keys.holds) moving = moving || h >= kKeyHoldMoving;
    for (int key = 0; key < kControlKeyCount; ++key) {
        if (!held(key) || held(moveKeyOpposite(key))) continue;
        int32_t h = g_keys.holds[key] + int32_t(uint16_t(stepTime - g_keys.keyTimes[key]));
        // A new key held for 30 ms counts as 250 when the player is already moving, but stays 30
        // from standstill. Both cases stop at 1000.
        h = moving ? std::clamp(h, kKeyHoldMoving, kKeyHoldMax) : std::min(h, kKeyHoldMax);
        if (logging())
            conPrintf("\nAdding: %s += \t%dms (%dms total)\n", moveKeyName(key), int(h - g_keys.holds[key]), int(h));
        g_keys.holds[key] = h;
    }
}

float moveKeyScale(int key, bool flying) {
    const int h = (g_keys.keysThisStep >> key) & 1 ? g_keys.holds[key] : 0;
    g_keys.longestHold = std::max(g_keys.longestHold, h);
    if ((key == kControlKeyUp || key == kControlKeyDown) && !flying) return h ? 1.0f : 0.0f;
    if (h == 0) return 0;
    if (h >= kKeyHoldMax) return 1;
    // Up to 50 ms a key still down gives nothing, while one already released gives 0.2.
    if (h <= kKeyTapMs && held(key)) return 0;
    if (h < 75) return 0.2f;
    // The curve bends up from 0.2 to near 0.6: 87 ms gives q = 0.48 and a scale of about 0.29.
    // From 100 ms on it is linear, 550 ms giving 0.8.
    if (h < 100) {
        const float q = float(h - 75) * 0.04f;
        return 0.2f + 0.4f * q * q;
    }
    return 0.6f + float(h - 100) * 0.4f / 900.0f;
}

void moveInputVelocity(const ServerMoveBlock& block, float speed, bool controlsIgnored, MotionState* m, Vec3 out,
                       float* factor) {
    const ControlState& cs = g_controlState;
    zeroVec3(out);
    *factor = speed;
    if (!cs.settings.nocoll && !g_alwaysMobile && controlsIgnored) return;
    const bool flying = block.flags & kBlockFlying;
    g_keys.longestHold = 0;
    float s[kControlKeyCount];
    for (int k = 0; k < kControlKeyCount; ++k) s[k] = moveKeyScale(k, flying);
    const float side = (s[kControlKeyRight] - s[kControlKeyLeft]) * block.speed[0];
    const float vert = (s[kControlKeyUp] - s[kControlKeyDown]) * block.speed[1];
    const float fwd = s[kControlKeyForward] - s[kControlKeyBackward];
    float f = speed;
    if (fwd < 0) f *= block.back;
    if (block.flags & kBlockSlowed) f *= 0.1f;
    if (cs.settings.speedScale != 0) f *= cs.settings.speedScale;
    Vec3 v = {side, vert, fwd};
    const float len = lengthVec3(v);
    // Each axis is weighted by its own size: one axis alone keeps its value, and side 1 with
    // forward 1 become about 0.71 each, so a diagonal is no faster.
    if (len > 0)
        for (int k = 0; k < 3; ++k) v[k] = v[k] / len * std::fabs(k == 0 ? side : k == 1 ? vert : fwd);
    if (!flying && !cs.settings.nocoll) {
        v[1] = 0;
        if ((g_keys.keysThisStep >> kControlKeyUp) & 1) {
            v[1] = std::clamp(block.jumpHeight, 0.0f, 1.0f) * (s[kControlKeyUp] - s[kControlKeyDown]) * block.speed[1];
            if (m && !(block.flags & kBlockNoJumpFlag)) m->fly_flags |= kMotionJumpRequest;
        }
    }
    copyVec3(out, v);
    *factor = f;
}

void moveKeyEndStep(int32_t stepTime) {
    for (int key = 0; key < kControlKeyCount; ++key) {
        // An unopposed key that is still down keeps its hold, which so grows over the steps;
        // moving its key time keeps the next step from adding the same milliseconds again.
        if (!held(key) || held(moveKeyOpposite(key))) g_keys.holds[key] = 0;
        g_keys.keyTimes[key] = stepTime;
    }
    g_keys.keysThisStep = g_controlState.heldKeys;
    g_keys.keysChanged = 0;
}
