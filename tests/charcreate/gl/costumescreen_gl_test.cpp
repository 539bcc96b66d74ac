// The costume screen drawn on the driver over flat art and the editor's invented menu: the region
// list with the upper body open (its geo sets, the first with its choosers), the colour and scale headers with
// the scale panel open, and the round buttons at the foot, matched against its golden.
#include "costumeglfixture.h"

#include <string>

namespace {

using namespace costumegltest;
using CostumeScreenGl = CostumeEditorGl;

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
