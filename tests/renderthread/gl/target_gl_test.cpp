// Render targets and filters on the driver: a target is drawn, left, bound as a texture, shown
// in the window and read back equal, as a frame-buffer object (with and without samples) and as
// a back-buffer copy; the 2-D blur matches a processor reference.
#include "platform/media/glapi.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rtcgfx.h"
#include "renderthread/rtfilter.h"
#include "renderthread/rtframe.h"
#include "renderthread/rtpbuffer.h"
#include "renderthread/rtqueue.h"
#include "renderthread/rtshader.h"
#include "renderthread/rtstate.h"
#include "renderthread/rttexture.h"
#include "renderthread/wcw.h"
#include "support/gl/glharness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Draws a pattern of hard-edged rectangles into a 32 x 32 render target and follows it through the
// ways it can be read. The first test reads the target itself, then its texture, then the window
// after the texture has been shown there, and expects the same colours each time. The second runs
// the blur filter from the target into a plain texture and compares it with blurReference.
// Commands go through the queue, while showTexture and the filter calls act on GL directly, so the
// queue is flushed before GL is used by hand.
constexpr int kSide = 32;

class TargetGl : public vtrtest::GlFixture {
protected:
    TargetGl() { threaded_ = false; }  // this thread owns the context and draws the check itself
    void TearDown() override {
        if (window_) {
            // The window's context is made current before the effects, filter and target state are
            // released, and all of that comes before the base class tears down.
            rtWindowMakeCurrent();
            cgfxDestroyAll();
            rtFilterReset();
            rtPbufferReset();
        }
        GlFixture::TearDown();
    }
    static void viewport(int x, int y, int w, int h, bool scissor) { vtrtest::queueViewport(x, y, w, h, scissor); }
    static void clear(float r, float g, float b) { vtrtest::queueClear(r, g, b); }
    // A pattern with hard edges: red, a blue bar, a green square.
    static void drawPattern() {
        viewport(0, 0, kSide, kSide, false);
        clear(1, 0, 0);
        // GL's clear is limited by the scissor box, so each clear fills just its rectangle: blue
        // covers x 4..9 and y 2..25, green 18..26 both ways.
        viewport(4, 2, 6, 24, true);
        clear(0, 0, 1);
        viewport(18, 18, 9, 9, true);
        clear(0, 1, 0);
        // Leaves the scissor off, so what is drawn next is not cut to the green square.
        viewport(0, 0, kSide, kSide, false);
    }
    std::vector<uint8_t> textureRgba(uint32_t texture) {
        std::vector<uint8_t> pixels(std::size_t(kSide) * kSide * 4);
        RtTexReadBackCmd c{texture, nullptr, nullptr, GL_UNSIGNED_BYTE, GL_RGBA, pixels.data()};
        rdrQueue(RDRCMD_TEX_READ_BACK, &c, sizeof c);
        // The command writes into pixels, so it has to run before the vector is returned.
        rdrQueueFlush();
        return pixels;
    }
    // Shows the texture in the window at (x, y) with fixed-function texturing.
    static void showTexture(GLuint texture, int x, int y) {
        const PlatGlApi& gl = platGl();
        gl.Viewport(0, 0, vtrtest::kGlWindowWidth, vtrtest::kGlWindowHeight);
        gl.Disable(GL_SCISSOR_TEST);
        gl.Disable(GL_DEPTH_TEST);
        gl.Disable(GL_BLEND);
        gl.Disable(GL_LIGHTING);
        gl.Disable(GL_FOG);
        gl.Disable(GL_CULL_FACE);
        gl.Disable(GL_ALPHA_TEST);
        // An enabled program would take the place of the fixed-function texturing used here.
        gl.Disable(GL_FRAGMENT_PROGRAM_ARB);
        gl.Disable(GL_VERTEX_PROGRAM_ARB);
        gl.ActiveTextureARB(GL_TEXTURE0_ARB);
        gl.BindTexture(GL_TEXTURE_2D, texture);
        gl.Enable(GL_TEXTURE_2D);
        // The texel replaces the vertex colour, so the window gets the texture's own values.
        gl.TexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl.MatrixMode(GL_PROJECTION);
        gl.LoadIdentity();
        // One unit is one pixel. A quad of kSide units with nearest sampling puts each texel on
        // exactly one pixel, which lets the picture be compared byte by byte.
        gl.Ortho(0, vtrtest::kGlWindowWidth, 0, vtrtest::kGlWindowHeight, -1, 1);
        gl.MatrixMode(GL_MODELVIEW);
        gl.LoadIdentity();
        gl.Color4ub(255, 255, 255, 255);
        gl.Begin(GL_QUADS);
        gl.TexCoord2f(0, 0);
        gl.Vertex2f(float(x), float(y));
        gl.TexCoord2f(1, 0);
        gl.Vertex2f(float(x + kSide), float(y));
        gl.TexCoord2f(1, 1);
        gl.Vertex2f(float(x + kSide), float(y + kSide));
        gl.TexCoord2f(0, 1);
        gl.Vertex2f(float(x), float(y + kSide));
        gl.End();
        gl.Disable(GL_TEXTURE_2D);
        // The calls above went round the state cache, so it is reset to match GL again.
        WCW_ResetState();
    }
};

::testing::AssertionResult near(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int tolerance,
                                bool colourOnly = true) {
    if (a.size() != b.size()) return ::testing::AssertionFailure() << "sizes " << a.size() << " and " << b.size();
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Every fourth byte is alpha. The back-buffer case asks for no alpha, so by default it is
        // not compared.
        if (colourOnly && i % 4 == 3) continue;
        if (std::abs(int(a[i]) - int(b[i])) > tolerance)
            return ::testing::AssertionFailure() << "byte " << i << " (pixel " << i / 4 << "): " << int(a[i]) << " vs " << int(b[i]);
    }
    return ::testing::AssertionSuccess();
}

TEST_F(TargetGl, ATargetIsDrawnBoundShownAndReadBackEqual) {
    VTR_SKIP_WITHOUT_GL();
    ASSERT_TRUE(rdr_caps.rdrCapsFlags & kRdrCapsFbo);
    struct Case {
        const char* what;
        uint32_t flags;
        int samples;
        bool fbo;
    };
    const Case cases[] = {
        {"frame-buffer object", kPbFbo | kPbColorTexture | kPbRenderTexture | kPbAlpha, 0, true},
        {"four samples", kPbFbo | kPbColorTexture | kPbRenderTexture | kPbAlpha, 4, true},
        {"back-buffer copy", kPbPreferBackBuffer | kPbColorTexture | kPbRenderTexture, 0, false},
    };
    for (const Case& c : cases) {
        // The commands carry this local's address, so it must be deleted and the queue flushed
        // before the loop body ends.
        PBuffer t{};
        PBufferRequest r{&t, kSide, kSide, c.flags, c.samples, c.samples, 8, 24, 0, 0, 0};
        rdrQueue(RDRCMD_PBUFFER_INIT, &r, sizeof r);
        rdrQueueFlush();
        // The flags after the set-up tell which kind of target was really made.
        EXPECT_EQ((t.flags & kPbFbo) != 0, c.fbo) << c.what;
        PBuffer* p = &t;
        // The payload is the pointer itself, hence the address and size of p.
        rdrQueue(RDRCMD_PBUFFER_MAKE_CURRENT, &p, sizeof p);
        drawPattern();
        // Read while the target is still current; this is what the texture and the window are held
        // against.
        const std::vector<uint8_t> drawn = readRgba(0, 0, kSide, kSide);
        EXPECT_EQ(drawn[0], 255) << c.what;                                 // red corner
        // Pixel (20, 20) lies in the green square, and its green byte is at (20 x 32 + 20) x 4 + 1
        // = 2641.
        EXPECT_EQ(drawn[(std::size_t(20) * kSide + 20) * 4 + 1], 255) << c.what;  // green square
        rdrQueueCmd(RDRCMD_WINDOW_MAKE_CURRENT);
        rdrQueueFlush();
        ASSERT_NE(t.colorTextures[0], 0u) << c.what;
        EXPECT_TRUE(near(textureRgba(t.colorTextures[0]), drawn, 1)) << c.what;

        viewport(0, 0, vtrtest::kGlWindowWidth, vtrtest::kGlWindowHeight, false);
        // Black wipes the window, so a pattern left there earlier cannot pass for the texture.
        clear(0, 0, 0);
        rdrQueue(RDRCMD_PBUFFER_BIND_TEXTURE, &p, sizeof p);
        rdrQueueFlush();
        GLint bound = 0;
        // Asks GL which texture the bind command left bound, instead of assuming it.
        platGl().GetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(GLuint(bound), t.colorTextures[0]) << c.what;
        showTexture(GLuint(bound), 64, 40);
        rdrQueue(RDRCMD_PBUFFER_RELEASE_TEXTURE, &p, sizeof p);
        EXPECT_TRUE(near(readRgba(64, 40, kSide, kSide), drawn, 1)) << c.what;
        swap();
        rdrQueue(RDRCMD_PBUFFER_DELETE, &p, sizeof p);
        rdrQueueFlush();
        // A deleted target has its width set back to 0.
        EXPECT_EQ(t.width, 0);
    }
}

// The reference of the 2-D blur: each pass averages a texel with its four diagonal neighbours
// (edges clamped), rounded into 8 bits between the passes.
std::vector<uint8_t> blurReference(std::vector<uint8_t> in) {
    for (int pass = 0; pass < 2; ++pass) {
        // The results go to a second image, so a texel never averages neighbours already blurred
        // in the same pass.
        std::vector<uint8_t> out(in.size());
        auto at = [&](int x, int y, int ch) {
            // At the corner (0, 0) three of the four neighbours clamp to (0, 0), (1, 0) and (0,
            // 1).
            x = std::clamp(x, 0, kSide - 1);
            y = std::clamp(y, 0, kSide - 1);
            return float(in[(std::size_t(y) * kSide + std::size_t(x)) * 4 + std::size_t(ch)]);
        };
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                for (int ch = 0; ch < 4; ++ch) {
                    const float sum = at(x, y, ch) + at(x + 1, y + 1, ch) + at(x - 1, y + 1, ch) + at(x + 1, y - 1, ch) +
                                      at(x - 1, y - 1, ch);
                    // A fifth of the sum, with 0.5 added so that the cast rounds: two texels of
                    // 255 among the five give 510 x 0.2 + 0.5 = 102.5, stored as 102.
                    out[(std::size_t(y) * kSide + std::size_t(x)) * 4 + std::size_t(ch)] = uint8_t(sum * 0.2f + 0.5f);
                }
        in = out;
    }
    return in;
}

TEST_F(TargetGl, TheTwoDimensionalBlurMatchesTheReference) {
    VTR_SKIP_WITHOUT_GL();
    // The filter's shaders are loaded from the source tree, so the path is set before the filter
    // is.
    rtSetShaderPath(VTR_SOURCE_DIR "/data/");
    PBuffer t{};
    PBufferRequest r{&t, kSide, kSide, kPbFbo | kPbColorTexture | kPbRenderTexture | kPbAlpha, 0, 0, 0, 24, 0, 0, 0};
    rdrQueue(RDRCMD_PBUFFER_INIT, &r, sizeof r);
    PBuffer* p = &t;
    rdrQueue(RDRCMD_PBUFFER_MAKE_CURRENT, &p, sizeof p);
    drawPattern();
    const std::vector<uint8_t> drawn = readRgba(0, 0, kSide, kSide);
    const PlatGlApi& gl = platGl();
    GLuint destination = 0;
    gl.GenTextures(1, &destination);
    gl.BindTexture(GL_TEXTURE_2D, destination);
    // Storage without contents: the filter has to fill it.
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSide, kSide, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    WCW_ResetState();
    // A frame-buffer problem is reported as text on standard output, so the output is caught and
    // searched.
    testing::internal::CaptureStdout();
    // The pattern's target is still current here, and the filter takes its input from it.
    rtFilterSetup(RtFilterRequest{kSide, kSide, destination, GL_TEXTURE_2D, kRtFilterBlurFast2d});
    drawFilter();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("glCheckFramebufferStatus"), std::string::npos) << out;
    uint32_t a = 0, b = 0;
    rtFilterTemporaries(&a, &b);
    // Two passes need somewhere to put their results, and both temporaries must have been made.
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    // Leaves the filter's target before its texture is read back.
    rtWindowMakeCurrent();
    EXPECT_TRUE(near(textureRgba(destination), blurReference(drawn), 2));
    gl.DeleteTextures(1, &destination);
    // Called directly, not queued, so t is released before it goes out of scope.
    rtPbufferDelete(&t);
    swap();
}

}  // namespace
