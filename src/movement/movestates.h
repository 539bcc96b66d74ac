// The sequencer state bits that movement sets: from the server block, the motion state and the
// last input of the frame. Apart from the prediction code because the sequencer's own state
// table and the entity code's view of a sequencer declare the same set size.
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
