// The sequencer data's steps of start-up.
#include "anim/seqinstall.h"

#include "anim/animlist.h"
#include "anim/enttype.h"
#include "anim/seqdef.h"
#include "anim/seqstate.h"
#include "app/services.h"

void seqInstall() {
    AnimationServices anim = svcAnimation();
    anim.loadStateBits = &seqLoadStateBits;
    // Sequencers name entity types and animation lists, so those load first.
    anim.loadSequencers = [] {
        entTypeLoadAll();
        animListLoadAll();
        seqLoadSequencers();
    };
    svcSetAnimation(anim);
}
