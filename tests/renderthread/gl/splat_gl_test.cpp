// Splats on the driver: a world-space decal drawn through the frame's view matrix over a grey
// screen, read back. Its texture shows, "texoff" whitens it, the additive and subtractive flags
// brighten and darken what lies under it, back faces are culled and the depth buffer is kept.
#include "platform/media/glapi.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rthooks.h"
#include "renderthread/rtlighting.h"
#include "renderthread/rtqueue.h"
#include "renderthread/rtstencil.h"
#include "solidtexture.h"
#include "support/gl/glharness.h"
#include "support/gl/viewsquare.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using vtrtest::kGlWindowHeight;
using vtrtest::kGlWindowWidth;

// Builds splat payloads by hand, queues them over a grey screen and compares single pixels with
// colours worked out beforehand. greyScene must be queued before each splat, as it clears the
// window and sets the view matrix and white texture that the splat is drawn with. quadSplat packs
// the command, and rgbAt turns a view-space point into a pixel and reads it. Points beside and
// above the quad check that nothing spills out. The fixture keeps the texture names until
// TearDown.
constexpr float kDepth = 20;

// A splat of one quad over x 0..8, y -4..4 at depth 20, with one vertex colour; flip reverses
// its winding.
std::vector<unsigned char> quadSplat(GLuint tex0, GLuint tex1, uint32_t flags, const uint8_t rgba[4], bool flip,
                                     int triCount = 2) {
    const int verts = 4;
    // The parts follow one another without gaps: header, 12 bytes of indices a triangle, 48 of
    // positions, 32 for each of two texture coordinate sets, and 4 of colour a vertex. Two
    // triangles give 24 + 48 + 64 + 16 = 152 bytes after the header.
    std::vector<unsigned char> p(rtSplatPayloadSize(verts, triCount));
    RtSplatCmd h{tex0, tex1, flags, verts, triCount, nullptr};
    unsigned char* at = p.data();
    std::memcpy(at, &h, sizeof h);
    at += sizeof h;
    // Seen from the eye, 0, 1, 2 runs up the left edge and then right, which is clockwise.
    // Swapping the last two indices of each triangle turns the quad's back to the viewer.
    const int32_t cw[6] = {0, 1, 2, 0, 2, 3}, ccw[6] = {0, 2, 1, 0, 3, 2};
    // The index tables hold two triangles, so triCount may be 0, 1 or 2; 0 copies nothing.
    std::memcpy(at, flip ? ccw : cw, std::size_t(triCount) * 12);
    at += std::size_t(triCount) * 12;
    const float pos[12] = {0, -4, -kDepth, 0, 4, -kDepth, 8, 4, -kDepth, 8, -4, -kDepth};
    std::memcpy(at, pos, sizeof pos);
    at += sizeof pos;
    const float uv[8] = {0, 0, 0, 1, 1, 1, 1, 0};
    std::memcpy(at, uv, sizeof uv);
    at += sizeof uv;
    // Both textures use the same coordinates.
    std::memcpy(at, uv, sizeof uv);
    at += sizeof uv;
    for (int i = 0; i < verts; ++i, at += 4) std::memcpy(at, rgba, 4);
    return p;
}

class SplatGl : public vtrtest::GlFixture {
protected:
    SplatGl() { threaded_ = false; }  // this thread owns the context and makes the textures

    void TearDown() override {
        if (window_)
            for (GLuint t : textures_) platGl().DeleteTextures(1, &t);
        // The settings hold a pointer to a test's local texoff, which is gone by now, so they are
        // replaced with empty ones.
        rtSetSettings(RtSettings{});
        GlFixture::TearDown();
    }

    GLuint solid(const rttest::Rgba& c) {
        textures_.push_back(rttest::solidTexture(c));
        return textures_.back();
    }

    // A grey screen, depth cleared, the frame's view matrix the identity, and the frame's white
    // texture.
    void greyScene() {
        // Made on the first call and used again by later scenes of the same test.
        if (!white_) white_ = solid({1, 1, 1, 1});
        vtrtest::beginViewScene(kGlWindowWidth, kGlWindowHeight, RtClearColorCmd{0.5f, 0.5f, 0.5f},
                                uint32_t(kRtClearColor | kRtClearDepth | kRtClearStencil));
        // Apart from the matrix and the white texture, the block stays zero.
        RtLightingBlock light{};
        const float identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
        std::memcpy(light.viewMatrix, identity, sizeof identity);
        light.texWhite = white_;
        rdrQueue(RDRCMD_SET_LIGHTING, &light, sizeof light);
    }

    // The screen pixel of a view-space point at the splat's depth.
    static int pixelX(float x) {
        const float aspect = float(kGlWindowWidth) / float(kGlWindowHeight);
        return int((x / kDepth / aspect * 0.5f + 0.5f) * kGlWindowWidth);
    }
    // The view reaches 20 up and down at depth 20, so y = 6 lands at 6 / 20 x 0.5 + 0.5 = 0.65 of
    // the height.
    static int pixelY(float y) { return int((y / kDepth * 0.5f + 0.5f) * kGlWindowHeight); }

    std::vector<uint8_t> rgbAt(float x, float y) {
        std::vector<uint8_t> px = readRgba(pixelX(x), pixelY(y), 1, 1);
        // Drops alpha, leaving the three channels nearRgb compares.
        px.resize(3);
        return px;
    }

    std::vector<GLuint> textures_;
    GLuint white_ = 0;
};

::testing::AssertionResult nearRgb(const std::vector<uint8_t>& got, const std::vector<uint8_t>& expected,
                                   int tolerance) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(int(got[i]) - int(expected[i])) > tolerance)
            return ::testing::AssertionFailure() << "got (" << int(got[0]) << ", " << int(got[1]) << ", "
                                                 << int(got[2]) << ")";
    return ::testing::AssertionSuccess();
}

TEST_F(SplatGl, TheSplatShowsItsTexturesAndBlendsByItsFlags) {
    VTR_SKIP_WITHOUT_GL();
    const GLuint red = solid({1, 0, 0, 1}), green = solid({0, 1, 0, 1}), white = solid({1, 1, 1, 1});
    // The cases switch a capability on and off, so the driver's own flags are kept and put back
    // after the loop.
    const uint32_t savedCaps = rdr_caps.rdrCapsFlags;
    struct Case {
        const char* what;
        GLuint tex0;
        uint32_t flags;
        uint8_t alpha;
        bool blendSubtract;
        bool texoff;
        bool flip;
        std::vector<uint8_t> inside;
    };
    // Grey reads as 128, and alpha 128 is about 0.502. Blending red gives 0.502 x 255 + 0.498 x
    // 128 = 191 in red and 64 elsewhere. Adding green takes its channel past 255, where it stops;
    // subtracting takes it to 0. Without the equation the grey is multiplied by one minus the
    // colour, so green falls to 0 while red and blue stay at 128.
    const Case cases[] = {
        {"an opaque splat shows its texture", red, 0, 255, true, false, false, {255, 0, 0}},
        {"half alpha blends over the grey", red, 0, 128, true, false, false, {191, 64, 64}},
        {"texoff draws it with the frame's white texture", red, 0, 255, true, true, false, {255, 255, 255}},
        {"additive adds alpha x colour", green, kRtSplatAdditive, 128, true, false, false, {128, 255, 128}},
        {"subtractive takes alpha x colour away", green, kRtSplatSubtractive, 128, true, false, false, {128, 0, 128}},
        {"subtractive without the blend equation darkens by the colour", green, kRtSplatSubtractive, 255, false,
         false, false, {128, 0, 128}},
        {"a back-facing splat is culled", red, 0, 255, true, false, true, {128, 128, 128}},
    };
    for (const Case& c : cases) {
        // The flag is forced both ways, so each case runs the same whether or not the driver
        // reported it.
        rdr_caps.rdrCapsFlags = c.blendSubtract ? (savedCaps | kRdrCapsBlendMinMax) : (savedCaps & ~kRdrCapsBlendMinMax);
        const int32_t texoff = c.texoff ? 1 : 0;
        RtSettings settings{};
        // The settings keep the address, so texoff has to outlive the flush below.
        settings.texoff = &texoff;
        rtSetSettings(settings);
        greyScene();
        const uint8_t rgba[4] = {255, 255, 255, c.alpha};
        std::vector<unsigned char> payload = quadSplat(c.tex0, white, c.flags, rgba, c.flip);
        rdrQueue(RDRCMD_DRAW_SPLAT, payload.data(), payload.size());
        rdrQueueFlush();
        EXPECT_TRUE(nearRgb(rgbAt(4, 0), c.inside, 3)) << c.what;
        EXPECT_TRUE(nearRgb(rgbAt(-4, 0), std::vector<uint8_t>{128, 128, 128}, 2)) << c.what << " (outside)";
        // The quad ends at y = 4, so y = 6 lies above it.
        EXPECT_TRUE(nearRgb(rgbAt(4, 6), std::vector<uint8_t>{128, 128, 128}, 2)) << c.what << " (above)";
    }
    rdr_caps.rdrCapsFlags = savedCaps;
}

TEST_F(SplatGl, TheSplatLeavesDepthAndBlendingAsItFoundThem) {
    VTR_SKIP_WITHOUT_GL();
    const GLuint red = solid({1, 0, 0, 1}), white = solid({1, 1, 1, 1});
    greyScene();
    const uint8_t rgba[4] = {255, 255, 255, 255};
    // Both blend flags at once, to leave as much state behind as a splat can before the plain one
    // follows.
    std::vector<unsigned char> additive = quadSplat(red, white, kRtSplatAdditive | kRtSplatSubtractive, rgba, false);
    rdrQueue(RDRCMD_DRAW_SPLAT, additive.data(), additive.size());
    // No depth written under it, and a plain splat after it blends normally again.
    std::vector<unsigned char> plain = quadSplat(red, white, 0, rgba, false);
    rdrQueue(RDRCMD_DRAW_SPLAT, plain.data(), plain.size());
    rdrQueueFlush();
    // The screen was cleared to 1.0; a splat that wrote depth would have left less at depth 20.
    EXPECT_FLOAT_EQ(readDepth(pixelX(4), pixelY(0), 1, 1)[0], 1.0f);
    EXPECT_TRUE(nearRgb(rgbAt(4, 0), std::vector<uint8_t>{255, 0, 0}, 3));
    GLint equation = 0;
    platGl().GetIntegerv(GL_BLEND_EQUATION, &equation);
    EXPECT_EQ(equation, GL_FUNC_ADD);
    GLint depthWrites = 0;
    platGl().GetIntegerv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_EQ(depthWrites, GL_TRUE);
}

TEST_F(SplatGl, ASplatWithNoWholeTriangleDrawsNothing) {
    VTR_SKIP_WITHOUT_GL();
    const GLuint red = solid({1, 0, 0, 1});
    greyScene();
    const uint8_t rgba[4] = {255, 255, 255, 255};
    // The vertices are still in the payload, but there are no indices.
    std::vector<unsigned char> empty = quadSplat(red, red, 0, rgba, false, 0);
    rdrQueue(RDRCMD_DRAW_SPLAT, empty.data(), empty.size());
    rdrQueueFlush();
    EXPECT_TRUE(nearRgb(rgbAt(4, 0), std::vector<uint8_t>{128, 128, 128}, 2));
}

}  // namespace
