// Puts the card on one of the program paths the path decision can pick, as that decision leaves
// it, and builds the programs that path builds at start-up. For GL tests drawing on the caller's
// thread.
#pragma once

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
#include "support/gl/glharness.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace vtrtest {

// Detected: the driver's own path, nothing built. ArbFpNoSets: ARB fragment programs before any
// set is built. ArbFp, ArbFpCg: with the ARB assembly sets (shader mode 0) or the Cg sets (1).
enum class RenderPath { Detected, ArbFpNoSets, ArbFp, ArbFpCg, R200, TexEnv };

inline const char* renderPathName(RenderPath p) {
    switch (p) {
    case RenderPath::Detected: return "the driver's own path without program sets";
    case RenderPath::ArbFpNoSets: return "ARBFP without program sets";
    case RenderPath::ArbFp: return "ARBFP";
    case RenderPath::ArbFpCg: return "ARBFP with the Cg sets";
    case RenderPath::R200: return "R200";
    case RenderPath::TexEnv: return "TEX_ENV_COMBINE";
    }
    return "?";
}

// The caps the driver's detection gave, put back between paths and at the end.
struct DetectedCaps {
    uint32_t chip = rdr_caps.chip;
    uint32_t flags = rdr_caps.rdrCapsFlags;
    int units = rdr_caps.numTexUnits;
    void restore() const {
        rdr_caps.chip = chip;
        rdr_caps.rdrCapsFlags = flags;
        rdr_caps.numTexUnits = units;
    }
};

// Frees every path's programs.
inline void renderPathsReset() {
    rtR200ProgramsReset();
    rtTexEnvProgramsFree();
    rtShaderSetsReset();
    rtShaderReset();
    rtDrawStateReset();
}

// False when the driver lacks what the path needs.
inline bool selectRenderPath(RenderPath path, const DetectedCaps& detected) {
    const PlatGlApi& gl = platGl();
    // Programs of an earlier path may still be on behind the state cache.
    gl.Disable(GL_FRAGMENT_PROGRAM_ARB);
    gl.Disable(GL_VERTEX_PROGRAM_ARB);
    if (gl.extensionSupported("GL_ATI_fragment_shader")) gl.Disable(GL_FRAGMENT_SHADER_ATI);
    renderPathsReset();
    detected.restore();
    switch (path) {
    case RenderPath::Detected:
        break;
    case RenderPath::ArbFpNoSets:
    case RenderPath::ArbFp:
    case RenderPath::ArbFpCg:
        if (!gl.extensionSupported("GL_ARB_fragment_program")) return false;
        rdr_caps.chip = kRdrChipArbVp | kRdrChipArbFp;
        rdr_caps.numTexUnits = 16;
        rdr_caps.rdrCapsFlags |= kRdrCapsVertexPrograms;
        break;
    case RenderPath::R200:
        if (!gl.extensionSupported("GL_ATI_fragment_shader")) return false;
        rdr_caps.chip = kRdrChipArbVp | kRdrChipR200;
        rdr_caps.numTexUnits = 4;
        break;
    case RenderPath::TexEnv:
        if (!gl.extensionSupported("GL_ARB_texture_env_combine")) return false;
        rdr_caps.chip = kRdrChipTexEnvCombine;
        rdr_caps.numTexUnits = 3;
        break;
    }
    WCW_ReadState();
    WCW_ResetState();
    rtDrawStateReset();
    if (path == RenderPath::ArbFp || path == RenderPath::ArbFpCg) {
        testing::internal::CaptureStdout();
        rdrQueue4(RDRCMD_SET_SHADER_MODE, path == RenderPath::ArbFpCg ? 1 : 0);
        rdrQueueFlush();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.find("Shader Compilation failure"), std::string::npos) << out;
    } else if (path == RenderPath::R200) {
        rtBuildR200Programs();
    } else if (path == RenderPath::TexEnv) {
        rtLoadTexEnvPrograms();
    }
    return gl.GetError() == GL_NO_ERROR;
}

// A GL test that draws on its own thread on the program paths: the renderer's settings and
// shader hooks, the game's shader files, and at the end every path's programs freed and the
// driver's own caps put back.
class RenderPathFixture : public GlFixture {
protected:
    RenderPathFixture() { threaded_ = false; }
    void SetUp() override {
        GlFixture::SetUp();
        if (!window_) return;
        detected_ = DetectedCaps{};
        settings_.rendererState = &ready_;
        rtSetSettings(settings_);
        RtHooks hooks = rtHooks();
        rtShaderInstallHooks(&hooks);
        rtSetHooks(hooks);
        rtSetShaderPath(VTR_SOURCE_DIR "/data/");
    }
    void TearDown() override {
        if (window_) {
            rtSetBlendMode(blendModeMake(kBlendModeModulate, 0), true);
            renderPathsReset();
            detected_.restore();
        }
        GlFixture::TearDown();
    }

    RtSettings settings_{};
    uint32_t ready_ = 1;
    DetectedCaps detected_;
};

}  // namespace vtrtest
