// A yes/no dialog with two check rows drawn on the driver from flat art of exact sizes: the
// frame around it, its ticked and empty boxes above the bottom edge and its two buttons above
// the boxes, through the dialog step, the sprite list and the renderer's flush.
#include "../../ui/gl/uigl.h"
#include "../dialogground.h"

#include "app/mainloop.h"
#include "ui/uiwindows.h"
#include "widgets/uidialog.h"
#include "widgets/uiscrollbar.h"

#include <string>

namespace {

using namespace uitest;

class DialogGl : public uigl::GlUi<ArtFixture> {
protected:
    static DialogGl* current;
    void SetUp() override {
        GlUi::SetUp();
        if (!ready()) return;
        current = this;
        useWhiteDefault();
        menu(MENU_GAME);
        ground_.lay();
        char names[10][64];
        frameTextureNames(kFrameModeNormal, 3, 10, names);
        for (int i = 0; i < 8; ++i) art(names[i], 16, 16);
        art(names[8], 3, 16);
        art(names[9], 16, 3);
        art("Context_checkbox_empty.tga", 12, 12);
        art("Context_checkbox_filled.tga", 12, 12);
        for (const char* piece : {"L", "MID", "R"})
            for (const char* layer : {"highlight", "meat", "shadow", "dropshadow"})
                art(std::string("GenericButton_rest_") + piece + "_" + layer + ".tga", piece[0] == 'M' ? 4 : 10, 20);
        uiArtSetLookup(&paintedArt);
    }
    void TearDown() override {
        if (ready()) ground_.clear();
        current = nullptr;
        GlUi::TearDown();
    }
    // Flat art: the frame's fill and corners white (tinted by the window's colours), the empty
    // box grey, the ticked one green, the button's body light blue and its other layers clear.
    static AtlasTex* paintedArt(const char* name) {
        AtlasTex* tex = fakeArt(name);
        if (!tex || tex->data || !current) return tex;
        const std::string n = name;
        if (n == "Context_checkbox_filled.tga") current->paint(tex, 0x30d040ffu);
        else if (n == "Context_checkbox_empty.tga") current->paint(tex, 0x808080ffu);
        else if (n.find("GenericButton_rest_") == 0) current->paint(tex, n.find("meat") != std::string::npos ? 0xa0c0ffffu : 0x00000000u);
        else current->paint(tex, 0xffffffffu);
        return tex;
    }
    widgettest::DialogGround ground_;
};
DialogGl* DialogGl::current = nullptr;

TEST_F(DialogGl, AYesNoDialogWithCheckRowsDrawsItsGoldenPicture) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    static uint8_t first = 1, second = 0;
    static DialogCheckBox rows[2] = {{"DeclineVeraviriGifts", &first, nullptr}, {"PromptVeraviri", &second, nullptr}};
    dialogQueue("Veraviri invites you", DIALOG_YES_NO, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                DLGFLAG_LITERAL_TEXT, nullptr, rows, 2, 0, 0, nullptr);
    for (int i = 0; i < 14; ++i) {
        mouseSetFrameForTests(nullptr, 0, 0, 0);
        uiMouseCaptured = 0;
        spriteListReset();
        dialogDisplay();
    }
    ASSERT_EQ(windowGetMode(kWdwDialog), kWdwOpen);
    const WindowState& w = *windowState(kWdwDialog);
    const int left = w.base.x, top = w.base.y, bottom = w.base.y + w.base.height;
    const std::vector<uint8_t> rgba = uigl::drawFrame(gl_, 0x182030);
    const int boxX = left + 13 + 6;
    const uint32_t firstRow = uigl::pixelAt(rgba, boxX, bottom - 6 - 16 + 6);
    const uint32_t secondRow = uigl::pixelAt(rgba, boxX, bottom - 6 - 32 + 6);
    // The boxes are tinted with the dock window's colour; ticked green shows through.
    EXPECT_NE(firstRow, secondRow) << std::hex << firstRow << " " << secondRow;
    EXPECT_GT(firstRow >> 8 & 0xff, firstRow >> 16 & 0xff) << std::hex << firstRow << ": the ticked row is green";
    // The buttons sit above the rows, at a third and two thirds of the width.
    const int buttonY = bottom - (16 * 2 + 19);
    const uint32_t yes = uigl::pixelAt(rgba, left + w.base.width / 3, buttonY);
    const uint32_t between = uigl::pixelAt(rgba, left + w.base.width / 2, buttonY);
    EXPECT_NE(yes, between) << std::hex << yes << " " << between;
    EXPECT_NE(uigl::pixelAt(rgba, left + w.base.width / 2, top + 20), 0x182030u) << "the frame's fill";
    EXPECT_TRUE(uigl::nearRgb(uigl::pixelAt(rgba, left - 10, top + 20), 0x182030)) << "nothing outside it";
    EXPECT_TRUE(vtrtest::matchesGolden("widgets_dialog_checks", rgba, uigl::kWidth, uigl::kHeight));
}

}  // namespace
