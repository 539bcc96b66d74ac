// The frame's own 2-D stage drawn on the driver over the tests' clear colour, read back; and the
// fixture that runs the overlay pass there with the interface's widgets.
#pragma once

#include <cstdint>
#include <vector>

#include "../../ui/gl/uigl.h"
#include "devtools/devfixture.h"
#include "app/services.h"
#include "devtools/entdebug.h"
#include "graphics/gfxframe.h"
#include "renderer/rdroverlay.h"
#include "widgets/install.h"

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

// The overlay pass as the frame's 2-D stage, its text through the renderer's screen text, the
// widgets installed; the frame hooks, the pass's steps and the widgets come back afterwards.
template <class Base>
class OverlayGl : public uigl::GlUi<Base> {
protected:
    void SetUp() override {
        uigl::GlUi<Base>::SetUp();
        if (!this->ready()) return;
        this->useWhiteDefault();
        savedFrame_ = gfxUpperHooks();
        savedSteps_ = entDebugSteps();
        savedWidgets_ = svcWidgets();
        gfxUpperHooks().debugOverlay2D = &displayDebugUI;
        gfxUpperHooks().fontRender = &rdrDrawScreenText;
        widgetsInstall();
    }
    void TearDown() override {
        if (this->ready()) {
            gfxUpperHooks() = savedFrame_;
            entDebugSteps() = savedSteps_;
            svcSetWidgets(savedWidgets_);
        }
        uigl::GlUi<Base>::TearDown();
    }
    GfxUpperHooks savedFrame_{};
    EntDebugSteps savedSteps_{};
    WidgetServices savedWidgets_{};
};

}  // namespace devtest
