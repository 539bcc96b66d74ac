// A whole frame of the graphics frame through the post-processing chain on the driver: with
// bloom on, the main view is drawn into the frame's own scene target and the chain puts it into
// the window with a glow around a bright square; without it the same view lands in the window
// as drawn. Ambient occlusion darkens the corner of a box in the frame's main view, drawn to the
// window or into the scene target.
#include "app/cmdgamevars.h"
#include "app/mainloop.h"
#include "app/services.h"
#include "app/window.h"
#include "graphics/debugtext.h"
#include "graphics/gfxframe.h"
#include "graphics/gfxsettings.h"
#include "graphics/gfxview.h"
#include "graphics/mainbuffer.h"
#include "renderer/rdrfeatures.h"
#include "renderer/rdrframe.h"
#include "renderer/rdrrequests.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtblend.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rtpbuffer.h"
#include "renderthread/rtpostprocess.h"
#include "renderthread/rtquads.h"
#include "renderthread/rtqueue.h"
#include "renderthread/rtshader.h"
#include "renderthread/rtssao.h"
#include "support/gl/boxcorner.h"
#include "support/gl/glharness.h"
#include "support/gl/renderpaths.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using vtrtest::kGlWindowHeight;
using vtrtest::kGlWindowWidth;

class PostprocessFrameGl : public vtrtest::RenderPathFixture {
protected:
    void SetUp() override {
        RenderPathFixture::SetUp();
        if (!window_) return;
        ASSERT_TRUE(vtrtest::selectRenderPath(vtrtest::RenderPath::ArbFp, detected_));
        // A whole second a frame: the eye takes the measured luminance at once.
        settings_.frameTime = settings_.frameTimeStep = &timeStep_;
        settings_.nearz = &g_gameVars.nearz;  // as the program's renderer install points them
        settings_.farz = &g_gameVars.farz;
        rtSetSettings(settings_);
        savedVars_ = g_gameVars;
        savedFrame_ = g_frame;
        savedFeatures_ = rdrFeaturesEnabled;
        svcResetAll();
        gfxFrameReset();
        gfxViewReset();
        debugTextReset();
        gfxFrameSteps() = GfxFrameSteps{};
        gfxUpperHooks() = GfxUpperHooks{};
        gfxMainBufferInstall();
        // The opaque pass: a white square on the frame's clear colour.
        gfxFrameSteps().drawSortedModels = [](int pass, Viewport*, int, bool) {
            if (pass != 0) return;
            vtrtest::queueViewport(48, 32, 32, 32, true);
            vtrtest::queueClear(1, 1, 1);
            vtrtest::queueViewport(0, 0, kGlWindowWidth, kGlWindowHeight, false);
        };
        rtShaderOptions().featuresEnabled = &rdrFeaturesEnabled;
        windowSetForcedSize(kGlWindowWidth, kGlWindowHeight);
        g_frame.gameState = kGameModePlay;
        g_frame.frameCount = 1;
        g_gameVars.nearz = 1;
        g_gameVars.farz = 1000;
        g_gameVars.bloomWeight = 1;
        g_gameVars.bloomScale = 2;
        // The scene light's start values (no sky here): bloom 1, luminance 1.
        savedLight_ = rdrSceneLight();
        lightingResetDefaults();
        savedLive_ = gfxLiveSettings();
        savedRequest_ = rdrAmbientOcclusionRequest();
    }
    void TearDown() override {
        if (window_) {
            gfxRunStep(gfxFrameSteps().mainBufferDelete);
            rtWindowMakeCurrent();
            rtPostprocessReset();
            rtSsaoFree();
            rtSsaoReset();
            gfxLiveSettings() = savedLive_;
            rdrAmbientOcclusionRequest() = savedRequest_;
            rtShaderOptions().featuresEnabled = nullptr;
            rdrFeaturesEnabled = savedFeatures_;
            gfxFrameSteps() = GfxFrameSteps{};
            gfxFrameReset();
            windowClearForcedSize();
            g_gameVars = savedVars_;
            g_frame = savedFrame_;
            rdrSceneLight() = savedLight_;
            svcResetAll();
        }
        RenderPathFixture::TearDown();
    }
    std::vector<uint8_t> frame() {
        gfxUpdateFrame(0, 0);
        ++g_frame.frameCount;
        rdrQueueFlush();
        return readRgba(0, 0, kGlWindowWidth, kGlWindowHeight);
    }
    static const uint8_t* pixel(const std::vector<uint8_t>& rgba, int x, int y) {
        return rgba.data() + (std::size_t(y) * kGlWindowWidth + std::size_t(x)) * 4;
    }

    float timeStep_ = 30;
    GameCmdVars savedVars_{};
    FrameValues savedFrame_{};
    uint32_t savedFeatures_ = 0;
    RdrSceneLight savedLight_{};
    GfxLiveSettings savedLive_{};
    AmbientOcclusionRequest savedRequest_{};
};

TEST_F(PostprocessFrameGl, BloomPutsTheFramesSceneTargetIntoTheWindowWithAGlow) {
    VTR_SKIP_WITHOUT_GL();
    if (!(rdr_caps.rdrCapsFlags & kRdrCapsFbo)) GTEST_SKIP() << "no frame-buffer objects";
    rdrFeaturesEnabled = 0;
    const std::vector<uint8_t> plain = frame();
    swap();
    EXPECT_EQ(gfxMainBufferScene(), nullptr) << "drawn straight into the window";
    EXPECT_EQ(pixel(plain, 64, 48)[0], 255) << "the square";

    rdrFeaturesEnabled = kGfxFeatureBloom;
    std::vector<uint8_t> bloom = frame();
    swap();
    bloom = frame();  // the second frame reuses the target and the chain's images
    const PBuffer* scene = gfxMainBufferScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->width, kGlWindowWidth);
    EXPECT_EQ(scene->height, kGlWindowHeight);
    EXPECT_EQ(rtPostTarget(kRtPostGlowA).width, kGlWindowWidth / 2) << "the chain ran on the frame's target";
    EXPECT_GE(pixel(bloom, 64, 48)[0], 250) << "the square";
    // Just outside the square the glow lifts the background; far away it does not.
    EXPECT_GT(pixel(bloom, 46, 48)[0], pixel(plain, 46, 48)[0] + 15);
    EXPECT_NEAR(pixel(bloom, 4, 4)[0], pixel(plain, 4, 4)[0], 3);
    EXPECT_TRUE(vtrtest::matchesGolden("postprocess_frame_bloom", bloom, kGlWindowWidth, kGlWindowHeight));
    swap();
}

// The client's window state (clockwise front faces, back faces culled) and a model's textures
// still pending in the texture environment when the chain starts: the chain's picture is the
// scene's, not the window's clear colour or the model's texture.
TEST_F(PostprocessFrameGl, TheChainKeepsTheScenesPixelsUnderTheClientsWindowState) {
    VTR_SKIP_WITHOUT_GL();
    if (!(rdr_caps.rdrCapsFlags & kRdrCapsFbo)) GTEST_SKIP() << "no frame-buffer objects";
    rdrQueueCmd(RDRCMD_SET_DEFAULT_STATE);
    rdrQueueFlush();
    // Opaque green, a colour the scene does not have.
    std::vector<uint8_t> texels;
    for (int i = 0; i < 4; ++i) texels.insert(texels.end(), {0, 255, 0, 255});
    const uint32_t modelTexture =
        glTryCreateTexture(GL_TEXTURE_2D, GL_RGBA8, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    ASSERT_NE(modelTexture, 0u);
    auto chainFrame = [&] {
        for (int unit = 0; unit < 2; ++unit) rtTexBindUnit(modelTexture, unit);
        return frame();
    };
    rdrFeaturesEnabled = 0;
    const std::vector<uint8_t> plain = chainFrame();
    swap();
    // Depth of field alone with the default lighting has nothing to do and goes straight to the
    // window; with a focus blur it runs the chain (the flat background blurs into itself).
    // Desaturation alone keeps each background pixel's mean.
    struct Case {
        uint32_t features;
        float dofFocusValue, desaturation;
    };
    const RdrSceneLight light = rdrSceneLight();
    for (const Case& k : {Case{kGfxFeatureBloom, 0, 0}, Case{kGfxFeatureBloom | kGfxFeatureDof, 0, 0},
                          Case{kGfxFeatureDof, 0, 0}, Case{kGfxFeatureDof, 1, 0},
                          Case{kGfxFeatureDesaturate, 0, 0.5f}}) {
        SCOPED_TRACE(testing::Message() << k.features << " focus blur " << k.dofFocusValue);
        rdrFeaturesEnabled = k.features;
        rdrSceneLight() = light;
        rdrSceneLight().dofFocusValue = k.dofFocusValue;
        rdrSceneLight().desaturation = k.desaturation;
        chainFrame();
        swap();
        const std::vector<uint8_t> post = chainFrame();
        ASSERT_NE(gfxMainBufferScene(), nullptr);
        EXPECT_GE(pixel(post, 64, 48)[0], 250) << "the square";
        const auto mean = [](const uint8_t* p) { return (p[0] + p[1] + p[2]) / 3; };
        for (const auto& at : {std::array<int, 2>{4, 4}, std::array<int, 2>{kGlWindowWidth - 4, kGlWindowHeight - 4}}) {
            const uint8_t* got = pixel(post, at[0], at[1]);
            const uint8_t* want = pixel(plain, at[0], at[1]);
            if (k.desaturation != 0) {
                EXPECT_NEAR(mean(got), mean(want), 12) << "the background's mean at " << at[0] << ", " << at[1];
                continue;
            }
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(got[c], want[c], 12) << "the background at " << at[0] << ", " << at[1] << ", channel " << c;
        }
        swap();
    }
    rdrSceneLight() = light;
}

// The whole frame with the client's own planes (0.73 to 20,000) and the AMBIENT setting, to
// the window and through the scene target: the frame sends the request and the draw after its
// opaque pass, and the box's corner comes out darker than the same frame without occlusion.
TEST_F(PostprocessFrameGl, AmbientOcclusionDarkensTheCornerOfABoxInTheWholeFrame) {
    VTR_SKIP_WITHOUT_GL();
    if (!(rdr_caps.rdrCapsFlags & kRdrCapsFbo)) GTEST_SKIP() << "no frame-buffer objects";
    g_gameVars.nearz = 0.73f;
    g_gameVars.farz = 20000;
    gfxFrameSteps().drawSortedModels = [](int pass, Viewport*, int, bool) {
        if (pass == 0) vtrtest::drawBoxCorner();
    };
    GfxLiveSettings& live = gfxLiveSettings();
    live.ambientStrength = 3;
    live.ambientResolution = 4;  // 1 / 1 / 1: small screens get no reduction anyway
    live.ambientBlur = 2;
    // The scene's weight once the post power has eased onto it.
    rdrAmbientOcclusionRequest().postPower = 1;
    // Desaturation sends the view through the scene target and leaves the grey box grey.
    rdrSceneLight().desaturation = 0.5f;
    for (const uint32_t post : {0u, kGfxFeatureDesaturate}) {
        SCOPED_TRACE(post ? "through the scene target" : "to the window");
        rdrFeaturesEnabled = post;
        frame();
        swap();
        const std::vector<uint8_t> plain = frame();
        swap();
        rdrFeaturesEnabled = post | kGfxFeatureAmbient;
        testing::internal::CaptureStdout();
        frame();
        swap();
        const std::vector<uint8_t> occluded = frame();
        const std::string out = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(rtSsaoFacts().made) << out;
        ASSERT_TRUE(rtSsaoFacts().effectLoaded) << out;
        EXPECT_EQ(rtSsaoFacts().sizes.ssaoWidth, kGlWindowWidth);
        EXPECT_EQ(gfxMainBufferScene() != nullptr, post != 0);
        // The sky keeps its colour; the corner where the walls meet the floor darkens.
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(pixel(occluded, 4, kGlWindowHeight - 4)[c], pixel(plain, 4, kGlWindowHeight - 4)[c], 2);
        int darker = 0;
        for (std::size_t i = 0; i < plain.size(); i += 4) darker += occluded[i] + 8 < plain[i];
        EXPECT_GT(darker, 20) << "pixels darkened by the occlusion";
        swap();
        rdrFeaturesEnabled = post;
        frame();  // strength 0: the buffers go
        swap();
        EXPECT_FALSE(rtSsaoFacts().made);
    }
}

}  // namespace
