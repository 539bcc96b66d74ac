// Render targets without a context: creation, reuse, fallback, per-GPU copies and the copies
// made when a target is left, seen through the recorded GL calls.
#include "renderthread/rdrcmd.h"
#include "renderthread/rtcommands.h"
#include "renderthread/rtdispatch.h"
#include "renderthread/rtframe.h"
#include "renderthread/rtfilter.h"
#include "renderthread/rtpbuffer.h"
#include "rtfixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the fake driver refuses: storage with at least this many samples (0: none) runs out of
// memory; the completeness answer of every frame buffer.
int g_oomFromSamples = 0;
// Works like GL's own error flag: a refused storage call raises it, and the next GetError reports
// and clears it.
bool g_oomPending = false;
GLenum g_status = GL_FRAMEBUFFER_COMPLETE_EXT;

// Runs the render target code against a fake driver whose storage and completeness answers can be
// made to fail. The driver functions are lambdas without captures, so what they refuse is kept in
// the file-scope variables above.
class Targets : public rttest::RecordingGl {
protected:
    void SetUp() override {
        RecordingGl::SetUp();
        // These variables outlive a test, so a refusal set by one test would otherwise carry over
        // into the next.
        g_oomFromSamples = 0;
        g_oomPending = false;
        g_status = GL_FRAMEBUFFER_COMPLETE_EXT;
        rtPbufferReset();
        // Tests that need a poorer driver overwrite this word before their first init, because the
        // capabilities decide size rounding and the path a target takes.
        rdr_caps.rdrCapsFlags = kRdrCapsFbo | kRdrCapsNonPow2 | kRdrCapsFboBlit | kRdrCapsPackedDepthStencil;
        rdr_caps.fboSamples = 8;
        // Frame buffer and renderbuffer names come from the texture name generator, which has the
        // same signature: a count and an array to fill.
        rec_.backing.GenFramebuffersEXT = rec_.backing.GenTextures;
        rec_.backing.GenRenderbuffersEXT = rec_.backing.GenTextures;
        rec_.backing.RenderbufferStorageMultisampleEXT = [](GLenum, GLsizei samples, GLenum, GLsizei, GLsizei) {
            // A threshold of 8 refuses 8 samples and lets 4 through; a threshold of 1 refuses
            // every multisample count.
            if (g_oomFromSamples && samples >= g_oomFromSamples) g_oomPending = true;
        };
        rec_.backing.RenderbufferStorageEXT = [](GLenum, GLenum, GLsizei, GLsizei) {
            // Plain storage counts as one sample, and among the non-zero thresholds only 1 reaches
            // down to that.
            if (g_oomFromSamples == 1) g_oomPending = true;
        };
        rec_.backing.GetError = [] {
            const bool oom = g_oomPending;
            g_oomPending = false;
            return GLenum(oom ? GL_OUT_OF_MEMORY : GL_NO_ERROR);
        };
        rec_.backing.CheckFramebufferStatusEXT = [](GLenum) { return g_status; };
        settings(0, 1);
    }
    // The target state is reset while the recording fixture is still in place, the reverse of the
    // order in SetUp.
    void TearDown() override {
        rtPbufferReset();
        RecordingGl::TearDown();
    }
    // Packs the clear switch into the low byte and the number of per-GPU copies into the bits from
    // 8 up: settings(1, 2) gives 1 + 2 * 256 = 513. The frame number is stored beside it because
    // it selects the copy.
    static void settings(int sliClear, int sliFbos, int frame = 0) {
        rtState().frameSettings = uint32_t(sliClear) | uint32_t(sliFbos) << 8;
        rtState().frameNumber = uint32_t(frame);
    }
    // Collects one argument from each recorded call of an entry point, in call order, so a whole
    // sequence can be compared at once.
    std::vector<double> args(int entry, int index) const {
        std::vector<double> out;
        for (const PlatGlCall& c : rec_.calls)
            if (c.entry == entry) out.push_back(c.args[index]);
        return out;
    }
    // The sample count fills two neighbouring fields of the request. Fields left at zero here,
    // such as the stencil bits and the highest mip level, are set by the tests that need them.
    static PBufferRequest request(PBuffer* t, int w, int h, uint32_t flags, int samples = 0, int depth = 24) {
        return PBufferRequest{t, w, h, flags, samples, samples, 0, depth, 0, 0, 0};
    }
};

TEST_F(Targets, ABackBufferTargetIsReusedOnlyForTheSameRoundedSizeAndFlags) {
    struct Case {
        const char* what;
        bool npot;
        uint32_t flags2;
        int w2, h2;
        bool reused;
    };
    // Without non-power-of-two support 100 x 60 is allocated as 128 x 64. A request for 70 x 40
    // rounds to the same size and can reuse it, while a width of 130 needs 256 and cannot. With
    // the support there is no rounding, so 70 x 40 is simply a different size.
    const Case cases[] = {
        {"same size", true, kPbRenderTexture, 100, 60, true},
        {"smaller, rounds to the same powers of two", false, kPbRenderTexture, 70, 40, true},
        {"smaller without rounding", true, kPbRenderTexture, 70, 40, false},
        {"other flags", true, kPbRenderTexture | kPbDepthTexture, 100, 60, false},
        {"larger", false, kPbRenderTexture, 130, 60, false},
    };
    for (const Case& c : cases) {
        // Set before the first init, so both requests of a case are rounded by the same rule.
        rdr_caps.rdrCapsFlags = kRdrCapsFbo | (c.npot ? kRdrCapsNonPow2 : 0);
        PBuffer t{};
        PBufferRequest r = request(&t, 100, 60, kPbRenderTexture);
        rtPbufferInit(&r);
        // Taken after the first init, so an unchanged count after the second one means that the
        // target was reused.
        const int made = rtPbufferCreations();
        const int texW = t.textureWidth, texH = t.textureHeight;
        PBufferRequest again = request(&t, c.w2, c.h2, c.flags2);
        rtPbufferInit(&again);
        EXPECT_EQ(rtPbufferCreations() == made, c.reused) << c.what;
        // The logical size follows the latest request even on reuse: a 70 x 40 target may live in
        // a 128 x 64 texture.
        EXPECT_EQ(t.width, c.w2) << c.what;
        EXPECT_EQ(t.height, c.h2) << c.what;
        if (c.reused) {
            EXPECT_EQ(t.textureWidth, texW) << c.what;
            EXPECT_EQ(t.textureHeight, texH) << c.what;
        }
        rtPbufferDelete(&t);
    }
}

TEST_F(Targets, ThrashingTargetsNeverReusesOne) {
    const int32_t on = 1;
    // The setting is passed by address, and null switches it off again. It is cleared at the end
    // of the test so that later targets can be reused.
    rtPbufferSetThrash(&on);
    PBuffer t{};
    PBufferRequest r = request(&t, 64, 64, kPbRenderTexture);
    rtPbufferInit(&r);
    rtPbufferInit(&r);
    // The two requests are identical, so without thrashing the second would have reused the target
    // and the count would be 1.
    EXPECT_EQ(rtPbufferCreations(), 2);
    rtPbufferSetThrash(nullptr);
    rtPbufferDelete(&t);
}

TEST_F(Targets, AFrameBufferTargetOfSideOneAllocatesTwo) {
    PBuffer t{};
    PBufferRequest r = request(&t, 1, 33, kPbFbo | kPbColorTexture);
    rtPbufferInit(&r);
    EXPECT_TRUE(t.flags & kPbFbo);
    // The logical width stays 1 and only the allocation grows to 2. The height of 33 is kept,
    // because non-power-of-two sizes are supported here.
    EXPECT_EQ(t.width, 1);
    EXPECT_EQ(t.textureWidth, 2);
    EXPECT_EQ(t.textureHeight, 33);
    rtPbufferDelete(&t);
}

// Flag 0x80 without float or alpha: no frame buffer, the colour is copied out of the back buffer.
TEST_F(Targets, BackBufferCopyModeCopiesFromTheBackBufferWhenLeft) {
    PBuffer t{};
    PBufferRequest r = request(&t, 128, 64, kPbPreferBackBuffer | kPbRenderTexture | kPbColorTexture);
    rtPbufferInit(&r);
    EXPECT_FALSE(t.flags & kPbFbo);
    EXPECT_TRUE(t.state & kPbStateNoContext);
    EXPECT_TRUE(t.state & kPbStateCopy);
    EXPECT_EQ(calls(kPlatGl_GenFramebuffersEXT), 0u);
    // Entering the target takes over the render size even though no frame buffer is bound for it.
    pbufferMakeCurrent(&t);
    EXPECT_EQ(rtState().renderWidth, 128);
    rec_.clear();
    rtWindowMakeCurrent();
    // The whole list is compared, so exactly one read buffer selection is allowed, and it has to
    // be the back buffer.
    ASSERT_EQ(args(kPlatGl_ReadBuffer, 0), std::vector<double>{double(GL_BACK_LEFT)});
    // The first copy defines the texture at the allocated size.
    const PlatGlCall* copy = rec_.last(kPlatGl_CopyTexImage2D);
    ASSERT_NE(copy, nullptr);
    // Arguments 5 and 6 of CopyTexImage2D are the width and height, after the target, level,
    // format and the x and y origin.
    EXPECT_EQ(copy->args[5], 128);
    EXPECT_EQ(copy->args[6], 64);
    EXPECT_NE(t.colorTextures[0], 0u);
    EXPECT_EQ(rtCurrentPbuffer(), nullptr);
    rtPbufferDelete(&t);
}

TEST_F(Targets, RefusedMultisampleStorageHalvesTheSamplesThenCopiesTheBackBuffer) {
    g_oomFromSamples = 1;  // every storage runs out of memory
    PBuffer t{};
    PBufferRequest r = request(&t, 256, 256, kPbFbo | kPbColorTexture | kPbRenderTexture, 8);
    // The fallback reports its failure on standard output, so the text is captured to be checked.
    testing::internal::CaptureStdout();
    rtPbufferInit(&r);
    const std::string out = testing::internal::GetCapturedStdout();
    // The count is halved after each refusal, 8 to 4 to 2. The last try, with one sample, goes
    // through the plain storage call counted below.
    EXPECT_EQ(args(kPlatGl_RenderbufferStorageMultisampleEXT, 1), (std::vector<double>{8, 4, 2}));
    EXPECT_EQ(calls(kPlatGl_RenderbufferStorageEXT), 1u);  // the one-sample depth buffer
    EXPECT_NE(out.find("pbuffer creation error\n"), std::string::npos);
    EXPECT_FALSE(t.flags & kPbFbo);
    EXPECT_TRUE(t.state & kPbStateNoContext);
    EXPECT_TRUE(t.state & kPbStateCopy);
    EXPECT_EQ(t.samples, 1);
    EXPECT_EQ(t.width, 256);
    // Every frame buffer and renderbuffer made on the way was deleted again.
    EXPECT_EQ(calls(kPlatGl_GenFramebuffersEXT), calls(kPlatGl_DeleteFramebuffersEXT));
    rtPbufferDelete(&t);
}

TEST_F(Targets, RefusedStorageAtEightSamplesSucceedsAtFour) {
    g_oomFromSamples = 8;
    PBuffer t{};
    PBufferRequest r = request(&t, 64, 64, kPbFbo | kPbColorTexture, 8);
    rtPbufferInit(&r);
    EXPECT_TRUE(t.flags & kPbFbo);
    // Eight samples meet the threshold and are refused; the halved count of 4 is below it and is
    // accepted.
    EXPECT_EQ(t.samples, 4);
    // The request asks for a colour texture and no depth texture, so colour is all that has to be
    // resolved.
    EXPECT_EQ(t.blitMask, GLbitfield(GL_COLOR_BUFFER_BIT));
    EXPECT_NE(t.resolveFrameBuffers[0], 0u);
    rtPbufferDelete(&t);
}

TEST_F(Targets, AnIncompleteFrameBufferFallsBackLikeALackOfMemory) {
    // The same answer is given for every frame buffer, so lowering the sample count cannot help
    // and the target ends up copying the back buffer.
    g_status = GL_FRAMEBUFFER_UNSUPPORTED_EXT;
    PBuffer t{};
    PBufferRequest r = request(&t, 64, 64, kPbFbo | kPbColorTexture | kPbRenderTexture, 2);
    testing::internal::CaptureStdout();
    rtPbufferInit(&r);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("(unsupported)"), std::string::npos) << out;
    EXPECT_NE(out.find("pbuffer creation error\n"), std::string::npos);
    // Two samples (drawn and resolve frame buffers), then one.
    EXPECT_EQ(calls(kPlatGl_GenFramebuffersEXT), 3u);
    EXPECT_FALSE(t.flags & kPbFbo);
    EXPECT_TRUE(t.state & kPbStateCopy);
    rtPbufferDelete(&t);
}

TEST_F(Targets, PerGpuCopiesFollowTheFrameAndAreClearedOnTheirFirstBindInAFrame) {
    // Clearing is on, there are two copies and the frame number is 10 when the target is created.
    settings(1, 2, 10);
    PBuffer t{};
    PBufferRequest r = request(&t, 32, 32, kPbFbo | kPbColorTexture);
    rtPbufferInit(&r);
    ASSERT_EQ(t.copyCount, 2);
    struct Bind {
        int frame;
        int copy;
        bool cleared;
    };
    // The copy is the frame number modulo the number of copies: 10 gives 0, 11 gives 1 and 12
    // gives 0 again. The second bind in frame 10 must not clear, or it would wipe what was drawn
    // after the first. Frame 12 clears copy 0 again because a new frame has begun.
    const Bind binds[] = {{10, 0, true}, {10, 0, false}, {11, 1, true}, {12, 0, true}};
    for (const Bind& b : binds) {
        rtState().frameNumber = uint32_t(b.frame);
        rec_.clear();
        pbufferMakeCurrent(&t);
        EXPECT_EQ(t.currentCopy, b.copy) << b.frame;
        EXPECT_EQ(rec_.last(kPlatGl_BindFramebufferEXT)->args[1], t.frameBuffers[b.copy]) << b.frame;
        EXPECT_EQ(calls(kPlatGl_Clear), b.cleared ? 1u : 0u) << b.frame;
        // The target has to be left in each pass, since making the current target current again
        // makes no GL calls and there would be no bind to look at.
        rtWindowMakeCurrent();
    }
    rtPbufferDelete(&t);
}

TEST_F(Targets, MakingATargetCurrentTwiceOrTheWindowWithoutATargetDoesNothing) {
    PBuffer t{};
    PBufferRequest r = request(&t, 32, 32, kPbFbo | kPbColorTexture);
    rtPbufferInit(&r);
    rec_.clear();
    rtWindowMakeCurrent();
    // The total counts calls of any kind, so even a redundant state change would fail here.
    EXPECT_EQ(rec_.total, 0u);
    pbufferMakeCurrent(&t);
    rec_.clear();
    pbufferMakeCurrent(&t);
    EXPECT_EQ(rec_.total, 0u);
    rtWindowMakeCurrent();
    rtPbufferDelete(&t);
}

TEST_F(Targets, LeavingAMultisampledTargetResolvesItAndLeavingRestoresTheWindowSize) {
    rtState().renderWidth = 640;
    rtState().renderHeight = 480;
    PBuffer t{};
    PBufferRequest r = request(&t, 200, 100, kPbFbo | kPbColorTexture | kPbDepthTexture, 4);
    // 24 depth bits and 8 stencil bits, with the packed format capability from SetUp, lead to a
    // combined depth-stencil buffer. That is why the resolve mask below includes stencil as well.
    r.stencilBits = 8;
    rtPbufferInit(&r);
    EXPECT_EQ(t.depthFormat, uint32_t(GL_DEPTH_STENCIL_EXT));
    EXPECT_TRUE(t.state & kPbStateStencil);
    EXPECT_EQ(t.blitMask, GLbitfield(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT));
    pbufferMakeCurrent(&t);
    EXPECT_EQ(rtState().renderWidth, 200);
    rec_.clear();
    rtWindowMakeCurrent();
    const PlatGlCall* blit = rec_.last(kPlatGl_BlitFramebufferEXT);
    ASSERT_NE(blit, nullptr);
    // Argument 2 of the blit is the right edge of the source rectangle, and argument 8 is the
    // buffer mask.
    EXPECT_EQ(blit->args[2], 200);
    EXPECT_EQ(blit->args[8], double(t.blitMask));
    EXPECT_EQ(rtState().renderWidth, 640);
    EXPECT_EQ(rtState().renderHeight, 480);
    const PlatGlCall* viewport = rec_.last(kPlatGl_Viewport);
    ASSERT_NE(viewport, nullptr);
    EXPECT_EQ(viewport->args[2], 640);
    rtPbufferDelete(&t);
}

// The window's render size is normally its viewport's (0): leaving a target gave it a 0 x 0
// viewport, so a full-screen pass right after drew nothing.
TEST_F(Targets, LeavingATargetGivesAWindowWithoutARenderSizeItsViewportBack) {
    RtViewportCmd v{0, 0, 1024, 768, 0};
    rtSetViewportCmd(&v);
    // A render width of 0 stands for "use the viewport's width", so it must come back as 0 and not
    // as a copied number.
    ASSERT_EQ(rtState().renderWidth, 0);
    PBuffer t{};
    PBufferRequest r = request(&t, 200, 100, kPbFbo | kPbColorTexture);
    rtPbufferInit(&r);
    pbufferMakeCurrent(&t);
    // Changes the viewport while the target is current. The window's 1024 x 768 must therefore
    // have been kept from before the target was entered; the last viewport set would give 200 x
    // 100.
    RtViewportCmd inside{0, 0, 200, 100, 0};
    rtSetViewportCmd(&inside);
    rec_.clear();
    rtWindowMakeCurrent();
    const PlatGlCall* viewport = rec_.last(kPlatGl_Viewport);
    ASSERT_NE(viewport, nullptr);
    EXPECT_EQ(viewport->args[2], 1024);
    EXPECT_EQ(viewport->args[3], 768);
    EXPECT_EQ(rtRenderWidth(), 1024);
    EXPECT_EQ(rtState().renderWidth, 0) << "still the viewport's";
    rtPbufferDelete(&t);
}

TEST_F(Targets, ACopyIsMirroredOnlyOnTheBlitPath) {
    PBuffer fbo{};
    PBufferRequest r = request(&fbo, 64, 64, kPbFbo | kPbColorTexture);
    rtPbufferInit(&r);
    pbufferMakeCurrent(&fbo);
    rec_.clear();
    rtCopyToTexture(GL_TEXTURE_2D, 77, 0, 8, 4, 16, 8, true);
    const PlatGlCall* blit = rec_.last(kPlatGl_BlitFramebufferEXT);
    ASSERT_NE(blit, nullptr);
    // The source rectangle runs from (8, 4) to (24, 12), that is 8 + 16 and 4 + 8. The destination
    // has the same corners with its x values swapped, 24 to 8, and this is what mirrors the image.
    EXPECT_EQ((std::vector<double>(blit->args, blit->args + 8)), (std::vector<double>{8, 4, 24, 12, 24, 4, 8, 12}));
    rtWindowMakeCurrent();
    rtPbufferDelete(&fbo);

    PBuffer copy{};
    // Without the frame buffer flag this target takes the back buffer path, where the copy call
    // has no way to flip an image. The mirror argument therefore has no effect and the plain
    // rectangle is copied.
    PBufferRequest b = request(&copy, 64, 64, kPbRenderTexture | kPbColorTexture);
    rtPbufferInit(&b);
    pbufferMakeCurrent(&copy);
    rec_.clear();
    rtCopyToTexture(GL_TEXTURE_2D, 77, 0, 8, 4, 16, 8, true);
    EXPECT_EQ(calls(kPlatGl_BlitFramebufferEXT), 0u);
    const PlatGlCall* sub = rec_.last(kPlatGl_CopyTexSubImage2D);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ((std::vector<double>(sub->args + 4, sub->args + 8)), (std::vector<double>{8, 4, 16, 8}));
    rtWindowMakeCurrent();
    rtPbufferDelete(&copy);
}

TEST_F(Targets, APendingCopyTextureReceivesTheColourOnceWhenLeft) {
    PBuffer t{};
    PBufferRequest r = request(&t, 64, 32, kPbFbo | kPbColorTexture);
    rtPbufferInit(&r);
    const PBufferCopyTextureCmd c{&t, 99};
    rtDispatchCommand(RDRCMD_PBUFFER_SET_COPY_TEXTURE, const_cast<PBufferCopyTextureCmd*>(&c));
    EXPECT_TRUE(t.flags & kPbCopyPending);
    PBuffer* p = &t;
    // The payload of this command is the address of a pointer to the target, not the target
    // itself, hence the extra variable. The delete command below has the same form.
    rtDispatchCommand(RDRCMD_PBUFFER_MAKE_CURRENT, &p);
    rec_.clear();
    rtDispatchCommand(RDRCMD_WINDOW_MAKE_CURRENT, nullptr);
    // The target has a single sample and needs no resolve, so the one blit is the pending copy.
    EXPECT_EQ(calls(kPlatGl_BlitFramebufferEXT), 1u);
    EXPECT_FALSE(t.flags & kPbCopyPending);
    // -1 marks that no copy is waiting. With the flag also cleared, leaving the target another
    // time does not write to the texture again.
    EXPECT_EQ(t.pendingCopyTexture, -1);
    rtDispatchCommand(RDRCMD_PBUFFER_DELETE, &p);
    EXPECT_EQ(t.width, 0);
    EXPECT_EQ(t.fog, nullptr);
}

TEST_F(Targets, AMipmappedFloatColourIsOnlyMipmappedWithFloatFiltering) {
    for (bool floatFiltering : {false, true}) {
        // Replaces the capabilities from SetUp. The last bit is the one that decides whether float
        // textures count as filterable.
        rdr_caps.rdrCapsFlags = kRdrCapsFbo | kRdrCapsNonPow2 | (floatFiltering ? kRdrCapsShaderTexLod : 0);
        PBuffer t{};
        PBufferRequest r = request(&t, 64, 64, kPbFbo | kPbColorTexture | kPbFloat | kPbMipmap);
        r.maxMipLevel = 3;
        // Cleared before the init because the mipmaps and the filter are set up while the target
        // is created.
        rec_.clear();
        rtPbufferInit(&r);
        EXPECT_EQ(calls(kPlatGl_GenerateMipmapEXT), floatFiltering ? 1u : 0u);
        bool nearest = false;
        for (const PlatGlCall& c : rec_.calls)
            if (c.entry == kPlatGl_TexParameteri && c.args[1] == GL_TEXTURE_MIN_FILTER && c.args[2] == GL_NEAREST) nearest = true;
        // A float texture that cannot be filtered gets nearest sampling and no mipmaps, although
        // the request asked for them.
        EXPECT_EQ(nearest, !floatFiltering);
        rtPbufferDelete(&t);
    }
}

TEST_F(Targets, StatusNamesCoverTheListAndNothingElse) {
    struct Case {
        GLenum status;
        const char* name;
    };
    const Case cases[] = {
        {GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT, "incomplete attachment"},
        {GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT, "missing attachment"},
        {GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT, "incomplete dimensions"},
        {GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT, "incomplete formats"},
        {GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT, "incomplete draw buffer"},
        {GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT, "incomplete read buffer"},
        {GL_FRAMEBUFFER_UNSUPPORTED_EXT, "unsupported"},
        {0x1234, nullptr},
    };
    for (const Case& c : cases) {
        const char* name = rtFboStatusName(c.status);
        if (c.name) EXPECT_STREQ(name, c.name);
        else EXPECT_EQ(name, nullptr);
    }
    // A status outside the list has no name, so the message keeps its empty parentheses and shows
    // the number in hex. The status is returned unchanged, and the caller's line and name end the
    // message.
    g_status = 0x1234;
    testing::internal::CaptureStdout();
    EXPECT_EQ(rtCheckFboStatus(7, "drawFilter"), 0x1234u);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("glCheckFramebufferStatus = 0x1234 () @ "), std::string::npos) << out;
    EXPECT_NE(out.find(":7:drawFilter\n"), std::string::npos) << out;
}

}  // namespace
