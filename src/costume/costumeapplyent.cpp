/*
 * Reads and clears a sequencer's shield offsets and works out its relative scale.
 */
#include "costume/costumeapplyent.h"

#include <cstring>

#include "entity/entseq.h"

bool costumeSeqShields(SeqInst* seq, float out[2][3], bool clear) {
    EntSeqData* d = entSeqData(seq);
    if (!d) return false;
    std::memcpy(out, d->shieldOffsets, sizeof d->shieldOffsets);
    if (clear) std::memset(d->shieldOffsets, 0, sizeof d->shieldOffsets);
    return true;
}

float costumeSeqCurrentScale(SeqInst* seq) {
    const EntSeqData* d = entSeqData(seq);
    if (!d) return 0;
    // A missing or zero type scale counts as 1, which avoids dividing by zero.
    const float typeScale = d->type && d->type->geomScale[1] != 0 ? d->type->geomScale[1] : 1.0f;
    return d->geomScale[1] / typeScale;
}
