// The creator's step bar, its Next and Back buttons and a check bar drawn on the driver in each
// skin over flat white art: the tabs' palettes, the hovered tab's growth, the flashing tab and
// the skin's check-bar colours, matched against their goldens.
#include "../../ui/gl/uigl.h"

#include "app/mainloop.h"
#include "charcreate/creation.h"
#include "charcreate/creatorwidgets.h"
#include "charcreate/uiutilmenu.h"
#include "core/language/menumessages.h"
#include "ui/uiart.h"
#include "widgets/uimouse.h"

#include <string>

namespace {

using namespace uitest;

class StepBarGl : public uigl::GlUi<ArtFixture>, public ::testing::WithParamInterface<int> {
protected:
    static StepBarGl* current;
    void SetUp() override {
        GlUi::SetUp();
        if (!ready()) return;
        current = this;
        savedSkin_ = menuMessagesGetUiSkin();
        savedColours_ = creationSkinColors;
        startScreen(MENU_ORIGIN);
        for (const char* t : {"toptab_0", "toptab_1", "toptab_2", "toptab_3"}) art(t, 110, 56);
        for (int i = 0; i < 3; ++i) {
            art("arrowtab_tip_" + std::to_string(i), 24, 44);
            art("arrowtab_mid_" + std::to_string(i), 8, 44);
            art("arrowtab_end_" + std::to_string(i), 16, 44);
        }
        art("background.tga", 1024, 768);
        uiArtSetLookup(&paintedArt);
        creationResetForTests();
        creatorWidgetsResetForTests();
        TIMESTEP = 1;
    }
    void TearDown() override {
        if (ready()) {
            creationResetForTests();
            creatorWidgetsResetForTests();
            // The skin and its colours as found (at the program's start the colours are unset).
            menuMessagesSetUiSkin(savedSkin_);
            creationSkinColors = savedColours_;
        }
        current = nullptr;
        GlUi::TearDown();
    }
    // Everything flat white but the backdrop, which is dark so the tints show.
    static AtlasTex* paintedArt(const char* name) {
        AtlasTex* tex = fakeArt(name);
        if (!tex || tex->data || !current) return tex;
        current->paint(tex, std::string(name) == "background.tga" ? 0x101010ffu : 0xffffffffu);
        return tex;
    }
    int savedSkin_ = 0;
    CreationSkinColors savedColours_{};
};
StepBarGl* StepBarGl::current = nullptr;

TEST_P(StepBarGl, TheStepBarAndButtonsDrawTheirGoldenPicture) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    menuMessagesSetUiSkin(GetParam());
    uiSetSkinColors();
    static const SelectionEntry origin{};
    creation().origin = &origin;
    creationTabFlash = 1u << MENU_COSTUME;
    mouseSetFrameForTests(nullptr, 0, 82 + 124 * 2, 40);
    spriteListReset();
    drawCreationScreenBase(kNavNew);
    drawNextBackButtons(0, 0, nullptr);
    drawNextBackButtons(1, 1, nullptr);
    drawCheckBar(100, 600, 10, 2, 300, nullptr, true, true, false, false, false, nullptr);
    drawCheckBar(100, 660, 10, 2, 300, nullptr, false, true, true, false, false, nullptr);
    creationFrameTidy();
    const std::vector<uint8_t> rgba = uigl::drawFrame(gl_, 0x000000);
    EXPECT_TRUE(uigl::nearRgb(uigl::pixelAt(rgba, 50, 741), 0xFBCF31)) << "Back's top layer";
    EXPECT_FALSE(uigl::nearRgb(uigl::pixelAt(rgba, 969, 741), 0xFBCF31)) << "a disabled Next is grey";
    EXPECT_TRUE(uigl::nearRgb(uigl::pixelAt(rgba, 500, 300), 0x101010)) << "the backdrop";
    EXPECT_TRUE(vtrtest::matchesGolden("charcreate_stepbar_skin" + std::to_string(GetParam()), rgba, uigl::kWidth,
                                       uigl::kHeight));
}

INSTANTIATE_TEST_SUITE_P(Skins, StepBarGl, ::testing::Values(0, 1, 2));

}  // namespace
