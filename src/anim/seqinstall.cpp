// The sequencer data's steps of start-up.
#include "anim/seqinstall.h"

#include "anim/animlist.h"
#include "anim/enttype.h"
#include "anim/gfxtree.h"
#include "anim/seqdef.h"
#include "anim/seqstate.h"
#include "app/services.h"
#include "entity/clientload.h"

void seqInstall() {
    AnimationServices anim = svcAnimation();
    anim.loadStateBits = &seqLoadStateBits;
    // The character, effect and sky trees every sequencer instance hangs its nodes in.
    anim.loadGraphicsTrees = [] {
        gfxTreeInitCharacterAndFxTree();
        gfxTreeInitSkyTree();
    };
    // Sequencers name animation lists, so those load first. Entity types are only looked up
    // when an instance is made, so they load once, in the entity data's own step.
    anim.loadSequencers = [] {
        animListLoadAll();
        seqLoadSequencers();
    };
    svcSetAnimation(anim);

    EntLoadServices load = entSvcLoad();
    load.loadEntTypes = &entTypeLoadAll;
    entSvcSetLoad(load);
}
