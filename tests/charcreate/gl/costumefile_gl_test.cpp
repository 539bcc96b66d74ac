// The costume files' two screens drawn on the driver over flat art and the editor's invented
// menu: the save screen with a typed name and its path line, and the load screen listing three
// files with one chosen whose colour is outside the palette (its message and the force-load box),
// each matched against its golden.
#include "costumeglfixture.h"

#include "charcreate/costumefile.h"
#include "charcreate/costumeload.h"
#include "charcreate/costumesave.h"
#include "core/estring.h"
#include "font/smf.h"
#include "support/testutil.h"
#include "widgets/uidialog.h"

#include <string>

namespace {

using namespace costumegltest;

// Drives the save and load screens frame by frame against a temporary costume directory and
// compares the last frame with a stored picture. The base fixture's SetUp calls startMore once the
// editor and player_ are ready, and its TearDown calls stopMore before clearing them. Both tests
// run one frame first so the screen builds its state, change that state directly, then run four
// more before reading pixels.
class CostumeFileScreensGl : public CostumeEditorGl {
protected:
    void startMore() override {
        costumeFileResetForTests();
        costumeSaveResetForTests();
        costumeLoadResetForTests();
        costumeFileSetBaseForTests(dir_.path().c_str());
    }
    void stopMore() override {
        dialogResetForTests();
        // The base goes back to null here, while dir_ still exists; as a member, dir_ is destroyed
        // only after TearDown.
        costumeFileSetBaseForTests(nullptr);
        costumeFileResetForTests();
        costumeSaveResetForTests();
        costumeLoadResetForTests();
    }
    // The sprite list is emptied before each pass, so after the loop it holds only the last
    // frame's sprites for drawFrame.
    void frames(void (*screen)(), int count) {
        for (int frame = 0; frame < count; ++frame) {
            spriteListReset();
            screen();
            creationFrameTidy();
        }
    }
    vtrtest::TempDir dir_;
};

TEST_F(CostumeFileScreensGl, TheSaveScreenDrawsItsGoldenPicture) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    saveCostumeMenuOpen(MENU_COSTUME);
    mouseSetFrameForTests(nullptr, 0, 5, 5);
    frames(&saveCostumeMenu, 1);
    ASSERT_NE(costumeSaveScreen().nameBlock, nullptr);
    costumeSaveScreen().nameBlock->text = "Raptor";
    // The text was assigned without going through typing, so the changed flag is set by hand.
    costumeSaveScreen().nameBlock->textChanged = true;
    frames(&saveCostumeMenu, 4);
    const std::vector<uint8_t> rgba = uigl::drawFrame(gl_, 0x000000);
    EXPECT_TRUE(uigl::nearRgb(uigl::pixelAt(rgba, 600, 400), 0x101010)) << "the backdrop";
    EXPECT_TRUE(vtrtest::matchesGolden("charcreate_costume_save_screen", rgba, uigl::kWidth, uigl::kHeight));
}

TEST_F(CostumeFileScreensGl, TheLoadScreenDrawsItsGoldenPicture) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    costumeMenuSelectForBody(false);
    costumeMenuRefreshParts(false);
    Costume* worn = player_.me->costume;
    worn->skinColor = costumeColor(250, 220, 200);
    for (int slot = 0; slot < eaSize(&worn->parts); ++slot)
        for (uint32_t& colour : worn->parts[slot]->color)
            if ((colour & 0xFFFFFFu) == 0) colour = costumeColor(31, 31, 31);
    // Working on a clone keeps the 1, 2, 3 colour out of the player's own costume.
    Costume* shared = costume_Clone(worn);
    shared->parts[2]->color[0] = costumeColor(1, 2, 3);
    char* text = costume_WriteText(shared);
    // All three files hold the same text, so the expected error does not depend on which entry is
    // chosen.
    for (const char* name : {"Alpha.costume", "Veraviri Blue.costume", "Zenith.costume"}) dir_.write(std::string("costumes/") + name, text);
    estrDestroy(&text);
    costume_Destroy(shared);
    loadCostumeMenuOpen(MENU_COSTUME);
    mouseSetFrameForTests(nullptr, 0, 5, 5);
    frames(&loadCostumeMenu, 1);
    ASSERT_EQ(costumeLoadScreen().entries.size(), 3u);
    costumeLoadScreen().selected = 1;
    costumeLoadScreen().loadPending = true;
    frames(&loadCostumeMenu, 4);
    EXPECT_EQ(costumeLoad().errors, kCostumeLoadBadColor);
    const std::vector<uint8_t> rgba = uigl::drawFrame(gl_, 0x000000);
    EXPECT_TRUE(uigl::nearRgb(uigl::pixelAt(rgba, 600, 400), 0x101010)) << "the backdrop";
    EXPECT_TRUE(vtrtest::matchesGolden("charcreate_costume_load_screen", rgba, uigl::kWidth, uigl::kHeight));
    loadCostumeCancel();
}

}  // namespace
