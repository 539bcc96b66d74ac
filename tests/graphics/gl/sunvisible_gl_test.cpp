// The sun's visibility on the driver, through the frame's own call: with occlusion queries and
// with the depth pixel under the glow, a clear sky shows the sun's glow and a square drawn in
// front of the sun hides it.
#include "app/window.h"
#include "graphics/gfxview.h"
#include "graphics/testsun.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rtframe.h"
#include "renderthread/rtqueue.h"
#include "support/gl/glharness.h"
#include "support/gl/viewsquare.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using vtrtest::kGlWindowHeight;
using vtrtest::kGlWindowWidth;

class SunVisibleGl : public vtrtest::GlFixture {
protected:
    void SetUp() override {
        GlFixture::SetUp();
        if (!window_) return;
        windowSetForcedSize(kGlWindowWidth, kGlWindowHeight);
        sun_.install(&square_.v, 0, 0, -50);
        caps_ = rdr_caps.rdrCapsFlags;
        cull_ = gfxCullValues();
    }
    void TearDown() override {
        if (window_) {
            rdrQueueFlush();
            sun_.remove();
            rdr_caps.rdrCapsFlags = caps_;
            gfxCullValues() = cull_;  // the scene's perspective is left there for the next frame's culling
            windowClearForcedSize();
        }
        GlFixture::TearDown();
    }
    // 90 degrees over the window, depth 1..100, cleared to the sky; optionally a square 10 units
    // ahead covering the middle of the view.
    static void scene(bool occluded) {
        rdrQueueCmd(RDRCMD_SET_DEFAULT_STATE);
        const RtViewportCmd whole{0, 0, kGlWindowWidth, kGlWindowHeight, 0};
        rdrQueue(RDRCMD_SET_VIEWPORT, &whole, sizeof whole);
        rdrSetPerspective(90, 90.0f * float(kGlWindowWidth) / float(kGlWindowHeight), 1, 100, true);
        const RtClearColorCmd sky{0.3f, 0.5f, 1};
        rdrQueue(RDRCMD_SET_CLEAR_COLOR, &sky, sizeof sky);
        rdrQueue4(RDRCMD_CLEAR, uint32_t(kRtClearColor | kRtClearDepth));
        if (occluded) vtrtest::drawOccluder(-3, -3, 3, 3, -10);
    }
    // The glow once every answer read belongs to this scene: at least `frames` frames, and more
    // while a loaded driver still hands back older queries (bounded, so a wrong answer fails).
    float settledGlow(int frames, float expected) {
        for (int i = 0; i < frames || (sun_.glowAlpha() != expected && i < 200); ++i) {
            sunVisible();
            rdrQueueFlush();
        }
        return sun_.glowAlpha();
    }

    vtrtest::ViewSquare square_{5};
    gfxtest::TestSun sun_;
    uint32_t caps_ = 0;
    GfxCullValues cull_{};
};

TEST_F(SunVisibleGl, ASquareInFrontHidesTheSunFromTheQueries) {
    VTR_SKIP_WITHOUT_GL();
    if (!(rdr_caps.rdrCapsFlags & kRdrCapsOcclusionQuery)) GTEST_SKIP() << "no occlusion queries";
    // Six query pairs in flight: by the eighth frame of a scene every answer is that scene's.
    for (bool occluded : {false, true, false}) {
        scene(occluded);
        const float expected = occluded ? 0.0f : 1.0f;
        EXPECT_FLOAT_EQ(settledGlow(8, expected), expected) << occluded;
    }
}

TEST_F(SunVisibleGl, ASquareInFrontHidesTheSunFromTheDepthRead) {
    VTR_SKIP_WITHOUT_GL();
    rdr_caps.rdrCapsFlags &= ~kRdrCapsOcclusionQuery;
    for (bool occluded : {false, true, false}) {
        scene(occluded);
        const float expected = occluded ? 0.0f : 1.0f;
        EXPECT_FLOAT_EQ(settledGlow(2, expected), expected) << occluded;
    }
}

}  // namespace
