// A trick's texture animation from real animation tracks: the model draw's trick carries the
// trick's first texture-scroll animation, and the render thread's trick state plays it.
#include "anim/animtrack.h"
#include "anim/trick.h"
#include "core/earray.h"
#include "renderer/modeldraw.h"
#include "renderthread/rtcaps.h"
#include "renderthread/wcw.h"
#include "renderthread/wcwinternal.h"
#include "support/glrecord/glrecord.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(TexAnim, TracksOfFullKeysMoveTheTextureMatrix) {
    PlatGlRecorder rec;
    platGlRecordStart(&rec);
    wcwResetAll();
    rtDrawStateReset();
    // Unit 0: three position keys along x, one identity rotation; unit 1 absent.
    const float rot[4] = {0, 0, 0, 1};
    const float pos[9] = {0, 0, 0, 0.25f, 0, 0, 0.5f, 0, 0};
    BoneAnimTrack track{};
    track.rotKeys = reinterpret_cast<const uint8_t*>(rot);
    track.posKeys = reinterpret_cast<const uint8_t*>(pos);
    track.rotCount = 1;
    track.posCount = 3;
    track.flags = kAnimRotFull | kAnimPosFull;

    // The trick's scroll animation found its tracks (bone 0 only) when the trick was set up.
    StAnim* scroll = stAnimCreate("veraviri_ripple", 0.5f, 1.0f, 0);
    scroll->btTex[0] = &track;
    TrickInfo info{};
    eaPush(&info.stAnims, scroll);
    TrickNode node{};
    node.flags2 = kRtTrickRenderTexAnim;
    node.info = &info;
    RtDrawTrick drawn{};
    ASSERT_TRUE(trickMerge(nullptr, &node, &drawn));
    ASSERT_NE(drawn.trick.def, nullptr);
    EXPECT_EQ(drawn.trick.def->texAnim.tracks[0].keyCount, 3);
    EXPECT_EQ(drawn.trick.def->texAnim.tracks[1].track, nullptr);
    const RtTrick trick = drawn.trick;

    struct Case {
        uint32_t frameTime;
        float s;  // the texture offset along s: minus the interpolated x position
    } cases[] = {
        {0, 0.0f},
        {2, -0.25f},   // t 1: key 1
        {3, -0.375f},  // t 1.5: half-way to key 2
        {5, -0.125f},  // t 2.5: the span of two keys wrapped once, half-way from key 0
    };
    for (const Case& c : cases) {
        RtLightingBlock block{};
        block.frameTime = c.frameTime;
        rtSetLightingCmd(&block);
        rtTrickStateSet(&trick, nullptr, 0, false);
        EXPECT_NEAR(wcwTextureMatrix(0)[12], c.s, 1e-5) << "frame time " << c.frameTime;
        rtTrickStateReset(&trick, false);
    }
    stAnimDestroy(scroll);
    eaDestroy(&info.stAnims);
    wcwResetAll();
    rtDrawStateReset();
    platGlRecordStop();
}

}  // namespace
