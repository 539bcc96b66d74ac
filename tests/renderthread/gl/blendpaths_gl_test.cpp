// One material drawn on each fixed program path a card may take (ARB fragment programs in the
// assembly and the Cg set, ATI fragment shaders, texture-environment combiners): blend modes
// 1..4 must look the same on all of them, within 2 a channel of the picture the blend formulas
// give (on the Cg set, which counts the vertex colour once, the formulas of a quarter of it).
// Register-combiner cards are checked in software (rtcombiners_test).
#include "platform/media/glapi.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtblend.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rthooks.h"
#include "renderthread/rtqueue.h"
#include "renderthread/rtr200.h"
#include "renderthread/rtshader.h"
#include "renderthread/rtshadersets.h"
#include "renderthread/rttexenv.h"
#include "renderthread/wcw.h"
#include "renderthread/r200reference.h"
#include "solidtexture.h"
#include "support/gl/glharness.h"
#include "support/gl/renderpaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using rttest::Rgba;

using vtrtest::RenderPath;

class BlendPathsGl : public vtrtest::RenderPathFixture {
protected:
    void TearDown() override {
        if (window_)
            for (GLuint t : textures_) platGl().DeleteTextures(1, &t);
        RenderPathFixture::TearDown();
    }

    GLuint solidTexture(const Rgba& c) {
        textures_.push_back(rttest::solidTexture(c));
        return textures_.back();
    }

    // Puts the card on one path as the path decision leaves it and builds that path's programs.
    // False when the driver lacks what the path needs.
    bool selectPath(RenderPath path) {
        if (!vtrtest::selectRenderPath(path, detected_)) return false;
        // The state cache must not hold a constant of the previous path back.
        static const float kClear[4] = {-1, -1, -1, -1};
        for (int unit = 0; unit < 5; ++unit) WCW_TexEnvColor(unit, kClear);
        return platGl().GetError() == GL_NO_ERROR;
    }

    // The quad of one material: two textures, a vertex colour, the constants, no lighting. The
    // window has no alpha plane, so the alpha is drawn a second time as a grey: blended onto
    // white with (ZERO, SRC_ALPHA). Gives R, G, B, A.
    std::vector<uint8_t> draw(int mode, const rttest::R200Inputs& in) {
        std::vector<uint8_t> px = drawOnce(mode, in, false);
        px.resize(3);
        px.push_back(drawOnce(mode, in, true)[0]);
        return px;
    }
    std::vector<uint8_t> drawOnce(int mode, const rttest::R200Inputs& in, bool alphaAsGrey) {
        const PlatGlApi& gl = platGl();
        gl.Viewport(0, 0, vtrtest::kGlWindowWidth, vtrtest::kGlWindowHeight);
        gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        const float background = alphaAsGrey ? 1.0f : 0.0f;
        gl.ClearColor(background, background, background, 0);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        for (GLenum cap : {GLenum(GL_DEPTH_TEST), GLenum(GL_STENCIL_TEST), GLenum(GL_SCISSOR_TEST),
                           GLenum(GL_CULL_FACE), GLenum(GL_ALPHA_TEST), GLenum(GL_LIGHTING)})
            gl.Disable(cap);
        gl.MatrixMode(GL_PROJECTION);
        gl.LoadIdentity();
        gl.MatrixMode(GL_MODELVIEW);
        gl.LoadIdentity();
        // Both made before either is bound: making one binds it behind the state cache.
        const GLuint tex0 = solidTexture(in.t0), tex1 = solidTexture(in.t1);
        rtTexBindUnit(tex0, 0);
        rtTexBindUnit(tex1, 1);
        // As the draw types leave them: units 0 and 1 on 2-D textures.
        WCW_EnableTexTarget(0, GL_TEXTURE_2D);
        WCW_EnableTexTarget(1, GL_TEXTURE_2D);
        rtSetBlendMode(blendModeMake(uint32_t(mode), 0), true);
        // The programs' constants c3 and c4: the constant colours of units 0 and 1, as a model
        // draw loads them (the texture-environment path has only unit 0's).
        WCW_TexEnvColor(0, in.c3.data());
        WCW_TexEnvColor(1, in.c4.data());
        rtApplyTexEnv();
        WCW_DisableBlend();
        WCW_EnableFog(0);
        gl.Disable(GL_FOG);
        gl.Disable(GL_BLEND);
        if (alphaAsGrey) {
            gl.Enable(GL_BLEND);
            gl.BlendFunc(GL_ZERO, GL_SRC_ALPHA);
        }
        WCW_Color4ubForce(uint8_t(std::lround(in.prim[0] * 255)), uint8_t(std::lround(in.prim[1] * 255)),
                          uint8_t(std::lround(in.prim[2] * 255)), uint8_t(std::lround(in.prim[3] * 255)));
        gl.Begin(GL_QUADS);
        gl.Vertex2f(-1, -1);
        gl.Vertex2f(1, -1);
        gl.Vertex2f(1, 1);
        gl.Vertex2f(-1, 1);
        gl.End();
        EXPECT_EQ(gl.GetError(), GLenum(GL_NO_ERROR)) << "mode " << mode;
        gl.Disable(GL_BLEND);
        return readRgba(vtrtest::kGlWindowWidth / 2, vtrtest::kGlWindowHeight / 2, 1, 1);
    }

    std::vector<GLuint> textures_;
};

// What a path cannot draw: texture-environment cards pass only unit 0's constant colour to GL
// and combine three units at most, so what reads the constants of units 3 and 4 has no form
// there: every mode's alpha, the tint of ColorBlendDual and the alpha blend of AddGlow.
bool representable(RenderPath path, int mode, int channel) {
    if (path != RenderPath::TexEnv) return true;
    return channel < 3 && mode != kBlendModeColorBlendDual && mode != kBlendModeAddGlow;
}

// The Cg set counts the vertex colour once where the other paths count it four times, so it
// draws the formulas of a quarter of the colour.
rttest::R200Inputs referenceInputs(RenderPath path, rttest::R200Inputs in) {
    if (path == RenderPath::ArbFpCg)
        for (int l = 0; l < 3; ++l) in.prim[std::size_t(l)] /= 4;
    return in;
}

TEST_F(BlendPathsGl, ModesOneToFourMatchOneReferenceOnEveryPath) {
    VTR_SKIP_WITHOUT_GL();
    // Values exact in 8 bits, so the reference and the driver start from the same inputs.
    const rttest::R200Inputs in{{128 / 255.f, 64 / 255.f, 192 / 255.f, 128 / 255.f},
                                {128 / 255.f, 255 / 255.f, 64 / 255.f, 204 / 255.f},
                                {64 / 255.f, 64 / 255.f, 128 / 255.f, 1},
                                {0, 0, 0, 0},
                                {51 / 255.f, 102 / 255.f, 153 / 255.f, 128 / 255.f},
                                {1, 0, 128 / 255.f, 1}};
    int pathsDrawn = 0;
    for (RenderPath path : {RenderPath::ArbFp, RenderPath::ArbFpCg, RenderPath::R200, RenderPath::TexEnv}) {
        if (!selectPath(path)) continue;
        ++pathsDrawn;
        for (int mode = 1; mode <= 4; ++mode) {
            const Rgba want = rttest::r200Reference(mode, referenceInputs(path, in));
            const std::vector<uint8_t> px = draw(mode, in);
            for (int l = 0; l < 4; ++l) {
                if (!representable(path, mode, l)) continue;
                EXPECT_NEAR(int(px[std::size_t(l)]), int(std::lround(want[std::size_t(l)] * 255)), 2)
                    << vtrtest::renderPathName(path) << " mode " << mode << " channel " << l;
            }
        }
        swap();
    }
    if (!pathsDrawn) GTEST_SKIP() << "the driver offers none of the three paths";
}

}  // namespace
