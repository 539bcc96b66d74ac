// Post-processing and ambient occlusion on the driver: the chain with nothing to do reads back
// like the plain scaled scene, bloom around a bright square and occlusion in the corner of a box
// against golden pictures, and the two composites add and multiply.
#include "platform/media/glapi.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtblend.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rtcgfx.h"
#include "renderthread/rtfilter.h"
#include "renderthread/rtframe.h"
#include "renderthread/rthooks.h"
#include "renderthread/rtlighting.h"
#include "renderthread/rtpbuffer.h"
#include "renderthread/rtpostprocess.h"
#include "renderthread/rtqueue.h"
#include "renderthread/rtshader.h"
#include "renderthread/rtshadersets.h"
#include "renderthread/rtssao.h"
#include "renderthread/rtstate.h"
#include "renderthread/wcw.h"
#include "support/gl/boxcorner.h"
#include "support/gl/glharness.h"
#include "support/gl/renderpaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The scene target, the readbacks and the golden pictures share this size, so one pixel index fits
// them.
constexpr int kWidth = vtrtest::kGlWindowWidth;
constexpr int kHeight = vtrtest::kGlWindowHeight;

// A test queues render commands, flushes, reads the window back and checks single pixels or a
// golden picture. The scene target and the lighting block are members because the queued commands
// and the helpers work on them across several draws of one test.
class PostGl : public vtrtest::RenderPathFixture {
protected:
    void SetUp() override {
        RenderPathFixture::SetUp();
        if (!window_) return;
        // The settings take addresses, not values, so timeStep_, near_ and far_ must stay alive
        // while the renderer uses the settings. The frame time and its step share one float.
        settings_.frameTimeStep = &timeStep_;
        settings_.frameTime = &timeStep_;
        settings_.nearz = &near_;
        settings_.farz = &far_;
        rtSetSettings(settings_);
        // Sets the low 17 bits in both masks. The tests later narrow just the enabled mask, to the
        // one feature they look at.
        rtFeaturesAllowed() = rtFeaturesEnabled() = 0x1ffff;
        ASSERT_TRUE(vtrtest::selectRenderPath(vtrtest::RenderPath::ArbFp, detected_));
        const uint32_t white = 0xffffffffu;
        const PlatGlApi& gl = platGl();
        gl.GenTextures(1, &white_);
        gl.BindTexture(GL_TEXTURE_2D, white_);
        // The default minifying filter needs mipmaps. With level 0 alone the texture would be
        // incomplete, so a filter without mipmaps is set.
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &white);
        rtState().defaultTexture = white_;
        // The texture was bound by a direct GL call and not through WCW, so the WCW state is reset
        // before anything draws.
        WCW_ResetState();
        // Starts from a fresh block, so a weight or blur set by one test does not reach the next;
        // a test sets just the fields it needs.
        lighting_ = RtLightingBlock{};
        lighting_.texWhite = white_;
        lighting_.luminance = 1;
        lighting_.bloomScale = 2;
    }
    // Deleting GL objects needs a current context, so this thread takes the context first and the
    // base class goes last. It also runs when SetUp() stopped at its assertion; white_ is then 0,
    // a name glDeleteTextures ignores.
    void TearDown() override {
        if (window_) {
            rtWindowMakeCurrent();
            rtPostprocessReset();
            rtSsaoFree();
            rtSsaoReset();
            cgfxDestroyAll();
            rtPbufferReset();
            // The width is still zero in tests that draw without drawScene(), and there is then no
            // target to delete.
            if (scene_.width) rtPbufferDelete(&scene_);
            platGl().DeleteTextures(1, &white_);
        }
        RenderPathFixture::TearDown();
    }
    static void viewport(int x, int y, int w, int h, bool scissor) { vtrtest::queueViewport(x, y, w, h, scissor); }
    static void clear(float r, float g, float b) { vtrtest::queueClear(r, g, b); }
    // postprocess() sends the block right before its command, so a test may change lighting_ after
    // drawing the scene and still have it count.
    void sendLighting() {
        RtLightingBlock b = lighting_;
        rdrQueue(RDRCMD_SET_LIGHTING, &b, sizeof b);
    }
    // The scene target: a white square on dark blue.
    void drawScene() {
        // The target has the window's size, so the scaled copy is one to one. Depth is asked for
        // as a texture too, because depth of field works from the scene's depth.
        PBufferRequest r{&scene_, kWidth, kHeight, kPbFbo | kPbColorTexture | kPbDepthTexture | kPbRenderTexture | kPbAlpha,
                         0, 0, 0, 24, 0, 0, 0};
        rdrQueue(RDRCMD_PBUFFER_INIT, &r, sizeof r);
        viewport(0, 0, kWidth, kHeight, false);  // the window's
        PBuffer* p = &scene_;
        rdrQueue(RDRCMD_PBUFFER_MAKE_CURRENT, &p, sizeof p);
        viewport(0, 0, kWidth, kHeight, false);
        // In 8 bits this is 0.05 x 255 = 12.75, so 13 for red and green, and 0.2 x 255 = 51 for
        // blue: the background values the tests expect.
        clear(0.05f, 0.05f, 0.2f);
        // The scissor confines the next clear to x 48 to 79 and y 32 to 63. Column 46 is therefore
        // just outside the square, column 49 just inside, and (64, 48) is its middle.
        viewport(48, 32, 32, 32, true);
        clear(1, 1, 1);
        viewport(0, 0, kWidth, kHeight, false);
        rdrQueueCmd(RDRCMD_WINDOW_MAKE_CURRENT);
        // Tests change rtFeaturesEnabled() directly, not through the queue, so the drawing
        // commands are flushed before control returns to them.
        rdrQueueFlush();
    }
    std::vector<uint8_t> postprocess(int command) {
        sendLighting();
        PBuffer* p = &scene_;
        rdrQueue(command, &p, sizeof p);
        rdrQueueFlush();
        return readRgba(0, 0, kWidth, kHeight);
    }
    GLuint solidTexture(uint8_t r, uint8_t g, uint8_t b, int side) {
        std::vector<uint8_t> pixels(std::size_t(side) * side * 4);
        for (std::size_t i = 0; i < pixels.size(); i += 4) {
            pixels[i] = r;
            pixels[i + 1] = g;
            pixels[i + 2] = b;
            pixels[i + 3] = 255;
        }
        GLuint name = 0;
        const PlatGlApi& gl = platGl();
        gl.GenTextures(1, &name);
        gl.BindTexture(GL_TEXTURE_2D, name);
        // Limits the texture to level 0, so it is complete without mipmaps under the default
        // filter. Filtering cannot alter the result because the texels are equal.
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        WCW_ResetState();
        return name;
    }
    // Returns the pixel's red byte, with green, blue and alpha after it. Rows follow each other
    // without padding: (46, 48) starts at byte (48 x kWidth + 46) x 4. The pointer lives as long
    // as the vector, and x and y are not checked.
    static const uint8_t* pixel(const std::vector<uint8_t>& rgba, int x, int y) {
        return rgba.data() + (std::size_t(y) * kWidth + std::size_t(x)) * 4;
    }

    float timeStep_ = 30;  // a whole second: the eye takes the measured luminance at once
    float near_ = 1, far_ = 40;
    GLuint white_ = 0;
    PBuffer scene_{};
    RtLightingBlock lighting_{};
};

TEST_F(PostGl, BloomWithNothingToDoReadsBackLikeTheScaledScene) {
    VTR_SKIP_WITHOUT_GL();
    drawScene();
    const std::vector<uint8_t> scaled = postprocess(RDRCMD_RENDER_SCALED);
    EXPECT_EQ(pixel(scaled, 64, 48)[0], 255) << "the square";
    EXPECT_NEAR(pixel(scaled, 4, 4)[2], 51, 1) << "the background";
    swap();
    drawScene();
    // Bloom is enabled but bloomWeight is left as SetUp() made it, so the chain has no work. The
    // comparison below is exact, over the whole picture and with no tolerance.
    rtFeaturesEnabled() = kRtFeatureBloom;
    const std::vector<uint8_t> chain = postprocess(RDRCMD_POSTPROCESS);
    EXPECT_EQ(chain, scaled);
    EXPECT_EQ(rtPostTarget(kRtPostGlowA).width, 0) << "nothing of the chain was made";
    swap();
}

// Both shader trees' programs give the same picture: the assembly tree reads its constants as
// the bound program's, the Cg tree as the environment's.
TEST_F(PostGl, ABrightSquareBloomsIntoItsSurroundings) {
    VTR_SKIP_WITHOUT_GL();
    for (vtrtest::RenderPath path : {vtrtest::RenderPath::ArbFp, vtrtest::RenderPath::ArbFpCg}) {
        ASSERT_TRUE(vtrtest::selectRenderPath(path, detected_)) << vtrtest::renderPathName(path);
        rtState().defaultTexture = white_;
        // Resets the chain for each path, so the target sizes checked below come from this round
        // and not from the one before.
        rtPostprocessReset();
        drawScene();
        rtFeaturesEnabled() = kRtFeatureBloom;
        lighting_.bloomWeight = 1;
        const std::vector<uint8_t> bloom = postprocess(RDRCMD_POSTPROCESS);
        EXPECT_EQ(rtPostTarget(kRtPostGlowA).width, kWidth / 2);
        EXPECT_EQ(rtPostTarget(kRtPostLuminance2).width, 2);
        // Just outside the square the glow lifts the background; far away it does not.
        EXPECT_GT(pixel(bloom, 46, 48)[0], pixel(bloom, 4, 4)[0] + 15) << vtrtest::renderPathName(path);
        EXPECT_NEAR(pixel(bloom, 4, 4)[0], 13, 2) << "far from the square";
        EXPECT_TRUE(vtrtest::matchesGolden("postprocess_bloom", bloom, kWidth, kHeight))
            << vtrtest::renderPathName(path);
        swap();
    }
}

// A perspective projection for the render thread (render command 5), near_ to far_.
void sendProjection(float n, float f) {
    // Column by column, as GL stores matrices. With n = 1 and f = 40, entry 10 is -41/39 and entry
    // 14 is -80/39: a point at z = -1 gets depth -1 and one at z = -40 gets 40/40 = 1.
    float projection[16] = {};
    // The half angle is 0.5 radians, so the view is one radian high; the width follows from the
    // window's aspect.
    const float top = n * std::tan(0.5f), right = top * float(kWidth) / float(kHeight);
    projection[0] = n / right;
    projection[5] = n / top;
    projection[10] = -(f + n) / (f - n);
    projection[11] = -1;
    projection[14] = -2 * f * n / (f - n);
    rdrQueue(RDRCMD_SET_PROJECTION, projection, sizeof projection);
}

// The scene's depth was cleared to the far plane: with full blur at the far distance the
// whole picture is the blurred image, whose square has soft edges.
TEST_F(PostGl, DepthOfFieldBlursWhatLiesAtTheFarDistance) {
    VTR_SKIP_WITHOUT_GL();
    // The renderer meets near_ and far_ twice, through the settings' pointers and through this
    // matrix. Both must agree for the far plane's depth to mean the distance far_.
    sendProjection(near_, far_);
    drawScene();
    const std::vector<uint8_t> sharp = postprocess(RDRCMD_RENDER_SCALED);
    swap();
    drawScene();
    rtFeaturesEnabled() = kRtFeatureDof;
    lighting_.dofFocusDistance = 10;
    // The cleared depth lies exactly at this distance, where the blur reaches its full weight of
    // 1; the focus at 10 is well in front of it.
    lighting_.dofFarDistance = far_;
    lighting_.dofFarBlur = 1;
    const std::vector<uint8_t> blurred = postprocess(RDRCMD_POSTPROCESS);
    EXPECT_EQ(pixel(sharp, 46, 48)[0], 13);
    EXPECT_GT(pixel(blurred, 46, 48)[0], 40) << "the square's edge spreads outward";
    EXPECT_LT(pixel(blurred, 49, 48)[0], 250) << "and inward";
    EXPECT_GT(pixel(blurred, 64, 48)[0], 245) << "its middle stays white";
    EXPECT_NEAR(pixel(blurred, 4, 4)[2], 51, 2) << "the background stays";
    EXPECT_NE(rtPostDofTexture(), 0u);
    swap();
}

TEST_F(PostGl, CompositesAddAndMultiplyTheirTwoTextures) {
    VTR_SKIP_WITHOUT_GL();
    const GLuint a = solidTexture(200, 40, 0, 32), b = solidTexture(40, 100, 128, 32);
    viewport(0, 0, kWidth, kHeight, false);
    RtCompositeCmd c{};
    // Block A covers x and y from 10 to 41, block B x 30 to 61 and y 20 to 51. Pixel (35, 25) lies
    // in both, giving 200 + 40 = 240, 40 + 100 = 140 and 0 + 128 = 128; (12, 12) lies in A alone.
    c.a = RtCompositeBlock{a, 10, 10, 32, 32, 32, 32};
    c.b = RtCompositeBlock{b, 30, 20, 32, 32, 32, 32};
    rdrQueue(RDRCMD_POSTPROCESS_DRAW_LAYER, &c, sizeof c);
    std::vector<uint8_t> added = readRgba(0, 0, kWidth, kHeight);
    const uint8_t* both = pixel(added, 35, 25);
    EXPECT_EQ(both[0], 240);
    EXPECT_EQ(both[1], 140);
    EXPECT_EQ(both[2], 128);
    EXPECT_EQ(pixel(added, 12, 12)[0], 200) << "A alone";
    EXPECT_EQ(pixel(added, 100, 80)[0], 0) << "cleared to black";
    swap();
    c.a = RtCompositeBlock{a, 0, 0, 16, 16, 32, 32};
    c.b = RtCompositeBlock{b, 0, 0, 16, 16, 32, 32};
    rdrQueue(RDRCMD_POSTPROCESS_DRAW_LAYER_2, &c, sizeof c);
    std::vector<uint8_t> multiplied = readRgba(0, 0, kWidth, kHeight);
    const uint8_t* m = pixel(multiplied, 8, 8);
    // The integer division cuts 31.4 to 31, and 15.7 to 15 in the next line; the tolerance of 1
    // covers the driver's rounding.
    EXPECT_NEAR(m[0], 200 * 40 / 255, 1);
    EXPECT_NEAR(m[1], 40 * 100 / 255, 1);
    EXPECT_EQ(m[2], 0);
    EXPECT_EQ(pixel(multiplied, 20, 20)[0], 0) << "only the blocks' size is drawn";
    swap();
    platGl().DeleteTextures(1, &a);
    platGl().DeleteTextures(1, &b);
}

// Also under the client's window state, which culls counter-clockwise faces: the occlusion
// passes leave culling on, so their quads must face the window.
TEST_F(PostGl, OcclusionDarkensTheCornerOfABox) {
    VTR_SKIP_WITHOUT_GL();
    for (const bool windowState : {false, true}) {
        SCOPED_TRACE(windowState ? "the client's window state" : "culling off");
        sendProjection(near_, far_);
        viewport(0, 0, kWidth, kHeight, false);
        clear(0.3f, 0.4f, 0.6f);
        rdrQueueFlush();
        vtrtest::drawBoxCorner();
        // Taken before the occlusion is applied to the same frame, so any difference found later
        // comes from the occlusion and not from a second drawing of the box.
        const std::vector<uint8_t> plain = readRgba(0, 0, kWidth, kHeight);
        if (windowState) {
            rdrQueueCmd(RDRCMD_SET_DEFAULT_STATE);
            // Sent again after the default state, so the occlusion passes find the projection the
            // box was drawn with.
            sendProjection(near_, far_);
        }

        RtSsaoSettingsCmd s{kWidth, kHeight, 1.0f, 3, 1, 1, 1, 2, {}};
        testing::internal::CaptureStdout();
        rdrQueue(RDRCMD_AMBIENT_OCCLUSION, &s, sizeof s);
        rdrQueueCmd(RDRCMD_AMBIENT_OCCLUSION_DRAW);
        rdrQueueFlush();
        const std::string out = testing::internal::GetCapturedStdout();
        if (!windowState) {
            EXPECT_NE(out.find("Found a valid rendertarget combination for the ssao buffers"), std::string::npos)
                << out;
        }
        ASSERT_TRUE(rtSsaoFacts().effectLoaded) << out;
        const std::vector<uint8_t> occluded = readRgba(0, 0, kWidth, kHeight);
        // The default state of the second round turns culling on; a direct call turns it off so
        // that it does not carry over into later drawing.
        platGl().Disable(GL_CULL_FACE);
        // The sky stays, the open floor keeps (nearly) its grey, the corner darkens.
        const int sky[2] = {4, kHeight - 4};
        EXPECT_EQ(std::vector<uint8_t>(pixel(occluded, sky[0], sky[1]), pixel(occluded, sky[0], sky[1]) + 3),
                  std::vector<uint8_t>(pixel(plain, sky[0], sky[1]), pixel(plain, sky[0], sky[1]) + 3));
        int darker = 0;
        // Compares the red bytes alone. The sum is done in int and cannot wrap: with 100 in the
        // plain picture, 91 counts as darker and 92 does not.
        for (std::size_t i = 0; i < plain.size(); i += 4) darker += occluded[i] + 8 < plain[i];
        EXPECT_GT(darker, 20) << "some pixels darken";
        if (!windowState) {
            EXPECT_TRUE(vtrtest::matchesGolden("ssao_box_corner", occluded, kWidth, kHeight));
        }
        swap();
    }
}

}  // namespace
