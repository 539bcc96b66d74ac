// One recorded motion step (the state before and after it, or the server's blocks of its own
// step) and a named recording of them: the movement code records, the developer tools show.
#pragma once

#include <cstdint>

#include "entity/motion.h"
#include "system/mathutil.h"

inline constexpr int kMotionRecServerBlockBits = 1952;  // position and motion state, 244 bytes
inline constexpr int kMotionRecServerBlockBytes = kMotionRecServerBlockBits / 8;

struct MotionRecord {
    uint16_t stepId;
    uint32_t packetId;
    Vec3 posBefore;
    MotionState motionBefore;
    Vec3 posAfter;
    MotionState motionAfter;
    // Server records: the blocks as sent (the server's motion state has its own layout).
    uint8_t serverBefore[kMotionRecServerBlockBytes];
    uint8_t serverAfter[kMotionRecServerBlockBytes];
};

// A recording: its name and its records (EArray, possibly null); valid until a recording is
// added or the recordings are cleared.
struct MotionRecording {
    const char* name;
    MotionRecord** records;
};
