// Frames drawn by the render thread on the real driver and read back before the swap.
#include "renderthread/rdrcmd.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rtframe.h"
#include "renderthread/rtqueue.h"
#include "renderthread/rtwin.h"
#include "support/gl/glharness.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using vtrtest::kGlWindowHeight;
using vtrtest::kGlWindowWidth;

// Checks frame commands on the driver by queueing them and fetching what they left with readRgba,
// readDepth or readWords. Reads come before swap(), because a back buffer's contents are undefined
// once it has been swapped. clearTo starts most pictures: it sets the clear colour and then clears
// the buffers its flags name. The golden test sets its own projection and viewport first, and the
// swap test looks at the frame history instead of pixels.
class Frame : public vtrtest::GlFixture {};

// The colour goes into the queue ahead of the clear that uses it. Without kRtClearColor in the
// flags the colour is set but no colour buffer is asked for, as in the depth test.
void clearTo(float r, float g, float b, int32_t flags) {
    RtClearColorCmd color{r, g, b};
    rdrQueue(RDRCMD_SET_CLEAR_COLOR, &color, sizeof color);
    rdrQueue4(RDRCMD_CLEAR, uint32_t(flags));
}

TEST_F(Frame, TheContextIsMadeOnTheRenderThreadAndDescribed) {
    VTR_SKIP_WITHOUT_GL();
    EXPECT_TRUE(rtHasContext());
    EXPECT_NE(std::string(rtGlStrings().version), "");
    // Mesa's software rasteriser runs every program path.
    EXPECT_TRUE(rdr_caps.chip & kRdrChipArbVp);
    EXPECT_TRUE(rdr_caps.chip & kRdrChipArbFp);
    EXPECT_EQ(rdr_caps.rdrCapsFlags & kRdrCapsMissingEssential, 0u);
    EXPECT_GE(rdr_caps.numTexUnits, 8);
    EXPECT_GT(rdr_caps.maxFpNativeInstructions, 0);
    EXPECT_GT(rdr_caps.maxFpLocalParams, 0);
}

TEST_F(Frame, AClearColourReadsBackWithinOne) {
    VTR_SKIP_WITHOUT_GL();
    clearTo(0.25f, 0.5f, 0.75f, kRtClearColor | kRtClearDepth | kRtClearStencil);
    std::vector<uint8_t> rgba = readRgba(0, 0, kGlWindowWidth, kGlWindowHeight);
    for (std::size_t p = 0; p < rgba.size(); p += 4) {
        // 0.25 * 255 is 63.75 and 0.75 * 255 is 191.25, but 0.5 * 255 is 127.5 and may land on 127
        // or 128, hence the tolerance of one. ASSERT stops at the first wrong pixel instead of
        // reporting the whole window.
        ASSERT_NEAR(rgba[p], 64, 1) << "pixel " << p / 4;
        ASSERT_NEAR(rgba[p + 1], 128, 1);
        ASSERT_NEAR(rgba[p + 2], 191, 1);
    }
    std::vector<uint32_t> stencil = readWords(0, 0, 8, 8, kRtReadStencilUint);
    for (uint32_t s : stencil) EXPECT_EQ(s, 0u);
    swap();
}

TEST_F(Frame, DepthClearsToOneOrToZero) {
    VTR_SKIP_WITHOUT_GL();
    clearTo(0, 0, 0, kRtClearDepth);
    for (float d : readDepth(0, 0, 4, 4)) EXPECT_FLOAT_EQ(d, 1.0f);
    // The second clear asks for the opposite value, so it cannot pass on depth left by the first.
    clearTo(0, 0, 0, kRtClearDepth | kRtClearDepthToZero);
    for (float d : readDepth(0, 0, 4, 4)) EXPECT_FLOAT_EQ(d, 0.0f);
    swap();
}

// A 2-D frame of the debug primitives against its golden picture.
TEST_F(Frame, DebugPrimitivesMatchTheirGolden) {
    VTR_SKIP_WITHOUT_GL();
    rdrQueueCmd(RDRCMD_SET_DEFAULT_STATE);
    const float w = float(kGlWindowWidth), h = float(kGlWindowHeight);
    // Column-major, mapping pixels to clip space: x = 0 gives -1, x = w / 2 gives 0 and x = w
    // gives 1, with y = 0 at the bottom edge.
    const float ortho[16] = {2 / w, 0, 0, 0, 0, 2 / h, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};
    rdrQueue(RDRCMD_SET_PROJECTION, ortho, sizeof ortho);
    RtViewportCmd viewport{0, 0, kGlWindowWidth, kGlWindowHeight, 0};
    rdrQueue(RDRCMD_SET_VIEWPORT, &viewport, sizeof viewport);
    clearTo(0.1f, 0.1f, 0.1f, kRtClearColor | kRtClearDepth);
    RtDebugPrimitive quad{8, 8, 0, 72, 56, 0, 0, 0, 0, 0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffffff, 1};
    rdrQueue(RDRCMD_DRAW_QUAD_2D, &quad, sizeof quad);
    RtDebugPrimitive line{80, 10, 0, 120, 90, 0, 0, 0, 0, 0xffffff00, 0xff00ffff, 0, 0, 1};
    rdrQueue(RDRCMD_DRAW_LINE_2D, &line, sizeof line);
    std::vector<uint8_t> rgba = readRgba(0, 0, kGlWindowWidth, kGlWindowHeight);
    swap();
    EXPECT_TRUE(vtrtest::matchesGolden("debug_primitives_2d", rgba, kGlWindowWidth, kGlWindowHeight));
}

TEST_F(Frame, SwapsCountFramesAndKeepTheHistory) {
    VTR_SKIP_WITHOUT_GL();
    RtFrameSettingsCmd settings{0, 2u << 16};  // sliLimit 2: the queries are waited on
    for (int frame = 0; frame < 3; ++frame) {
        settings.frameNumber = frame;
        rdrQueue(RDRCMD_SET_FRAME_SETTINGS, &settings, sizeof settings);
        clearTo(0, 0, 0, kRtClearColor);
        swap();
    }
    EXPECT_EQ(rtFrameHistory().index, 3);
    // The last frame is 2 and the limit 2, so the expected slot in the ring of six is 6 % 6 = 0.
    // Adding 6 keeps the dividend from going negative.
    EXPECT_EQ(rtLastWaitedSyncPoint(), (2 + 6 - 2) % 6);
    // The harness's frame timer moves one frame per swap, and the timer restarts at each swap:
    // every frame after the first starts one frame in, and takes no time to swap.
    const RtFrameHistory& h = rtFrameHistory();
    for (int frame = 1; frame < 3; ++frame) {
        EXPECT_NEAR(h.start[frame], vtrtest::kGlFrameMs, 1e-3) << frame;
        EXPECT_EQ(h.afterSwap[frame], h.start[frame]) << frame;
    }
}

}  // namespace
