// The enhancement management screen in combine mode drawn on the driver: the darkened columns,
// the chosen power's row in the panel with its slots, the first and second enhancements in
// their rings, the chance, the Combine and Reset buttons, the instruction bar and the raised
// inventory strip; matched against its golden.
#include "../../ui/gl/uigl.h"
#include "../managefixture.h"
#include "economygl.h"

#include "app/mainloop.h"
#include "core/language/msgformat.h"
#include "economy/enhcombine.h"
#include "economy/enhicon.h"
#include "economy/enhmanage.h"
#include "font/smffixture.h"
#include "ui/uiart.h"
#include "ui/uimenu.h"
#include "widgets/uimouse.h"
#include "widgets/uitabcontrol.h"

#include <map>
#include <string>
#include <vector>

namespace {

using namespace uitest;

constexpr uint32_t kClear = 0x182030;
constexpr uint32_t kScience = 0x3070e0ffu;

class EnhManageGl : public economygl::ChromeGl, public managetest::ManagePlayer {
protected:
    static EnhManageGl* current;
    void SetUp() override {
        ChromeGl::SetUp();
        if (!ready()) return;
        current = this;
        useChrome(MENU_COMBINE_SPEC);
        for (const char* half : {"E_orgin_scientific_L.tga", "E_orgin_scientific_R.tga"}) art(half, 20, 40);
        art("E_Icon_Damage.tga", 24, 24);
        art("E_Number_Frame_2digit.tga", 20, 10);
        art("EnhncTray_Ring.tga", 36, 36);
        art("EnhncTray_Ring_highlight.tga", 36, 36);
        art("EnhncTray_RingHole.tga", 30, 30);
        art("EnhncComb_result_ring.tga", 60, 60);
        art("EnhncComb_instruction_ring.tga", 64, 64);
        art("EnhncComb_instruction_streak_MID.tga", 8, 24);
        art("EnhncComb_plus.tga", 24, 24);
        art("EnhncComb_equals.tga", 24, 24);
        art("EnhncTray_tray_L.tga", 40, 60);
        art("EnhncTray_tray_MID.tga", 8, 60);
        art("EnhncTray_tray_R.tga", 40, 60);
        art("trade_TrashIcon_rest.tga", 32, 32);
        paintArtWith(&colourOf);
        uiTabControlSetClock([] { return 1000u; });
        make();
        EconomyHooks h = economyHooks();
        h.atlasTexture = &fakeArtPainted;
        h.drawEnhancement = &drawEnhancement;
        economySetHooks(h);
        TIMESTEP = 1;
    }
    void TearDown() override {
        if (ready()) {
            unmake();
            uiTabControlResetForTests();
        }
        current = nullptr;
        ChromeGl::TearDown();
    }
    static AtlasTex* fakeArtPainted(const char* name) { return uiArt(name); }
    static uint32_t colourOf(const std::string& name) {
        static const std::map<std::string, uint32_t> colours = {
            {"E_orgin_scientific_L.tga", kScience}, {"E_orgin_scientific_R.tga", kScience},
            {"E_Icon_Damage.tga", 0xf0f0f0ffu},     {"E_Number_Frame_2digit.tga", 0x202020ffu},
            {"EnhncComb_result_ring.tga", 0xffffffffu}, {"trade_TrashIcon_rest.tga", 0xc0c0c0ffu}};
        const auto found = colours.find(name);
        return found != colours.end() ? found->second : 0xffffffffu;
    }
    std::vector<uint8_t> frame() {
        mouseSetFrameForTests(nullptr, 0, 1, 1);
        spriteListReset();
        combineSpecMenu();
        return uigl::drawFrame(gl_, kClear);
    }
};
EnhManageGl* EnhManageGl::current = nullptr;

TEST_F(EnhManageGl, TheCombinePanelOverTheScreenDrawsItsGoldenPicture) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    Boost* first = slot(0, 24);
    slot(1, 20);
    stock(2, 29);
    stock(30, 12);  // a locked slot: the strip shows it grey on page 4
    combineSpecEnterCombineMode(power, 16, 85);
    combineEvaluate(&c);
    ASSERT_TRUE(combineChooseFirst(&c, first, 100, 100, 0.5f));
    combineEvaluate(&c);
    ASSERT_TRUE(combineChooseSecond(&c, c.boosts[2], 100, 500, 0.7f, true));
    CombineState& g = combineState();
    g.fade = 240;
    for (int i = 0; i < 40; ++i) frame();
    g.countdown = 0;
    ASSERT_EQ(g.state, kCombineChooseSecond);
    EXPECT_EQ(manageState().stripY, kStripCombine);
    const std::vector<uint8_t> rgba = frame();
    // The first in its ring: the science half below and left of the type icon.
    EXPECT_TRUE(uigl::nearRgb(uigl::pixelAt(rgba, 354, 330), kScience >> 8)) << std::hex << uigl::pixelAt(rgba, 354, 330);
    EXPECT_TRUE(vtrtest::matchesGolden("economy_manage_combine", rgba, uigl::kWidth, uigl::kHeight));
}

}  // namespace
