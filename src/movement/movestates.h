// The sequencer state bits that movement sets: from the server block, the motion state and the
// last input of the frame. The bits are named, and their numbers come from the sequencer's
// state table through the entity's animation table (nothing is set until it is installed).
#pragma once

#include <cstdint>

struct Entity;

enum MoveState : int { kMoveStateHit, kMoveStateKnockback, kMoveStateStumble };

// The entity's sequencer state set; null without one.
uint32_t* movementSeqStates(Entity* e);
void movementMarkState(Entity* e, MoveState state);
// The liquid bits of a volume's state flags (water, sewer and red water, lava); deep adds
// SWIM and INDEEP.
void movementMarkLiquid(Entity* e, uint32_t volumeFlags, bool deep);
