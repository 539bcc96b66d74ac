// The classic body step drawn on the driver over flat art: the height ruler, the "Type" and
// "Build" frames with their bars (male and heavy chosen), the height slider and the shape
// sliders on a dark backdrop, matched against its golden.
#include "../../ui/gl/uigl.h"

#include "app/mainloop.h"
#include "charcreate/bodyconfig.h"
#include "charcreate/bodyscreen.h"
#include "charcreate/creation.h"
#include "charcreate/creatorframes.h"
#include "charcreate/creatorwidgets.h"
#include "charcreate/genderscreen.h"
#include "charcreate/previewcamera.h"
#include "ui/uiart.h"
#include "widgets/uimouse.h"

#include <string>

namespace {

using namespace uitest;

uint32_t artColour(const std::string& name) {
    if (name == "background.tga") return 0x101010ffu;
    return 0xffffffffu;
}

class GenderScreenGl : public uigl::GlUi<ArtFixture> {
protected:
    void SetUp() override {
        GlUi::SetUp();
        if (!ready()) return;
        startScreen(MENU_GENDER);
        art("background.tga", 1024, 768);
        art("bodytype_heightline_mid.tga", 8, 2);
        paintArtWith(&artColour);
        creationResetForTests();
        creatorWidgetsResetForTests();
        creatorFramesResetForTests();
        bodyScreenResetForTests();
        bodyConfigResetForTests();
        genderScreenResetForTests();
        previewCameraResetForTests();
        TIMESTEP = 1;
    }
    void TearDown() override {
        if (ready()) {
            genderScreenResetForTests();
            bodyScreenResetForTests();
            bodyConfigResetForTests();
            creationResetForTests();
            creatorWidgetsResetForTests();
            creatorFramesResetForTests();
        }
        GlUi::TearDown();
    }
};

TEST_F(GenderScreenGl, TheClassicBodyStepDrawsItsGoldenPicture) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    creation().bodyType = kBodyMale;
    genderScreen().started = true;  // no first-frame reset of a costume the test does not have
    genderChooseBuild(3);
    creation().bodySliders[kSliderHeight] = 0.5f;
    creation().bodySliders[kSliderPhysique] = -0.5f;
    creation().bodySliders[kSliderLegs] = 1;
    mouseSetFrameForTests(nullptr, 0, 5, 5);
    spriteListReset();
    genderMenu();
    creationFrameTidy();
    const std::vector<uint8_t> rgba = uigl::drawFrame(gl_, 0x000000);
    EXPECT_TRUE(vtrtest::matchesGolden("charcreate_gender_screen", rgba, uigl::kWidth, uigl::kHeight));
}

}  // namespace
