// The entity-side view of a sequencer that applying a costume reads: kept apart because the
// entity code's sequencer view and the sequencer's own header both name the state-word count.
#pragma once

struct SeqInst;

// Copies the two shield offsets out (and clears them when clear is set); false without a view.
bool costumeSeqShields(SeqInst* seq, float out[2][3], bool clear);
// The geometry scale relative to the entity type's own; 0 without a view.
float costumeSeqCurrentScale(SeqInst* seq);
