// The developer overlay drawn on the driver through the frame's own 2-D stage: the debug menu
// open over a block of caret-coded debug text (palette and ^# colours, a gauge, tab stops, a
// rule and small text) that reaches under the menu's panel.
#include "../../ui/gl/uigl.h"
#include "devtools/devfixture.h"
#include "devtools/gl/overlayframe.h"
#include "devtools/devtoolswriter.h"

#include "graphics/gfxframe.h"
#include "renderer/rdroverlay.h"

namespace {

using devtest::world;

constexpr int kTextX = 300, kTextY = 330;

void printSample() {
    entDebugPrintColoredText(
        "^2Veraviri ^0ready\t^4Quillo ^b7/10b\n"
        "^#(255,64,64)Ember^d\t^t30t\t^7gauge ^b25b\n"
        "^l200l\n"
        "^5blue ^1red ^3rose\t^8cyan\n"
        "^s^9small text under the menu^n",
        kTextX, kTextY, 1.5f, 16, -1, 0, 255, nullptr);
}

class DebugOverlayGl : public devtest::OverlayGl<devtest::DevFixture> {
protected:
    void SetUp() override {
        OverlayGl::SetUp();
        if (ready()) entDebugSteps().entDebugInfoText = &printSample;
    }
};

TEST_F(DebugOverlayGl, TheMenuOpenOverCaretCodedText) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    Packet* menu = received([](Packet* out) { devtest::writeMenu(out, devtest::sampleMenu(), ""); });
    debugMenuLoad(menu);
    pktFree(menu);
    world().now += 200;  // past the opening slide
    world().frame = 4;
    world().mouseX = 900;
    debugMenuState().selected = 2;
    debugMenuState().keyboardMoved = true;
    debugMenuState().lastMouseX = world().mouseX;
    debugMenuState().lastMouseY = world().mouseY;

    const std::vector<uint8_t> rgba = devtest::drawOverlayFrame(gl_);

    // The first line's green word over the menu's panel (the text lies on the boxes), the
    // gauges' light frames right of the tab stop, and the panel's own colour beside the text.
    const int top = uigl::kHeight - kTextY;
    EXPECT_TRUE(uigl::boxShows(rgba, kTextX, top - 20, kTextX + 80, top + 4, 0x88ff99)) << "^2 text on the panel";
    bool grey = false;  // the frame's light grey, whatever the panel under it
    for (int y = top - 20; y < top + 30; ++y)
        for (int x = 880; x < 960; ++x) {
            const uint32_t p = uigl::pixelAt(rgba, x, y);
            grey |= (p >> 16 & 0xff) > 0xa0 && (p >> 8 & 0xff) > 0xa0 && (p & 0xff) > 0xa0;
        }
    EXPECT_TRUE(grey) << "a gauge's frame";
    EXPECT_FALSE(uigl::nearRgb(uigl::pixelAt(rgba, 200, 400), 0x171f30)) << "the panel covers the clear colour";
    EXPECT_TRUE(vtrtest::matchesGolden("devtools_debug_menu_over_text", rgba, uigl::kWidth, uigl::kHeight));
}

}  // namespace
