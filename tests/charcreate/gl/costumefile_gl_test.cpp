// The costume files' two screens drawn on the driver over flat art and the editor's invented
// menu: the save screen with a typed name and its path line, and the load screen listing three
// files with one chosen whose colour is outside the palette (its message and the force-load box),
// each matched against its golden.
#include "../../ui/gl/uigl.h"

#include "app/mainloop.h"
#include "charcreate/costumecolors.h"
#include "charcreate/costumefile.h"
#include "charcreate/costumeload.h"
#include "charcreate/costumemodel.h"
#include "charcreate/costumesave.h"
#include "charcreate/costumescreen.h"
#include "charcreate/costumesets.h"
#include "charcreate/creation.h"
#include "charcreate/creatorframes.h"
#include "charcreate/creatorwidgets.h"
#include "charcreate/previewcamera.h"
#include "core/earray.h"
#include "core/estring.h"
#include "costume/bodypart.h"
#include "costume/costumekeys.h"
#include "costume/costumemenu.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "font/smf.h"
#include "support/charcreate/editorkit.h"
#include "support/errorcapture.h"
#include "support/testutil.h"
#include "ui/uiart.h"
#include "widgets/uidialog.h"
#include "widgets/uimouse.h"
#include "widgets/uiscrollselector.h"

#include <string>

namespace {

using namespace uitest;

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Sizes by kind of art; the backdrop dark, selected pictures dark red, tab layers by their
// number, everything else flat white (tinted by the code).
std::pair<int, int> sizeOf(const std::string& name) {
    if (name == "background.tga") return {1024, 768};
    if (startsWith(name, "selectiontab")) return {16, 56};
    if (startsWith(name, "circulartab")) return {48, 48};
    if (startsWith(name, "icon_")) return {32, 32};
    if (startsWith(name, "des") || startsWith(name, "globalframe")) return {12, 12};
    return {8, 8};
}
uint32_t colourOf(const std::string& name) {
    if (name == "background.tga") return 0x101010ffu;
    if (startsWith(name, "icon_") && name.find("_1") != std::string::npos) return 0x801010ffu;
    if (startsWith(name, "selectiontab")) return name.find("frame") != std::string::npos ? 0xc0c0c0ffu : 0x909090ffu;
    return 0xffffffffu;
}

class CostumeFileScreensGl : public uigl::GlUi<ArtFixture> {
protected:
    static CostumeFileScreensGl* current;
    void SetUp() override {
        GlUi::SetUp();
        if (!ready()) return;
        current = this;
        startScreen(MENU_COSTUME);
        uiArtSetLookup([](const char* raw) -> AtlasTex* {
            const std::string name = raw ? raw : "";
            if (!artBook().sizes.count(name)) artBook().sizes[name] = sizeOf(name);
            AtlasTex* tex = fakeArt(raw);
            if (tex && !tex->data && current) current->paint(tex, colourOf(name));
            return tex;
        });
        g_editNpc = 0;
        costume_ResetKeysForTests();
        ASSERT_TRUE(editorkit::loadEditorMenus());
        entResetForTests();
        player_ = editorkit::newEditedPlayer();
        player_.me->pl->costumes[0] = player_.costume;
        player_.me->pl->curCostume = 0;
        creationResetForTests();
        creatorWidgetsResetForTests();
        creatorFramesResetForTests();
        costumeModelResetForTests();
        costumeColorsResetForTests();
        costumeScreenResetForTests();
        costumeFileResetForTests();
        costumeSaveResetForTests();
        costumeLoadResetForTests();
        costumeFileSetBaseForTests(dir_.path().c_str());
        previewCameraResetForTests();
        scrollSelectorsResetForTests();
        TIMESTEP = 1;
    }
    void TearDown() override {
        if (ready()) {
            dialogResetForTests();
            costumeFileSetBaseForTests(nullptr);
            costumeFileResetForTests();
            costumeSaveResetForTests();
            costumeLoadResetForTests();
            costumeScreenResetForTests();
            costumeModelResetForTests();
            costumeColorsResetForTests();
            creationResetForTests();
            creatorWidgetsResetForTests();
            creatorFramesResetForTests();
            editorkit::clearEditedPlayer(player_);
        }
        current = nullptr;
        GlUi::TearDown();
    }
    void frames(void (*screen)(), int count) {
        for (int frame = 0; frame < count; ++frame) {
            spriteListReset();
            screen();
            creationFrameTidy();
        }
    }
    vtrtest::TempDir dir_;
    editorkit::EditedPlayer player_;
    vtrtest::ErrorCapture quiet;  // the menus' checks report what the invented menu leaves out
};
CostumeFileScreensGl* CostumeFileScreensGl::current = nullptr;

TEST_F(CostumeFileScreensGl, TheSaveScreenDrawsItsGoldenPicture) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    saveCostumeMenuOpen(MENU_COSTUME);
    mouseSetFrameForTests(nullptr, 0, 5, 5);
    frames(&saveCostumeMenu, 1);
    ASSERT_NE(costumeSaveScreen().nameBlock, nullptr);
    costumeSaveScreen().nameBlock->text = "Raptor";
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
    Costume* shared = costume_Clone(worn);
    shared->parts[2]->color[0] = costumeColor(1, 2, 3);
    char* text = costume_WriteText(shared);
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
