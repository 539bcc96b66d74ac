// The sun's visibility for its glow: what the frame asks of the render thread (the sun model's
// occlusion queries, else one depth pixel under the glow) and how the answer, written behind the
// frame, becomes the glow's alpha.
#include "framefixture.h"
#include "testsun.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rtframe.h"
#include "renderthread/rtsunflare.h"
#include "renderthread/rtvbo.h"

#include <cstring>
#include <vector>

namespace {

class SunVisible : public gfxtest::Frame {
protected:
    void SetUp() override {
        Frame::SetUp();
        savedCaps_ = rdr_caps.rdrCapsFlags;
        GfxCullValues& c = gfxCullValues();
        savedCull_ = c;
        c.tanHalfH = c.tanHalfV = 1;
        vbo_.triCount = 2;
        t_.install(&vbo_, 0, 100, -1000);
    }
    void TearDown() override {
        t_.remove();
        rdr_caps.rdrCapsFlags = savedCaps_;
        gfxCullValues() = savedCull_;
        Frame::TearDown();
    }
    template <typename T>
    static std::vector<T> sent(int id) {
        std::vector<T> out;
        for (const gfxtest::Command& c : gfxtest::log().commands) {
            if (c.id != id || c.payload.size() < sizeof(T)) continue;
            T t{};
            std::memcpy(&t, c.payload.data(), sizeof t);
            out.push_back(t);
        }
        return out;
    }
    float glowAlpha() const { return t_.glowAlpha(); }

    gfxtest::TestSun t_;
    GfxNode& sun_ = t_.sun;
    GfxNode& glow_ = t_.glow;
    SkyFile*& sky_ = t_.sky;
    VBO vbo_{};
    uint32_t savedCaps_ = 0;
    GfxCullValues savedCull_{};
};

TEST_F(SunVisible, QueriesTheSunModelAndTakesTheLastAnswer) {
    rdr_caps.rdrCapsFlags |= kRdrCapsOcclusionQuery;
    gfxFrameCamera().viewMatrix[3][1] = -10;  // the eye 10 units up
    sunVisible();
    std::vector<RtSunFlareQuery> q = sent<RtSunFlareQuery>(RDRCMD_SUN_FLARE_QUERY);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].model, &vbo_);
    // The sun's matrix then the view's.
    EXPECT_FLOAT_EQ(q[0].matrix[0], 1);
    EXPECT_FLOAT_EQ(q[0].matrix[10], 90);
    EXPECT_FLOAT_EQ(q[0].matrix[11], -1000);
    EXPECT_FLOAT_EQ(glowAlpha(), 0);  // nothing answered yet

    // The render thread answers behind the frame; the next frame takes the answer.
    for (float answer : {1.0f, 0.25f, 0.0f}) {
        *q[0].result = answer;
        sunVisible();
        EXPECT_FLOAT_EQ(glowAlpha(), answer);
    }
    EXPECT_EQ(sent<RtSunFlareQuery>(RDRCMD_SUN_FLARE_QUERY).size(), 4u);
    EXPECT_EQ(count(RDRCMD_READ_FRAME_BUFFER), 0);

    // A sun without a model to test is not seen.
    *q[0].result = 1;
    sun_.model = nullptr;
    sunVisible();
    EXPECT_FLOAT_EQ(glowAlpha(), 0);
    EXPECT_EQ(sent<RtSunFlareQuery>(RDRCMD_SUN_FLARE_QUERY).size(), 4u);
}

TEST_F(SunVisible, WithoutQueriesReadsTheDepthUnderTheGlow) {
    rdr_caps.rdrCapsFlags &= ~kRdrCapsOcclusionQuery;
    setVec3(glow_.mat[3], 500, 0, -1000);  // right of centre on a 1024 x 768 window
    sunVisible();
    std::vector<RtReadFrameBufferCmd> r = sent<RtReadFrameBufferCmd>(RDRCMD_READ_FRAME_BUFFER);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].x, 768);
    EXPECT_EQ(r[0].y, 384);
    EXPECT_EQ(r[0].width, 1);
    EXPECT_EQ(r[0].height, 1);
    EXPECT_EQ(r[0].kind, kRtReadDepthFloat);
    struct Case {
        float depth, alpha;
    };
    for (const Case& c : {Case{1.0f, 1}, Case{0.9995f, 1}, Case{0.999f, 0}, Case{0.5f, 0}}) {
        *static_cast<float*>(r[0].destination) = c.depth;
        sunVisible();
        EXPECT_FLOAT_EQ(glowAlpha(), c.alpha) << c.depth;
    }
    EXPECT_EQ(count(RDRCMD_SUN_FLARE_QUERY), 0);

    // Off the window or behind the eye nothing is read and the sun is not seen.
    *static_cast<float*>(r[0].destination) = 1;
    const int reads = count(RDRCMD_READ_FRAME_BUFFER);
    const float places[2][3] = {{5000, 0, -1000}, {0, 0, 1000}};
    for (const float* p : places) {
        setVec3(glow_.mat[3], p[0], p[1], p[2]);
        sunVisible();
        EXPECT_FLOAT_EQ(glowAlpha(), 0) << p[0] << " " << p[2];
    }
    EXPECT_EQ(count(RDRCMD_READ_FRAME_BUFFER), reads);
}

TEST_F(SunVisible, BelowTheEyeOrSwitchedOffAsksNothing) {
    for (uint32_t caps : {kRdrCapsOcclusionQuery, 0u}) {
        rdr_caps.rdrCapsFlags = caps;
        for (int off : {0, 1}) {
            g_gameVars.noSunFlare = off;
            glow_.mat[3][1] = off ? 100 : -1;
            sky_->objects.sunGlowAlpha = 1;
            sunVisible();
            EXPECT_FLOAT_EQ(glowAlpha(), 0) << caps << " " << off;
        }
    }
    EXPECT_EQ(count(RDRCMD_SUN_FLARE_QUERY) + count(RDRCMD_READ_FRAME_BUFFER), 0);
}

}  // namespace
