// The body step drawn on the driver over flat art: the three gender buttons (the male one
// chosen), the body-type row with its four configuration tabs, the slider panel and the height
// lines on a dark backdrop; and the classic body step (its ruler, the "Type" and "Build" frames
// with male and heavy chosen, the height and shape sliders); each matched against its golden.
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
#include "widgets/uidialog.h"
#include "widgets/uimouse.h"

#include <string>

namespace {

using namespace uitest;

// The backdrop dark, the chosen pictures dark red, the rest flat white (tinted by the code).
uint32_t artColour(const std::string& name) {
    if (name == "background.tga") return 0x101010ffu;
    return name.find("_1") != std::string::npos ? 0x801010ffu : 0xffffffffu;
}

class BodyScreenGl : public uigl::GlUi<ArtFixture> {
protected:
    void SetUp() override {
        GlUi::SetUp();
        if (!ready()) return;
        startScreen(MENU_BODY);
        art("background.tga", 1024, 768);
        for (const char* t : {"genderselecttab_frame_0", "genderselecttab_base_0", "genderselecttab_base_1",
                              "genderselecttab_base_2"})
            art(t, 96, 96);
        for (const char* t : {"icon_body_male_0", "icon_body_female_0", "icon_body_huge_0", "icon_body_male_1"})
            art(t, 48, 64);
        for (const char* t : {"bodycirculartab_frame_0", "bodycirculartab_base_0", "bodycirculartab_base_1",
                              "bodycirculartab_base_2"})
            art(t, 70, 70);
        for (const char* t : {"icon_body_slim_0", "icon_body_average_0", "icon_body_athletic_0", "icon_body_heavy_0"})
            art(t, 30, 44);
        art("bodytypebase_top_0", 430, 20);
        art("bodytypeframe_top_0", 430, 20);
        art("bodytypebase_mid_0", 430, 10);
        art("bodytype_heightline_mid.tga", 8, 2);
        art("floorpattern_0", 300, 60);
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
            dialogResetForTests();  // the body configuration's "not found" box, which greys later screens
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

TEST_F(BodyScreenGl, TheBodyStepDrawsItsGoldenPicture) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    creation().bodyType = kBodyMale;
    creation().bodySliders[kSliderPhysique] = 0.5f;
    creation().bodySliders[kSliderChest] = -0.5f;
    mouseSetFrameForTests(nullptr, 0, 5, 5);
    for (int frame = 0; frame < 3; ++frame) {  // the chosen button's glow rises
        spriteListReset();
        bodyMenu();
        creationFrameTidy();
    }
    const std::vector<uint8_t> rgba = uigl::drawFrame(gl_, 0x000000);
    EXPECT_TRUE(uigl::nearRgb(uigl::pixelAt(rgba, 500, 100), 0x101010)) << "the backdrop";
    EXPECT_TRUE(vtrtest::matchesGolden("charcreate_body_screen", rgba, uigl::kWidth, uigl::kHeight));
}

TEST_F(BodyScreenGl, TheClassicBodyStepDrawsItsGoldenPicture) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    startScreen(MENU_GENDER);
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
