// The frame's main off-screen buffer and ambient-occlusion request, through whole frames: the
// scene target asked for once while nothing changes, made current for the main view, occlusion
// set up and drawn after the opaque models, and the same target handed to post-processing or to
// the scaled draw onto the window.
#include "framefixture.h"

#include "graphics/gfxsettings.h"
#include "graphics/mainbuffer.h"
#include "renderer/rdrfeatures.h"
#include "renderer/rdrtarget.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rtpbuffer.h"
#include "renderthread/rtssao.h"

#include <cstring>

namespace {

using gfxtest::Frame;
using gfxtest::log;

template <typename T>
T payloadAs(const gfxtest::Command& c) {
    T out{};
    EXPECT_GE(c.payload.size(), sizeof out) << "command " << c.id;
    std::memcpy(&out, c.payload.data(), std::min(c.payload.size(), sizeof out));
    return out;
}

class MainBuffer : public Frame {
protected:
    void SetUp() override {
        Frame::SetUp();
        gfxMainBufferInstall();
        savedCaps_ = rdr_caps.rdrCapsFlags;
        savedLive_ = gfxLiveSettings();
        // The two capabilities the buffer's flags follow: frame-buffer objects (+ 0x8) and
        // off-screen targets in use (else + 0x80).
        rdr_caps.rdrCapsFlags |= kRdrOptionFbo | kRdrCapsPBufferInUse;
    }
    void TearDown() override {
        rdr_caps.rdrCapsFlags = savedCaps_;
        gfxLiveSettings() = savedLive_;
        rdrFeaturesEnabled = 0;
        gfxMainBufferReset();
        Frame::TearDown();
    }
    static void frame() {
        log().commands.clear();
        log().events.clear();
        gfxUpdateFrame(0, 0);
    }
    static std::vector<gfxtest::Command> sent(int id) {
        std::vector<gfxtest::Command> out;
        for (const gfxtest::Command& c : log().commands)
            if (c.id == id) out.push_back(c);
        return out;
    }
    static int first(int id) { return at("cmd " + std::to_string(id)); }

    uint32_t savedCaps_ = 0;
    GfxLiveSettings savedLive_{};
};

TEST_F(MainBuffer, BloomDrawsTheMainViewIntoTheSceneTargetAndPostprocessesThatTarget) {
    rdrFeaturesEnabled = kGfxFeatureBloom;
    frame();
    PBuffer* scene = gfxMainBufferScene();
    ASSERT_NE(scene, nullptr);
    const std::vector<gfxtest::Command> made = sent(RDRCMD_PBUFFER_INIT);
    ASSERT_EQ(made.size(), 1u);
    const PBufferRequest r = payloadAs<PBufferRequest>(made[0]);
    EXPECT_EQ(r.target, scene);
    EXPECT_EQ(r.width, 1024);
    EXPECT_EQ(r.height, 768);
    EXPECT_EQ(r.flags, 0x51u | kPbFbo);
    EXPECT_EQ(r.samples, 1);
    EXPECT_EQ(r.aaLevel, 1);
    EXPECT_EQ(r.depthBits, 24);
    EXPECT_EQ(r.extraCount, 0) << "the scene's own colour is no extra buffer";
    EXPECT_EQ(r.stencilBits, 0);

    ASSERT_EQ(sent(RDRCMD_PBUFFER_MAKE_CURRENT).size(), 1u);
    EXPECT_EQ(payloadAs<PBuffer*>(sent(RDRCMD_PBUFFER_MAKE_CURRENT)[0]), scene);
    ASSERT_EQ(sent(RDRCMD_POSTPROCESS).size(), 1u);
    EXPECT_EQ(payloadAs<PBuffer*>(sent(RDRCMD_POSTPROCESS)[0]), scene);
    EXPECT_TRUE(sent(RDRCMD_RENDER_SCALED).empty());
    // Made, entered, the view drawn and occluded inside it, then the window, then the chain.
    EXPECT_LT(first(RDRCMD_PBUFFER_INIT), first(RDRCMD_PBUFFER_MAKE_CURRENT));
    EXPECT_LT(first(RDRCMD_PBUFFER_MAKE_CURRENT), first(RDRCMD_AMBIENT_OCCLUSION_DRAW));
    EXPECT_LT(first(RDRCMD_AMBIENT_OCCLUSION_DRAW), first(RDRCMD_WINDOW_MAKE_CURRENT));
    EXPECT_LT(first(RDRCMD_WINDOW_MAKE_CURRENT), first(RDRCMD_POSTPROCESS));
    EXPECT_FALSE(rdrPbufferCurrent()) << "the window is the target again";

    // The next frames keep the target; a new window size makes it again, at that size.
    frame();
    EXPECT_TRUE(sent(RDRCMD_PBUFFER_INIT).empty());
    EXPECT_EQ(sent(RDRCMD_PBUFFER_MAKE_CURRENT).size(), 1u);
    EXPECT_EQ(payloadAs<PBuffer*>(sent(RDRCMD_POSTPROCESS)[0]), scene);
    windowSetForcedSize(800, 600);
    frame();
    ASSERT_EQ(sent(RDRCMD_PBUFFER_INIT).size(), 1u);
    EXPECT_EQ(payloadAs<PBufferRequest>(sent(RDRCMD_PBUFFER_INIT)[0]).width, 800);
    EXPECT_EQ(payloadAs<PBufferRequest>(sent(RDRCMD_PBUFFER_INIT)[0]).height, 600);
}

TEST_F(MainBuffer, WhatTheSettingsAskForDecidesTheTargetAndTheCommandThatUsesIt) {
    struct Case {
        uint32_t features;
        int useRenderScale;
        float scaleX;
        int mrts;
        int command;  // 0: the main view draws straight into the window
        int width, flags, extra;
    } cases[] = {
        {kGfxFeatureDof, 0, 1, 0, RDRCMD_POSTPROCESS, 1024, 0x51 | 0x8 | 0x20, 0},
        {kGfxFeatureDof, 0, 1, 1, RDRCMD_POSTPROCESS, 1024, 0x51 | 0x8, 1},
        {kGfxFeatureDesaturate | kGfxFeatureFpRender, 0, 1, 0, RDRCMD_POSTPROCESS, 1024, 0x51 | 0x8 | 0x2, 0},
        {0, 1, 0.5f, 0, RDRCMD_RENDER_SCALED, 512, 0x51 | 0x8, 0},
        {0, 0, 1, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        gfxPassesReset();
        rdrFeaturesEnabled = c.features;
        g_gameVars.useRenderScale = c.useRenderScale;
        g_gameVars.renderScaleX = g_gameVars.renderScaleY = c.scaleX;
        g_gameVars.useMRTs = c.mrts;
        frame();
        const int other = c.command == RDRCMD_POSTPROCESS ? RDRCMD_RENDER_SCALED : RDRCMD_POSTPROCESS;
        EXPECT_TRUE(sent(other).empty()) << std::hex << c.features;
        if (!c.command) {
            EXPECT_TRUE(sent(RDRCMD_PBUFFER_INIT).empty());
            EXPECT_TRUE(sent(RDRCMD_PBUFFER_MAKE_CURRENT).empty());
            EXPECT_EQ(gfxMainBufferScene(), nullptr);
            continue;
        }
        ASSERT_EQ(sent(RDRCMD_PBUFFER_INIT).size(), 1u) << std::hex << c.features;
        const PBufferRequest r = payloadAs<PBufferRequest>(sent(RDRCMD_PBUFFER_INIT)[0]);
        EXPECT_EQ(r.width, c.width) << std::hex << c.features;
        EXPECT_EQ(r.flags, uint32_t(c.flags)) << std::hex << c.features;
        EXPECT_EQ(r.extraCount, c.extra) << std::hex << c.features;
        ASSERT_EQ(sent(c.command).size(), 1u) << std::hex << c.features;
        EXPECT_EQ(payloadAs<PBuffer*>(sent(c.command)[0]), gfxMainBufferScene());
    }
}

// "pbuftest": the buffer is deleted and made again every frame.
TEST_F(MainBuffer, PbufTestDeletesTheTargetBeforeMakingItAgain) {
    rdrFeaturesEnabled = kGfxFeatureBloom;
    frame();
    g_gameVars.pbuftest = 1;
    frame();
    ASSERT_EQ(sent(RDRCMD_PBUFFER_DELETE).size(), 1u);
    EXPECT_EQ(payloadAs<PBuffer*>(sent(RDRCMD_PBUFFER_DELETE)[0]), gfxMainBufferScene());
    EXPECT_LT(first(RDRCMD_PBUFFER_DELETE), first(RDRCMD_PBUFFER_INIT));
    EXPECT_EQ(sent(RDRCMD_POSTPROCESS).size(), 1u);
}

// The main view's request carries the window's size, the live strength while the feature is on
// (else 0, which frees the render thread's buffers), the resolution's three factors and the
// blur type; it goes out after the opaque pass and before the occlusion is drawn.
TEST_F(MainBuffer, TheMainViewSendsTheOcclusionRequestAfterItsOpaqueModels) {
    struct Case {
        uint32_t features;
        int strength, resolution, blur;
        uint8_t sentStrength, factors[3];
    } cases[] = {
        {kGfxFeatureAmbient, 2, 1, 3, 2, {2, 2, 2}},
        {kGfxFeatureAmbient | kGfxFeatureBloom, 4, 3, 6, 4, {1, 1, 2}},
        {0, 3, 0, 1, 0, {2, 2, 4}},
    };
    for (const Case& c : cases) {
        rdrFeaturesEnabled = c.features;
        GfxLiveSettings& live = gfxLiveSettings();
        live.ambientStrength = c.strength;
        live.ambientResolution = c.resolution;
        live.ambientBlur = c.blur;
        frame();
        const std::vector<gfxtest::Command> requests = sent(RDRCMD_AMBIENT_OCCLUSION);
        ASSERT_EQ(requests.size(), 1u) << c.strength;
        const RtSsaoSettingsCmd r = payloadAs<RtSsaoSettingsCmd>(requests[0]);
        EXPECT_EQ(r.width, 1024);
        EXPECT_EQ(r.height, 768);
        EXPECT_EQ(r.strength, c.sentStrength);
        EXPECT_EQ(r.occlusionDownsample, c.factors[0]);
        EXPECT_EQ(r.blurDownsample, c.factors[1]);
        EXPECT_EQ(r.depthDownsample, c.factors[2]);
        EXPECT_EQ(r.blurType, c.blur);
        EXPECT_GT(at("cmd " + std::to_string(RDRCMD_AMBIENT_OCCLUSION)), at("step pass 0"));
        EXPECT_LT(first(RDRCMD_AMBIENT_OCCLUSION), first(RDRCMD_AMBIENT_OCCLUSION_DRAW));
    }
}

}  // namespace
