// The ATI fragment programs on the real driver (Mesa offers GL_ATI_fragment_shader in its
// compatibility contexts): blend modes 1..4 draw what their formulas give, within 2 a channel.
#include "platform/media/glapi.h"
#include "renderthread/rtblend.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rtr200.h"
#include "renderthread/wcw.h"
#include "renderthread/r200reference.h"
#include "solidtexture.h"
#include "support/gl/glharness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using rttest::Rgba;
using rttest::solidTexture;

class R200Gl : public vtrtest::GlFixture {
protected:
    R200Gl() { threaded_ = false; }  // this thread owns the context and draws itself
};

TEST_F(R200Gl, BlendModesOneToFourDrawTheirFormulas) {
    VTR_SKIP_WITHOUT_GL();
    const PlatGlApi& gl = platGl();
    if (!gl.extensionSupported("GL_ATI_fragment_shader")) GTEST_SKIP() << "the driver has no ATI fragment shaders";
    const uint32_t savedChip = rdr_caps.chip;
    // Earlier tests may leave programs on behind the state cache: GL is read back afresh.
    gl.Disable(GL_VERTEX_PROGRAM_ARB);
    gl.Disable(GL_FRAGMENT_PROGRAM_ARB);
    rdr_caps.chip = kRdrChipArbVp | kRdrChipR200;
    WCW_ReadState();
    WCW_ResetState();
    rtDrawStateReset();
    rtBuildR200Programs();
    ASSERT_EQ(gl.GetError(), GLenum(GL_NO_ERROR));

    // Values that are exact in 8 bits, so the reference and the driver start from the same inputs.
    const Rgba t0 = {128 / 255.f, 64 / 255.f, 192 / 255.f, 128 / 255.f};
    const Rgba t1 = {128 / 255.f, 255 / 255.f, 64 / 255.f, 204 / 255.f};
    const Rgba prim = {64 / 255.f, 64 / 255.f, 128 / 255.f, 1};
    const Rgba c3 = {51 / 255.f, 102 / 255.f, 153 / 255.f, 128 / 255.f};
    const Rgba c4 = {1, 0, 128 / 255.f, 1};
    const GLuint tex0 = solidTexture(t0), tex1 = solidTexture(t1);
    WCW_BindTexture(0, tex0, GL_TEXTURE_2D);
    WCW_BindTexture(1, tex1, GL_TEXTURE_2D);
    WCW_EnableTexTarget(0, GL_TEXTURE_2D);
    WCW_EnableTexTarget(1, GL_TEXTURE_2D);
    gl.Viewport(0, 0, vtrtest::kGlWindowWidth, vtrtest::kGlWindowHeight);
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_STENCIL_TEST);
    gl.Disable(GL_SCISSOR_TEST);
    gl.Disable(GL_CULL_FACE);
    gl.Disable(GL_BLEND);
    gl.Disable(GL_ALPHA_TEST);
    gl.Disable(GL_LIGHTING);
    gl.Disable(GL_FOG);
    gl.MatrixMode(GL_PROJECTION);
    gl.LoadIdentity();
    gl.MatrixMode(GL_MODELVIEW);
    gl.LoadIdentity();

    const rttest::R200Inputs in{t0, t1, prim, {0, 0, 0, 0}, c3, c4};
    // The window may have no alpha plane: then only the colour is compared.
    GLint alphaBits = 0;
    gl.GetIntegerv(GL_ALPHA_BITS, &alphaBits);
    const int channels = alphaBits > 0 ? 4 : 3;
    for (int mode = 1; mode <= 4; ++mode) {
        rtSetBlendMode(blendModeMake(uint32_t(mode), 0), true);
        gl.SetFragmentShaderConstantATI(GL_CON_3_ATI, c3.data());
        gl.SetFragmentShaderConstantATI(GL_CON_4_ATI, c4.data());
        gl.Disable(GL_FOG);
        gl.Color4ub(64, 64, 128, 255);
        gl.Begin(GL_QUADS);
        gl.Vertex2f(-1, -1);
        gl.Vertex2f(1, -1);
        gl.Vertex2f(1, 1);
        gl.Vertex2f(-1, 1);
        gl.End();
        ASSERT_EQ(gl.GetError(), GLenum(GL_NO_ERROR)) << "mode " << mode;
        const Rgba want = rttest::r200Reference(mode, in);
        const std::vector<uint8_t> px = readRgba(vtrtest::kGlWindowWidth / 2, vtrtest::kGlWindowHeight / 2, 1, 1);
        for (int l = 0; l < channels; ++l)
            EXPECT_NEAR(int(px[l]), int(std::lround(want[l] * 255)), 2) << "mode " << mode << " channel " << l;
    }
    rtSetBlendMode(blendModeMake(kBlendModeModulate, 0), true);
    gl.DeleteTextures(1, &tex0);
    gl.DeleteTextures(1, &tex1);
    rtR200ProgramsReset();
    rtDrawStateReset();
    rdr_caps.chip = savedChip;
    swap();
}

}  // namespace
