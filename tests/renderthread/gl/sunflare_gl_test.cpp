// The sun's occlusion queries on the driver (render command 100): the fraction of the sun's
// square that passes the depth test, read back a frame late, with nothing drawn into the picture.
#include "platform/media/glapi.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rtframe.h"
#include "renderthread/rtqueue.h"
#include "renderthread/rtsunflare.h"
#include "support/gl/glharness.h"
#include "support/gl/viewsquare.h"

#include <gtest/gtest.h>

namespace {

using vtrtest::kGlWindowHeight;
using vtrtest::kGlWindowWidth;

class SunFlareGl : public vtrtest::GlFixture {
protected:
    SunFlareGl() { threaded_ = false; }  // this thread owns the context and waits for the driver
    void TearDown() override {
        if (window_) rtSunFlareReset();
        GlFixture::TearDown();
    }
    // A 90-degree view of depth 1..100 over the window, cleared to blue sky at depth 1.
    static void beginScene() {
        vtrtest::beginViewScene(kGlWindowWidth, kGlWindowHeight, RtClearColorCmd{0, 0, 1},
                                uint32_t(kRtClearColor | kRtClearDepth));
    }
    // One query of the sun 50 units ahead; the fraction written is an earlier query's.
    float query() {
        RtSunFlareQuery q{&sun_.v, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, -50}, &result_};
        rdrQueue(RDRCMD_SUN_FLARE_QUERY, &q, sizeof q);
        rdrQueueFlush();
        platGl().Finish();
        return result_;
    }
    // The fraction for the scene as it stands: the first query still collects an older one.
    float settled() {
        query();
        return query();
    }

    vtrtest::ViewSquare sun_{5};
    float result_ = -1;
};

TEST_F(SunFlareGl, GeometryInFrontHidesTheSun) {
    VTR_SKIP_WITHOUT_GL();
    if (!(rdr_caps.rdrCapsFlags & kRdrCapsOcclusionQuery)) GTEST_SKIP() << "no occlusion queries";
    beginScene();
    EXPECT_EQ(query(), 0.0f);  // no pair has finished yet
    EXPECT_FLOAT_EQ(settled(), 1.0f);
    // The queries leave the picture alone: sky colour and depth under the sun.
    const std::vector<uint8_t> centre = readRgba(kGlWindowWidth / 2, kGlWindowHeight / 2, 1, 1);
    EXPECT_EQ(centre[0], 0);
    EXPECT_EQ(centre[2], 255);
    EXPECT_FLOAT_EQ(readDepth(kGlWindowWidth / 2, kGlWindowHeight / 2, 1, 1)[0], 1.0f);

    struct Case {
        float x0, x1;  // the occluder's extent across, 10 units ahead
        float low, high;
    };
    for (const Case& c : {Case{-20, 0, 0.4f, 0.6f}, Case{-20, 20, 0.0f, 0.0f}, Case{30, 40, 1.0f, 1.0f}}) {
        beginScene();
        vtrtest::drawOccluder(c.x0, -20, c.x1, 20, -10);
        const float v = settled();
        EXPECT_GE(v, c.low) << c.x0 << ".." << c.x1;
        EXPECT_LE(v, c.high) << c.x0 << ".." << c.x1;
    }
    EXPECT_EQ(rtSunFlarePending(), 1);
}

TEST_F(SunFlareGl, NoModelOrNoQueriesWriteZero) {
    VTR_SKIP_WITHOUT_GL();
    beginScene();
    RtSunFlareQuery q{nullptr, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, -50}, &result_};
    rdrQueue(RDRCMD_SUN_FLARE_QUERY, &q, sizeof q);
    rdrQueueFlush();
    EXPECT_EQ(result_, 0.0f);
    const uint32_t caps = rdr_caps.rdrCapsFlags;
    rdr_caps.rdrCapsFlags &= ~kRdrCapsOcclusionQuery;
    result_ = -1;
    q.model = &sun_.v;
    rdrQueue(RDRCMD_SUN_FLARE_QUERY, &q, sizeof q);
    rdrQueueFlush();
    rdr_caps.rdrCapsFlags = caps;
    EXPECT_EQ(result_, 0.0f);
    EXPECT_EQ(rtSunFlarePending(), 0);
}

}  // namespace
