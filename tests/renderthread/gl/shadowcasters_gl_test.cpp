// The shadow-map caster batch on the driver: casters write depth where they stand, and an
// alpha-tested caster writes it only where its texture's alpha passes 0.6.
#include "platform/media/glapi.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtcasters.h"
#include "renderthread/rtqueue.h"
#include "renderthread/rtvbo.h"
#include "solidtexture.h"
#include "support/gl/glharness.h"
#include "support/gl/viewsquare.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using vtrtest::kGlWindowHeight;
using vtrtest::kGlWindowWidth;

constexpr float kDepth = 20;

// A quad over x 0..8, y -4..4 at depth 20, in main memory.
struct CasterQuad {
    float positions[12] = {0, -4, -kDepth, 0, 4, -kDepth, 8, 4, -kDepth, 8, -4, -kDepth};
    float uv[8] = {0, 0, 0, 1, 1, 1, 1, 0};
    uint32_t tris[6] = {0, 1, 2, 0, 2, 3};
    VBO v{};
    CasterQuad() {
        v.positions = positions;
        v.texCoords0 = uv;
        v.triIndices = tris;
        v.triCount = 2;
        v.vertexCount = 4;
    }
};

class ShadowCastersGl : public vtrtest::GlFixture {
protected:
    ShadowCastersGl() { threaded_ = false; }  // this thread owns the context and makes the textures

    void TearDown() override {
        // A skipped test has no window, so there is no GL to call. The names go before the base
        // class tears down.
        if (window_)
            for (GLuint t : textures_) platGl().DeleteTextures(1, &t);
        GlFixture::TearDown();
    }

    static void depthScene() {
        vtrtest::beginViewScene(kGlWindowWidth, kGlWindowHeight, RtClearColorCmd{1, 1, 1},
                                uint32_t(kRtClearColor | kRtClearDepth | kRtClearStencil));
    }

    static void send(const RtCasterOpaque* opaque, const RtCasterAlpha* alpha) {
        // The payload is a header with four counts, then the opaque record if there is one, then
        // the alpha record. The counts must match the records copied in.
        std::vector<unsigned char> p(rtCasterPayloadSize(opaque ? 1 : 0, alpha ? 1 : 0, 0, 0));
        const RtCasterHeader h{opaque ? 1u : 0u, alpha ? 1u : 0u, 0, 0};
        std::memcpy(p.data(), &h, sizeof h);
        unsigned char* at = p.data() + sizeof h;
        if (opaque) {
            std::memcpy(at, opaque, sizeof *opaque);
            at += sizeof *opaque;
        }
        if (alpha) std::memcpy(at, alpha, sizeof *alpha);
        rdrQueue(RDRCMD_SHADOW_DRAW_CASTERS, p.data(), p.size());
        // The record points to the caller's VBO, so the queue is emptied here while that quad
        // still exists.
        rdrQueueFlush();
    }

    float depthAt(float x) {
        const float aspect = float(kGlWindowWidth) / float(kGlWindowHeight);
        // At depth 20 the view is 20 x aspect to either side. With an aspect of 4/3, x = 4 gives
        // 0.2 / 1.333 x 0.5 + 0.5 = 0.575 of the width.
        return readDepth(int((x / kDepth / aspect * 0.5f + 0.5f) * kGlWindowWidth), kGlWindowHeight / 2, 1, 1)[0];
    }

    std::vector<GLuint> textures_;
};

const float kIdentity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

TEST_F(ShadowCastersGl, AnOpaqueCasterWritesItsDepth) {
    VTR_SKIP_WITHOUT_GL();
    CasterQuad quad;
    depthScene();
    RtCasterOpaque r{&quad.v, 2, 255, {}};
    std::memcpy(r.matrix, kIdentity, sizeof kIdentity);
    send(&r, nullptr);
    EXPECT_LT(depthAt(4), 1.0f);
    // The quad starts at x = 0, so this pixel keeps the cleared depth.
    EXPECT_FLOAT_EQ(depthAt(-4), 1.0f);
}

TEST_F(ShadowCastersGl, AnAlphaTestedCasterWritesDepthOnlyAboveTheCutoff) {
    VTR_SKIP_WITHOUT_GL();
    struct Case {
        const char* what;
        float alpha;
        bool writes;
    };
    // The texture holds 8 bits a channel: 0.5 is stored as 128, about 0.502, which stays under the
    // 0.6 cutoff.
    const Case cases[] = {{"opaque texels cast", 1.0f, true},
                          {"texels at 0.7 cast", 0.7f, true},
                          {"texels at 0.5 do not", 0.5f, false}};
    for (const Case& c : cases) {
        textures_.push_back(rttest::solidTexture({1, 1, 1, c.alpha}));
        CasterQuad quad;
        depthScene();
        RtCasterAlpha r{&quad.v, int32_t(textures_.back()), 0, 255, 0, 2, {}};
        std::memcpy(r.matrix, kIdentity, sizeof kIdentity);
        send(nullptr, &r);
        EXPECT_EQ(depthAt(4) < 1.0f, c.writes) << c.what;
    }
}

}  // namespace
