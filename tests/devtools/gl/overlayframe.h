// The frame's own 2-D stage drawn on the driver over the tests' clear colour, read back.
#pragma once

#include <cstdint>
#include <vector>

#include "../../ui/gl/uigl.h"
#include "devtools/devfixture.h"
#include "devtools/entdebug.h"
#include "graphics/gfxframe.h"
#include "renderer/rdroverlay.h"

namespace devtest {

template <class Gl>
std::vector<uint8_t> drawOverlayFrame(Gl& gl) {
    rdrQueueCmd(RDRCMD_SET_DEFAULT_STATE);
    vtrtest::queueViewport(0, 0, uigl::kWidth, uigl::kHeight, false);
    vtrtest::queueClear(0.09f, 0.12f, 0.19f);
    uiInstallSpriteFlush();
    gfxDraw2DStuffPost3D(0);
    std::vector<uint8_t> rgba = gl.readRgba(0, 0, uigl::kWidth, uigl::kHeight);
    gl.swap();
    return rgba;
}

// The overlay pass as the frame's 2-D stage draws it on the driver, with white for untextured
// boxes; the frame's hooks and the pass's steps are given back afterwards.
class OverlayGl : public uigl::GlUi<DevFixture> {
protected:
    void SetUp() override {
        GlUi::SetUp();
        if (!ready()) return;
        useWhiteDefault();
        savedFrame_ = gfxUpperHooks();
        savedSteps_ = entDebugSteps();
        gfxUpperHooks().debugOverlay2D = &displayDebugUI;
        gfxUpperHooks().fontRender = &rdrDrawScreenText;
    }
    void TearDown() override {
        if (ready()) {
            gfxUpperHooks() = savedFrame_;
            entDebugSteps() = savedSteps_;
        }
        GlUi::TearDown();
    }
    GfxUpperHooks savedFrame_{};
    EntDebugSteps savedSteps_{};
};

}  // namespace devtest
