// The GL fixture of the effects' pictures: this thread owns the context and draws on the
// texture-environment path, with a white texture on units 0-2, a 90-degree perspective looking
// down -z from the origin and fog forced off.
#pragma once

#include "platform/media/glapi.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rtstate.h"
#include "renderthread/rttexenv.h"
#include "renderthread/wcw.h"
#include "support/gl/glharness.h"

namespace vtrtest {

// Derived fixtures run this SetUp before their own GL work and this TearDown after it, since the
// context and white_ exist only between the two.
class TexEnvGl : public GlFixture {
protected:
    // Set in the constructor so that the value is already in place when GlFixture::SetUp runs.
    TexEnvGl() { threaded_ = false; }
    static constexpr float kNear = 1, kFar = 1000;
    static float aspect() { return float(kGlWindowWidth) / kGlWindowHeight; }
    void SetUp() override {
        GlFixture::SetUp();
        // Without a window nothing below is saved or changed, so TearDown tests window_ too;
        // otherwise it would write the zero defaults into rdr_caps.
        if (!window_) return;
        savedChip_ = rdr_caps.chip;
        savedUnits_ = rdr_caps.numTexUnits;
        rtSetShaderPath(VTR_SOURCE_DIR "/data/");
        rdr_caps.chip = kRdrChipTexEnvCombine;
        rdr_caps.numTexUnits = 3;
        WCW_ReadState();
        WCW_ResetState();
        rtDrawStateReset();
        rtLoadTexEnvPrograms();
        const PlatGlApi& gl = platGl();
        const uint8_t white[4] = {255, 255, 255, 255};
        gl.GenTextures(1, &white_);
        WCW_BindTexture(0, white_, GL_TEXTURE_2D);
        // Only level 0 is uploaded; GL's default minifying filter expects mipmaps and would leave
        // the texture incomplete.
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        rtState().defaultTexture = white_;
        for (int unit = 0; unit < 3; ++unit) WCW_BindTexture(unit, white_, GL_TEXTURE_2D);
        gl.Viewport(0, 0, kGlWindowWidth, kGlWindowHeight);
        const float n = kNear, f = kFar;
        // Column-major: the y scale of 1 is 1 / tan(45 degrees), and w becomes -z. With n = 1 and
        // f = 1000, z = -1 lands at depth -1 and z = -1000 at 1000 / 1000 = 1.
        const float proj[16] = {1 / aspect(), 0, 0, 0, 0, 1, 0, 0, 0, 0, -(f + n) / (f - n), -1,
                                0, 0, -2 * f * n / (f - n), 0};
        WCW_LoadProjection(proj);
        WCW_SetFogForcedOff(1);
    }
    void TearDown() override {
        if (window_) {
            WCW_SetFogForcedOff(0);
            rtTexEnvProgramsFree();
            rtDrawStateReset();
            platGl().DeleteTextures(1, &white_);
            // Cleared so that the shared state does not keep the name of a deleted texture.
            rtState().defaultTexture = 0;
            rdr_caps.chip = savedChip_;
            rdr_caps.numTexUnits = savedUnits_;
        }
        GlFixture::TearDown();
    }

    uint32_t savedChip_ = 0;
    int savedUnits_ = 0;
    GLuint white_ = 0;
};

}  // namespace vtrtest
