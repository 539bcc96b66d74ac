// The sequencer data's steps of start-up.
#include "anim/seqinstall.h"

#include "anim/animlist.h"
#include "anim/enttype.h"
#include "anim/geoloader.h"
#include "anim/gfxtree.h"
#include "anim/seqdebug.h"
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
    // The frame's end: the bone counters of the debug display, when "animdebug" asks.
    anim.sequencerFrameEnd = [](bool debugCounters) {
        if (debugCounters) seqDebugBoneCounters();
    };
    // Geometry is found through the loaded files themselves: no name cache outlives a stage of
    // the streamed download.
    anim.clearGeoNameCache = [] {};
    // With animations bound on demand, the player's own sequencer is bound at start-up.
    anim.preloadPlayerAnimations = [] { seqPreloadAnimations(kSeqDefaultSequencer); };
    svcSetAnimation(anim);

    EntLoadServices load = entSvcLoad();
    load.loadEntTypes = &entTypeLoadAll;
    entSvcSetLoad(load);

    // A demo's map is shown once its geometry has loaded.
    DemoServices demo = svcDemo();
    demo.waitForGeometry = &geoWaitForLoads;
    svcSetDemo(demo);
}
