// The costume colour panel's palette grid drawn on the driver: 23 palette colours in rows of ten
// on flat white swatches, the hovered swatch larger and the current colour framed, matched
// against its golden.
#include "../../ui/gl/uigl.h"

#include "app/mainloop.h"
#include "charcreate/costumecolors.h"
#include "core/earray.h"
#include "costume/costume.h"
#include "costume/costumemenu.h"
#include "ui/uiart.h"
#include "widgets/uimouse.h"

#include <string>
#include <vector>

namespace {

using namespace uitest;

class ColorGridGl : public uigl::GlUi<ArtFixture> {
protected:
    static ColorGridGl* current;
    void SetUp() override {
        GlUi::SetUp();
        if (!ready()) return;
        current = this;
        startScreen(MENU_COSTUME);
        art("costume_color_ring_background_square", 25, 25);
        art("costume_color_selected_3d_square", 27, 27);
        art("costume_color_selected_square", 23, 23);
        uiArtSetLookup(&paintedArt);
        costumeColorsResetForTests();
        TIMESTEP = 1;
        for (int i = 0; i < 23; ++i) {
            colours_.push_back(PaletteColor{{float(i * 11), float(255 - i * 11), float((i * 53) % 256)}});
        }
        for (PaletteColor& c : colours_) eaPush(&palette_.colors, &c);
    }
    void TearDown() override {
        eaDestroy(&palette_.colors);
        if (ready()) costumeColorsResetForTests();
        current = nullptr;
        GlUi::TearDown();
    }
    // The swatch flat white, the selection squares a dark frame.
    static AtlasTex* paintedArt(const char* name) {
        AtlasTex* tex = fakeArt(name);
        if (!tex || tex->data || !current) return tex;
        const bool frame = std::string(name).find("selected") != std::string::npos;
        current->paint(tex, frame ? 0x202020ffu : 0xffffffffu);
        return tex;
    }
    std::vector<PaletteColor> colours_;
    ColorPalette palette_{};
};
ColorGridGl* ColorGridGl::current = nullptr;

uint32_t rgbOf(const PaletteColor& c) {
    return uint32_t(c.rgb[0]) << 16 | uint32_t(c.rgb[1]) << 8 | uint32_t(c.rgb[2]);
}

TEST_F(ColorGridGl, ThePaletteGridDrawsItsGoldenPicture) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    const float x = 512, y = 300;
    const uint32_t currentColour = costumeMenu_ColorKey(&colours_[12]);
    // The grid fades in over two frames before it is settled.
    for (int frame = 0; frame < 3; ++frame) {
        mouseSetFrameForTests(nullptr, 0, int(x - 112.5f + 25 * 0.92f * 3), int(y + 25 * 0.92f));
        spriteListReset();
        costumePaletteGrid(x, y, 1, &palette_, currentColour, true);
    }
    const std::vector<uint8_t> rgba = uigl::drawFrame(gl_, 0x000000);
    // Entry 4 (row 0, column 4) in its own colour; entry 22 opens the third row.
    EXPECT_TRUE(uigl::nearRgb(uigl::pixelAt(rgba, int(x - 112.5f + 25 * 0.92f * 4), int(y)),
                              rgbOf(colours_[4])))
        << "entry 4";
    EXPECT_TRUE(uigl::nearRgb(uigl::pixelAt(rgba, int(x - 112.5f + 25 * 0.92f * 2), int(y + 2 * 25 * 0.92f)),
                              rgbOf(colours_[22])))
        << "entry 22";
    EXPECT_TRUE(vtrtest::matchesGolden("charcreate_color_grid", rgba, uigl::kWidth, uigl::kHeight));
}

}  // namespace
