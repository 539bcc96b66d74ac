// Fog on the driver: on every program path a card may take, a quad beyond the fog's end takes
// the fog colour and a quad before its start keeps its own, through the vertex program's fog
// coordinate and the fragment program's fog (or GL's own on the texture-environment path); with
// fog switched off for a draw, as a "NoFog" trick does, the far quad keeps its colour too.
#include "platform/media/glapi.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtblend.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rtframe.h"
#include "renderthread/rthooks.h"
#include "renderthread/rtqueue.h"
#include "renderthread/rtshader.h"
#include "renderthread/wcw.h"
#include "solidtexture.h"
#include "support/gl/glharness.h"
#include "support/gl/renderpaths.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using vtrtest::RenderPath;

class FogGl : public vtrtest::RenderPathFixture {
protected:
    void TearDown() override {
        if (window_) {
            WCW_EnableFog(0);
            if (texture_) platGl().DeleteTextures(1, &texture_);
        }
        RenderPathFixture::TearDown();
    }

    struct Picture {
        std::vector<uint8_t> nearPixel, farPixel;
    };

    // A red quad 5 units in front of the eye on the left, one 500 units away on the right (as
    // large on screen), fog from 20 to 200 in green, drawn as a world model is: blend mode 0,
    // draw type 1 (its fixed-function vertex program where the path has them).
    Picture draw(bool fogOn) {
        const PlatGlApi& gl = platGl();
        gl.Viewport(0, 0, vtrtest::kGlWindowWidth, vtrtest::kGlWindowHeight);
        gl.ClearColor(0, 0, 1, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (GLenum cap : {GLenum(GL_DEPTH_TEST), GLenum(GL_STENCIL_TEST), GLenum(GL_SCISSOR_TEST),
                           GLenum(GL_CULL_FACE), GLenum(GL_ALPHA_TEST), GLenum(GL_LIGHTING), GLenum(GL_BLEND)})
            gl.Disable(cap);
        gl.MatrixMode(GL_PROJECTION);
        gl.LoadIdentity();
        gl.Frustum(-1, 1, -0.75, 0.75, 1, 1000);
        gl.MatrixMode(GL_MODELVIEW);
        gl.LoadIdentity();
        if (!texture_) texture_ = rttest::solidTexture({1, 0, 0, 1});
        rtSetBlendMode(blendModeMake(kBlendModeModulate, 0), true);
        rtSetBlendState(4, kRtDrawForce);
        rtTexBindUnit(texture_, 0);
        WCW_DisableBlend();
        const RtFogCmd fog{20.0f, 200.0f, 0.0f, 1.0f, 0.0f, kRtFogColorValid};
        rdrQueue(RDRCMD_SET_FOG, &fog, sizeof fog);
        rdrQueueFlush();
        WCW_EnableFog(fogOn ? 1 : 0);
        WCW_Color4ubForce(255, 255, 255, 255);
        gl.Begin(GL_QUADS);
        for (float d : {5.0f, 500.0f}) {
            // The quad covers the same part of the screen at either depth.
            const float x0 = d < 10 ? -0.9f : 0.1f, x1 = x0 + 0.8f;
            gl.TexCoord2f(0.5f, 0.5f);
            gl.Vertex3f(x0 * d, -0.5f * d, -d);
            gl.Vertex3f(x1 * d, -0.5f * d, -d);
            gl.Vertex3f(x1 * d, 0.5f * d, -d);
            gl.Vertex3f(x0 * d, 0.5f * d, -d);
        }
        gl.End();
        EXPECT_EQ(gl.GetError(), GLenum(GL_NO_ERROR));
        return {readRgba(vtrtest::kGlWindowWidth / 4, vtrtest::kGlWindowHeight / 2, 1, 1),
                readRgba(3 * vtrtest::kGlWindowWidth / 4, vtrtest::kGlWindowHeight / 2, 1, 1)};
    }

    GLuint texture_ = 0;
};

void expectColour(const std::vector<uint8_t>& px, int r, int g, int b, const char* what) {
    EXPECT_NEAR(px[0], r, 3) << what;
    EXPECT_NEAR(px[1], g, 3) << what;
    EXPECT_NEAR(px[2], b, 3) << what;
}

TEST_F(FogGl, AFarQuadTakesTheFogColourAndANearOneKeepsItsOwnOnEveryPath) {
    VTR_SKIP_WITHOUT_GL();
    int pathsDrawn = 0;
    for (RenderPath path : {RenderPath::ArbFp, RenderPath::ArbFpCg, RenderPath::TexEnv}) {
        if (!vtrtest::selectRenderPath(path, detected_)) continue;
        SCOPED_TRACE(vtrtest::renderPathName(path));
        ++pathsDrawn;
        // World models' draw types run the fixed-function vertex programs where there are any:
        // their fog coordinate is what fogs them.
        if (path != RenderPath::TexEnv) rdr_caps.rdrCapsFlags |= kRdrCapsFixedFunctionVp;
        const Picture fogged = draw(true);
        expectColour(fogged.nearPixel, 255, 0, 0, "near, fogged");
        expectColour(fogged.farPixel, 0, 255, 0, "far, fogged");
        swap();
        const Picture clear = draw(false);
        expectColour(clear.nearPixel, 255, 0, 0, "near, fog off");
        expectColour(clear.farPixel, 255, 0, 0, "far, fog off");
        swap();
        // And back on: the range switched off is the one restored.
        const Picture again = draw(true);
        expectColour(again.farPixel, 0, 255, 0, "far, fog on again");
        swap();
        WCW_EnableFog(0);
    }
    if (!pathsDrawn) GTEST_SKIP() << "the driver offers none of the paths";
}

}  // namespace
