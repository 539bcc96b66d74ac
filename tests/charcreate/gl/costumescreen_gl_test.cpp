// The costume screen drawn on the driver over flat art and the editor's invented menu: the region
// list with the upper body open (its geo sets, the first with its choosers), the colour and scale headers with
// the scale panel open, and the round buttons at the foot, matched against its golden.
#include "../../ui/gl/uigl.h"

#include "app/mainloop.h"
#include "charcreate/costumecolors.h"
#include "charcreate/costumemodel.h"
#include "charcreate/costumescreen.h"
#include "charcreate/costumesets.h"
#include "charcreate/creation.h"
#include "charcreate/creatorframes.h"
#include "charcreate/creatorwidgets.h"
#include "charcreate/previewcamera.h"
#include "core/earray.h"
#include "costume/bodypart.h"
#include "costume/costumekeys.h"
#include "costume/costumemenu.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "support/charcreate/editorkit.h"
#include "support/errorcapture.h"
#include "ui/uiart.h"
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

class CostumeScreenGl : public uigl::GlUi<ArtFixture> {
protected:
    static CostumeScreenGl* current;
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
        previewCameraResetForTests();
        scrollSelectorsResetForTests();
        TIMESTEP = 1;
    }
    void TearDown() override {
        if (ready()) {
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
    editorkit::EditedPlayer player_;
    vtrtest::ErrorCapture quiet;  // the menus' checks report what the invented menu leaves out
};
CostumeScreenGl* CostumeScreenGl::current = nullptr;

TEST_F(CostumeScreenGl, TheCostumeScreenDrawsItsGoldenPicture) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    costumeScreenEnter();
    costumeEditor().openRegion = 1;  // the upper body, its first geo set open
    CostumeBoneSet* bone = costumeCurrentBoneSet(g_CostumeMenu.bodySets[0]->origins[0]->regions[1]);
    ASSERT_TRUE(bone && eaSize(&bone->geo) > 0);
    costumeToggleGeoSet(bone->geo[0]);
    mouseSetFrameForTests(nullptr, 0, 5, 5);
    for (int frame = 0; frame < 14; ++frame) {  // the region and the scale panel slide open
        spriteListReset();
        costumeMenu();
        creationFrameTidy();
    }
    EXPECT_FLOAT_EQ(costumeScreenState().scalePanelHeight, kCostumePanelHeight);
    const std::vector<uint8_t> rgba = uigl::drawFrame(gl_, 0x000000);
    EXPECT_TRUE(uigl::nearRgb(uigl::pixelAt(rgba, 600, 400), 0x101010)) << "the backdrop";
    EXPECT_TRUE(vtrtest::matchesGolden("charcreate_costume_screen", rgba, uigl::kWidth, uigl::kHeight));
    costumeScreenLeave();
}

}  // namespace
