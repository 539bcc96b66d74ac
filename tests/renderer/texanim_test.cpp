// A trick's texture animation from real animation tracks, through the render thread's trick state.
#include "anim/animtrack.h"
#include "renderer/texanim.h"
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

    RtTrickDef def{};
    def.texAnim = rdrTexAnimMake(&track, nullptr, 0.5f, 1.0f, 0);
    EXPECT_EQ(def.texAnim.tracks[0].keyCount, 3);
    EXPECT_EQ(def.texAnim.tracks[1].track, nullptr);
    RtTrick trick{1, 0, kRtTrickRenderTexAnim, &def};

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
    wcwResetAll();
    rtDrawStateReset();
    platGlRecordStop();
}

}  // namespace
