// Motion recording: the motion state before and after every simulated step under a label, next
// to the records the server sends of its own steps, for the debug display that compares them.
// Nothing is allocated while "record_motion" is off. Main thread only.
#pragma once

#include <cstdint>

#include "entity/motion.h"
#include "system/mathutil.h"

struct ControlStateChange;
struct Entity;
struct Packet;

inline constexpr int kMotionRecServerBlockBits = 1952;  // position and motion state, 244 bytes
inline constexpr int kMotionRecServerBlockBytes = kMotionRecServerBlockBits / 8;
inline constexpr int kMotionRecLabelMax = 999;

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

bool motionRecordOn();
// Before a step: a record of the entity's position and motion state under the label.
void motionRecordBefore(Entity* e, const char* label, ControlStateChange* step);
// After the step: the last record of the label takes the position and motion state.
void motionRecordAfter(Entity* e, const char* label);
// The writer sent this step record for the first time (null closes a message).
void motionRecordNoteSent(ControlStateChange* step);
// The server's records, after their 1 bit: into the controlled entity's arrays.
void motionRecordReceive(Packet* packet, Entity* e);

// The records of an entity and label (EArray), null when none.
MotionRecord** motionRecordArray(const Entity* e, const char* label);
int motionRecordPendingCount();
void motionRecordClear();

// Every recording: its name (the table's key) and its records (EArray, possibly null), in the
// table's order; valid until a recording is added or the table is cleared.
struct MotionRecording {
    const char* name;
    MotionRecord** records;
};
int motionRecordingCount();
// The recordings into out (at most max); their count.
int motionRecordings(MotionRecording* out, int max);
