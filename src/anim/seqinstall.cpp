// The sequencer data's steps of start-up.
#include "anim/seqinstall.h"

#include "anim/animlist.h"
#include "anim/enttype.h"
#include "anim/geoloader.h"
#include "anim/gfxtree.h"
#include "anim/seqdebug.h"
#include "anim/seqdef.h"
#include "anim/seqinst.h"
#include "anim/seqpose.h"
#include "anim/seqstate.h"
#include "app/cmddebug.h"
#include "app/cmdgamevars.h"
#include "app/services.h"
#include "entity/clientload.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entservices.h"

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
    // The frame's end: the bone counters of the debug display, when "animdebug" asks; they
    // count the controlled character's bones. The arm registration settings ("fixArmReg",
    // "fixRegDbg") take effect from the next frame.
    anim.sequencerFrameEnd = [](bool debugCounters) {
        if (debugCounters) seqDebugBoneCounters();
        const Entity* player = entPlayerPtr();
        seqDebugSetBoneInst(debugCounters && player ? player->seq : nullptr);
        seqSetArmFix(g_gameVars.fixArmReg != 0);
        seqSetFixRegDebug(g_gameVars.fixRegDbg != 0);
    };
    // Geometry is found through the loaded files themselves: no name cache outlives a stage of
    // the streamed download.
    anim.clearGeoNameCache = [] {};
    // With animations bound on demand, the player's own sequencer is bound at start-up.
    anim.preloadPlayerAnimations = [] { seqPreloadAnimations(kSeqDefaultSequencer); };
    svcSetAnimation(anim);

    // "showstate" names what the sequencer debugging traces; an empty name turns it off.
    DevCmdServices dev = devCmdServices();
    dev.showState = [](const char* name) { seqDebugSetSelection(name, name && *name); };
    devCmdSetServices(dev);
    // The debug display's on-screen lines go to the frame's debug text.
    seqDebugSetTextHook([](int column, int row, const char* text) {
        if (const auto print = entSvcGraphics().xyprintf) print(column, row, text);
    });

    EntLoadServices load = entSvcLoad();
    load.loadEntTypes = &entTypeLoadAll;
    entSvcSetLoad(load);

    // A demo's map is shown once its geometry has loaded.
    DemoServices demo = svcDemo();
    demo.waitForGeometry = &geoWaitForLoads;
    svcSetDemo(demo);
}
