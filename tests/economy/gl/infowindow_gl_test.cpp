// The info window drawn on the driver in the invented monospaced face: a framed portrait in the
// header band of the joined frame, the name, title and second line beside it, the strip of three
// pages and the selected page's text, matched against its golden.
#include "../../ui/gl/uigl.h"
#include "economygl.h"

#include "app/mainloop.h"
#include "economy/infowin.h"
#include "font/smffixture.h"
#include "ui/uiart.h"
#include "ui/uiframe.h"
#include "ui/uifont.h"
#include "ui/uiwindows.h"
#include "widgets/uimouse.h"
#include "widgets/uitabcontrol.h"

#include <string>

namespace {

using namespace uitest;

constexpr uint32_t kFrameColour = 0x4060a0ffu;
constexpr uint32_t kBackColour = 0x102040ffu;
constexpr uint32_t kPortrait = 0xe08020ffu;

class InfoWindowGl : public uigl::GlUi<smftest::SmfFixture> {
protected:
    static InfoWindowGl* current;
    void SetUp() override {
        GlUi::SetUp();
        if (!ready()) return;
        current = this;
        startScreen(MENU_GAME);
        faces_.use(mono_);
        uiTextSetSeam(uigl::defaultFaceTextSeam());
        joinedFrameArt(10, 10);
        frameArt(kFrameModeFlat, 1, 4, 4);  // the portrait's backdrop
        art("Frame_3px_vert.tga", 3, 8);
        art("Frame_3px_horiz.tga", 8, 3);
        for (const char* side : {"L", "MID", "R"}) {
            art(std::string("map_tab_active_") + side + ".tga", 8, 16);
            art(std::string("map_tab_inactive_") + side + ".tga", 8, 16);
        }
        art("Veraviri_Portrait", 32, 64);
        uiArtSetLookup(&paintedArt);
        uiTabControlSetClock([] { return 1000u; });
        info_Clear();
        infoDrawResetForTests();
        economygl::openWindow(kInfoWindow, kFrameColour, kBackColour, 200, 120, 460, 360);
    }
    void TearDown() override {
        if (ready()) {
            info_Clear();
            infoDrawResetForTests();
            uiTabControlResetForTests();
            windowSetMode(kInfoWindow, kWdwModeNone);
            faces_.restore();
        }
        current = nullptr;
        GlUi::TearDown();
    }
    static AtlasTex* paintedArt(const char* name) {
        AtlasTex* tex = fakeArt(name);
        if (!tex || tex->data || !current) return tex;
        current->paint(tex, std::string(name) == "Veraviri_Portrait" ? kPortrait : 0xffffffffu);
        return tex;
    }
    std::vector<uint8_t> frame() {
        mouseSetFrameForTests(nullptr, 0, 0, 0);
        TIMESTEP = 1;
        spriteListReset();
        windowSetCurrent(kInfoWindow);
        infoWindow();
        return uigl::drawFrame(gl_, 0x182030);
    }
    economygl::MonoFaces faces_;
};
InfoWindowGl* InfoWindowGl::current = nullptr;

TEST_F(InfoWindowGl, APlayersHeaderPagesAndTextDrawTheirGoldenPicture) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    infoDrawState().literal = kInfoLiteralName | kInfoLiteralTitle | kInfoLiteralSecond;
    infoSetHeader(uiArt("Veraviri_Portrait"), "Level 20", "Veraviri Quillan", "Science Blaster");
    infoDrawState().literal = kInfoLiteralName;
    infoDrawState().framedPortrait = true;
    info_AddPage("Stats", "Strength 12\nSpeed 9", true);
    info_AddPage("Badges", "badge", false);
    info_AddPage("Notes", "Ovarendi", false);
    frame();  // the first open frame lays the header out
    const std::vector<uint8_t> rgba = frame();
    const float header = infoState().headerHeight;
    EXPECT_GE(header, 75.0f);
    EXPECT_EQ(infoState().selectedPage, 0);
    const struct {
        int x, y;
        uint32_t rgb;
    } probes[] = {
        {200 + 24 + 16, int(120 + header / 2), kPortrait >> 8},        // the portrait, centred in its column
        {200 + 24 - 1, int(120 + header / 2), 0x000000},                // its flat backdrop
        {200 + 24 - 2, int(120 + header / 2), kFrameColour >> 8},      // and the backdrop's border
        {201, 300, kFrameColour >> 8},                                   // the frame's left side
        {200 + 300, int(120 + header - 1), kFrameColour >> 8},          // the bar under the header band
        {100, 100, 0x182030},                                            // outside
    };
    for (const auto& p : probes)
        EXPECT_TRUE(uigl::nearRgb(uigl::pixelAt(rgba, p.x, p.y), p.rgb))
            << p.x << "," << p.y << " " << std::hex << uigl::pixelAt(rgba, p.x, p.y);
    EXPECT_TRUE(vtrtest::matchesGolden("economy_info_window", rgba, uigl::kWidth, uigl::kHeight));
}

}  // namespace
