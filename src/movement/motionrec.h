// Motion recording: the motion state before and after every simulated step under a label, next
// to the records the server sends of its own steps, for the debug display that compares them.
// Nothing is allocated while "record_motion" is off. Main thread only.
#pragma once

#include <cstdint>

#include "entity/motionrecord.h"
#include "system/mathutil.h"

struct ControlStateChange;
struct Entity;
struct Packet;

inline constexpr int kMotionRecLabelMax = 999;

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

int motionRecordingCount();
// The recordings into out (at most max), in the table's order; their count.
int motionRecordings(MotionRecording* out, int max);
// The physics recording viewer's members of the shell's movement table.
void motionRecordInstall();
