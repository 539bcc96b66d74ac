// An "Anim" event on a real body type: the node's own sequencer hangs under its graphics node,
// takes the event's "SetState" names each frame, chooses its moves by them and goes with the
// node.
#include <gtest/gtest.h>

#include <string>

#include "../anim/seqinstfixture.h"
#include "anim/seqinst.h"
#include "file/file.h"
#include "fx/fxbhvr.h"
#include "fx/fxengine.h"
#include "fx/fxgeo.h"
#include "fx/fxhandle.h"
#include "fx/fxinfo.h"
#include "graphics/gfxframe.h"
#include "graphics/warnlog.h"

namespace {

// Runs one effect with two Anim events for two engine frames, then deletes it and checks what is
// left. The two moves tell the cases apart: Wave requires VERAVIRI and interrupts Idle, so a body
// shows Wave when its event sets that state and Idle otherwise. The fixture adds the effect
// engine, definitions and behaviours to the sequencer body. A test must put its effect files first
// and call loadFx after that, before it creates anything.
constexpr char kMoves[] =
    "Move Idle\nFlags Cycle\nType Zavori\nAnim zavori/stand 0 0\nTEnd\nMEnd\n"
    "Move Wave\nFlags Cycle\nRequires VERAVIRI\nInterrupts Idle\nPriority 2\nType Zavori\nAnim zavori/walk 0 0\nTEnd\nMEnd\n";

class FxGeoAnim : public vtrtest::SeqBody {
protected:
    void SetUp() override {
        SeqBody::SetUp();
        load(kMoves);
        gfxWarningSetFolder(dir.path().c_str());
        gfxWarningReset();
        fxHandleResetForTests();
        // The frame step is a global, so its old value is kept for TearDown; a fixed 1 keeps the
        // run independent of real time.
        saved_ = frameTimeStep;
        frameTimeStep = 1;
    }
    void TearDown() override {
        // Running effects go first, then the behaviours and definitions they were made from; the
        // base body goes last.
        fxEngineResetForTests();
        fxBhvrFreeAll();
        fxInfoFreeAll();
        frameTimeStep = saved_;
        gfxWarningSetFolder(nullptr);
        SeqBody::TearDown();
    }
    // The effect definitions and behaviours read again from the folder as it is now.
    void loadFx() {
        // The file layer starts afresh so that files put after SetUp are found. A failed assertion
        // here leaves only this helper, not the calling test.
        fileResetForTests();
        fileDataDirInit();
        ASSERT_TRUE(fxLoadFxInfos());
        fxLoadBehaviors();
        fxEngineResetForTests();
    }
    float saved_ = 0;
};

TEST_F(FxGeoAnim, AnAnimEventGivesTheNodeASequencerOfItsOwn) {
    put("data/fx/t/anim.fx", "FxInfo\nCondition\nOn Time\n"
                             "Event\nEName Waver\nAnim Zavori\nSetState VERAVIRI\nEnd\n"
                             "Event\nEName Idler\nAnim Zavori\nEnd\n"
                             "End\nEnd\n");
    loadFx();
    // Taken before the effect exists, so the later checks count only its two sequencers, whatever
    // the fixture already holds.
    const int live = seqLiveInstCount();
    FxParams p;
    fxInitFxParams(&p);
    p.keyCount = 1;
    const uint32_t h = fxCreate(&p, "t/anim.fx");
    ASSERT_NE(h, 0u);
    fxRunEngine();
    fxRunEngine();
    FxObject* fx = fxFromHandle(h);
    ASSERT_NE(fx, nullptr);
    FxGeo* waver = fxGeoFind(fx, "Waver");
    FxGeo* idler = fxGeoFind(fx, "Idler");
    ASSERT_TRUE(waver && idler);
    auto* w = static_cast<SeqInst*>(seqHandleLookup(waver->seqHandle));
    auto* i = static_cast<SeqInst*>(seqHandleLookup(idler->seqHandle));
    ASSERT_TRUE(w && i);
    EXPECT_EQ(seqLiveInstCount(), live + 2);
    EXPECT_EQ(w->gfxRoot->parent, fxGeoGfxNode(waver)) << "under the node's graphics node";
    EXPECT_STREQ(moveName(w->anim.move), "Wave") << "the event's state chose the move";
    // Same body type but no SetState: Waver's state has not leaked into this sequencer.
    EXPECT_STREQ(moveName(i->anim.move), "Idle");
    EXPECT_GT(w->timeInMove, 0) << "animated each frame";

    fxDelete(h, true);
    EXPECT_EQ(seqLiveInstCount(), live) << "freed with their nodes";
}

}  // namespace
