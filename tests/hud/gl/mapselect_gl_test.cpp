// The map select window drawn on the driver with the box-glyph face: a door's destinations as the
// server writes them (a titled list of link rows and the Cancel row) on the window's opaque frame.
#include "../../ui/gl/uigl.h"

#include <string>

#include "font/smffixture.h"
#include "hud/mapselect.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uifont.h"
#include "ui/uiframe.h"
#include "ui/uiwindows.h"
#include "widgets/uimouse.h"

namespace {

class MapSelectGl : public uigl::GlUi<smftest::SmfFixture> {
protected:
    void SetUp() override {
        GlUi::SetUp();
        if (!ready()) return;
        saved_ = defaultFont;
        defaultFont = mono_;
        useWhiteDefault();
        char frames[10][64];
        frameTextureNames(kFrameModeNormal, 3, 10, frames);  // the window's frame
        for (int i = 0; i < 8; ++i) art(frames[i], 10, 10);
        art(frames[8], 1, 10);
        art(frames[9], 10, 1);
        mapSelectResetForTests();
        mapSelectInstall();
        mouseSetFrameForTests(nullptr, 0, 5, 5);
    }
    void TearDown() override {
        if (ready()) {
            windowSetMode(kWdwMapSelect, kWdwClosed);
            mapSelectResetForTests();
            defaultFont = saved_;
        }
        GlUi::TearDown();
    }
    TTDrawContext saved_{};
};

TEST_F(MapSelectGl, TheDestinationListOnItsOpaqueFrame) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    mapSelectSetText(
        "<font outline=0 color=#32ff5d><b><span align=center>VERAVIRI LINE</span></b></font><br>"
        "<table><tr><td><a href='cmd:enterdoorvolume Veraviri_Docks'>DOCKS</a></td></tr>"
        "<tr><td><a href='cmd:enterdoorvolume Veraviri_Hall'>HALL</a></td></tr>"
        "<tr><td><a href='cmd:enterdoor 0 0 0 -1'>CANCEL</a></td></tr></table>");
    windowSetMode(kWdwMapSelect, kWdwOpen);
    WindowState* w = windowState(kWdwMapSelect);
    w->base.scale = 1;
    w->base.colour = 0x4060a0ffu;
    w->base.backColour = 0x10204000u;  // transparent: the list's frame is drawn opaque anyway
    w->saved = w->ownColour = 1;
    windowSetDims(kWdwMapSelect, 312, 184, 400, 300);
    float x = 0, y = 0, z = 0, wd = 0, ht = 0, sc = 1;
    uint32_t colour = 0, back = 0;
    ASSERT_TRUE(windowGetDims(kWdwMapSelect, &x, &y, &z, &wd, &ht, &sc, &colour, &back));
    spriteListReset();
    mapSelectWindow();
    const std::vector<uint8_t> rgba = uigl::drawFrame(gl_, 0x182030);
    // The frame's fill inside the window is the opaque back colour, not the scene behind it.
    const uint32_t inside = uigl::pixelAt(rgba, int(x + wd - 30), int(y + ht - 30));
    EXPECT_TRUE(uigl::nearRgb(inside, 0x102040)) << std::hex << inside;
    bool text = false;
    for (int py = int(y); py < int(y + 80); ++py)
        for (int px = int(x); px < int(x + wd); ++px) text |= uigl::nearRgb(uigl::pixelAt(rgba, px, py), 0x32ff5d);
    EXPECT_TRUE(text) << "the title in its colour";
    EXPECT_TRUE(vtrtest::matchesGolden("hud_map_select_list", rgba, uigl::kWidth, uigl::kHeight));
}

}  // namespace
