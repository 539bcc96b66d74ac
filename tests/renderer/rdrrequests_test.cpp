// The main thread's render-target and small render requests, run through an inline render
// queue onto a recorded GL table.
#include "../renderthread/rtfixture.h"
#include "renderer/rdrfeatures.h"
#include "renderer/rdrframe.h"
#include "renderer/rdrrequests.h"
#include "renderer/rdrtarget.h"
#include "renderthread/rtpbuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

class Requests : public rttest::RecordingGl {
protected:
    // The base fixture must run first, as it prepares the recorded table changed below. With
    // threading off, a queued command runs inside the call that queues it, so tests can check GL
    // calls and results straight away.
    void SetUp() override {
        RecordingGl::SetUp();
        rtPbufferReset();
        rdrCreateQueue(1024);
        rdrSetThreaded(false);
        rdr_caps.rdrCapsFlags = kRdrCapsFbo | kRdrCapsNonPow2 | kRdrOptionFbo;
        // The texture name generator has the same shape, a count and an array to fill, so it can
        // hand out framebuffer and renderbuffer names too.
        rec_.backing.GenFramebuffersEXT = rec_.backing.GenTextures;
        rec_.backing.GenRenderbuffersEXT = rec_.backing.GenTextures;
        // Creation checks this status; reporting a complete framebuffer lets it go through without
        // a real driver.
        rec_.backing.CheckFramebufferStatusEXT = [](GLenum) { return GLenum(GL_FRAMEBUFFER_COMPLETE_EXT); };
        rdrViewFacts() = RdrViewFacts{};
        rdrStippleRampReset();
    }
    // Targets are reset before the base fixture takes down the GL table they were made with.
    void TearDown() override {
        rtPbufferReset();
        RecordingGl::TearDown();
    }
};

TEST_F(Requests, ATargetIsRecreatedOnlyWhenSomethingItComparesChanges) {
    PBuffer t{};
    pbufferInit(&t, 0, 64, 64, kPbFbo | kPbColorTexture, 1, 1, 24, 0, 0);
    // The count so far is the baseline, so only creations caused by the cases are measured.
    const int made = rtPbufferCreations();
    ASSERT_EQ(t.width, 64);
    struct Case {
        const char* what;
        int stencil, width, depth, aa;
        uint32_t flags;
        bool again;
    };
    // The cases run in order on one target, and each is compared with what the one before left.
    // The stencil case keeps width 32 from the case above it, so the stencil bits alone cause its
    // new creation.
    const Case cases[] = {
        {"new depth bits", 0, 64, 16, 1, kPbFbo | kPbColorTexture, false},
        {"new AA level", 0, 64, 24, 4, kPbFbo | kPbColorTexture, false},
        {"new width", 0, 32, 24, 1, kPbFbo | kPbColorTexture, true},
        {"stencil wanted", 8, 32, 24, 1, kPbFbo | kPbColorTexture, true},
    };
    int expected = made;
    for (const Case& c : cases) {
        pbufferInit(&t, c.stencil, c.width, 64, c.flags, 1, c.aa, c.depth, 0, 0);
        if (c.again) ++expected;
        EXPECT_EQ(rtPbufferCreations(), expected) << c.what;
    }
    pbufferDelete(&t);
    EXPECT_EQ(t.width, 0);
}

TEST_F(Requests, FrameBufferObjectsAreAskedForOnlyWhereAllowed) {
    // The capability bit stays set and only the option is cleared, which shows that both are
    // needed. The request flag is then dropped from the target, and no framebuffer name is
    // generated.
    rdr_caps.rdrCapsFlags &= ~kRdrOptionFbo;
    PBuffer t{};
    pbufferInit(&t, 0, 64, 64, kPbFbo | kPbColorTexture | kPbRenderTexture, 1, 1, 24, 0, 0);
    EXPECT_FALSE(t.flags & kPbFbo);
    EXPECT_EQ(calls(kPlatGl_GenFramebuffersEXT), 0u);
    pbufferDelete(&t);
}

// Pixel i of the read-back is (i, i + 1, i + 2, 255) bytes, black at pixel 0.
void fillReadBack(GLint, GLint, GLsizei width, GLsizei height, GLenum, GLenum, void* out) {
    auto* p = static_cast<uint8_t*>(out);
    for (int i = 0; i < width * height; ++i) {
        // The bytes wrap at 256: pixel 255 is (255, 0, 1) and pixel 256 is (0, 1, 2). Pixel 0 is
        // the only one with all three colours at zero.
        p[4 * i] = uint8_t(i == 0 ? 0 : i);
        p[4 * i + 1] = uint8_t(i == 0 ? 0 : i + 1);
        p[4 * i + 2] = uint8_t(i == 0 ? 0 : i + 2);
        p[4 * i + 3] = 255;
    }
}

TEST_F(Requests, AFrameGrabAveragesEachSupersampleStepAndClearsBlack) {
    rec_.backing.ReadPixels = &fillReadBack;
    PBuffer t{};
    t.width = t.height = 256;
    t.textureWidth = t.textureHeight = 256;
    // A supersample of 4 is reduced in two steps, 4 to 2 to 1, which takes the 256 pixel side to
    // 128 and then 64.
    t.supersample = 4;
    t.samples = 1;
    t.state = kPbStateNoContext;
    // The result needs 64 * 64 * 4 = 16384 bytes, so 16 can't hold it and the grab has to
    // allocate. The caller then owns that buffer and releases it with free.
    std::vector<uint8_t> small(16);
    uint8_t* grabbed = pbufFrameGrab(&t, small.data(), int(small.size()));
    ASSERT_NE(grabbed, small.data());  // too small: a new buffer
    // The reference: two halvings of the read-back image.
    std::vector<uint8_t> ref(256 * 256 * 4);
    fillReadBack(0, 0, 256, 256, 0, 0, ref.data());
    int w = 256;
    for (int step = 0; step < 2; ++step) {
        const int h = w / 2;
        std::vector<uint8_t> next(std::size_t(h) * std::size_t(h) * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < h; ++x)
                for (int c = 0; c < 4; ++c) {
                    auto at = [&](int yy, int xx) { return int(ref[(std::size_t(yy) * std::size_t(w) + std::size_t(xx)) * 4 + std::size_t(c)]); };
                    // Each step drops the remainder: 1, 2, 3 and 4 sum to 10 and give 2. The
                    // halvings must therefore stay separate, since one average over 16 pixels
                    // could round differently.
                    next[(std::size_t(y) * std::size_t(h) + std::size_t(x)) * 4 + std::size_t(c)] =
                        uint8_t((at(2 * y, 2 * x) + at(2 * y, 2 * x + 1) + at(2 * y + 1, 2 * x) + at(2 * y + 1, 2 * x + 1)) >> 2);
                }
        ref = next;
        w = h;
    }
    ASSERT_EQ(w, 64);
    for (std::size_t p = 0; p < ref.size(); p += 4)
        if (ref[p] + ref[p + 1] + ref[p + 2] == 0) ref[p + 3] = 0;
    EXPECT_EQ(std::vector<uint8_t>(grabbed, grabbed + ref.size()), ref);
    // The grab makes the target current to read it and must let go afterwards, as seen by both the
    // main thread's and the render thread's record.
    EXPECT_FALSE(rdrPbufferCurrent());
    EXPECT_EQ(rtCurrentPbuffer(), nullptr);
    std::free(grabbed);
    pbufferDelete(&t);
}

TEST_F(Requests, BlackStaysOpaqueWhenTheOptionKeepsIt) {
    rec_.backing.ReadPixels = &fillReadBack;
    rdr_caps.rdrCapsFlags |= kRdrOptionKeepBlack;
    PBuffer t{};
    t.width = t.height = 2;
    // Without supersampling the 2 by 2 image takes exactly 16 bytes, so the caller's buffer is
    // filled and returned, and there is nothing to free.
    t.supersample = 1;
    t.state = kPbStateNoContext;
    std::vector<uint8_t> buffer(16);
    EXPECT_EQ(pbufFrameGrab(&t, buffer.data(), int(buffer.size())), buffer.data());
    // Byte 3 is the alpha of pixel 0, the black one.
    EXPECT_EQ(buffer[3], 255);
    pbufferDelete(&t);
}

TEST_F(Requests, TextureReadBacksUseTheFormatOfTheChannelsAsked) {
    // Every level query answers 1, so the texture measures 1 by 1.
    rec_.backing.GetTexLevelParameteriv = [](GLenum, GLint, GLenum, GLint* out) { *out = 1; };
    struct Case {
        bool color, alpha;
        GLenum format;
    };
    // Alpha alone reads GL_ALPHA, while asking for neither channel falls back to RGB.
    const Case cases[] = {{false, false, GL_RGB}, {true, false, GL_RGB}, {true, true, GL_RGBA}, {false, true, GL_ALPHA}};
    for (const Case& c : cases) {
        // Old calls are dropped, or the search for the last read-back could find one from an
        // earlier case.
        rec_.clear();
        int w = 0, h = 0;
        uint8_t* pixels = texReadPixels(7, &w, &h, c.color, c.alpha);
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(w, 1);
        EXPECT_EQ(h, 1);
        const PlatGlCall* get = rec_.last(kPlatGl_GetTexImage);
        ASSERT_NE(get, nullptr);
        // Argument 2 of glGetTexImage is the format, after target and level.
        EXPECT_EQ(get->args[2], c.format);
        std::free(pixels);
    }
}

TEST_F(Requests, TheScreenClearKeepsTheStencilOnlyOnceTheRampIsWritten) {
    auto lastMask = [this] { return rec_.last(kPlatGl_Clear)->args[0]; };
    const double all = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    rdrClearScreen();
    EXPECT_EQ(lastMask(), all);
    // Turning the fade on is not enough: until the ramp has been written, the stencil holds
    // nothing worth keeping and is still cleared.
    rdrViewFacts().stippleFadeMode = 1;
    rdrClearScreen();
    EXPECT_EQ(lastMask(), all);
    rdrQueueStippleRampOnce();
    EXPECT_TRUE(rdrStippleRampWritten());
    rdrQueueStippleRampOnce();
    // The ramp lives in the stencil buffer, so clearing that bit now would wipe it.
    rdrClearScreen();
    EXPECT_EQ(lastMask(), double(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT));
    rdrViewFacts().stippleFadeMode = 0;
    // With the fade off the stencil is cleared again and the ramp is lost. The written mark must
    // fall with it, or a later fade would rely on a ramp that is gone.
    rdrClearScreen();
    EXPECT_EQ(lastMask(), all);
    EXPECT_FALSE(rdrStippleRampWritten());
}

TEST_F(Requests, ThePostPowerEasesHalfTheDifferenceScaledByTheStep) {
    struct Case {
        float from, target, dt, expected;
    };
    // The step counts in thirtieths of a second. For 15 the share is 15 / 30 = 0.5, and half of
    // that times the difference of 1 gives 0.25. For 0.001 the formula alone would give about
    // 0.000017, which the comparison would not accept as 0. NaN has to snap because easing from it
    // would stay NaN.
    const Case cases[] = {
        {0.0f, 1.0f, 30.0f, 0.5f},       // a full second: half the way
        {0.0f, 1.0f, 60.0f, 0.5f},       // the step's share is at most 1
        {0.0f, 1.0f, 15.0f, 0.25f},
        {0.0f, 1.0f, 0.001f, 0.0f},      // no time: no change
        {0.9995f, 1.0f, 1.0f, 1.0f},     // within 0.001: snaps
        {NAN, 0.3f, 1.0f, 0.3f},         // not a number: snaps
    };
    for (const Case& c : cases) {
        rdrAmbientOcclusionRequest().postPower = c.from;
        rdrEaseAmbientOcclusion(c.target, c.dt);
        EXPECT_FLOAT_EQ(rdrAmbientOcclusionRequest().postPower, c.expected) << c.from << " " << c.dt;
    }
}

TEST_F(Requests, TheAmbientOcclusionRequestFollowsTheResolutionAndTheFeature) {
    // The feature bits are global, so they are put back at the end for the tests that follow.
    const uint32_t saved = rdrFeaturesEnabled;
    rdrFeaturesEnabled = kGfxFeatureAmbient;
    struct Case {
        int resolution;
        uint8_t occlusion, blur, depth;
    };
    // Higher resolution settings shrink the buffers less, and a value past the last setting, such
    // as 9, acts like 4.
    const Case cases[] = {{0, 2, 2, 4}, {1, 2, 2, 2}, {2, 2, 1, 2}, {3, 1, 1, 2}, {4, 1, 1, 1}, {9, 1, 1, 1}};
    for (const Case& c : cases) {
        rdrSendAmbientOcclusion(640, 480, 3, c.resolution, 1);
        const AmbientOcclusionRequest& r = rdrAmbientOcclusionRequest();
        EXPECT_EQ(r.occlusionDownsample, c.occlusion) << c.resolution;
        EXPECT_EQ(r.blurDownsample, c.blur) << c.resolution;
        EXPECT_EQ(r.depthDownsample, c.depth) << c.resolution;
        EXPECT_EQ(r.strength, 3);
    }
    // Without the feature the request still goes out, but with strength 0 in place of the 3 asked
    // for. Stopping goes further and clears the width as well.
    rdrFeaturesEnabled = 0;
    rdrSendAmbientOcclusion(640, 480, 3, 0, 1);
    EXPECT_EQ(rdrAmbientOcclusionRequest().strength, 0);
    rdrStopAmbientOcclusion();
    EXPECT_EQ(rdrAmbientOcclusionRequest().width, 0);
    rdrFeaturesEnabled = saved;
}

}  // namespace
