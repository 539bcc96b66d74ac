// An edit box drawn on the driver in the interface's own fonts (the free stand-ins): Latin and
// CJK text, an input method's composition inserted and underlined, the caret arrow after it and
// the language indicator at the box's left, matched against its golden picture.
#include "uigl.h"

#include "file/file.h"
#include "font/ttfont.h"
#include "font/ttsize.h"
#include "graphics/gfxframe.h"
#include "platform/media/events.h"
#include "ui/uifont.h"
#include "widgets/uiedit.h"
#include "widgets/uiime.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

class EditBoxPicture : public uigl::GlUi<uitest::ArtFixture> {
protected:
    void SetUp() override {
        GlUi::SetUp();
        if (!ready()) return;
        faces_.install();
        imeResetForTests();
    }
    void TearDown() override {
        if (ready()) {
            faces_.remove();
        }
        GlUi::TearDown();
    }
    uigl::StandInFaces faces_;
};

TEST_F(EditBoxPicture, CjkTextWithAComposition) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    if (!faces_.installed) GTEST_SKIP() << "a font package is missing";
    menu(MENU_GAME);
    useWhiteDefault();
    char names[10][64];
    frameTextureNames(kFrameModeFlat, 3, 10, names);
    for (int i = 0; i < 8; ++i) art(names[i], 16, 16);
    art(names[8], 3, 16);
    art(names[9], 16, 3);
    art(kEditCursorArt, 8, 8);
    for (int i = 0; i < 10; ++i) paint(uitest::fakeArt(names[i]), 0xffffffff);
    paint(uitest::fakeArt(kEditCursorArt), 0xffd040ff);
    paint(uitest::fakeArt("white"), 0xffffffff);
    frameTimeStep = 0;  // the caret stays in its first, visible phase

    UIEdit* box = uiEditCreateWithFont(nullptr, "Veraviri \xe6\xbc\xa2\xe5\xad\x97", 200, 0, nullptr);
    uiEditSetOuterBox(box, 100, 100, 400, 60);
    box->z = 50;
    ASSERT_EQ(uiEditTakeFocus(box), 1);
    PlatEvent e = {};
    e.kind = PlatEventKind::TextEditing;
    std::snprintf(e.text, sizeof e.text, "%s", "\xe3\x81\x8b\xe3\x81\xaa");  // かな
    ASSERT_TRUE(uiImeWindowProc(&e));
    // The first frame measures the indicator and moves the text right; the second draws it so.
    uiEditProcess(box);
    spriteListReset();
    uiEditProcess(box);
    ASSERT_TRUE(box->lines[0]->highlightOn);
    EXPECT_GT(box->margin, 0.0f);
    const std::vector<uint8_t> rgba = uigl::drawFrame(gl_);
    // The underline runs under the composition only, at the line's bottom.
    const int underlineY = int(box->textBox[1]) + box->lineHeight;
    const float start = ttFontGetStringBox(box->lines[0]->highlightStart, box->lines[0]->text.data(), &box->font, 1, 1);
    const int midComposition = int(box->textBox[0] + start) + 8;
    EXPECT_TRUE(uigl::nearRgb(uigl::pixelAt(rgba, midComposition, underlineY), 0xffffff)) << midComposition;
    EXPECT_TRUE(uigl::nearRgb(uigl::pixelAt(rgba, int(box->textBox[0]) + 2, underlineY + 1), 0x000000));
    EXPECT_TRUE(vtrtest::matchesGolden("ui_editbox_cjk", rgba, uigl::kWidth, uigl::kHeight));
    uiEditReturnFocus(box);
    uiEditDestroy(box);
}

}  // namespace
